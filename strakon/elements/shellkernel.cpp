#include "strakon/elements/shellkernel.h"

#include <cmath>

#include "strakon/base/messages.h"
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

// Tying points of the covariant transverse shear strains of the 4-noded
// element (Bathe and Dvorkin 1985): e_xi at A (0, 1) and C (0, -1), e_eta
// at D (1, 0) and B (-1, 0); [direction][point][xi, eta].
constexpr double TyingPoints[2][2][2] = {{{0.0, 1.0}, {0.0, -1.0}}, {{1.0, 0.0}, {-1.0, 0.0}}};

// The drilling penalty of one node, k = DrillingFactor Gt A / n, against the
// element's in-plane shear stiffness Gt = Dm(3,3), area A and node count n:
// small beside the membrane, yet enough to couple the facets of a curved
// mesh (on the Scordelis-Lo roof a factor 1 stiffens the 16 x 16 mesh by
// 2 %, one of 1e-3 lets the 32 x 32 mesh overshoot).
constexpr double DrillingFactor = 1e-2;

// The three blocks of a node from its shape value and global derivatives.
void FillBlocks(double N, double a, double b, Matriu& Bm, Matriu& Bb, Matriu& Bs)
{
  Bm = 0.0;
  Bb = 0.0;
  Bs = 0.0;
  Bm(1, 1) = a;
  Bm(2, 2) = b;
  Bm(3, 1) = b;
  Bm(3, 2) = a;
  Bb(1, 4) = -a;
  Bb(2, 5) = -b;
  Bb(3, 4) = -b;
  Bb(3, 5) = -a;
  Bs(1, 3) = a;
  Bs(2, 3) = b;
  Bs(1, 4) = -N;
  Bs(2, 5) = -N;
}

// Derivatives of node a's shape function through the Jacobian J.
void IsoBlocks(int32_t elem, double N, double dxi, double deta, const Matriu& J, Matriu& Bm, Matriu& Bb, Matriu& Bs,
               double& detJ)
{
  detJ = J(1, 1) * J(2, 2) - J(2, 1) * J(1, 2);
  if (!(detJ >= Tiny))
    FatalMessage("error: element ", elem, " has jacobian 0 (", detJ, ")\n");
  const double a = (J(2, 2) * dxi - J(1, 2) * deta) / detJ;
  const double b = (J(1, 1) * deta - J(2, 1) * dxi) / detJ;
  FillBlocks(N, a, b, Bm, Bb, Bs);
}

}  // namespace

void CalcBShellTriangle6(int32_t elem, int32_t a, const ReaVec3* points, double xi, double eta, Matriu& Bm, Matriu& Bb,
                         Matriu& Bs, double& detJ)
{
  Matriu J(2, 2);
  CalcJMatrixTriangle6(points, xi, eta, J);
  IsoBlocks(elem, ShapeTriangle6(a, xi, eta), ShapeTriangle6Deriv(a, xi, eta, 1), ShapeTriangle6Deriv(a, xi, eta, 2), J,
            Bm, Bb, Bs, detJ);
}

void CalcBShellQuad(int32_t elem, int32_t a, const ReaVec3* points, int32_t nnode, double xi, double eta, Matriu& Bm,
                    Matriu& Bb, Matriu& Bs, double& detJ)
{
  Matriu J(2, 2);
  CalcJMatrixQuad(points, nnode, xi, eta, J);
  double N, dxi, deta;
  switch (nnode) {
    case 4:
      N = ShapeQuad4(a, xi, eta);
      dxi = ShapeQuad4Deriv(a, xi, eta, 1);
      deta = ShapeQuad4Deriv(a, xi, eta, 2);
      break;
    case 8:
      N = ShapeQuad8(a, xi, eta);
      dxi = ShapeQuad8Deriv(a, xi, eta, 1);
      deta = ShapeQuad8Deriv(a, xi, eta, 2);
      break;
    default:
      N = ShapeQuad9(a, xi, eta);
      dxi = ShapeQuad9Deriv(a, xi, eta, 1);
      deta = ShapeQuad9Deriv(a, xi, eta, 2);
      break;
  }
  IsoBlocks(elem, N, dxi, deta, J, Bm, Bb, Bs, detJ);
}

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

