// Segregated momentum step: one system matrix for the three velocity
// components, one right-hand side each, and the component solves with the
// velocity conditions folded into a working copy of the matrix.
//
// Each component c solves, with the nodal operator matrices of the domain,
//
//   [M/(theta dt) + C(u) + K(nu) + tauV S(u)] u_c = M u_c^n/(theta dt) + M f_c + s_c - D_c p + tauV g_c + w_c
//
//   M        consistent mass matrix; theta = 1/2 for Crank-Nicolson after
//            the start-up, else 1
//   C(u)     convection, int N_a (u . grad N_b), u relative to the mesh when
//            the mesh deforms
//   K(nu)    Laplacian in flux form, the mean 0.5 (nu_i + nu_j) on each
//            pair, nu = laminar + eddy viscosity
//   S(u)     streamline term, int (u . grad N_a)(u . grad N_b)
//   s_c      the rest of the viscous stress where nu varies:
//            div(nu (grad u + grad u^T)) = div(nu grad u) + s + nu grad(div u),
//            s_c = grad nu . du/dx_c, as the element integrals of
//            nu_T (grad u^T - (div u) I) : grad N_a over the last iterate of
//            u (explicit, as segregated finite-volume solvers take it;
//            Ferziger & Peric 2002), nu_T the element's harmonic mean; nu
//            grad(div u) is left out. s is 0 for a uniform viscosity and in a
//            parallel flow
//   f_c      volume force: acceleration plus buoyancy, -beta g_c
//            (Boussinesq, with the temperature equation) or
//            (rho - rho_ref)/rho g_c
//   D_c p    pressure gradient; left out with split pressure, which the
//            pressure step projects
//   w_c      wall-law tractions of the body sets
//
// Stabilisation (NS_AdvecStab): 2nd order keeps the streamline diffusion
// tauV S(u) alone; 4th order adds back its projection onto the finite
// element space, g = C^T M_L^-1 C u_c, so that only the orthogonal subscale
// is damped (Codina, 2000); "auto" keeps the projection where the field is
// smooth, weighted by 1.5 - 5 |(m - u)/(m + u)| clipped to [0, 1], m the
// mass-weighted local mean. The nodal time tauV = 1 / (4 nu / h^2 + 1 / tau),
// tau = h / (2 |u|) of the convection matrices (Codina, 2002), is clamped to
// [TauVMin, TauVMax].
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "fluvane/assembly/elementkernel.h"
#include "fluvane/domain/equations/momentum.h"
#include "fluvane/domain/model/bodymesh.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/domain/model/fluidmesh.h"
#include "fluvane/domain/model/integrate.h"
#include "fluvane/domain/model/soliddomain.h"
#include "fluvane/domain/model/totaldomain.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/keywords.h"
#include "ground/base/bitvec.h"
#include "ground/base/clock.h"
#include "ground/base/error.h"
#include "ground/base/reavec.h"
#include "ground/base/threads.h"
#include "ground/linalg/matrix.h"

