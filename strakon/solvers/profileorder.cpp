/*
 * Collects the couplings of a symmetric matrix and computes orderings that reduce its profile or
 * its fill. Connect fills one sorted row of larger partners per degree, and Symmetric expands
 * these rows into a graph holding both directions. NodeGroups merges consecutive degrees with
 * equal couplings, so that the orderings work on the smaller group graph. Expand then turns a
 * group order back into degree positions, and Heights measures the column heights that a numbering
 * gives.
 */
#include "strakon/solvers/profileorder.h"

#include <algorithm>

#include "strakon/solvers/levelstructure.h"
#include "strakon/solvers/nesteddissection.h"

namespace strakon {

namespace {

// Cuthill-McKee order of every component, each from a pseudo-peripheral
// vertex, neighbours taken by increasing degree; then reversed.
std::vector<int32_t> ReverseCuthillMcKeeOrder(const AdjacencyGraph& g)
{
  const int32_t n = g.Vertices();
  std::vector<char> seen(static_cast<std::size_t>(n), 0);
  std::vector<char> placed(static_cast<std::size_t>(n), 0);
  std::vector<int32_t> order;
  order.reserve(static_cast<std::size_t>(n));
  Levels levels;
  std::vector<int32_t> next;
  // Each vertex not yet placed opens a new component, so unconnected parts follow one another in
  // the order and none is lost.
  for (int32_t s = 0; s < n; ++s) {
    if (placed[s])
      continue;
    const int32_t root = PseudoPeripheral(g, s, VertexSubset(), seen, levels);
    std::size_t head = order.size();
    order.push_back(root);
    placed[root] = 1;
    // The order serves as its own queue: head walks over the vertices of this component while
    // their neighbours are appended behind it.
    for (; head < order.size(); ++head) {
      const int32_t v = order[head];
      next.clear();
      for (int64_t e = g.start[v]; e < g.start[v + 1]; ++e)
        if (!placed[g.adjacent[e]]) {
          // A vertex is marked when it is queued, not when it is visited; otherwise two neighbours
          // could both append it.
          placed[g.adjacent[e]] = 1;
          next.push_back(g.adjacent[e]);
        }
      // Equal degrees fall back on the vertex number, which makes the order independent of how the
      // sort treats ties.
      std::sort(next.begin(), next.end(),
                [&g](int32_t a, int32_t b) { return g.Degree(a) != g.Degree(b) ? g.Degree(a) < g.Degree(b) : a < b; });
      order.insert(order.end(), next.begin(), next.end());
    }
  }
  std::reverse(order.begin(), order.end());
  return order;
}

}  // namespace

// A negative size gives an empty pattern.
CouplingPattern::CouplingPattern(int32_t n) : upper_(static_cast<std::size_t>(std::max(n, 0))) {}

void CouplingPattern::Connect(int32_t i, int32_t j)
{
  if (i == j)
    return;
  // The smaller index picks the row, so (4, 1) and (1, 4) both store 4 in row 1.
  std::vector<int32_t>& row = upper_[std::min(i, j)];
  const int32_t c = std::max(i, j);
  const auto at = std::lower_bound(row.begin(), row.end(), c);
  if (at == row.end() || *at != c)
    row.insert(at, c);
}

AdjacencyGraph CouplingPattern::Symmetric() const
{
  const int32_t n = Size();
  AdjacencyGraph g;
  // Counts go one slot to the right, so that the running sum turns them into row starts: degrees
  // 1, 2, 1 give 0, 1, 3, 4.
  g.start.assign(static_cast<std::size_t>(n) + 1, 0);
  for (int32_t v = 0; v < n; ++v)
    for (int32_t u : upper_[v]) {
      ++g.start[v + 1];
      ++g.start[u + 1];
    }
  for (int32_t v = 0; v < n; ++v)
    g.start[v + 1] += g.start[v];
  g.adjacent.resize(static_cast<std::size_t>(g.start[n]));
  // The write cursor of each row; g.start itself has to stay unchanged.
  std::vector<int64_t> next(g.start.begin(), g.start.end() - 1);
  // Lower partners first, in increasing order, then the upper ones: every
  // row comes out sorted.
  for (int32_t v = 0; v < n; ++v)
    for (int32_t u : upper_[v])
      g.adjacent[next[u]++] = v;
  for (int32_t v = 0; v < n; ++v)
    for (int32_t u : upper_[v])
      g.adjacent[next[v]++] = u;
  return g;
}

namespace {

// Whether degrees v and v + 1 are coupled and have the same partners
// otherwise (rows sorted).
bool SameClosedNeighbourhood(const AdjacencyGraph& g, int32_t v)
{
  const int32_t w = v + 1;
  if (g.Degree(v) != g.Degree(w))
    return false;
  const int32_t* a = g.adjacent.data() + g.start[v];
  const int32_t* aEnd = g.adjacent.data() + g.start[v + 1];
  const int32_t* b = g.adjacent.data() + g.start[w];
  const int32_t* bEnd = g.adjacent.data() + g.start[w + 1];
  // Degrees with the same partners but no coupling between them do not form a group.
  if (!std::binary_search(a, aEnd, w))
    return false;
  // Both sorted rows are walked together, skipping w in the row of v and v in the row of w. For v
  // = 0 with {1, 2} and w = 1 with {0, 2}, both leave 2 and match.
  for (;;) {
    if (a != aEnd && *a == w)
      ++a;
    if (b != bEnd && *b == v)
      ++b;
    if (a == aEnd || b == bEnd)
      return a == aEnd && b == bEnd;
    if (*a++ != *b++)
      return false;
  }
}

}  // namespace

CouplingPattern::Groups CouplingPattern::NodeGroups() const
{
  const int32_t n = Size();
  const AdjacencyGraph degrees = Symmetric();
  Groups result;
  std::vector<int32_t> group(static_cast<std::size_t>(n));
  for (int32_t v = 0; v < n; ++v) {
    // Comparing with the predecessor is enough: equal closed neighbourhoods carry over from one
    // degree to the next along the group.
    if (v == 0 || !SameClosedNeighbourhood(degrees, v - 1))
      result.first.push_back(v);
    group[v] = static_cast<int32_t>(result.first.size()) - 1;
  }
  const int32_t groups = static_cast<int32_t>(result.first.size());
  // The closing entry lets first[h + 1] be read for the last group too, and Expand takes the
  // number of degrees from it.
  result.first.push_back(n);
  AdjacencyGraph& coarse = result.graph;
  coarse.start.assign(static_cast<std::size_t>(groups) + 1, 0);
  std::vector<int32_t> mark(static_cast<std::size_t>(groups), -1);
  for (int32_t h = 0; h < groups; ++h) {
    // The first degree speaks for its whole group, since all its members have the same partners
    // outside.
    const int32_t v = result.first[h];
    for (int64_t e = degrees.start[v]; e < degrees.start[v + 1]; ++e) {
      const int32_t k = group[degrees.adjacent[e]];
      // mark[k] holds the last group that listed k, so repeats are dropped without clearing the
      // array for each h.
      if (k != h && mark[k] != h) {
        mark[k] = h;
        coarse.adjacent.push_back(k);
      }
    }
    coarse.start[h + 1] = static_cast<int64_t>(coarse.adjacent.size());
  }
  return result;
}

std::vector<int32_t> CouplingPattern::Expand(const Groups& groups, const std::vector<int32_t>& groupOrder)
{
  // With first = {0, 3, 5} and group order {1, 0}, degrees 3 and 4 get positions 0 and 1, and
  // degrees 0 to 2 get 2 to 4.
  std::vector<int32_t> position(static_cast<std::size_t>(groups.first.back()));
  int32_t at = 0;
  for (int32_t h : groupOrder)
    for (int32_t v = groups.first[h]; v < groups.first[h + 1]; ++v)
      position[v] = at++;
  return position;
}

CouplingPattern::Ordering CouplingPattern::ReverseCuthillMcKee() const
{
  const Groups groups = NodeGroups();
  Ordering result;
  result.position = Expand(groups, ReverseCuthillMcKeeOrder(groups.graph));
  const auto sum = [](const std::vector<int32_t>& heights) {
    int64_t total = 0;
    for (int32_t h : heights)
      total += h;
    return total;
  };
  // Both profiles are returned and neither order is preferred here; the choice is left to the
  // caller.
  result.givenProfile = sum(Heights({}));
  result.profile = sum(Heights(result.position));
  return result;
}

std::vector<int32_t> CouplingPattern::NestedDissection() const
{
  const Groups groups = NodeGroups();
  return Expand(groups, NestedDissectionOrder(groups.graph));
}

std::vector<int32_t> CouplingPattern::Heights(const std::vector<int32_t>& position) const
{
  const int32_t n = Size();
  std::vector<int32_t> heights(static_cast<std::size_t>(n), 1);
  const auto at = [&position](int32_t v) { return position.empty() ? v : position[v]; };
  for (int32_t v = 0; v < n; ++v)
    for (int32_t u : upper_[v]) {
      // Only the later column of a pair has to reach up to the earlier one: positions 2 and 5 need
      // a height of 4 in column 5.
      const int32_t lo = std::min(at(v), at(u));
      const int32_t hi = std::max(at(v), at(u));
      heights[hi] = std::max(heights[hi], hi - lo + 1);
    }
  return heights;
}

}  // namespace strakon
