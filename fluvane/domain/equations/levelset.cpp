// Level-set fields of the fluid domain: redistancing of the
// pseudoconcentration, volume conservation, front reinitialisations and the
// curvature.
//
// Transport: the pseudoconcentration psi (and the energy e, whose
// right-hand side loses C(u) p) is carried by the velocity without
// diffusion, [M/(theta dt) + C(u) + tau S(u)] psi = M psi^n/(theta dt) + tau g
// (the transport step, PS_AdvecStab / EN_AdvecStab); fixed-gradient nodes
// take the row s . grad psi = 0 instead.
//
// Redistancing: up to 20 pseudo-time sweeps of the eikonal equation
// (Sussman, Smereka and Osher, 1994),
//
//   psi <- psi - 0.1 h [S_eps(psi) (|grad psi| - 1) + h/2 M_L^-1 L psi],
//   S_eps(psi) = psi / sqrt(psi^2 + eps^2),
//
// with nodal gradients M_L^-1 D psi, a Laplacian damping term, wall nodes
// held, and a stop once the largest residual has fallen tenfold.
//
// Volume conservation: the lumped volume int psi is driven back to its
// previous value plus theta dt times the flux through the boundary by
// corrections proportional to |psi| M |psi - psi^n|, bounded by the
// field's limits. Curvature: kappa = D . (grad psi / |grad psi|).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "fluvane/base/error.h"
#include "fluvane/base/heaplist.h"
#include "fluvane/base/clock.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/functions/runstate.h"

