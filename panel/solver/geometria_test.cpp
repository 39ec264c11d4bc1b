/*
 * Checks stage 1 and INTERSECCION against hand values and independent integrals. UnPanel runs
 * PROPIEDADES_PANELES on four points in its constructor; espera_invariantes then tests what must
 * hold for the resulting frame, and the tests add their own numbers. The last test expects the
 * process to stop inside that constructor with an exact message.
 */
#include "panel/solver/geometria.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "panel/solver/panel.h"
#include "panel/solver/problema.h"
#include "testing/fatal.h"

namespace panel {
namespace {

using Punto = std::array<double, 3>;
// Expected values are written to eight decimals, hence this tolerance.
constexpr double kTol = 1e-8;

// Runs stage 1 on one panel with the given corners as read.
class UnPanel {
 public:
  explicit UnPanel(const std::array<Punto, 4>& esquinas)
  {
    pr_->nodes = 4;
    pr_->panels = 1;
    pr_->X = MCREA(3, 4);
    pr_->PANELES = MICREA(4, 1);
    for (int k = 1; k <= 4; ++k) {
      for (int f = 1; f <= 3; ++f)
        pr_->X.m[f][k] = esquinas[k - 1][f - 1];
      // Four different node numbers even for coincident points, so comprueba_nudos lets them
      // through and the checks on coordinates are reached.
      pr_->PANELES.m[k][1] = k;
    }
    // Stage 1 writes panel p into paneles[p] and fills matrices that must exist beforehand; slot 0
    // is unused.
    tabla_[1] = *panel_;
    PROPIEDADES_PANELES(*pr_, 1, 1, tabla_);
  }
  const PANEL& p() const { return tabla_[1]; }

 private:
  ProblemaPropio pr_;
  PanelPropio panel_{CREA_PANEL()};
  PANEL tabla_[2];
};

void espera_vector(MATRIZ v, const Punto& esperado, int columna = 1)
{
  for (int f = 1; f <= 3; ++f)
    EXPECT_NEAR(v.m[f][columna], esperado[f - 1], kTol) << "row " << f;
}

double punto(MATRIZ a, int i, MATRIZ b, int j)
{
  double s = 0.0;
  for (int f = 1; f <= 3; ++f)
    s += a.m[f][i] * b.m[f][j];
  return s;
}

// Frame invariants that hold for every panel after stage 1.
void espera_invariantes(const PANEL& p)
{
  const MATRIZ e[3] = {p.e1, p.e2, p.e3};
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j)
      EXPECT_NEAR(punto(e[i], 1, e[j], 1), i == j ? 1.0 : 0.0, 1e-12);
    // Row i of the rotation is axis i, because the inverse of an orthonormal matrix is its
    // transpose.
    for (int f = 1; f <= 3; ++f)
      EXPECT_NEAR(p.rotation.m[i + 1][f], e[i].m[f][1], 1e-12);
  }
  // Right-handed: e1 x e2 = e3.
  MATRIZ c = MCREA(3, 1);
  MPROVECT(p.e1, p.e2, c);
  for (int f = 1; f <= 3; ++f)
    EXPECT_NEAR(c.m[f][1], p.e3.m[f][1], 1e-12);
  MLIBERA(c);
  for (int k = 1; k <= 4; ++k)
    EXPECT_NEAR(p.local_corners.m[3][k], 0.0, 1e-12);
  // e1 runs from corner 1 to corner 3, so both share one local y and x grows from 1 to 3; MOMENTOS
  // relies on the equal y.
  EXPECT_NEAR(p.local_corners.m[2][1], p.local_corners.m[2][3], 1e-12);
  EXPECT_GT(p.local_corners.m[1][3], p.local_corners.m[1][1]);
  EXPECT_DOUBLE_EQ(p.near_radius, 2.45 * p.length);
  EXPECT_DOUBLE_EQ(p.far_radius, 3.5 * p.length);
}

