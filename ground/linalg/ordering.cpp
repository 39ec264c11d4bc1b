#include "ground/linalg/ordering.h"

#include <algorithm>

namespace fluvane {

namespace {

class Graph {
 public:
  Graph(int n, const int* rowPointers, const int* columns)
      : rowPointers_(rowPointers), columns_(columns), degree_(n, 0), mark_(n, 0)
  {
    for (int i = 0; i < n; ++i)
      ForNeighbours(i, [&](int) { ++degree_[i]; });
  }

  template <class F>
  void ForNeighbours(int i, F f) const
  {
    for (int p = rowPointers_[i]; p < rowPointers_[i + 1]; ++p)
      if (columns_[p] != i)
        f(columns_[p]);
  }

  // Breadth-first search from root over the nodes not yet numbered, the
  // unmarked neighbours of each node taken by increasing degree: appends the
  // nodes to order and the start of every level to levels (without the end).
  void Search(int root, std::vector<int>& order, std::vector<int>& levels)
  {
    ++stamp_;
    const int first = static_cast<int>(order.size());
    order.push_back(root);
    mark_[root] = stamp_;
    int levelEnd = first + 1;
    levels.push_back(first);
    for (int head = first; head < static_cast<int>(order.size()); ++head) {
      if (head == levelEnd) {
        levels.push_back(head);
        levelEnd = static_cast<int>(order.size());
      }
      const int from = static_cast<int>(order.size());
      ForNeighbours(order[head], [&](int c) {
        if (mark_[c] != stamp_ && !numbered_(c)) {
          mark_[c] = stamp_;
          order.push_back(c);
        }
      });
      std::sort(order.begin() + from, order.end(),
                [&](int a, int b) { return degree_[a] != degree_[b] ? degree_[a] < degree_[b] : a < b; });
    }
  }

  // A node of large eccentricity in root's component (George & Liu 1979):
  // the lowest-degree node of the last level, while the depth grows.
  int PseudoPeripheral(int root)
  {
    std::vector<int> order, levels;
    Search(root, order, levels);
    for (int round = 0; round < 8; ++round) {
      int best = -1;
      for (std::size_t k = levels.back(); k < order.size(); ++k)
        if (best < 0 || degree_[order[k]] < degree_[best])
          best = order[k];
      std::vector<int> nextOrder, nextLevels;
      Search(best, nextOrder, nextLevels);
      if (nextLevels.size() <= levels.size())
        break;
      root = best;
      order.swap(nextOrder);
      levels.swap(nextLevels);
    }
    return root;
  }

  void SetNumbered(const std::vector<char>* numbered) { numberedFlags_ = numbered; }

 private:
  bool numbered_(int c) const { return numberedFlags_ && (*numberedFlags_)[c]; }

  const int* rowPointers_;
  const int* columns_;
  std::vector<int> degree_;
  std::vector<int> mark_;
  int stamp_ = 0;
  const std::vector<char>* numberedFlags_ = nullptr;
};

// Level sets separating the parts: the first level at which the rows so far
// reach the next share, never two neighbouring levels, never the last.
std::vector<int> Separators(const std::vector<int>& levels, int n, int parts)
{
  std::vector<int> chosen;
  const int count = static_cast<int>(levels.size()) - 1;
  int previous = -2;
  for (int j = 0; j + 1 < count && static_cast<int>(chosen.size()) + 1 < parts; ++j) {
    const long reached = levels[j + 1];
    const long share = static_cast<long>(n) * (static_cast<long>(chosen.size()) + 1) / parts;
    if (reached >= share && j - previous >= 2) {
      chosen.push_back(j);
      previous = j;
    }
  }
  return chosen;
}

}  // namespace

EquationOrder OrderEquations(int n, const int* rowPointers, const int* columns, int parts)
{
  Graph graph(n, rowPointers, columns);
  std::vector<char> numbered(n, 0);
  graph.SetNumbered(&numbered);
  // Cuthill-McKee order of every component, levels concatenated.
  std::vector<int> order, levels;
  order.reserve(n);
  for (int i = 0; i < n; ++i) {
    if (numbered[i])
      continue;
    const int root = graph.PseudoPeripheral(i);
    const std::size_t from = order.size();
    graph.Search(root, order, levels);
    for (std::size_t k = from; k < order.size(); ++k)
      numbered[order[k]] = 1;
  }
  levels.push_back(n);
  // Reversed: order and levels read from the end.
  std::reverse(order.begin(), order.end());
  std::vector<int> reversed(levels.size());
  for (std::size_t k = 0; k < levels.size(); ++k)
    reversed[k] = n - levels[levels.size() - 1 - k];
  levels.swap(reversed);

  const std::vector<int> separators = Separators(levels, n, parts);
  EquationOrder result;
  result.parts = static_cast<int>(separators.size()) + 1;
  result.oldOf.reserve(n);
  result.starts.push_back(0);
  auto take = [&](int fromLevel, int toLevel) {
    result.oldOf.insert(result.oldOf.end(), order.begin() + levels[fromLevel], order.begin() + levels[toLevel]);
  };
  int level = 0;
  for (const int s : separators) {
    take(level, s);
    result.starts.push_back(static_cast<int>(result.oldOf.size()));
    level = s + 1;
  }
  take(level, static_cast<int>(levels.size()) - 1);
  result.starts.push_back(static_cast<int>(result.oldOf.size()));
  for (const int s : separators) {
    take(s, s + 1);
    result.starts.push_back(static_cast<int>(result.oldOf.size()));
  }
  result.newOf.assign(n, 0);
  for (int k = 0; k < n; ++k)
    result.newOf[result.oldOf[k]] = k;
  return result;
}

}  // namespace fluvane