namespace fluvane {

namespace {

const char* const kVelocityNames[3] = {"Fluid Velocity X", "Fluid Velocity Y", "Fluid Velocity Z"};

// The local frame as plain rows r[0..2][0..2].
void LocalFrame(double (&r)[3][3], const double* d, int dimension)
{
  if (dimension == 2) {
    const double row[3][3] = {{d[0], d[1], 0.0}, {-d[1], d[0], 0.0}, {0.0, 0.0, 0.0}};
    std::copy(&row[0][0], &row[0][0] + 9, &r[0][0]);
    return;
  }
  r[0][0] = d[0], r[0][1] = d[1], r[0][2] = d[2];
  if (std::fabs(d[0]) > 0.9) {
    const double s = std::sqrt(d[0] * d[0] + d[1] * d[1]);
    r[1][0] = -d[1] / s, r[1][1] = d[0] / s, r[1][2] = 0.0;
    r[2][0] = -d[2] * d[0], r[2][1] = -d[2] * d[1], r[2][2] = d[0] * d[0] + d[1] * d[1];
  } else {
    const double s = std::sqrt(d[1] * d[1] + d[2] * d[2]);
    r[1][0] = 0.0, r[1][1] = -d[2] / s, r[1][2] = d[1] / s;
    r[2][0] = d[1] * d[1] + d[2] * d[2], r[2][1] = -d[1] * d[0], r[2][2] = -d[2] * d[0];
  }
  const double norm = std::sqrt(r[2][0] * r[2][0] + r[2][1] * r[2][1] + r[2][2] * r[2][2]);
  for (double& x : r[2])
    x /= norm;
}

// The node's local frame: the direction d of its condition, the frame's
// rows r and the velocity u at the node.
struct NodeFrame {
  double d[3], r[3][3], u[3];
};

// Row i of component k at a node of prescribed normal velocity u_n: the
// node's velocity first takes u_n; the row keeps the tangential projection
// P = r_2 r_2^T + r_3 r_3^T of the equations, its diagonal restoring u_n
// along the normal. Returns the row's right-hand side.
double FoldNormalRow(const MomentumView& v, int k, int i, NodeFrame& f, double un)
{
  const int dimension = v.dimension;
  ReaVec* const* u = v.velocity;
  ReaVec* const* b = v.rhs;
  double(&r)[3][3] = f.r;
  double* ui = f.u;
  const double delta = un - (f.d[0] * ui[0] + f.d[1] * ui[1] + f.d[2] * ui[2]);
  for (int e = 0; e < dimension; ++e)
    u[e]->Data()[i] = ui[e] += delta * f.d[e];
  const auto P = [&](int a, int e) { return r[1][a] * r[1][e] + r[2][a] * r[2][e]; };
  const double diagonal = v.momentum->ScaleRowOffDiagonal(i, P(k, k));
  double sum = 0.0, along = un;
  for (int e = 0; e < dimension; ++e)
    if (e != k) {
      sum += P(k, e) * (b[e]->Data()[i] - v.system->RowProduct(i, *u[e]));
      along -= r[0][e] * ui[e];
    }
  return P(k, k) * b[k]->Data()[i] + sum + diagonal * r[0][k] * along;
}

// Row i of component k at a node moving along a line e = r_1: the node's
// velocity first becomes (u . e) e; the row keeps the projection e e^T of
// the equations, its diagonal removing the components across the line.
// Returns the row's right-hand side.
double FoldLineRow(const MomentumView& v, int k, int i, NodeFrame& f)
{
  const int dimension = v.dimension;
  ReaVec* const* u = v.velocity;
  ReaVec* const* b = v.rhs;
  double(&r)[3][3] = f.r;
  double* ui = f.u;
  const double m = f.d[0] * ui[0] + f.d[1] * ui[1] + f.d[2] * ui[2];
  for (int e = 0; e < dimension; ++e)
    u[e]->Data()[i] = ui[e] = m * f.d[e];
  const double diagonal = v.momentum->ScaleRowOffDiagonal(i, r[0][k] * r[0][k]);
  double sum = 0.0, across = 0.0;
  for (int e = 0; e < dimension; ++e)
    if (e != k)
      sum += r[0][k] * r[0][e] * (b[e]->Data()[i] - v.system->RowProduct(i, *u[e]));
  for (int j = 1; j < 3; ++j) {
    double s = 0.0;
    for (int e = 0; e < dimension; ++e)
      if (e != k)
        s += r[j][e] * ui[e];
    across += r[j][k] * s;
  }
  return r[0][k] * r[0][k] * b[k]->Data()[i] + sum - diagonal * across;
}

// Gauss-Seidel updates of the free components at node i; a component whose
// change relative to the largest value s so far is below e marks the node
// converged. Returns the largest relative change of the others.
double SweepNode(const MomentumView& v, int i, double e, double& s)
{
  double largest = 1e-14;
  for (int c = 0; c < 3; ++c) {
    if (v.conditions.fixed[c]->Test0(i))
      continue;
    double* x = v.velocity[c]->Data();
    const double old = x[i];
    x[i] = v.rhs[c]->Data()[i] - v.system->RowProduct(i, *v.velocity[c]);
    s = std::max(s, std::fabs(x[i]));
    const double r = std::fabs(x[i] - old) / s;
    if (r < e)
      v.converged.Set(i + 1);
    else
      largest = std::max(largest, r);
  }
  return largest;
}

// Node i back on its line, then on its normal velocity (free components).
void ReconditionNode(const MomentumView& v, int i)
{
  const VelocityConditionsView& c = v.conditions;
  ReaVec* const* u = v.velocity;
  const int node = i + 1;
  double d[3];
  if (c.lineNodes.Test0(i)) {
    DirectionOf(*c.lines.Get(node), d);
    double w[3] = {u[0]->Data()[i], u[1]->Data()[i], u[2]->Data()[i]};
    KeepOnLine(c.wallVelocity, node, d, w);
    for (int k = 0; k < 3; ++k)
      if (!c.fixed[k]->Test0(i))
        u[k]->Data()[i] = w[k];
  }
  if (c.normalNodes.Test0(i)) {
    DirectionOf(*c.normals.Get(node), d);
    const double p =
        d[0] * u[0]->Data()[i] + d[1] * u[1]->Data()[i] + d[2] * u[2]->Data()[i] - *c.normalVelocity.Get(node);
    for (int k = 0; k < 3; ++k)
      if (!c.fixed[k]->Test0(i))
        u[k]->Data()[i] -= p * d[k];
  }
}

}  // namespace

void DirectionOf(const ReaVec& v, double (&d)[3])
{
  for (std::uint32_t c = 0; c < 3; ++c)
    d[c] = c < v.Length() ? v.Data()[c] : 0.0;
}

void BuildLocalFrame(Matrix& R, const ReaVec& d, int dimension)
{
  double direction[3], r[3][3];
  DirectionOf(d, direction);
  LocalFrame(r, direction, dimension);
  R.Resize(3, 3);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      R(i + 1, j + 1) = r[i][j];
}

namespace {

// The lagged transposed stress: an interior node a's row, component c, takes
//   sum over the elements E at node a of
//   -(nu_E - nu_a) integral of (du_e/dx_c dN_a/dx_e - (div u) dN_a/dx_c),
// u the last iterate: the weak form of div(nu (grad u^T - (div u) I)), the
// wall reaction's operator, less its null Lagrangian with the constant nu_a
// (a divergence whose integral over an interior node's patch is 0), so that
// the term is 0 for a uniform viscosity. A boundary node's row takes nothing:
// there the null Lagrangian is the transposed traction, which does not belong
// on an open boundary and which its conditions hold on a wall. A node is on
// the boundary where the integral of grad N_a over its patch, the integral
// of N_a n over the boundary, is not 0.
// For a solenoidal field |(grad u^T - (div u) I) : grad u| <= |grad u|^2, so
// the lagged term stays within the implicit Laplacian's energy while nu_E is
// no larger than the viscosity the Laplacian takes on the element: its mean
// under elemental assembly, its least pair mean (nu_a + nu_b) / 2 under
// nodal assembly. nu_E is the harmonic mean of the element's nodal values
// (Patankar 1980): within O(h^2) of their mean where nu is smooth, and at
// most n/2 times the least pair mean where it jumps by orders of magnitude,
// as an eddy viscosity does across a wall layer and at the turbulence
// models' start, where the element mean let the lagged term outgrow the
// Laplacian and runs diverged.
template <int D>
class TransposedStressKernel {
 public:
  explicit TransposedStressKernel(int kind)
      : rule_(D == 0 ? std::make_unique<GaussElement>(kind, 2) : nullptr),
        n_(D > 0 ? D + 1 : rule_->Nodes()),
        d_(D > 0 ? D : rule_->Dimension())
  {}

