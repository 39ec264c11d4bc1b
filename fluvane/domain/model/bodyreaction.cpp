#include "fluvane/domain/model/bodyreaction.h"

#include <algorithm>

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
    for (int c = 0; c < components; ++c)
      rhs_.push_back(b[c]->Data()[r] + (pressure ? d[c]->RowProduct(r, *pressure) : 0.0));
  }
  start_.push_back(static_cast<int>(columns_.size()));
}

void BodyReaction::Clear()
{
  for (std::vector<int>* v : {&rows_, &start_, &columns_})
    v->clear();
  values_.clear();
  rhs_.clear();
}

int BodyReaction::Slot(int row) const
{
  const auto at = std::lower_bound(rows_.begin(), rows_.end(), row);
  return at != rows_.end() && *at == row ? static_cast<int>(at - rows_.begin()) : -1;
}

double BodyReaction::Residual(int slot, int c, const ReaVec& u, const SparseMatrix& d, const ReaVec& p) const
{
  const auto s = static_cast<std::size_t>(slot);
  double r = -rhs_[s * static_cast<std::size_t>(components_) + static_cast<std::size_t>(c)];
  for (int k = start_[s]; k < start_[s + 1]; ++k)
    r += values_[static_cast<std::size_t>(k)] * u.Data()[columns_[static_cast<std::size_t>(k)]];
  if (p.Length() != 0)
    r += d.RowProduct(rows_[s], p);
  return r;
}

}  // namespace fluvane
