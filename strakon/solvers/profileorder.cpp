#include "strakon/solvers/profileorder.h"

#include <algorithm>

namespace strakon {

namespace {

// Level structure rooted at a vertex: its component in breadth-first order,
// the start of the last level and the number of levels after the first.
struct Levels {
  std::vector<int32_t> order;
  std::size_t lastStart = 0;
  int32_t depth = 0;
};

template <class G>
void BuildLevels(const G& g, int32_t root, std::vector<char>& seen, Levels& levels)
{
  levels.order.assign(1, root);
  seen[root] = 1;
  std::size_t begin = 0;
  levels.depth = 0;
  for (;;) {
    const std::size_t end = levels.order.size();
    for (std::size_t k = begin; k < end; ++k) {
      const int32_t v = levels.order[k];
      for (int64_t e = g.start[v]; e < g.start[v + 1]; ++e)
        if (!seen[g.adjacent[e]]) {
          seen[g.adjacent[e]] = 1;
          levels.order.push_back(g.adjacent[e]);
        }
    }
    if (levels.order.size() == end) {
      levels.lastStart = begin;
      break;
    }
    begin = end;
    ++levels.depth;
  }
  for (int32_t v : levels.order)
    seen[v] = 0;
}

// A vertex of nearly largest eccentricity in the component of start: from
// the current root, the last level's vertex of least degree replaces it
// while its level structure is deeper (George & Liu 1979).
template <class G>
int32_t PseudoPeripheral(const G& g, int32_t start, std::vector<char>& seen, Levels& levels)
{
  int32_t root = start;
  BuildLevels(g, root, seen, levels);
  for (;;) {
    const int32_t depth = levels.depth;
    int32_t best = levels.order[levels.lastStart];
    for (std::size_t k = levels.lastStart; k < levels.order.size(); ++k)
      if (g.Degree(levels.order[k]) < g.Degree(best))
        best = levels.order[k];
    BuildLevels(g, best, seen, levels);
    if (levels.depth <= depth)
      return root;
    root = best;
  }
}

// Cuthill-McKee order of every component, each from a pseudo-peripheral
// vertex, neighbours taken by increasing degree; then reversed.
template <class G>
std::vector<int32_t> ReverseCuthillMcKeeOrder(const G& g)
{
  const int32_t n = g.Vertices();
  std::vector<char> seen(static_cast<std::size_t>(n), 0);
  std::vector<char> placed(static_cast<std::size_t>(n), 0);
  std::vector<int32_t> order;
  order.reserve(static_cast<std::size_t>(n));
  Levels levels;
  std::vector<int32_t> next;
  for (int32_t s = 0; s < n; ++s) {
    if (placed[s])
      continue;
    const int32_t root = PseudoPeripheral(g, s, seen, levels);
    std::size_t head = order.size();
    order.push_back(root);
    placed[root] = 1;
    for (; head < order.size(); ++head) {
      const int32_t v = order[head];
      next.clear();
      for (int64_t e = g.start[v]; e < g.start[v + 1]; ++e)
        if (!placed[g.adjacent[e]]) {
          placed[g.adjacent[e]] = 1;
          next.push_back(g.adjacent[e]);
        }
      std::sort(next.begin(), next.end(),
                [&g](int32_t a, int32_t b) { return g.Degree(a) != g.Degree(b) ? g.Degree(a) < g.Degree(b) : a < b; });
      order.insert(order.end(), next.begin(), next.end());
    }
  }
  std::reverse(order.begin(), order.end());
  return order;
}

}  // namespace

CouplingPattern::CouplingPattern(int32_t n) : upper_(static_cast<std::size_t>(std::max(n, 0))) {}

void CouplingPattern::Connect(int32_t i, int32_t j)
{
  if (i == j)
    return;
  std::vector<int32_t>& row = upper_[std::min(i, j)];
  const int32_t c = std::max(i, j);
  const auto at = std::lower_bound(row.begin(), row.end(), c);
  if (at == row.end() || *at != c)
    row.insert(at, c);
}

CouplingPattern::Graph CouplingPattern::Symmetric() const
{
  const int32_t n = Size();
  Graph g;
  g.start.assign(static_cast<std::size_t>(n) + 1, 0);
  for (int32_t v = 0; v < n; ++v)
    for (int32_t u : upper_[v]) {
      ++g.start[v + 1];
      ++g.start[u + 1];
    }
  for (int32_t v = 0; v < n; ++v)
    g.start[v + 1] += g.start[v];
  g.adjacent.resize(static_cast<std::size_t>(g.start[n]));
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
template <class G>
bool SameClosedNeighbourhood(const G& g, int32_t v)
{
  const int32_t w = v + 1;
  if (g.Degree(v) != g.Degree(w))
    return false;
  const int32_t* a = g.adjacent.data() + g.start[v];
  const int32_t* aEnd = g.adjacent.data() + g.start[v + 1];
  const int32_t* b = g.adjacent.data() + g.start[w];
  const int32_t* bEnd = g.adjacent.data() + g.start[w + 1];
  if (!std::binary_search(a, aEnd, w))
    return false;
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

CouplingPattern::Ordering CouplingPattern::ReverseCuthillMcKee() const
{
  const int32_t n = Size();
  const Graph degrees = Symmetric();
  // Groups of consecutive degrees and their graph.
  std::vector<int32_t> group(static_cast<std::size_t>(n));
  std::vector<int32_t> first;
  for (int32_t v = 0; v < n; ++v) {
    if (v == 0 || !SameClosedNeighbourhood(degrees, v - 1))
      first.push_back(v);
    group[v] = static_cast<int32_t>(first.size()) - 1;
  }
  const int32_t groups = static_cast<int32_t>(first.size());
  first.push_back(n);
  Graph coarse;
  coarse.start.assign(static_cast<std::size_t>(groups) + 1, 0);
  std::vector<int32_t> mark(static_cast<std::size_t>(groups), -1);
  for (int32_t h = 0; h < groups; ++h) {
    const int32_t v = first[h];
    for (int64_t e = degrees.start[v]; e < degrees.start[v + 1]; ++e) {
      const int32_t k = group[degrees.adjacent[e]];
      if (k != h && mark[k] != h) {
        mark[k] = h;
        coarse.adjacent.push_back(k);
      }
    }
    coarse.start[h + 1] = static_cast<int64_t>(coarse.adjacent.size());
  }

  Ordering result;
  result.position.resize(static_cast<std::size_t>(n));
  int32_t at = 0;
  for (int32_t h : ReverseCuthillMcKeeOrder(coarse))
    for (int32_t v = first[h]; v < first[h + 1]; ++v)
      result.position[v] = at++;
  const auto sum = [](const std::vector<int32_t>& heights) {
    int64_t total = 0;
    for (int32_t h : heights)
      total += h;
    return total;
  };
  result.givenProfile = sum(Heights({}));
  result.profile = sum(Heights(result.position));
  return result;
}

std::vector<int32_t> CouplingPattern::Heights(const std::vector<int32_t>& position) const
{
  const int32_t n = Size();
  std::vector<int32_t> heights(static_cast<std::size_t>(n), 1);
  const auto at = [&position](int32_t v) { return position.empty() ? v : position[v]; };
  for (int32_t v = 0; v < n; ++v)
    for (int32_t u : upper_[v]) {
      const int32_t lo = std::min(at(v), at(u));
      const int32_t hi = std::max(at(v), at(u));
      heights[hi] = std::max(heights[hi], hi - lo + 1);
    }
  return heights;
}

}  // namespace strakon
