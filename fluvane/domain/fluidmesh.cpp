/*
 * Holds what an element set adds to a plain mesh: a name, a bounding box, nodal values in the
 * set's own order, and for solid sets the elastic and strain matrices. The box and the nodal
 * values are filled by separate calls after the nodes are there, and both go stale if the nodes
 * change. A solid set builds on the fluid one but reads its own name, and its analysis type, fixed
 * at construction, selects the size of both matrices.
 */
#include "fluvane/domain/fluidmesh.h"

#include <strings.h>

#include <algorithm>

#include "fluvane/base/error.h"
#include "fluvane/domain/fluiddomain.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/input.h"
#include "fluvane/linalg/matrix.h"

namespace fluvane {

std::string MakeSetName(const std::string& base, int number)
{
  return base + "_" + std::to_string(number);
}

FluidMesh::FluidMesh(FluidDomain* domain, int number, Input& input, int defaultType, int defaultNnode,
                     int numberingIndex, int read)
    : Mesh(number, 100, 100, input, defaultType, defaultNnode), domain_(domain), numberingIndex_(numberingIndex)
{
  // SolidMesh passes 0 here, so that its own constructor reads the name with its own default.
  if (!read)
    return;
  name_ = input.HasWord("Name") ? input.GiveWord("Name") : MakeSetName("Fluid Element Set", number);
  if (input.HasWord("Density"))
    FatalError("Old fashioned Fluvane format data file found");
}

void FluidMesh::Initialise()
{
  int cursor = 0;
  bool first = true;
  while (const Node* node = nodes_.Next(cursor)) {
    // The first node sets both corners, so the initial zeros do not pull the box to the origin: x
    // = 2 and x = 5 give 2 to 5. A missing third coordinate counts as 0, and a set without nodes
    // keeps its corners.
    for (std::uint32_t c = 1; c <= 3; ++c) {
      const double x = c <= node->Length() ? (*node)[c] : 0.0;
      maxCorner_[c] = first ? x : std::max(maxCorner_[c], x);
      minCorner_[c] = first ? x : std::min(minCorner_[c], x);
    }
    first = false;
  }
}

void FluidMesh::GatherNodalValues(const ReaVec& field)
{
  nodalValues_.Resize(static_cast<std::uint32_t>(nodes_.Count()));
  std::uint32_t k = 0;
  int cursor = 0;
  // The field is read by domain number but stored by position in the container, the order in which
  // NodalProperty reads it back.
  while (const Node* node = nodes_.Next(cursor))
    nodalValues_[++k] = field[static_cast<std::uint32_t>(node->number[numberingIndex_])];
}

std::string FluidMesh::GiveName() const
{
  return name_.empty() ? ClassName() : name_;
}

int FluidMesh::IsKindOf(const std::string& name) const
{
  // ClassName is virtual, so a solid set answers to "SolidMesh" here and leaves other names to
  // Mesh.
  return strcasecmp(name.c_str(), ClassName().c_str()) == 0 ? 1 : Mesh::IsKindOf(name);
}

std::ostream& FluidMesh::PrintAs(std::ostream& stream, const char* title) const
{
  stream << title << number_ << ";\n*** Plex " << elements_.Name() << " ***\n";
  int cursor = 0;
  while (const Elem* e = elements_.Next(cursor))
    e->WriteLine(stream, 0) << '\t';
  return stream;
}

std::ostream& FluidMesh::Print(std::ostream& stream) const
{
  return PrintAs(stream, "\nFluidMesh ");
}

SolidMesh::SolidMesh(FluidDomain* domain, int number, Input& input, int defaultType, int defaultNnode,
                     int numberingIndex, int read)
    : FluidMesh(domain, number, input, defaultType, defaultNnode, numberingIndex, 0),
      analysisType_(ProgramRunState().spaceDimension == 3 ? 4 : 1)
{
  if (!read)
    return;
  name_ = input.HasWord("Name") ? input.GiveWord("Name") : MakeSetName("Solid Element Set", number);
  if (input.HasWord("Density") || input.HasWord("Thermal_Conductivity"))
    FatalError("Old fashioned Fluvane format data file found");
}

std::ostream& SolidMesh::Print(std::ostream& stream) const
{
  return PrintAs(stream, "\nSolidMesh ");
}

void SolidMesh::GiveElasticMatrix(Matrix& d) const
{
  constexpr double e = 1e10, nu = 0.3;
  if (analysisType_ == 4) {
    d.Resize(6, 6);
    d = 0.0;
    // Here f = 1e10 / (1.3 * 0.4) = 1.923e10, which gives 1.346e10 on the diagonal, 5.77e9 beside
    // it and 3.846e9 for shear.
    const double f = e / ((1 + nu) * (1 - 2 * nu));
    for (int i = 1; i <= 3; ++i) {
      for (int j = 1; j <= 3; ++j)
        d(i, j) = i == j ? f * (1 - nu) : f * nu;
      d(i + 3, i + 3) = e / (2 * (1 + nu));
    }
    return;
  }
  d.Resize(3, 3);
  d = 0.0;
  // This is the plane stress form, with 1.099e10 on the diagonal and 3.297e9 beside it.
  d(1, 1) = d(2, 2) = e / (1 - nu * nu);
  d(1, 2) = d(2, 1) = nu * e / (1 - nu * nu);
  d(3, 3) = e / (2 * (1 + nu));
}

void SolidMesh::GiveStrainMatrix(Matrix& b, const Matrix& g) const
{
  const int n = g.Columns();
  const bool three = analysisType_ == 4;
  // A matrix that is not empty keeps its size, so one reused for another node count must be
  // resized by the caller.
  if (b.IsEmpty())
    b.Resize(three ? 6 : 3, (three ? 3 : 2) * n);
  b = 0.0;
  for (int j = 1; j <= n; ++j) {
    if (three) {
      // Each node owns three columns, node 2 having 4 to 6. The rows are xx, yy, zz, xy, xz, yz,
      // with the full shear strain that the shear moduli of GiveElasticMatrix expect.
      const int c = 3 * j - 2;
      b(1, c) = g(1, j);
      b(2, c + 1) = g(2, j);
      b(3, c + 2) = g(3, j);
      b(4, c) = g(2, j), b(4, c + 1) = g(1, j);
      b(5, c) = g(3, j), b(5, c + 2) = g(1, j);
      b(6, c + 1) = g(3, j), b(6, c + 2) = g(2, j);
    } else {
      const int c = 2 * j - 1;
      b(1, c) = g(1, j);
      b(2, c + 1) = g(2, j);
      b(3, c) = g(2, j), b(3, c + 1) = g(1, j);
    }
  }
}

}  // namespace fluvane