  int Nodes() const { return n_; }
  int Dimension() const { return d_; }

  // out[a d + c] = integral of (du_e/dx_c dN_a/dx_e - (div u) dN_a/dx_c),
  // gradient[a d + c] = integral of dN_a/dx_c and the element's viscosity
  // nu_E; false when its shape functions fail.
  bool Compute(const Elem& e, const int* rows, const double* nu, const double* const (&u)[3], double* out,
               double* gradient, double& viscosity)
  {
    for (int a = 0; a < n_; ++a) {
      for (int c = 0; c < d_; ++c) {
        if constexpr (D > 0)
          simplex_.x[a][c] = e.Coordinate(a + 1, c + 1);
        else
          rule_->SetCoordinate(a, c, e.Coordinate(a + 1, c + 1));
        u_[a][c] = u[c][rows[a]];
      }
    }
    std::fill(out, out + n_ * d_, 0.0);
    std::fill(gradient, gradient + n_ * d_, 0.0);
    if constexpr (D > 0) {
      if (!simplex_.Evaluate())
        return false;
      double b[D * (D + 1)];
      for (int c = 0; c < D; ++c)
        for (int a = 0; a <= D; ++a)
          b[c * (D + 1) + a] = simplex_.b[c][a];
      AddPoint(simplex_.measure, b, out, gradient);
    } else {
      for (int g = 0; g < rule_->Points(); ++g) {
        double dV;
        const double* b;
        if (!rule_->Derivatives(g, dV, b))
          return false;
        AddPoint(dV, b, out, gradient);
      }
    }
    viscosity = ElementViscosity(rows, nu);
    return true;
  }

