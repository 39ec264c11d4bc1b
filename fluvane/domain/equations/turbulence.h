#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>

#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/domain/model/turbulenceformulas.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/linalg/solver.h"
#include "ground/base/clock.h"
#include "ground/base/bitvec.h"
#include "ground/base/plex.h"
#include "ground/base/reavec.h"
#include "ground/linalg/sparsematrixstruct.h"

namespace fluvane::turbulence {

// Entries of the variable limits and of the production limit factors.
enum Limit { kKinetic = 6, kEpsilon = 7, kOmega = 8, kKt = 9, kEddyViscosity = 11 };
enum Factor { kLk = 0, kLep = 1, kLer = 2, kLop = 3, kLor = 4, kLvp = 5, kLvr = 6 };

inline double MinLimit(const RunState& run, Limit e)
{
  return run.minLimits[static_cast<std::size_t>(e)];
}
inline double MaxLimit(const RunState& run, Limit e)
{
  return run.maxLimits[static_cast<std::size_t>(e)];
}
inline double Factor(const RunState& run, Factor f)
{
  return run.productionLimits[static_cast<std::size_t>(f)];
}
inline void Clamp(const RunState& run, ReaVec& v, Limit e)
{
  if (v.Length() > 0)
    v.limit(MaxLimit(run, e), MinLimit(run, e));
}

// What the rows, bounds and gradients of a turbulence equation read and
// write: the system matrix and its solver, the gradient matrices with the
// nodal volumes, the symmetry nodes with their directions, the time factor
// and the run state (the limits and production-limit factors). Rows of the
// system run 0..n-1 for nodes 1..n. Nothing is owned. The assembly of an
// equation comes with the models' view below.
struct TurbulenceView {
  int nodeCount;
  SystemSparseMatrix* system;       // written: A
  Solver* solver;                   // the convection-diffusion solver
  const SparseMatrix* gradient[3];  // D_x, D_y, D_z
  const ReaVec& lumpedMass;         // M_L
  const ReaVec& invLumpedMass;      // M_L^-1
  const Plex<ReaVec>& directions;   // the direction of each symmetry node
  const BitVec& symmetry;           // zero derivative along the direction
  double invDtTheta;                // 1 / (theta dt)
  const RunState& run;
};
// The domain's view.
TurbulenceView TurbulenceOf(FluidDomain& d);

// Diffusivity, source and reaction coefficient of one turbulence equation.
struct Coefficients {
  explicit Coefficients(std::uint32_t n) : diffusivity(n, 0.0), source(n, 0.0), reaction(n, 0.0) {}
  ReaVec diffusivity, source, reaction;
};

// Source at most 0.5 phiMax / (theta dt), reaction at most that over phi.
void Cap(const TurbulenceView& v, const ReaVec& phi, double phiMax, ReaVec& source, ReaVec& reaction);

// The rows of the prescribed nodes (identity, value phi) and of the
// symmetry nodes, and the in-place solve; the solution starts from phi. It
// is a heap vector: it lives across the solve.
ReaVec SolveRows(const TurbulenceView& v, const ReaVec& phi, ReaVec& rhs, const BitVec& prescribed,
                 const BitVec* alsoPrescribed, const std::string& text);

// What the transport models read and write beside the rows of their
// equations: each model variable with its start-of-step copy (the copy
// named with a trailing _), the eddy viscosity, the momentum step's
// production P_k and vorticity magnitude W, nu, the wall distance y and
// the eddy length L, the prescribed and wall nodes, the bodies whose wall
// laws give the wall values, the node graph that bounds a value by its
// neighbours, and the assembly of one equation (the domain's own). Nothing
// is owned.
struct ModelView {
  using Assembly = std::function<void(const ReaVec& phi, const ReaVec& previous, ReaVec& diffusivity,
                                      const ReaVec& source, ReaVec& reaction, ReaVec& rhs)>;
  TurbulenceView rows;
  // Result improvement of the diffusivity, then the system matrix and rhs
  // of phi over its start-of-step values.
  Assembly assemble;
  const SparseMatrixStruct& graph;
  const Plex<BodyMesh>& bodies;
  ReaVec &KE, &KE_;              // k
  ReaVec &EP, &EP_;              // epsilon
  ReaVec &OM, &OM_;              // omega
  ReaVec &KT, &KT_;              // k-tau
  ReaVec &Vc, &Vc_;              // nu~
  ReaVec& Vt;                    // nu_t
  const ReaVec &PK, &Wc;         // P_k, W
  const ReaVec &KVs, &Ds;        // nu, y
  const ReaVec& TurbulenceWork;  // L
  const BitVec &FixedKE, &FixedTurbulence, &WallNodes;
  bool fixOnWalls;  // epsilon held at every wall node, not only at the wall laws' ones
};
// The domain's view.
ModelView ModelOf(FluidDomain& d);

// Per node i (1-based) of the view.
template <class F>
void ForEachNode(const ModelView& v, F f)
{
  for (std::uint32_t i = 1; i <= static_cast<std::uint32_t>(v.rows.nodeCount); ++i)
    f(i);
}

// The wall values of the bodies' wall laws from the friction velocity u*
// (at walls without a friction law k only, unless they are held at the
// walls), then every variable clamped to its limits.
void SetWallValues(const ModelView& v, const ReaVec& frictionVelocity);
// The wall nodes whose epsilon is held at its wall value: every wall node
// when the values are held at the walls, else those of the friction laws.
BitVec HeldWallNodes(const ModelView& v);

// Assembly, rows and solve of one equation.
ReaVec Solve(const ModelView& v, const ReaVec& phi, const ReaVec& previous, Coefficients& c, const BitVec& prescribed,
             const BitVec* alsoPrescribed, const std::string& text);

// phi = the solution at the nodes of neither set, then clamped to limit e.
void CopyFree(const RunState& run, const ReaVec& solution, ReaVec& phi, const BitVec& prescribed,
              const BitVec* alsoPrescribed, Limit e);

// The k equation with its coefficients: k capped, solved, held at the
// prescribed and wall nodes; a value below the lower limit replaced by its
// neighbours' smallest.
void SolveEddyKineticEnergy(const ModelView& v, ReaVec& diffusivity, ReaVec& production, ReaVec& reaction);

// The k equation with per node the diffusivity D(i), the reaction R(i) and
// the production P limited to Lk (g(i) + c).
template <class Diffusivity, class Reaction, class Limit>
void SolveKineticEnergy(const ModelView& v, Diffusivity D, Reaction R, Limit g, double c)
{
  Coefficients k(static_cast<std::uint32_t>(v.rows.nodeCount));
  const double lk = Factor(v.rows.run, kLk);
  ForEachNode(v, [&](std::uint32_t i) {
    k.diffusivity[i] = D(i);
    k.reaction[i] = R(i);
    k.source[i] = std::min(v.PK[i], lk * (g(i) + c));
  });
  SolveEddyKineticEnergy(v, k.diffusivity, k.source, k.reaction);
}

// The low-Reynolds damping of the epsilon equation.
enum class LowReynolds { None, LaunderSharma, LamBremhorst };
// Per node the diffusivity, source and reaction of the epsilon equation,
// and the damping f_mu of its eddy viscosity.
void CalcEpsilonCoefficients(const ModelView& v, LowReynolds damping, ReaVec& diffusivity, ReaVec& source,
                             ReaVec& reaction, ReaVec& fmu);

// One step of each model; the domain sets the wall values first.
void SolveKEpsilon(const ModelView& v, LowReynolds damping);
void SolveKEpsilon2L(const ModelView& v);
void SolveKOmega(const ModelView& v);
void SolveKOmegaSST(const ModelView& v);
void SolveSpalartAllmaras(const ModelView& v);
void SolveOneEquationK(const ModelView& v, bool twoLayer);
void SolveKKt(const ModelView& v);

// A model's step of the domain when its flag is set: the wall values, then
// the step over the domain's view.
template <class Step>
void ModelStep(FluidDomain& d, equation::Flag flag, Step step)
{
  if (d.EquationFlags[flag] == 0)
    return;
  TimeTable timer("Solving Turbulence");
  d.SetTurbulenceWallValues();
  step(ModelOf(d));
}

// (D_k u) / M_L for direction k (0, 1, 2) into g.
void Gradient(const TurbulenceView& v, int k, const ReaVec& u, ReaVec& g);
// |S| = sqrt(2 S_ij S_ij) of the velocity u per node into out (sized to
// the nodes), S the strain rate from the nodal gradients.
void CalcStrainRateInvariant(const TurbulenceView& v, const ReaVec* const (&u)[3], ReaVec& out);

// What the algebraic models and the wall damping of the eddy viscosity
// read beside the gradients: the velocity, the kinematic viscosity, the
// wall distance, the element size, the eddy length and the wall-friction
// coefficient that the momentum step's wall terms left (empty without
// them); they write the eddy viscosity. Nothing is owned.
struct EddyViscosityView {
  TurbulenceView gradients;
  const ReaVec* velocity[3];      // u, v, w
  const ReaVec& viscosity;        // nu
  const ReaVec& wallDistance;     // y
  const ReaVec& elementSize;      // h
  const ReaVec& length;           // L
  const ReaVec& wallCoefficient;  // f
  ReaVec& eddyViscosity;          // nu_t, written
};
// The domain's view.
EddyViscosityView EddyViscosityOf(FluidDomain& d);

// Smagorinsky (1963): nu_t = l^2 |S|, l = min(0.17 h, 0.41 y); clamped.
void Smagorinsky(const EddyViscosityView& v);
// Prandtl's mixing length: nu_t = L |S|; clamped.
void MixingLength(const EddyViscosityView& v);
// The friction velocity u* = sqrt(f |u - u_wall|) per node from the speed
// against the wall that the law solved for, 0 without a wall-friction
// coefficient.
ReaVec FrictionVelocity(const EddyViscosityView& v, const ReaVec& wallSpeed);
// Van Driest (1956) damping of nu_t near walls with the friction velocity
// u*: nu_t = 0.2 a^2 nu_t, a = 1 - exp(-y u* / (26 nu)).
void VanDriestDamping(const EddyViscosityView& v, const ReaVec& frictionVelocity);

}  // namespace fluvane::turbulence
