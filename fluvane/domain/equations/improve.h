#pragma once

#include "fluvane/functions/runstate.h"
#include "ground/base/bitvec.h"
#include "ground/base/intvec.h"
#include "ground/base/reavec.h"
#include "ground/linalg/sparsematrix.h"

namespace fluvane {

// What the result improvement reads: the mass matrix with the nodal
// volumes, the element sizes and node orders, the gradient matrices and the
// velocity (for the discontinuity-capturing diffusivity), the time factor
// and the run state (dimension, largest element). Nothing is owned.
struct ImprovementView {
  const SymmetricSparseMatrix* mass;  // M
  const SparseMatrix* gradient[3];    // D_x, D_y, D_z
  const ReaVec* velocity[3];          // u; an empty component counts 0
  const ReaVec* meshDisplacement[3];  // m on a moving mesh, else null: the flow is u - m / (theta dt)
  const ReaVec& lumpedMass;           // M_L
  const ReaVec& invLumpedMass;        // M_L^-1
  const ReaVec& elementSize;          // h
  const IntVec& nodeOrder;            // 1 at the nodes of linear elements
  double invDtTheta;                  // 1 / (theta dt)
  const RunState& run;
};

// Up to level passes of u = M u / M_L at the nodes outside skip whose
// relative difference to that average exceeds 0.3 - 0.06 level (every
// node above level 4); the passes stop when none changes.
void ImproveResults(const ImprovementView& v, ReaVec& u, const BitVec& skip, int level);
// indicator = k (r - t) where the relative difference r of u to its
// mass-row average exceeds t = 0.65 - 0.13 level (k = 1 / (1 - t)), else 0;
// all 1 from level 10; untouched for level <= 0.
void CalcOscillationIndicator(const ImprovementView& v, const ReaVec& u, ReaVec& indicator, int level);
// d += h^2 / 2 indicator / (theta dt).
void AddSmoothingTerm(const ImprovementView& v, const ReaVec& u, ReaVec& d, int level);
// The discontinuity-capturing diffusivity e = max(d, f (beta h^2 s + alpha
// |u . grad phi| / |grad phi| (w) h)) where |grad phi| passes a threshold
// (Codina, 1993), u the flow against a moving mesh; f 0.5 in 3D, 0.35 or
// 0.17 in 2D by node order, alpha and beta by level. Unweighted at level 5, d is also raised to its mass mean.
void ImproveResult(const ImprovementView& v, const ReaVec& phi, ReaVec& d, const ReaVec& s, ReaVec& e, int level);
void ImproveResultWeighted(const ImprovementView& v, const ReaVec& phi, const ReaVec& w, ReaVec& d, const ReaVec& s,
                           ReaVec& e, int level);
// indicator = 2 (r - 1/2)^+ of the relative difference r of |u| to the
// mean of its neighbours' values, weighted by M.
void SmoothResult(const ImprovementView& v, const ReaVec& u, ReaVec& indicator);

}  // namespace fluvane