namespace fluvane {

namespace {

double Coordinate(const Node& node, std::uint32_t c)
{
  return c <= node.Length() ? node[c] : 0.0;
}

// Node indexes 0..n-1, whose addresses are the heap's items.
IntVec Indexes(int n)
{
  IntVec ids(n);
  for (int i = 0; i < n; ++i)
    ids.Data()[i] = i;
  return ids;
}

void CheckField(const ReaVec& phi, int n)
{
  if (static_cast<int>(phi.Length()) != n)
    FatalError("Wrong data found in SolveReinitialisation");
}

}  // namespace

void FluidDomain::RedistancePseudoconcentration()
{
  RunState& run = State;
  const std::uint32_t n = Ps.Length();
  if (n == 0)
    return;
  double epsilon = run.psedLength;
  if (epsilon == 0.0) {
    epsilon = std::sqrt(ElementSize.MinAbs() * ElementSize.MaxAbs());
    run.psedLength = epsilon;
  }
  ReaVec sign(n), step(n), residual(n), gx(n), gy(n), gz(n, 0.0), laplacian(n);
  for (std::uint32_t i = 1; i <= n; ++i) {
    sign[i] = Ps[i] / std::sqrt(Ps[i] * Ps[i] + epsilon * epsilon);
    step[i] = WallNodes.Test(static_cast<int>(i)) ? 0.0 : 0.1 * ElementSize[i];
  }
  const bool three = run.spaceDimension == 3;
  double r0 = 0.0;
  for (int sweep = 0; sweep < 20; ++sweep) {
    Dx->Multiply(Ps, gx);
    Dy->Multiply(Ps, gy);
    if (three)
      Dz->Multiply(Ps, gz);
    LaplacianMatrix->Multiply(Ps, laplacian);
    double m = 0.0;
    for (std::uint32_t i = 1; i <= n; ++i) {
      const double v = InvLumpedMass[i];
      const double g = std::sqrt(v * v * (gx[i] * gx[i] + gy[i] * gy[i] + gz[i] * gz[i])) - 1.0;
      residual[i] = sign[i] * g + 0.5 * ElementSize[i] * v * laplacian[i];
      m = std::max(m, std::abs(residual[i]));
    }
    if (sweep == 0)
      r0 = m;
    if (r0 / m > 10.0)
      break;
    Ps.SubProduct(step, residual);
    r0 = std::max(r0, m);
  }
  for (std::uint32_t i = 1; i <= n; ++i)
    if (FixedPs.Test(static_cast<int>(i)))
      Ps[i] = Ps_[i];
  run.psedLength = 0.1;
  PsWork.Resize(n);
  PsWork = 0;
  for (std::uint32_t i = 1; i <= n; ++i)
    if (std::abs(Ps[i]) < 0.1)
      PsWork.Set(static_cast<int>(i));
}

int FluidDomain::CorrectVolumeConservation(const ReaVec& previous, ReaVec& phi, double upper, double lower,
                                           double tolerance, int limit)
{
  if (Vx.Length() == 0 || Vy.Length() == 0 || Vz.Length() == 0)
    return -1;
  const std::uint32_t n = phi.Length();
  ReaVec q(n, 0.0), work(n);
  const ReaVec* velocity[3] = {&Vx, &Vy, &Vz};
  const SystemSparseMatrix* gradient[3] = {Dx.get(), Dy.get(), Dz.get()};
  for (int k = 0; k < State.spaceDimension; ++k) {
    gradient[k]->MultiplyAddTo(*velocity[k], q);
    gradient[k]->TransMultiply(*velocity[k], work);
    q.Add(work);
  }
  q *= phi;
  const double flux = DtTheta * q.Sum();
  const double w0 = ReaVec::Dot(LumpedMass, previous);
  for (int round = 0; round <= limit; ++round) {
    const double w = ReaVec::Dot(LumpedMass, phi);
    const double scale = std::max({std::abs(w), std::abs(w0), 1e-14});
    const double e = w - w0 - flux;
    if (scale * tolerance > std::abs(e))
      return 0;
    for (std::uint32_t i = 1; i <= n; ++i)
      q[i] = std::abs(phi[i] - previous[i]);
    MassMatrix->Multiply(q, work);
    double total = 0.0;
    for (std::uint32_t i = 1; i <= n; ++i) {
      work[i] = std::abs(phi[i] * work[i]);
      total += work[i];
    }
    if (total < 1e-300)
      return -1;
    const double a = e / total;
    for (std::uint32_t i = 1; i <= n; ++i) {
      if (a > 0.0 && phi[i] > lower)
        phi[i] = std::max(phi[i] - work[i] * InvLumpedMass[i] * a, lower);
      else if (a <= 0.0 && phi[i] < upper)
        phi[i] = std::min(phi[i] - work[i] * InvLumpedMass[i] * a, upper);
    }
  }
  return -1;
}

void FluidDomain::SolveReinitialisation(ReaVec& phi)
{
  TimeTable timer("Reinitialising Field");
  const int n = NodeCount;
  CheckField(phi, n);
  IntVec level(n, -1);
  IntVec ids = Indexes(n);
  std::vector<double> direction(3 * static_cast<std::size_t>(n), 0.0);
  HeapList heap(n);
  double* f = phi.Data();
  for (int i = 0; i < n; ++i) {
    if (!(f[i] < 0.0))
      continue;
    const int* row = Structure->RowColumns(i);
    for (int a = 0; a < Structure->RowLength(i); ++a)
      if (row[a] != i && f[row[a]] * f[i] < 1e-14) {
        level.Data()[i] = 0;
        direction[3 * i + 1] = 1.0;
        heap.Append(&ids.Data()[i], 0.0);
        break;
      }
  }
  while (heap.Count() > 0) {
    const int o = *static_cast<const int*>(heap.Top());
    const int layer = level.Data()[o];
    const int* row = Structure->RowColumns(o);
    for (int a = 0; a < Structure->RowLength(o); ++a) {
      const int v = row[a];
      if (level.Data()[v] != -1)
        continue;
      level.Data()[v] = layer + 1;
      heap.Append(&ids.Data()[v], layer + 1);
      const Node& xv = *GiveNode(v + 1, 0);
      double weight = 0.0, value = 0.0, nx = 0.0, ny = 0.0, nz = 0.0;
      const int* around = Structure->RowColumns(v);
      for (int b = 0; b < Structure->RowLength(v); ++b) {
        const int g = around[b];
        if (level.Data()[g] != layer)
          continue;
        const Node& xg = *GiveNode(g + 1, 0);
        const double* ng = &direction[3 * g];
        double s = 0.0;
        for (std::uint32_t c = 1; c <= 3; ++c)
          s += (Coordinate(xv, c) - Coordinate(xg, c)) * ng[c - 1];
        const double w = std::abs(s);
        weight += w;
        value += w * (f[g] + s);
        nx += w * ng[0];
        ny += w * ng[1];
        nz += w * ng[2];
      }
      if (weight > 1e-14) {
        f[v] = value / weight;
        direction[3 * v] = nx / weight;
        direction[3 * v + 1] = ny / weight;
        direction[3 * v + 2] = nz / weight;
      }
    }
    heap.Pop();
  }
}

void FluidDomain::ReinitialiseField(ReaVec& phi, IntVec& level)
{
  TimeTable timer("Reinitialising Field");
  const int n = NodeCount;
  CheckField(phi, n);
  level.Resize(n);
  level = 0;
  IntVec visited(n, 0);
  IntVec ids = Indexes(n);
  HeapList heap(n);
  double* f = phi.Data();
  for (int i = 0; i < n; ++i) {
    if (!(f[i] > 0.0) || visited.Data()[i])
      continue;
    const int* row = Structure->RowColumns(i);
    for (int a = 0; a < Structure->RowLength(i); ++a)
      if (f[row[a]] * f[i] < 0.0) {
        f[row[a]] = 0.0;
        visited.Data()[i] = 1;
        heap.Append(&ids.Data()[i], 0.0);
        break;
      }
  }
  while (heap.Count() > 0) {
    const int w = *static_cast<const int*>(heap.Top());
    const int layer = level.Data()[w];
    const int* row = Structure->RowColumns(w);
    for (int a = 0; a < Structure->RowLength(w); ++a) {
      const int v = row[a];
      if (visited.Data()[v])
        continue;
      const double h = ElementSize.Data()[v];
      const int l = f[v] >= 0.0 ? layer - 1 : layer + 1;
      f[v] = f[v] >= 0.0 ? f[w] - h : f[w] + h;
      level.Data()[v] = l;
      visited.Data()[v] = 1;
      heap.Append(&ids.Data()[v], std::abs(l));
    }
    heap.Pop();
  }
  Dx->Multiply(phi, WorkX);
  Dy->Multiply(phi, WorkY);
  WorkX *= InvLumpedMass;
  WorkY *= InvLumpedMass;
  for (std::uint32_t i = 1; i <= phi.Length(); ++i)
    Work1[i] = std::hypot(WorkX[i], WorkY[i]);
  Work2 = phi;
  Work3 = ElementSize;
}

int FluidDomain::CalcCurvature(const ReaVec& phi)
{
  const std::uint32_t n = phi.Length();
  if (Curvature.Length() == 0)
    Curvature.Resize(n, 0.0);
  ReaVec gx(n), gy(n), gz(n, 0.0);
  const bool three = State.spaceDimension == 3;
  Dx->Multiply(phi, gx);
  Dy->Multiply(phi, gy);
  if (three)
    Dz->Multiply(phi, gz);
  for (std::uint32_t i = 1; i <= n; ++i) {
    const double g = std::sqrt(gx[i] * gx[i] + gy[i] * gy[i] + gz[i] * gz[i]);
    const double inverse = g < 1e-14 ? 0.0 : 1.0 / g;
    gx[i] *= inverse;
    gy[i] *= inverse;
    gz[i] *= inverse;
  }
  Dx->Multiply(gx, Curvature);
  Dy->MultiplyAddTo(gy, Curvature);
  if (three)
    Dz->MultiplyAddTo(gz, Curvature);
  return 1;
}

void FluidDomain::SolveLevelTransport(ReaVec& x, const ReaVec& previous, const BitVec& fixed, int type, bool energy,
                                      const char* text)
{
  TimeTable timer(text);
  SetupTransport(x, previous, EmptyReaVec, EmptyReaVec, EmptyReaVec, Work1, type);
  if (energy)
    ConvectiveA->MultiplySubtractFrom(Pr, Work1);
  const SystemSparseMatrix* gradient[3] = {Dx.get(), Dy.get(), Dz.get()};
  for (int i = 1; i <= NodeCount; ++i) {
    const int r = i - 1;
    const auto k = static_cast<std::uint32_t>(i);
    if (fixed.Test(i)) {
      Work1[k] = previous[k];
      SystemMatrix->ZeroRow(r);
      *SystemMatrix->Diagonal(r) = 1.0;
    } else if (!FixedGradientVariables.IsFree(i)) {
      const ReaVec& s = *FixedGradientVariables.Get(i);
      Work1[k] = 0.0;
      SystemMatrix->ZeroRow(r);
      for (std::uint32_t c = 1; c <= 3 && c <= s.Length(); ++c) {
        const SystemSparseMatrix& d = *gradient[c - 1];
        for (int p = 0; p < d.RowLength(r); ++p)
          SystemMatrix->AddEntry(r, d.RowColumns(r)[p], s[c] * d.RowValues(r)[p]);
      }
    }
  }
  ConvectionDiffusionSolver->SolveInPlace(Work1, x, *SystemMatrix, 1, text, EmptyReaVec);
}

void FluidDomain::SolvePseudoconcentration()
{
  SolveLevelTransport(Ps, Ps_, FixedPs, PSAdvecStab, false, "Solving Pseudoconcentration");
}

void FluidDomain::SolveEnergy()
{
  SolveLevelTransport(EN, EN_, FixedEN, ENAdvecStab, true, "Solving Energy");
  EN.LimitMin(1e-14);
}

}  // namespace fluvane
