/*
 * Spreads displacements known at seed nodes through a mesh, fades them towards fixed nodes and
 * evens them out by averaging. The steps share only the caller's vectors: the fading reads the
 * distances that the spreading wrote, so it has to come after it, while the smoothing works from
 * the graph and its own weights. Data() and Test0 count from 0 here, whereas nodeMap is indexed
 * from 1.
 */
#include "fluvane/mesh/propagate.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "ground/base/heaplist.h"

namespace fluvane {

void PropagateDisplacements(const SparseMatrixStruct& graph, const Plex<Node>& nodes, const BitVec& seeds,
                            ReaVec& distance, ReaVec& dx, ReaVec& dy, ReaVec& dz, const IntVec& nodeMap, int k)
{
  const int n = static_cast<int>(dx.Length());
  IntVec level(n, -1);
  HeapList heap(n);
  double* x = dx.Data();
  double* y = dy.Data();
  double* z = dz.Data();
  double* d = distance.Data();
  for (int i = 0; i < n; ++i) {
    if (!seeds.Test0(i)) {
      x[i] = y[i] = z[i] = 0.0;
      continue;
    }
    level.Data()[i] = 0;
    heap.Append(nodes.Get(nodeMap[i + 1]), 0.0);
  }

  while (heap.Count() > 0) {
    const Node* top = static_cast<const Node*>(heap.Top());
    const int p = top->number[k] - 1;
    const int layer = level.Data()[p];
    const int* row = graph.RowColumns(p);
    for (int a = 0; a < graph.RowLength(p); ++a) {
      const int j = row[a];
      // A level is set once, when the node is queued, so no node enters the heap twice and n
      // places suffice.
      if (level.Data()[j] != -1)
        continue;
      level.Data()[j] = layer + 1;
      d[j] = d[p];
      const Node* nj = nodes.Get(nodeMap[j + 1]);
      heap.Append(const_cast<Node*>(nj), layer + 1);
      double w = 0.0, smallest = 1e100;
      double sx = 0.0, sy = 0.0, sz = 0.0;
      const int* around = graph.RowColumns(j);
      for (int b = 0; b < graph.RowLength(j); ++b) {
        const int m = around[b];
        // The heap empties layer by layer, so the displacements of this layer are final; p belongs
        // to it, which keeps w above zero in a symmetric graph.
        if (level.Data()[m] != layer)
          continue;
        const double s2 = SquaredNodeDistance(*nj, *nodes.Get(nodeMap[m + 1]));
        // The small term keeps the weight finite when two nodes coincide.
        const double wm = 1.0 / (s2 + 1e-14);
        sx += wm * x[m];
        sy += wm * y[m];
        sz += wm * z[m];
        w += wm;
        if (s2 < smallest)
          smallest = s2;
      }
      d[j] += std::sqrt(smallest);
      x[j] = sx / w;
      y[j] = sy / w;
      z[j] = sz / w;
    }
    // Popped last: the entries added above have the larger key layer + 1, so p is still on top.
    heap.Pop();
  }
}

void DecayDisplacements(const ReaVec& distance, const BitVec& fixed, ReaVec& dx, ReaVec& dy, ReaVec& dz)
{
  const int n = static_cast<int>(distance.Length());
  const double* d = distance.Data();
  double reach = -1e100;
  for (int i = 0; i < n; ++i)
    reach = std::max(reach, d[i]);
  for (int i = 0; i < n; ++i)
    if (fixed.Test0(i))
      reach = std::min(reach, d[i]);
  // Also taken for empty input, where reach is still -1e100.
  if (!(reach >= 1e-14))
    return;
  for (int i = 0; i < n; ++i) {
    const double w = std::min(d[i] / reach, 1.0);
    const double f = 1.0 - 3.0 * w * w + 2.0 * w * w * w;
    dx.Data()[i] *= f;
    dy.Data()[i] *= f;
    dz.Data()[i] *= f;
  }
}

void SmoothDisplacements(const SparseMatrixStruct& graph, const BitVec& kept, const ReaVec& weight, ReaVec& dx,
                         ReaVec& dy, ReaVec& dz, int sweeps)
{
  const int n = static_cast<int>(dx.Length());
  for (int sweep = 0; sweep < sweeps; ++sweep)
    for (int i = 0; i < n; ++i)
      if (!kept.Test0(i))
        graph.NeighbourMean3(i, dx, dy, dz, weight);
}

}  // namespace fluvane
