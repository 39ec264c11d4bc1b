// The flow solver end to end with a moving body: the free fall example and a
// prescribed rotation (records of the motion file, the console and the mesh
// deformation results); the same cube with a free surface on its top.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2erun.h"
#include "tests/fluvaneres.h"
#include "tests/wavefit.h"

namespace {

namespace fs = std::filesystem;

const std::string kFluvane = std::string(BIN_DIR) + "/fluvane";

// The free fall example in a scratch directory, texts replaced; runs it
// and gives its standard output.
std::string RunFreeFall(const fs::path& dir, const std::vector<std::pair<std::string, std::string>>& changes = {})
{
  std::string data = e2e::ReadText(fs::path(EXAMPLES_DIR) / "fluvane/freefall/freefall.dat");
  for (const auto& [from, to] : changes) {
    const std::size_t at = data.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
      data.replace(at, from.size(), to);
  }
  e2e::WriteText(dir / "freefall.dat", data);
  EXPECT_EQ(e2e::RunIn(dir, kFluvane + " -3D -name freefall.dat > stdout.txt 2> stderr.txt"), 0)
      << e2e::ReadText(dir / "freefall.dat.err");
  return e2e::ReadText(dir / "stdout.txt");
}

// Records of the motion file: time, then the body's six totals.
std::vector<std::vector<double>> MotionRecords(const fs::path& file)
{
  std::vector<std::vector<double>> records;
  std::istringstream in(e2e::ReadText(file));
  for (std::string line; std::getline(in, line);) {
    if (line.empty())
      continue;
    std::istringstream fields(line);
    std::string name;
    double t = 0.0;
    fields >> t >> name;
    EXPECT_EQ(name, "\"Box\"");
    std::vector<double> record{t};
    for (double x; fields >> x;)
      record.push_back(x);
    records.push_back(record);
  }
  return records;
}

// Column c (1 the first value) of a result at a time, node by node.
std::vector<double> ResultColumn(const fs::path& file, const std::string& result, const std::string& time, int c)
{
  const std::string text = e2e::ReadText(file);
  std::vector<double> column;
  for (const auto& row : e2e::BlockRows(text, text.find("Result \"" + result + "\" " + time + " ")))
    column.push_back(row.at(static_cast<std::size_t>(c)));
  return column;
}

TEST(FluvaneMotion, FreeFallFollowsTheExplicitEulerPositions)
{
  const fs::path dir = e2e::ScratchDir("fluvane_motion", "free_fall");
  const std::string out = RunFreeFall(dir);
  const double dt = 0.1, g = 9.81;
  std::istringstream console(out);
  int k = 0;
  for (std::string line; std::getline(console, line);) {
    if (line.rfind("Current Translation ", 0) != 0)
      continue;
    ++k;
    std::istringstream values(line.substr(20));
    std::string x, y;
    values >> x >> y;
    // The z component follows the y one without a blank when negative.
    const double z = std::stod(line.substr(line.size() - 13));
    EXPECT_NEAR(z, -g * dt * dt * k, 1e-9) << line;
  }
  EXPECT_EQ(k, 10);
  const auto records = MotionRecords(dir / "freefall.dat.mov");
  ASSERT_EQ(records.size(), 10u);
  for (int s = 1; s <= 10; ++s) {
    const auto& r = records[static_cast<std::size_t>(s - 1)];
    ASSERT_EQ(r.size(), 7u);
    EXPECT_NEAR(r[0], dt * s, 1e-12);
    EXPECT_NEAR(r[3], -g * dt * dt * s * (s + 1) / 2, 1e-9) << s;
    EXPECT_EQ(r[1], 0.0);
    EXPECT_EQ(r[6], 0.0);
    std::ostringstream time;
    time << dt * s;
    const std::vector<double> z =
        ResultColumn(dir / "freefall.dat.res", "Mesh Deformation (m)\" \"MOVANT", time.str(), 3);
    ASSERT_EQ(z.size(), 8u) << time.str();
    // The accumulated displacement of every node: the body's position.
    for (double w : z)
      EXPECT_NEAR(w, r[3], 1e-9) << time.str();
  }
}

TEST(FluvaneMotion, PrescribedRotationTurnsTheBody)
{
  const fs::path dir = e2e::ScratchDir("fluvane_motion", "rotation");
  RunFreeFall(dir, {{"Displacement_OZ 1 DOZ \"0\" [m]", "Rotation_OZ 2 ROZ \"0.5*t\" [rad]"}});
  const auto records = MotionRecords(dir / "freefall.dat.mov");
  ASSERT_EQ(records.size(), 10u);
  for (int s = 1; s <= 10; ++s) {
    const auto& r = records[static_cast<std::size_t>(s - 1)];
    EXPECT_NEAR(r[6], 0.05 * s * 180.0 / M_PI, 1e-5 * 0.05 * s * 180.0 / M_PI) << s;  // six digits
    EXPECT_EQ(r[3], 0.0);
  }
}

TEST(FluvaneMotion, TranspirationRaisesAFlatSurface)
{
  // The transpiration example: the cube's top a free surface, the vertical
  // velocity 0.01 from the initial data, no flow equations; Backward_Euler
  // raises it by w dt a step.
  const fs::path dir = e2e::ScratchDir("fluvane_motion", "transpiration");
  const std::string data = e2e::ReadText(fs::path(EXAMPLES_DIR) / "fluvane/transpiration/transpiration.dat");
  e2e::WriteText(dir / "top.dat", data);
  ASSERT_EQ(e2e::RunIn(dir, kFluvane + " -3D -name top.dat > stdout.txt 2> stderr.txt"), 0)
      << e2e::ReadText(dir / "top.dat.err");
  for (int s = 1; s <= 10; ++s) {
    std::ostringstream time;
    time << 0.1 * s;
    const std::vector<double> eta = ResultColumn(dir / "top.dat.res", "Wave Elevation (m)\" \"HULMAR", time.str(), 1);
    ASSERT_EQ(eta.size(), 8u) << time.str();
    for (std::size_t i = 4; i < 8; ++i)
      EXPECT_NEAR(eta[i], 0.001 * s, 1e-9) << time.str() << " node " << i + 1;
  }
  EXPECT_NE(e2e::ReadText(dir / "stdout.txt").find("Froude  "), std::string::npos);
}

// Every block of a result in the order of the file, node by node: column c.
std::vector<std::vector<double>> ResultHistory(const fs::path& file, const std::string& result, int c)
{
  const std::string text = e2e::ReadText(file);
  std::vector<std::vector<double>> history;
  for (std::size_t at = text.find("Result \"" + result + "\" "); at != std::string::npos;
       at = text.find("Result \"" + result + "\" ", at + 1)) {
    std::vector<double> column;
    for (const auto& row : e2e::BlockRows(text, at))
      column.push_back(row.at(static_cast<std::size_t>(c)));
    history.push_back(column);
  }
  return history;
}

// The sloshing example (16 x 8 cells; the wave's period T = 1.1818 s) run in
// a scratch folder named `run` with `stepsAPeriod` steps a period over two
// periods under `scheme`, with elemental assembly when asked; the wave
// elevation of every step.
std::vector<std::vector<double>> SloshHistory(const std::string& run, int stepsAPeriod, const std::string& scheme,
                                              bool elemental)
{
  const fs::path dir = e2e::ScratchDir("fluvane_motion", "slosh_" + run);
  std::string data = e2e::ReadText(fs::path(EXAMPLES_DIR) / "fluvane/slosh/slosh.dat");
  for (std::size_t at = data.find("Backward_Euler"); at != std::string::npos;
       at = data.find("Backward_Euler", at + scheme.size()))
    data.replace(at, 14, scheme);
  const std::string general = "Number_of_Steps 80 Time_Increment \"0.0295453880776\"";
  char steps[96];
  std::snprintf(steps, sizeof steps, "Number_of_Steps %d Time_Increment \"%.12g\"", 2 * stepsAPeriod,
                40 * 0.0295453880776 / stepsAPeriod);
  data.replace(data.find(general), general.size(), steps);
  if (elemental)
    data.insert(data.find("Max_Iterations 3") + 16, " Assembling_Type 2");
  e2e::WriteText(dir / "slosh.dat", data);
  EXPECT_EQ(e2e::RunIn(dir, kFluvane + " -2D -name slosh.dat > stdout.txt 2> stderr.txt"), 0)
      << e2e::ReadText(dir / "slosh.dat.err");
  auto history = ResultHistory(dir / "slosh.dat.res", "Wave Elevation (m)", 1);
  EXPECT_EQ(history.size(), static_cast<std::size_t>(2 * stepsAPeriod + 1)) << run;
  return history;
}

// The mean level of the tank's surface (nodes 137 .. 153, x = 0 first, on 16
// cells of equal length) from the elevation of every node.
double TankMeanLevel(const std::vector<double>& eta)
{
  const std::size_t wall = 136, cells = 16;
  double mean = 0.5 * (eta.at(wall) + eta.at(wall + cells));
  for (std::size_t i = 1; i < cells; ++i)
    mean += eta.at(wall + i);
  return mean / cells;
}

// The tank's wave at the wall x = 0 (node 137) peaks at +A, -A, +A, -A at
// T/4, 3T/4, 5T/4 and 7T/4 (A = 0.01), times the scheme's own damping: none
// under Crank-Nicolson, under Backward Euler 1 / sqrt(1 + (omega dt)^2) a step.
void ExpectSloshPeaks(const std::vector<std::vector<double>>& history, int stepsAPeriod, bool backwardEuler,
                      double tolerance, const std::string& run)
{
  const double a = 0.01, omegaDt = 2.0 * M_PI / stepsAPeriod;
  const std::size_t wall = 136, quarter = static_cast<std::size_t>(stepsAPeriod / 4);
  for (const std::size_t step : {quarter, 3 * quarter, 5 * quarter, 7 * quarter}) {
    if (step >= history.size())
      return;
    const double damping = backwardEuler ? std::pow(1.0 + omegaDt * omegaDt, -0.5 * static_cast<double>(step)) : 1.0;
    EXPECT_NEAR(history[step].at(wall), ((step / (2 * quarter)) % 2 == 0 ? a : -a) * damping, tolerance * a)
        << run << " step " << step;
  }
}

TEST(FluvaneMotion, SloshingTankKeepsItsStandingWave)
{
  // The sloshing example: the first mode of a closed tank 1 x 0.5 in 16 x 8
  // cells under a transpiration surface, started from linear theory's
  // velocity (Lamb, art. 257) with 40 steps a period. Its peaks follow the
  // scheme's damping, which the flow and the surface show only when the
  // pressure takes the surface at the flow's time level, and only when the
  // surface takes the pressure step's stabilisation flux as well as the
  // velocity's (without it the Crank-Nicolson wave grew to 1.033 A by step
  // 70, and under elemental assembly, whose step's time was not bounded
  // under the surface, it fell to 0.2 A out of phase). Both assemblies. The
  // closed tank keeps its water: the mean level stays 0.
  for (const bool elemental : {false, true})
    for (const bool backwardEuler : {true, false}) {
      const std::string scheme = backwardEuler ? "Backward_Euler" : "Crank_Nicolson";
      const std::string run = scheme + (elemental ? "_elemental" : "_nodal");
      const auto history = SloshHistory(run, 40, scheme, elemental);
      ExpectSloshPeaks(history, 40, backwardEuler, 0.025, run);
      for (std::size_t step = 0; step < history.size(); ++step)
        EXPECT_NEAR(TankMeanLevel(history[step]), 0.0, 0.0005) << run << " step " << step;
    }
}

TEST(FluvaneMotion, SloshingTankKeepsItsWaveAtSixteenStepsAPeriod)
{
  // At 16 Backward_Euler steps a period the stabilisation flux that the
  // surface takes explicitly is bounded so that its relaxation stays stable
  // (the whole of it grew the wave to 11 A): the peaks follow the scheme's
  // damping within 0.05 A.
  ExpectSloshPeaks(SloshHistory("sixteen", 16, "Backward_Euler", false), 16, true, 0.05, "sixteen");
}

// The amplitude of m + c cos kx + s sin kx fitted to the points (x, z) by
// least squares, at the wave number in [low, high] (201 tried) that fits best.
double FittedAmplitude(const std::vector<double>& x, const std::vector<double>& z, double low, double high)
{
  e2e::SinusoidFit best{0.0, 0.0, 0.0, -1.0};
  for (int t = 0; t <= 200; ++t) {
    const e2e::SinusoidFit fit = e2e::FitSinusoid(x, z, low + (high - low) * t / 200.0);
    if (best.residual < 0.0 || fit.residual < best.residual)
      best = fit;
  }
  return best.Amplitude();
}

TEST(FluvaneMotion, WaveTrainOverARidgeStaysSteady)
{
  // The wave-ridge example: a stream of 1 m/s over a ridge 0.05 m high on
  // the bottom of a channel 0.5 m deep under a transpiration surface
  // (dt 0.06 s, outputs every 1.2 s to 14.4 s). The surface settles: from
  // 6 s on it stays below 0.02 m (its start reaches 0.017), and at the end
  // it changes by less than 0.005 m over an output, its mean level behind
  // the ridge (0.5 <= x <= 4) stays within 0.001 m of 0, and less than
  // 0.003 m stands ahead of it (x <= -0.7). With the surface pressure a step
  // behind the surface the train grew to 0.13 m by 14.4 s. The train behind
  // (1.5 <= x <= 3.8, fitted at wavenumbers within 10 % of k0) stands within
  // 25 % of linear theory's amplitude 4 pi U^2 k0 |b^(k0)| / |D'(k0)| =
  // 0.00089 m, D(k) = U^2 k cosh kh - g sinh kh, U^2 k0 = g tanh k0 h, b^ the
  // ridge's Fourier transform (Lamb, Hydrodynamics, ch. IX); without the
  // pressure step's stabilisation flux in the surface's it was 0.0016 m. On
  // this grid that is a cancellation, not linear theory's validity: the grid
  // damps the train (to 0.37 of linear theory for a ridge of 0.0125 m) and
  // this ridge's nonlinear waves raise it (to 3.7 times on 300 x 16 cells),
  // so that the check holds the example's train, not the theory.
  const fs::path dir = e2e::ScratchDir("fluvane_motion", "waveridge");
  e2e::WriteText(dir / "waveridge.dat", e2e::ReadText(fs::path(EXAMPLES_DIR) / "fluvane/waveridge/waveridge.dat"));
  ASSERT_EQ(e2e::RunIn(dir, kFluvane + " -2D -name waveridge.dat > stdout.txt 2> stderr.txt"), 0)
      << e2e::ReadText(dir / "waveridge.dat.err");
  const auto history = ResultHistory(dir / "waveridge.dat.res", "Wave Elevation (m)", 1);
  ASSERT_EQ(history.size(), 13u);
  const std::size_t cells = 150, top = 8 * (cells + 1);  // the surface's nodes, x = -2 + 8 i / 150
  const auto x = [](std::size_t i) { return -2.0 + 8.0 * static_cast<double>(i) / cells; };
  const auto largest = [&](const std::vector<double>& eta, double from, double to) {
    double m = 0.0;
    for (std::size_t i = 0; i <= cells; ++i)
      if (x(i) >= from && x(i) <= to)
        m = std::max(m, std::abs(eta.at(top + i)));
    return m;
  };
  for (std::size_t out = 5; out < history.size(); ++out)
    EXPECT_LT(largest(history[out], -2.0, 6.0), 0.02) << "output " << out;
  const std::vector<double>& last = history.back();
  const std::vector<double>& before = history[history.size() - 2];
  double change = 0.0, mean = 0.0;
  int behind = 0;
  for (std::size_t i = 0; i <= cells; ++i) {
    change = std::max(change, std::abs(last.at(top + i) - before.at(top + i)));
    if (x(i) >= 0.5 && x(i) <= 4.0) {
      mean += last.at(top + i);
      ++behind;
    }
  }
  EXPECT_LT(change, 0.005);
  EXPECT_NEAR(mean / behind, 0.0, 0.001);
  EXPECT_LT(largest(last, -2.0, -0.7), 0.003);
  const double speed = 1.0, g = 9.81, depth = 0.5, height = 0.05, width = 0.3;
  double k0 = g / (speed * speed);
  for (int i = 0; i < 50; ++i)
    k0 = g * std::tanh(k0 * depth) / (speed * speed);
  const double ridge = height * width * std::sqrt(M_PI) * std::exp(-0.25 * k0 * k0 * width * width) / (2.0 * M_PI);
  const double slope =
      speed * speed * (std::cosh(k0 * depth) + k0 * depth * std::sinh(k0 * depth)) - g * depth * std::cosh(k0 * depth);
  const double linear = 4.0 * M_PI * speed * speed * k0 * ridge / std::abs(slope);
  std::vector<double> along, train;
  for (std::size_t i = 0; i <= cells; ++i)
    if (x(i) >= 1.5 && x(i) <= 3.8) {
      along.push_back(x(i));
      train.push_back(last.at(top + i));
    }
  EXPECT_NEAR(FittedAmplitude(along, train, 0.9 * k0, 1.1 * k0), linear, 0.25 * linear);
}

TEST(FluvaneMotion, FilledTankRisesByItsInflow)
{
  // The sloshing example's tank at rest, filled through the left half of
  // its bottom at 0.01 m/s (nodes 2 to 9; node 1 and 10 hold 0): the inflow
  // Q = 0.005 m2/s, and the surface's volume over the tank's length rises
  // by Q t. The surface takes its flux from the water's continuity.
  const fs::path dir = e2e::ScratchDir("fluvane_motion", "fill");
  std::istringstream in(e2e::ReadText(fs::path(EXAMPLES_DIR) / "fluvane/slosh/slosh.dat"));
  std::string data;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Function Velocity", 0) == 0)
      continue;
    for (int node = 2; node <= 9; ++node)
      if (line == "Node " + std::to_string(node) + " Velc 0 0 0 Fix 0 1 0;")
        line = "Node " + std::to_string(node) + " Velc 0 0.01 0;";
    data += line + "\n";
  }
  e2e::WriteText(dir / "fill.dat", data);
  ASSERT_EQ(e2e::RunIn(dir, kFluvane + " -2D -name fill.dat > stdout.txt 2> stderr.txt"), 0)
      << e2e::ReadText(dir / "fill.dat.err");
  const auto history = ResultHistory(dir / "fill.dat.res", "Wave Elevation (m)", 1);
  ASSERT_EQ(history.size(), 81u);
  const double k = M_PI, period = 2.0 * M_PI / std::sqrt(9.81 * k * std::tanh(0.5 * k)), dt = period / 40;
  for (const std::size_t step : {20, 40, 60, 80}) {
    const double risen = 0.005 * dt * static_cast<double>(step);
    EXPECT_NEAR(TankMeanLevel(history[step]), risen, 0.015 * risen) << "step " << step;
  }
}