TEST(Geometria, UnitSquare)
{
  UnPanel u({Punto{0, 0, 0}, Punto{1, 0, 0}, Punto{1, 1, 0}, Punto{0, 1, 0}});
  const PANEL& p = u.p();
  espera_invariantes(p);
  // Corners counter-clockwise seen from +z give a normal along -z, since n is (P4 - P2) x (P3 -
  // P1).
  espera_vector(p.normal, {0, 0, -1});
  espera_vector(p.e3, {0, 0, -1});
  espera_vector(p.e1, {0.70710678, 0.70710678, 0});
  espera_vector(p.e2, {0.70710678, -0.70710678, 0});
  EXPECT_NEAR(p.area, 1.0, kTol);
  espera_vector(p.centroid, {0.5, 0.5, 0});
  // A unit square has 1/12 about any axis in its plane through the centroid, so the 45 degree turn
  // of the frame does not show.
  espera_vector(p.moments, {0.08333333, 0, 0.08333333});
  EXPECT_NEAR(p.length, 1.41421356, kTol);
  EXPECT_NEAR(p.near_radius, 3.46482323, kTol);
  EXPECT_NEAR(p.far_radius, 4.94974747, kTol);
  espera_vector(p.local_corners, {-0.70710678, 0, 0}, 1);
  espera_vector(p.local_corners, {0, 0.70710678, 0}, 2);
  espera_vector(p.local_corners, {0.70710678, 0, 0}, 3);
  espera_vector(p.local_corners, {0, -0.70710678, 0}, 4);
}

TEST(Geometria, UnitSquareInTheOtherOrder)
{
  UnPanel u({Punto{0, 0, 0}, Punto{0, 1, 0}, Punto{1, 1, 0}, Punto{1, 0, 0}});
  const PANEL& p = u.p();
  espera_invariantes(p);
  // Swapping corners 2 and 4 reverses one diagonal and with it n and e2; e1 stays along 1-3.
  espera_vector(p.normal, {0, 0, 1});
  espera_vector(p.e2, {-0.70710678, 0.70710678, 0});
  EXPECT_NEAR(p.area, 1.0, kTol);
  espera_vector(p.centroid, {0.5, 0.5, 0});
  espera_vector(p.moments, {0.08333333, 0, 0.08333333});
}

TEST(Geometria, TwoByOneRectangle)
{
  UnPanel u({Punto{0, 0, 0}, Punto{2, 0, 0}, Punto{2, 1, 0}, Punto{0, 1, 0}});
  const PANEL& p = u.p();
  espera_invariantes(p);
  espera_vector(p.e1, {0.89442719, 0.4472136, 0});
  EXPECT_NEAR(p.area, 2.0, kTol);
  espera_vector(p.centroid, {1, 0.5, 0});
  // In axes along the sides the moments are 2/3, 0 and 1/6. With e1 = (0.8944, 0.4472) the first
  // becomes 0.8 * 2/3 + 0.2 * 1/6 = 0.5667 and the mixed one 0.4 * 2/3 - 0.4 * 1/6 = 0.2.
  espera_vector(p.moments, {0.56666667, 0.2, 0.26666667});
  EXPECT_NEAR(p.length, 2.23606798, kTol);
}

