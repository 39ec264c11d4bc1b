#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "strakon/solvers/profileorder.h"

namespace strakon {

// Sparse factorisation K = L D L^T of a symmetric matrix, L unit lower
// triangular, in a fill-reducing order of its equations. The symbolic
// analysis works on the graph of the nodes (groups of equations with one
// closed neighbourhood): elimination tree (Liu 1990), postorder and the
// fundamental supernodes, whose columns share one row structure. The
// numeric factorisation is multifrontal (Duff & Reid 1983; Liu 1992): each
// supernode's frontal matrix gathers its columns of K and its children's
// update matrices, is factorised partially with blocked dense kernels and
// passes its Schur complement to its parent. The solves follow the same
// tree: a small subtree is swept by one task, the forward sweep passing its
// updates of the ancestors' rows up as the fronts pass theirs. Independent
// subtrees are factorised and swept in parallel; every value is computed in
// the same order for any thread count. Degrees are 0-based in the given
// numbering.
class SupernodalLdlt {
 public:
  // Upper triangle of K by columns in the given numbering: rows
  // row[start[d]] .. row[start[d + 1] - 1], each at most d, of column d,
  // the diagonal among them; values come in the same positions.
  struct UpperPattern {
    const int64_t* start = nullptr;
    const int32_t* row = nullptr;
  };

  // Elimination order from the nodes' nested-dissection order, and the
  // supernodes.
  void Analyse(const CouplingPattern::Groups& groups, const std::vector<int32_t>& groupOrder, UpperPattern pattern);
  // Factorises the values given in the pattern's positions. Marked degrees
  // are decoupled with a unit pivot; every other pivot must reach tol. 0 on
  // success, else 1 + the given degree whose pivot failed (the first in the
  // elimination order).
  int32_t Factor(const double* values, const char* marked, double tol);
  // Solves in place for m vectors held degree by degree (entry v of degree
  // d at b[d m + v]); a marked degree keeps its value. between, when given,
  // runs after the forward and diagonal sweeps of a single vector. One
  // solve at a time: the solves share their work storage.
  void Solve(double* b, int32_t m, const std::function<void()>& between = {}) const;
  // D of a given degree (factorised).
  double Pivot(int32_t d) const;

  int32_t Size() const { return static_cast<int32_t>(degree_.size()); }
  int32_t Supernodes() const { return static_cast<int32_t>(first_.size()) - 1; }
  // Stored values of the factors (diagonal blocks in full).
  int64_t FactorEntries() const { return valueStart_.empty() ? 0 : valueStart_.back(); }
  // Entries of L below the diagonal and D.
  int64_t FactorNonzeros() const;
  // Multiply-add pairs of the numeric factorisation.
  double FactorOperations() const;
  // Elimination position of a given degree and the degree at a position.
  int32_t Position(int32_t d) const { return position_[d]; }
  int32_t Degree(int32_t i) const { return degree_[i]; }

 private:
  int32_t Columns(int32_t s) const { return first_[s + 1] - first_[s]; }
  int32_t Rows(int32_t s) const { return static_cast<int32_t>(rowStart_[s + 1] - rowStart_[s]); }
  const int32_t* RowList(int32_t s) const { return rows_.data() + rowStart_[s]; }
  // Postorder of the elimination tree of the nodes in the proposed order.
  std::vector<int32_t> Postorder(const CouplingPattern::Groups& groups, const std::vector<int32_t>& groupOrder,
                                 std::vector<int32_t>& parent) const;
  // Row structures of the fundamental supernodes, nodes in final order.
  void FindSupernodes(const CouplingPattern::Groups& groups, const std::vector<int32_t>& finalOrder,
                      const std::vector<int32_t>& parent);
  void BuildLowerMap(UpperPattern pattern);
  // Supernodes s and its descendants, children first; returns the first
  // failed position in it, or -1.
  int32_t FactorSubtree(int32_t s, const double* values, const char* marked, double tol);
  // The front of supernode s: K's columns and the children's updates,
  // partially factorised; its update matrix is kept for the parent. The
  // failed position, or -1.
  // Positions in s's row list of the rows of its child ch below ch's
  // columns (a sorted part of s's rows).
  void ChildSlots(int32_t ch, int32_t s, std::vector<int32_t>& slots) const;
  int32_t FactorSupernode(int32_t s, const double* values, const char* marked, double tol, bool parallel);
  // L y = x and x = D^-1 y over the subtree of s for m vectors in
  // elimination order; returns the update of the rows below s's columns
  // (their negated sums of L(r, j) y_j), which belong to its ancestors.
  std::vector<double> ForwardSubtree(int32_t s, double* x, int32_t m) const;
  // L^T x = z over the subtree of s, its ancestors solved.
  void BackwardSubtree(int32_t s, double* x, int32_t m) const;
  // The forward step of supernode s, the rows below its columns updated at
  // below[i] (row i of its structure, i >= Columns(s)).
  void ForwardSupernode(int32_t s, double* x, int32_t m, double* const* below, bool parallel) const;
  void BackwardSupernode(int32_t s, double* x, int32_t m, bool parallel) const;

  // Given degree of every elimination position and its inverse.
  std::vector<int32_t> degree_;
  std::vector<int32_t> position_;
  // Supernode s eliminates positions first_[s] .. first_[s + 1] - 1; its
  // row structure (those columns, then the rows below) is
  // rows_[rowStart_[s] ..]; its factor is a column-major block of
  // Rows x Columns values at valueStart_[s], D on the diagonal.
  std::vector<int32_t> first_;
  std::vector<int64_t> rowStart_;
  std::vector<int32_t> rows_;
  std::vector<int64_t> valueStart_;
  std::vector<int32_t> parent_;
  std::vector<int32_t> childStart_;
  std::vector<int32_t> children_;
  // Work of every subtree (multiply-adds), to decide what runs in parallel.
  std::vector<double> subtreeWork_;
  // Stored factor values of every subtree, to decide what the solves run in
  // parallel.
  std::vector<int64_t> subtreeEntries_;
  // First supernode of every subtree (a subtree is a contiguous range).
  std::vector<int32_t> subtreeFirst_;
  // K's lower triangle by elimination columns: row positions and the
  // pattern positions of their values.
  std::vector<int64_t> lowerStart_;
  std::vector<int32_t> lowerRow_;
  std::vector<int64_t> lowerSource_;
  std::unique_ptr<double[]> factor_;
  // Allocates without value-initialising: a front is zeroed where it is
  // read, so a fresh block is not written twice.
  template <class T>
  struct Uninitialised : std::allocator<T> {
    template <class U>
    struct rebind {
      using other = Uninitialised<U>;
    };
    template <class U>
    void construct(U* p) noexcept
    {
      ::new (static_cast<void*>(p)) U;
    }
  };
  using Block = std::vector<double, Uninitialised<double>>;
  // The fronts whose trailing blocks (Schur complements, lower triangles)
  // wait for their parent.
  std::vector<Block> update_;
  // Blocks of fronts and updates, kept for reuse during a factorisation so
  // that large blocks are not returned to the system and faulted in again.
  class BlockPool {
   public:
    // A block of at least size values (contents undefined).
    Block Take(std::size_t size);
    void Give(Block&& block);
    void Clear() { free_.clear(); }

   private:
    std::mutex lock_;
    std::vector<Block> free_;
  };
  BlockPool pool_;
  // The solves' vectors in elimination order, kept from one solve to the
  // next (a solve is not reentrant).
  mutable Block solveWork_;
};

}  // namespace strakon
