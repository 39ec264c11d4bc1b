// Mesh convergence of the panel chain on the Wigley hull (L = 100 m): the
// transverse wave behind the stern along ondrix's 0.5665B cut, fitted with a
// single wavelength, approaches lambda = 2 pi U^2 / g as the free surface is
// refined, that one wavelength explains most of the cut (no short spurious
// waves), the wave resistance from the hull pressures settles, and the
// surface ahead of the bow stays calm. Meshes by panel::WIGLEY_POR_ONDA with
// five wavelengths of free surface behind the stern; the fit runs from one
// wavelength behind the stern, past the stern's near field, to the end of
// the free surface. Over four wavelengths it resolves the wavelength finely
// enough to follow its convergence: over the two and a half that a free
// surface three wavelengths long leaves, the cut's diverging waves and the
// decay of the transverse waves move the fitted value by more (about 0.5 %)
// than a refinement does.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "panel/tools/wigley.h"
#include "tests/e2erun.h"
#include "tests/wavefit.h"

namespace {

using namespace e2e;

constexpr double kLength = 100.0, kG = 9.80665;
constexpr double kBehind = 5.0;  // wavelengths of free surface behind the stern

// The numbers of each data line of a panel text matrix file (its leading
// line number dropped).
std::vector<std::vector<double>> Rows(const fs::path& file)
{
  std::vector<std::vector<double>> r;
  std::istringstream s(ReadText(file));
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

struct Fit {
  double k;      // wave number of the fit
  double share;  // share of the variance it explains
};

// Least squares z = a cos kx + b sin kx + c; the share of the variance of z
// that it explains.
double ExplainedShare(const std::vector<double>& x, const std::vector<double>& z, double k)
{
  double mean = 0.0;
  for (double v : z)
    mean += v / static_cast<double>(z.size());
  double total = 0.0;
  for (double v : z)
    total += (v - mean) * (v - mean);
  return 1.0 - FitSinusoid(x, z, k).residual / total;
}

// The best single wave number between k0 / 2 and 2 k0: a scan, then bisection
// of the step around the best.
Fit FitWave(const std::vector<double>& x, const std::vector<double>& z, double k0)
{
  Fit best{k0, -1.0};
  for (double f = 0.5; f <= 2.0; f += 0.005) {
    const double p = ExplainedShare(x, z, f * k0);
    if (p > best.share)
      best = {f * k0, p};
  }
  for (double h = 0.0025 * k0; h > 1e-7 * k0; h *= 0.5) {
    for (double k : {best.k - h, best.k + h}) {
      const double p = ExplainedShare(x, z, k);
      if (p > best.share)
        best = {k, p};
    }
  }
  return best;
}

struct Result {
  double lambda;      // 2 pi U^2 / g
  double fitted;      // fitted wavelength behind the stern
  double share;       // share of the cut's variance it explains
  double cw;          // wave resistance coefficient from the hull pressures
  double bow, stern;  // largest height ahead of the bow, behind the stern
};

// Sum of Cp n_x dA over the wetted panels of the first hull block, over
// their area. Corners in PANELES.dat, nodes in XX.dat, the normal from
// (corner 4 - corner 2) x (corner 3 - corner 1).
double WaveResistance(const fs::path& dir)
{
  const int hull = static_cast<int>(Rows(dir / "datos.dat")[2][0]) / 4;
  const auto X = Rows(dir / "XX.dat");
  const auto P = Rows(dir / "PANELES.dat");
  const auto cp = Rows(dir / "centr_cp.dat");
  double force = 0.0, area = 0.0;
  for (int p = 0; p < hull; ++p) {
    std::array<std::array<double, 3>, 4> c;
    for (int k = 0; k < 4; ++k) {
      const auto& node = X[static_cast<std::size_t>(P[p][k]) - 1];
      c[k] = {node[0], node[1], node[2]};
    }
    double a[3], b[3];
    for (int i = 0; i < 3; ++i) {
      a[i] = c[3][i] - c[1][i];
      b[i] = c[2][i] - c[0][i];
    }
    const double n[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    const double dA = 0.5 * std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    force += cp[p][3] * 0.5 * n[0];
    area += dA;
  }
  return force / area;
}

Result RunCase(double froude, double ppw)
{
  const fs::path dir = ScratchDir("panel_convergence", "fn" + std::to_string(froude) + "_" + std::to_string(ppw));
  panel::ESCRIBE_WIGLEY(dir, panel::WIGLEY_POR_ONDA(froude, ppw, kBehind));
  const std::string bin = std::string(BIN_DIR) + "/";
  const std::string redirect = " </dev/null >>stdout.txt 2>>stderr.txt";
  EXPECT_EQ(RunIn(dir, bin + "panelprep" + redirect), 0);
  EXPECT_EQ(
      RunIn(dir, bin + "panelsolver - datos.dat X.dat Vinfinit.dat Xflot.dat PANELES.dat resultados.dat ''" + redirect),
      0);
  EXPECT_EQ(RunIn(dir, bin + "ondrix" + redirect), 0);
  Result r{};
  r.lambda = 2.0 * M_PI * froude * froude * kLength;
  // Behind the stern from one wavelength on, past the stern's near field.
  std::vector<double> x, z;
  for (const auto& f : Rows(dir / "long_cut_0.5665B.dat")) {
    if (f[0] < -0.5 * kLength - r.lambda) {
      x.push_back(f[0]);
      z.push_back(f[2]);
    }
    if (f[0] > 0.5 * kLength + 0.25 * r.lambda)
      r.bow = std::max(r.bow, std::fabs(f[2]));
    if (f[0] < -0.5 * kLength)
      r.stern = std::max(r.stern, std::fabs(f[2]));
  }
  const Fit a = FitWave(x, z, 2.0 * M_PI / r.lambda);
  r.fitted = 2.0 * M_PI / a.k;
  r.share = a.share;
  r.cw = WaveResistance(dir);
  return r;
}

void CheckWave(const Result& r, double tolerance, const std::string& label)
{
  EXPECT_NEAR(r.fitted / r.lambda, 1.0, tolerance) << label;
  EXPECT_GT(r.share, 0.6) << label;
  EXPECT_LT(r.bow, 0.1 * r.stern) << label;
  EXPECT_GT(r.cw, 0.0) << label;
}

// Fn 0.30 at 15, 20, 30 and 40 panels per wavelength: the fitted wavelength
// comes closer to lambda with every refinement and is within 4 % everywhere;
// Cw changes by less than 5 % between the two finest meshes.
TEST(PanelConvergence, WigleyAtFroude030)
{
  std::vector<Result> r;
  for (double ppw : {15.0, 20.0, 30.0, 40.0}) {
    r.push_back(RunCase(0.30, ppw));
    const Result& u = r.back();
    std::printf("Fn 0.30, %2.0f ppw: wavelength %.4f lambda, share %.3f, Cw %.4e\n", ppw, u.fitted / u.lambda, u.share,
                u.cw);
    CheckWave(u, 0.04, std::to_string(ppw) + " ppw");
  }
  const auto error = [&](std::size_t k) { return std::fabs(r[k].fitted / r[k].lambda - 1.0); };
  for (std::size_t k = 1; k < r.size(); ++k)
    EXPECT_LT(error(k), error(k - 1)) << k;
  EXPECT_NEAR(r[3].cw / r[2].cw, 1.0, 0.05);
}

// Fn 0.25 and 0.35 at 30 panels per wavelength.
TEST(PanelConvergence, WigleyAtFroude025And035)
{
  for (double froude : {0.25, 0.35}) {
    const Result r = RunCase(froude, 30.0);
    std::printf("Fn %.2f, 30 ppw: wavelength %.4f lambda, share %.3f, Cw %.4e\n", froude, r.fitted / r.lambda, r.share,
                r.cw);
    CheckWave(r, 0.04, "Fn " + std::to_string(froude));
  }
}

}  // namespace
