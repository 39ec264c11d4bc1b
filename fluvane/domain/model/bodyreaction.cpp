/*
 * Copies chosen rows of an assembled momentum system, so that their residual can still be
 * evaluated after the system itself has changed. Record fills a compressed-row copy indexed by
 * slot, the position of a row in the kept list. AddTransposed then adds velocity-coupling blocks
 * to it, and Residual combines both with the velocity and pressure it is given. Both take a slot
 * from Slot, whose -1 must not be passed on to them.
 */
#include "fluvane/domain/model/bodyreaction.h"

#include <algorithm>

#include "ground/base/error.h"
#include "ground/linalg/sparsematrix.h"

namespace fluvane {

void BodyReaction::Record(const std::vector<int>& rows, const SparseMatrix& a, const ReaVec* const b[],
                          const SparseMatrix* const d[], int components, const ReaVec* pressure)
{
  Clear();
  rows_ = rows;
  components_ = components;
  start_.reserve(rows.size() + 1);
  rhs_.reserve(rows.size() * static_cast<std::size_t>(components));
  for (const int r : rows) {
    start_.push_back(static_cast<int>(columns_.size()));
    for (int k = *a.RowPointer(r); k < *a.RowPointer(r + 1); ++k) {
      columns_.push_back(*a.ColumnIndex(k));
      values_.push_back(*a.Value(k));
    }
    // b holds -D p, so adding D p leaves the part without pressure; the values lie by slot, then
    // by component.
    for (int c = 0; c < components; ++c)
      rhs_.push_back(b[c]->Data()[r] + (pressure ? d[c]->RowProduct(r, *pressure) : 0.0));
  }
  // The closing entry gives the last slot its end. It is there even for an empty list of rows, so
  // IsRecorded is then true as well.
  start_.push_back(static_cast<int>(columns_.size()));
  transposed_.assign(columns_.size() * static_cast<std::size_t>(components * components), 0.0);
}

void BodyReaction::AddTransposed(int slot, int column, const double* w)
{
  const auto s = static_cast<std::size_t>(slot);
  const auto first = columns_.begin() + start_[s], last = columns_.begin() + start_[s + 1];
  const auto at = std::find(first, last, column);
  if (at == last)
    FatalError("BodyReaction: column ", column, " is not in row ", rows_[s]);
  const auto block = static_cast<std::size_t>(components_ * components_);
  double* t = &transposed_[static_cast<std::size_t>(at - columns_.begin()) * block];
  for (std::size_t k = 0; k < block; ++k)
    t[k] += w[k];
}

void BodyReaction::Clear()
{
  for (std::vector<int>* v : {&rows_, &start_, &columns_})
    v->clear();
  for (std::vector<double>* v : {&values_, &rhs_, &transposed_})
    v->clear();
}

int BodyReaction::Slot(int row) const
{
  // The binary search needs rows_ in ascending order.
  const auto at = std::lower_bound(rows_.begin(), rows_.end(), row);
  return at != rows_.end() && *at == row ? static_cast<int>(at - rows_.begin()) : -1;
}

double BodyReaction::Residual(int slot, int c, const ReaVec* const u[], const SparseMatrix& d, const ReaVec& p) const
{
  const auto s = static_cast<std::size_t>(slot);
  const auto n = static_cast<std::size_t>(components_);
  double r = -rhs_[s * n + static_cast<std::size_t>(c)];
  for (int k = start_[s]; k < start_[s + 1]; ++k) {
    const auto entry = static_cast<std::size_t>(k);
    const int column = columns_[entry];
    r += values_[entry] * u[c]->Data()[column];
    // Row c of the entry's block: with n = 3, entry 2 and c = 1 it starts at (2 * 3 + 1) * 3 = 21,
    // three past the block's start at 18.
    const double* t = &transposed_[(entry * n + static_cast<std::size_t>(c)) * n];
    for (std::size_t e = 0; e < n; ++e)
      r += t[e] * u[e]->Data()[column];
  }
  if (p.Length() != 0)
    r += d.RowProduct(rows_[s], p);
  return r;
}

}  // namespace fluvane
