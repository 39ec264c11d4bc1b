#include "strakon/solvers/nesteddissection.h"

#include <algorithm>

#include "strakon/solvers/levelstructure.h"

namespace strakon {

namespace {

// Parts of at most this many vertices are not cut further: their
// elimination fills a small dense block.
constexpr int32_t LeafVertices = 24;
// A separating level leaves each side at least this fraction of the rest.
constexpr double LeastSideFraction = 0.3;

enum Side : int32_t { SideA = 0, SideB = 1, Separator = 2 };

class Dissection {
 public:
  explicit Dissection(const AdjacencyGraph& g)
      : g_(g),
        n_(g.Vertices()),
        label_(static_cast<std::size_t>(n_), 0),
        side_(static_cast<std::size_t>(n_), SideA),
        reached_(static_cast<std::size_t>(n_), 0),
        seen_(static_cast<std::size_t>(n_), 0)
  {
    order_.resize(static_cast<std::size_t>(n_));
    for (int32_t v = 0; v < n_; ++v)
      order_[v] = v;
  }

  std::vector<int32_t> Run()
  {
    // Segments [begin, end) of order_ still to be cut, each its own label.
    struct Segment {
      int32_t begin, end;
    };
    std::vector<Segment> pending{{0, n_}};
    std::vector<int32_t> sizes;
    while (!pending.empty()) {
      const Segment s = pending.back();
      pending.pop_back();
      if (s.end - s.begin <= LeafVertices)
        continue;
      const int32_t label = ++labels_;
      for (int32_t k = s.begin; k < s.end; ++k)
        label_[order_[k]] = label;
      if (Components(s.begin, s.end, label, sizes) > 1) {
        for (int32_t at = s.begin; int32_t size : sizes) {
          pending.push_back({at, at + size});
          at += size;
        }
        continue;
      }
      const int32_t sizeA = Cut(s.begin, s.end, label);
      if (sizeA < 0)
        continue;
      const int32_t sizeB = Arrange(s.begin, s.end);
      pending.push_back({s.begin, s.begin + sizeA});
      pending.push_back({s.begin + sizeA, s.begin + sizeA + sizeB});
    }
    return order_;
  }

 private:
  // Reorders order_[begin, end) component by component; their sizes.
  int32_t Components(int32_t begin, int32_t end, int32_t label, std::vector<int32_t>& sizes)
  {
    const VertexSubset subset{label_.data(), label};
    sizes.clear();
    scratch_.clear();
    for (int32_t k = begin; k < end; ++k) {
      const int32_t v = order_[k];
      if (reached_[v] == label)
        continue;
      BuildLevels(g_, v, subset, seen_, levels_);
      for (int32_t u : levels_.order)
        reached_[u] = label;
      scratch_.insert(scratch_.end(), levels_.order.begin(), levels_.order.end());
      sizes.push_back(static_cast<int32_t>(levels_.order.size()));
    }
    std::copy(scratch_.begin(), scratch_.end(), order_.begin() + begin);
    return static_cast<int32_t>(sizes.size());
  }

  // Sides of the vertices of the connected part order_[begin, end): the
  // two sides of the best separating level of a level structure from a
  // pseudo-peripheral vertex. The size of side A, or -1 when the part has
  // no useful cut.
  int32_t Cut(int32_t begin, int32_t end, int32_t label)
  {
    const int32_t size = end - begin;
    const VertexSubset subset{label_.data(), label};
    PseudoPeripheral(g_, order_[begin], subset, seen_, levels_);
    for (int32_t k = begin; k < end; ++k)
      side_[order_[k]] = SideB;
    const int32_t m = SeparatingLevel(size);
    if (m < 0)
      return -1;
    int32_t sizeA = static_cast<int32_t>(levels_.start[m]);
    for (std::size_t k = 0; k < levels_.start[m]; ++k)
      side_[levels_.order[k]] = SideA;
    // A vertex of the level without a neighbour beyond it joins side A.
    for (std::size_t k = levels_.start[m]; k < levels_.start[m + 1]; ++k)
      side_[levels_.order[k]] = Separator;
    for (std::size_t k = levels_.start[m]; k < levels_.start[m + 1]; ++k) {
      const int32_t v = levels_.order[k];
      bool beyond = false;
      for (int64_t e = g_.start[v]; e < g_.start[v + 1] && !beyond; ++e) {
        const int32_t u = g_.adjacent[e];
        beyond = subset.Contains(u) && side_[u] == SideB;
      }
      if (!beyond) {
        side_[v] = SideA;
        ++sizeA;
      }
    }
    return sizeA;
  }

  // The smallest level m, 0 < m < depth, that leaves each side at least
  // LeastSideFraction of the rest; the middle level when none does, -1 for
  // fewer than three levels.
  int32_t SeparatingLevel(int32_t size) const
  {
    const int32_t depth = levels_.Depth();
    if (depth < 2)
      return -1;
    int32_t best = -1;
    std::size_t bestSize = 0;
    int32_t middle = 1;
    for (int32_t m = 1; m < depth; ++m) {
      const std::size_t below = levels_.start[m];
      const std::size_t level = levels_.start[m + 1] - below;
      const std::size_t above = static_cast<std::size_t>(size) - below - level;
      if (below < static_cast<std::size_t>(size) / 2)
        middle = m;
      const double least = LeastSideFraction * static_cast<double>(below + above);
      if (static_cast<double>(std::min(below, above)) >= least && (best < 0 || level < bestSize)) {
        best = m;
        bestSize = level;
      }
    }
    return best >= 0 ? best : middle;
  }

  // Reorders order_[begin, end) as side A, side B, separator, each in its
  // present order; the size of side B.
  int32_t Arrange(int32_t begin, int32_t end)
  {
    scratch_.clear();
    for (int32_t s : {SideA, SideB, Separator})
      for (int32_t k = begin; k < end; ++k)
        if (side_[order_[k]] == s)
          scratch_.push_back(order_[k]);
    std::copy(scratch_.begin(), scratch_.end(), order_.begin() + begin);
    return static_cast<int32_t>(
        std::count_if(order_.begin() + begin, order_.begin() + end, [this](int32_t v) { return side_[v] == SideB; }));
  }

  const AdjacencyGraph& g_;
  int32_t n_;
  std::vector<int32_t> order_;
  std::vector<int32_t> label_;
  std::vector<int32_t> side_;
  // The label of the part whose component search last reached a vertex.
  std::vector<int32_t> reached_;
  std::vector<char> seen_;
  std::vector<int32_t> scratch_;
  Levels levels_;
  int32_t labels_ = 0;
};

}  // namespace

std::vector<int32_t> NestedDissectionOrder(const AdjacencyGraph& g)
{
  return Dissection(g).Run();
}

}  // namespace strakon
