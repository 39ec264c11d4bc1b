// Turbulence models through the flow solver: free decay of homogeneous
// turbulence in a closed box at rest against the analytic decay laws, the
// friction of a turbulent flat plate against the ITTC-1957 line and of the
// same plate towed through still water against the fixed one, and
// developed flow in a half channel beside a wall law against Dean's
// correlation and the log law, and against itself extruded between symmetry
// planes.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2erun.h"
#include "tests/fluvaneres.h"

namespace {

namespace fs = std::filesystem;

// The nodal values of the last block of a scalar result in a text result file.
std::vector<double> LastScalar(const std::string& text, const std::string& name)
{
  const std::size_t at = text.rfind("Result \"" + name);
  std::vector<double> values;
  if (at == std::string::npos)
    return values;
  std::istringstream in(text.substr(at));
  std::string line;
  std::getline(in, line);  // the result line
  std::getline(in, line);  // "Values"
  for (int node; std::getline(in, line) && std::istringstream(line) >> node;) {
    double v = 0.0;
    std::istringstream(line) >> node >> v;
    values.push_back(v);
  }
  return values;
}

// The decay example with its model and general data edited, run to t = 1.
std::vector<double> RunDecay(const std::string& name, const std::string& model, const std::string& general)
{
  const fs::path dir = e2e::ScratchDir("fluvane_turbulence", name);
  std::string data = e2e::ReadText(fs::path(EXAMPLES_DIR) / "fluvane/decay/decay.dat");
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"Solve_K_Epsilon", model},
                                 std::pair<std::string, std::string>{"Max_Iterations 1", general}})
    data.replace(data.find(from), from.size(), to);
  e2e::WriteText(dir / "decay.dat", data);
  EXPECT_EQ(e2e::RunIn(dir, std::string(BIN_DIR) + "/fluvane -2D -name decay.dat -no_timetable > out.txt 2>&1"), 0)
      << e2e::ReadText(dir / "out.txt");
  return LastScalar(e2e::ReadText(dir / "decay.dat.res"), "Eddy Energy ");
}

void ExpectUniform(const std::vector<double>& k, double exact)
{
  ASSERT_EQ(k.size(), 25u);
  for (double v : k) {
    EXPECT_NEAR(v / exact, 1.0, 0.01);
    EXPECT_NEAR(v, k[0], 1e-8);
  }
}

// k = k0 (1 + (C2 - 1) eps0 t / k0)^(-1 / (C2 - 1)) with C2 = 1.92, k0 =
// eps0 = 1: 0.49211 at t = 1, in both assembly modes.
TEST(FluvaneTurbulence, KEpsilonDecay)
{
  const double exact = std::pow(1.92, -1.0 / 0.92);
  ExpectUniform(RunDecay("keps", "Solve_K_Epsilon", "Max_Iterations 1"), exact);
  ExpectUniform(RunDecay("keps_elemental", "Solve_K_Epsilon", "Max_Iterations 1 Assembling_Type 2"), exact);
}

// k = k0 (1 + 0.075 omega0 t)^-1.2 with omega0 = sqrt(k0) / L = 1 / 0.09.
TEST(FluvaneTurbulence, KOmegaDecay)
{
  ExpectUniform(RunDecay("komega", "Solve_K_Omega", "Max_Iterations 1"), std::pow(1.0 + 0.075 / 0.09, -1.2));
}

// The viscous force F_x of the plate in every record of ".for" (time,
// "Plate", pressure force and moment, viscous force and moment) of a plate
// run with the generator's arguments and a word removed, or of the example
// itself without them.
std::vector<double> PlateFriction(const std::string& name, const std::string& arguments,
                                  const std::string& removed = {})
{
  const fs::path dir = e2e::ScratchDir("fluvane_turbulence", name);
  const fs::path example = fs::path(EXAMPLES_DIR) / "fluvane/plate";
  if (arguments.empty()) {
    e2e::WriteText(dir / "plate.dat", e2e::ReadText(example / "plate.dat"));
  } else {
    EXPECT_EQ(e2e::RunIn(dir, "python3 '" + (example / "plate.py").string() + "' " + arguments + " > plate.dat"), 0);
    std::string data = e2e::ReadText(dir / "plate.dat");
    if (!removed.empty())
      data.replace(data.find(removed), removed.size(), "");
    e2e::WriteText(dir / "plate.dat", data);
  }
  EXPECT_EQ(e2e::RunIn(dir, std::string(BIN_DIR) + "/fluvane -2D -name plate.dat -no_timetable > out.txt 2>&1"), 0)
      << e2e::ReadText(dir / "out.txt");
  std::istringstream records(e2e::ReadText(dir / "plate.dat.for"));
  std::vector<double> fx;
  for (std::string line; std::getline(records, line);) {
    std::istringstream fields(line);
    std::string field;
    for (int k = 1; k <= 9 && std::getline(fields, field, '\t'); ++k)
      if (k == 9)
        fx.push_back(std::stod(field));
  }
  return fx;
}

