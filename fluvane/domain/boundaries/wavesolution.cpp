// The wave elevation of the free-surface sets advanced over a step, and the
// transpiration step of the fluid domain.
//
// The surface's flux. Its nodes carry the prescribed pressure g eta, so the
// fluid's continuity rows are not solved there, and the nodal w at them
// differs from the flux the fluid below delivers by the divergence of their
// control volumes. The kinematic source is therefore the consistent flux of
// that continuity row (Hughes, Engel, Mazzei and Larson, 2000), with the
// pressure step's stabilisation flux that the interior rows pass on:
//
//   R_i = (M w)_i - (D u)_i - s_i = int grad N_i . u - s_i - (flux of node i through the other boundaries)
//
//   M w    the surface's consistent mass times the nodal w
//   D u    sum_k D_k u_k, D_k = int N_a dN_b/dx_k, the strong divergence
//   s      tauP (L p - G^T M_L^-1 G p), the pressure step's flux (pressure.cpp)
//
// The velocity's part is also the flux that the surface pressure works
// against in the momentum equation (p_i enters there through column i of
// D_k). Measured on a stream U under a prescribed surface pressure P cos kx
// (k = g / U^2, 20 nodes a wavelength): the nodal w carries a part in phase
// with P of 5.4 % of P / U, the velocity's flux alone 1.8 %; without s the
// train behind a submerged body stood 5 to 11 % above linear theory on
// surface spacings of lambda / 24 to lambda / 52, with it within 5 % from
// lambda / 31 on (coarser spacings damp it). The surface takes s with the
// flow's pressure, explicitly: the node's own pressure in it, own_i p_i with
// own_i = tauP_i L_ii, relaxes eta at the rate own_i g / M_i, stable under
// the extrapolated pressure below own_i g dt / M_i = 2/3. Where a step
// exceeds a quarter the surface takes the share of s that keeps it there
// (still water with tauP = dt / 2 at coarse steps; a stream's tauP stays
// below).
//
// The time level of the coupling. The surface is advanced once a step, after
// the flow. Were the flow's surface pressure the elevation of the step's
// start, g eta^n, while eta^(n+1) takes the flow's end-of-step flux, the pair
// would be a symplectic Euler step: neutral in still water, but in a stream
// U, where both take the convection implicitly, it amplifies the waves
// running against the stream slower than it, by up to 1.005 a step at
// dt = 0.05 s, U = 1.566 m/s (the steady train behind a submerged cylinder
// then grew without bound). The pressure therefore takes the surface at the
// flow's own level n + theta, linearly extrapolated from the last step's rate
// (the predictor of partitioned schemes; Piperno, Farhat and Larrouturou,
// 1995): eta^n + theta dt (eta^n - eta^(n-1)) / dt_(n-1). A mode of small
// omega dt then damps about as under the monolithic Backward Euler step, and
// a standing wave under Crank-Nicolson keeps its amplitude. The prediction
// is explicit: in still water it holds for dt^2 g k < 4/3, k the shortest
// surface wave of the mesh (the lagged form for dt^2 g k < 4).
#include <algorithm>
#include <cmath>
#include <iostream>
#include <vector>

#include "fluvane/assembly/or_gauss.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/domain/model/freesmesh.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/keywords.h"
#include "ground/base/clock.h"
#include "ground/base/error.h"
#include "ground/linalg/matrix.h"

