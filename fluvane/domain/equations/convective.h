#pragma once

#include <vector>

#include "fluvane/domain/model/fluidmesh.h"
#include "fluvane/domain/model/setpattern.h"
#include "fluvane/functions/runstate.h"
#include "ground/base/plex.h"
#include "ground/base/reavec.h"
#include "ground/linalg/sparsematrix.h"
#include "ground/linalg/sparsematrixstruct.h"

namespace fluvane {

// What the convective terms read and write: the fluid sets on the domain's
// one pattern with each set's element positions in it, the mesh motion when
// the mesh deforms, the convection and streamline matrices, the convective
// time with the limits of the stabilisation times, the nodal volumes, the
// time factor, the scratch of the element assembly and the run state (the
// velocity's increment ratio and reference). Set nodes are numbered in
// domainNumber, rows 0..nodeCount-1. Nothing is owned.
struct ConvectiveView {
  const Plex<FluidMesh>& sets;
  int nodeCount;
  int domainNumber;
  const SparseMatrixStruct* structure;
  SetPatterns& patterns;            // each set's element positions
  std::vector<double>& records;     // scratch: x, y, z, u_x, u_y, u_z a node
  std::vector<double>& slots;       // scratch: the elements' entries
  SystemSparseMatrix* convectiveA;  // written: C(u)
  SystemSparseMatrix* convectiveB;  // written: S(u)
  ReaVec& tau;                      // written: tau_c
  const ReaVec* mesh[3];            // M, the mesh displacement of the step
  bool meshDeforms;
  const ReaVec& lumpedMass;     // M_L
  const ReaVec& invLumpedMass;  // M_L^-1
  double dtTheta, invDtTheta;   // theta dt, 1 / (theta dt)
  double advectionNorm;         // the increment ratio below which nothing is assembled
  double minTauVRatio, maxTauVRatio, minTauPRatio, maxTauPRatio;
  double &meanTau, &tauVMin, &tauVMax, &tauPMin, &tauPMax;  // written
  const RunState& run;
};

// C(u), S(u) and tau_c of the velocity u (relative to the mesh, u - M/(theta
// dt), when it deforms), each set by its kind, then the limits; skipped,
// with a line on the console, while the velocity's increment ratio is below
// the advection norm.
void CalcConvectiveMatrixes(const ConvectiveView& v, const ReaVec& vx, const ReaVec& vy, const ReaVec& vz);
// One set's elements added to C, S and the unscaled tau_c: linear
// triangles and tetrahedra in closed form, any other kind by the order-2
// Gauss rule.
void AssembleConvectiveTriangle(const ConvectiveView& v, FluidMesh& set, const ReaVec* const u[3]);
void AssembleConvectiveTetrahedra(const ConvectiveView& v, FluidMesh& set, const ReaVec* const u[3]);
void AssembleConvectiveGeneral(const ConvectiveView& v, FluidMesh& set, const ReaVec* const u[3]);
// MeanTau = sum tau / sum M_L, tau = M_L^-1 tau, and the limits: each the
// ratio times MeanTau, the minima at least 1e-14; crossed limits both
// become theta dt.
void SetTauLimits(const ConvectiveView& v);

// What the auxiliary matrices read and write: the fluid sets on the
// domain's pattern, the directional Laplacians, the nodal extents and the
// inverse nodal volumes. Nothing is owned.
struct AuxiliaryView {
  const Plex<FluidMesh>& sets;
  int nodeCount;
  int domainNumber;
  SparseMatrixStruct* structure;
  SymmetricSparseMatrix* laplacian[3];  // written: L_xx, L_yy, L_zz
  ReaVec* auxiliary[3];                 // written: the nodal extents
  const ReaVec& invLumpedMass;          // M_L^-1
};

// L_cc(a, b) = int dN_a/dx_c dN_b/dx_c and the nodal extents M_L^-1 int N_a
// e_c, e the element's extent, over every set (sized, kept values added to).
void AssembleAuxiliaryMatrixes(const AuxiliaryView& v);
void AssembleAuxiliaryGeneral(const AuxiliaryView& v, FluidMesh& set);

}  // namespace fluvane
