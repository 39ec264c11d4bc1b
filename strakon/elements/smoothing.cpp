/*
 * Averages Gauss-point results at the nodes, for shells in place and for solids into a separate
 * nodal vector. For shells, a first pass over the elements extrapolates their values to the nodes
 * and adds the corner values to per-node groups of elements with agreeing axes. A second pass puts
 * the group means into the corners and interpolates back to the Gauss points, so it may start only
 * when all sums are complete. Solids are summed over the meshes and divided by the number of
 * contributing elements, and only then do the tetrahedra's mid-side nodes get their values from
 * the averaged corners.
 */
#include "strakon/elements/smoothing.h"

#include <algorithm>
#include <array>

#include "strakon/base/matriu.h"
#include "strakon/base/voidplex.h"
#include "strakon/elements/elemgeometry.h"
#include "strakon/elements/gausstonodes.h"
#include "strakon/elements/shellstrengths.h"
#include "strakon/elements/solidstrengths.h"
#include "strakon/model/elem.h"
#include "strakon/model/eulerangles.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"

namespace strakon {

namespace {

// An element that matches none of three full groups joins none, and its corner at that node keeps
// its own extrapolated value.
constexpr int32_t MaxShellGroups = 3;
// Also bounds the number of Gauss points, as Angles copies one triple per point into a buffer of
// this size.
constexpr int32_t MaxShellNodes = 9;

// Elements of one node whose axes agree: their count, the sums of their
// values and the axes of the first.
struct ShellGroup {
  int32_t count = 0;
  // Sums during the first pass of SmoothShells, means after its division by count; part 0 uses
  // only the first three.
  double sums[5] = {};
  // Not updated when further elements join, so the grouping can depend on the order of the
  // elements.
  double angles[3] = {};
};

struct NodeGroups {
  int32_t n = 0;
  ShellGroup groups[MaxShellGroups];

  // Returns the first group within the tolerance, not the nearest one. Groups are only appended,
  // so an element finds in the second pass the same group that it joined in the first.
  ShellGroup* Find(const double angles[3], double tolerance)
  {
    for (int32_t i = 0; i < n; ++i) {
      if (CompareEulerAngles(groups[i].angles, angles, tolerance))
        return &groups[i];
    }
    return nullptr;
  }
};

// One shell mesh's part: the element's axes and its values extrapolated to
// its nodes (the corners, and with 9 points the other nodes of the 9-noded
// layout).
class ShellPart {
 public:
  // Part 0 covers values 0 to 2 of a point, part 1 values 3 to 7. One point is treated as a
  // triangle with three nodes and needs no matrices; otherwise there are as many nodes as points,
  // so the system is square and can be solved.
  ShellPart(const Mesh& mesh, ReaVec& strengths, int32_t part, int32_t points, TypedPlex<Material>& materials,
            const ReaVec* mainAngles)
      : strengths_(strengths),
        materials_(materials),
        mainAngles_(mainAngles),
        lowest_(mesh.GiveElems().Lowest()),
        points_(points),
        first_(part == 0 ? 0 : 3),
        components_(part == 0 ? 3 : 5),
        corners_(mesh.ElemType == Triangle ? 3 : 4),
        nodes_(points == 1 ? 3 : points),
        work_(points)
  {
    if (points == 3)
      CalcGaussToNodesTriangle(M_, LU_);
    else if (points > 1)
      CalcGaussToNodesQuad(M_, LU_, points);
  }

  int32_t Corners() const { return corners_; }
  int32_t Components() const { return components_; }

  // A point holds six principal angles, the membrane triple before the bending one. With 4 points,
  // the third element slot and part 1, the first triple starts at 2 * 6 * 4 + 3 = 51.
  void Angles(const Elem& e, double angles[3]) const
  {
    if (!mainAngles_) {
      GiveShellEulerAngles(e, angles, e.GiveMaterial(materials_));
      return;
    }
    const double* a = mainAngles_->Data() + static_cast<std::ptrdiff_t>(e.Number - lowest_) * ShellAngles * points_ +
                      (first_ == 0 ? 0 : 3);
    double triples[MaxShellNodes][3];
    for (int32_t g = 0; g < points_; ++g)
      std::copy_n(a + g * ShellAngles, 3, triples[g]);
    MeanEulerAngles(points_, triples, angles);
  }