double Mean(const std::vector<double>& values)
{
  double sum = 0.0;
  for (double v : values)
    sum += v;
  return sum / static_cast<double>(values.size());
}

// A run whose solves end "Not Solved" says at its end, per system, how many
// did: the decay example with one iteration to a tolerance of 1e-14 leaves
// every k and epsilon solve unconverged (the velocity and pressure of the
// fluid at rest have nothing to solve); the example itself has none.
TEST(FluvaneTurbulence, ARunTellsHowManySolvesEndedNotSolved)
{
  const std::string tally = "Linear solves that ended Not Solved in this run: ";
  const std::string card =
      "\nNonSymmetric Solver BiConjugateGradient Preconditioner Diagonal Tolerance 1e-14 Max_Iter 1;";
  for (const bool starved : {true, false}) {
    const fs::path dir = e2e::ScratchDir("fluvane_turbulence", starved ? "notsolved" : "solved");
    std::string data = e2e::ReadText(fs::path(EXAMPLES_DIR) / "fluvane/decay/decay.dat");
    const std::string end = "EndInitialDataFunctions;";
    if (starved)
      data.insert(data.find(end) + end.size(), card);
    e2e::WriteText(dir / "decay.dat", data);
    ASSERT_EQ(e2e::RunIn(dir, std::string(BIN_DIR) + "/fluvane -2D -name decay.dat -no_timetable > out.txt 2>&1"), 0);
    const std::string warnings = e2e::ReadText(dir / "decay.dat.war");
    if (starved)
      EXPECT_NE(warnings.find(tally + "Fluid turbulence: Eddy Kinetic Energy 100 of 100, "
                                      "Fluid turbulence: Epsilon 100 of 100\n"),
                std::string::npos)
          << warnings;
    else
      EXPECT_EQ(warnings.find(tally), std::string::npos) << warnings;
  }
}

// The backward-facing step of examples/fluvane/step on its coarse grid
// (scale 0.4), standard k-epsilon, one "YplusWall" set over every wall, 60
// steps of 0.1: the lip, a convex corner of that wall, takes no penetration
// through both faces and rests, and the flow leaves it along the upstream
// floor (v / u of the next node along y = H within 0.1). With the mean of
// the two normals the lip had u = -v and the next node v / u = -0.5: the
// flow bent down into the step.
TEST(FluvaneTurbulence, StepLipSendsTheFlowAlongTheUpstreamFloor)
{
  const fs::path dir = e2e::ScratchDir("fluvane_turbulence", "step");
  const std::string generator = (fs::path(EXAMPLES_DIR) / "fluvane/step/step.py").string();
  ASSERT_EQ(e2e::RunIn(dir, "python3 '" + generator + "' Solve_K_Epsilon 0.4 60 > step.dat"), 0);
  ASSERT_EQ(e2e::RunIn(dir, std::string(BIN_DIR) + "/fluvane -2D -name step.dat -no_timetable > out.txt 2>&1"), 0)
      << e2e::ReadText(dir / "out.txt");
  // The lip (0, 1) and the first node downstream of it along y = 1.
  const std::string data = e2e::ReadText(dir / "step.dat");
  std::istringstream nodes(data.substr(data.find("\n", data.find("Nodes CoordinateUnits")) + 1));
  int lip = 0, next = 0;
  double nextX = 1e100;
  for (std::string line; std::getline(nodes, line) && std::isdigit(static_cast<unsigned char>(line[0]));) {
    int n = 0;
    double x = 0.0, y = 0.0;
    std::istringstream(line) >> n >> x >> y;
    if (y == 1.0 && x == 0.0)
      lip = n;
    else if (y == 1.0 && x > 0.0 && x < nextX)
      next = n, nextX = x;
  }
  ASSERT_GT(lip, 0);
  ASSERT_GT(next, 0);
  const std::string text = e2e::ReadText(dir / "step.dat.res");
  const auto u = e2e::BlockRows(text, text.rfind("Result \"Velocity (m/s)\""));
  const auto velocity = [&u](int n) { return u.at(static_cast<std::size_t>(n - 1)); };
  EXPECT_EQ(velocity(lip)[1], 0.0);
  EXPECT_EQ(velocity(lip)[2], 0.0);
  EXPECT_GT(velocity(next)[1], 0.05);
  EXPECT_LT(std::fabs(velocity(next)[2] / velocity(next)[1]), 0.1);
}