 private:
  static constexpr int kMaxNodes = 27;

  // dV (du_e/dx_c dN_a/dx_e - (div u) dN_a/dx_c) and dV dN_a/dx_c with the
  // derivatives b (b[c n + a] = dN_a/dx_c) of one point.
  void AddPoint(double dV, const double* b, double* out, double* gradient) const
  {
    double g[3][3], divergence = 0.0;  // g[e][c] = du_e/dx_c
    for (int e = 0; e < d_; ++e) {
      for (int c = 0; c < d_; ++c) {
        double s = 0.0;
        for (int a = 0; a < n_; ++a)
          s += b[c * n_ + a] * u_[a][e];
        g[e][c] = s;
      }
      divergence += g[e][e];
    }
    for (int a = 0; a < n_; ++a)
      for (int c = 0; c < d_; ++c) {
        double s = -b[c * n_ + a] * divergence;
        for (int e = 0; e < d_; ++e)
          s += b[e * n_ + a] * g[e][c];
        out[a * d_ + c] += dV * s;
        gradient[a * d_ + c] += dV * b[c * n_ + a];
      }
  }

  // The harmonic mean n / sum 1/nu_a; 0 where a node has none.
  double ElementViscosity(const int* rows, const double* nu) const
  {
    double inverses = 0.0;
    for (int a = 0; a < n_; ++a) {
      if (nu[rows[a]] <= 0.0)
        return 0.0;
      inverses += 1.0 / nu[rows[a]];
    }
    return n_ / inverses;
  }

  std::unique_ptr<GaussElement> rule_;
  int n_;
  int d_;
  LinearSimplex<D == 0 ? 2 : D> simplex_;
  double u_[kMaxNodes][3] = {};
};

// The kernel's results for the elements of one set, in element order: rows
// (nodes per element), nu_E, and integrals and gradients (nodes x dimension
// per element).
struct TransposedStressTerms {
  int nodes = 0, dimension = 0;
  std::vector<int> rows;
  std::vector<double> viscosity, integrals, gradients;
};

// The set's terms computed by blocks of elements on the threads: the same
// on any thread count.
template <int D>
TransposedStressTerms TransposedStressOf(const FluidMesh& set, int k, const double* nu, const double* const (&u)[3])
{
  const int kind = set.GiveElementKind();
  TransposedStressTerms t;
  {
    const TransposedStressKernel<D> shape(kind);
    t.nodes = shape.Nodes();
    t.dimension = shape.Dimension();
  }
  std::vector<const Elem*> elements;
  int cursor = 0;
  while (const Elem* e = set.GiveElements().Next(cursor))
    elements.push_back(e);
  const auto n = static_cast<std::size_t>(t.nodes), width = n * static_cast<std::size_t>(t.dimension);
  t.rows.resize(elements.size() * n);
  t.viscosity.resize(elements.size());
  t.integrals.resize(elements.size() * width);
  t.gradients.resize(elements.size() * width);
  std::vector<std::size_t> failed(static_cast<std::size_t>(BlockCount(static_cast<int>(elements.size()))),
                                  elements.size());
  ForBlocks(static_cast<int>(elements.size()), [&](int begin, int end) {
    TransposedStressKernel<D> kernel(kind);
    for (auto e = static_cast<std::size_t>(begin); e < static_cast<std::size_t>(end); ++e) {
      int* const at = t.rows.data() + e * n;
      for (std::size_t a = 0; a < n; ++a)
        at[a] = elements[e]->GiveNodeNumber(static_cast<int>(a) + 1, k) - 1;
      if (!kernel.Compute(*elements[e], at, nu, u, t.integrals.data() + e * width, t.gradients.data() + e * width,
                          t.viscosity[e])) {
        failed[static_cast<std::size_t>(begin / kBlockLength)] = e;
        return;
      }
    }
  });
  const auto first = *std::min_element(failed.begin(), failed.end());
  if (first < elements.size())
    ShapeFunctionError(*elements[first]);
  return t;
}

TransposedStressTerms TransposedStressOf(const FluidMesh& set, int k, const double* nu, const double* const (&u)[3])
{
  switch (set.GiveElementKind()) {
    case kLinearTriangleKind:
      return TransposedStressOf<2>(set, k, nu, u);
    case kLinearTetrahedronKind:
      return TransposedStressOf<3>(set, k, nu, u);
    default:
      return TransposedStressOf<0>(set, k, nu, u);
  }
}

// Whether each node lies on the boundary: the integral of grad N_a over its
// patch (over every set) is not 0 against the sum of its parts' sizes.
std::vector<bool> OnBoundary(const std::vector<TransposedStressTerms>& sets, std::size_t n)
{
  constexpr double kRoundOff = 1e-9;
  std::vector<double> sum(n * 3, 0.0), size(n, 0.0);
  for (const TransposedStressTerms& t : sets)
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
      const auto row = static_cast<std::size_t>(t.rows[i]);
      for (int c = 0; c < t.dimension; ++c) {
        const double g = t.gradients[i * static_cast<std::size_t>(t.dimension) + static_cast<std::size_t>(c)];
        sum[row * 3 + static_cast<std::size_t>(c)] += g;
        size[row] += std::fabs(g);
      }
    }
  std::vector<bool> boundary(n);
  for (std::size_t i = 0; i < n; ++i)
    boundary[i] = std::fabs(sum[i * 3]) + std::fabs(sum[i * 3 + 1]) + std::fabs(sum[i * 3 + 2]) > kRoundOff * size[i];
  return boundary;
}

}  // namespace

