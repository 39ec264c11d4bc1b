#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <vector>

#include "strakon/solvers/eigenjacobi.h"
#include "strakon/solvers/linearsolver.h"
#include "strakon/solvers/profileorder.h"

namespace strakon {

// Skyline (profile) matrix with in-place LDLt solution and natural modes.
// Column j holds |h_j| values: K(j, j) first, then K(j-d, j) for d = 1..|h_j|-1.
// A negative height marks degree j prescribed: its row and column then read
// as zero but for a unit diagonal. After a factorisation the unmarked values
// are the factors; the assembled rows of the marked degrees are kept aside.
// With a profile-reducing ordering the profile holds the degrees in the
// order that AllocMatrix chooses: every operation takes and gives degrees
// and vectors in the given numbering, while the columns j of Height, the
// profile figures of WriteInfo and the geometry dump are the profile's.
class SkyMatriu final : public LinearSolver {
 public:
  enum class Ordering { Given, ProfileReducing };

  explicit SkyMatriu(int32_t n, Ordering ordering = Ordering::Given);

  int32_t GiveSize() const override { return n_; }
  void ConnectNodes(int32_t a, int32_t b, int32_t m) override;
  void ConnectDegrees(int32_t i, int32_t j) override;
  void AllocMatrix() override;
  double& GivePosition(int32_t i, int32_t j) override;
  void SetZero() override;
  void AddSubMatriu(int32_t row0, int32_t col0, const Matriu& m, int32_t r1, int32_t c1, int32_t r2,
                    int32_t c2) override;
  int Solve(ReaVec& b, std::FILE* info) override;
  void EnterPrescribedValue(int32_t d, double value, ReaVec& b) override;
  void FixDegree(int32_t d) override;
  void EigenSolve(LinearSolver* mass, const ReaVec& lumped, ReaVec& frequencies, ReaVec* modes, int32_t p,
                  std::FILE* info) override;
  void MultiplyVector(ReaVec& y, const ReaVec& x) override;
  void MultiplyBlock(double* y, const double* x, int32_t m) override;
  void AddToDiagonal(int32_t d, double value) override;
  double RowTimesVector(int32_t r, const ReaVec& x) override;
  void Print(std::ostream& os) override;
  void CopyFromYouToMat(Matriu& m) override;
  void WriteForVistrel(std::ostream& mesh, std::ostream& result) override;
  void WriteInfo(std::FILE* info) override;

  // 0 on success (at once when already factorised), else the degree whose
  // pivot failed.
  int FactorLDLt(std::FILE* info);
  // 1 when not factorised, else 0 with b overwritten by the solution.
  int SubstituteLDLt(ReaVec& b, std::FILE* info);
  // Diagnostic factorisation K = U^T U in place: U(i, j), i < j, over
  // K(i, j) and 1 / U(j, j) on the diagonal; marked degrees are skipped.
  // 0 on success, else the degree whose pivot failed. The matrix then holds
  // factors that neither the substitution nor the eigen solvers read:
  // solving with it ends the run until SetZero refills it.
  int FactorCholesky(std::FILE* info);
  // Diagnostics: warns about every degree whose row is proportional to row d;
  // the first row without a value above 1e-15 in magnitude, or 0.
  void CheckDependentDegrees(int32_t d);
  int32_t FindZeroRow();
  void EigenSubspace(LinearSolver* mass, const ReaVec& lumped, ReaVec& frequencies, ReaVec* modes, int32_t p,
                     std::FILE* info);

  void PrintDense(std::ostream& os);
  void Save(const char* name);
  void SaveRowBlocks(const char* name);
  void WriteGeoVistrel(const char* name);

  // What the stored values hold.
  enum Factors { AssembledValues = 0, LdltFactors = 1, CholeskyFactors = 2 };

  // Signed height of column j (negative: prescribed).
  int32_t Height(int32_t j) const { return height_[j - 1]; }
  int Factorised() const { return factorised_; }
  // Stored values of the profile (sum of |h_j|).
  int64_t Positions() const { return static_cast<int64_t>(values_.size()); }
  // Profile column of degree d (1-based).
  int32_t ProfileColumn(int32_t d) const { return Inside(d); }
  // The stored diagonal of degree d: K(d, d), or its pivot once factorised.
  double StoredDiagonal(int32_t d) const;
  // x = K^-1 x with the LDLt factors for m vectors held degree by degree,
  // without progress lines.
  void SolveBlock(double* x, int32_t m) const;
  // Profile the given numbering would have had (after AllocMatrix with a
  // profile-reducing ordering), else Positions().
  int64_t GivenPositions() const { return givenProfile_ > 0 ? givenProfile_ : Positions(); }