  // Finds the node values whose interpolation by M_ gives the Gauss values, one solve per
  // component. A single point gives its value to all three nodes.
  void Extrapolate(const Elem& e, double values[MaxShellNodes][5])
  {
    const double* s = Values(e);
    for (int32_t c = 0; c < components_; ++c) {
      if (points_ == 1) {
        for (int32_t k = 0; k < nodes_; ++k)
          values[k][c] = s[c];
        continue;
      }
      for (int32_t g = 0; g < points_; ++g)
        work_[g] = s[g * ShellValues + c];
      // The solution replaces the right-hand side, so work_ is refilled for each component.
      SolveCrout(LU_, work_);
      for (int32_t k = 0; k < nodes_; ++k)
        values[k][c] = work_[k];
    }
  }

  // The element's Gauss values from its node values.
  void WriteBack(const Elem& e, const double values[MaxShellNodes][5])
  {
    double* s = Values(e);
    for (int32_t c = 0; c < components_; ++c) {
      if (points_ == 1) {
        // The centre value of a linear field: corners 3, 3 and 6 give 4.
        s[c] = (values[0][c] + values[1][c] + values[2][c]) / 3.0;
        continue;
      }
      for (int32_t g = 1; g <= points_; ++g) {
        double sum = 0.0;
        // The product with M_ reverses the solve in Extrapolate, so unchanged node values return
        // the old Gauss values up to rounding.
        for (int32_t k = 1; k <= nodes_; ++k)
          sum += M_(g, k) * values[k - 1][c];
        s[(g - 1) * ShellValues + c] = sum;
      }
    }
  }

 private:
  double* Values(const Elem& e)
  {
    return strengths_.Data() + static_cast<std::ptrdiff_t>(e.Number - lowest_) * ShellValues * points_ + first_;
  }

  ReaVec& strengths_;
  TypedPlex<Material>& materials_;
  const ReaVec* mainAngles_;
  int32_t lowest_, points_, first_, components_, corners_, nodes_;
  Matriu M_, LU_;
  ReaVec work_;
};

}  // namespace

void SmoothShells(const Mesh& mesh, ReaVec& strengths, int32_t part, int32_t points, int32_t nodeCount,
                  TypedPlex<Material>& materials, double angle, const ReaVec* mainAngles)
{
  ShellPart shell(mesh, strengths, part, points, materials, mainAngles);
  // Indexed directly by node number, which must not exceed nodeCount; entry 0 stays empty. The
  // vector is not resized later, so references and group pointers into it remain valid.
  std::vector<NodeGroups> nodes(static_cast<std::size_t>(nodeCount) + 1);
  const auto groupsOf = [&](const Elem& e, int32_t k) -> NodeGroups& {
    return nodes[static_cast<std::size_t>(e.Nodes[static_cast<std::size_t>(k)]->Number)];
  };
  double angles[3];
  double values[MaxShellNodes][5];
  const int32_t corners = shell.Corners(), components = shell.Components();
  int32_t cursor = 0;
  while (const Elem* e = mesh.GiveElems().Next(cursor)) {
    shell.Angles(*e, angles);
    shell.Extrapolate(*e, values);
    for (int32_t k = 0; k < corners; ++k) {
      NodeGroups& node = groupsOf(*e, k);
      ShellGroup* group = node.Find(angles, angle);
      if (!group && node.n < MaxShellGroups) {
        group = &node.groups[node.n++];
        std::copy_n(angles, 3, group->angles);
      }
      if (!group)
        continue;
      ++group->count;
      for (int32_t c = 0; c < components; ++c)
        group->sums[c] += values[k][c];
    }
  }
  // A group exists only once an element has joined it, so count is at least 1 here.
  for (NodeGroups& node : nodes) {
    for (int32_t i = 0; i < node.n; ++i) {
      for (double& s : node.groups[i].sums)
        s /= node.groups[i].count;
    }
  }
  cursor = 0;
  while (const Elem* e = mesh.GiveElems().Next(cursor)) {
    shell.Angles(*e, angles);
    bool changed = false;
    for (int32_t k = 0; k < corners; ++k) {
      if (const ShellGroup* group = groupsOf(*e, k).Find(angles, angle)) {
        // Extrapolates once, before the first corner is replaced; a repeat at a later corner would
        // overwrite the means already set. The strengths read are still the element's own, since
        // WriteBack changes only the slot of its element.
        if (!changed)
          shell.Extrapolate(*e, values);
        changed = true;
        std::copy_n(group->sums, components, values[k]);
      }
    }
    // An element whose corners all keep its own values keeps its Gauss
    // values exactly.
    if (changed)
      shell.WriteBack(*e, values);
  }
}

namespace {

// Mid-side nodes of 10-noded tetrahedra: the mean over their elements of
// the mean of the two corners.
void AverageTetraMidSides(const std::vector<SolidMeshStrengths>& meshes, ReaVec& nodal, std::vector<int32_t>& count)
{
  // Local corner pairs of the mid-side nodes 4 to 9, so node 7 lies between corners 0 and 3.
  // Elements handled here can have at most ten nodes.
  static constexpr int32_t corners[6][2] = {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 3}, {2, 3}};
  const auto slot = [&](const Node& n) { return nodal.Data() + static_cast<std::ptrdiff_t>(n.Number - 1) * 6; };
  // The counter is reused and now counts visits to mid-side nodes only.
  std::fill(count.begin(), count.end(), 0);
  for (const SolidMeshStrengths& m : meshes) {
    if (m.mesh->NumGauss != 4)
      continue;
    int32_t cursor = 0;
    while (const Elem* e = m.mesh->GiveElems().Next(cursor)) {
      for (int32_t k = 4; k < e->GiveNnode(); ++k) {
        double* v = slot(*e->Nodes[static_cast<std::size_t>(k)]);
        const double* a = slot(*e->Nodes[static_cast<std::size_t>(corners[k - 4][0])]);
        const double* b = slot(*e->Nodes[static_cast<std::size_t>(corners[k - 4][1])]);
        // The first visit drops whatever the earlier averaging left at the node, so that only
        // corner means are summed.
        if (count[static_cast<std::size_t>(e->Nodes[static_cast<std::size_t>(k)]->Number)]++ == 0)
          std::fill_n(v, 6, 0.0);
        for (int32_t c = 0; c < 6; ++c)
          v[c] += 0.5 * (a[c] + b[c]);
      }
    }
  }
  for (std::size_t n = 1; n < count.size(); ++n) {
    if (count[n] > 1)
      for (int32_t c = 0; c < 6; ++c)
        nodal[static_cast<int32_t>(n - 1) * 6 + c] /= count[n];
  }
}

}  // namespace

