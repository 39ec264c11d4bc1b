#include "strakon/solvers/supernodal.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "ground/base/threads.h"
#include "strakon/solvers/densekernels.h"

namespace strakon {

namespace {

// Subtrees with less work than this (multiply-adds) are factorised by one
// task, children first.
constexpr double TaskWork = 2e6;
// Fronts with at least this much work also share their dense update.
constexpr double ParallelFrontWork = 2e7;

// Subtrees with fewer factor values than this are swept by one task.
constexpr int64_t SolveTaskEntries = int64_t(1) << 16;
// Supernodes with at least this many factor values share their sweeps in
// chunks of SweepChunk rows (forward) or columns (backward).
constexpr int64_t ParallelSweepEntries = int64_t(1) << 16;
constexpr int32_t SweepChunk = 32;
// Shared fronts are zeroed, extended and copied out in chunks of this many
// columns.
constexpr int32_t MoveChunk = 64;

// Values of a block that the pool lets go when it has to allocate.
constexpr std::size_t LargeBlock = std::size_t(1) << 17;

// y[v] -= sum_{t < n} c(t) x(t)[v] for v in [v0, v0 + Lanes), t increasing,
// the partial sums held in registers.
template <int32_t Lanes, class Coef, class Vec>
inline void SubtractLanes(double* y, int32_t v0, int32_t n, const Coef& c, const Vec& x)
{
  double acc[Lanes];
  for (int32_t v = 0; v < Lanes; ++v)
    acc[v] = y[v0 + v];
  for (int32_t t = 0; t < n; ++t) {
    const double ct = c(t);
    const double* xt = x(t) + v0;
    for (int32_t v = 0; v < Lanes; ++v)
      acc[v] -= ct * xt[v];
  }
  for (int32_t v = 0; v < Lanes; ++v)
    y[v0 + v] = acc[v];
}

// y[v] -= sum_{t < n} c(t) x(t)[v] for the m values of a row of a block of
// right-hand sides, t increasing for every v: the order of the
// column-by-column sweeps, so every value is the same, without storing the
// row back after every term.
template <class Coef, class Vec>
inline void SubtractCombination(double* y, int32_t m, int32_t n, const Coef& c, const Vec& x)
{
  int32_t v0 = 0;
  for (; v0 + 8 <= m; v0 += 8)
    SubtractLanes<8>(y, v0, n, c, x);
  for (; v0 + 2 <= m; v0 += 2)
    SubtractLanes<2>(y, v0, n, c, x);
  if (v0 < m)
    SubtractLanes<1>(y, v0, n, c, x);
}

// f(c) for c in [0, count), as tasks of the running team when parallel.
template <class F>
void ForChunks(int32_t count, bool parallel, const F& f)
{
  if (parallel && count > 1) {
    fluvane::ForkTasks(count, f);
  } else {
    for (int32_t c = 0; c < count; ++c)
      f(c);
  }
}

// Multiply-adds of the partial factorisation of k columns of an m x m front.
double FrontWork(int32_t m, int32_t k)
{
  double w = 0.0;
  for (int32_t t = 0; t < k; ++t) {
    const double below = m - t - 1;
    w += below * (below + 1) / 2;
  }
  return w;
}

// Entries of a lower trapezoid of c columns over c + b rows.
double Trapezoid(double c, double b)
{
  return c * (c + 1) / 2 + c * b;
}

// Relaxed supernodes (Ashcraft & Grimes 1989): a supernode whose columns end
// where its parent's begin joins the parent when the explicit zeros this
// stores stay within a share of the merged block that shrinks as the block
// widens; narrow blocks always join. Supernode s holds the nodes
// head[s] .. head[s + 1] - 1 and the nodes below[s] under them.
void Amalgamate(const std::vector<int64_t>& nodeStart, const std::vector<int32_t>& parent, std::vector<int32_t>& head,
                std::vector<std::vector<int32_t>>& below)
{
  const int32_t count = static_cast<int32_t>(head.size()) - 1;
  std::vector<int32_t> supernodeOf(static_cast<std::size_t>(head.back()));
  std::vector<int32_t> begin(head.begin(), head.end() - 1);
  std::vector<double> columns(static_cast<std::size_t>(count)), rows(static_cast<std::size_t>(count), 0.0),
      zeros(static_cast<std::size_t>(count), 0.0);
  for (int32_t s = 0; s < count; ++s) {
    for (int32_t j = head[s]; j < head[s + 1]; ++j)
      supernodeOf[j] = s;
    columns[s] = static_cast<double>(nodeStart[head[s + 1]] - nodeStart[head[s]]);
    for (int32_t i : below[s])
      rows[s] += static_cast<double>(nodeStart[i + 1] - nodeStart[i]);
  }
  std::vector<char> joined(static_cast<std::size_t>(count), 0);
  for (int32_t s = 0; s < count; ++s) {
    const int32_t up = parent[head[s + 1] - 1];
    if (up < 0)
      continue;
    const int32_t p = supernodeOf[up];
    if (begin[p] != head[s + 1])
      continue;
    const double width = columns[s] + columns[p];
    const double merged = Trapezoid(width, rows[p]);
    const double z = merged - (Trapezoid(columns[s], rows[s]) - zeros[s]) - (Trapezoid(columns[p], rows[p]) - zeros[p]);
    const double share = z / merged;
    const bool join = width <= 8 || (width <= 32 && share < 0.8) || (width <= 96 && share < 0.1) || share < 0.05;
    if (!join)
      continue;
    begin[p] = begin[s];
    columns[p] = width;
    zeros[p] = z;
    joined[s] = 1;
  }
  std::vector<int32_t> keptHead;
  std::vector<std::vector<int32_t>> keptBelow;
  for (int32_t s = 0; s < count; ++s)
    if (!joined[s]) {
      keptHead.push_back(begin[s]);
      keptBelow.push_back(std::move(below[s]));
    }
  keptHead.push_back(head.back());
  head.swap(keptHead);
  below.swap(keptBelow);
}

}  // namespace

std::vector<int32_t> SupernodalLdlt::Postorder(const CouplingPattern::Groups& groups,
                                               const std::vector<int32_t>& groupOrder,
                                               std::vector<int32_t>& parent) const
{
  const AdjacencyGraph& g = groups.graph;
  const int32_t n = g.Vertices();
  std::vector<int32_t> pos(static_cast<std::size_t>(n));
  for (int32_t k = 0; k < n; ++k)
    pos[groupOrder[k]] = k;
  // Elimination tree with path compression through the ancestors.
  std::vector<int32_t> tree(static_cast<std::size_t>(n), -1);
  std::vector<int32_t> ancestor(static_cast<std::size_t>(n), -1);
  for (int32_t k = 0; k < n; ++k) {
    const int32_t v = groupOrder[k];
    for (int64_t e = g.start[v]; e < g.start[v + 1]; ++e) {
      int32_t i = pos[g.adjacent[e]];
      if (i >= k)
        continue;
      while (ancestor[i] != -1 && ancestor[i] != k) {
        const int32_t next = ancestor[i];
        ancestor[i] = k;
        i = next;
      }
      if (ancestor[i] == -1) {
        ancestor[i] = k;
        tree[i] = k;
      }
    }
  }
  // Children of every vertex in increasing order; the roots are the
  // children of a virtual vertex n.
  std::vector<int32_t> childStart(static_cast<std::size_t>(n) + 2, 0);
  const auto up = [&tree, n](int32_t k) { return tree[k] < 0 ? n : tree[k]; };
  for (int32_t k = 0; k < n; ++k)
    ++childStart[up(k) + 1];
  for (int32_t k = 0; k <= n; ++k)
    childStart[k + 1] += childStart[k];
  std::vector<int32_t> child(static_cast<std::size_t>(n));
  {
    std::vector<int32_t> next(childStart.begin(), childStart.end() - 1);
    for (int32_t k = 0; k < n; ++k)
      child[next[up(k)]++] = k;
  }
  // Depth first from the virtual root, numbering every vertex after its
  // children.
  std::vector<int32_t> newOf(static_cast<std::size_t>(n));
  std::vector<std::pair<int32_t, int32_t>> stack{{n, childStart[n]}};
  int32_t next = 0;
  while (!stack.empty()) {
    const int32_t v = stack.back().first;
    const int32_t at = stack.back().second;
    if (at < childStart[v + 1]) {
      ++stack.back().second;
      const int32_t c = child[at];
      stack.push_back({c, childStart[c]});
      continue;
    }
    if (v < n)
      newOf[v] = next++;
    stack.pop_back();
  }
  std::vector<int32_t> finalOrder(static_cast<std::size_t>(n));
  parent.assign(static_cast<std::size_t>(n), -1);
  for (int32_t k = 0; k < n; ++k) {
    finalOrder[newOf[k]] = groupOrder[k];
    parent[newOf[k]] = tree[k] < 0 ? -1 : newOf[tree[k]];
  }
  return finalOrder;
}

void SupernodalLdlt::FindSupernodes(const CouplingPattern::Groups& groups, const std::vector<int32_t>& finalOrder,
                                    const std::vector<int32_t>& parent)
{
  const AdjacencyGraph& g = groups.graph;
  const int32_t n = g.Vertices();
  std::vector<int32_t> pos(static_cast<std::size_t>(n));
  for (int32_t j = 0; j < n; ++j)
    pos[finalOrder[j]] = j;
  std::vector<int32_t> childCount(static_cast<std::size_t>(n), 0);
  std::vector<std::vector<int32_t>> kids(static_cast<std::size_t>(n));
  for (int32_t j = 0; j < n; ++j)
    if (parent[j] >= 0) {
      ++childCount[parent[j]];
      kids[parent[j]].push_back(j);
    }
  // below[j]: the nodes after j in column j of the node factor.
  std::vector<std::vector<int32_t>> below(static_cast<std::size_t>(n));
  std::vector<int32_t> mark(static_cast<std::size_t>(n), -1);
  std::vector<int32_t> headNode;
  std::vector<std::vector<int32_t>> headBelow;
  for (int32_t j = 0; j < n; ++j) {
    std::vector<int32_t>& list = below[j];
    mark[j] = j;
    const int32_t v = finalOrder[j];
    for (int64_t e = g.start[v]; e < g.start[v + 1]; ++e) {
      const int32_t i = pos[g.adjacent[e]];
      if (i > j && mark[i] != j) {
        mark[i] = j;
        list.push_back(i);
      }
    }
    for (int32_t c : kids[j])
      for (int32_t i : below[c])
        if (mark[i] != j) {
          mark[i] = j;
          list.push_back(i);
        }
    std::sort(list.begin(), list.end());
    // Column j continues the supernode of column j - 1 when it is that
    // column's only parent and their structures nest exactly.
    const bool continues = j > 0 && parent[j - 1] == j && childCount[j] == 1 && below[j - 1].size() == list.size() + 1;
    if (!continues) {
      if (j > 0)
        headBelow.push_back(below[j - 1]);
      headNode.push_back(j);
    }
    for (int32_t c : kids[j])
      std::vector<int32_t>().swap(below[c]);
  }
  if (n > 0)
    headBelow.push_back(std::move(below[n - 1]));
  headNode.push_back(n);

  // Equations of the nodes in the final order.
  std::vector<int64_t> nodeStart(static_cast<std::size_t>(n) + 1, 0);
  for (int32_t j = 0; j < n; ++j) {
    const int32_t grp = finalOrder[j];
    nodeStart[j + 1] = nodeStart[j] + groups.first[grp + 1] - groups.first[grp];
  }
  Amalgamate(nodeStart, parent, headNode, headBelow);
  const int32_t equations = static_cast<int32_t>(nodeStart[n]);
  degree_.resize(static_cast<std::size_t>(equations));
  position_.resize(static_cast<std::size_t>(equations));
  for (int32_t j = 0; j < n; ++j)
    for (int32_t t = 0; t < nodeStart[j + 1] - nodeStart[j]; ++t) {
      const int32_t at = static_cast<int32_t>(nodeStart[j]) + t;
      degree_[at] = groups.first[finalOrder[j]] + t;
      position_[degree_[at]] = at;
    }
  const int32_t supernodes = static_cast<int32_t>(headNode.size()) - 1;
  std::vector<int32_t> supernodeOf(static_cast<std::size_t>(n));
  first_.resize(static_cast<std::size_t>(supernodes) + 1);
  rowStart_.assign(static_cast<std::size_t>(supernodes) + 1, 0);
  rows_.clear();
  for (int32_t s = 0; s < supernodes; ++s) {
    first_[s] = static_cast<int32_t>(nodeStart[headNode[s]]);
    for (int32_t j = headNode[s]; j < headNode[s + 1]; ++j)
      supernodeOf[j] = s;
    for (int32_t e = first_[s]; e < nodeStart[headNode[s + 1]]; ++e)
      rows_.push_back(e);
    for (int32_t i : headBelow[s])
      for (int64_t e = nodeStart[i]; e < nodeStart[i + 1]; ++e)
        rows_.push_back(static_cast<int32_t>(e));
    rowStart_[s + 1] = static_cast<int64_t>(rows_.size());
  }
  first_[supernodes] = equations;
  parent_.assign(static_cast<std::size_t>(supernodes), -1);
  for (int32_t s = 0; s < supernodes; ++s) {
    const int32_t up = parent[headNode[s + 1] - 1];
    parent_[s] = up < 0 ? -1 : supernodeOf[up];
  }
}

void SupernodalLdlt::BuildLowerMap(UpperPattern pattern)
{
  const int32_t n = Size();
  lowerStart_.assign(static_cast<std::size_t>(n) + 1, 0);
  for (int32_t d = 0; d < n; ++d)
    for (int64_t e = pattern.start[d]; e < pattern.start[d + 1]; ++e)
      ++lowerStart_[std::min(position_[pattern.row[e]], position_[d]) + 1];
  for (int32_t c = 0; c < n; ++c)
    lowerStart_[c + 1] += lowerStart_[c];
  lowerRow_.resize(static_cast<std::size_t>(lowerStart_[n]));
  lowerSource_.resize(lowerRow_.size());
  std::vector<int64_t> next(lowerStart_.begin(), lowerStart_.end() - 1);
  for (int32_t d = 0; d < n; ++d)
    for (int64_t e = pattern.start[d]; e < pattern.start[d + 1]; ++e) {
      const int32_t a = position_[pattern.row[e]];
      const int32_t b = position_[d];
      const int64_t at = next[std::min(a, b)]++;
      lowerRow_[at] = std::max(a, b);
      lowerSource_[at] = e;
    }
  // Every column's rows in increasing order, the columns in blocks on the
  // threads.
  fluvane::ForBlocks(n, [&](int begin, int end) {
    std::vector<std::pair<int32_t, int64_t>> column;
    for (int32_t c = begin; c < end; ++c) {
      column.clear();
      for (int64_t e = lowerStart_[c]; e < lowerStart_[c + 1]; ++e)
        column.emplace_back(lowerRow_[e], lowerSource_[e]);
      std::sort(column.begin(), column.end());
      for (std::size_t i = 0; i < column.size(); ++i) {
        lowerRow_[lowerStart_[c] + static_cast<int64_t>(i)] = column[i].first;
        lowerSource_[lowerStart_[c] + static_cast<int64_t>(i)] = column[i].second;
      }
    }
  });
}

void SupernodalLdlt::Analyse(const CouplingPattern::Groups& groups, const std::vector<int32_t>& groupOrder,
                             UpperPattern pattern)
{
  std::vector<int32_t> parent;
  const std::vector<int32_t> finalOrder = Postorder(groups, groupOrder, parent);
  FindSupernodes(groups, finalOrder, parent);
  BuildLowerMap(pattern);
  const int32_t supernodes = Supernodes();
  // Children in increasing order; the roots are those of a virtual
  // supernode after the last.
  const auto up = [this, supernodes](int32_t s) { return parent_[s] < 0 ? supernodes : parent_[s]; };
  childStart_.assign(static_cast<std::size_t>(supernodes) + 2, 0);
  for (int32_t s = 0; s < supernodes; ++s)
    ++childStart_[up(s) + 1];
  for (int32_t s = 0; s <= supernodes; ++s)
    childStart_[s + 1] += childStart_[s];
  children_.resize(static_cast<std::size_t>(supernodes));
  std::vector<int32_t> next(childStart_.begin(), childStart_.end() - 1);
  for (int32_t s = 0; s < supernodes; ++s)
    children_[next[up(s)]++] = s;
  valueStart_.assign(static_cast<std::size_t>(supernodes) + 1, 0);
  subtreeWork_.assign(static_cast<std::size_t>(supernodes), 0.0);
  subtreeEntries_.assign(static_cast<std::size_t>(supernodes), 0);
  subtreeFirst_.resize(static_cast<std::size_t>(supernodes));
  for (int32_t s = 0; s < supernodes; ++s) {
    valueStart_[s + 1] = valueStart_[s] + static_cast<int64_t>(Rows(s)) * Columns(s);
    subtreeWork_[s] += FrontWork(Rows(s), Columns(s));
    subtreeEntries_[s] += valueStart_[s + 1] - valueStart_[s];
    subtreeFirst_[s] = s;
    for (int32_t k = childStart_[s]; k < childStart_[s + 1]; ++k)
      subtreeFirst_[s] = std::min(subtreeFirst_[s], subtreeFirst_[children_[k]]);
    if (parent_[s] >= 0) {
      subtreeWork_[parent_[s]] += subtreeWork_[s];
      subtreeEntries_[parent_[s]] += subtreeEntries_[s];
    }
  }
}

int64_t SupernodalLdlt::FactorNonzeros() const
{
  int64_t total = 0;
  for (int32_t s = 0; s < Supernodes(); ++s) {
    const int64_t k = Columns(s);
    total += Rows(s) * k - k * (k - 1) / 2;
  }
  return total;
}

double SupernodalLdlt::FactorOperations() const
{
  double total = 0.0;
  for (int32_t s = 0; s < Supernodes(); ++s)
    total += FrontWork(Rows(s), Columns(s));
  return total;
}

int32_t SupernodalLdlt::Factor(const double* values, const char* marked, double tol)
{
  const int32_t supernodes = Supernodes();
  // Every value is written by its supernode.
  factor_.reset(new double[static_cast<std::size_t>(FactorEntries())]);
  update_.assign(static_cast<std::size_t>(supernodes), Block());
  int32_t failed = -1;
  const int threads = fluvane::ThreadCount();
  if (threads <= 1) {
    for (int32_t s = 0; s < supernodes && failed < 0; ++s)
      failed = FactorSupernode(s, values, marked, tol, false);
  } else {
    std::vector<int32_t> roots(children_.begin() + childStart_[supernodes],
                               children_.begin() + childStart_[supernodes + 1]);
    std::vector<int32_t> result(roots.size(), -1);
    fluvane::RunTeamTasks(true, [&] {
      fluvane::ForkTasks(static_cast<int>(roots.size()),
                         [&](int r) { result[r] = FactorSubtree(roots[r], values, marked, tol); });
    });
    for (int32_t f : result)
      if (f >= 0 && (failed < 0 || f < failed))
        failed = f;
  }
  update_.clear();
  pool_.Clear();
  return failed < 0 ? 0 : degree_[failed] + 1;
}

int32_t SupernodalLdlt::FactorSubtree(int32_t s, const double* values, const char* marked, double tol)
{
  if (subtreeWork_[s] < TaskWork) {
    for (int32_t t = subtreeFirst_[s]; t <= s; ++t) {
      const int32_t failed = FactorSupernode(t, values, marked, tol, false);
      if (failed >= 0)
        return failed;
    }
    return -1;
  }
  const int32_t count = childStart_[s + 1] - childStart_[s];
  std::vector<int32_t> result(static_cast<std::size_t>(count), -1);
  fluvane::ForkTasks(count,
                     [&](int k) { result[k] = FactorSubtree(children_[childStart_[s] + k], values, marked, tol); });
  int32_t failed = -1;
  for (int32_t f : result)
    if (f >= 0 && (failed < 0 || f < failed))
      failed = f;
  if (failed >= 0)
    return failed;
  return FactorSupernode(s, values, marked, tol, FrontWork(Rows(s), Columns(s)) >= ParallelFrontWork);
}

void SupernodalLdlt::ChildSlots(int32_t ch, int32_t s, std::vector<int32_t>& slots) const
{
  const int32_t* rows = RowList(s);
  const int32_t* childRows = RowList(ch) + Columns(ch);
  slots.resize(static_cast<std::size_t>(Rows(ch) - Columns(ch)));
  for (std::size_t b = 0, a = 0; b < slots.size(); ++b) {
    while (rows[a] != childRows[b])
      ++a;
    slots[b] = static_cast<int32_t>(a);
  }
}

int32_t SupernodalLdlt::FactorSupernode(int32_t s, const double* values, const char* marked, double tol, bool parallel)
{
  const int32_t m = Rows(s);
  const int32_t k = Columns(s);
  const int32_t* rows = RowList(s);
  const int32_t c0 = first_[s];
  // f(j0, j1) over chunks of count columns, as tasks when the front is
  // shared: every column is moved by one task.
  const auto overColumns = [parallel](int32_t count, const auto& f) {
    ForChunks((count + MoveChunk - 1) / MoveChunk, parallel, [&](int32_t c) {
      const int32_t j0 = c * MoveChunk;
      f(j0, std::min(count, j0 + MoveChunk));
    });
  };
  Block front = pool_.Take(static_cast<std::size_t>(m) * m);
  overColumns(m, [&](int32_t j0, int32_t j1) {
    for (int32_t j = j0; j < j1; ++j)
      std::fill(front.begin() + static_cast<int64_t>(j) * m + j, front.begin() + static_cast<int64_t>(j + 1) * m, 0.0);
  });
  std::vector<char> skip(static_cast<std::size_t>(k), 0);
  // K's columns; their rows are a sorted part of the supernode's rows.
  for (int32_t jl = 0; jl < k; ++jl) {
    const int32_t c = c0 + jl;
    double* column = front.data() + static_cast<int64_t>(jl) * m;
    if (marked[degree_[c]]) {
      column[jl] = 1.0;
      skip[jl] = 1;
      continue;
    }
    int32_t a = jl;
    for (int64_t e = lowerStart_[c]; e < lowerStart_[c + 1]; ++e) {
      const int32_t r = lowerRow_[e];
      if (marked[degree_[r]])
        continue;
      while (rows[a] != r)
        ++a;
      column[a] += values[lowerSource_[e]];
    }
  }
  // Extend-add of the children's update matrices, in child order.
  std::vector<int32_t> local;
  for (int32_t q = childStart_[s]; q < childStart_[s + 1]; ++q) {
    const int32_t ch = children_[q];
    const int32_t mc = Rows(ch) - Columns(ch);
    ChildSlots(ch, s, local);
    // The child's update is the trailing block of its own front.
    const Block& u = update_[ch];
    const int64_t ld = Rows(ch);
    overColumns(mc, [&](int32_t b0, int32_t b1) {
      for (int32_t b = b0; b < b1; ++b) {
        double* column = front.data() + static_cast<int64_t>(local[b]) * m;
        const double* source = u.data() + (Columns(ch) + b) * ld + Columns(ch);
        for (int32_t a = b; a < mc; ++a)
          column[local[a]] += source[a];
      }
    });
    pool_.Give(std::move(update_[ch]));
  }
  const int32_t failed = PartialLdlt(front.data(), m, k, skip.data(), tol, parallel);
  if (failed >= 0) {
    pool_.Give(std::move(front));
    return c0 + failed;
  }
  overColumns(k, [&](int32_t j0, int32_t j1) {
    const int64_t from = static_cast<int64_t>(j0) * m;
    std::memcpy(factor_.get() + valueStart_[s] + from, front.data() + from,
                sizeof(double) * static_cast<std::size_t>(j1 - j0) * m);
  });
  if (m > k)
    update_[s] = std::move(front);
  else
    pool_.Give(std::move(front));
  return -1;
}

SupernodalLdlt::Block SupernodalLdlt::BlockPool::Take(std::size_t size)
{
  const std::lock_guard<std::mutex> hold(lock_);
  std::size_t best = free_.size();
  for (std::size_t b = 0; b < free_.size(); ++b)
    if (free_[b].size() >= size && (best == free_.size() || free_[b].size() < free_[best].size()))
      best = b;
  if (best == free_.size()) {
    // The large free blocks are all too small: let them go rather than
    // hold them beside the new one.
    std::erase_if(free_, [](const Block& b) { return b.size() > LargeBlock; });
    return Block(size);
  }
  Block block = std::move(free_[best]);
  free_[best] = std::move(free_.back());
  free_.pop_back();
  return block;
}

void SupernodalLdlt::BlockPool::Give(Block&& block)
{
  const std::lock_guard<std::mutex> hold(lock_);
  free_.push_back(std::move(block));
}

void SupernodalLdlt::ForwardSupernode(int32_t s, double* x, int32_t m, double* const* below, bool parallel) const
{
  const int32_t k = Columns(s);
  const int32_t ld = Rows(s);
  const double* l = factor_.get() + valueStart_[s];
  double* xs = x + static_cast<int64_t>(first_[s]) * m;
  const auto xCol = [&](int32_t j) { return xs + static_cast<int64_t>(j) * m; };
  // L11 y_s = x_s, L11 unit lower triangular.
  for (int32_t i = 1; i < k; ++i)
    SubtractCombination(
        xCol(i), m, i, [&](int32_t j) { return l[static_cast<int64_t>(j) * ld + i]; }, xCol);
  // x_r -= sum_j L(r, j) y_j for the rows below, j increasing for every row
  // whatever the chunk it falls in.
  const auto rowChunk = [&](int32_t c) {
    const int32_t i0 = k + c * SweepChunk;
    const int32_t i1 = std::min(ld, i0 + SweepChunk);
    for (int32_t i = i0; i < i1; ++i)
      SubtractCombination(
          below[i], m, k, [&](int32_t j) { return l[static_cast<int64_t>(j) * ld + i]; }, xCol);
  };
  const int32_t chunks = (ld - k + SweepChunk - 1) / SweepChunk;
  ForChunks(chunks, parallel, rowChunk);
  // x_s = D^-1 y_s.
  for (int32_t j = 0; j < k; ++j) {
    const double d = l[static_cast<int64_t>(j) * ld + j];
    double* xj = xs + static_cast<int64_t>(j) * m;
    for (int32_t v = 0; v < m; ++v)
      xj[v] /= d;
  }
}

std::vector<double> SupernodalLdlt::ForwardSubtree(int32_t s, double* x, int32_t m) const
{
  const int32_t k = Columns(s);
  const int32_t ld = Rows(s);
  const int32_t* rows = RowList(s);
  std::vector<double> update(static_cast<std::size_t>(ld - k) * m, 0.0);
  // Slot of row i >= k of s in the update.
  const auto slot = [&](int32_t i) { return update.data() + static_cast<int64_t>(i - k) * m; };
  std::vector<double*> below;
  if (subtreeEntries_[s] < SolveTaskEntries) {
    // Rows inside the subtree are updated in x, the ancestors' rows (a
    // sorted part of s's) in the update.
    const int32_t limit = first_[s + 1];
    for (int32_t t = subtreeFirst_[s]; t <= s; ++t) {
      const int32_t* tRows = RowList(t);
      below.resize(static_cast<std::size_t>(Rows(t)));
      for (int32_t i = Columns(t), a = k; i < Rows(t); ++i) {
        if (tRows[i] < limit) {
          below[i] = x + static_cast<int64_t>(tRows[i]) * m;
          continue;
        }
        while (rows[a] != tRows[i])
          ++a;
        below[i] = slot(a);
      }
      ForwardSupernode(t, x, m, below.data(), false);
    }
    return update;
  }
  const int32_t count = childStart_[s + 1] - childStart_[s];
  std::vector<std::vector<double>> childUpdate(static_cast<std::size_t>(count));
  fluvane::ForkTasks(count, [&](int q) { childUpdate[q] = ForwardSubtree(children_[childStart_[s] + q], x, m); });
  // The children's updates in child order, onto s's columns in x and its
  // rows below in its own update.
  std::vector<int32_t> local;
  for (int32_t q = 0; q < count; ++q) {
    ChildSlots(children_[childStart_[s] + q], s, local);
    const double* u = childUpdate[q].data();
    for (std::size_t b = 0; b < local.size(); ++b) {
      const int32_t a = local[b];
      double* target = a < k ? x + static_cast<int64_t>(rows[a]) * m : slot(a);
      for (int32_t v = 0; v < m; ++v)
        target[v] += u[static_cast<int64_t>(b) * m + v];
    }
    std::vector<double>().swap(childUpdate[q]);
  }
  below.resize(static_cast<std::size_t>(ld));
  for (int32_t i = k; i < ld; ++i)
    below[i] = slot(i);
  ForwardSupernode(s, x, m, below.data(), static_cast<int64_t>(ld) * k >= ParallelSweepEntries);
  return update;
}

void SupernodalLdlt::BackwardSupernode(int32_t s, double* x, int32_t m, bool parallel) const
{
  const int32_t k = Columns(s);
  const int32_t ld = Rows(s);
  const int32_t* rows = RowList(s);
  const double* l = factor_.get() + valueStart_[s];
  double* xs = x + static_cast<int64_t>(first_[s]) * m;
  const auto xCol = [&](int32_t j) { return xs + static_cast<int64_t>(j) * m; };
  // x_j -= sum_r L(r, j) x_r over the rows below, solved already.
  const auto columnChunk = [&](int32_t c) {
    const int32_t j0 = c * SweepChunk;
    const int32_t j1 = std::min(k, j0 + SweepChunk);
    for (int32_t j = j0; j < j1; ++j) {
      const double* lj = l + static_cast<int64_t>(j) * ld + k;
      const int32_t* r = rows + k;
      SubtractCombination(
          xCol(j), m, ld - k, [&](int32_t t) { return lj[t]; },
          [&](int32_t t) { return x + static_cast<int64_t>(r[t]) * m; });
    }
  };
  const int32_t chunks = (k + SweepChunk - 1) / SweepChunk;
  ForChunks(chunks, parallel, columnChunk);
  // L11^T x_s = x_s, L11^T unit upper triangular.
  for (int32_t j = k - 1; j >= 0; --j) {
    const double* lj = l + static_cast<int64_t>(j) * ld + j + 1;
    SubtractCombination(
        xCol(j), m, k - j - 1, [&](int32_t t) { return lj[t]; }, [&](int32_t t) { return xCol(j + 1 + t); });
  }
}

void SupernodalLdlt::BackwardSubtree(int32_t s, double* x, int32_t m) const
{
  if (subtreeEntries_[s] < SolveTaskEntries) {
    for (int32_t t = s; t >= subtreeFirst_[s]; --t)
      BackwardSupernode(t, x, m, false);
    return;
  }
  BackwardSupernode(s, x, m, static_cast<int64_t>(Rows(s)) * Columns(s) >= ParallelSweepEntries);
  fluvane::ForkTasks(childStart_[s + 1] - childStart_[s],
                     [&](int q) { BackwardSubtree(children_[childStart_[s] + q], x, m); });
}

double SupernodalLdlt::Pivot(int32_t d) const
{
  const int32_t i = position_[d];
  const int32_t s = static_cast<int32_t>(std::upper_bound(first_.begin(), first_.end(), i) - first_.begin()) - 1;
  return factor_[valueStart_[s] + static_cast<int64_t>(i - first_[s]) * (Rows(s) + 1)];
}

void SupernodalLdlt::Solve(double* b, int32_t m, const std::function<void()>& between) const
{
  const int32_t n = Size();
  const int32_t supernodes = Supernodes();
  // The vectors in elimination order; every row is written by the first
  // permutation.
  const std::size_t size = static_cast<std::size_t>(n) * m;
  if (solveWork_.size() < size)
    solveWork_ = Block(size);
  double* x = solveWork_.data();
  // dest row i = source row from(i) for the rows i in [0, n), in blocks.
  const auto permute = [n, m](double* dest, const double* source, auto from) {
    fluvane::ForBlocks(n, [&](int begin, int end) {
      for (int32_t i = begin; i < end; ++i)
        std::copy_n(source + static_cast<int64_t>(from(i)) * m, m, dest + static_cast<int64_t>(i) * m);
    });
  };
  permute(x, b, [this](int32_t i) { return degree_[i]; });
  // Every supernode's arithmetic and the order of the updates follow the
  // tree alone, so the thread count changes only who does the work.
  const int threads = fluvane::ThreadCount();
  const int32_t* roots = children_.data() + childStart_[supernodes];
  const int32_t rootCount = childStart_[supernodes + 1] - childStart_[supernodes];
  // sweep(root) for every tree of the forest, as tasks of one team.
  const auto overTrees = [&](const auto& sweep) {
    fluvane::RunTeamTasks(threads > 1, [&] { fluvane::ForkTasks(rootCount, [&](int r) { sweep(roots[r]); }); });
  };
  overTrees([&](int32_t root) { ForwardSubtree(root, x, m); });
  if (between && m == 1)
    between();
  overTrees([&](int32_t root) { BackwardSubtree(root, x, m); });
  permute(b, x, [this](int32_t i) { return position_[i]; });
}

}  // namespace strakon
