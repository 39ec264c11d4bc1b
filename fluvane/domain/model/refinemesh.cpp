/*
 * Turns the last flow step into a wanted mesh size for each node and writes the sizes, with the
 * fluid mesh and error statistics, to a stream. CalcBackgroundMesh sets the size limits, takes the
 * mean distance to the neighbours from MeanDistances and hands it to Refinement::ResidualSizes.
 * There a momentum and continuity residual gives an error indicator per node, DesiredSize turns
 * that into a size, FillInSizes covers nodes without an indicator, and NodeCountPass coarsens the
 * result. The statistics are left in the Refinement object, which WriteStatistics reads last.
 */
#include "fluvane/domain/model/refinemesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iomanip>
#include <limits>
#include <ostream>
#include <sstream>

#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/domain/model/outputfiles.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/keywords.h"
#include "fluvane/input/units.h"
#include "ground/base/clock.h"
#include "ground/base/error.h"
#include "ground/base/reavec.h"
#include "ground/linalg/sparsematrix.h"

namespace fluvane {

namespace {

// The one background mesh type that is carried out: 0 ends quietly and other values end in a fatal
// error.
constexpr int kResidual = 5;

std::uint32_t U(int i)
{
  return static_cast<std::uint32_t>(i);
}

// Flushes at once, so the progress line is out even if the next step ends the run.
void Say(const char* text)
{
  std::printf("%s\n", text);
  std::fflush(stdout);
}

// A nodal field and its three derivatives (z zero in two dimensions).
struct Gradient {
  std::array<ReaVec, 3> d;
  double operator()(int a, std::uint32_t i) const { return d[std::size_t(a)][i]; }
};

// Good for one ResidualSizes call per object, as the sums start at 0 and are only added to. The
// caller must set top and bottom first, because the sizes are clamped with them.
class Refinement {
 public:
  explicit Refinement(FluidDomain& domain)
      : d_(domain), n_(domain.NodeCount), three_(domain.State.spaceDimension == 3), zero_(U(n_), 0.0)
  {}

  // Sizes by the momentum residual of the last step; fills the statistics.
  ReaVec ResidualSizes(const ReaVec& meanDistance);

  int grown = 0, reduced = 0;
  // Starts at four times the node count and keeps growing from one NodeCountPass to the next; the
  // file shows the final value.
  std::int64_t nodes = 0;
  double omega = 0.0, meanOfDistances = 0.0, epsilonG = 0.0;
  double sm1 = 0.0, sd1 = 0.0, sm2 = 0.0, sd2 = 0.0, uv = 0.0, up = 0.0;
  double top = 0.0, bottom = 0.0;

 private:
  // Applies each derivative matrix and divides by the lumped mass, which gives nodal values that
  // can be differentiated again, as is done for the strain rates. In two dimensions the z part
  // stays a full-length vector of zeros, so loops over three directions need no special case.
  Gradient Derivatives(const ReaVec& v) const
  {
    Gradient g;
    const std::array<SparseMatrix*, 3> ops = {d_.Dx.get(), d_.Dy.get(), three_ ? d_.Dz.get() : nullptr};
    for (std::size_t a = 0; a < 3; ++a) {
      g.d[a] = zero_;
      if (ops[a]) {
        ops[a]->Multiply(v, g.d[a]);
        g.d[a] *= d_.InvLumpedMass;
      }
    }
    return g;
  }
  // In two dimensions component 2 is the zero vector whatever Vz holds.
  const ReaVec& Velocity(int a, bool old) const
  {
    if (a == 2 && !three_)
      return zero_;
    const std::array<const ReaVec*, 3> now = {&d_.Vx, &d_.Vy, &d_.Vz}, before = {&d_.Vx_, &d_.Vy_, &d_.Vz_};
    return *(old ? before : now)[std::size_t(a)];
  }
  // Nodes with a prescribed velocity component or pressure are left out of the error sums. Their
  // indicator stays 0, so their size comes from FillInSizes.
  bool Counts(int i) const
  {
    return !d_.FixedVx.Test(i) && !d_.FixedVy.Test(i) && (!three_ || !d_.FixedVz.Test(i)) && !d_.FixedPr.Test(i);
  }