TEST(Geometria, TwistedPanelIsProjectedOntoItsMeanPlane)
{
  UnPanel u({Punto{0, 0, 0}, Punto{1, 0, 0}, Punto{1, 1, 0}, Punto{0, 1, 0.2}});
  const PANEL& p = u.p();
  espera_invariantes(p);
  // The corner mean C is at z = 0.05 and n . (C - P1) = -0.0495, so corners 1 and 3 move by
  // -0.0495 n and corners 2 and 4 by +0.0495 n.
  espera_vector(p.corners, {0.00490196, -0.00490196, 0.04901961}, 1);
  espera_vector(p.corners, {0.99509804, 0.00490196, -0.04901961}, 2);
  espera_vector(p.corners, {1.00490196, 0.99509804, 0.04901961}, 3);
  espera_vector(p.corners, {-0.00490196, 1.00490196, 0.15098039}, 4);
  espera_vector(p.normal, {-0.09901475, 0.09901475, -0.99014754});
  // Half the length of (P4 - P2) x (P3 - P1) = (-0.2, 0.2, -2), that is 2.0199 / 2.
  EXPECT_NEAR(p.area, 1.00995049, kTol);
  espera_vector(p.centroid, {0.49836601, 0.50163399, 0.0503268});
  // sqrt(1 + 1 + 0.04), the diagonal 2-4 before projection.
  EXPECT_NEAR(p.length, 1.42828569, kTol);
}

TEST(Geometria, RepairedTriangleAndCollinearCorner)
{
  struct Caso {
    const char* nombre;
    std::array<Punto, 4> esquinas;
    // Number of the corner that the repair moves; nueva is where it ends up.
    int movida;
    Punto nueva;
    double area;
    Punto centroide;
    double longitud;
    const char* error;
  };
  const Caso casos[] = {
      {"triangle",
       {Punto{0, 0, 0}, Punto{0, 0, 0}, Punto{2, 0, 0}, Punto{0, 1, 0}},
       1,
       Punto{-0.02, 0.01, 0},
       1.01,
       Punto{0.66, 0.33336634, 0},
       2.0,
       "."},
      {"collinear",
       {Punto{0, 0, 0}, Punto{1, 0, 0}, Punto{2, 0, 0}, Punto{1, 1, 0}},
       2,
       Punto{1, 0.01, 0},
       1.01,
       Punto{1, 0.33006601, 0},
       2.0,
       ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Capture has to start before UnPanel is built, as stage 1 prints from within the constructor.
    testing::internal::CaptureStderr();
    UnPanel u(c.esquinas);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.error);
    espera_invariantes(u.p());
    espera_vector(u.p().corners, c.nueva, c.movida);
    EXPECT_NEAR(u.p().area, c.area, kTol);
    espera_vector(u.p().centroid, c.centroide);
    // The repair leaves the length alone: it is still the diagonal 1-3 of the input, 2.
    EXPECT_NEAR(u.p().length, c.longitud, kTol);
  }
}

// Second moments and area of a plane polygon from Green's theorem.
std::array<double, 4> poligono(const std::vector<std::array<double, 2>>& v)
{
  double a = 0, ixx = 0, ixy = 0, iyy = 0;
  for (std::size_t k = 0; k < v.size(); ++k) {
    const auto& p = v[k];
    const auto& q = v[(k + 1) % v.size()];
    // Cross product of an edge's end points; its sign follows the sense of travel, and so do the
    // four sums.
    const double c = p[0] * q[1] - q[0] * p[1];
    a += c / 2;
    ixx += c * (p[0] * p[0] + p[0] * q[0] + q[0] * q[0]) / 12;
    ixy += c * (p[0] * q[1] + 2 * p[0] * p[1] + 2 * q[0] * q[1] + q[0] * p[1]) / 24;
    iyy += c * (p[1] * p[1] + p[1] * q[1] + q[1] * q[1]) / 12;
  }
  // Clockwise corners make a negative. The squared moments can simply drop their sign, but ixy may
  // be negative in its own right, so it is flipped only when the sense is clockwise.
  return {std::fabs(a), std::fabs(ixx), a < 0 ? -ixy : ixy, std::fabs(iyy)};
}

