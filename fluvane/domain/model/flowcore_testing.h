#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fluvane/domain/model/domain_testing.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/linalg/solver.h"
#include "ground/base/alloc.h"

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
// the vectors sized and zero, the two solvers set, dt = theta dt = dt. The
// domain runs on a run state of its own, fresh but for the dimension.
class FlowDomain {
 public:
  FlowDomain(const std::string& nodes, const std::string& sets, const std::string& file, int dimension, double dt = 0.1)
      : hand_(nodes, sets, file)
  {
    hand_.run.spaceDimension = dimension;
    FluidDomain& d = *hand_;
    d.EquationFlags[equation::Velocity] = d.EquationFlags[equation::Pressure] =
        d.EquationFlags[equation::NavierStokes] = 1;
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
  // The domain's own pool, as a run has it; the hand domain owns its run state.
  RunPool pool_{1 << 20};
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
  RunState& run = d.State;
  for (int k = 1; k <= iterations; ++k) {
    run.iteration = k;
    if (run.assemblingType != assembling::Elemental)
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

// The channel 4 x 1 (TriangleGrid(n, m, 4, 1)) at nu 0.1: u = 6 y (1 - y),
// the mean speed 1, at the inlet x = 0, no slip on the walls and the
// pressure fixed at the outlet x = 4.
inline void ChannelConditions(FluidDomain& d)
{
  d.State.referenceVelocity = 1.5;
  d.KVs = 0.1;
  for (int i = 1; i <= d.NodeCount; ++i) {
    const double x = *d.GiveNodeX(i, 1), y = *d.GiveNodeY(i, 1);
    if (x == 0.0 || y == 0.0 || y == 1.0)
      Prescribe(d, i, x == 0.0 ? 6.0 * y * (1.0 - y) : 0.0);
    else if (x == 4.0)
      d.FixedPr.Set(i);
  }
}

// The lid-driven unit cavity at Re 100: the lid y = 1 moves with u = 1, its
// corners and the other walls are at rest.
inline void CavityConditions(FluidDomain& d)
{
  d.State.referenceVelocity = 1.0;
  d.KVs = 0.01;
  for (int i = 1; i <= d.NodeCount; ++i) {
    const double x = *d.GiveNodeX(i, 1), y = *d.GiveNodeY(i, 1);
    if (x == 0.0 || y == 0.0 || x == 1.0 || y == 1.0)
      Prescribe(d, i, y == 1.0 && x > 0.0 && x < 1.0 ? 1.0 : 0.0);
  }
}

// The stations of Ghia, Ghia & Shin (1982), J. Comput. Phys. 48, on the
// cavity's centrelines: y of u on x = 0.5, x of v on y = 0.5.
inline constexpr double kGhiaY[] = {.9766, .9688, .9609, .9531, .8516, .7344, .6172, .5000,
                                    .4531, .2813, .1719, .1016, .0703, .0625, .0547};
inline constexpr double kGhiaX[] = {.9688, .9609, .9531, .9453, .9063, .8594, .8047, .5000,
                                    .2344, .2266, .1563, .0938, .0781, .0703, .0625};

// (coordinate along y or x, value of v) at the nodes on a line, in node order.
inline std::vector<std::pair<double, double>> Line(FluidDomain& d, const std::function<bool(double, double)>& on,
                                                   bool alongY, const ReaVec& v)
{
  std::vector<std::pair<double, double>> line;
  for (int i = 1; i <= d.NodeCount; ++i) {
    const double x = *d.GiveNodeX(i, 1), y = *d.GiveNodeY(i, 1);
    if (on(x, y))
      line.emplace_back(alongY ? y : x, v[static_cast<std::uint32_t>(i)]);
  }
  return line;
}

// The value of a line at s, linear between its points (rising coordinates).
inline double Interpolate(const std::vector<std::pair<double, double>>& line, double s)
{
  for (std::size_t k = 1; k < line.size(); ++k)
    if (s <= line[k].first + 1e-12) {
      const auto [s0, v0] = line[k - 1];
      const auto [s1, v1] = line[k];
      return v0 + (v1 - v0) * (s - s0) / (s1 - s0);
    }
  return line.back().second;
}

}  // namespace fluvane::test