void SmoothSolids(const std::vector<SolidMeshStrengths>& meshes, ReaVec& nodal, int32_t nodeCount)
{
  nodal.Resize(6 * nodeCount, 0.0);
  // The element loop adds to these slots, so they must start at zero.
  std::fill_n(nodal.Data(), 6 * nodeCount, 0.0);
  std::vector<int32_t> count(static_cast<std::size_t>(nodeCount) + 1, 0);
  const auto slot = [&](const Node& n) { return nodal.Data() + static_cast<std::ptrdiff_t>(n.Number - 1) * 6; };
  for (const SolidMeshStrengths& m : meshes) {
    const int32_t points = m.mesh->NumGauss;
    Matriu M, LU;
    if (points > 1)
      CalcGaussToNodesSolid(M, LU, points);
    ReaVec values(points);
    const int32_t lowest = m.mesh->GiveElems().Lowest();
    int32_t cursor = 0;
    while (const Elem* e = m.mesh->GiveElems().Next(cursor)) {
      // Nodes beyond the Gauss-point count (the mid-sides of 10-noded
      // tetrahedra) take no extrapolated value.
      const int32_t reached = points == 1 ? e->GiveNnode() : std::min(points, e->GiveNnode());
      // Elements are stored by number minus the lowest of their own mesh, so each mesh needs its
      // own strengths vector.
      const double* s = &(*m.strengths)[(e->Number - lowest) * SolidValues * points];
      for (int32_t c = 0; c < 6; ++c) {
        if (points > 1) {
          for (int32_t g = 0; g < points; ++g)
            values[g] = s[g * SolidValues + c];
          SolveCrout(LU, values);
        }
        for (int32_t k = 0; k < reached; ++k)
          slot(*e->Nodes[static_cast<std::size_t>(k)])[c] += points == 1 ? s[c] : values[k];
      }
      // Counted once per element, outside the component loop; every element weighs the same
      // whatever its size.
      for (int32_t k = 0; k < reached; ++k)
        ++count[static_cast<std::size_t>(e->Nodes[static_cast<std::size_t>(k)]->Number)];
    }
  }
  // Nodes that no element reached keep zero, which also avoids a division by zero.
  for (int32_t n = 1; n <= nodeCount; ++n) {
    if (count[static_cast<std::size_t>(n)] > 0)
      for (int32_t c = 0; c < 6; ++c)
        nodal[(n - 1) * 6 + c] /= count[static_cast<std::size_t>(n)];
  }
  // Must follow the division above, because it reads the corners as finished averages and then
  // overwrites count.
  AverageTetraMidSides(meshes, nodal, count);
}

}  // namespace strakon
