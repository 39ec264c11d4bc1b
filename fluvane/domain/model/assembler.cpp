/*
 * Builds the mass, gradient and Laplacian matrixes of fluid and solid domains by integrating over
 * their element sets. Each assembly zeroes or creates its matrixes, and ForEachSet then sends
 * every set to the routine for its element kind. These routines are thin wrappers of templates
 * that add the element integrals to the global entries through the shared Structure. The full
 * system assemblies also sum nodal volumes and element sizes, which FinishNodalVectors can
 * normalise only after the last set has been added.
 */
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/domain/model/integrate.h"
#include "fluvane/domain/model/soliddomain.h"
#include "fluvane/functions/runstate.h"
#include "ground/base/clock.h"

namespace fluvane {

namespace {

// The hints start with a line break because they end up behind the element line in the error
// report. The two Gauss hints differ only in "and" and "or".
constexpr const char* kTriangleHint = "\n\tCheck surface normal orientation";
constexpr const char* kTetrahedronHint = "\n\tMesh collapsed - Check mesh data";
constexpr const char* kFluidGaussHint = "\n\tCheck surface normal orientation and mesh data";
constexpr const char* kSolidGaussHint = "\n\tCheck surface normal orientation or mesh data";

// Sizes a nodal vector to n entries, all 0.
void ZeroVector(ReaVec& v, int n)
{
  if (v.Length() != static_cast<std::uint32_t>(n))
    v.Resize(static_cast<std::uint32_t>(n));
  // Needed even when the length already fits, because the assembly adds to the old contents.
  if (n > 0)
    v = 0.0;
}

void ZeroIfPresent(SparseMatrix* m)
{
  if (m)
    m->Zero();
}

// Each set runs the routine of its kind.
template <class Domain, class Triangle, class Tetrahedra, class General>
void ForEachSet(Domain& domain, Triangle triangle, Tetrahedra tetrahedra, General general)
{
  int cursor = 0;
  while (FluidMesh* set = domain.NextFluidMesh(cursor)) {
    // Kinds 3 and 8 have their own instantiations, with D = 2 and D = 3. Any other kind takes the
    // general routine with D = 0, which reads node count and dimension from the integrals.
    switch (set->GiveElementKind()) {
      case 3:
        (domain.*triangle)(*set);
        break;
      case 8:
        (domain.*tetrahedra)(*set);
        break;
      default:
        (domain.*general)(*set);
    }
  }
}

std::uint32_t At(int row)
{
  // Rows count from 0, as the sparse structure takes them, while ReaVec entries count from 1.
  return static_cast<std::uint32_t>(row + 1);
}

// Nodal volume, its inverse and the volume-weighted element size from the
// mass matrix and the summed h times integral of N.
void FinishNodalVectors(FluidDomain& d)
{
  // The shape functions of an element sum to 1, so a row sum of the mass matrix is the integral of
  // N at that node. ElementSize holds the sum of h times this integral and becomes a mean after
  // the division. If two elements with h = 1 and h = 2 each give a node 1/6, the result is (1/6 +
  // 2/6) / (1/3) = 1.5.
  d.MassMatrix->RowSums(d.LumpedMass);
  d.InvLumpedMass.Resize(d.LumpedMass.Length());
  d.InvLumpedMass.SetInverse(d.LumpedMass);
  d.ElementSize *= d.InvLumpedMass;
}

}  // namespace

void FluidDomain::AssembleSystemMatrixes()
{
  TimeTable timer("Assembling System Matrixes");
  // The matrixes must exist already, since this assembly only zeroes them.
  LaplacianMatrix->Zero();
  Dx->Zero();
  Dy->Zero();
  Dz->Zero();
  MassMatrix->Zero();
  ZeroVector(ElementSize, NodeCount);
  ZeroVector(LumpedMass, NodeCount);
  ForEachSet(*this, &FluidDomain::AssembleSystemTriangle, &FluidDomain::AssembleSystemTetrahedra,
             &FluidDomain::AssembleSystemGeneral);
  FinishNodalVectors(*this);
  RunState& run = State;
  // The extremes are taken after normalisation, so they are nodal means and not the sizes of
  // single elements.
  run.maxElementSize = ElementSize.Max();
  run.minElementSize = ElementSize.Min();
  run.totalFluidVolume = LumpedMass.Sum();
}

void FluidDomain::AssembleSystemTriangle(FluidMesh& set)
{
  AssembleSystemSet<2>(set, kTriangleHint);
}
void FluidDomain::AssembleSystemTetrahedra(FluidMesh& set)
{
  AssembleSystemSet<3>(set, kTetrahedronHint);
}
void FluidDomain::AssembleSystemGeneral(FluidMesh& set)
{
  AssembleSystemSet<0>(set, kFluidGaussHint);
}

template <int D>
void FluidDomain::AssembleSystemSet(FluidMesh& set, const char* hint)
{
  SystemSparseMatrix* const gradient[3] = {Dx.get(), Dy.get(), Dz.get()};
  // WorkX is cleared for each set, unlike ElementSize, so that it holds the nodal volumes of this
  // set alone.
  ZeroVector(WorkX, NodeCount);
  IntegrateSet<D>(set, DomainNumber, "fluid", hint, [&](const Elem& e, const int* rows, const ElementIntegrals& I) {
    const int n = I.Nodes(), d = I.Dimension();
    const double h = e.MeanSideLength();
    for (int a = 0; a < n; ++a) {
      ElementSize[At(rows[a])] += h * I.Weight(a);
      WorkX[At(rows[a])] += I.Weight(a);
      for (int b = 0; b < n; ++b) {
        // Position selects the entry that the following AddAtLast calls write to. One lookup
        // serves all the matrixes because they share Structure, and no other Position call may
        // come in between.
        Structure->Position(rows[a], rows[b]);
        double l = 0.0;
        // The Laplacian entry sums the products of equal directions, while each direction's
        // gradient goes to its own matrix. In 2D the loop stops before Dz, which stays 0.
        for (int c = 0; c < d; ++c) {
          l += I.Product(c, c, a, b);
          gradient[c]->AddAtLast(I.Gradient(c, a, b));
        }
        LaplacianMatrix->AddAtLast(l);
        MassMatrix->AddAtLast(I.Mass(a, b));
      }
    }
  });
  // Must run before the next set clears WorkX. A node shared by two sets thus has only a part of
  // its volume in each.
  set.GatherNodalValues(WorkX);
}

void SolidDomain::AssembleSystemMatrixes()
{
  TimeTable timer("Assembling System Matrixes");
  for (SparseMatrix* m : {static_cast<SparseMatrix*>(MassMatrix.get()), static_cast<SparseMatrix*>(Dx.get()),
                          static_cast<SparseMatrix*>(Dy.get()), static_cast<SparseMatrix*>(Dz.get())})
    m->Zero();
  // The directional matrixes may be absent, unlike the mass and gradient matrixes above, which are
  // dereferenced without a test.
  for (SymmetricSparseMatrix* m : {LaplacianXX.get(), LaplacianXY.get(), LaplacianYY.get(), LaplacianXZ.get(),
                                   LaplacianYZ.get(), LaplacianZZ.get()})
    ZeroIfPresent(m);
  ZeroVector(ElementSize, NodeCount);
  ZeroVector(LumpedMass, NodeCount);
  ForEachSet(*this, &SolidDomain::AssembleSystemTriangle, &SolidDomain::AssembleSystemTetrahedra,
             &SolidDomain::AssembleSystemGeneral);
  FinishNodalVectors(*this);
  State.totalSolidVolume = LumpedMass.Sum();
}

void SolidDomain::AssembleSystemTriangle(FluidMesh& set)
{
  AssembleSolidSet<2>(set, kTriangleHint);
}
void SolidDomain::AssembleSystemTetrahedra(FluidMesh& set)
{
  AssembleSolidSet<3>(set, kTetrahedronHint);
}
void SolidDomain::AssembleSystemGeneral(FluidMesh& set)
{
  AssembleSolidSet<0>(set, kSolidGaussHint);
}

template <int D>
void SolidDomain::AssembleSolidSet(FluidMesh& set, const char* hint)
{
  // The gradient matrixes are indexed by direction, with x = 0, y = 1 and z = 2.
  SystemSparseMatrix* const gradient[3] = {Dx.get(), Dy.get(), Dz.get()};
  // Directional matrices by direction pair: xx, xy, yy, xz, yz, zz.
  SymmetricSparseMatrix* const laplacian[3][3] = {{LaplacianXX.get(), LaplacianXY.get(), LaplacianXZ.get()},
                                                  {nullptr, LaplacianYY.get(), LaplacianYZ.get()},
                                                  {nullptr, nullptr, LaplacianZZ.get()}};
  ZeroVector(WorkX, NodeCount);
  IntegrateSet<D>(set, DomainNumber, "solid", hint, [&](const Elem& e, const int* rows, const ElementIntegrals& I) {
    const int n = I.Nodes(), d = I.Dimension();
    const double h = e.MeanSideLength();
    for (int a = 0; a < n; ++a) {
      ElementSize[At(rows[a])] += h * I.Weight(a);
      WorkX[At(rows[a])] += I.Weight(a);
      for (int b = 0; b < n; ++b) {
        Structure->Position(rows[a], rows[b]);
        // Only pairs with c <= f are visited, so the null entries of the table are not reached,
        // and in 2D neither are those with z. A mixed matrix takes both orders of its pair, which
        // keeps it symmetric in a and b as its storage requires.
        for (int c = 0; c < d; ++c) {
          laplacian[c][c]->AddAtLast(I.Product(c, c, a, b));
          for (int f = c + 1; f < d; ++f)
            laplacian[c][f]->AddAtLast(I.Product(c, f, a, b) + I.Product(f, c, a, b));
          gradient[c]->AddAtLast(I.Gradient(c, a, b));
        }
        MassMatrix->AddAtLast(I.Mass(a, b));
      }
    }
  });
  set.GatherNodalValues(WorkX);
}

void SolidDomain::AssembleNDNMatrixes()
{
  TimeTable timer("Assembling N_DN Matrixes");
  // Dx decides for all three matrixes, so they have to be created and dropped together.
  if (!Dx) {
    Dx = std::make_unique<SystemSparseMatrix>(*Structure);
    Dy = std::make_unique<SystemSparseMatrix>(*Structure);
    Dz = std::make_unique<SystemSparseMatrix>(*Structure);
  } else {
    Dx->Zero();
    Dy->Zero();
    Dz->Zero();
  }
  ForEachSet(*this, &SolidDomain::AssembleNDNTriangle, &SolidDomain::AssembleNDNTetrahedra,
             &SolidDomain::AssembleNDNGeneral);
}

void SolidDomain::AssembleNDNTriangle(FluidMesh& set)
{
  AssembleGradientSet<2>(set, "solid", kTriangleHint);
}
void SolidDomain::AssembleNDNTetrahedra(FluidMesh& set)
{
  AssembleGradientSet<3>(set, "solid", kTetrahedronHint);
}
void SolidDomain::AssembleNDNGeneral(FluidMesh& set)
{
  AssembleGradientSet<0>(set, "solid", kSolidGaussHint);
}

void SolidDomain::AssembleSolidGeneral()
{
  // The elastic analysis of flag 10 has no option that sets it.
  if (EquationFlags[equation::SolidElasticity] == 0)
    return;
  FatalError("SolidDomain::AssembleSolidGeneral: not implemented yet");
}

void FluidDomain::CreateOrZero(std::unique_ptr<SystemSparseMatrix>& m)
{
  // Each matrix is tested on its own, so one that was reset is built anew while the others keep
  // their storage.
  if (m)
    m->Zero();
  else
    m = std::make_unique<SystemSparseMatrix>(*Structure);
}

void FluidDomain::AssembleGradientMatrixes()
{
  TimeTable timer("Assembling System Matrixes");
  CreateOrZero(Dx);
  CreateOrZero(Dy);
  CreateOrZero(Dz);
  ForEachSet(*this, &FluidDomain::AssembleGradientTriangle, &FluidDomain::AssembleGradientTetrahedra,
             &FluidDomain::AssembleGradientGeneral);
}

void FluidDomain::AssembleGradientTriangle(FluidMesh& set)
{
  AssembleGradientSet<2>(set, "fluid", kTriangleHint);
}
void FluidDomain::AssembleGradientTetrahedra(FluidMesh& set)
{
  AssembleGradientSet<3>(set, "fluid", kTetrahedronHint);
}
void FluidDomain::AssembleGradientGeneral(FluidMesh& set)
{
  AssembleGradientSet<0>(set, "fluid", kFluidGaussHint);
}

template <int D>
void FluidDomain::AssembleGradientSet(FluidMesh& set, const char* setKind, const char* hint)
{
  // Taken after CreateOrZero or its solid counterpart has run, so the pointers refer to the
  // current matrixes. Mass, Laplacian and nodal vectors stay untouched here, which allows the
  // gradients to be refreshed alone.
  SystemSparseMatrix* const gradient[3] = {Dx.get(), Dy.get(), Dz.get()};
  IntegrateSet<D>(set, DomainNumber, setKind, hint, [&](const Elem&, const int* rows, const ElementIntegrals& I) {
    const int n = I.Nodes(), d = I.Dimension();
    for (int a = 0; a < n; ++a)
      for (int b = 0; b < n; ++b) {
        Structure->Position(rows[a], rows[b]);
        for (int c = 0; c < d; ++c)
          gradient[c]->AddAtLast(I.Gradient(c, a, b));
      }
  });
}

}  // namespace fluvane
