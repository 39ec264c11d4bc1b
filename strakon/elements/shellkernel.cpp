#include "strakon/elements/shellkernel.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "strakon/base/messages.h"
#include "strakon/base/reavec.h"
#include "strakon/elements/elemgeometry.h"
#include "strakon/elements/gauss.h"
#include "strakon/elements/jacobian.h"
#include "strakon/elements/shape.h"
#include "strakon/model/analysiscodes.h"
#include "strakon/model/elem.h"
#include "strakon/model/material.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"

namespace strakon {

namespace {

constexpr double Tiny = 1e-15;

// The drilling penalty of one node, k = DrillingFactor Gt A / n, against the
// element's in-plane shear stiffness Gt = Dm(3,3), area A and node count n:
// far below the membrane and the bending, yet enough to hold a rotation
// about the normal that nothing else holds.
constexpr double DrillingFactor = 1e-4;

// Natural positions of the 6-noded triangle's nodes.
constexpr double TriangleNodePositions[6][2] = {{0, 0}, {1, 0}, {0, 1}, {0.5, 0}, {0.5, 0.5}, {0, 0.5}};

const double* NodePosition(int nnode, int a)
{
  return nnode == 6 ? TriangleNodePositions[a] : QuadNodePositions[a];
}

struct Vec {
  double x[3];
  double operator[](int i) const { return x[i]; }
  double& operator[](int i) { return x[i]; }
};

double Dot(const Vec& a, const Vec& b)
{
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

Vec Cross(const Vec& a, const Vec& b)
{
  return {{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]}};
}

Vec Scaled(const Vec& a, double s)
{
  return {{a[0] * s, a[1] * s, a[2] * s}};
}

Vec Unit(const Vec& a)
{
  return Scaled(a, 1.0 / std::sqrt(Dot(a, a)));
}

void NodePoints(const Elem& elem, int32_t nnode, Vec* X)
{
  for (int32_t a = 0; a < nnode; ++a)
    for (int c = 0; c < 3; ++c)
      X[a][c] = (*elem.Nodes[a])[c];
}

// The element's own unit normal n at node a: g1 x g2 there (the plane's
// (X2 - X1) x (X3 - X1) on the 3-noded triangle); its length |g1 x g2|.
double NodeNormal(int32_t nnode, const Vec* X, int32_t a, Vec& n)
{
  Vec g[2] = {};
  if (nnode == 3) {
    for (int c = 0; c < 3; ++c)
      g[0][c] = X[1][c] - X[0][c], g[1][c] = X[2][c] - X[0][c];
  } else {
    const double* at = NodePosition(nnode, a);
    for (int32_t k = 0; k < nnode; ++k)
      for (int d = 0; d < 2; ++d) {
        const double dN = ShapeFaceDeriv(nnode, k + 1, at[0], at[1], d + 1);
        for (int c = 0; c < 3; ++c)
          g[d][c] += dN * X[k][c];
      }
  }
  n = Cross(g[0], g[1]);
  const double length = std::sqrt(Dot(n, n));
  if (length >= Tiny)
    n = Scaled(n, 1.0 / length);
  return length;
}

// Covariant strain components of a shell point, in the order of the rows
// of a node's table: membrane e11, e22, 2 e12; their rates in z; the
// transverse shears 2 e13, 2 e23 (1, 2 = xi, eta; 3 = the director).
enum Component { M11, M22, M12, B11, B22, B12, S13, S23, Components };
using Rows = double[Components][6];

// The mid-surface of an element at (xi, eta): shape functions, natural
// derivatives, base vectors g1 = X,xi, g2 = X,eta, the interpolated
// director V and its derivatives.
struct Surface {
  int n = 0;
  double N[9], dN[2][9];
  Vec g[2], V, dV[2];

  void At(int nnode, const Vec* X, const double (*director)[3], double xi, double eta)
  {
    n = nnode;
    g[0] = g[1] = V = dV[0] = dV[1] = Vec{};
    for (int k = 0; k < n; ++k) {
      N[k] = ShapeFace(n, k + 1, xi, eta);
      for (int d = 0; d < 2; ++d)
        dN[d][k] = ShapeFaceDeriv(n, k + 1, xi, eta, d + 1);
      for (int c = 0; c < 3; ++c) {
        V[c] += N[k] * director[k][c];
        for (int d = 0; d < 2; ++d) {
          g[d][c] += dN[d][k] * X[k][c];
          dV[d][c] += dN[d][k] * director[k][c];
        }
      }
    }
  }

  // det J = |g1 x g2|, the area of the mid-surface per natural area.
  double Area() const
  {
    const Vec n3 = Cross(g[0], g[1]);
    return std::sqrt(Dot(n3, n3));
  }

  // The covariant rows of node a over (u, v, w, theta): with U = sum N u,
  // Phi = sum N theta x V_k (so c . Phi takes N_k V_k x c on theta_k),
  //   e_ab = (g_a . U,b + g_b . U,a)/2,
  //   rate_ab = (g_a . Phi,b + g_b . Phi,a + V,a . U,b + V,b . U,a)/2,
  //   2 e_a3 = g_a . Phi + V . U,a.
  void CovariantRows(int a, const double (*director)[3], Rows& r) const
  {
    const Vec Va{{director[a][0], director[a][1], director[a][2]}};
    const double Na = N[a], d1 = dN[0][a], d2 = dN[1][a];
    const Vec Vg1 = Cross(Va, g[0]), Vg2 = Cross(Va, g[1]);
    for (int c = 0; c < 3; ++c) {
      r[M11][c] = d1 * g[0][c];
      r[M22][c] = d2 * g[1][c];
      r[M12][c] = d2 * g[0][c] + d1 * g[1][c];
      r[B11][c] = d1 * dV[0][c];
      r[B22][c] = d2 * dV[1][c];
      r[B12][c] = d2 * dV[0][c] + d1 * dV[1][c];
      r[S13][c] = d1 * V[c];
      r[S23][c] = d2 * V[c];
      r[M11][c + 3] = r[M22][c + 3] = r[M12][c + 3] = 0.0;
      r[B11][c + 3] = d1 * Vg1[c];
      r[B22][c + 3] = d2 * Vg2[c];
      r[B12][c + 3] = d2 * Vg1[c] + d1 * Vg2[c];
      r[S13][c + 3] = Na * Vg1[c];
      r[S23][c + 3] = Na * Vg2[c];
    }
  }