namespace fluvane {

namespace {

double Norm(const ReaVec& v)
{
  return v.Length() > 0 ? v.Norm() : 0.0;
}

// The value of largest magnitude, with its sign, starting from 1e-14.
void KeepLargest(double& largest, double value)
{
  if (std::abs(value) > std::abs(largest))
    largest = value;
}

}  // namespace

void FreeSMesh::ExplicitSteps(double smallestTau, double timeFactor, double step, double& e, int& m)
{
  e = 0.5 * smallestTau / timeFactor;
  if (e > step) {
    e = step;
    m = 1;
    return;
  }
  m = std::min(static_cast<int>(0.5 * step / e), 199) + 1;
}

void FreeSMesh::Solve(ReaVec& elevation, const ReaVec& u, const ReaVec& v, const ReaVec& w, const ReaVec& divergence,
                      const ReaVec& stabilisation, const ReaVec& own)
{
  if (elevation.Length() == 0)
    return;
  const RunState& run = StateOf(domain_);
  const double g = Norm(run.gravity);
  const double mean = std::max(Norm(run.meanVelocity), 1e-14);
  const double froude = std::abs(mean / std::sqrt(std::abs(g * charactLength_)));
  std::cout << "Gravity " << g << '\n' << std::flush;
  std::cout << "Froude  " << froude << '\n' << std::flush;
  if (run.speedRampFlag && froude < 0.05)
    return;
  const int n = nodes_.Count();
  for (int i = 1; i <= n; ++i) {
    const auto k = static_cast<std::uint32_t>(i);
    const auto d = static_cast<std::uint32_t>(domainNode_[i]);
    velocityU_[k] = u[d];
    velocityV_[k] = v[d];
    velocityW_[k] = w[d];
  }
  maxSpeed2_ = 0.0;
  const FluidDomain& domain = *domain_;
  for (std::uint32_t i = 1; i <= domain.Vx.Length(); ++i) {
    const double s = domain.Vx[i] * domain.Vx[i] + domain.Vy[i] * domain.Vy[i] + domain.Vz[i] * domain.Vz[i];
    maxSpeed2_ = std::max(maxSpeed2_, s);
  }
  CorrectFloatingLineVelocities(velocityU_, velocityV_, velocityW_);
  systemMatrix_->Zero();
  convectionMatrix_->Zero();
  stabilisedConvection_->Zero();
  tau_ = 0.0;
  lumpedMass_ = 0.0;
  massVelocity_ = 0.0;
  if (GiveElemType() == 2 && nnode_ == 3)
    AssembleTriangles();
  else
    AssembleGeneral();
  tau_ /= lumpedMass_;
  if (divergence.Length() > 0)
    for (int i = 1; i <= n; ++i)
      massVelocity_[static_cast<std::uint32_t>(i)] -= divergence[static_cast<std::uint32_t>(domainNode_[i])];
  if (stabilisation.Length() > 0)
    TakeStabilisationFlux(stabilisation, own, g * run.timeIncrement * timeRatio_);
  Integrate();
  for (int i = 1; i <= n; ++i)
    elevation[static_cast<std::uint32_t>(domainNode_[i])] = elevation_[static_cast<std::uint32_t>(i)];
}

void FreeSMesh::TakeStabilisationFlux(const ReaVec& stabilisation, const ReaVec& own, double gDt)
{
  for (int i = 1; i <= nodes_.Count(); ++i) {
    const auto k = static_cast<std::uint32_t>(i);
    const auto d = static_cast<std::uint32_t>(domainNode_[i]);
    const double relaxation = own[d] * gDt / lumpedMass_[k];
    const double share = relaxation > kExplicitRelaxation ? kExplicitRelaxation / relaxation : 1.0;
    massVelocity_[k] -= share * stabilisation[d];
  }
}

double FreeSMesh::ElementTau(double uMax, double vMax, const Elem& element) const
{
  const double speed2 = uMax * uMax + vMax * vMax;
  if (speed2 < 1e-6 * maxSpeed2_)
    return 0.5 * StateOf(domain_).timeIncrement;
  double hx = 0.0, hy = 0.0;
  const int corners = element.GiveNodeCount();
  for (int a = 1; a <= corners; ++a)
    for (int b = a + 1; b <= corners; ++b) {
      hx = std::max(hx, std::abs(element.Coordinate(a, 1) - element.Coordinate(b, 1)));
      hy = std::max(hy, std::abs(element.Coordinate(a, 2) - element.Coordinate(b, 2)));
    }
  return 0.5 * (std::abs(uMax * hx) + std::abs(vMax * hy)) / speed2;
}

void FreeSMesh::AddElement(const int* index, int n, const double* mass, const double* convection,
                           const double* streamline, double tau)
{
  for (int j = 0; j < n; ++j) {
    const auto J = static_cast<std::uint32_t>(index[j]);
    for (int k = 0; k < n; ++k) {
      const auto K = static_cast<std::uint32_t>(index[k]);
      const double m = mass[j * n + k], c = convection[j * n + k];
      lumpedMass_[J] += m;
      massVelocity_[J] += m * velocityW_[K];
      tau_[J] += tau * m;
      systemMatrix_->AddEntry(index[j] - 1, index[k] - 1, tau * streamline[j * n + k] + c);
      convectionMatrix_->AddEntry(index[j] - 1, index[k] - 1, c);
      stabilisedConvection_->AddEntry(index[j] - 1, index[k] - 1, tau * c);
    }
  }
}

void FreeSMesh::AssembleTriangles()
{
  int cursor = 0;
  while (const Elem* e = elements_.Next(cursor)) {
    int index[3];
    double x[3], y[3], u[3], v[3];
    double uMax = 1e-14, vMax = 1e-14;
    for (int a = 0; a < 3; ++a) {
      index[a] = localIndex_[e->GiveNodeNumber(a + 1, numberingIndex_)];
      x[a] = e->Coordinate(a + 1, 1);
      y[a] = e->Coordinate(a + 1, 2);
      u[a] = velocityU_[static_cast<std::uint32_t>(index[a])];
      v[a] = velocityV_[static_cast<std::uint32_t>(index[a])];
      KeepLargest(uMax, u[a]);
      KeepLargest(vMax, v[a]);
    }
    const double j11 = x[1] - x[0], j12 = y[1] - y[0], j21 = x[2] - x[0], j22 = y[2] - y[0];
    const double det = j11 * j22 - j12 * j21;
    const double area = det / 2.0;
    // G = J^-1 b with b = [[-1, 1, 0], [-1, 0, 1]].
    const double gx[3] = {(-j22 + j12) / det, j22 / det, -j12 / det};
    const double gy[3] = {(j21 - j11) / det, -j21 / det, j11 / det};
    double mass[9], ug[9], convection[9], streamline[9];
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) {
        mass[j * 3 + k] = j == k ? area / 6.0 : area / 12.0;
        ug[j * 3 + k] = u[j] * gx[k] + v[j] * gy[k];
      }
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) {
        double c = 0.0;
        for (int l = 0; l < 3; ++l)
          c += mass[j * 3 + l] * ug[l * 3 + k];
        convection[j * 3 + k] = c;
      }
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) {
        double s = 0.0;
        for (int l = 0; l < 3; ++l)
          s += ug[l * 3 + j] * convection[l * 3 + k];
        streamline[j * 3 + k] = s;
      }
    AddElement(index, 3, mass, convection, streamline, ElementTau(uMax, vMax, *e));
  }
}

