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

#include "fluvane/domain/equations/levelset.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/functions/runstate.h"
#include "ground/base/clock.h"
#include "ground/base/error.h"
#include "ground/base/heaplist.h"

namespace fluvane {

namespace {

// A node stored with two coordinates counts as lying at z = 0, so the loop over three components
// serves both dimensions.
double Coordinate(const Node& node, std::uint32_t c)
{
  return c <= node.Length() ? node[c] : 0.0;
}

// Node indexes 0..n-1, whose addresses are the heap's items.
IntVec Indexes(int n)
{
  // The heap keeps pointers into this array, so the vector must stay alive and unchanged as long
  // as its heap is in use.
  IntVec ids(n);
  for (int i = 0; i < n; ++i)
    ids.Data()[i] = i;
  return ids;
}

// The node of a local number, as FluidDomain::GiveNode(number, 0).
const Node& LocalNode(const LevelSetView& v, int number)
{
  const int g = number >= 1 && number <= v.localToGlobal->Length() ? (*v.localToGlobal)[number] : number;
  return *v.nodes.Get(g);
}

void CheckField(const ReaVec& phi, int n)
{
  if (static_cast<int>(phi.Length()) != n)
    FatalError("Wrong data found in SolveReinitialisation");
}

}  // namespace

void RedistancePseudoconcentration(const LevelSetView& v, ReaVec& psi, const ReaVec& previous, const BitVec& fixed,
                                   const BitVec& wall, BitVec& nearFront)
{
  RunState& run = v.run;
  const ReaVec& h = v.elementSize;
  const std::uint32_t n = psi.Length();
  if (n == 0)
    return;
  // A length of 0 asks for the geometric mean of the smallest and largest element size: 0.1 and
  // 0.4 give 0.2. The end of this function stores 0.1, which a later call then uses unless the run
  // state is reset.
  double epsilon = run.psedLength;
  if (epsilon == 0.0) {
    epsilon = std::sqrt(h.MinAbs() * h.MaxAbs());
    run.psedLength = epsilon;
  }
  ReaVec sign(n), step(n), residual(n), gx(n), gy(n), gz(n, 0.0), laplacian(n);
  // The smoothed sign is taken from the field on entry and stays fixed during the sweeps. It is
  // small near the front, so the eikonal term hardly moves it: epsilon 0.2 and psi = 0.15 give
  // 0.15 / 0.25 = 0.6.
  for (std::uint32_t i = 1; i <= n; ++i) {
    sign[i] = psi[i] / std::sqrt(psi[i] * psi[i] + epsilon * epsilon);
    step[i] = wall.Test(static_cast<int>(i)) ? 0.0 : 0.1 * h[i];
  }
  const bool three = run.spaceDimension == 3;
  double r0 = 0.0;
  for (int sweep = 0; sweep < 20; ++sweep) {
    v.gradient[0]->Multiply(psi, gx);
    v.gradient[1]->Multiply(psi, gy);
    if (three)
      v.gradient[2]->Multiply(psi, gz);
    v.laplacian->Multiply(psi, laplacian);
    double m = 0.0;
    for (std::uint32_t i = 1; i <= n; ++i) {
      const double w = v.invLumpedMass[i];
      // The gradients are not yet divided by the nodal volume, so its inverse enters squared under
      // the root.
      const double g = std::sqrt(w * w * (gx[i] * gx[i] + gy[i] * gy[i] + gz[i] * gz[i])) - 1.0;
      residual[i] = sign[i] * g + 0.5 * h[i] * w * laplacian[i];
      m = std::max(m, std::abs(residual[i]));
    }
    if (sweep == 0)
      r0 = m;
    // Tested before the update, so a sweep that meets the stop leaves psi as measured. r0 is the
    // largest residual so far: with r0 = 0.5 the sweeps end once m is below 0.05. Wall nodes count
    // in m although they do not move.
    if (r0 / m > 10.0)
      break;
    psi.SubProduct(step, residual);
    r0 = std::max(r0, m);
  }
  // Fixed nodes move with the sweeps and are reset only here, so a fixed wall node also ends at
  // its previous value.
  for (std::uint32_t i = 1; i <= n; ++i)
    if (fixed.Test(static_cast<int>(i)))
      psi[i] = previous[i];
  run.psedLength = 0.1;
  nearFront.Resize(n);
  nearFront = 0;
  for (std::uint32_t i = 1; i <= n; ++i)
    if (std::abs(psi[i]) < 0.1)
      nearFront.Set(static_cast<int>(i));
}

// Each round measures the volume error, shares it out where phi departs from previous and clips at
// the bounds. What clipping holds back is left to the next round, so limit must allow several
// rounds when a bound is active.
int CorrectVolumeConservation(const LevelSetView& v, const ReaVec& previous, ReaVec& phi, double upper, double lower,
                              double tolerance, int limit)
{
  const ReaVec* const* velocity = v.velocity;
  if (velocity[0]->Length() == 0 || velocity[1]->Length() == 0 || velocity[2]->Length() == 0)
    return -1;
  const std::uint32_t n = phi.Length();
  ReaVec q(n, 0.0), work(n);
  const SparseMatrix* const* gradient = v.gradient;
  // By parts, D plus its transpose leaves the boundary terms, so the sum of phi (D + D^T) u is the
  // flux. It uses phi as it was on entry and is not renewed between rounds.
  for (int k = 0; k < v.run.spaceDimension; ++k) {
    gradient[k]->MultiplyAddTo(*velocity[k], q);
    gradient[k]->TransMultiply(*velocity[k], work);
    q.Add(work);
  }
  q *= phi;
  const double flux = v.dtTheta * q.Sum();
  const double w0 = ReaVec::Dot(v.lumpedMass, previous);
  for (int round = 0; round <= limit; ++round) {
    const double w = ReaVec::Dot(v.lumpedMass, phi);
    const double scale = std::max({std::abs(w), std::abs(w0), 1e-14});
    const double e = w - w0 - flux;
    if (scale * tolerance > std::abs(e))
      return 0;
    for (std::uint32_t i = 1; i <= n; ++i)
      q[i] = std::abs(phi[i] - previous[i]);
    v.mass->Multiply(q, work);
    double total = 0.0;
    for (std::uint32_t i = 1; i <= n; ++i) {
      work[i] = std::abs(phi[i] * work[i]);
      total += work[i];
    }
    // With phi equal to previous there are no weights to share the error by. Leaving here avoids
    // the division and keeps phi as it is.
    if (total < 1e-300)
      return -1;
    // Moving node i by work a / M_L changes the volume by work a, and these parts add up to e.
    // Shares 1 and 3 with e = 2 give a = 0.5 and the parts 0.5 and 1.5.
    const double a = e / total;
    for (std::uint32_t i = 1; i <= n; ++i) {
      // Too much volume lowers phi, too little raises it. A node already at or past the bound it
      // would move towards is left alone, not pulled back to it.
      if (a > 0.0 && phi[i] > lower)
        phi[i] = std::max(phi[i] - work[i] * v.invLumpedMass[i] * a, lower);
      else if (a <= 0.0 && phi[i] < upper)
        phi[i] = std::min(phi[i] - work[i] * v.invLumpedMass[i] * a, upper);
    }
  }
  return -1;
}

// Marches outwards layer by layer. The seeds are negative nodes next to the zero level and keep
// their values; a node reached later is computed from the layer just behind it. Without a seed phi
// stays unchanged.
void SolveReinitialisation(const LevelSetView& v, ReaVec& phi)
{
  TimeTable timer("Reinitialising Field");
  const SparseMatrixStruct* graph = v.pattern;
  const int n = v.nodeCount;
  CheckField(phi, n);
  IntVec level(n, -1);
  IntVec ids = Indexes(n);
  std::vector<double> direction(3 * static_cast<std::size_t>(n), 0.0);
  HeapList heap(n);
  double* f = phi.Data();
  for (int i = 0; i < n; ++i) {
    if (!(f[i] < 0.0))
      continue;
    const int* row = graph->RowColumns(i);
    // The product is below 1e-14 for a neighbour of the other sign or at zero, and also for two
    // tiny values of the same sign.
    for (int a = 0; a < graph->RowLength(i); ++a)
      if (row[a] != i && f[row[a]] * f[i] < 1e-14) {
        level.Data()[i] = 0;
        // The seeds share the direction (0, 1, 0), and averaging equal directions returns the same
        // one, so the distance is measured along y.
        direction[3 * i + 1] = 1.0;
        heap.Append(&ids.Data()[i], 0.0);
        break;
      }
  }
  while (heap.Count() > 0) {
    const int o = *static_cast<const int*>(heap.Top());
    const int layer = level.Data()[o];
    const int* row = graph->RowColumns(o);
    for (int a = 0; a < graph->RowLength(o); ++a) {
      const int t = row[a];
      if (level.Data()[t] != -1)
        continue;
      // Marking the node before its value is computed lets it enter the heap only once; -1 means
      // not yet reached.
      level.Data()[t] = layer + 1;
      heap.Append(&ids.Data()[t], layer + 1);
      const Node& xt = LocalNode(v, t + 1);
      double weight = 0.0, value = 0.0, nx = 0.0, ny = 0.0, nz = 0.0;
      const int* around = graph->RowColumns(t);
      for (int b = 0; b < graph->RowLength(t); ++b) {
        const int g = around[b];
        // Nodes of t's own layer may still hold old values, so only the layer behind contributes.
        if (level.Data()[g] != layer)
          continue;
        const Node& xg = LocalNode(v, g + 1);
        const double* ng = &direction[3 * g];
        double s = 0.0;
        for (std::uint32_t c = 1; c <= 3; ++c)
          s += (Coordinate(xt, c) - Coordinate(xg, c)) * ng[c - 1];
        // s is the signed step from g to t along g's direction, and its size is the weight, so a
        // neighbour directly sideways counts nothing. From f = -0.125, a step of 0.125 along the
        // direction gives 0, against it -0.25.
        const double w = std::abs(s);
        weight += w;
        value += w * (f[g] + s);
        nx += w * ng[0];
        ny += w * ng[1];
        nz += w * ng[2];
      }
      // When the steps are all sideways, t keeps its old value and a zero direction, and so passes
      // no weight to the next layer.
      if (weight > 1e-14) {
        f[t] = value / weight;
        direction[3 * t] = nx / weight;
        direction[3 * t + 1] = ny / weight;
        direction[3 * t + 2] = nz / weight;
      }
    }
    // Pop relies on o still being on top; the nodes appended meanwhile carry the larger key layer
    // + 1.
    heap.Pop();
  }
}

void ReinitialiseField(const LevelSetView& v, ReaVec& phi, IntVec& level, const ReinitialisedFields& out)
{
  TimeTable timer("Reinitialising Field");
  const SparseMatrixStruct* graph = v.pattern;
  const int n = v.nodeCount;
  CheckField(phi, n);
  level.Resize(n);
  level = 0;
  // Level 0 is a real layer here, so reached nodes need a marker of their own.
  IntVec visited(n, 0);
  IntVec ids = Indexes(n);
  HeapList heap(n);
  double* f = phi.Data();
  for (int i = 0; i < n; ++i) {
    if (!(f[i] > 0.0) || visited.Data()[i])
      continue;
    const int* row = graph->RowColumns(i);
    for (int a = 0; a < graph->RowLength(i); ++a)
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
    const int* row = graph->RowColumns(w);
    for (int a = 0; a < graph->RowLength(w); ++a) {
      const int t = row[a];
      if (visited.Data()[t])
        continue;
      const double h = v.elementSize.Data()[t];
      // The level must be chosen before the next line overwrites f[t], since both read the side
      // from the old value.
      const int l = f[t] >= 0.0 ? layer - 1 : layer + 1;
      f[t] = f[t] >= 0.0 ? f[w] - h : f[w] + h;
      level.Data()[t] = l;
      visited.Data()[t] = 1;
      heap.Append(&ids.Data()[t], std::abs(l));
    }
    heap.Pop();
  }
  // phi is read until it is copied to out.phi, so it must not share storage with gx, gy or norm.
  v.gradient[0]->Multiply(phi, out.gx);
  v.gradient[1]->Multiply(phi, out.gy);
  out.gx *= v.invLumpedMass;
  out.gy *= v.invLumpedMass;
  for (std::uint32_t i = 1; i <= phi.Length(); ++i)
    out.norm[i] = std::hypot(out.gx[i], out.gy[i]);
  out.phi = phi;
  out.size = v.elementSize;
}

// The nodal volume is not divided out: it cancels in the unit normal, but the result stays
// integrated over the node's volume and is not a pointwise curvature.
void CalcCurvature(const LevelSetView& v, const ReaVec& phi, ReaVec& curvature)
{
  const std::uint32_t n = phi.Length();
  if (curvature.Length() == 0)
    curvature.Resize(n, 0.0);
  ReaVec gx(n), gy(n), gz(n, 0.0);
  const bool three = v.run.spaceDimension == 3;
  const SparseMatrix *Dx = v.gradient[0], *Dy = v.gradient[1], *Dz = v.gradient[2];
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
  // Multiply sets the result and the later calls add to it, so the x term must come first.
  Dx->Multiply(gx, curvature);
  Dy->MultiplyAddTo(gy, curvature);
  if (three)
    Dz->MultiplyAddTo(gz, curvature);
}

// The domain's level-set operations over its own pattern, nodes, matrices
// and fields.
namespace {

// The view points into d and must not outlive it. DtTheta is copied, while State is a reference,
// which is how the smoothing length gets back to the domain.
LevelSetView LevelSetOf(FluidDomain& d)
{
  return {d.NodeCount,
          d.Structure.get(),
          d.Nodes,
          d.LocalToGlobal,
          {d.Dx.get(), d.Dy.get(), d.Dz.get()},
          d.MassMatrix.get(),
          d.LaplacianMatrix.get(),
          d.LumpedMass,
          d.InvLumpedMass,
          d.ElementSize,
          {&d.Vx, &d.Vy, &d.Vz},
          d.DtTheta,
          d.State};
}

}  // namespace

void FluidDomain::RedistancePseudoconcentration()
{
  fluvane::RedistancePseudoconcentration(LevelSetOf(*this), Ps, Ps_, FixedPs, WallNodes, PsWork);
}

int FluidDomain::CorrectVolumeConservation(const ReaVec& previous, ReaVec& phi, double upper, double lower,
                                           double tolerance, int limit)
{
  return fluvane::CorrectVolumeConservation(LevelSetOf(*this), previous, phi, upper, lower, tolerance, limit);
}

void FluidDomain::SolveReinitialisation(ReaVec& phi)
{
  fluvane::SolveReinitialisation(LevelSetOf(*this), phi);
}

void FluidDomain::ReinitialiseField(ReaVec& phi, IntVec& level)
{
  // Overwrites five work vectors of the domain, so phi must not be WorkX, WorkY or Work1.
  fluvane::ReinitialiseField(LevelSetOf(*this), phi, level, {WorkX, WorkY, Work1, Work2, Work3});
}

int FluidDomain::CalcCurvature(const ReaVec& phi)
{
  fluvane::CalcCurvature(LevelSetOf(*this), phi, Curvature);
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
  // Rows are replaced only after the assembly and the pressure term, which would otherwise add to
  // them again. A fixed node takes precedence over a fixed gradient.
  for (int i = 1; i <= NodeCount; ++i) {
    const int r = i - 1;
    const auto k = static_cast<std::uint32_t>(i);
    if (fixed.Test(i)) {
      // The prescribed value comes from previous, not from x: the row reads x[k] = previous[k].
      Work1[k] = previous[k];
      SystemMatrix->ZeroRow(r);
      *SystemMatrix->Diagonal(r) = 1.0;
    } else if (!FixedGradientVariables.IsFree(i)) {
      const ReaVec& s = *FixedGradientVariables.Get(i);
      Work1[k] = 0.0;
      SystemMatrix->ZeroRow(r);
      // The row becomes the sum of s[c] times the gradient rows; s = (0, 1) leaves the y row
      // alone, a zero y derivative.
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
  // The floor keeps the energy positive where the solution is zero or undershoots.
  EN.LimitMin(1e-14);
}

}  // namespace fluvane
