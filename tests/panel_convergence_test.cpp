// Mesh convergence of the panel chain on the Wigley hull (L = 100 m): the
// transverse wave behind the stern along ondrix's 0.5665B cut, fitted with a
// single wavelength, approaches lambda = 2 pi U^2 / g as the free surface is
// refined, that one wavelength explains most of the cut (no short spurious
// waves), the wave resistance from the hull pressures settles, and the
// surface ahead of the bow stays calm. Meshes by panel::WIGLEY_POR_ONDA with
// three wavelengths of free surface behind the stern.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "panel/tools/wigley.h"
#include "tests/e2erun.h"

namespace {

using namespace e2e;

constexpr double kEslora = 100.0, kG = 9.80665;

// The numbers of each data line of a panel text matrix file (its leading
// line number dropped).
std::vector<std::vector<double>> filas(const fs::path& fichero)
{
  std::vector<std::vector<double>> r;
  std::istringstream s(ReadText(fichero));
  for (std::string l; std::getline(s, l);) {
    if (l.empty() || l[0] == '-')
      continue;
    std::istringstream c(l);
    std::vector<double> v;
    for (double x; c >> x;)
      v.push_back(x);
    v.erase(v.begin());
    r.push_back(v);
  }
  return r;
}

struct Ajuste {
  double k;      // wave number of the fit
  double parte;  // share of the variance it explains
};

// Least squares z = a cos kx + b sin kx + c; the share of the variance of z
// that it explains.
double parte_explicada(const std::vector<double>& x, const std::vector<double>& z, double k)
{
  double M[3][4] = {};
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double f[3] = {std::cos(k * x[i]), std::sin(k * x[i]), 1.0};
    for (int a = 0; a < 3; ++a) {
      for (int b = 0; b < 3; ++b)
        M[a][b] += f[a] * f[b];
      M[a][3] += f[a] * z[i];
    }
  }
  for (int c = 0; c < 3; ++c) {
    for (int f = 0; f < 3; ++f) {
      if (f != c) {
        const double r = M[f][c] / M[c][c];
        for (int j = c; j < 4; ++j)
          M[f][j] -= r * M[c][j];
      }
    }
  }
  double media = 0.0;
  for (double v : z)
    media += v / static_cast<double>(z.size());
  double resto = 0.0, total = 0.0;
  for (std::size_t i = 0; i < x.size(); ++i) {
    const double ajuste =
        M[0][3] / M[0][0] * std::cos(k * x[i]) + M[1][3] / M[1][1] * std::sin(k * x[i]) + M[2][3] / M[2][2];
    resto += (z[i] - ajuste) * (z[i] - ajuste);
    total += (z[i] - media) * (z[i] - media);
  }
  return 1.0 - resto / total;
}

// The best single wave number between k0 / 2 and 2 k0: a scan, then bisection
// of the step around the best.
Ajuste ajusta(const std::vector<double>& x, const std::vector<double>& z, double k0)
{
  Ajuste mejor{k0, -1.0};
  for (double f = 0.5; f <= 2.0; f += 0.005) {
    const double p = parte_explicada(x, z, f * k0);
    if (p > mejor.parte)
      mejor = {f * k0, p};
  }
  for (double h = 0.0025 * k0; h > 1e-7 * k0; h *= 0.5) {
    for (double k : {mejor.k - h, mejor.k + h}) {
      const double p = parte_explicada(x, z, k);
      if (p > mejor.parte)
        mejor = {k, p};
    }
  }
  return mejor;
}

struct Resultado {
  double lambda;      // 2 pi U^2 / g
  double ajustada;    // fitted wavelength behind the stern
  double parte;       // share of the cut's variance it explains
  double cw;          // wave resistance coefficient from the hull pressures
  double proa, popa;  // largest height ahead of the bow, behind the stern
};

// Sum of Cp n_x dA over the wetted panels of the first hull block, over
// their area. Corners in PANELES.dat, nodes in XX.dat, the normal from
// (corner 4 - corner 2) x (corner 3 - corner 1).
double coeficiente_ola(const fs::path& dir)
{
  const int bloque = static_cast<int>(filas(dir / "datos.dat")[2][0]) / 4;
  const auto X = filas(dir / "XX.dat");
  const auto P = filas(dir / "PANELES.dat");
  const auto cp = filas(dir / "centr_cp.dat");
  double fuerza = 0.0, area = 0.0;
  for (int p = 0; p < bloque; ++p) {
    std::array<std::array<double, 3>, 4> c;
    for (int k = 0; k < 4; ++k) {
      const auto& nodo = X[static_cast<std::size_t>(P[p][k]) - 1];
      c[k] = {nodo[0], nodo[1], nodo[2]};
    }
    double a[3], b[3];
    for (int i = 0; i < 3; ++i) {
      a[i] = c[3][i] - c[1][i];
      b[i] = c[2][i] - c[0][i];
    }
    const double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const double dA = 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    fuerza += cp[p][3] * 0.5 * n[0];
    area += dA;
  }
  return fuerza / area;
}

