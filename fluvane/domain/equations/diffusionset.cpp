#include <algorithm>
#include <cstdint>
#include <vector>

#include "fluvane/assembly/diffusion.h"
#include "fluvane/domain/equations/diffusionset.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/domain/model/integrate.h"
#include "ground/base/error.h"
#include "ground/base/threads.h"

namespace fluvane {

namespace {

// Tensor entry (row, column) -> conductivity vector xx, xy, yy, xz, yz, zz.
constexpr int kComponent[3][3] = {{0, 1, 3}, {1, 2, 4}, {3, 4, 5}};

// One element through the kernel: its matrix entries (diagonal M + S, n^2)
// into values and the terms (c u_b / (theta dt) + f_b) M(a, b) of its
// right-hand side, n^2 as well, into rhs.
DiffusionElement::Status DiffusionEntries(double invDtTheta, const Elem& e, const int* rows, DiffusionElement& kernel,
                                          const FluidDomain::DiffusionTerms& t, double* values, double* rhs)
{
  const int n = kernel.Nodes(), dim = kernel.Dimension();
  double c = 0.0, r = 0.0, k[9] = {};
  for (int a = 0; a < n; ++a) {
    const auto i = static_cast<std::uint32_t>(rows[a] + 1);
    for (int x = 0; x < dim; ++x) {
      kernel.SetCoordinate(a, x, e.Coordinate(a + 1, x + 1));
      for (int y = 0; y < dim; ++y)
        k[x * dim + y] += (*t.conductivity[kComponent[x][y]])[i];
    }
    c += t.capacity[i];
    r += t.reaction[i];
  }
  if (kernel.Points() <= 0)
    return DiffusionElement::kVolume;
  const double share = 1.0 / n;
  c *= share;
  r *= share;
  for (double& v : k)
    v *= share;
  const DiffusionElement::Status status = kernel.Evaluate(k);
  if (status != DiffusionElement::kOk)
    return status;
  const double diagonal = c * invDtTheta + r;
  for (int a = 0; a < n; ++a)
    for (int b = 0; b < n; ++b) {
      const double m = kernel.Mass(a, b);
      values[a * n + b] = diagonal * m + kernel.Conduction(a, b);
      const auto j = static_cast<std::uint32_t>(rows[b] + 1);
      rhs[a * n + b] = (c * t.previous[j] * invDtTheta + t.source[j]) * m;
    }
  return DiffusionElement::kOk;
}

[[noreturn]] void DiffusionError(const Mesh& set, const Elem& e, DiffusionElement::Status status)
{
  if (status == DiffusionElement::kShape)
    ShapeFunctionError(e);
  FatalError("Wrong Volume found in fluid set ", set.GiveName(), ", element ", ElementLine(e),
             "\n\tCheck surface normal orientation or mesh data");
}

}  // namespace

// The elements of a set through one diffusion kernel, added to the matrix
// and the right-hand side as one pass over the elements in element order
// adds them, on any thread count. Of several failing elements the first is
// reported.
void AssembleDiffusionElements(const DiffusionView& v, const Mesh& set, DiffusionElement& kernel,
                               const FluidDomain::DiffusionTerms& t)
{
  const int n = kernel.Nodes();
  const SetPatterns::Pattern& pattern = v.patterns.Of(set, n, v.domainNumber, v.pattern);
  std::vector<DiffusionElement::Status> status(static_cast<std::size_t>(BlockCount(static_cast<int>(pattern.Count()))),
                                               DiffusionElement::kOk);
  // The system matrix stores the structure's full pattern.
  double* const matrix[1] = {v.system.StoredValues()};
  const std::size_t first = pattern.Assemble({1, matrix, t.rhs.Data(), n}, v.slots, [&] {
    return [&, local = DiffusionElement(kernel.Kind())](std::size_t e, double* const* at) mutable {
      // Stored on failure only: the blocks' marks share a cache line.
      const DiffusionElement::Status s =
          DiffusionEntries(v.invDtTheta, *pattern.elements[e], pattern.Rows(e), local, t, at[0], at[1]);
      if (s != DiffusionElement::kOk)
        status[e / kBlockLength] = s;
      return s == DiffusionElement::kOk;
    };
  });
  if (first < pattern.Count())
    DiffusionError(set, *pattern.elements[first], status[first / kBlockLength]);
}

// The domain's diffusion sets over its own patterns and system matrix.
namespace {

DiffusionView DiffusionOf(FluidDomain& d)
{
  return {d.ElementPatterns, d.DomainNumber, *d.Structure, *d.SystemMatrix, d.ElementSlots, d.InvDtTheta};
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