  // Orthonormal tangent axes e1, e2 (e1 along the projection of the
  // element's local x) and normal e3, and t(alpha, i) = g^alpha . e_i, the
  // components of the contravariant base of (g1, g2, V): t33 = g^3 . e3 =
  // 1/(V . e3), g^3 . e_alpha = 0, and, as g^alpha is normal to V,
  // tn[alpha] = g^alpha . e3 = -t33 sum_i t(alpha, i) (V . e_i).
  void Axes(const Matriu& T, Vec e[3], double t[2][2], double& t33, double tn[2]) const
  {
    e[2] = Unit(Cross(g[0], g[1]));
    const Vec x{{T(1, 1), T(2, 1), T(3, 1)}};
    const double along = Dot(x, e[2]);
    e[0] = Unit(Vec{{x[0] - along * e[2][0], x[1] - along * e[2][1], x[2] - along * e[2][2]}});
    e[1] = Cross(e[2], e[0]);
    // g^alpha = sum_beta G^-1(alpha, beta) g_beta with the metric G.
    const double G11 = Dot(g[0], g[0]), G12 = Dot(g[0], g[1]), G22 = Dot(g[1], g[1]);
    const double det = G11 * G22 - G12 * G12;
    const double inv[2][2] = {{G22 / det, -G12 / det}, {-G12 / det, G11 / det}};
    for (int al = 0; al < 2; ++al)
      for (int i = 0; i < 2; ++i)
        t[al][i] = inv[al][0] * Dot(g[0], e[i]) + inv[al][1] * Dot(g[1], e[i]);
    t33 = 1.0 / Dot(V, e[2]);
    for (int al = 0; al < 2; ++al)
      tn[al] = -t33 * (t[al][0] * Dot(V, e[0]) + t[al][1] * Dot(V, e[1]));
  }
};

// Mixed interpolation of the covariant strains. The components tied
// together form a family of slots: rr, ss, rs of the in-plane strains, each
// standing for its membrane row and that row's rate in z, and rt, st of the
// transverse shears. The family's assumed field is the combination of its
// modes, polynomials in (xi, eta) on its slots, that takes at every tying
// sample k the displacement-based value s_k of the sample's functional
// sum_slot w_k[slot] e_slot(xi_k, eta_k). With A(k, m) the functional of
// mode m at sample k, the tied slot at (xi, eta) is
//   e~_slot = sum_k H(slot, k) s_k,  H(slot, k) = sum_m mode_m[slot](xi, eta) A^-1(m, k).
// Slots of no family keep their displacement-based rows.
enum Slot { RR, SS, RS, RT, ST, Slots };
constexpr Slot SlotOf[Components] = {RR, SS, RS, RR, SS, RS, RT, ST};

// The row of row c's layer (membrane, rate in z, transverse shear) for a
// slot of the same kind: a layer's rows follow the order of their slots.
int RowOf(int c, int slot)
{
  return c - SlotOf[c] + slot;
}

constexpr int MaxSamples = 9, MaxFamilies = 5;

// coefficient xi^xiPower eta^etaPower on a slot; a mode is one term or two.
struct Term {
  Slot slot;
  int xiPower, etaPower;
  double coefficient;
};
struct Mode {
  int terms;
  Term term[2];
};
struct Sample {
  double xi, eta;
  double weight[Slots];
};

Mode Monomial(Slot slot, int xiPower, int etaPower)
{
  return {1, {{slot, xiPower, etaPower, 1.0}, {}}};
}

// The slot's own component at (xi, eta).
Sample On(Slot slot, double xi, double eta)
{
  Sample k{xi, eta, {}};
  k.weight[slot] = 1.0;
  return k;
}

class Family {
 public:
  Family(const std::vector<Mode>& modes, const std::vector<Sample>& samples) : count_(static_cast<int>(samples.size()))
  {
    std::copy(modes.begin(), modes.end(), modes_);
    std::copy(samples.begin(), samples.end(), samples_);
    Matriu A(count_, count_);
    for (int k = 0; k < count_; ++k) {
      double phi[MaxSamples][Slots];
      Values(samples_[k].xi, samples_[k].eta, phi);
      for (int m = 0; m < count_; ++m) {
        A(k + 1, m + 1) = 0.0;
        for (int slot = 0; slot < Slots; ++slot)
          A(k + 1, m + 1) += samples_[k].weight[slot] * phi[m][slot];
      }
    }
    // A^-1 column by column (A has zeros on its diagonal: the solve pivots).
    ReaVec unit(count_), column(count_);
    for (int k = 0; k < count_; ++k) {
      Matriu work = A;
      unit = 0.0;
      unit[k] = 1.0;
      if (work.Solve(unit, column) != 0)
        FatalMessage("error: singular tying of the shell strains\n");
      for (int m = 0; m < count_; ++m)
        inverse_[m][k] = column[m];
    }
    for (const Mode& mode : modes)
      for (int t = 0; t < mode.terms; ++t)
        covers_[mode.term[t].slot] = true;
  }

  int Count() const { return count_; }
  const Sample& At(int k) const { return samples_[k]; }
  bool Covers(int slot) const { return covers_[slot]; }

  // H(slot, k) at (xi, eta) for the slots the family covers.
  void Weights(double xi, double eta, double (*H)[MaxSamples]) const
  {
    double phi[MaxSamples][Slots];
    Values(xi, eta, phi);
    for (int slot = 0; slot < Slots; ++slot) {
      if (!covers_[slot])
        continue;
      for (int k = 0; k < count_; ++k) {
        H[slot][k] = 0.0;
        for (int m = 0; m < count_; ++m)
          H[slot][k] += phi[m][slot] * inverse_[m][k];
      }
    }
  }

 private:
  void Values(double xi, double eta, double (*phi)[Slots]) const
  {
    for (int m = 0; m < count_; ++m) {
      std::fill_n(phi[m], Slots, 0.0);
      for (int t = 0; t < modes_[m].terms; ++t) {
        const Term& term = modes_[m].term[t];
        phi[m][term.slot] += term.coefficient * std::pow(xi, term.xiPower) * std::pow(eta, term.etaPower);
      }
    }
  }

