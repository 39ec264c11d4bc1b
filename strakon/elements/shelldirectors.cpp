#include "strakon/elements/shelldirectors.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "strakon/elements/assambler.h"
#include "strakon/elements/shellkernel.h"
#include "strakon/model/analysiscodes.h"
#include "strakon/model/elem.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"
#include "strakon/model/project.h"

namespace strakon {

namespace {

// Faces whose normals at a node differ by more than this fold meet at a
// crease; below it they belong to one smooth surface.
constexpr double CreaseAngle = 20.0 / 180.0 * std::numbers::pi;
constexpr double Tiny = 1e-15;

// One face's normal at one of its nodes; slot is its place in the mesh's
// table of directors, or -1 for the faces of other meshes.
struct Corner {
  int32_t key;  // the node's first equation (or minus its number)
  const Node* node;
  double normal[3];
  int64_t slot;
};

double Dot(const double* a, const double* b)
{
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

int32_t NodeKey(const Node& node, const Assambler& assambler)
{
  int32_t first = 0, last = -1;
  assambler.GiveNodeEquationRange(node.Number, first, last);
  return first > 0 ? first : -node.Number;
}

// The corners of every face of the project's shell meshes, grouped by node
// in a fixed order.
std::vector<Corner> Corners(const Project& project, int meshIndex, const Assambler& assambler, int32_t lowest)
{
  std::vector<Corner> corners;
  double normal[9][3];
  for (int i = 0; i < project.NumMeshes; ++i) {
    const Mesh& mesh = *project.Meshes[i];
    if (mesh.Noop == 1 || (mesh.ElemType != Triangle && mesh.ElemType != Quadrilateral))
      continue;
    int32_t cursor = 0;
    while (const Elem* e = mesh.GiveElems().Next(cursor)) {
      // A degenerate face takes no part; its own forming reports it.
      if (!ShellNodeNormals(*e, normal))
        continue;
      for (int32_t a = 0; a < e->GiveNnode(); ++a) {
        const Node& node = *e->Nodes[a];
        const int64_t slot = i == meshIndex ? int64_t{e->Number - lowest} * e->GiveNnode() + a : -1;
        corners.push_back({NodeKey(node, assambler), &node, {normal[a][0], normal[a][1], normal[a][2]}, slot});
      }
    }
  }
  std::stable_sort(corners.begin(), corners.end(), [](const Corner& a, const Corner& b) { return a.key < b.key; });
  return corners;
}

}  // namespace

ShellDirectors::ShellDirectors(const Project& project, int meshIndex, const Assambler& assambler)
{
  const Mesh& mesh = *project.Meshes[meshIndex];
  ElemList& elems = mesh.GiveElems();
  lowest_ = elems.Lowest();
  nnode_ = mesh.Nnode;
  directors_ =
      std::make_unique<double[][3]>(static_cast<std::size_t>(std::max(elems.Highest() - lowest_ + 1, 0) * nnode_));
  const std::vector<Corner> corners = Corners(project, meshIndex, assambler, lowest_);
  const double alike = std::cos(CreaseAngle);
  for (std::size_t begin = 0, end = 0; begin < corners.size(); begin = end) {
    end = begin + 1;
    while (end < corners.size() && corners[end].key == corners[begin].key)
      ++end;
    const bool one = assambler.DropsDrilling(*corners[begin].node) != 0;
    for (std::size_t k = begin; k < end; ++k) {
      const Corner& c = corners[k];
      if (c.slot < 0)
        continue;
      // sum of sign(n_f . n_c) n_f over the faces f of c's surface.
      double sum[3] = {};
      for (std::size_t f = begin; f < end; ++f) {
        const double d = Dot(corners[f].normal, c.normal);
        if (!one && std::fabs(d) < alike)
          continue;
        for (int j = 0; j < 3; ++j)
          sum[j] += (d < 0.0 ? -1.0 : 1.0) * corners[f].normal[j];
      }
      // Faces folded by more than a right angle that a coplanarity angle
      // as wide groups may cancel: the face's own normal then.
      const double length = std::sqrt(Dot(sum, sum));
      double* out = directors_[c.slot];
      for (int j = 0; j < 3; ++j)
        out[j] = length >= Tiny ? sum[j] / length : c.normal[j];
    }
  }
}

const double (*ShellDirectors::Of(const Elem& e) const)[3]
{
  return &directors_[static_cast<std::size_t>((e.Number - lowest_) * nnode_)];
}

}  // namespace strakon
