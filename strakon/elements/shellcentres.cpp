/*
 * Turns six force components at the centre of an 8-noded shell into loads on its nodes, using one
 * 6 x 6 shape matrix per node. Keep stores the matrices of elements that carry loads while their
 * kernel is at hand; AddLoad uses the stored ones or forms them again. Storage is per mesh and
 * found by element number.
 */
#include "strakon/elements/shellcentres.h"

#include <algorithm>

#include "strakon/elements/assambler.h"
#include "strakon/elements/elemgeometry.h"
#include "strakon/elements/shelldirectors.h"
#include "strakon/model/elem.h"
#include "strakon/model/material.h"
#include "strakon/model/mesh.h"
#include "strakon/model/project.h"

namespace strakon {

namespace {

// The 8-noded element's rule: 3 x 3 points.
constexpr int32_t CentrePoints = 9;

// The matrices are packed node after node, 8 * 36 = 288 values, the order in which AddLoad steps
// through them.
void CopyShapes(const ShellKernel& kernel, double* out)
{
  for (int32_t a = 1; a <= 8; ++a)
    out = std::copy_n(&kernel.CentreShape(a)[0][0], 36, out);
}

}  // namespace

ShellCentres::ShellCentres(Project& project, const Assambler& assambler)
    : project_(project),
      assambler_(assambler),
      directors_(static_cast<std::size_t>(project.NumMeshes)),
      kept_(static_cast<std::size_t>(project.NumMeshes)),
      kernel_(project.ProblemType, 8, CentrePoints, 0),
      force_(assambler.GiveNodeWidth()),
      formed_(ShapeValues)
{}

ShellCentres::~ShellCentres() = default;

// Returns NumMeshes when no mesh matches; the callers' checked at() then throws.
int ShellCentres::MeshOf(const Elem& elem) const
{
  int i = 0;
  while (i < project_.NumMeshes && project_.Meshes[i].get() != elem.GiveMesh())
    ++i;
  return i;
}

double* ShellCentres::KeptShapes(const Elem& elem, bool add)
{
  Kept& k = kept_.at(static_cast<std::size_t>(MeshOf(elem)));
  if (k.slot.empty()) {
    if (!add)
      return nullptr;
    const ElemList& elems = elem.GiveMesh()->GiveElems();
    k.lowest = elems.Lowest();
    // One slot for each number from lowest to highest, gaps included, with -1 for nothing kept.
    // With lowest 101, element 105 uses index 4.
    k.slot.assign(static_cast<std::size_t>(elems.Highest() - k.lowest + 1), -1);
  }
  int32_t& slot = k.slot.at(static_cast<std::size_t>(elem.Number - k.lowest));
  if (slot < 0) {
    if (!add)
      return nullptr;
    slot = static_cast<int32_t>(k.values.size() / ShapeValues);
    // Growing may move the values, so a pointer returned earlier for this mesh must not be used
    // after another element is added.
    k.values.resize(k.values.size() + ShapeValues);
  }
  return &k.values[static_cast<std::size_t>(slot) * ShapeValues];
}

const ShellDirectors& ShellCentres::DirectorsOf(int mesh)
{
  auto& directors = directors_.at(static_cast<std::size_t>(mesh));
  // Built at the first request for the mesh and reused afterwards.
  if (!directors)
    directors = std::make_unique<ShellDirectors>(project_, mesh, assambler_);
  return *directors;
}

void ShellCentres::Keep(const Elem& elem, const ShellKernel& kernel)
{
  if (project_.StaticLoads.Get(elem.Number) || project_.DynamicLoads.Get(elem.Number))
    CopyShapes(kernel, KeptShapes(elem, true));
}

void ShellCentres::AddLoad(const Elem& elem, const double* f, ReaVec& rhs, Assambler& assambler)
{
  const double* S = KeptShapes(elem, false);
  if (!S) {
    kernel_.Form(elem, GiveExistingMaterial(elem, project_.Materials), DirectorsOf(MeshOf(elem)).Of(elem));
    CopyShapes(kernel_, formed_.data());
    // The buffer is overwritten by the next element without kept shapes, so S is valid only within
    // this call.
    S = formed_.data();
  }
  for (int32_t a = 0; a < 8; ++a, S += 36) {
    // S_a^T f: S_a's rows are the centre's six degrees.
    for (int32_t k = 0; k < force_.Length(); ++k) {
      double sum = 0.0;
      // Reads column k of the row-wise matrix: k = 2 takes entries 2, 8, 14, 20, 26 and 32. A node
      // width above 6 would run into the next row.
      for (int c = 0; c < 6; ++c)
        sum += S[6 * c + k] * f[c];
      force_[k] = sum;
    }
    // The moment about a rotation that a coplanar group takes out (its axis
    // off the node's director) acts on a degree held at rest: no load lost.
    assambler.AddNodeLoad(*elem.Nodes[a], force_, rhs, &elem, 1, 0, false);
  }
}

}  // namespace strakon
