/*
 * Grows breadth-first levels from a root and uses them to walk towards a far end of its component.
 * BuildLevels restores seen to zero, so PseudoPeripheral can pass the same vector to each call. It
 * keeps the accepted structure in levels and builds each candidate in trial.
 */
#include "strakon/solvers/levelstructure.h"

namespace strakon {

void BuildLevels(const AdjacencyGraph& g, int32_t root, VertexSubset subset, std::vector<char>& seen, Levels& levels)
{
  levels.order.assign(1, root);
  levels.start.assign(1, 0);
  seen[root] = 1;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = levels.order.size();
    // The last pass adds no vertex, so start closes with the order's size: a lone root gives 0, 1
    // and Depth 0.
    levels.start.push_back(end);
    for (std::size_t k = begin; k < end; ++k) {
      const int32_t v = levels.order[k];
      for (int64_t e = g.start[v]; e < g.start[v + 1]; ++e) {
        const int32_t u = g.adjacent[e];
        if (!seen[u] && subset.Contains(u)) {
          seen[u] = 1;
          levels.order.push_back(u);
        }
      }
    }
    if (levels.order.size() == end)
      break;
    begin = end;
  }
  for (int32_t v : levels.order)
    seen[v] = 0;
}

int32_t PseudoPeripheral(const AdjacencyGraph& g, int32_t start, VertexSubset subset, std::vector<char>& seen,
                         Levels& levels)
{
  int32_t root = start;
  BuildLevels(g, root, subset, seen, levels);
  Levels trial;
  for (;;) {
    int32_t best = levels.order[levels.LastStart()];
    for (std::size_t k = levels.LastStart(); k < levels.order.size(); ++k)
      if (g.Degree(levels.order[k]) < g.Degree(best))
        best = levels.order[k];
    BuildLevels(g, best, subset, seen, trial);
    // A move needs strictly greater depth, which ends the loop.
    if (trial.Depth() <= levels.Depth())
      return root;
    root = best;
    levels.order.swap(trial.order);
    levels.start.swap(trial.start);
  }
}

}  // namespace strakon