void VelocityGradientAt(const FluidDomain& domain, int i, double w, double (&g)[3][3])
{
  const SparseMatrix* const D[3] = {domain.Dx.get(), domain.Dy.get(), domain.Dz.get()};
  const ReaVec* const u[3] = {&domain.Vx, &domain.Vy, &domain.Vz};
  for (int p = 0; p < 3; ++p)
    for (int q = 0; q < 3; ++q)
      g[p][q] = u[p]->Length() != 0 ? D[q]->RowProduct(i, *u[p]) * w : 0.0;
}

void TotalDomain::SolveMomentum()
{
  const auto step = [](FluidDomain* d, const char* label) {
    if (!d || d->EquationFlags[equation::Velocity] == 0)
      return;
    TimeTable timer(label);
    d->BuildMomentumSystem();
    d->SolveVelocityX(0);
    d->SolveVelocityY(0);
    d->SolveVelocityZ(0);
    d->ImposeVelocityConditions();
  };
  step(Fluid, "Solving Fluid-Velocity (Momentum Equation)");
  step(Solid, "Solving Solid-Velocity (Momentum Equation)");
}

void EffectiveViscosity(const ReaVec& laminar, const ReaVec& eddy, ReaVec& nu)
{
  if (laminar.Length() != 0 && eddy.Length() != 0)
    nu.SetSum(laminar, eddy);
  else if (laminar.Length() != 0)
    nu = laminar;
  else if (eddy.Length() != 0)
    nu = eddy;
  else
    nu = 0.0;
}

MomentumView MomentumOf(FluidDomain& d)
{
  return {d.SystemMatrix.get(),
          d.MomentumMatrix.get(),
          d.MassMatrix.get(),
          d.LaplacianMatrix.get(),
          d.ConvectiveA.get(),
          d.ConvectiveB.get(),
          {d.Dx.get(), d.Dy.get(), d.Dz.get()},
          {&d.Vx, &d.Vy, &d.Vz},
          {&d.Work1, &d.Work2, &d.Work3},
          {&d.WorkX, &d.WorkY, &d.WorkZ},
          {&d.MomentumRhsX, &d.MomentumRhsY, &d.MomentumRhsZ},
          d.Pr,
          d.KVs,
          d.Vt,
          d.Tau,
          d.ElementSize,
          d.TauV,
          d.TauVMin,
          d.TauVMax,
          d.InvDtTheta,
          d.SplitPressure != 0,
          d.State.spaceDimension,
          VelocityConditionsOf(d),
          d.FreeTurbulenceNodes,
          d.ProblemValuesB};
}

void BuildMomentumMatrix(const MomentumView& v, bool withMass)
{
  const auto n = static_cast<std::uint32_t>(v.conditions.nodeCount);
  PoolReaVec nu(n);
  EffectiveViscosity(v.laminar, v.eddy, nu);
  if (withMass)
    v.system->SetScaledMapped(*v.mass, v.invDtTheta);
  else
    v.system->Zero();
  // div(nu grad u) in flux form: with an eddy viscosity that varies, the
  // row-scaled nu_i L u would leave the momentum of the fluid unbalanced
  // against the wall shear.
  v.system->AddFluxMeanMapped(nu, *v.laplacian);
  v.system->AddValues(*v.convectiveA);
  SizeTo(v.tauV, n);
  for (std::uint32_t i = 0; i < n; ++i)
    v.tauV.Data()[i] = CalcStabilisationTau(v.tau.Data()[i], nu.Data()[i], v.elementSize.Data()[i]);
  v.tauV.limit(v.tauVMax, v.tauVMin);
  v.system->AddScaledRows(v.tauV, *v.convectiveB);
}

