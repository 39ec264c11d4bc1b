#pragma once

#include "ground/base/reavec.h"
#include "ground/linalg/sparsematrix.h"

namespace fluvane {

class FluidDomain;

// What the transport systems of the nodal assembly read and write: the
// operator matrices on the domain's one pattern, the nodal volumes and
// element sizes, the stabilisation times and the time factor. Nothing is
// owned. A system reads only the matrices its terms need: M always, the
// Laplacian with a diffusivity, C and S with the convective terms.
struct TransportView {
  SystemSparseMatrix* system;              // written: the system matrix
  const SymmetricSparseMatrix* mass;       // M
  const SymmetricSparseMatrix* laplacian;  // K(1), taken in flux form with nu
  const SystemSparseMatrix* convectiveA;   // C(u)
  const SystemSparseMatrix* convectiveB;   // S(u)
  const ReaVec& lumpedMass;                // M_L
  const ReaVec& invLumpedMass;             // M_L^-1
  const ReaVec& elementSize;               // h
  const ReaVec& tau;                       // tau_c, the convective time
  ReaVec& tauV;                            // written: tau of the system
  double tauVMin, tauVMax;
  double invDtTheta;  // 1 / (theta dt)
};

// The domain's view: its operator matrices, nodal fields and time factor.
TransportView TransportOf(FluidDomain& d);

// The system of one transport equation is set up in three steps: TauV,
// the matrix and the right-hand side (a: the stabilised field, un: its
// start-of-step values, c: capacity, f: convective factor, s: source, nu:
// diffusivity, r: reaction, type: the stabilisation order). A vector of
// length 0 leaves its term out.

// TauV from Tau and the effective diffusivity nu / max(c, 1e-14) (c null:
// nu itself), clamped to [TauVMin, TauVMax]; nu empty: TauV = Tau.
void SetTransportTau(const TransportView& v, const ReaVec& nu, const ReaVec* c);
// The system matrix, with the TauV of the view:
//   plain      M/(theta dt) + M_L diag(r) + nu K + C + tau S
//   diffusive  c [M/(theta dt) + C + tau S] + M_L diag(r) + nu K
//   general    c M/(theta dt) + f C + f tau S + M_L diag(r) + nu K
void BuildTransportMatrix(const TransportView& v, const ReaVec& nu, const ReaVec& r);
void BuildTransportMatrixDiffusive(const TransportView& v, const ReaVec& c, const ReaVec& nu, const ReaVec& r);
void BuildTransportMatrixGeneral(const TransportView& v, const ReaVec& c, const ReaVec& f, const ReaVec& nu,
                                 const ReaVec& r);
// The right-hand side: b = M un/(theta dt) (times c) + M s, plus for
// types 1 and 2 the projection tau C^T M_L^-1 C a (type 2 weighted by the
// automatic switch; times c, or f in the general form).
void BuildTransportRhs(const TransportView& v, const ReaVec& a, const ReaVec& un, const ReaVec& s, ReaVec& b, int type);
void BuildTransportRhsDiffusive(const TransportView& v, const ReaVec& a, const ReaVec& un, const ReaVec& c,
                                const ReaVec& s, ReaVec& b, int type);
void BuildTransportRhsGeneral(const TransportView& v, const ReaVec& a, const ReaVec& un, const ReaVec& c,
                              const ReaVec& f, const ReaVec& s, ReaVec& b, int type);
// b = M un / (theta dt) + M s.
void BuildMassRhs(const TransportView& v, const ReaVec& un, const ReaVec& s, ReaVec& b);
// The explicit momentum right-hand side: b = M_L s (0 without s), plus
// for types 1 and 2 TauV g with g = C^T M_L^-1 C u (type 2 weighted by the
// automatic switch).
void BuildNavierStokesRhs(const TransportView& v, const ReaVec& u, const ReaVec& s, ReaVec& b, int type);

// The convection indicator of x against a: with b = M_L^-1 M M_L^-1 C x,
// the mass-smoothed convection of x (kept in work),
//   indicator = min(1, 2 (1 - |a - b| / (|a| + |b| + 1e-14))).
void CalcConvectionIndicator(const TransportView& v, const ReaVec& x, const ReaVec& a, ReaVec& indicator, ReaVec& work);

// Widens [min, max] by the ratios p/q over the nodes of v; q is set to 0
// where it is not positive. True when p or q is not 0 somewhere.
bool CalcRatioRange(const ReaVec& p, ReaVec& q, const ReaVec& v, double& max, double& min);

// The automatic switch of the explicit stabilisation: q is scaled at each
// node by w = 1.5 - 5 |(b - a) / (a + b)| clamped to [0, 1], a = |u| and b
// the mass-weighted average |M u / M_L| (nodes with a <= 1e-14 kept).
ReaVec& ApplyAutoStabilisation(const SymmetricSparseMatrix& mass, const ReaVec& invLumpedMass, const ReaVec& u,
                               ReaVec& q);

}  // namespace fluvane
