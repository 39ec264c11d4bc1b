/*
 * Builds and solves a Laplace problem on a line or surface mesh and scales the solution to a given
 * amplitude. The constructor numbers the nodes locally and assembles the matrix, nodal areas and
 * nodal sizes. FindBoundary must come before SetFrontSource, which measures its distances against
 * the prescribed nodes, and SolveScaled comes last. Assemble clears the right-hand side, so a
 * source has to be set again after it. Local numbers are 1-based, while the matrix, Data() and
 * Test0 count from 0.
 */
#include "fluvane/domain/model/boundproblem.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include "fluvane/assembly/or_gauss.h"
#include "fluvane/mesh/nodegraph.h"
#include "fluvane/mesh/openedges.h"
#include "ground/base/clock.h"
#include "ground/base/error.h"
#include "ground/base/heaplist.h"

namespace fluvane {

BoundProblem::BoundProblem(int index, FluxMesh* mesh, int numberingIndex, double amplitude, const std::string& baseName)
    : name_(baseName + "_" + std::to_string(index)),
      label_("Solving " + name_),
      index_(index),
      numberingIndex_(numberingIndex),
      mesh_(mesh),
      count_(mesh->GiveNodes().Count()),
      amplitude_(amplitude)
{
  Solver::Settings settings{Solver::ConjugateGradient, Solver::ILU, 1000, 0, 0.001, Solver::DefaultTolerance2(0.001)};
  solver_ = std::make_unique<Solver>(settings, "Solver of " + name_);
  // The domain numbers of a set may have gaps, so the map is as long as the largest of them, and
  // an entry of 0 marks a number outside the set.
  int largest = 0;
  int cursor = 0;
  while (const Node* node = mesh->GiveNodes().Next(cursor))
    largest = std::max(largest, node->number[numberingIndex]);
  domainToLocal_ = IntVec(largest, 0);
  localToDomain_ = IntVec(std::max(count_, 1), 0);
  cursor = 0;
  int local = 0;
  while (const Node* node = mesh->GiveNodes().Next(cursor)) {
    domainToLocal_[node->number[numberingIndex]] = ++local;
    localToDomain_[local] = node->number[numberingIndex];
  }
  pattern_ = CalcMeshNodeElements(*mesh, domainToLocal_, numberingIndex);
  if (!pattern_)
    FatalError("No more memory available.");
  matrix_ = std::make_unique<SystemSparseMatrix>(*pattern_);
  const auto n = static_cast<std::uint32_t>(count_);
  values_ = rhs_ = area_ = size_ = ReaVec(n, 0.0);
  prescribed_ = BitVec(n);
  // A virtual call in a constructor runs this class's version, so an override in a derived class
  // has no part in this first assembly.
  Assemble();
}

BoundProblem::~BoundProblem() = default;

int BoundProblem::IsKindOf(const std::string& name) const
{
  return strcasecmp(GiveClassName().c_str(), name.c_str()) == 0 ? 1 : 0;
}

void BoundProblem::Assemble()
{
  matrix_->Zero();
  rhs_ = 0.0;
  area_ = 0.0;
  size_ = 0.0;
  AssembleElements();
  // Turns the sums into mean side lengths weighted by area: shares of 1 and 3 from elements with
  // mean sides 2 and 4 give (2 + 12) / 4 = 3.5.
  size_ /= area_;
}

void BoundProblem::AssembleElements()
{
  const int kind = mesh_->GiveElementKind();
  Matrix N[kMaxGaussPoints], DN[kMaxGaussPoints];
  double W[kMaxGaussPoints];
  const int points = GiveGaussRule(kind, 2, N, DN, W);
  const int d = GaussKindDimension(kind);
  int cursor = 0;
  while (const Elem* e = mesh_->GiveElements().Next(cursor)) {
    const int nnode = e->GiveNnode();
    Matrix axes(3, 3);
    e->RotationVector(axes);
    Matrix x(nnode, d);
    for (int a = 1; a <= nnode; ++a)
      for (int c = 1; c <= d; ++c) {
        // Projects the node onto the element's own axes, so that an element lying in 3D space has
        // a square d x d Jacobian that can be inverted.
        double s = 0.0;
        for (int k = 1; k <= 3; ++k)
          s += axes(k, c) * e->Coordinate(a, k);
        x(a, c) = s;
      }
    Matrix stiffness(nnode, nnode), jacobian(d, d), inverse(d, d), b(d, nnode);
    stiffness = 0.0;
    ReaVec load(static_cast<std::uint32_t>(nnode), 0.0);
    for (int g = 0; g < points; ++g) {
      jacobian.SetProduct(DN[g], x, 1.0);
      const double w = jacobian.Determinant() * W[g];
      inverse.Invert(jacobian, 0);
      if (inverse.IsEmpty()) {
        std::ostringstream text;
        e->Print(text);
        FatalError("Problems found calculating Shape Functions in ", text.str());
      }
      b.SetProduct(inverse, DN[g], 1.0);
      stiffness.AddTransProduct(b, b, w);
      // Integrates each shape function over the element, which is the node's share of its area.
      for (int a = 1; a <= nnode; ++a)
        load[static_cast<std::uint32_t>(a)] += w * N[g](a, 1);
    }
    const double m = e->MeanSideLength();
    IntVec index(nnode);
    for (int a = 1; a <= nnode; ++a) {
      const int local = GiveLocal(e->GiveNodeNumber(a, numberingIndex_));
      // The matrix takes 0-based rows, while size_ and area_ are indexed from 1 here.
      index[a] = local - 1;
      size_[static_cast<std::uint32_t>(local)] += m * load[static_cast<std::uint32_t>(a)];
      area_[static_cast<std::uint32_t>(local)] += load[static_cast<std::uint32_t>(a)];
    }
    matrix_->Assemble(index, stiffness);
  }
}

void BoundProblem::FindBoundary()
{
  // Lines end at the nodes met once; surfaces at their open edges.
  std::vector<const Node*> ends;
  if (mesh_->GiveElemType() == 1) {
    IntVec met(domainToLocal_.Length(), 0);
    int cursor = 0;
    // A chain of elements 1-2 and 2-3 meets its nodes 1, 2 and 1 times, so nodes 1 and 3 are its
    // ends.
    while (const Elem* e = mesh_->GiveElements().Next(cursor))
      for (int a = 1; a <= 2; ++a)
        met[e->GiveNodeNumber(a, numberingIndex_)] += 1;
    cursor = 0;
    while (const Node* node = mesh_->GiveNodes().Next(cursor))
      if (met[node->number[numberingIndex_]] == 1)
        ends.push_back(node);
  } else {
    std::vector<EdgeRecord> edges;
    CollectOpenEdges(mesh_->GiveElements(), edges);
    for (const EdgeRecord& edge : edges) {
      ends.push_back(edge.first);
      ends.push_back(edge.second);
    }
  }
  // A closed line or surface has no ends; nothing is prescribed then.
  if (ends.empty()) {
    if (Verbosity() < 2)
      Warning(0, "Cannot find Boundary for ", GiveName());
    return;
  }
  for (const Node* node : ends)
    if (const int local = GiveLocal(node->number[numberingIndex_]))
      FixNode(local);
}

void BoundProblem::SetFrontSource(int focus)
{
  const int n = count_;
  std::vector<double> distance(static_cast<std::size_t>(n), 0.0);
  IntVec level(n, -1), count(n, 0), ids(n);
  HeapList heap(n);
  for (int i = 0; i < n; ++i)
    ids.Data()[i] = i;
  const int c = GiveLocal(focus) - 1;
  if (c < 0)
    FatalError("Invalid Plex ", name_, " index ", focus);
  level.Data()[c] = 0;
  count.Data()[c] = 1;
  heap.Append(&ids.Data()[c], 0.0);
  // Spreads from the focus through the matrix pattern. A node is reached once, from the first
  // neighbour taken off the heap, and lies its own nodal size further away than that neighbour.
  while (heap.Count() > 0) {
    const int u = *static_cast<const int*>(heap.Top());
    const int* row = pattern_->RowColumns(u);
    for (int k = 0; k < pattern_->RowLength(u); ++k) {
      const int a = row[k];
      if (level.Data()[a] != -1)
        continue;
      distance[a] += distance[u] + size_.Data()[a];
      count.Data()[a] += 1;
      level.Data()[a] = level.Data()[u] + 1;
      heap.Append(&ids.Data()[a], level.Data()[a]);
    }
    // u is popped only after its neighbours are appended. This relies on the smallest key being on
    // top: theirs is level + 1, so u is still there.
    heap.Pop();
  }
  // Becomes the distance of the nearest reached node that has another, prescribed node as
  // neighbour. Without prescribed nodes it stays huge, r is practically 0 and each reached node
  // gets its full area as source.
  double d0 = 1e100;
  for (int i = 0; i < n; ++i) {
    if (count.Data()[i] == 0)
      continue;
    distance[i] /= count.Data()[i];
    const int* row = pattern_->RowColumns(i);
    for (int k = 0; k < pattern_->RowLength(i); ++k)
      if (row[k] != i && prescribed_.Test0(row[k]))
        d0 = std::min(d0, distance[i]);
  }
  for (int i = 0; i < n; ++i) {
    // The focus itself may lie next to an edge (d0 = 0): its factor is 1.
    const double r = distance[i] == 0.0 ? 0.0 : distance[i] / d0;
    // The factor falls from 1 at r = 0 to 0 at r = 1, and is cut off beyond; at r = 0.5 it is
    // 0.125 - 0.5 + 1 = 0.625.
    rhs_.Data()[i] = count.Data()[i] == 0 || r >= 1.0 ? 0.0 : (r * r * r - 2.0 * r * r + 1.0) * area_.Data()[i];
  }
}

void BoundProblem::SolveScaled()
{
  TimeTable timer(label_.c_str());
  for (int i = 0; i < count_; ++i) {
    if (!prescribed_.Test0(i))
      continue;
    // The row becomes the equation u = value, with the value already held in values_, 0 from the
    // constructor on. This overwrites the matrix, so only a new Assemble brings the original row
    // back.
    rhs_.Data()[i] = values_.Data()[i];
    matrix_->ZeroRow(i);
    *matrix_->Diagonal(i) = 1.0;
  }
  const ReaVec noWeights;
  solver_->SolveClamped(rhs_, values_, *matrix_, prescribed_, 1e100, 0.0, noWeights, 1, name_);
  // A largest value of 0.2 and an amplitude of 0.05 give the factor 0.25; a solution that is zero
  // throughout is left alone, which avoids dividing by 0.
  const double m = values_.MaxAbs();
  if (m > 0.0)
    values_ *= amplitude_ / m;
}

void BoundProblem::ScatterValues(ReaVec& vector) const
{
  for (int i = 1; i <= count_; ++i)
    vector[static_cast<std::uint32_t>(localToDomain_[i])] = values_[static_cast<std::uint32_t>(i)];
}

}  // namespace fluvane
