#include <cstdint>

#include "fluvane/assembly/diffusion.h"
#include "fluvane/base/error.h"
#include "fluvane/domain/equations/diffusionset.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/domain/model/integrate.h"

namespace fluvane {

void AssembleDiffusionElements(const DiffusionView& v, const Mesh& set, DiffusionElement& kernel,
                               const FluidDomain::DiffusionTerms& t)
{
  const int n = kernel.Nodes(), dim = kernel.Dimension();
  // Tensor entry (row, column) -> conductivity vector xx, xy, yy, xz, yz, zz.
  static constexpr int kComponent[3][3] = {{0, 1, 3}, {1, 2, 4}, {3, 4, 5}};
  const SetPatterns::Pattern& pattern = v.patterns.Of(set, n, v.domainNumber, v.pattern);
  // The system matrix stores the structure's full pattern.
  double* const values = v.system.StoredValues();
  for (std::size_t element = 0; element < pattern.Count(); ++element) {
    const Elem* const e = pattern.elements[element];
    const int* const rows = pattern.Rows(element);
    const int* const positions = pattern.Positions(element);
    double c = 0.0, r = 0.0, k[9] = {};
    for (int a = 0; a < n; ++a) {
      const auto i = static_cast<std::uint32_t>(rows[a] + 1);
      for (int x = 0; x < dim; ++x) {
        kernel.SetCoordinate(a, x, e->Coordinate(a + 1, x + 1));
        for (int y = 0; y < dim; ++y)
          k[x * dim + y] += (*t.conductivity[kComponent[x][y]])[i];
      }
      c += t.capacity[i];
      r += t.reaction[i];
    }
    if (kernel.Points() <= 0)
      FatalError("Wrong Volume found in fluid set ", set.GiveName(), ", element ", ElementLine(*e),
                 "\n\tCheck surface normal orientation or mesh data");
    const double share = 1.0 / n;
    c *= share;
    r *= share;
    for (double& entry : k)
      entry *= share;
    switch (kernel.Evaluate(k)) {
      case DiffusionElement::kVolume:
        FatalError("Wrong Volume found in fluid set ", set.GiveName(), ", element ", ElementLine(*e),
                   "\n\tCheck surface normal orientation or mesh data");
      case DiffusionElement::kShape:
        ShapeFunctionError(*e);
      case DiffusionElement::kOk:
        break;
    }
    const double diagonal = c * v.invDtTheta + r;
    for (int a = 0; a < n; ++a) {
      double& rhs = t.rhs[static_cast<std::uint32_t>(rows[a] + 1)];
      for (int b = 0; b < n; ++b) {
        const double m = kernel.Mass(a, b);
        values[positions[a * n + b]] += diagonal * m + kernel.Conduction(a, b);
        const auto j = static_cast<std::uint32_t>(rows[b] + 1);
        rhs += (c * t.previous[j] * v.invDtTheta + t.source[j]) * m;
      }
    }
  }
}

// The domain's diffusion sets over its own patterns and system matrix.
namespace {

DiffusionView DiffusionOf(FluidDomain& d)
{
  return {d.ElementPatterns, d.DomainNumber, *d.Structure, *d.SystemMatrix, d.InvDtTheta};
}

}  // namespace

void FluidDomain::AssembleDiffusionSet(const Mesh& set, const ReaVec& previous, const ReaVec& capacity,
                                       const ReaVec& kxx, const ReaVec& kxy, const ReaVec& kyy, const ReaVec& kxz,
                                       const ReaVec& kyz, const ReaVec& kzz, const ReaVec& reaction,
                                       const ReaVec& source, ReaVec& rhs)
{
  const DiffusionTerms terms{previous, capacity, {&kxx, &kxy, &kyy, &kxz, &kyz, &kzz}, reaction, source, rhs};
  switch (set.GiveElementKind()) {
    case 3:
      AssembleDiffusionTriangle(set, terms);
      break;
    case 8:
      AssembleDiffusionTetrahedra(set, terms);
      break;
    default:
      AssembleDiffusionGeneral(set, terms);
  }
}

void FluidDomain::AssembleDiffusionTriangle(const Mesh& set, const DiffusionTerms& terms)
{
  DiffusionElement kernel(3);
  AssembleDiffusionElements(DiffusionOf(*this), set, kernel, terms);
}

void FluidDomain::AssembleDiffusionTetrahedra(const Mesh& set, const DiffusionTerms& terms)
{
  DiffusionElement kernel(8);
  AssembleDiffusionElements(DiffusionOf(*this), set, kernel, terms);
}

void FluidDomain::AssembleDiffusionGeneral(const Mesh& set, const DiffusionTerms& terms)
{
  DiffusionElement kernel(set.GiveElementKind());
  AssembleDiffusionElements(DiffusionOf(*this), set, kernel, terms);
}

}  // namespace fluvane