void AddMomentumSources(const MomentumView& v)
{
  for (int k = 0; k < 3; ++k) {
    v.mass->MultiplyAddTo(*v.force[k], *v.rhs[k]);
    if (!v.splitPressure && v.pressure.Length() != 0)
      v.gradient[k]->MultiplySubtractFrom(v.pressure, *v.rhs[k]);
  }
}

void FoldVelocityConditions(const MomentumView& v, int k)
{
  const VelocityConditionsView& c = v.conditions;
  ReaVec& w = *v.work[k];
  v.momentum->CopyValues(*v.system);
  w = *v.rhs[k];
  for (int i = 0; i < c.nodeCount; ++i) {
    const int node = i + 1;
    if (c.fixed[k]->Test0(i)) {
      w.Data()[i] = v.velocity[k]->Data()[i];
      v.momentum->UnitRow(i);
      continue;
    }
    const bool normal = c.normalOrLine && c.normalNodes.Test0(i);
    const bool line = c.normalOrLine && !normal && c.lineNodes.Test0(i);
    if (!normal && !line)
      continue;
    NodeFrame f;
    DirectionOf(normal ? *c.normals.Get(node) : *c.lines.Get(node), f.d);
    LocalFrame(f.r, f.d, v.dimension);
    for (int e = 0; e < 3; ++e)
      f.u[e] = v.velocity[e]->Length() != 0 ? v.velocity[e]->Data()[i] : 0.0;
    w.Data()[i] = normal ? FoldNormalRow(v, k, i, f, *c.normalVelocity.Get(node)) : FoldLineRow(v, k, i, f);
  }
}

void CalcVelocityBoundaries(const MomentumView& v)
{
  if (!v.conditions.normalOrLine)
    return;
  TimeTable timer("Velocity Boundaries");
  const auto n = static_cast<std::uint32_t>(v.conditions.nodeCount);
  {
    PoolReaVec g(n);
    v.system->GetDiagonal(g, 1);
    g.Invert();
    v.system->ScaleRows(g);
    for (ReaVec* b : v.rhs)
      *b *= g;
  }
  v.converged.ClearAll();
  const double e = std::max({v.norms[1], v.norms[2], v.norms[3]});
  double s = 1e-14;
  for (int sweep = 0; sweep < 10; ++sweep) {
    double largest = 1e-14;
    for (int i = 0; i < v.conditions.nodeCount; ++i) {
      if (v.converged.Test0(i))
        continue;
      largest = std::max(largest, SweepNode(v, i, e, s));
      ReconditionNode(v, i);
    }
    if (largest < e)
      break;
  }
}

void FluidDomain::EffectiveViscosity(ReaVec& nu) const
{
  fluvane::EffectiveViscosity(KVs, Vt, nu);
}

void FluidDomain::BuildMomentumMatrix(bool withMass)
{
  fluvane::BuildMomentumMatrix(MomentumOf(*this), withMass);
}

void FluidDomain::BuildMomentumRhs()
{
  BuildTransportRhs(Vx, Vx_, EmptyReaVec, Work1, NSAdvecStab);
  BuildTransportRhs(Vy, Vy_, EmptyReaVec, Work2, NSAdvecStab);
  BuildTransportRhs(Vz, Vz_, EmptyReaVec, Work3, NSAdvecStab);
}

void FluidDomain::BuildMomentumSetUp()
{
  BuildMomentumMatrix(true);
  BuildMomentumRhs();
  CalcWallTerms(Work1, Work2, Work3);
  AddTransposedViscousTerm();
}

