// The nodal system of a scalar step: the domain's view and the rows of its
// prescribed nodes.
#include "fluvane/domain/equations/nodalsystem.h"

#include <cstdint>

namespace fluvane {

// Gathers non-owning pointers and references to a domain's matrices, so assembly writes straight
// into SystemMatrix and Work1; prescribed rows are overwritten last, since later additions would
// spoil them.
NodalSystemView NodalSystemOf(FluidDomain& d)
{
  return {d.SystemMatrix.get(),
          d.Work1,
          d.MassMatrix.get(),
          {d.LaplacianXX.get(), d.LaplacianXY.get(), d.LaplacianYY.get(), d.LaplacianXZ.get(), d.LaplacianYZ.get(),
           d.LaplacianZZ.get()},
          d.LumpedMass,
          d.State.spaceDimension == 3 ? 6 : 3,
          d.InvDtTheta};
}

void AddTensorDiffusion(const NodalSystemView& v, const ReaVec* const (&k)[6])
{
  // In 2D the loop stops after xx, xy, yy, so the z tensors may be empty vectors.
  for (int c = 0; c < v.components; ++c)
    v.system->AddFluxMeanMapped(*k[c], *v.laplacian[c]);
}

void FixRow(SystemSparseMatrix& system, int r)
{
  // Zeroing comes first, or it would wipe the unit diagonal.
  system.ZeroRow(r);
  *system.Diagonal(r) = 1.0;
}

void HoldPrescribedValues(const NodalSystemView& v, const BitVec& prescribed, const ReaVec& values, int n)
{
  for (int i = 1; i <= n; ++i)
    if (prescribed.Test(i)) {
      v.rhs[static_cast<std::uint32_t>(i)] = values[static_cast<std::uint32_t>(i)];
      // Node i is row i - 1: node 3 fixes row 2.
      FixRow(*v.system, i - 1);
    }
}

void FluidDomain::FixRow(int r)
{
  // Unqualified, the name would find this member, which hides the free function.
  fluvane::FixRow(*SystemMatrix, r);
}

}  // namespace fluvane