 private:
  // Profile column of degree d and degree of profile column j.
  int32_t Inside(int32_t d) const { return position_.empty() ? d : position_[d - 1]; }
  int32_t Outside(int32_t j) const { return degree_.empty() ? j : degree_[j - 1]; }
  // m vectors held degree by degree in the given numbering into w in
  // profile order, and back.
  void ToProfile(const double* v, int32_t m, std::vector<double>& w) const;
  void FromProfile(const std::vector<double>& w, int32_t m, double* v) const;
  // The profile order and the column heights from the declared pattern.
  void OrderProfile();
  int32_t Size(int32_t j) const { return height_[j - 1] < 0 ? -height_[j - 1] : height_[j - 1]; }
  bool Marked(int32_t j) const { return height_[j - 1] < 0; }
  double* Column(int32_t j) { return values_.data() + start_[j - 1]; }
  const double* Column(int32_t j) const { return values_.data() + start_[j - 1]; }
  // Stored value of (i, j), i <= j, when it lies in the profile, else null.
  double* Stored(int32_t i, int32_t j);
  // f(column, value) over every stored position of row r, marks ignored:
  // the kept assembled row of a degree marked at the factorisation, else
  // column r and the later columns whose profile reaches row r.
  template <class F>
  void ForAssembledRow(int32_t r, F f) const;
  // Moves the rows and columns of the marked degrees out of the profile.
  void KeepPrescribedRows();
  // Forward, diagonal and backward sweeps with the factors on m vectors held
  // degree by degree (entry v of degree i at b[(i-1) m + v]), in place; the
  // progress lines go to info when given.
  void Sweeps(double* b, int32_t m, std::FILE* info) const;
  int FactorColumns(double tol, std::FILE* info);
  // Ends the run when the values are Cholesky factors.
  void RequireNoCholeskyFactors() const;
  void UpdateActiveColumns(int32_t j, const double* w, int32_t lj, const int32_t* active, int32_t count);

  // Natural modes; reduced vectors hold the free degrees in their given
  // order, perm[a] being the profile column of reduced degree a.
  void BuildFreeOrder(std::vector<int32_t>& perm, int32_t& nfree) const;
  // Scatters a reduced vector, entry(a) for a = 1..nfree, into a mode (zero
  // at the prescribed degrees).
  template <class Entry>
  void ScatterMode(ReaVec& mode, const std::vector<int32_t>& perm, int32_t nfree, Entry entry) const;
  void EigenJacobi(LinearSolver* mass, const ReaVec& lumped, ReaVec* modes, ReaVec& frequencies, double tol,
                   int32_t maxSweeps, int32_t p, std::FILE* info);
  // K on the free degrees, from the stored values or, once factorised, from
  // the factors.
  void FreeStiffness(const std::vector<int32_t>& perm, const std::vector<int32_t>& reduced, PackedMatrix& a) const;

  int32_t n_;
  // The declared couplings until AllocMatrix orders the profile.
  std::unique_ptr<CouplingPattern> pattern_;
  // Profile column of every degree and its inverse (1-based); empty in the
  // given order.
  std::vector<int32_t> position_;
  std::vector<int32_t> degree_;
  int64_t givenProfile_ = 0;
  std::vector<int32_t> height_;
  std::vector<int64_t> start_;
  std::vector<double> values_;
  // Largest column whose profile reaches each row (from AllocMatrix).
  std::vector<int32_t> reachEnd_;
  int32_t factorised_ = 0;
  // Assembled rows of the degrees marked when the factorisation began.
  std::vector<int32_t> keptSlot_;
  std::vector<int64_t> keptStart_;
  std::vector<int32_t> keptColumn_;
  std::vector<double> keptValue_;
  // Shared values handed out for prescribed or absent positions.
  double one_ = 1.0;
  double zero_ = 0.0;
};

template <class F>
void SkyMatriu::ForAssembledRow(int32_t r, F f) const
{
  if (!keptSlot_.empty() && keptSlot_[r - 1] >= 0) {
    const int32_t s = keptSlot_[r - 1];
    for (int64_t k = keptStart_[s]; k < keptStart_[s + 1]; ++k)
      f(keptColumn_[k], keptValue_[k]);
    return;
  }
  const double* col = Column(r);
  for (int32_t d = 0; d < Size(r); ++d)
    f(r - d, col[d]);
  for (int32_t j = r + 1; j <= reachEnd_[r - 1]; ++j)
    if (j - r < Size(j))
      f(j, Column(j)[j - r]);
}

}  // namespace strakon