TEST(Geometria, AreaAndMomentsAgreeWithGreensTheoremOnSkewQuadrilaterals)
{
  // The second and third sets are not plane; the comparison uses the projected local corners, so
  // it holds for them too.
  const std::array<Punto, 4> casos[] = {
      {Punto{0, 0, 0}, Punto{3, -0.5, 0}, Punto{2.5, 2, 0}, Punto{-0.3, 1.2, 0}},
      {Punto{1, 1, 1}, Punto{2, 1.2, 1.5}, Punto{2.2, 2.5, 2.1}, Punto{0.8, 2, 1.4}},
      {Punto{5, 0, 0}, Punto{5, 0, -1}, Punto{6, 0.1, -1.2}, Punto{6.5, 0.1, 0}},
  };
  for (const auto& esquinas : casos) {
    UnPanel u(esquinas);
    const PANEL& p = u.p();
    espera_invariantes(p);
    std::vector<std::array<double, 2>> local;
    for (int k = 1; k <= 4; ++k)
      local.push_back({p.local_corners.m[1][k], p.local_corners.m[2][k]});
    const auto g = poligono(local);
    EXPECT_NEAR(p.area, g[0], 1e-12);
    EXPECT_NEAR(p.moments.m[1][1], g[1], 1e-12);
    EXPECT_NEAR(p.moments.m[2][1], g[2], 1e-12);
    EXPECT_NEAR(p.moments.m[3][1], g[3], 1e-12);
  }
}

TEST(Geometria, InterseccionOfMediansAndOfAxisParallelLines)
{
  // Two points on each line and the expected crossing s.
  struct Caso {
    double a[2], b[2], c[2], d[2], s[2];
  };
  const Caso casos[] = {
      {{0, 0}, {2, 2}, {0, 2}, {2, 0}, {1, 1}},    {{1, -1}, {1, 5}, {0, 0}, {4, 2}, {1, 0.5}},  // AB vertical
      {{0, 0}, {4, 2}, {3, -1}, {3, 7}, {3, 1.5}},                                               // CD vertical
      {{0, 3}, {5, 3}, {1, 0}, {2, 1}, {4, 3}},                                                  // AB horizontal
      {{0, 0}, {1, 1}, {0, 1}, {1, 1}, {1, 1}},                                                  // CD horizontal
  };
  MATRIZ p[5];
  for (MATRIZ& m : p)
    m = MCREA(2, 1);
  for (const Caso& c : casos) {
    const double* v[4] = {c.a, c.b, c.c, c.d};
    for (int k = 0; k < 4; ++k) {
      p[k].m[1][1] = v[k][0];
      p[k].m[2][1] = v[k][1];
    }
    INTERSECCION(p[0], p[1], p[2], p[3], p[4]);
    EXPECT_NEAR(p[4].m[1][1], c.s[0], 1e-14);
    EXPECT_NEAR(p[4].m[2][1], c.s[1], 1e-14);
  }
  for (MATRIZ m : p)
    MLIBERA(m);
}

// Frame that merror puts around a message. The hex escape ends at the n, which is no hex digit.
std::string enmarcado(const std::string& texto)
{
  return "\n\n-------------------------------\nError en la ejecuci\xa2n por ...\n" + texto +
         "\n...salimos al sistema...\n-------------------------------";
}

TEST(GeometriaFatal, DegeneratePanelsEndTheRun)
{
  // Matched whole: the suffix with panel and nodes that comprueba_nudos adds must be absent,
  // because the four node numbers differ.
  const std::string opuestos = enmarcado("ERR TRI_CUAD:PANEL C/ VERTICES OPUESTOS COINCIDENTES");
  // Corners 1 and 3 on one node.
  EXPECT_FATAL(UnPanel({Punto{0, 0, 0}, Punto{1, 0, 0}, Punto{0, 0, 0}, Punto{0, 1, 0}}), 1, testing::Eq(opuestos));
  // Two zero-length edges: parallel diagonals, a NaN normal, every pair equal.
  EXPECT_FATAL(UnPanel({Punto{0, 0, 0}, Punto{0, 0, 0}, Punto{1, 1, 0}, Punto{1, 1, 0}}), 1, testing::Eq(opuestos));
}

}  // namespace
}  // namespace panel
