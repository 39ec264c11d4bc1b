#pragma once

#include "fluvane/domain/equations/momentum.h"
#include "fluvane/functions/runstate.h"
#include "ground/base/bitvec.h"
#include "ground/base/reavec.h"
#include "ground/linalg/sparsematrix.h"

namespace fluvane {

class FluidDomain;

// Pressure stabilisation time of a node with convective time tau,
// viscosity nu, speed q and element size h (meanSpeed: the run's mean
// speed).
double CalcPressureTau(double tau, double nu, double q, double h, double meanSpeed);
// The purely viscous form 1 / (4 nu / h^2).
double CalcPressureTauDiffusive(double nu, double q, double h);

// What the pressure step and the velocity projection read and write: the
// system with its right-hand side, the Laplacians, the gradient and mass
// matrices with the nodal volumes, the stabilisation times, the velocity
// with its start-of-step values and the mesh velocity, the viscosities, the
// pressure with its iterate, start and prescribed nodes, the
// compressibility with the density, the time factors and the run state.
// Nothing is owned.
struct PressureView {
  int nodeCount;
  SystemSparseMatrix* system;                   // written: A
  ReaVec& rhs;                                  // written: b
  const SymmetricSparseMatrix* laplacian;       // L
  const SymmetricSparseMatrix* directional[3];  // L_xx, L_yy, L_zz of a solid
  const SymmetricSparseMatrix* mass;            // M
  const SparseMatrix* gradient[3];              // D_x, D_y, D_z
  const ReaVec& lumpedMass;                     // M_L
  const ReaVec& invLumpedMass;                  // M_L^-1
  const ReaVec& elementSize;                    // h
  const ReaVec& tau;                            // tau, empty without convection
  ReaVec& tauP;                                 // written: tauP
  double& tauPMin;                              // written without tau
  double minTauPRatio;                          // of tauPMin to the mean tauP
  ReaVec* velocity[3];                          // u; written by the projection
  const ReaVec* start[3];                       // u^n
  bool meshMoves;                               // velocity relative to the mesh
  const ReaVec* meshDisplacement[3];            // m: u - m/(theta dt) when meshMoves
  const ReaVec& laminar;                        // kinematic viscosity
  const ReaVec& eddy;                           // eddy viscosity
  ReaVec& pressure;                             // written: p
  ReaVec& iterate;                              // p*, the pressure before the solve
  const ReaVec& startPressure;                  // p_c of the compressibility
  const BitVec& fixed;                          // prescribed pressure
  const ReaVec& compressibility;                // c = 1/C^2, empty: incompressible
  ReaVec& density;                              // written: rho with c
  const ReaVec& startDensity;                   // rho_0
  bool projected;                               // keeps tauP G^T M_L^-1 G p*
  bool crankNicolson;                           // a = 2
  bool freeSurface;                             // a transpiration surface: tauP <= dt / 2
  double dt, invDt, dtTheta, invDtTheta;
  const RunState& run;  // mean speed, dimension, total pressure
};
// The domain's view: Work1 the right-hand side, TauV the pressure's times.
PressureView PressureOf(FluidDomain& d);

// tauP of each node from the speed |u| (relative to the mesh when it
// moves) and the effective viscosity nu, bounded below by tauPMin; without
// a convective time the viscous form, and tauPMin becomes MinTauPRatio
// times the volume-weighted mean sum M_L tauP / sum M_L. Under a
// transpiration surface 1 / tauP takes 2 / dt more.
void SetPressureTau(const PressureView& v, const ReaVec& nu);
// The stabilisation flux out of each node's volume after the solve, the
// part of the step's mass balance beside D u: tauP (L p - G^T M_L^-1 G p)
// (without the projected term under NS_PressStab 2nd order), and own, the
// coefficient tauP L_ii of the node's own pressure in its Laplacian part;
// v.tauP holds dt + tauP once the right-hand side is built.
void PressureStabilisationFlux(const PressureView& v, ReaVec& flux, ReaVec& own);
// The nodal pressure system with the pressure's Laplacian (directional: a
// solid's sum of the directional ones):
//   A = L (+ c / (dt (dt + tauP)) M)
//   b = [dt L p* + tauP G^T M_L^-1 G p* + a sum_k D_k^T (u_k - u_k^n)
//        - sum_k D_k u_k^n] / (dt + tauP) (+ c / (dt (dt + tauP)) M p_c)
// tauP leaves as dt + tauP.
void BuildPressureSystem(const PressureView& v, bool directional);
// Without a prescribed node b loses its mean (the singular system's
// compatibility); otherwise each prescribed row becomes the identity with
// b its pressure.
void FixPressure(const PressureView& v, ReaVec& b);
// After the solve: a pressure without a prescribed node (free) is referred
// to its first node (to the start-up's value there with total pressure);
// a compressible fluid's density becomes rho_0 (1 + c (p - p_c)).
void FinishPressure(const PressureView& v, bool free);
// The end-of-step projection u_k -= theta dt M_L^-1 D_k change, change the
// pressure's change over the step.
void ProjectVelocity(const PressureView& v, const ReaVec& change);

// Every node of u under its conditions (line, normal and prescribed, as
// ConstrainNode).
void ConstrainVelocity(const VelocityConditionsView& v, ReaVec* const u[3]);
// Without normal or line conditions only the prescribed components are
// reset to their start-of-step values; with them, every node as
// ConstrainVelocity.
void ImposeVelocityConditions(const VelocityConditionsView& v, ReaVec* const u[3]);

}  // namespace fluvane