void FreeSMesh::AssembleGeneral()
{
  const int s = StateOf(domain_).spaceDimension - 1;
  Matrix N[kMaxGaussPoints], DN[kMaxGaussPoints];
  double W[kMaxGaussPoints];
  const int points = GiveGaussRule(kind_, 2, N, DN, W);
  const int n = nnode_;
  Matrix x(n, s), velocity(n, s), jacobian(s, s), inverse(s, s), g(s, n), ug(n, n), nn(n, n), nnug(n, n);
  Matrix mass(n, n), convection(n, n), streamline(n, n);
  std::vector<int> index(static_cast<std::size_t>(n));
  int cursor = 0;
  while (const Elem* e = elements_.Next(cursor)) {
    double uMax = 1e-14, vMax = 1e-14;
    for (int a = 1; a <= n; ++a) {
      index[a - 1] = localIndex_[e->GiveNodeNumber(a, numberingIndex_)];
      const auto k = static_cast<std::uint32_t>(index[a - 1]);
      const double uv[2] = {velocityU_[k], velocityV_[k]};
      for (int c = 1; c <= s; ++c) {
        x(a, c) = e->Coordinate(a, c);
        velocity(a, c) = uv[c - 1];
      }
      KeepLargest(uMax, uv[0]);
      if (s > 1)
        KeepLargest(vMax, uv[1]);
    }
    mass = 0.0;
    convection = 0.0;
    streamline = 0.0;
    for (int p = 0; p < points; ++p) {
      jacobian.SetProduct(DN[p], x, 1.0);
      const double w = jacobian.Determinant() * W[p];
      inverse.Invert(jacobian, 1);
      g.SetProduct(inverse, DN[p], 1.0);
      ug.SetProduct(velocity, g, 1.0);
      nn.SetProductTrans(N[p], N[p], w);
      nnug.SetProduct(nn, ug, 1.0);
      mass += nn;
      convection += nnug;
      streamline.AddTransProduct(ug, nnug, 1.0);
    }
    double tau = ElementTau(uMax, vMax, *e);
    if (IsQuadratic(kind_) && tau != 0.5 * StateOf(domain_).timeIncrement)
      tau *= 0.5;
    AddElement(index.data(), n, mass.Data(), convection.Data(), streamline.Data(), tau);
  }
}