// The plate example (Re 1e7, standard k-epsilon, "YplusWall" at y+ = 50, 600
// steps): its momentum wall term is the wall-law shear u*^2, which ".for"
// reports as the viscous force, so C_F = F_x / (0.5 rho U^2 L) is the
// friction the flow feels: 0.003142 over the last 25 records, 1.047 of the
// ITTC line. The force is steady: its least-squares line over the last 100
// records (two lengths of the plate) changes by 0.2 % along them, where the
// 150 steps the example once ran rose by 24 %.
TEST(FluvaneTurbulence, FlatPlateFrictionFollowsTheIttcLine)
{
  const std::vector<double> fx = PlateFriction("plate", "");
  ASSERT_GE(fx.size(), 100u);
  const std::vector<double> last(fx.end() - 100, fx.end());
  const double mean = Mean(last);
  double sxy = 0.0, sxx = 0.0;
  for (std::size_t k = 0; k < last.size(); ++k) {
    const double x = static_cast<double>(k) - 49.5;
    sxy += x * (last[k] - mean);
    sxx += x * x;
  }
  EXPECT_LT(std::fabs(sxy / sxx * 99.0 / mean), 0.01) << "not steady";
  const double cf = Mean(std::vector<double>(fx.end() - 25, fx.end())) / 0.5;
  const double ittc = 0.075 / std::pow(std::log10(1e7) - 2.0, 2);
  EXPECT_NEAR(cf / ittc, 1.047, 0.01) << "C_F " << cf;
}