void FluidDomain::AddTransposedViscousTerm()
{
  constexpr double kUniformViscosity = 1e-12;
  const auto n = static_cast<std::uint32_t>(NodeCount);
  PoolReaVec nu(n);
  EffectiveViscosity(nu);
  // A viscosity uniform to its rounding (a constant function evaluated per
  // node) has no transposed part.
  if (n == 0 || nu.Max() - nu.Min() <= kUniformViscosity * nu.MaxAbs())
    return;
  const double* const u[3] = {Vx.Data(), Vy.Data(), Vz.Data()};
  std::vector<TransposedStressTerms> sets;
  int cursor = 0;
  while (const FluidMesh* set = NextFluidMesh(cursor))
    sets.push_back(TransposedStressOf(*set, DomainNumber, nu.Data(), u));
  const std::vector<bool> boundary = OnBoundary(sets, n);
  ReaVec* const b[3] = {&Work1, &Work2, &Work3};
  for (const TransposedStressTerms& t : sets)
    for (std::size_t i = 0; i < t.rows.size(); ++i) {
      const auto row = static_cast<std::size_t>(t.rows[i]);
      if (boundary[row])
        continue;
      const double factor = nu.Data()[row] - t.viscosity[i / static_cast<std::size_t>(t.nodes)];
      for (int k = 0; k < t.dimension; ++k)
        b[k]->Data()[row] +=
            factor * t.integrals[i * static_cast<std::size_t>(t.dimension) + static_cast<std::size_t>(k)];
    }
}

void FluidDomain::BuildMomentumSystem()
{
  if (EquationFlags[equation::Velocity] == 0)
    return;
  if (State.assemblingType == assembling::Elemental) {
    // Element by element: forces, viscosity, system and right-hand sides,
    // then the wall terms. Without a pressure equation the pressure is 0.
    const auto n = static_cast<std::uint32_t>(NodeCount);
    CalcVolumeForces(MomentumRhsX, MomentumRhsY, MomentumRhsZ);
    PoolReaVec nu(n), zero(Pr.Length() != 0 ? 0 : n, 0.0);
    EffectiveViscosity(nu);
    AssembleMomentumSystem(nu, MomentumRhsX, MomentumRhsY, MomentumRhsZ, Pr.Length() != 0 ? Pr : zero);
    CalcWallTerms(Work1, Work2, Work3);
  } else {
    BuildNodalMomentumSystem();
  }
  const ReaVec* const b[3] = {&Work1, &Work2, &Work3};
  // The reaction takes the whole stress operator in place of the lagged s.
  RecordBodyReactions(b);
  AddTransposedViscousTerm();
}

void FluidDomain::BuildNodalMomentumSystem()
{
  BuildMomentumMatrix(true);
  BuildMomentumRhs();
  AddMomentumSources();
}

void FluidDomain::AddMomentumSources()
{
  CalcWallTerms(Work1, Work2, Work3);
  CalcVolumeForces(MomentumRhsX, MomentumRhsY, MomentumRhsZ);
  fluvane::AddMomentumSources(MomentumOf(*this));
}

void FluidDomain::SolveVelocityX(int prepareOnly)
{
  SolveVelocity(1, prepareOnly);
}

void FluidDomain::SolveVelocityY(int prepareOnly)
{
  SolveVelocity(2, prepareOnly);
}

void FluidDomain::SolveVelocityZ(int prepareOnly)
{
  if (State.spaceDimension == 2)
    return;
  SolveVelocity(3, prepareOnly);
}

void FluidDomain::SolveVelocity(int c, int prepareOnly)
{
  if (EquationFlags[equation::Velocity] == 0)
    return;
  const MomentumView v = MomentumOf(*this);
  const int k = c - 1;
  FoldVelocityConditions(v, k);
  if (c == 3)
    CalcVelocityBoundaries();
  if (prepareOnly != 0)
    return;
  SolveUnknown(c, *v.velocity[k], *v.momentum, *v.work[k], *v.conditions.fixed[k], kVelocityNames[k]);
  if (VelocitySmoothing != 0)
    ImproveResults(*v.velocity[k], FreeTurbulenceNodes, VelocitySmoothing);
}

void FluidDomain::CalcVolumeForces(ReaVec& fx, ReaVec& fy, ReaVec& fz)
{
  ReaVec* const f[3] = {&fx, &fy, &fz};
  for (ReaVec* v : f)
    *v = 0.0;
  const RunState& run = State;
  const auto isZero = [](FluidFunction* g) { return !g || g->IsZero(); };
  int cursor = 0;
  while (FluidMesh* set = NextFluidMesh(cursor)) {
    FluidFuncTbl& table = set->GiveProperties();
    FluidFunction* acc[3] = {table.GiveFluidFunction(unknown::AccelerationX),
                             table.GiveFluidFunction(unknown::AccelerationY),
                             table.GiveFluidFunction(unknown::AccelerationZ)};
    FluidFunction* boussinesq = table.GiveFluidFunction(unknown::Floatability);
    const bool buoyancy = EquationFlags[equation::Temperature] != 0 && !isZero(boussinesq);
    if (isZero(acc[0]) && isZero(acc[1]) && isZero(acc[2]) && isZero(boussinesq) && !run.floatabilityByDensity)
      continue;
    int inSet = 0;
    while (const Node* node = set->GiveNodes().Next(inSet)) {
      const int e = node->number[DomainNumber];
      const auto i = static_cast<std::uint32_t>(e);
      double s = buoyancy ? -boussinesq->EvaluateFluid(e) : 0.0;
      if (run.floatabilityByDensity)
        s += (Dn[i] - run.referenceDensity) / Dn[i];
      for (std::uint32_t c = 0; c < 3; ++c)
        (*f[c])[i] = (isZero(acc[c]) ? 0.0 : acc[c]->EvaluateFluid(e)) + s * run.gravity[c + 1];
    }
  }
}

