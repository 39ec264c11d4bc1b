#pragma once

#include <cstdint>

#include "fluvane/functions/runstate.h"
#include "fluvane/linalg/solver.h"
#include "ground/base/bitvec.h"
#include "ground/base/plex.h"
#include "ground/base/reavec.h"
#include "ground/linalg/sparsematrix.h"

namespace fluvane {

// What the flow schemes compute between the steps they call (the momentum
// set-up, the velocity and pressure conditions, the wall terms, the solves
// of one unknown): the velocity and pressure with their start-of-step
// values, the momentum right-hand sides with the volume forces and work
// vectors, the density, the stabilisation times, the viscosities, the
// nodal volumes and element sizes, the operator and system matrices, the
// diffusion solver, the marks of prescribed, symmetry and exempt nodes with
// the null-gradient directions, the problem values, the scheme's options
// and time factors, and the run state. Nodes run 1..nodeCount, rows
// 0..nodeCount-1. Nothing is owned.
struct FlowSchemeView {
  int nodeCount;
  int components;                          // velocity components solved: 2 in 2D, else 3
  ReaVec* velocity[3];                     // written: u
  const ReaVec* start[3];                  // u^n
  ReaVec* rhs[3];                          // written: b of each momentum component
  ReaVec* work[3];                         // written: the working vectors w
  const ReaVec* forces[3];                 // the volume forces f
  ReaVec& pressure;                        // written: p
  const ReaVec& startPressure;             // p^n
  ReaVec& heldPressure;                    // written: the penalty method's p^k
  const ReaVec& pseudoconcentration;       // the level set, read when levelSet
  ReaVec& density;                         // written: rho where compressible
  const ReaVec& startDensity;              // rho^n
  const ReaVec& compressibility;           // c_m; empty where incompressible
  ReaVec& tau;                             // written: tau_c
  ReaVec& tauV;                            // written: tau of the pressure system
  const ReaVec& viscosity;                 // nu, kinematic
  const ReaVec& dynamicViscosity;          // mu
  const ReaVec& elementSize;               // h
  const ReaVec& lumpedMass;                // M_L
  const ReaVec& invLumpedMass;             // M_L^-1
  SystemSparseMatrix* system;              // written: A
  SystemSparseMatrix* momentum;            // written: A of one velocity component
  const SymmetricSparseMatrix* mass;       // M
  const SymmetricSparseMatrix* laplacian;  // L
  const SparseMatrix* gradient[3];         // D_x, D_y, D_z
  Solver* diffusionSolver;
  const BitVec* fixed[3];          // prescribed velocity components
  const BitVec& fixedPressure;     // prescribed pressure
  const BitVec& normalVelocity;    // prescribed normal velocity
  const BitVec& velocityLine;      // velocity along a line
  const BitVec& symmetry;          // symmetry and null-gradient nodes
  const BitVec& symmetryPlane;     // nodes of a symmetry plane
  BitVec& exempt;                  // written: the nodes a smoothing skips or a solve holds
  const Plex<ReaVec>& directions;  // the null-gradient direction of a node
  ReaVec& problemValuesA;          // written: the last problem values
  ReaVec& problemValuesB;          // written: the problem values
  bool levelSet;                   // pseudoconcentration solved
  int velocitySmoothing;           // level of the velocity smoothing
  bool splitPressure;              // the pressure apart from the momentum
  bool pressureStabilisation;      // the projected pressure gradient term
  bool crankNicolson;              // the integration scheme is Crank-Nicolson
  double dt, invDt, dtTheta, invDtTheta;
  double tauPMin;  // lower limit of the pressure's tau
  RunState& run;
};

// The problem value of a code: the last one kept, value the new one.
void RecordProblemValue(const FlowSchemeView& v, std::uint32_t code, double value);

// The start-up pressure of a run with total pressure, L c = D^T g, the
// exempt nodes (prescribed, or within a quarter of Psed_Length of the
// level set's front) held at 0, a zero-mean right-hand side when none is:
// p += c at the free nodes. The kinematic pressure balances gravity for any
// density.
void SolveInitialPressure(const FlowSchemeView& v);
// p -= p_1 - g . (x_1 - x_0): the pressure of node 1, at x_1, hydrostatic
// from the origin x_0 given in the run state.
void ShiftToPressureOrigin(const FlowSchemeView& v, const double (&first)[3]);

// The basic pressure from the momentum's volume forces before (old) and now
// (f): w = theta dt (old - f) - u, A = L and b = -D^T w; then, after the
// caller constrains w, b += D^T w + D w and b = b / dt + L p.
void SetBasicPressureVelocity(const FlowSchemeView& v, const ReaVec (&old)[3]);
void AddBasicPressureRhs(const FlowSchemeView& v);

// The system of velocity component k with null-gradient conditions: the
// momentum matrix A with identity rows at the prescribed nodes (w = u
// there) and the directional derivative n . grad u_k = 0 (w = 0) at the
// other null-gradient nodes off symmetry planes; elsewhere w = b.
void SetComponentSystem(const FlowSchemeView& v, int k);
// The largest change of component k from before, over the nodes that were
// smoothed (all without smoothing).
double LargestChange(const FlowSchemeView& v, int k, const ReaVec& before);

// The fractional-step pressure system (Codina, 2001) with nu the effective
// viscosity:
//   A = L (+ c_m M / (theta dt)^2),
//   b = [dt (tau sum_k D_k^T M_L^-1 D_k p + L p^n)
//        + rho (c D^T (u - u^n) - D u^n)] / (tau + dt) (+ c_m M p^n / (theta dt)^2),
// c = 2 under Crank-Nicolson, else 1; the term of p with the pressure
// stabilisation only; tau = max(1 / (4 nu / h^2 + 1 / tau_c), tau_P,min)
// from the second step, 0 before. The split pressure drops the terms of p
// and p^n and tau.
void SetFractionalStepPressure(const FlowSchemeView& v, const ReaVec& nu);
// rho = rho^n + c_m (p - p^n) where compressible.
void UpdateCompressibleDensity(const FlowSchemeView& v);
// The projection's pressure increment: change, p on entry, becomes
// (p - p^n) / rho (p / rho with the split pressure).
void SetProjectionIncrement(const FlowSchemeView& v, ReaVec& change);

// The explicit monolithic sub-stepping: floor(theta dt / (0.35 min tau_c))
// + 1 substeps, each u_k += delta (b_k - A u_k) / s with s = M_L rho.
int ExplicitSubsteps(const FlowSchemeView& v);
void AdvanceExplicitly(const FlowSchemeView& v, const ReaVec& s, double delta);

// The Stokes matrix A = M / (theta dt) + K(nu), refused with a null
// viscosity; its tau = 1 / (4 nu / h^2 + 2 max(|u|, 0.001 U) / h).
void SetStokesMatrix(const FlowSchemeView& v);
void SetStokesTau(const FlowSchemeView& v);

// The penalty method's system A = M, b = D u / epsilon + M p^k with p^k
// the held pressure.
void SetPenaltyPressureSystem(const FlowSchemeView& v, double epsilon);

// The simplified Euler velocity u = theta dt b / (M_L rho), before = |u|;
// then the mass-weighted change of |u| into the run's increment sums.
void SetExplicitVelocity(const FlowSchemeView& v, ReaVec& before);
void AddSpeedIncrement(const FlowSchemeView& v, const ReaVec& before);
// The potential pressure's tau = max(h tanh^2(|u| / (0.06 m)) / (2 |u|),
// 0.05 min h / m), m the run's mean speed (the floor 1e-14 at rest).
void SetPotentialTau(const FlowSchemeView& v);

}  // namespace fluvane