// The mesh motion example (the cube deformed by all data: a fixed-field node
// driven by a function, a fixed node) over ten steps, as one run and as a run restarted after
// step 5: the displacements of the last step agree.
TEST(FluvaneMotion, RestartedDeformationContinues)
{
  const auto prepare = [](const fs::path& dir, int steps, bool restart) {
    std::string data = e2e::ReadText(fs::path(EXAMPLES_DIR) / "fluvane/meshmotion/meshmotion.dat");
    const std::string steps10 = "Number_of_Steps 10";
    data.replace(data.find(steps10), steps10.size(),
                 "Number_of_Steps " + std::to_string(steps) + (restart ? " Restart" : ""));
    e2e::WriteText(dir / "deform.dat", data);
    return e2e::RunIn(dir, kFluvane + " -3D -name deform.dat > stdout.txt 2> stderr.txt");
  };
  const fs::path whole = e2e::ScratchDir("fluvane_motion", "deform_whole");
  const fs::path split = e2e::ScratchDir("fluvane_motion", "deform_split");
  ASSERT_EQ(prepare(whole, 10, false), 0) << e2e::ReadText(whole / "deform.dat.err");
  ASSERT_EQ(prepare(split, 5, false), 0) << e2e::ReadText(split / "deform.dat.err");
  ASSERT_EQ(prepare(split, 10, true), 0) << e2e::ReadText(split / "deform.dat.err");
  for (int c : {1, 2}) {
    const std::string result = "Mesh Deformation (m)\" \"MOVANT";
    const std::vector<double> a = ResultColumn(whole / "deform.dat.res", result, "1", c);
    const std::vector<double> b = ResultColumn(split / "deform.dat.res", result, "1", c);
    ASSERT_EQ(a.size(), 8u);
    ASSERT_EQ(b.size(), 8u);
    for (std::size_t i = 0; i < a.size(); ++i)
      EXPECT_NEAR(a[i], b[i], 1e-8) << "component " << c << " node " << i + 1;
    EXPECT_NE(a[6], 0.0);
  }
}

}  // namespace
