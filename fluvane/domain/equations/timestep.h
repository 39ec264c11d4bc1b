#pragma once

#include "fluvane/functions/runstate.h"
#include "ground/base/intvec.h"
#include "ground/base/reavec.h"

namespace fluvane {

// What the time step's reference values read and write: the velocity with
// the nodal volumes, the mesh velocity when the mesh moves, the step
// lengths, two work vectors and the run state (the reference length,
// gravity and the mean and reference speeds). Nothing is owned.
struct TimeStepView {
  const ReaVec* velocity[3];      // u; an empty component counts 0
  const ReaVec* meshVelocity[3];  // w, read only when meshMoves
  const ReaVec& lumpedMass;       // M_L
  ReaVec &workX, &workY;          // written: |w| and |u|
  bool meshMoves;
  double dt, dtTheta;  // dt, theta dt
  RunState& run;
};

// The step lengths of the integration scheme: theta 1/2 for Crank-Nicolson
// after the start-up, else 1.
struct TimeFactors {
  double theta, dt, dtTheta, invDtTheta, invDt;
};
TimeFactors StepTimeFactors(bool crankNicolson, const RunState& run);

// The mean velocity sum M_L u / V of each component into the run state
// (0 for an empty component).
void SetMeanVelocity(const TimeStepView& v, double volume);
// The reference speed u_ref = max|u| and the mean speed |mean u| (at
// least 1e-14) into the run state; a fluid at rest takes
// u_ref = max(0.1 L / dt, 2 g theta dt) and the mean speed 1e-14.
void SetReferenceSpeeds(const TimeStepView& v, double volume);
// The velocity's reference size V max(0.2 u_ref, |mean u|) for the
// convergence test after SetReferenceSpeeds; with a moving mesh the mean
// speed is (|mean w| / (theta dt) + |mean u|) / 2.
double VelocityReference(const TimeStepView& v, double volume);
// The pressure's reference size V max(max|p|, rho_max u_ref^2 / 2), u_ref
// the run state's reference velocity.
double PressureReference(const ReaVec& pressure, const ReaVec& density, const RunState& run, double volume);

// target(i) = source(link(i)), 0 where a node has no link (or without
// links).
void MapNodalVector(const IntVec& linkedNodes, const ReaVec& source, ReaVec& target);
// target(i) = source(link(i)) at the nodes linked to another node.
void CopyLinkedValues(const IntVec& linkedNodes, const ReaVec& source, ReaVec& target);

}  // namespace fluvane