void FluidDomain::CalcWallTerms(ReaVec& bx, ReaVec& by, ReaVec& bz)
{
  const auto n = static_cast<std::uint32_t>(NodeCount);
  ReaVec* const shear[3] = {&WallShearX, &WallShearY, &WallShearZ};
  for (ReaVec* v : {&WallCoefficient, shear[0], shear[1], shear[2]}) {
    SizeTo(*v, n);
    *v = 0.0;
  }
  if (BodyMeshes.Count() == 0)
    return;
  const bool moving = EquationFlags[equation::MeshDeformation] != 0;
  PoolReaVec c(n, 0.0), q(n, 0.0), part(n), t[3] = {PoolReaVec(n), PoolReaVec(n), PoolReaVec(n)};
  PoolReaVec traction[3] = {PoolReaVec(n), PoolReaVec(n), PoolReaVec(n)};
  CalcVelocityAgainstWalls(BodyMeshes, moving, {&Vx, &Vy, &Vz}, {&t[0], &t[1], &t[2]});
  int cursor = 0;
  while (BodyMesh* body = NextBodyMesh(cursor))
    body->CalcWallFriction(t[0], t[1], t[2], KVs, c, WallCoefficient, shear);
  // The interface band carries no wall friction. A wall node on a symmetry
  // plane keeps its whole coefficient: its row of the boundary mass already
  // holds only the wall area inside the model.
  for (std::uint32_t i = 0; i < n; ++i) {
    const double factor = PsWork.Test0(static_cast<int>(i)) ? 0.0 : 1.0;
    c.Data()[i] *= factor;
    for (int k = 0; k < 3; ++k)
      traction[k].Data()[i] = factor * shear[k]->Data()[i];
  }
  ReaVec* const b[3] = {&bx, &by, &bz};
  cursor = 0;
  while (BodyMesh* body = NextBodyMesh(cursor)) {
    body->MultiplyBoundary(c, part);
    q += part;
    for (int k = 0; k < 3; ++k) {
      body->MultiplyBoundary(traction[k], part);
      *b[k] -= part;
    }
  }
  SystemMatrix->AddDiagonal(q);
  const ReaVec* const u[3] = {&Vx, &Vy, &Vz};
  if (moving)
    for (int k = 0; k < 3; ++k) {
      t[k] -= *u[k];
      b[k]->SubProduct(q, t[k]);
    }
  cursor = 0;
  while (BodyMesh* body = NextBodyMesh(cursor)) {
    if (body->GiveWallType() != OutFBound)
      continue;
    PoolReaVec g[3] = {PoolReaVec(n, 0.0), PoolReaVec(n, 0.0), PoolReaVec(n, 0.0)};
    int inSet = 0;
    while (const Node* node = body->GiveNodes().Next(inSet)) {
      const int e = node->number[DomainNumber];
      const auto i = static_cast<std::uint32_t>(e);
      GiveVelocityGradient(e, g[0][i], g[1][i], g[2][i]);
      double normal[3] = {0.0, 0.0, 0.0};
      if (const ReaVec* v = NormalToSurface.Get(e))
        DirectionOf(*v, normal);
      if (Pr.Length() != 0)
        Pr[i] = PrFixed[i] = g[0][i] * normal[0] + g[1][i] * normal[1] + g[2][i] * normal[2];
    }
    for (int k = 0; k < 3; ++k) {
      body->MultiplyBoundary(g[k], part);
      *b[k] += part;
    }
  }
}

void FluidDomain::CalcVelocityBoundaries()
{
  fluvane::CalcVelocityBoundaries(MomentumOf(*this));
}

}  // namespace fluvane
