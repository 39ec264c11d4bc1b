#pragma once

#include <cstdint>

#include "fluvane/domain/boundaries/velocityconditions.h"
#include "ground/base/bitvec.h"
#include "ground/base/plex.h"
#include "ground/base/reavec.h"
#include "ground/linalg/sparsematrix.h"

namespace fluvane {

class FluidDomain;
class Matrix;

// Gives v n entries, reallocating only when its length differs (the steps
// run every iteration and keep their vectors).
inline void SizeTo(ReaVec& v, std::uint32_t n)
{
  if (v.Length() != n)
    v.Resize(n);
}

// Stabilisation time of a node: 1 / (4 nu / h^2 + 1 / (tau + 1e-14)) for
// nu >= 1e-14, else the convective time tau.
inline double CalcStabilisationTau(double tau, double nu, double h)
{
  return nu >= 1e-14 ? 1.0 / (4.0 * nu / (h * h) + 1.0 / (tau + 1e-14)) : tau;
}

// The three components of a direction (a 2D entry has z = 0).
void DirectionOf(const ReaVec& v, double (&d)[3]);

// Rows 1..3 of R: the direction d as given, then two unit vectors normal to
// it (in 2D the second is d turned by 90 degrees, the third 0).
void BuildLocalFrame(Matrix& R, const ReaVec& d, int dimension);

// g[p][q] = d u_p / d x_q at node i (0-based) from the gradient matrices,
// w the node's inverse nodal volume; an empty velocity component gives 0.
void VelocityGradientAt(const FluidDomain& domain, int i, double w, double (&g)[3][3]);

// nu = laminar + eddy viscosity; an empty part counts 0.
void EffectiveViscosity(const ReaVec& laminar, const ReaVec& eddy, ReaVec& nu);

// What the momentum step reads and writes: the system matrix and its
// working copy with a component's conditions, the operator matrices, the
// velocity with its right-hand sides, volume forces and the pressure, the
// viscosities and stabilisation times, the conditions and the marks of the
// nodes the boundary sweeps found converged. Nothing is owned.
struct MomentumView {
  SystemSparseMatrix* system;              // written: A
  SystemSparseMatrix* momentum;            // written: A with the conditions
  const SymmetricSparseMatrix* mass;       // M
  const SymmetricSparseMatrix* laplacian;  // K(1), taken in flux form with nu
  const SystemSparseMatrix* convectiveA;   // C(u)
  const SystemSparseMatrix* convectiveB;   // S(u)
  const SparseMatrix* gradient[3];         // D_x, D_y, D_z
  ReaVec* velocity[3];                     // written: u
  ReaVec* rhs[3];                          // written: b of each component
  ReaVec* work[3];                         // written: b with the conditions
  const ReaVec* force[3];                  // f, the volume forces
  const ReaVec& pressure;                  // p; empty without one
  const ReaVec& laminar;                   // kinematic viscosity
  const ReaVec& eddy;                      // eddy viscosity
  const ReaVec& tau;                       // tau, the convective time
  const ReaVec& elementSize;               // h
  ReaVec& tauV;                            // written: tauV of the system
  double tauVMin, tauVMax;
  double invDtTheta;   // 1 / (theta dt)
  bool splitPressure;  // the pressure step projects D p
  int dimension;
  VelocityConditionsView conditions;
  BitVec& converged;    // written: nodes settled in the boundary sweeps
  const ReaVec& norms;  // increment norms by unknown code: the sweeps'
                        // tolerance is the velocity components' largest
};
// The domain's view.
MomentumView MomentumOf(FluidDomain& d);

// The momentum system matrix with nu the effective viscosity:
//   A = M/(theta dt) + K(nu) + C(u) + tauV S(u)   (withMass)
//   A = K(nu) + C(u) + tauV S(u)                  (otherwise)
// tauV = 1 / (4 nu / h^2 + 1 / tau) clamped to [tauVMin, tauVMax].
void BuildMomentumMatrix(const MomentumView& v, bool withMass);
// b_k += M f_k, and b_k -= D_k p unless the pressure is split or absent.
void AddMomentumSources(const MomentumView& v);
// The working copy of A and b_k for component k (0-based) under the
// velocity conditions: a prescribed node's row the identity with its
// value; a normal node's row the tangential projection P = I - n n^T of
// the component's equations plus the normal value, a line node's the
// projection e e^T along the line plus the cross components; the other
// components' residuals enter through P.
void FoldVelocityConditions(const MomentumView& v, int k);
// Up to 10 Gauss-Seidel sweeps u_i = (b_i - sum_j!=i A_ij u_j) / A_ii over
// the free components, each node then put back under its line and normal
// conditions; a node whose relative change falls below the tolerance is
// marked converged. A leaves without its diagonal, A and b scaled by the
// inverse diagonal. Only with normal or line conditions.
void CalcVelocityBoundaries(const MomentumView& v);

}  // namespace fluvane