  int count_;
  Mode modes_[MaxSamples] = {};
  Sample samples_[MaxSamples] = {};
  double inverse_[MaxSamples][MaxSamples] = {};
  bool covers_[Slots] = {};
};

// A slot tied on the grid xs x etas and interpolated by the polynomials of
// degree below their counts in xi and eta (Lagrange on the grid).
Family Grid(Slot slot, const std::vector<double>& xs, const std::vector<double>& etas)
{
  std::vector<Mode> modes;
  std::vector<Sample> samples;
  for (std::size_t j = 0; j < etas.size(); ++j) {
    for (std::size_t i = 0; i < xs.size(); ++i) {
      modes.push_back(Monomial(slot, static_cast<int>(i), static_cast<int>(j)));
      samples.push_back(On(slot, xs[i], etas[j]));
    }
  }
  return Family(modes, samples);
}

// MITC4 (Dvorkin and Bathe 1984): e_rt from the side midpoints (0, +-1),
// e_st from (+-1, 0), linearly across. MITC9 (Bucalem and Bathe 1993): e_rr
// and e_rt from r = +-a, s = -b, 0, b (linear in r, quadratic in s), e_ss
// and e_st the same turned, e_rs from r, s = +-a (bilinear); a = 1/sqrt 3,
// b = sqrt(3/5). The 8-noded element takes MITC9 whole through its
// condensed centre (ShellKernel::CondenseCentre).
constexpr double TieA = 0.577350269189626, TieB = 0.774596669241483;

// The 6-noded triangle, isotropic: every side alike. Its transverse shears
// are those of MITC6 (Lee and Bathe 2004): the rotated Raviart-Thomas space
// of degree 1, linear fields plus (s, -r)(d r + e s), whose tangential
// component is linear along every side, tied by it at the sides' Gauss
// points (e_rt on s = 0, e_st on r = 0, e_qt = e_st - e_rt on the hypotenuse
// along q = (-1, 1)) and by both at the centroid. Its in-plane strains are
// linear, tied by all three components at the three interior points of the
// degree-2 rule (1/6, 1/6), (2/3, 1/6), (1/6, 2/3): on a flat element the
// displacement strains themselves, on a curved one free of the membrane
// locking that side tying (MITC6's e_rr, e_ss, e_qq) still leaves on a
// pinched sphere (0.985 of the reference at 32 elements a quarter against
// 0.989).
constexpr double SideLow = 0.211324865405187, SideHigh = 0.788675134594813;  // (1 -+ 1/sqrt 3)/2
constexpr double Centroid = 1.0 / 3.0;

// The MITC6 shear family: linear modes on e_rt and e_st and the rotated
// Raviart-Thomas ones, tied by e_rt on s = 0, e_st on r = 0 and e_qt along
// the hypotenuse at the sides' Gauss points, and by both at the centroid.
Family Mitc6Shear()
{
  std::vector<Mode> modes;
  for (const Slot slot : {RT, ST})
    for (const auto& [i, j] : {std::pair{0, 0}, {1, 0}, {0, 1}})
      modes.push_back(Monomial(slot, i, j));
  modes.push_back({2, {{RT, 1, 1, 1.0}, {ST, 2, 0, -1.0}}});  // (r s, -r^2)
  modes.push_back({2, {{RT, 0, 2, 1.0}, {ST, 1, 1, -1.0}}});  // (s^2, -r s)
  std::vector<Sample> samples = {On(RT, SideLow, 0.0), On(RT, SideHigh, 0.0), On(ST, 0.0, SideLow),
                                 On(ST, 0.0, SideHigh)};
  constexpr double AlongHypotenuse[Slots] = {0.0, 0.0, 0.0, -1.0, 1.0};  // e_qt = e_st - e_rt
  for (const auto& [xi, eta] : {std::pair{SideHigh, SideLow}, {SideLow, SideHigh}}) {
    Sample k{xi, eta, {}};
    std::copy_n(AlongHypotenuse, Slots, k.weight);
    samples.push_back(k);
  }
  for (const Slot slot : {RT, ST})
    samples.push_back(On(slot, Centroid, Centroid));
  return Family(modes, samples);
}

// The in-plane family: e_rr, e_ss, e_rs linear, each tied at the interior
// points of the degree-2 rule.
Family InteriorInPlane()
{
  std::vector<Mode> modes;
  std::vector<Sample> samples;
  for (const Slot slot : {RR, SS, RS}) {
    for (const auto& [i, j] : {std::pair{0, 0}, {1, 0}, {0, 1}})
      modes.push_back(Monomial(slot, i, j));
    for (const auto& [xi, eta] : {std::pair{1.0 / 6, 1.0 / 6}, {2.0 / 3, 1.0 / 6}, {1.0 / 6, 2.0 / 3}})
      samples.push_back(On(slot, xi, eta));
  }
  return Family(modes, samples);
}

// The weights H of every family at a point.
struct TieWeights {
  double H[MaxFamilies][Slots][MaxSamples];
};

// The most points of an element's rule (the kernel's point arrays).
constexpr int32_t MaxPoints = 9;

// An element's tying: its families and their weights H at the points of
// every rule, which depend on nothing else and so are formed once.
struct Scheme {
  Scheme(int32_t nnode, std::vector<Family> tying) : families(std::move(tying))
  {
    for (int32_t points = 1; points <= MaxPoints; ++points) {
      for (int32_t g = 1; g <= points; ++g) {
        double xi, eta;
        GiveShellPoint(nnode, points, g, xi, eta);
        TieWeights& weights = rules[points].emplace_back();
        for (std::size_t f = 0; f < families.size(); ++f)
          families[f].Weights(xi, eta, weights.H[f]);
      }
    }
  }

