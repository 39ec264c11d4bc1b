// strakon natural modes against published and closed-form values: NAFEMS
// FV16, the cantilevered thin square plate (10 m x 10 m, t = 0.05 m,
// E = 200 GPa, nu = 0.3, rho = 8000 kg/m3) in 12 x 12 cells of 3-node
// triangles, fixed along one edge; a simply supported plate of
// quadrilaterals against Mindlin's closed form; solid cantilevers against
// Euler-Bernoulli, and the time history of one under a step load.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/strakonmodels.h"

namespace {

using namespace strakonmodels;

// The header of a modal analysis of the given problem type.
std::string ModalHeader(const std::string& problem, int modes, double dampingRatio = 0.0)
{
  return "problem type: " + problem + "\nanalysis_type Dynamic\ndynamics_analysis_type Modal_Analysis\n" +
         "number_of_modes " + std::to_string(modes) +
         "\ndeltat 0.1\ntotal_time 0\nmatrix_storage Consistent\ndamping_type Modal_Damping\ndamping_ratio " +
         Num(dampingRatio) + "\nresult_compression 1_step/1_DeltaT\nintial_conditions None\nWriteAsciiResults\n";
}

// Runs the input in a scratch directory and gives its frequencies in Hz.
std::vector<double> RunFrequencies(const std::string& name, const std::string& input)
{
  const fs::path dir = ScratchDir("strakon_modes", name);
  WriteText(dir / "model.dat", input);
  EXPECT_EQ(RunStrakon(dir, "-i info.txt model.dat"), 0) << ReadText(dir / "stderr.txt");
  return Frequencies(dir / "info.txt");
}

TEST(StrakonModes, NafemsFv16CantileveredPlate)
{
  const double reference[6] = {0.421, 1.029, 2.582, 3.306, 3.753, 6.555};
  const PlateMesh mesh("T3", 12, 10.0);
  const std::vector<double> f =
      RunFrequencies("fv16", ModalHeader("3d", 6, 0.02) + mesh.MeshText() +
                                 "materials\n1 E=2e11 nu=0.3 t=0.05 Weight=" + Num(8000.0 * 9.8) + "\nend\n" +
                                 mesh.Supports([](int i, int) { return i == 0; }, "111111"));
  ASSERT_EQ(f.size(), 6u);
  for (int k = 0; k < 6; ++k)
    EXPECT_NEAR(f[k] / reference[k], 1.0, 0.02) << "mode " << k + 1 << ": " << f[k] << " Hz";
}

// Steel: E = 200 GPa, nu = 0.3, rho = 7850 kg/m3.
constexpr double Steel[3] = {2e11, 0.3, 7850.0};

std::string SteelMaterial(const std::string& extra = "")
{
  return "materials\n1 E=" + Num(Steel[0]) + " nu=" + Num(Steel[1]) + extra + " Weight=" + Num(Steel[2] * 9.8) +
         "\nend\n";
}

// The first six frequencies (Hz) of a hard simply supported square Mindlin
// plate of side a and thickness t (Mindlin 1951; shear factor 5/6, rotary
// inertia I = rho t^3 / 12): for the mode (m, n) of wave number
// k^2 = pi^2 (m^2 + n^2) / a^2 the lower root w^2 of
// (S k^2 - rho t w^2) (D k^2 + S - I w^2) = S^2 k^2, with S = 5/6 G t.
std::vector<double> MindlinPlate(double a, double t)
{
  const double E = Steel[0], nu = Steel[1], rho = Steel[2];
  const double D = E * t * t * t / (12.0 * (1.0 - nu * nu)), S = 5.0 / 6.0 * E / (2.0 * (1.0 + nu)) * t;
  const double m = rho * t, I = rho * t * t * t / 12.0;
  std::vector<double> f;
  for (int p = 1; p <= 4; ++p)
    for (int q = 1; q <= 4; ++q) {
      const double k2 = M_PI * M_PI * (p * p + q * q) / (a * a);
      const double A = m * I, B = -(m * (D * k2 + S) + I * S * k2), C = S * k2 * (D * k2 + S) - S * S * k2;
      f.push_back(std::sqrt((-B - std::sqrt(B * B - 4.0 * A * C)) / (2.0 * A)) / (2.0 * M_PI));
    }
  std::sort(f.begin(), f.end());
  f.resize(6);
  return f;
}

// The largest relative deviation of the first six frequencies of a 1 m
// square plate of 50 mm (a / t = 20) from the closed form.
double PlateDeviation(const std::string& kind, int cells)
{
  const double t = 0.05;
  const PlateMesh mesh(kind, cells);
  const std::vector<double> f = RunFrequencies(
      "plate_" + kind + std::to_string(cells),
      ModalHeader("Plates", 6) + mesh.MeshText() + SteelMaterial(" t=" + Num(t)) + mesh.SimpleSupports());
  const std::vector<double> exact = MindlinPlate(1.0, t);
  if (f.size() != 6u)
    return 1.0;
  double worst = 0.0;
  for (std::size_t k = 0; k < 6; ++k)
    worst = std::max(worst, std::fabs(f[k] / exact[k] - 1.0));
  return worst;
}

// Quadratic quadrilaterals on 16 x 16 cells lie within 1 % of the closed form
// in all six modes (the 9-noded 0.02 %, the 8-noded 0.06 %). The 4-noded element's bilinear field
// comes closer as h^2 at each halving of the cells (16.6 %, 3.8 % and 0.9 %
// above in the fifth and sixth modes, (1, 3) and (3, 1), on 8, 16 and 32).
TEST(StrakonModes, SimplySupportedPlateOfQuadrilaterals)
{
  for (const char* kind : {"Q8", "Q9"})
    EXPECT_LT(PlateDeviation(kind, 16), 0.01) << kind;
  double coarser = 1e30;
  for (int cells : {8, 16, 32}) {
    const double d = PlateDeviation("Q4", cells);
    EXPECT_LT(d, 0.5 * coarser) << cells;
    coarser = d;
  }
  EXPECT_LT(coarser, 0.1);
}

// The 8-noded element is the 9-noded one with its centre condensed, its
// mass over the centre's static shape: a Rayleigh-Ritz subspace of the
// 9-noded mesh, whose frequencies it can never undercut, thin or thick;
// close to them on 8 x 8 cells.
TEST(StrakonModes, EightNodedPlateIsNoSofterThanTheNineNoded)
{
  for (const double t : {0.01, 0.1})
    for (const int cells : {2, 4, 8}) {
      std::vector<double> f[2];
      for (int k = 0; k < 2; ++k) {
        const char* kind = k == 0 ? "Q8" : "Q9";
        const PlateMesh mesh(kind, cells);
        f[k] = RunFrequencies(
            std::string("ritz_") + kind + std::to_string(cells) + "_" + Num(t),
            ModalHeader("Plates", 6) + mesh.MeshText() + SteelMaterial(" t=" + Num(t)) + mesh.SimpleSupports());
      }
      ASSERT_EQ(f[0].size(), 6u);
      ASSERT_EQ(f[1].size(), 6u);
      for (std::size_t m = 0; m < 6; ++m) {
        EXPECT_GE(f[0][m], f[1][m] * (1 - 1e-6)) << "t " << t << ", " << cells << " cells, mode " << m + 1;
        if (cells == 8) {
          EXPECT_LT(f[0][m], f[1][m] * 1.015) << "t " << t << ", mode " << m + 1;
        }
      }
    }
}

// A steel cantilever of 1 m with a square section of 50 mm (L / h = 20):
// the first bending frequency 1.8751^2 / (2 pi L^2) sqrt(E I / (rho A)) of
// Euler-Bernoulli within 2 % with 10-noded tetrahedra and with 20-noded
// hexahedra, in both mass storages.
TEST(StrakonModes, SolidCantileverBending)
{
  const double L = 1.0, h = 0.05;
  const double euler = 1.875104 * 1.875104 / (2.0 * M_PI * L * L) * std::sqrt(Steel[0] * h * h / (12.0 * Steel[2]));
  for (const auto& [kind, across] : {std::pair{"T10", 2}, std::pair{"H20", 1}}) {
    const SolidBeam beam(kind, 10, across, L, h);
    for (const char* storage : {"Consistent", "Lumped"}) {
      std::string input = ModalHeader("3d", 1) + beam.MeshText() + SteelMaterial() + beam.Clamped();
      input.replace(input.find("Consistent"), 10, storage);
      const std::vector<double> f = RunFrequencies(std::string("beam_") + kind + storage, input);
      ASSERT_EQ(f.size(), 1u) << kind << storage;
      EXPECT_NEAR(f[0] / euler, 1.0, 0.02) << kind << " " << storage << ": " << f[0] << " Hz";
    }
  }
}

// The tip deflection of the cantilever in z at the written steps of a run.
std::vector<std::pair<double, double>> TipHistory(const fs::path& res, int tip)
{
  std::vector<std::pair<double, double>> w;
  for (const Block& b : ReadTextResults(res))
    if (b.name == "Displacements (m)" && b.analysis != "Max_Min")
      for (const auto& [node, v] : b.rows)
        if (node == tip)
          w.push_back({b.step, v.at(2)});
  return w;
}

// A step load on the tip of a cantilever of 20-noded hexahedra (L / h = 10):
// Newmark's average acceleration with 40 steps a period makes the tip swing
// between rest and twice the static deflection of a static run, about the
// static deflection, with the period of the first mode of a modal run.
TEST(StrakonModes, SolidCantileverStepLoadSwingsAboutTheStaticDeflection)
{
  const SolidBeam beam("H20", 6, 1, 1.0, 0.1);
  const std::string model = beam.MeshText() + SteelMaterial() + beam.Clamped();
  const fs::path dir = ScratchDir("strakon_modes", "step");
  const int tip = beam.TipCorners().at(0);

  const std::vector<double> f = RunFrequencies("step_modes", ModalHeader("3d", 1) + model);
  ASSERT_EQ(f.size(), 1u);
  const double T = 1.0 / f[0];
  std::string statics;
  for (int k : beam.TipCorners())
    statics += std::to_string(k) + " 0 0 -2500\n";
  WriteText(dir / "static.dat", "problem type: 3d\nanalysis_type Static\nWriteAsciiResults\n" + model +
                                    "nodal_point_loads\n" + statics + "end\n");
  ASSERT_EQ(RunStrakon(dir, "static.dat"), 0) << ReadText(dir / "stderr.txt");
  const std::vector<std::pair<double, double>> rest = TipHistory(dir / "static.moravel.res", tip);
  ASSERT_EQ(rest.size(), 1u);
  const double ws = rest[0].second;
  ASSERT_LT(ws, 0.0);

  std::string steps;
  for (int k : beam.TipCorners())
    steps += std::to_string(k) + " 0 0 -2500 function=armonic freq=0 phi=1.5707963267948966 ti=0 tf=1000\n";
  WriteText(dir / "newmark.dat",
            "problem type: 3d\nanalysis_type Dynamic\ndynamics_analysis_type Direct_Integration\ndeltat " +
                Num(T / 40.0) + "\ntotal_time " + Num(2.0 * T) +
                "\ngamma 0.5\nbeta 0.25\nmatrix_storage Consistent\ndamping_type Rayleigh_Damping\nalpha_m 0\n"
                "alpha_k 0\nresult_compression 1_step/1_DeltaT\nintial_conditions None\nWriteAsciiResults\n" +
                model + "dynamic_loads\ndynamics_nodal_point_loads\n" + steps + "end\nend\n");
  ASSERT_EQ(RunStrakon(dir, "newmark.dat"), 0) << ReadText(dir / "stderr.txt");
  const std::vector<std::pair<double, double>> w = TipHistory(dir / "newmark.moravel.res", tip);
  ASSERT_GE(w.size(), 80u);
  // The mean over two periods (trapezoids), the deepest swing and when it
  // comes, and the return at one period.
  double mean = 0.0, deepest = 0.0, when = 0.0, atPeriod = 0.0;
  for (std::size_t s = 1; s < w.size(); ++s) {
    mean += 0.5 * (w[s].second + w[s - 1].second) * (w[s].first - w[s - 1].first);
    if (w[s].first < T * 0.75 && w[s].second < deepest)
      deepest = w[s].second, when = w[s].first;
    if (std::fabs(w[s].first - T) < 0.25 * T / 40.0)
      atPeriod = w[s].second;
  }
  mean /= w.back().first - w.front().first;
  EXPECT_NEAR(mean / ws, 1.0, 0.03);
  EXPECT_NEAR(deepest / ws, 2.0, 0.1);
  EXPECT_NEAR(when / T, 0.5, 0.03);
  EXPECT_NEAR(atPeriod / ws, 0.0, 0.1);
}

// Eigenvalues of a symmetric matrix (row-major, order n) by cyclic Jacobi
// rotations (Golub & Van Loan, 2013, 8.5), ascending.
std::vector<double> SymmetricEigenvalues(std::vector<double> a, std::size_t n)
{
  for (int sweep = 0; sweep < 50; ++sweep) {
    double off = 0.0, diagonal = 0.0;
    for (std::size_t i = 0; i < n; ++i)
      for (std::size_t j = 0; j < n; ++j)
        (i == j ? diagonal : off) += a[i * n + j] * a[i * n + j];
    if (off <= 1e-30 * diagonal)
      break;
    for (std::size_t p = 0; p + 1 < n; ++p)
      for (std::size_t q = p + 1; q < n; ++q) {
        if (a[p * n + q] == 0.0)
          continue;
        const double theta = (a[q * n + q] - a[p * n + p]) / (2.0 * a[p * n + q]);
        const double t = std::copysign(1.0, theta) / (std::fabs(theta) + std::hypot(theta, 1.0));
        const double c = 1.0 / std::hypot(t, 1.0), s = t * c;
        for (std::size_t k = 0; k < n; ++k) {
          const double kp = a[k * n + p], kq = a[k * n + q];
          a[k * n + p] = c * kp - s * kq;
          a[k * n + q] = s * kp + c * kq;
        }
        for (std::size_t k = 0; k < n; ++k) {
          const double pk = a[p * n + k], qk = a[q * n + k];
          a[p * n + k] = c * pk - s * qk;
          a[q * n + k] = s * pk + c * qk;
        }
      }
  }
  std::vector<double> e(n);
  for (std::size_t i = 0; i < n; ++i)
    e[i] = a[i * n + i];
  std::sort(e.begin(), e.end());
  return e;
}

// A cantilever of 6 m along x in n beam elements without mass of their
// own, fixed at node 1, with point masses of 100 kg in x, y and z at every
// other node: its rotations carry no mass. Element count n gives 6 n
// equations.
std::string PointMassCantilever(int n, const std::string& storage, bool masses)
{
  std::string input = ModalHeader("3d", 4);
  input.replace(input.find("Consistent"), 10, storage);
  input += "mesh dimension 3 elemtype linear nnode 2\ncoordinates\n";
  for (int i = 0; i <= n; ++i)
    input += std::to_string(i + 1) + " " + Num(6.0 * i / n) + " 0 0\n";
  std::vector<std::vector<int>> elements;
  for (int i = 1; i <= n; ++i)
    elements.push_back({i, i + 1});
  input += ElementsText(elements) +
           "materials\n1 E=2.1e11 A=7.81e-3 Iy=5.696e-5 Iz=2.003e-5 G=8.1e10 J=5.928e-7\nend\n"
           "constraints\n1 111111 0 0 0 0 0 0\nend\n";
  if (masses) {
    input += "nodal_point_mass\n";
    for (int i = 2; i <= n + 1; ++i)
      input += std::to_string(i) + " 100 100 100 0 0 0\n";
    input += "end\n";
  }
  return input + "nodal_point_loads\n2 0 0 0 0 0 0\nend\n";
}

// The lowest frequencies (Hz) of the cantilever's masses: each family's
// stiffness on the masses is the inverse of its flexibility, exact for
// Euler-Bernoulli elements under nodal forces, bending
// x_i^2 (3 x_j - x_i) / (6 E I) for x_i <= x_j and axial x_i / (E A); so
// w^2 are the inverses of the eigenvalues of m F.
std::vector<double> PointMassCantileverFrequencies(int n)
{
  const double E = 2.1e11, m = 100.0;
  const auto N = static_cast<std::size_t>(n);
  std::vector<double> w2;
  for (const double stiffness : {E * 2.003e-5, E * 5.696e-5, E * 7.81e-3}) {
    const bool axial = stiffness == E * 7.81e-3;
    std::vector<double> F(N * N);
    for (std::size_t i = 0; i < N; ++i)
      for (std::size_t j = 0; j < N; ++j) {
        const double a = 6.0 * static_cast<double>(std::min(i, j) + 1) / n;
        const double b = 6.0 * static_cast<double>(std::max(i, j) + 1) / n;
        F[i * N + j] = m * (axial ? a / stiffness : a * a * (3.0 * b - a) / (6.0 * stiffness));
      }
    for (double e : SymmetricEigenvalues(F, N))
      w2.push_back(1.0 / e);
  }
  std::sort(w2.begin(), w2.end());
  std::vector<double> f;
  for (double v : w2)
    f.push_back(std::sqrt(v) / (2.0 * M_PI));
  return f;
}

// The rotations without mass are condensed out on the dense path (42 and
// 96 equations) as the subspace iteration leaves them out (120 equations),
// with either mass storage: the frequencies are those of the masses on the
// flexibility of the cantilever. Without any mass the run stops and says
// what to add.
TEST(StrakonModes, DegreesWithoutMassAtEverySize)
{
  for (const int n : {7, 16, 20}) {
    const std::vector<double> exact = PointMassCantileverFrequencies(n);
    for (const char* storage : {"Lumped", "Consistent"}) {
      SCOPED_TRACE(std::to_string(n) + " elements, " + storage);
      const fs::path dir = ScratchDir("strakon_modes", "massless_" + std::to_string(n) + storage);
      WriteText(dir / "model.dat", PointMassCantilever(n, storage, true));
      ASSERT_EQ(RunStrakon(dir, "-e model.err model.dat"), 0) << ReadText(dir / "model.err");
      std::istringstream freq(ReadText(dir / "model.moravel.freq"));
      std::string name;
      double hz = 0.0;
      for (std::size_t m = 0; m < 4; ++m) {
        ASSERT_TRUE(freq >> name >> hz);
        EXPECT_NEAR(hz, exact[m], 1e-6 * exact[m]) << name;
      }
    }
    const fs::path dir = ScratchDir("strakon_modes", "no_mass_" + std::to_string(n));
    WriteText(dir / "model.dat", PointMassCantilever(n, "Lumped", false));
    EXPECT_EQ(RunStrakon(dir, "-e model.err model.dat"), 2);
    EXPECT_EQ(ReadText(dir / "model.err"),
              "error: the model has no mass, so it has no natural modes: give the materials a Weight, or add "
              "nodal_point_mass or element_mass");
  }
}

}  // namespace
