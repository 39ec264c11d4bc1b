#pragma once

#include "fluvane/functions/runstate.h"
#include "fluvane/mesh/node.h"
#include "ground/base/bitvec.h"
#include "ground/base/intvec.h"
#include "ground/base/plex.h"
#include "ground/base/reavec.h"
#include "ground/linalg/sparsematrix.h"
#include "ground/linalg/sparsematrixstruct.h"

namespace fluvane {

// What the level-set operations read: the node graph of the domain's
// pattern and the positions of its nodes, the gradient and Laplacian
// matrices with the nodal volumes and element sizes, the velocity, the
// time factor and the run state (the dimension; the redistancing also keeps
// its smoothing length there). Local node numbers run 1..nodeCount, the
// pattern's rows 0..nodeCount-1. Nothing is owned.
struct LevelSetView {
  int nodeCount;
  const SparseMatrixStruct* pattern;
  const Plex<Node>& nodes;                 // by global number
  const IntVec* localToGlobal;             // local to global node numbers
  const SparseMatrix* gradient[3];         // D_x, D_y, D_z
  const SymmetricSparseMatrix* mass;       // M
  const SymmetricSparseMatrix* laplacian;  // L
  const ReaVec& lumpedMass;                // M_L
  const ReaVec& invLumpedMass;             // M_L^-1
  const ReaVec& elementSize;               // h
  const ReaVec* velocity[3];               // u
  double dtTheta;                          // theta dt
  RunState& run;
};

// The pseudoconcentration psi redistanced by up to 20 sweeps of the eikonal
// equation (Sussman, Smereka and Osher, 1994), wall nodes held and fixed
// nodes back at their previous values; nearFront marks |psi| < 0.1.
void RedistancePseudoconcentration(const LevelSetView& v, ReaVec& psi, const ReaVec& previous, const BitVec& fixed,
                                   const BitVec& wall, BitVec& nearFront);
// Moves phi towards the volume of previous plus the inflow of the step,
// within [lower, upper]: 0 when converged, -1 otherwise or without a
// velocity.
int CorrectVolumeConservation(const LevelSetView& v, const ReaVec& previous, ReaVec& phi, double upper, double lower,
                              double tolerance, int limit);
// Fronts over the node graph from the nodes next to the zero level: the
// signed distance carried along the front's direction.
void SolveReinitialisation(const LevelSetView& v, ReaVec& phi);
// What ReinitialiseField leaves besides phi and the levels: the nodal
// gradient's x and y components and its norm, phi and h.
struct ReinitialisedFields {
  ReaVec &gx, &gy, &norm, &phi, &size;
};
// Layers of element sizes out from the sign changes of phi, level the
// signed layer number.
void ReinitialiseField(const LevelSetView& v, ReaVec& phi, IntVec& level, const ReinitialisedFields& out);
// curvature = D . (grad phi / |grad phi|), 0 where the gradient vanishes
// (sized to phi when empty).
void CalcCurvature(const LevelSetView& v, const ReaVec& phi, ReaVec& curvature);

}  // namespace fluvane
