#include "strakon/elements/shellcentres.h"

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

}  // namespace

ShellCentres::ShellCentres(Project& project, const Assambler& assambler)
    : project_(project),
      assambler_(assambler),
      directors_(static_cast<std::size_t>(project.NumMeshes)),
      kernel_(project.ProblemType, 8, CentrePoints, 0),
      force_(assambler.GiveNodeWidth())
{}

ShellCentres::~ShellCentres() = default;

const ShellDirectors& ShellCentres::DirectorsOf(const Elem& elem)
{
  int i = 0;
  while (i < project_.NumMeshes && project_.Meshes[i].get() != elem.GiveMesh())
    ++i;
  auto& directors = directors_.at(static_cast<std::size_t>(i));
  if (!directors)
    directors = std::make_unique<ShellDirectors>(project_, i, assambler_);
  return *directors;
}

void ShellCentres::AddLoad(const Elem& elem, const double* f, ReaVec& rhs, Assambler& assambler)
{
  kernel_.Form(elem, GiveExistingMaterial(elem, project_.Materials), DirectorsOf(elem).Of(elem));
  for (int32_t a = 1; a <= 8; ++a) {
    const double(*S)[6] = kernel_.CentreShape(a);
    for (int32_t k = 0; k < force_.Length(); ++k) {
      double sum = 0.0;
      for (int c = 0; c < 6; ++c)
        sum += S[c][k] * f[c];
      force_[k] = sum;
    }
    // The moment about a rotation that a coplanar group takes out (its axis
    // off the node's director) acts on a degree held at rest: no load lost.
    assambler.AddNodeLoad(*elem.Nodes[a - 1], force_, rhs, &elem, 1, 0, false);
  }
}

}  // namespace strakon