// The plate example towed at -1 through still water on a mesh that moves
// with it feels the friction of the plate fixed in a stream of 1 on the same
// mesh (400 steps, the mean of the last 50 records): k-epsilon 0.9995 of the
// fixed plate's C_F, the wall law alone 1.0002. Every reading of the wall
// law takes the speed against the wall, and the turbulence equations'
// discontinuity-capturing diffusivity the flow against the mesh. The
// turbulence wall values once recovered u* = sqrt(f |u|) from the fluid's own
// speed while the law's f = u*^2 / |u - u_wall| came from the speed against
// the wall, and the diffusivity read the fluid's own velocity: the towed
// plate's C_F was 1.019 of the fixed one's.
TEST(FluvaneTurbulence, TowedPlateFeelsTheFixedPlatesFriction)
{
  const struct {
    const char* name;
    const char* removed;  // from the example's fluid definition
    double tolerance;
  } cases[] = {{"keps", "", 0.01}, {"wall_law_alone", "Solve_K_Epsilon ", 1e-3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = c.name;
    const std::vector<double> fixed = PlateFriction("fixed_" + name, "57 21 400", c.removed);
    const std::vector<double> towed = PlateFriction("towed_" + name, "towed 57 21 400", c.removed);
    ASSERT_GE(fixed.size(), 50u);
    ASSERT_EQ(towed.size(), fixed.size());
    const double a = Mean(std::vector<double>(fixed.end() - 50, fixed.end()));
    const double b = Mean(std::vector<double>(towed.end() - 50, towed.end()));
    EXPECT_NEAR(b / a, 1.0, c.tolerance) << "fixed " << a << ", towed " << b;
  }
}

// Developed turbulent flow in the half channel of examples/fluvane/turbchannel
// (h = 1, U_b = 1, nu = 5e-5: Re_m = 2 h U_b / nu = 40,000) on 41 x 21 nodes,
// standard k-epsilon, the wall a "YplusWall" law at y+ = 50, 150 steps of
// 0.5 s; figures over the developed part x = 20 .. 30.
class TurbulentChannel : public ::testing::Test {
 protected:
  static constexpr int nx = 41, ny = 21;
  static constexpr double nu = 5e-5;

  struct Node {
    double x, y;
  };
  struct Figures {
    double tau;      // h (-dp/dx), the momentum balance of developed flow
    double balance;  // h (-dp/dx) - d/dx of the momentum flux int u^2 dy
    double shear;    // mean "Wall Traction" of the wall nodes
    double slowest;  // the slowest wall node past the inlet
    double logLaw;   // largest |u+ - (ln(y+) / 0.41 + 5.2)|, 30 <= y+ <= 200
    double eddy;     // the eddy viscosity at mid-height, x = 25
  };

  static void SetUpTestSuite() { figures_ = Run("channel", {}); }

  // The channel's data with words in place of others, and its figures. With
  // layers > 0 the data are extruded into that many layers of tetrahedra
  // over a depth of 1 between the symmetry planes z = 0 and z = 1.
  static Figures Run(const std::string& name, const std::vector<std::pair<std::string, std::string>>& edits,
                     int layers = 0)
  {
    const fs::path dir = e2e::ScratchDir("fluvane_turbulence", name);
    const std::string generator = (fs::path(EXAMPLES_DIR) / "fluvane/turbchannel/turbchannel.py").string();
    EXPECT_EQ(e2e::RunIn(dir, "python3 '" + generator + "' Solve_K_Epsilon 41 21 150 > turbchannel.dat"), 0);
    std::string data = e2e::ReadText(dir / "turbchannel.dat");
    for (const auto& [from, to] : edits)
      data.replace(data.find(from), from.size(), to);
    e2e::WriteText(dir / "turbchannel.dat", data);
    std::string file = "turbchannel.dat", dimension = "-2D";
    if (layers > 0) {
      const std::string extrude = (fs::path(EXAMPLES_DIR) / ".." / "tests" / "fluvane_extrude.py").string();
      file = "channel3d.dat", dimension = "-3D";
      EXPECT_EQ(
          e2e::RunIn(dir, "python3 '" + extrude + "' " + std::to_string(layers) + " 1 < turbchannel.dat > " + file), 0);
    }
    EXPECT_EQ(e2e::RunIn(dir, std::string(BIN_DIR) + "/fluvane " + dimension + " -name " + file +
                                  " -no_timetable > out.txt 2>&1"),
              0)
        << e2e::ReadText(dir / "out.txt");
    return Measure(e2e::ReadText(dir / (file + ".res")));
  }

  static constexpr const char* kYplusWall = "YplusWall Yplus 50";

  // Node (i, j) of the generator's grid: 1 + i + nx j, at x = i, y = j / 20;
  // an extruded channel repeats the numbering on each of its planes, and the
  // rows of the first nx ny nodes are those of the plane z = 0.
  static Node At(int n)
  {
    const int m = (n - 1) % (nx * ny);
    return {40.0 * (m % nx) / (nx - 1), 1.0 * (m / nx) / (ny - 1)};
  }

  static std::vector<std::vector<double>> Last(const std::string& text, const std::string& name)
  {
    return e2e::BlockRows(text, text.rfind("Result \"" + name));
  }

  static Figures Measure(const std::string& text)
  {
    const auto p = Last(text, "Pressure (Pa)"), u = Last(text, "Velocity (m/s)");
    const auto shear = Last(text, "Wall Traction (Pa)");
    // Least-squares slope of the pressure over the nodes of the developed part.
    double sx = 0.0, sp = 0.0, sxx = 0.0, sxp = 0.0, count = 0.0;
    for (const auto& row : p) {
      const Node a = At(static_cast<int>(row[0]));
      if (a.x < 20.0 - 1e-9 || a.x > 30.0 + 1e-9)
        continue;
      sx += a.x, sp += row[1], sxx += a.x * a.x, sxp += a.x * row[1], count += 1.0;
    }
    Figures f{};
    f.tau = -(count * sxp - sx * sp) / (count * sxx - sx * sx);
    // int u^2 dy over a column by the trapezium rule.
    const auto flux = [&](int i) {
      double m = 0.0;
      for (int j = 0; j + 1 < ny; ++j) {
        const double a = u[static_cast<std::size_t>(i + nx * j)][1],
                     b = u[static_cast<std::size_t>(i + nx * (j + 1))][1];
        m += 0.5 * (a * a + b * b) / (ny - 1);
      }
      return m;
    };
    f.balance = f.tau - (flux(30) - flux(20)) / 10.0;
    const double ustar = std::sqrt(f.tau);
    double shearSum = 0.0;
    f.slowest = 1e100;
    for (int i = 1; i < nx; ++i) {
      f.slowest = std::min(f.slowest, std::hypot(u[static_cast<std::size_t>(i)][1], u[static_cast<std::size_t>(i)][2]));
      if (i >= 20 && i <= 30)
        shearSum += std::fabs(shear[static_cast<std::size_t>(i)][1]);
    }
    f.shear = shearSum / 11.0;
    f.eddy = Last(text, "Eddy Viscosity (Kg/m.s)")[static_cast<std::size_t>(25 + nx * (ny / 2))][1];
    // y+ from the mesh's y: the wall nodes of the fixed-y+ law stand on the wall.
    for (int i = 20; i <= 30; ++i)
      for (int j = 0; j < ny; ++j) {
        const auto n = static_cast<std::size_t>(i + nx * j);
        const double yplus = At(static_cast<int>(n) + 1).y * ustar / nu;
        if (yplus >= 30.0 && yplus <= 200.0)
          f.logLaw = std::max(f.logLaw, std::fabs(u[n][1] / ustar - (std::log(yplus) / 0.41 + 5.2)));
      }
    return f;
  }

  static Figures figures_;
};

TurbulentChannel::Figures TurbulentChannel::figures_;

// C_f = 2 tau_w / U_b^2 against Dean (1978), 0.073 Re_m^-0.25 = 0.00516,
// and simpleFoam's k-epsilon with standard wall functions on the 81 x 21
// lines of the example, 0.00459: this mesh gives 0.97 of Dean's, u+ within
// 1.0 of the log law at the mesh's distance from the wall. Before the wall
// term carried the law's shear the wall nodes stopped and C_f was 6.3 times
// Dean's; while the wall node stood at y+ = 50 the flow lay that far off
// the mesh's wall and C_f was 0.84 of Dean's.
TEST_F(TurbulentChannel, KEpsilonFrictionMatchesDean)
{
  const double cf = 2.0 * figures_.tau;
  EXPECT_NEAR(cf / 0.00459, 1.0, 0.15) << "C_f " << cf;
  EXPECT_NEAR(cf / (0.073 * std::pow(40000.0, -0.25)), 1.0, 0.15) << "C_f " << cf;
  EXPECT_LT(figures_.logLaw, 1.5);
  EXPECT_GT(figures_.slowest, 0.3) << "a wall node stopped";
}

// The shear the wall law reports is the force that holds the flow: the
// momentum balance of the strip x = 20 .. 30, h (-dp/dx) less the growth of
// the momentum flux, within 3 %, and h (-dp/dx) alone within 10 % (the flow
// still develops). It was 1e-10 .. 1e-21 beside a no-slip wall before.
TEST_F(TurbulentChannel, WallLawShearHoldsTheFlow)
{
  EXPECT_NEAR(figures_.shear / figures_.balance, 1.0, 0.03);
  EXPECT_NEAR(figures_.shear / figures_.tau, 1.0, 0.10);
}

// The laws of a fixed distance and of a rough wall stand on the mesh's wall
// as the fixed-y+ law does, and reach Dean's friction on the same channel;
// a roughness far below the sublayer (k+ about 0.1) is a smooth wall. Both
// stopped with "Wrong Limits" at their first step while the run's reference
// velocity was never set.
TEST_F(TurbulentChannel, EveryProfileLawReachesDean)
{
  for (const char* law : {"DeltaWall Delta 0.05 [m]", "RoughWall Delta 0.05 [m] Roughness 0.0001 [m]"}) {
    SCOPED_TRACE(law);
    const Figures f = Run(std::string(law).substr(0, 9), {{kYplusWall, law}});
    EXPECT_NEAR(2.0 * f.tau / (0.073 * std::pow(40000.0, -0.25)), 1.0, 0.15);
    EXPECT_LT(f.logLaw, 1.5);
    EXPECT_NEAR(f.shear / f.balance, 1.0, 0.03);
  }
}

// A mesh that deforms keeps the conditions of the boundary: the same channel
// with a deformation of zero gives the fixed mesh's flow. The initial mesh
// deformation evaluated the initial data again at every node, the inlet's
// 1/7-power profile became the initial u = 1, and C_f came out 1.11 of
// Dean's with a laminar core (eddy viscosity 0.0007 at mid-height).
TEST_F(TurbulentChannel, AMeshDeformationOfZeroKeepsTheFlow)
{
  const Figures f = Run("deforming", {{"Integration_Scheme",
                                       "Solve_Mesh_Deformation MeshDeformationType ByFunctions "
                                       "Integration_Scheme"},
                                      {"EndInitialDataFunctions;",
                                       "EndInitialDataFunctions;\nMeshDeformationFunctions "
                                       "MeshDeformationX \"0\" [m] MeshDeformationY \"0\" "
                                       "[m] MeshDeformationZ \"0\" [m];"}});
  EXPECT_NEAR(f.tau / figures_.tau, 1.0, 1e-6);
  EXPECT_NEAR(f.logLaw, figures_.logLaw, 1e-6);
}

// The channel extruded into one and two layers of tetrahedra between two
// symmetry planes ("ZPlane_VSym" on both z faces) is the 2D channel: C_f
// within 2 % (0.989 and 0.992 of it on this mesh, as with slip faces), and
// the law's shear at the wall nodes of the plane z = 0 that of the 2D wall
// within 1 % (0.02 %). A wall node on a symmetry plane kept 0.33 of its
// friction coefficient, on top of its boundary mass, which holds only the
// wall inside the model: C_f fell to 0.32 and 0.66 of the 2D channel's, the
// faster flow giving the law 1.12 times the shear.
TEST_F(TurbulentChannel, SymmetryPlanesKeepTheWallShear)
{
  for (int layers : {1, 2}) {
    SCOPED_TRACE(layers);
    const Figures f = Run("layers" + std::to_string(layers), {}, layers);
    EXPECT_NEAR(f.tau / figures_.tau, 1.0, 0.02);
    EXPECT_NEAR(f.shear / figures_.shear, 1.0, 0.01);
  }
}

// The wall in the symmetry line of a half model (a plate on the centre line,
// "YPlane_VSym 0" on the wall y = 0) keeps the whole shear of the law that
// reads the flow off the wall and of the law that reads its own wall node:
// the flow is that of the channel without the line. C_f was 0.33 and 0.31
// of it.
TEST_F(TurbulentChannel, AWallInTheSymmetryLineKeepsItsShear)
{
  const std::string units = "BoundaryUnits Length [m] Time [s] Mass [Kg];";
  const std::pair<std::string, std::string> line{units, units + "\nYPlane_VSym 0 [m];"};
  for (const char* law : {kYplusWall, "Cw_U2Wall Cw 0.0025"}) {
    SCOPED_TRACE(law);
    const std::string name = std::string(law).substr(0, 9);
    const Figures plain = std::string(law) == kYplusWall ? figures_ : Run(name + "_plain", {{kYplusWall, law}});
    const Figures f = Run(name + "_line", {{kYplusWall, law}, line});
    EXPECT_NEAR(f.tau / plain.tau, 1.0, 1e-6);
    EXPECT_NEAR(f.shear / plain.shear, 1.0, 1e-6);
  }
}

// The laws that read their own wall node (a friction line, a stress) hold
// the flow by the shear they report, and keep the flow turbulent. Their wall
// term had gone from the momentum matrix for one revision; the stress and
// Schoenherr laws put epsilon = u*^3 / (0.41 x 1e-14) on the wall, which
// left an eddy viscosity of 1e-11 and 2e-4 at mid-height.
TEST_F(TurbulentChannel, EveryFrictionLawHoldsATurbulentFlow)
{
  for (const char* law : {"ITTC_Wall Cw 0.075 Yplus 50", "Cw_U2Wall Cw 0.0025", "Scho_Wall Yplus 50"}) {
    SCOPED_TRACE(law);
    const Figures f = Run(std::string(law).substr(0, 9), {{kYplusWall, law}});
    EXPECT_NEAR(f.shear / f.balance, 1.0, 0.1);
    EXPECT_GT(f.eddy, 0.5 * figures_.eddy);
  }
}

}  // namespace