void FreeSMesh::CalcBeta(const ReaVec& u, const ReaVec& v, ReaVec& beta, const ReaVec& mean, int passes)
{
  if (passes == 0) {
    beta = 1.0;
    return;
  }
  const double gx = mean.Length() >= 1 ? mean[1] : 0.0, gy = mean.Length() >= 2 ? mean[2] : 0.0;
  const double threshold = passes == 1 ? 0.25 : 0.1;
  for (std::uint32_t i = 1; i <= beta.Length(); ++i) {
    const double c = (std::abs(gx - u[i]) + std::abs(gy - v[i])) / std::sqrt(gx * gx + gy * gy);
    if (!(c > threshold))
      beta[i] = 1.0;
    else if (c >= 0.5)
      beta[i] = 0.0;
    else
      beta[i] = passes == 1 ? 2.0 - 4.0 * c : 1.25 - 2.5 * c;
  }
  for (int pass = 0; pass < passes; ++pass)
    for (int r = 0; r < static_cast<int>(beta.Length()); ++r) {
      double low = 0.0, high = 0.0;
      pattern_->NeighbourMinMax(r, beta, low, high);
      if (beta.Data()[r] == high)
        beta.Data()[r] = std::max(0.0, high - (high - low) / 2.0);
    }
}

void FreeSMesh::Integrate()
{
  const RunState& run = StateOf(domain_);
  if (!solver_)
    solver_ = std::make_unique<Solver>(Solver::StabBiConjugateGradient, 1e-10, 1000, "Transpiration");
  const double dt = run.timeIncrement * timeRatio_;
  const double dts = dt * theta_;
  tau_.limit(maxTauRatio_ * dts, minTauRatio_ * dts);
  double e = dts;
  int m = 1;
  if (scheme_ == timescheme::ForwardEuler || scheme_ == timescheme::StabilisedFic ||
      scheme_ == timescheme::AdamsBashforth2)
    ExplicitSteps(tau_.Min(), timeFactor_, dt, e, m);
  else if (scheme_ == timescheme::CrankNicolson && run.startUpFlag)
    e = dt;
  if (stabilisationOrder_ == 0)
    beta_ = 0.0;
  else
    CalcBeta(velocityU_, velocityV_, beta_, run.meanVelocity, betaSmoothing_);
  const int n = nodes_.Count();
  for (int i = 0; i < n; ++i) {
    const double ml = lumpedMass_.Data()[i];
    *systemMatrix_->Diagonal(i) += ml / e + damping_.Data()[i] * ml;
  }
  const bool fourth = !run.startUpFlag && stabilisationOrder_ != 0;
  const ReaVec noWeights;
  for (int step = 1; step <= m; ++step) {
    previousRate_ = rate_;
    rate_ = massVelocity_;
    for (int i = 0; i < n; ++i)
      rate_.Data()[i] += lumpedMass_.Data()[i] * elevation_.Data()[i] / e;
    if (fourth) {
      convectionMatrix_->Multiply(elevation_, work_);
      work_ /= lumpedMass_;
      stabilisedConvection_->TransMultiply(work_, transposed_);
      transposed_ *= beta_;
      rate_ += transposed_;
    }
    for (int i = 0; i < n; ++i) {
      if (!fixedElevation_.Test0(i))
        continue;
      previousRate_.Data()[i] = 0.0;
      rate_.Data()[i] = elevation_.Data()[i];
      systemMatrix_->ZeroRow(i);
      *systemMatrix_->Diagonal(i) = 1.0;
    }
    const auto explicitRate = [this]() {
      systemMatrix_->MultiplySubtractFrom(elevation_, rate_);
      rate_ /= lumpedMass_;
    };
    switch (scheme_) {
      case timescheme::ForwardEuler:
        explicitRate();
        elevation_.AddScaled(rate_, e);
        break;
      case timescheme::BackwardEuler:
        solver_->SolveInPlace(rate_, elevation_, *systemMatrix_, 1, name_, noWeights);
        break;
      case timescheme::CrankNicolson:
        startElevation_ = elevation_;
        solver_->SolveInPlace(rate_, elevation_, *systemMatrix_, 1, name_, noWeights);
        if (!run.startUpFlag)
          elevation_.Extrapolate(startElevation_, theta_);
        break;
      case timescheme::StabilisedFic:
        explicitRate();
        elevation_.AddScaled(rate_, 2.0 / 3.0 * e);
        break;
      case timescheme::AdamsBashforth2:
        explicitRate();
        if (step == 1) {
          elevation_.AddScaled(rate_, e);
        } else {
          elevation_.AddScaled(rate_, 1.5 * e);
          elevation_.AddScaled(previousRate_, -0.5 * e);
        }
        break;
      default:
        FatalError("Free Surface integration scheme not implemented");
    }
    elevation_.limit(maxValue_, minValue_);
  }
}