Resultado corre(double froude, double ppw)
{
  const fs::path dir = ScratchDir("panel_convergence", "fn" + std::to_string(froude) + "_" + std::to_string(ppw));
  panel::ESCRIBE_WIGLEY(dir, panel::WIGLEY_POR_ONDA(froude, ppw, 3.0));
  const std::string bin = std::string(BIN_DIR) + "/";
  const std::string salida = " </dev/null >>stdout.txt 2>>stderr.txt";
  EXPECT_EQ(RunIn(dir, bin + "panelprep" + salida), 0);
  EXPECT_EQ(
      RunIn(dir, bin + "panelsolver - datos.dat X.dat Vinfinit.dat Xflot.dat PANELES.dat resultados.dat ''" + salida),
      0);
  EXPECT_EQ(RunIn(dir, bin + "ondrix" + salida), 0);
  Resultado r{};
  r.lambda = 2.0 * M_PI * froude * froude * kEslora;
  // Behind the stern from half a wavelength on, past the stern's near field.
  std::vector<double> x, z;
  for (const auto& f : filas(dir / "long_cut_0.5665B.dat")) {
    if (f[0] < -0.5 * kEslora - 0.5 * r.lambda) {
      x.push_back(f[0]);
      z.push_back(f[2]);
    }
    if (f[0] > 0.5 * kEslora + 0.25 * r.lambda)
      r.proa = std::max(r.proa, std::fabs(f[2]));
    if (f[0] < -0.5 * kEslora)
      r.popa = std::max(r.popa, std::fabs(f[2]));
  }
  const Ajuste a = ajusta(x, z, 2.0 * M_PI / r.lambda);
  r.ajustada = 2.0 * M_PI / a.k;
  r.parte = a.parte;
  r.cw = coeficiente_ola(dir);
  return r;
}

void comprueba_onda(const Resultado& r, double error, const std::string& caso)
{
  EXPECT_NEAR(r.ajustada / r.lambda, 1.0, error) << caso;
  EXPECT_GT(r.parte, 0.6) << caso;
  EXPECT_LT(r.proa, 0.1 * r.popa) << caso;
  EXPECT_GT(r.cw, 0.0) << caso;
}

// Fn 0.30 at 15, 20, 30 and 40 panels per wavelength: the fitted wavelength
// never moves away from lambda by more than the 0.1 % that the fit resolves,
// is closest to it at 40 ppw and within 4 % everywhere; the share of the cut
// that it explains grows with every refinement; Cw changes by less than 5 %
// between the two finest meshes.
TEST(ConvergenciaPaneles, WigleyAtFroude030)
{
  std::vector<Resultado> r;
  for (double ppw : {15.0, 20.0, 30.0, 40.0}) {
    r.push_back(corre(0.30, ppw));
    const Resultado& u = r.back();
    std::printf("Fn 0.30, %2.0f ppw: wavelength %.4f lambda, share %.3f, Cw %.4e\n", ppw, u.ajustada / u.lambda,
                u.parte, u.cw);
    comprueba_onda(u, 0.04, std::to_string(ppw) + " ppw");
  }
  const auto error = [&](std::size_t k) { return std::fabs(r[k].ajustada / r[k].lambda - 1.0); };
  for (std::size_t k = 1; k < r.size(); ++k) {
    EXPECT_LT(error(k), error(k - 1) + 0.001) << k;
    EXPECT_LT(error(3), error(k - 1)) << k;
    EXPECT_GT(r[k].parte, r[k - 1].parte) << k;
  }
  EXPECT_NEAR(r[3].cw / r[2].cw, 1.0, 0.05);
}

// Fn 0.25 and 0.35 at 30 panels per wavelength.
TEST(ConvergenciaPaneles, WigleyAtFroude025And035)
{
  for (double froude : {0.25, 0.35}) {
    const Resultado r = corre(froude, 30.0);
    std::printf("Fn %.2f, 30 ppw: wavelength %.4f lambda, share %.3f, Cw %.4e\n", froude, r.ajustada / r.lambda,
                r.parte, r.cw);
    comprueba_onda(r, 0.04, "Fn " + std::to_string(froude));
  }
}

}  // namespace