  std::vector<Family> families;
  std::vector<TieWeights> rules[MaxPoints + 1];  // rules[n][g - 1]: point g of the rule of n points
};

const Scheme& SchemeOf(int32_t nnode)
{
  static const Scheme mitc4(4, {Grid(RT, {0.0}, {-1.0, 1.0}), Grid(ST, {-1.0, 1.0}, {0.0})});
  static const Scheme mitc6(6, {InteriorInPlane(), Mitc6Shear()});
  static const Scheme mitc9(9,
                            {Grid(RR, {-TieA, TieA}, {-TieB, 0.0, TieB}), Grid(SS, {-TieB, 0.0, TieB}, {-TieA, TieA}),
                             Grid(RS, {-TieA, TieA}, {-TieA, TieA}), Grid(RT, {-TieA, TieA}, {-TieB, 0.0, TieB}),
                             Grid(ST, {-TieB, 0.0, TieB}, {-TieA, TieA})});
  switch (nnode) {
    case 4:
      return mitc4;
    case 6:
      return mitc6;
    default:
      return mitc9;
  }
}

// The sampled rows of node a at sample k of family f: for each row of a
// tied slot, the sample's functional over the rows of that row's layer.
template <class Vector>
auto Tied(Vector& tied, int32_t nnode, std::size_t f, int k, int a)
{
  return &tied[((f * MaxSamples + static_cast<std::size_t>(k)) * static_cast<std::size_t>(nnode) +
                static_cast<std::size_t>(a)) *
               Components * 6];
}

void SampleRows(const Family& family, const Sample& sample, const Rows& r, double* out)
{
  for (int c = 0; c < Components; ++c) {
    if (!family.Covers(SlotOf[c]))
      continue;
    for (int d = 0; d < 6; ++d) {
      double sum = 0.0;
      for (int slot = 0; slot < Slots; ++slot)
        if (family.Covers(slot))
          sum += sample.weight[slot] * r[RowOf(c, slot)][d];
      out[c * 6 + d] = sum;
    }
  }
}

void TieRows(const Scheme& scheme, const TieWeights& weights, const std::vector<double>& tied, int32_t nnode, int32_t a,
             Rows& r)
{
  for (std::size_t f = 0; f < scheme.families.size(); ++f) {
    const Family& family = scheme.families[f];
    for (int c = 0; c < Components; ++c) {
      if (!family.Covers(SlotOf[c]))
        continue;
      const double* h = weights.H[f][SlotOf[c]];
      for (int d = 0; d < 6; ++d) {
        double sum = 0.0;
        for (int k = 0; k < family.Count(); ++k)
          sum += h[k] * Tied(tied, nnode, f, k, a)[c * 6 + d];
        r[c][d] = sum;
      }
    }
  }
}

// The 8-noded element carries the 9-noded element's fields, its centre's
// degrees condensed (ShellKernel::CondenseCentre).
bool CentreBubble(int32_t nnode)
{
  return nnode == 8;
}

// The centre of the 8-noded element as a ninth node: its point and its
// director, the serendipity fields' values there, so that the 9-noded
// functions reproduce the element's own surface and director field.
void AddCentre(Vec* X, double (*director)[3])
{
  X[8] = Vec{};
  std::fill_n(director[8], 3, 0.0);
  for (int k = 0; k < 8; ++k) {
    const double N = ShapeFace(8, k + 1, 0.0, 0.0);
    for (int c = 0; c < 3; ++c) {
      X[8][c] += N * X[k][c];
      director[8][c] += N * director[k][c];
    }
  }
}

constexpr int CentreDegrees = ShellKernel::CentreDegrees;

// A pivot of the centre's stiffness below this share of its diagonal entry
// is taken as 0 (the degree's bubble dropped).
constexpr double PivotFloor = 1e-12;

// The centre's bubble degrees over its (u, v, w, theta): the displacement
// along its director V and the rotations about two axes normal to V (the
// rotation about V strains nothing). No in-plane displacement: a bubble
// there would take up the constant membrane strains that the tied strains
// leave unbalanced on a distorted element, and the membrane patch test
// would fail.
void CentreBasis(const double* V, double (*P)[CentreDegrees])
{
  const Vec v = Unit(Vec{{V[0], V[1], V[2]}});
  const Vec t1 = Unit(Cross(v, std::fabs(v[0]) < 0.9 ? Vec{{1, 0, 0}} : Vec{{0, 1, 0}})), t2 = Cross(v, t1);
  for (int c = 0; c < 3; ++c) {
    P[c][0] = v[c];
    P[3 + c][1] = t1[c];
    P[3 + c][2] = t2[c];
  }
}

// B += s A.
void AddScaled(Matriu& B, double s, const Matriu& A)
{
  for (int32_t r = 1; r <= B.Rows(); ++r)
    for (int32_t c = 1; c <= B.Cols(); ++c)
      B(r, c) += s * A(r, c);
}

void FormSpin(int32_t nnode, const Vec* X, const double (*director)[3], const Matriu& T, Surface& s,
              double (*spin)[9][3])
{
  // The rotation of the mid-surface at node i from the translations,
  // a = e1 (e3 . U,y) - e2 (e3 . U,x) + e3 (e2 . U,x - e1 . U,y)/2 in its
  // tangent axes there, a rigid rotation's own vector; omega_i = V_i . a,
  // with U,x = sum_b dN_b/dx u_b and dN/dx_i = sum_alpha N,alpha t(alpha, i).
  Vec e[3];
  double t[2][2], t33, tn[2];
  for (int32_t i = 0; i < nnode; ++i) {
    const double* at = NodePosition(nnode, i);
    s.At(nnode, X, director, at[0], at[1]);
    s.Axes(T, e, t, t33, tn);
    const Vec V{{director[i][0], director[i][1], director[i][2]}};
    const double v1 = Dot(V, e[0]), v2 = Dot(V, e[1]), v3 = Dot(V, e[2]);
    for (int32_t b = 0; b < nnode; ++b) {
      const double dx = s.dN[0][b] * t[0][0] + s.dN[1][b] * t[1][0];
      const double dy = s.dN[0][b] * t[0][1] + s.dN[1][b] * t[1][1];
      for (int c = 0; c < 3; ++c)
        spin[i][b][c] = (v1 * dy - v2 * dx) * e[2][c] + 0.5 * v3 * (dx * e[1][c] - dy * e[0][c]);
    }
  }
}

// The element family, as messages name it.
std::string FamilyName(int32_t nnode, int dkt)
{
  if (dkt)
    return "3-noded DKT triangle";
  return std::to_string(nnode) + "-noded " + (nnode == 6 ? "triangle" : "quadrilateral");
}

// A plates problem holds the in-plane displacements and a plane stress
// problem the rotations: a coupled laminate cannot bend and stretch together
// there, and is refused rather than run uncoupled.
[[noreturn]] void RefuseCoupling(const Elem& elem, int32_t problemType, const std::string& family)
{
  const bool plates = problemType == problem::Plates;
  FatalMessage("error: element ", elem.Number, " (", family, ") of laminate material ", elem.MaterialNumber,
               ": its lay-up is not symmetric (coupling matrix B not 0), so it bends and stretches together, which a ",
               plates ? "Plates problem (no in-plane displacements)" : "Plane_stress problem (no bending)",
               " cannot carry; use problem type Beams_and_shells\n");
}

}  // namespace

void CalcBDkt(int32_t, double xi, double eta, Matriu& Bm15, Matriu& Bb15, const double* lengths, const double* C,
              const double* S, const Matriu& Jinv)
{
  const double L = 1.0 - xi - eta;
  // Natural derivatives (rows d/dxi, d/deta) of L1..L3 and of the side
  // bubbles P1 = 4 L xi, P2 = 4 xi eta, P3 = 4 L eta.
  const double dN[2][3] = {{-1.0, 1.0, 0.0}, {-1.0, 0.0, 1.0}};
  const double dP[2][3] = {{4.0 * (L - xi), 4.0 * eta, -4.0 * eta}, {-4.0 * xi, 4.0 * xi, 4.0 * (L - eta)}};
  double Nx[3], Ny[3], Px[3], Py[3];
  for (int i = 0; i < 3; ++i) {
    Nx[i] = Jinv(1, 1) * dN[0][i] + Jinv(1, 2) * dN[1][i];
    Ny[i] = Jinv(2, 1) * dN[0][i] + Jinv(2, 2) * dN[1][i];
    Px[i] = Jinv(1, 1) * dP[0][i] + Jinv(1, 2) * dP[1][i];
    Py[i] = Jinv(2, 1) * dP[0][i] + Jinv(2, 2) * dP[1][i];
  }
  Bm15 = 0.0;
  Bb15 = 0.0;
  const auto col = [](int node, int dof) { return 5 * node + dof; };  // node 0-based, dof 1-based
  for (int i = 0; i < 3; ++i) {
    Bm15(1, col(i, 1)) = Nx[i];
    Bm15(2, col(i, 2)) = Ny[i];
    Bm15(3, col(i, 1)) = Ny[i];
    Bm15(3, col(i, 2)) = Nx[i];
    Bb15(1, col(i, 4)) = Nx[i];
    Bb15(2, col(i, 5)) = Ny[i];
    Bb15(3, col(i, 4)) = Ny[i];
    Bb15(3, col(i, 5)) = Nx[i];
  }
  // Side rotation corrections carried by the bubbles along the side tangents.
  static constexpr int sides[3][2] = {{0, 1}, {1, 2}, {0, 2}};
  for (int k = 0; k < 3; ++k) {
    const int i = sides[k][0], j = sides[k][1];
    const double d[3] = {C[k] * Px[k], S[k] * Py[k], S[k] * Px[k] + C[k] * Py[k]};
    for (int r = 0; r < 3; ++r) {
      Bb15(r + 1, col(i, 3)) -= 1.5 * d[r] / lengths[k];
      Bb15(r + 1, col(j, 3)) += 1.5 * d[r] / lengths[k];
      for (const int n : {i, j}) {
        Bb15(r + 1, col(n, 4)) -= 0.75 * d[r] * C[k];
        Bb15(r + 1, col(n, 5)) -= 0.75 * d[r] * S[k];
      }
    }
  }
  Bb15 *= -1.0;
}

bool ShellNodeNormals(const Elem& elem, double (*normal)[3])
{
  const int32_t nnode = elem.GiveNnode();
  Vec X[9];
  NodePoints(elem, nnode, X);
  for (int32_t a = 0; a < nnode; ++a) {
    Vec n;
    if (!(NodeNormal(nnode, X, a, n) >= Tiny))
      return false;
    std::copy_n(n.x, 3, normal[a]);
  }
  return true;
}

double GiveShellPoint(int32_t nnode, int32_t numGauss, int32_t g, double& xi, double& eta)
{
  double zeta;
  return GiveGaussPoint(nnode == 3 || nnode == 6 ? Triangle : Quadrilateral, numGauss, g, xi, eta, zeta);
}

int32_t ShellKernel::FieldNodes(int32_t n)
{
  return CentreBubble(n) ? 9 : n;
}

ShellKernel::ShellKernel(int32_t problemType, int32_t n, int32_t numGauss, int isDkt)
    : nnode(n),
      points(numGauss),
      dkt(isDkt),
      T(3, 3),
      M(6, 6),
      Dm(3, 3),
      Db(3, 3),
      Ds(2, 2),
      director{},
      weight{},
      drilling(0.0),
      spin{},
      drillingPenalty(0.0),
      Dc(3, 3),
      coupled(false),
      problemType_(problemType),
      bm_(static_cast<std::size_t>(FieldNodes(n) * numGauss), Matriu(3, 6)),
      bb_(static_cast<std::size_t>(FieldNodes(n) * numGauss), Matriu(3, 6)),
      bs_(static_cast<std::size_t>(FieldNodes(n) * numGauss), Matriu(2, 6)),
      tied_(static_cast<std::size_t>(MaxFamilies * MaxSamples * FieldNodes(n) * Components * 6)),
      bm15_(3, 15),
      bb15_(3, 15),
      jinv_(2, 2),
      w3_(3, 6),
      w2_(2, 6),
      centreG_{},
      centreP_{},
      centreL_{},
      centreShape_{}
{}

void ShellKernel::Form(const Elem& elem, const Material& material, const double (*directors)[3])
{
  CalcTransfMatrixShell(elem, T, M, &material);
  material.GiveAnyShellProps(elem.Number, Dm, Db, Ds);
  if (problemType_ == problem::PlaneStrain)
    material.GiveAnyShellPropsPlaneStrain(elem.Number, Dm);
  coupled = material.GiveShellCoupling(Dc);
  if (coupled && problemType_ != problem::Space3d)
    RefuseCoupling(elem, problemType_, FamilyName(nnode, dkt));
  for (int32_t i = 0; i < nnode; ++i) {
    const Node& x = *elem.Nodes[i];
    local[i] = ReaVec3(T(1, 1) * x[0] + T(2, 1) * x[1] + T(3, 1) * x[2],
                       T(1, 2) * x[0] + T(2, 2) * x[1] + T(3, 2) * x[2], 0.0);
  }
  if (dkt) {
    FormDkt(elem.Number);
    drilling *= material.GiveE();
  } else {
    FormCurved(elem, directors);
    drilling = material.GiveE() * weight[0];
  }
  double area = 0.0;
  for (int32_t g = 1; g <= points; ++g)
    area += weight[g - 1];
  drillingPenalty = DrillingFactor * Dm(3, 3) * area / nnode;
}

void ShellKernel::FormCurved(const Elem& elem, const double (*shared)[3])
{
  Vec X[9];
  NodePoints(elem, nnode, X);
  // Directors: the shared ones, else the element's own unit normals.
  for (int32_t a = 0; a < nnode; ++a) {
    Vec n;
    const double length = NodeNormal(nnode, X, a, n);
    if (!(length >= Tiny))
      FatalMessage("error: element ", elem.Number, " has jacobian 0 (", length, ")\n");
    for (int c = 0; c < 3; ++c)
      director[a][c] = shared ? shared[a][c] : n[c];
  }
  const int32_t fieldNodes = FieldNodes(nnode);
  if (CentreBubble(nnode))
    AddCentre(X, director);
  Surface s;
  // The sampled covariant rows at the tying points.
  const Scheme& scheme = SchemeOf(fieldNodes);
  Rows r;
  for (std::size_t f = 0; f < scheme.families.size(); ++f) {
    const Family& family = scheme.families[f];
    for (int k = 0; k < family.Count(); ++k) {
      s.At(fieldNodes, X, director, family.At(k).xi, family.At(k).eta);
      for (int32_t a = 0; a < fieldNodes; ++a) {
        s.CovariantRows(a, director, r);
        SampleRows(family, family.At(k), r, Tied(tied_, fieldNodes, f, k, a));
      }
    }
  }
  Vec e[3];
  double t[2][2], t33, tn[2];
  for (int32_t g = 1; g <= points; ++g) {
    double xi, eta;
    const double w = GiveShellPoint(nnode, points, g, xi, eta);
    s.At(fieldNodes, X, director, xi, eta);
    const double detJ = s.Area();
    if (!(detJ >= Tiny))
      FatalMessage("error: element ", elem.Number, " has jacobian 0 (", detJ, ")\n");
    weight[g - 1] = detJ * w;
    s.Axes(T, e, t, t33, tn);
    const TieWeights& weights = scheme.rules[points][g - 1];
    for (int32_t a = 0; a < fieldNodes; ++a) {
      s.CovariantRows(a, director, r);
      TieRows(scheme, weights, tied_, fieldNodes, a, r);
      Matriu& Bm = bm_[Index(a + 1, g)];
      Matriu& Bb = bb_[Index(a + 1, g)];
      Matriu& Bs = bs_[Index(a + 1, g)];
      // eps_ij = sum t(alpha, i) t(beta, j) e_alpha beta; gamma_i3 = t33
      // sum t(alpha, i) 2 e_alpha 3 + 2 sum t(alpha, i) tn[beta] e_alpha beta
      // (the second term where the director leans from the normal).
      for (int32_t c = 0; c < 6; ++c) {
        for (int part = 0; part < 2; ++part) {
          const double e11 = r[M11 + 3 * part][c], e22 = r[M22 + 3 * part][c], e12 = r[M12 + 3 * part][c];
          Matriu& B = part == 0 ? Bm : Bb;
          B(1, c + 1) = t[0][0] * t[0][0] * e11 + t[1][0] * t[1][0] * e22 + t[0][0] * t[1][0] * e12;
          B(2, c + 1) = t[0][1] * t[0][1] * e11 + t[1][1] * t[1][1] * e22 + t[0][1] * t[1][1] * e12;
          B(3, c + 1) = 2.0 * t[0][0] * t[0][1] * e11 + 2.0 * t[1][0] * t[1][1] * e22 +
                        (t[0][0] * t[1][1] + t[1][0] * t[0][1]) * e12;
        }
        const double e11 = r[M11][c], e22 = r[M22][c], e12 = r[M12][c];
        for (int32_t i = 0; i < 2; ++i)
          Bs(i + 1, c + 1) = t33 * (t[0][i] * r[S13][c] + t[1][i] * r[S23][c]) + 2.0 * t[0][i] * tn[0] * e11 +
                             2.0 * t[1][i] * tn[1] * e22 + (t[0][i] * tn[1] + t[1][i] * tn[0]) * e12;
      }
    }
  }
  if (CentreBubble(nnode))
    CondenseCentre();
  FormSpin(nnode, X, director, T, s, spin);
}

// The 8-noded element as the 9-noded one with its centre condensed. With
// the centre's degrees u_9 = sum_a N_a(0, 0) u_a + P q (N_a the 8-noded
// functions, so that the 9-noded fields hold the 8-noded ones exactly), the
// strains are sum_a (B_a + N_a(0, 0) B_9) u_a + G q, G = B_9 P, and the
// bubble q, which belongs to this element alone, is in equilibrium within
// it: K_qq q + sum_a K_qa u_a = f_q, K_qq = sum w G^T D G,
// K_qa = sum w G^T D B_a, f_q = P^T f_9 with f_9 the centre's share of the
// element's loads (N_a + N_a(0, 0) N_9 being the 8-noded function N_a, the
// nodes keep their own shares). So q = sum_a C_a u_a + K_qq^-1 f_q with
// C_a = -K_qq^-1 K_qa: node a's condensed B is B_a + G C_a, the condensed
// stiffness sum w (B_a + G C_a)^T D (B_b + G C_b) and node a's load
// f_a + C_a^T f_q (static condensation, Wilson 1974); the strengths take
// G K_qq^-1 f_q besides. The mass follows the centre's static shape
// u_9 = sum_a (N_a(0, 0) + S_a) u_a, S_a = P C_a (Guyan 1965): the fields
// N_a + N_9 S_a of node a (ShellMass). The condensed element is then a
// Rayleigh-Ritz subspace of the 9-noded one, exact under any load.
void ShellKernel::CondenseCentre()
{
  // The centre's motion: the serendipity values there, B_a += N_a(0, 0) B_9,
  // plus the bubble q, G = B_9 P at every point.
  std::fill_n(&centreP_[0][0], 6 * CentreDegrees, 0.0);
  CentreBasis(director[8], centreP_);
  for (int p = 0; p < 3; ++p)
    for (int32_t g = 1; g <= points; ++g) {
      const Matriu& B9 = Part(p, 9, g);
      for (int32_t a = 1; a <= 8; ++a)
        AddScaled(Part(p, a, g), ShapeFace(8, a, 0.0, 0.0), B9);
      for (int r = 0; r < B9.Rows(); ++r)
        for (int j = 0; j < CentreDegrees; ++j) {
          double sum = 0.0;
          for (int c = 0; c < 6; ++c)
            sum += B9(r + 1, c + 1) * centreP_[c][j];
          centreG_[p][g - 1][r][j] = sum;
        }
    }
  // W = w G^T D at every point, so that K_qq = sum W G and K_qa = sum W B_a:
  // part p's columns take the rows of part q through the section's block
  // (p, q); a coupled section's Dc joins membrane and bending.
  CentreRows W[3] = {};
  const auto addBlock = [&](int p, int q, const Matriu& D) {
    for (int32_t g = 1; g <= points; ++g)
      for (int c = 0; c < D.Cols(); ++c)
        for (int i = 0; i < CentreDegrees; ++i) {
          double sum = 0.0;
          for (int r = 0; r < D.Rows(); ++r)
            sum += centreG_[q][g - 1][r][i] * D(r + 1, c + 1);
          W[p][g - 1][c][i] += weight[g - 1] * sum;
        }
  };
  for (int p = 0; p < 3; ++p)
    addBlock(p, p, PartD(p));
  if (coupled) {
    addBlock(0, 1, Dc);
    addBlock(1, 0, Dc);
  }
  // K_qq = L L^T (Cholesky). A degree that nothing stiffens (a laminate
  // without bending or shear stiffness) keeps no bubble: its pivot is 0,
  // its row of C too.
  double(&L)[CentreDegrees][CentreDegrees] = centreL_;
  for (int i = 0; i < CentreDegrees; ++i)
    for (int j = 0; j <= i; ++j) {
      double sum = 0.0;
      for (int p = 0; p < 3; ++p)
        for (int32_t g = 1; g <= points; ++g)
          for (int c = 0; c < PartD(p).Rows(); ++c)
            sum += W[p][g - 1][c][i] * centreG_[p][g - 1][c][j];
      const double whole = sum;
      for (int k = 0; k < j; ++k)
        sum -= L[i][k] * L[j][k];
      if (i == j)
        L[i][i] = sum > PivotFloor * whole ? std::sqrt(sum) : 0.0;
      else
        L[i][j] = L[j][j] > 0.0 ? sum / L[j][j] : 0.0;
    }
  for (int32_t a = 1; a <= 8; ++a)
    CondenseNode(a, W);
}

void ShellKernel::SolveCentre(const double* r, double* q) const
{
  // L y = r, L^T q = y.
  const double(&L)[CentreDegrees][CentreDegrees] = centreL_;
  double y[CentreDegrees];
  for (int i = 0; i < CentreDegrees; ++i) {
    double sum = r[i];
    for (int k = 0; k < i; ++k)
      sum -= L[i][k] * y[k];
    y[i] = L[i][i] > 0.0 ? sum / L[i][i] : 0.0;
  }
  for (int i = CentreDegrees - 1; i >= 0; --i) {
    double sum = y[i];
    for (int k = i + 1; k < CentreDegrees; ++k)
      sum -= L[k][i] * q[k];
    q[i] = L[i][i] > 0.0 ? sum / L[i][i] : 0.0;
  }
}

void ShellKernel::CondenseNode(int32_t a, const CentreRows* W)
{
  // K_qa = sum W B_a.
  double K[6][CentreDegrees] = {};
  for (int p = 0; p < 3; ++p)
    for (int32_t g = 1; g <= points; ++g) {
      const Matriu& B = Part(p, a, g);
      for (int c = 0; c < B.Rows(); ++c)
        for (int d = 0; d < 6; ++d) {
          const double b = B(c + 1, d + 1);
          for (int i = 0; i < CentreDegrees; ++i)
            K[d][i] += W[p][g - 1][c][i] * b;
        }
    }
  // C_a = -K_qq^-1 K_qa, column by column.
  double C[6][CentreDegrees];
  for (int d = 0; d < 6; ++d) {
    SolveCentre(K[d], C[d]);
    for (int i = 0; i < CentreDegrees; ++i)
      C[d][i] = -C[d][i];
  }
  // B_a += G C_a; S_a = P C_a.
  for (int p = 0; p < 3; ++p)
    for (int32_t g = 1; g <= points; ++g) {
      Matriu& B = Part(p, a, g);
      for (int r = 0; r < B.Rows(); ++r)
        for (int d = 0; d < 6; ++d) {
          double sum = 0.0;
          for (int i = 0; i < CentreDegrees; ++i)
            sum += centreG_[p][g - 1][r][i] * C[d][i];
          B(r + 1, d + 1) += sum;
        }
    }
  for (int c = 0; c < 6; ++c)
    for (int d = 0; d < 6; ++d) {
      double sum = 0.0;
      for (int i = 0; i < CentreDegrees; ++i)
        sum += centreP_[c][i] * C[d][i];
      centreShape_[a - 1][c][d] = sum;
    }
}

bool ShellKernel::Condensed() const
{
  return CentreBubble(nnode);
}

void ShellKernel::CentreLoadStrains(const double* f, int32_t g, double* strains) const
{
  // q = K_qq^-1 P^T f; the strains G q of each part in turn.
  double fq[CentreDegrees], q[CentreDegrees];
  for (int i = 0; i < CentreDegrees; ++i) {
    fq[i] = 0.0;
    for (int c = 0; c < 6; ++c)
      fq[i] += centreP_[c][i] * f[c];
  }
  SolveCentre(fq, q);
  for (int p = 0; p < 3; ++p)
    for (int r = 0; r < PartD(p).Rows(); ++r) {
      double sum = 0.0;
      for (int i = 0; i < CentreDegrees; ++i)
        sum += centreG_[p][g - 1][r][i] * q[i];
      *strains++ = sum;
    }
}

Matriu& ShellKernel::Part(int p, int32_t a, int32_t g)
{
  return (p == 0 ? bm_ : p == 1 ? bb_ : bs_)[Index(a, g)];
}

const Matriu& ShellKernel::PartD(int p) const
{
  return p == 0 ? Dm : p == 1 ? Db : Ds;
}

void ShellKernel::NodeBlock(int32_t a, int32_t b, const bool* penalised, Matriu& K)
{
  K = 0.0;
  for (int32_t g = 1; g <= points; ++g) {
    const double w = weight[g - 1];
    AddBtDB(K, Bm(a, g), Dm, Bm(b, g), w3_, w);
    AddBtDB(K, Bb(a, g), Db, Bb(b, g), w3_, w);
    if (coupled) {
      AddBtDB(K, Bm(a, g), Dc, Bb(b, g), w3_, w);
      AddBtDB(K, Bb(a, g), Dc, Bm(b, g), w3_, w);
    }
    if (!dkt)
      AddBtDB(K, Bs(a, g), Ds, Bs(b, g), w2_, w);
  }
  if (penalised)
    AddDrillingPenalty(*this, penalised, a, b, K);
}

void AddDrillingPenalty(const ShellKernel& kernel, const bool* penalised, int32_t a, int32_t b, Matriu& K)
{
  // sum_i k r_i^T r_i with r_i = (-spin_i, V_i on theta_i): k spin_ia spin_ib
  // on the translations, -k V_i spin_ib on theta_i (i = a) and k V_i V_i^T
  // on theta_i theta_i.
  const double k = kernel.drillingPenalty;
  for (int32_t i = 0; i < kernel.nnode; ++i) {
    if (!penalised[i])
      continue;
    const double* sa = kernel.spin[i][a - 1];
    const double* sb = kernel.spin[i][b - 1];
    const double* V = kernel.director[i];
    for (int32_t r = 1; r <= 3; ++r) {
      for (int32_t c = 1; c <= 3; ++c) {
        K(r, c) += k * sa[r - 1] * sb[c - 1];
        if (i == a - 1)
          K(r + 3, c) -= k * V[r - 1] * sb[c - 1];
        if (i == b - 1)
          K(r, c + 3) -= k * sa[r - 1] * V[c - 1];
        if (i == a - 1 && i == b - 1)
          K(r + 3, c + 3) += k * V[r - 1] * V[c - 1];
      }
    }
  }
}

void ShellKernel::FormDkt(int32_t number)
{
  const ReaVec3* p = local;
  const double twiceArea = (p[1][0] - p[0][0]) * (p[2][1] - p[0][1]) - (p[2][0] - p[0][0]) * (p[1][1] - p[0][1]);
  if (!(twiceArea >= Tiny))
    FatalMessage("error: element ", number, " has jacobian <=0 (", twiceArea, ")\n");
  jinv_(1, 1) = (p[2][1] - p[0][1]) / twiceArea;
  jinv_(1, 2) = -(p[1][1] - p[0][1]) / twiceArea;
  jinv_(2, 1) = -(p[2][0] - p[0][0]) / twiceArea;
  jinv_(2, 2) = (p[1][0] - p[0][0]) / twiceArea;
  static constexpr int sides[3][2] = {{0, 1}, {1, 2}, {0, 2}};
  double lengths[3], C[3], S[3];
  for (int k = 0; k < 3; ++k) {
    const ReaVec3& a = p[sides[k][0]];
    const ReaVec3& b = p[sides[k][1]];
    lengths[k] = std::hypot(b[0] - a[0], b[1] - a[1]);
    C[k] = (b[0] - a[0]) / lengths[k];
    S[k] = (b[1] - a[1]) / lengths[k];
  }
  // The local blocks over (u, v, w, betax, betay) turned to the global
  // degrees: B_global = B_local M^T.
  for (int32_t g = 1; g <= points; ++g) {
    double xi, eta;
    GiveShellPoint(3, 3, g, xi, eta);
    CalcBDkt(number, xi, eta, bm15_, bb15_, lengths, C, S, jinv_);
    for (int32_t a = 1; a <= 3; ++a) {
      const std::size_t k = Index(a, g);
      for (int32_t r = 1; r <= 3; ++r) {
        for (int32_t c = 1; c <= 6; ++c) {
          double m = 0.0, b = 0.0;
          for (int32_t l = 1; l <= 5; ++l) {
            m += bm15_(r, 5 * (a - 1) + l) * M(c, l);
            b += bb15_(r, 5 * (a - 1) + l) * M(c, l);
          }
          bm_[k](r, c) = m;
          bb_[k](r, c) = b;
        }
      }
      bs_[k] = 0.0;
    }
    weight[g - 1] = twiceArea / 6.0;
  }
  drilling = 0.5 * twiceArea;
  // The constant-strain membrane spins alike everywhere: omega = sum_b
  // (dN_b/dx v_b - dN_b/dy u_b)/2 in the local axes.
  for (int32_t b = 0; b < 3; ++b) {
    const double dx = bm15_(1, 5 * b + 1), dy = bm15_(2, 5 * b + 2);
    for (int32_t i = 0; i < 3; ++i)
      for (int c = 0; c < 3; ++c)
        spin[i][b][c] = 0.5 * (dx * T(c + 1, 2) - dy * T(c + 1, 1));
  }
  for (int32_t i = 0; i < 3; ++i)
    for (int c = 0; c < 3; ++c)
      director[i][c] = T(c + 1, 3);
}

}  // namespace strakon