void FluidDomain::SolveTranspiration()
{
  if (!EquationFlags[equation::Transpiration])
    return;
  TimeTable timer("Solving Transpiration");
  const RunState& run = State;
  const ReaVec start = Bt;
  const auto n = static_cast<std::uint32_t>(NodeCount);
  ReaVec u = Vx, v = Vy;
  if (EquationFlags[equation::MeshDeformation]) {
    u.SubScaled(Mx, InvDtTheta);
    v.SubScaled(My, InvDtTheta);
  }
  const bool three = run.spaceDimension == 3;
  const ReaVec zero = three ? ReaVec() : ReaVec(n, 0.0);
  ReaVec divergence;
  if (EquationFlags[equation::Pressure] != 0 && Dx) {
    divergence = ReaVec(n, 0.0);
    Dx->MultiplyAdd(Vx, divergence, 1.0);
    Dy->MultiplyAdd(Vy, divergence, 1.0);
    if (three)
      Dz->MultiplyAdd(Vz, divergence, 1.0);
  }
  int cursor = 0;
  while (Mesh* set = NextFreeSurfaceMesh(cursor)) {
    auto* surface = static_cast<FreeSMesh*>(set);
    if (three)
      surface->Solve(Bt, u, v, Vz, divergence, PressureFlux, PressureFluxOwn);
    else
      surface->Solve(Bt, u, zero, Vy, divergence, PressureFlux, PressureFluxOwn);
  }
  if (ControlIncrement > 0.0) {
    Warning(0, "FreeS Control_Increment = ", ControlIncrement);
    const double limit = run.convergenceNorms[12] * ControlIncrement;
    const double reference = run.referenceValues[12];
    for (std::uint32_t i = 1; i <= Bt.Length(); ++i) {
      const double q = std::abs(Bt[i] - start[i]) / reference;
      if (q > limit)
        Bt[i] = start[i] + (Bt[i] - start[i]) * limit / q;
    }
  }
  SurfaceRate = Bt;
  SurfaceRate.SubScaled(start, 1.0);
  SurfaceRate *= InvDt;
  HoldSurfacePressure(0.0);
}

void FluidDomain::HoldSurfacePressure(double lead)
{
  if (!EquationFlags[equation::Transpiration] || SurfaceRate.Length() == 0)
    return;
  const double gv = State.spaceDimension == 3 ? State.gravity[3] : State.gravity[2];
  for (int i = 1; i <= NodeCount; ++i) {
    if (!PsWork.Test(i))
      continue;
    const auto k = static_cast<std::uint32_t>(i);
    const double p = -gv * (Bt[k] + lead * SurfaceRate[k]);
    if (Pr.Length() > 0)
      Pr[k] = p;
    if (Prc.Length() > 0)
      Prc[k] = p;
  }
}

}  // namespace fluvane