double GiveShellPoint(int32_t nnode, int32_t numGauss, int32_t g, double& xi, double& eta)
{
  double zeta;
  return GiveGaussPoint(nnode == 3 || nnode == 6 ? Triangle : Quadrilateral, numGauss, g, xi, eta, zeta);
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
      weight{},
      drilling(0.0),
      spin{},
      drillingPenalty(0.0),
      problemType_(problemType),
      bm_(static_cast<std::size_t>(n * numGauss), Matriu(3, 5)),
      bb_(static_cast<std::size_t>(n * numGauss), Matriu(3, 5)),
      bs_(static_cast<std::size_t>(n * numGauss), Matriu(2, 5)),
      bm15_(3, 15),
      bb15_(3, 15),
      jinv_(2, 2),
      jac_(2, 2),
      k5_(5, 5),
      w3_(3, 5),
      w2_(2, 5)
{}

void ShellKernel::Form(const Elem& elem, const Material& material)
{
  CalcTransfMatrixShell(elem, T, M, &material);
  material.GiveAnyShellProps(elem.Number, Dm, Db, Ds);
  if (problemType_ == problem::PlaneStrain)
    material.GiveAnyShellPropsPlaneStrain(elem.Number, Dm);
  for (int32_t i = 0; i < nnode; ++i) {
    const Node& x = *elem.Nodes[i];
    local[i] = ReaVec3(T(1, 1) * x[0] + T(2, 1) * x[1] + T(3, 1) * x[2],
                       T(1, 2) * x[0] + T(2, 2) * x[1] + T(3, 2) * x[2], 0.0);
  }
  if (dkt) {
    FormDkt(elem.Number);
    drilling *= material.GiveE();
    FormSpin();
    return;
  }
  for (int32_t g = 1; g <= points; ++g) {
    double xi, eta, detJ = 0.0;
    const double w = GiveShellPoint(nnode, points, g, xi, eta);
    for (int32_t a = 1; a <= nnode; ++a) {
      const std::size_t k = Index(a, g);
      if (nnode == 6)
        CalcBShellTriangle6(elem.Number, a, local, xi, eta, bm_[k], bb_[k], bs_[k], detJ);
      else
        CalcBShellQuad(elem.Number, a, local, nnode, xi, eta, bm_[k], bb_[k], bs_[k], detJ);
    }
    weight[g - 1] = detJ * w;
  }
  if (nnode == 4)
    TieShear4();
  drilling = material.GiveE() * weight[0];
  FormSpin();
}

void ShellKernel::TieShear4()
{
  // Covariant shear rows of node a at the tying points, columns (w, betax,
  // betay): e_d = dN/dd w - N (J(d,1) betax + J(d,2) betay), d = xi, eta.
  double tied[4][2][2][3];
  for (int d = 0; d < 2; ++d) {
    for (int s = 0; s < 2; ++s) {
      const double xi = TyingPoints[d][s][0], eta = TyingPoints[d][s][1];
      CalcJMatrixQuad(local, 4, xi, eta, jac_);
      for (int a = 0; a < 4; ++a) {
        const double N = ShapeQuad4(a + 1, xi, eta);
        tied[a][d][s][0] = ShapeQuad4Deriv(a + 1, xi, eta, d + 1);
        tied[a][d][s][1] = -N * jac_(d + 1, 1);
        tied[a][d][s][2] = -N * jac_(d + 1, 2);
      }
    }
  }
  // At each point e_xi = (1 + eta)/2 e_xi(A) + (1 - eta)/2 e_xi(C) and
  // e_eta = (1 + xi)/2 e_eta(D) + (1 - xi)/2 e_eta(B), turned into
  // (gamma_x, gamma_y) = J^-1 (e_xi, e_eta) with the point's Jacobian.
  for (int32_t g = 1; g <= points; ++g) {
    double xi, eta;
    GiveShellPoint(4, points, g, xi, eta);
    CalcJMatrixQuad(local, 4, xi, eta, jac_);
    const double det = jac_(1, 1) * jac_(2, 2) - jac_(2, 1) * jac_(1, 2);
    const double inverse[2][2] = {{jac_(2, 2) / det, -jac_(1, 2) / det}, {-jac_(2, 1) / det, jac_(1, 1) / det}};
    const double along[2][2] = {{0.5 * (1.0 + eta), 0.5 * (1.0 - eta)}, {0.5 * (1.0 + xi), 0.5 * (1.0 - xi)}};
    for (int a = 0; a < 4; ++a) {
      Matriu& B = bs_[Index(a + 1, g)];
      for (int c = 0; c < 3; ++c) {
        double e[2];
        for (int d = 0; d < 2; ++d)
          e[d] = along[d][0] * tied[a][d][0][c] + along[d][1] * tied[a][d][1][c];
        B(1, c + 3) = inverse[0][0] * e[0] + inverse[0][1] * e[1];
        B(2, c + 3) = inverse[1][0] * e[0] + inverse[1][1] * e[1];
      }
    }
  }
}

void ShellKernel::FormSpin()
{
  // omega = (1/A) sum_g w_g sum_b (dN_b/dx v_b - dN_b/dy u_b) / 2.
  double area = 0.0;
  for (int32_t g = 1; g <= points; ++g)
    area += weight[g - 1];
  for (int32_t a = 1; a <= nnode; ++a) {
    double dx = 0.0, dy = 0.0;
    for (int32_t g = 1; g <= points; ++g) {
      dx += weight[g - 1] * Bm(a, g)(1, 1);
      dy += weight[g - 1] * Bm(a, g)(2, 2);
    }
    spin[a - 1][0] = -0.5 * dy / area;
    spin[a - 1][1] = 0.5 * dx / area;
  }
  drillingPenalty = DrillingFactor * Dm(3, 3) * area / nnode;
}

void ShellKernel::NodeBlock(int32_t a, int32_t b, const bool* penalised, int32_t count, Matriu& K)
{
  k5_ = 0.0;
  for (int32_t g = 1; g <= points; ++g) {
    const double w = weight[g - 1];
    AddBtDB(k5_, Bm(a, g), Dm, Bm(b, g), w3_, w);
    AddBtDB(k5_, Bb(a, g), Db, Bb(b, g), w3_, w);
    if (!dkt)
      AddBtDB(k5_, Bs(a, g), Ds, Bs(b, g), w2_, w);
  }
  K = 0.0;
  for (int32_t r = 1; r <= 5; ++r)
    for (int32_t c = 1; c <= 5; ++c)
      K(r, c) = k5_(r, c);
  if (count > 0)
    AddDrillingPenalty(*this, penalised, count, a, b, K);
}

void AddDrillingPenalty(const ShellKernel& kernel, const bool* penalised, int32_t count, int32_t a, int32_t b,
                        Matriu& K)
{
  // sum_i k (theta_i - omega)^2 / 2: k on theta_i theta_i, -k spin_b on
  // theta_i (u, v)_b and count k spin_a spin_b on (u, v)_a (u, v)_b.
  const double k = kernel.drillingPenalty;
  const double* sa = kernel.spin[a - 1];
  const double* sb = kernel.spin[b - 1];
  for (int32_t r = 1; r <= 2; ++r) {
    for (int32_t c = 1; c <= 2; ++c)
      K(r, c) += k * count * sa[r - 1] * sb[c - 1];
    if (penalised[a - 1])
      K(6, r) -= k * sb[r - 1];
    if (penalised[b - 1])
      K(r, 6) -= k * sa[r - 1];
  }
  if (a == b && penalised[a - 1])
    K(6, 6) += k;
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
  for (int32_t g = 1; g <= points; ++g) {
    double xi, eta;
    GiveShellPoint(3, 3, g, xi, eta);
    CalcBDkt(number, xi, eta, bm15_, bb15_, lengths, C, S, jinv_);
    for (int32_t a = 1; a <= 3; ++a) {
      const std::size_t k = Index(a, g);
      for (int32_t r = 1; r <= 3; ++r) {
        for (int32_t c = 1; c <= 5; ++c) {
          bm_[k](r, c) = bm15_(r, 5 * (a - 1) + c);
          bb_[k](r, c) = bb15_(r, 5 * (a - 1) + c);
        }
      }
      bs_[k] = 0.0;
    }
    weight[g - 1] = twiceArea / 6.0;
  }
  drilling = 0.5 * twiceArea;
}

}  // namespace strakon