  FluidDomain& d_;
  int n_;
  bool three_;
  // Must stay declared after n_: members are initialised in declaration order and the length comes
  // from n_.
  ReaVec zero_;
};

ReaVec Refinement::ResidualSizes(const ReaVec& m)
{
  const int c = three_ ? 3 : 2;
  for (int i = 1; i <= n_; ++i) {
    omega += d_.LumpedMass[U(i)];
    meanOfDistances += m[U(i)];
  }
  meanOfDistances /= n_ + 1;
  std::printf("el incremento de tiempo es...%g\n", d_.Dt);
  std::fflush(stdout);

  std::array<Gradient, 3> grad;  // grad[a](b, i) = d u_a / d x_b
  for (int a = 0; a < 3; ++a)
    grad[std::size_t(a)] = Derivatives(Velocity(a, false));
  // Strain rates e[a][b], symmetric.
  std::array<std::array<ReaVec, 3>, 3> e;
  for (int a = 0; a < 3; ++a)
    for (int b = a; b < 3; ++b) {
      e[a][b] = zero_;
      for (int i = 1; i <= n_; ++i)
        e[a][b][U(i)] = 0.5 * (grad[a](b, U(i)) + grad[b](a, U(i)));
    }
  // Filled only for b >= a; the other entries stay empty, so readers must swap the indices as the
  // two lambdas below do. For row 1, column 0 that means reading de[0][1].
  std::array<std::array<Gradient, 3>, 3> de;
  for (int a = 0; a < 3; ++a)
    for (int b = a; b < 3; ++b)
      de[a][b] = Derivatives(e[a][b]);
  const auto strain = [&e](int a, int b, std::uint32_t i) { return a <= b ? e[a][b][i] : e[b][a][i]; };
  // d e_ab / d x_b summed over b, the divergence of the strain row a.
  const auto divergence = [&de](int a, std::uint32_t i) {
    double sum = 0.0;
    for (int b = 0; b < 3; ++b)
      sum += a <= b ? de[a][b](b, i) : de[b][a](b, i);
    return sum;
  };
  const Gradient gp = Derivatives(d_.Pr);

  ReaVec xi(U(n_), 0.0), em(U(n_), 0.0);
  for (int k = 1; k <= n_; ++k) {
    const std::uint32_t i = U(k);
    const double rho = d_.Dn[i], nu = d_.Vs[i], p = d_.Pr[i];
    double div = 0.0, em1 = 0.0, ed1 = 0.0, gradP = 0.0;
    for (int a = 0; a < 3; ++a)
      div += grad[a](a, i);
    for (int a = 0; a < 3; ++a) {
      // Momentum balance per unit mass: time derivative, pressure gradient and viscous term, with
      // convection added in the loop below. The product with rho afterwards makes it a force per
      // volume.
      double r = (Velocity(a, false)[i] - Velocity(a, true)[i]) / d_.Dt + gp(a, i) / rho - 2.0 * nu * divergence(a, i);
      for (int b = 0; b < 3; ++b)
        r += Velocity(b, false)[i] * grad[a](b, i);
      r *= rho;
      em1 += std::fabs(r * Velocity(a, false)[i]);
      ed1 += std::fabs(r) * (std::fabs(strain(a, 0, i)) + std::fabs(strain(a, 1, i)) + std::fabs(strain(a, 2, i)));
      gradP += std::fabs(gp(a, i));
    }
    ed1 *= 0.5 * m[i];
    const double em2 = std::fabs(p * div);
    const double ed2 = 0.5 * m[i] * gradP * std::fabs(div);
    // Skipping here keeps em at 0 for these nodes, so total below is exactly the sum of em times V
    // over the nodes that count.
    if (!Counts(k))
      continue;
    const double v = d_.LumpedMass[i];
    sm1 += em1 * v;
    sd1 += em2 * v;
    sm2 += ed1 * v;
    sd2 += ed2 * v;
    em[i] = em1 + em2;
  }

  ReaVec product(U(n_), 0.0);
  for (int a = 0; a < 3; ++a)
    for (int b = a; b < 3; ++b) {
      d_.MassMatrix->Multiply(e[a][b], product);
      // Only the upper triangle is visited, so an off-diagonal strain rate stands for two equal
      // terms of the full sum.
      const double weight = a == b ? 1.0 : 2.0;
      for (int k = 1; k <= n_; ++k)
        uv += 2.0 * d_.Dn[U(k)] * d_.Vs[U(k)] * weight * e[a][b][U(k)] * product[U(k)];
    }
  for (int a = 0; a < 3; ++a) {
    d_.MassMatrix->Multiply(Velocity(a, false), product);
    for (int k = 1; k <= n_; ++k)
      up += std::fabs(product[U(k)] * gp(a, U(k)));
  }

  const double total = sm1 + sd1;
  epsilonG = 20.0 * total / (up + uv);
  for (int k = 1; k <= n_; ++k)
    if (Counts(k)) {
      // The node's share of the total error against an even share; the shares add up to n_ + 1.
      // With n_ = 24, a total of 50 and em * V = 4 the result is 25 * 4 / 50 = 2, so the node
      // wants a smaller size.
      const double x = (n_ + 1) * em[U(k)] * d_.LumpedMass[U(k)] / total;
      xi[U(k)] = std::isnan(x) ? 0.0 : x;  // undefined without any residual
    }

  Say("\n valor de la mediana");
  ReaVec s(U(n_), 0.0);
  for (int k = 1; k <= n_; ++k) {
    const double x = xi[U(k)];
    s[U(k)] = DesiredSize(m[U(k)], epsilonG, x, c);
    // Nodes whose indicator is 0, prescribed ones among them, count as grown; an indicator of
    // exactly 1 counts on neither side.
    grown += x < 1.0 ? 1 : 0;
    reduced += x > 1.0 ? 1 : 0;
  }
  Say("sale de tama\xF1os, entra en epsilon 0");
  // Has to come before the clamp: a size of 0 marks a node still to be filled, and the clamp would
  // hide it by lifting it to bottom. If the fill-in gives up, the clamp is what gives those nodes
  // a size.
  if (!FillInSizes(*d_.MassMatrix, xi, s))
    Warning(0, "Background mesh: no size found for nodes without error indicator");
  Say("sale de epsilon =0 , entra en max, min");
  for (double& size : s)
    size = std::min(std::max(size, bottom), top);
  Say("0\nentra en el alisado final");
  // Each pass replaces a size by a mass-weighted blend with its neighbours, which evens out jumps
  // between adjacent nodes.
  for (int pass = 0; pass < 10; ++pass) {
    d_.MassMatrix->Multiply(s, product);
    s.SetProduct(product, d_.InvLumpedMass);
  }
  const std::int64_t t = std::int64_t{4} * n_;
  nodes = t;
  // The factor is never below 1 here, because nodes starts at t and only grows. Sizes can
  // therefore end above top, as the clamp is not repeated.
  for (int pass = 0; pass < 4 && NodeCountPass(d_.LumpedMass, t, nodes, s); ++pass)
    continue;
  return s;
}

// The mean distance from each node to the other nodes of its row of M.
ReaVec MeanDistances(FluidDomain& d)
{
  ReaVec m(U(d.NodeCount), 0.0);
  const SparseMatrix& mass = *d.MassMatrix;
  for (int k = 1; k <= d.NodeCount; ++k) {
    const Node& a = *d.GiveNode(k, 0);
    const int first = *mass.RowPointer(k - 1), last = *mass.RowPointer(k);
    double sum = 0.0;
    for (int p = first; p < last; ++p) {
      const Node& b = *d.GiveNode(*mass.ColumnIndex(p) + 1, 0);
      double squared = 0.0;
      for (std::uint32_t x = 1; x <= a.Length() && x <= b.Length(); ++x)
        squared += (a[x] - b[x]) * (a[x] - b[x]);
      sum += std::sqrt(squared);
    }
    // The row holds the node itself at distance 0, so the divisor is one less than its entries: a
    // row of 7 gives the mean over 6 neighbours.
    m[U(k)] = sum / (last - first - 1);
  }
  return m;
}

void WriteStatistics(std::ostream& out, const Refinement& r, int dimension)
{
  out << "aumentan:" << r.grown << "\tdisminuyen:" << r.reduced << "\n";
  out << "nodos aprox: " << r.nodes << "\n\n";
  // These settings stay on the stream after the return, so later numbers written to it are in
  // scientific form too.
  out << std::scientific << std::setprecision(5);
  out << "\n" << 0.0 << "\n";
  out << "\n\n\nBackground mesh error statistics\n";
  out << " em = " << 0.0 << "\tomega= " << r.omega;
  WriteDimension(out << "\n dimesi\xF3n del problema:", dimension);
  out << "\n E divido por Uv+Up = " << 0.0 / (r.up + r.uv);
  out << "\n epsilonG =" << r.epsilonG << "\n";
  out << "\n E=" << 0.0 << "\t SE=" << r.sm2 + r.sm1 + r.sd2 + r.sd1;
  out << "\n Em1=" << 0.0 << "\t SEm1=" << r.sm1;
  out << "\n Ed1=" << 0.0 << "\t SEd1=" << r.sd1;
  out << "\n Em2=" << 0.0 << "\t SEm2=" << r.sm2;
  out << "\n Ed2=" << 0.0 << "\t SEd2=" << r.sd2;
  out << "\n UT=" << 0.0;
  out << "\n Uv=" << r.uv;
  out << "\n Uc=" << 0.0;
  out << "\n Up=" << r.up;
  out << "\n hmedia=" << r.meanOfDistances << "\n";
  out << "\n h max=" << r.top << "\t hmin=" << r.bottom;
  out << "\n error buscado   " << 0.05;
}

}  // namespace

double SymmetricNeighbourMean(const SparseMatrix& m, int i, const ReaVec& s)
{
  double sum = 0.0, weights = 0.0;
  for (int p = *m.RowPointer(i - 1); p < *m.RowPointer(i); ++p) {
    const int j = *m.ColumnIndex(p) + 1;
    // The node's own size is left out, since for a node being filled it is still 0 and would drag
    // the mean down.
    if (j == i)
      continue;
    sum += *m.Value(p) * s[U(j)];
    weights += *m.Value(p);
  }
  return sum / weights;
}

// In two dimensions (c = 2) an indicator of 8 halves the size, as 8^(-1/3) = 0.5; in three it
// takes 16. Testing xi first also avoids raising 0 to a negative power.
double DesiredSize(double meanDistance, double epsilon, double xi, int c)
{
  return xi != 0.0 ? meanDistance / std::sqrt(epsilon) * std::pow(xi, -1.0 / (c + 1)) : 0.0;
}

bool FillInSizes(const SparseMatrix& m, const ReaVec& xi, ReaVec& s)
{
  // Sizes are replaced in place, so a node filled early in a pass already feeds later ones. Nodes
  // filled before are averaged again in each further pass.
  for (;;) {
    int left = 0;
    bool changed = false;
    for (std::uint32_t i = 1; i <= xi.Length(); ++i) {
      if (xi[i] != 0.0)
        continue;
      const double mean = SymmetricNeighbourMean(m, int(i), s);
      // Not-a-number differs from itself, so an undefined mean that stays undefined must be
      // matched explicitly or the pass would look changed for ever.
      changed = changed || !(mean == s[i] || (std::isnan(mean) && std::isnan(s[i])));
      s[i] = mean;
      left += mean == 0.0 ? 1 : 0;
    }
    if (left == 0)
      return true;
    if (!changed)
      return false;
  }
}

bool NodeCountPass(const ReaVec& volume, std::int64_t t, std::int64_t& a, ReaVec& s)
{
  constexpr double kLargest = double(std::numeric_limits<std::int32_t>::max());
  for (std::uint32_t i = 1; i <= s.Length(); ++i) {
    const double q = volume[i] / (s[i] * s[i]);
    // The undefined case and the cap come before the conversion, since neither a not-a-number nor
    // an infinite quotient has an integer value. A size of 0 with a positive volume counts as
    // kLargest.
    a += std::int64_t(std::isnan(q) ? 0.0 : std::min(q, kLargest));
  }
  // Also guards the division: with no nodes both a and t are 0 and the pass ends here.
  if (a < t || a < 2)
    return false;
  // The division is between integers: a = 450 and t = 100 give 4 and double the sizes, while a =
  // 199 gives 1 and leaves them as they are.
  s *= std::sqrt(double(a / t));
  return true;
}

void FluidDomain::CalcBackgroundMesh(std::ostream& stream)
{
  const RunState& run = State;
  if (run.assemblingType == assembling::Elemental)
    return;
  TimeTable timer("Calculate Background Mesh");
  Message("Calculating Background Mesh");
  Refinement r(*this);
  r.top = 2.5 * ElementSize.Max();
  r.bottom = 0.25 * ElementSize.Min();
  Say("nada mas empezar");
  const ReaVec m = MeanDistances(*this);
  Say("justo antes de case");
  if (run.backgroundMeshType == 0)
    return;
  if (run.backgroundMeshType != kResidual) {
    std::ostringstream name;
    WriteBackgroundMeshType(name, run.backgroundMeshType);
    FatalError("Background mesh type ", name.str(), " not implemented");
  }
  const ReaVec s = r.ResidualSizes(m);
  // Brings lengths into output units, or leaves them alone when either unit set is absent. It
  // scales the mesh and the sizes alike, but the statistics stay unscaled.
  const double f = run.internalUnits && run.outputUnits
                       ? InverseApply(run.internalUnits->GiveConversionTo(*run.outputUnits, magnitude::Length), 1.0)
                       : 1.0;
  stream << "BackgroundMesh V 1.0\n";
  int cursor = 0;
  while (const FluidMesh* set = NextFluidMesh(cursor))
    set->WriteScaledPostMesh(stream, f, 1, 1, 1, 1);
  stream << "DesiredSize Nodes\n";
  for (int i = 1; i <= NodeCount; ++i)
    stream << i << '\t' << f * s[U(i)] << '\n';
  stream << "End DesiredSize\n";
  WriteStatistics(stream, r, run.spaceDimension);
}

}  // namespace fluvane
