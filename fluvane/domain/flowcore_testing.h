#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "fluvane/base/alloc.h"
#include "fluvane/domain/domain_testing.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/linalg/solver.h"

namespace fluvane::test {

// Node lines and one set of linear triangles on [0, a] x [0, b] with nx x ny
// nodes, each cell cut along its rising diagonal.
inline std::pair<std::string, std::string> TriangleGrid(int nx, int ny, double a = 1.0, double b = 1.0)
{
  std::ostringstream nodes, set;
  nodes.precision(17);
  const auto id = [nx](int i, int j) { return 1 + i + nx * j; };
  for (int j = 0; j < ny; ++j)
    for (int i = 0; i < nx; ++i)
      nodes << id(i, j) << ' ' << a * i / (nx - 1) << ' ' << b * j / (ny - 1) << " 0\n";
  set << "ElmSet 1 ElmType Triangle NNode 3;\nElements\n";
  int e = 0;
  for (int j = 0; j + 1 < ny; ++j)
    for (int i = 0; i + 1 < nx; ++i) {
      set << ++e << ' ' << id(i, j) << ' ' << id(i + 1, j) << ' ' << id(i + 1, j + 1) << '\n';
      set << ++e << ' ' << id(i, j) << ' ' << id(i + 1, j + 1) << ' ' << id(i, j + 1) << '\n';
    }
  set << "End Elements\nEnd;\n";
  return {nodes.str(), set.str()};
}

// A fluid domain with velocity and pressure ready for the flow steps: the
// operator matrices assembled, the convective and system matrices made,
// the vectors sized and zero, the two solvers set, dt = theta dt = dt.
class FlowDomain {
 public:
  FlowDomain(const std::string& nodes, const std::string& sets, const std::string& file, int dimension, double dt = 0.1)
      : hand_(nodes, sets, file)
  {
    AllocInit(1 << 20);
    RunState& run = ProgramRunState();
    run = RunState();
    run.spaceDimension = dimension;
    FluidDomain& d = *hand_;
    d.EquationFlags[1] = d.EquationFlags[2] = d.EquationFlags[16] = 1;
    d.SystemMatrix = std::make_unique<SystemSparseMatrix>(*d.Structure);
    d.MomentumMatrix = std::make_unique<SystemSparseMatrix>(*d.Structure);
    d.ConvectiveA = std::make_unique<SystemSparseMatrix>(*d.Structure);
    d.ConvectiveB = std::make_unique<SystemSparseMatrix>(*d.Structure);
    d.AssembleSystemMatrixes();
    const auto n = static_cast<std::uint32_t>(d.NodeCount);
    for (ReaVec* v : {&d.Vx,    &d.Vy,      &d.Vz,           &d.Vx_,          &d.Vy_,          &d.Vz_,
                      &d.KVs,   &d.Vs,      &d.Dn,           &d.Tau,          &d.TauV,         &d.Pr,
                      &d.Prc,   &d.PrFixed, &d.WorkX,        &d.WorkY,        &d.WorkZ,        &d.Work1,
                      &d.Work2, &d.Work3,   &d.MomentumRhsX, &d.MomentumRhsY, &d.MomentumRhsZ, &d.WallCoefficient})
      v->Resize(n, 0.0);
    d.Dn = 1.0;
    for (BitVec* b : {&d.FixedVx, &d.FixedVy, &d.FixedVz, &d.FixedPr, &d.NormalVelocityNodes, &d.VelocityLineNodes,
                      &d.SymmetryPlaneNodes, &d.SymmetryNodes, &d.PsWork, &d.FreeTurbulenceNodes})
      b->Resize(n);
    d.ProblemValuesA.Resize(9, 0.0);
    d.ProblemValuesB.Resize(9, 0.0);
    d.ConvectionDiffusionSolver = std::make_unique<Solver>(Solver::BiConjugateGradient, 1e-12, 2000, "cd");
    d.DiffusionSolver = std::make_unique<Solver>(Solver::StabBiConjugateGradient, 1e-12, 2000, "diffusion");
    d.Dt = d.DtTheta = dt;
    d.InvDt = d.InvDtTheta = 1.0 / dt;
    d.MinTauVRatio = d.MinTauPRatio = 0.025;
    d.MaxTauVRatio = d.MaxTauPRatio = 25.0;
    d.NSAdvecStab = d.NSPressStab = 1;
  }

  FluidDomain& operator*() { return *hand_; }
  FluidDomain* operator->() { return hand_.operator->(); }

  // A nodal field of the coordinates.
  ReaVec Field(const std::function<double(double, double, double)>& f)
  {
    FluidDomain& d = *hand_;
    ReaVec v(static_cast<std::uint32_t>(d.NodeCount));
    for (int i = 1; i <= d.NodeCount; ++i)
      v[static_cast<std::uint32_t>(i)] = f(*d.GiveNodeX(i, 1), *d.GiveNodeY(i, 1), *d.GiveNodeZ(i, 1));
    return v;
  }

 private:
  HandDomain hand_;
};

// Prescribes both velocity components of node i: (u, 0).
inline void Prescribe(FluidDomain& d, int i, double u)
{
  const auto k = static_cast<std::uint32_t>(i);
  d.FixedVx.Set(i);
  d.FixedVy.Set(i);
  d.Vx[k] = d.Vx_[k] = u;
}

// One time step as the phases run it (the segregated momentum step or the
// fractional step), with iterations nonlinear iterations; the start-of-step
// copies follow. The elemental assembly mode makes no convective matrices.
// The caller counts the steps.
inline void FlowStep(FluidDomain& d, int iterations, bool fractional = false)
{
  RunState& run = ProgramRunState();
  for (int k = 1; k <= iterations; ++k) {
    run.iteration = k;
    if (run.assemblingType != 2)
      d.CalcConvectiveMatrixes(d.Vx, d.Vy, d.Vz);
    if (fractional) {
      d.SolveFractionalStepMomentum();
      continue;
    }
    d.BuildMomentumSystem();
    d.SolveVelocityX(0);
    d.SolveVelocityY(0);
    d.SolveVelocityZ(0);
    d.ImposeVelocityConditions();
    d.SolvePressure(0);
  }
  d.SolveVelocityProjection();
  d.Vx_ = d.Vx;
  d.Vy_ = d.Vy;
  d.Vz_ = d.Vz;
  d.Prc = d.Pr;
}

}  // namespace fluvane::test
