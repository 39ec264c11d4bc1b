// The flow solver's momentum, pressure and projection steps through the
// program: Poiseuille flow in the channel example, the hydrostatic box with
// total pressure, a restart of the cavity, and bad material or solver data.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2erun.h"

namespace {

namespace fs = std::filesystem;

using Field = std::map<int, std::vector<double>>;

// The values of a result of the ".res" file at one time, by node.
Field Result(const std::string& res, const std::string& name, const std::string& time,
             const std::string& analysis = "TURVEX")
{
  const std::string head = "Result \"" + name + "\" \"" + analysis + "\" " + time + " ";
  std::istringstream in(res);
  Field values;
  std::string line;
  while (std::getline(in, line) && line.rfind(head, 0) != 0) {
  }
  while (std::getline(in, line) && line != "Values") {
  }
  while (std::getline(in, line) && line.rfind("End", 0) != 0) {
    std::istringstream row(line);
    int node = 0;
    row >> node;
    for (double x; row >> x;)
      values[node].push_back(x);
  }
  EXPECT_FALSE(values.empty()) << head;
  return values;
}

// The vector of a block of the ".rst" file ("_Prest_", ...).
std::vector<double> Restart(const std::string& rst, const std::string& block)
{
  std::istringstream in(rst.substr(rst.find(block + "\t")));
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  std::istringstream row(line);
  std::vector<double> values;
  for (double x; row >> x;)
    values.push_back(x);
  EXPECT_FALSE(values.empty()) << block;
  return values;
}

// A scratch directory with the example's data file, edited by the pairs.
fs::path Example(const std::string& name, const std::string& example,
                 const std::vector<std::pair<std::string, std::string>>& edits = {})
{
  const fs::path dir = e2e::ScratchDir("fluvane_flow", name);
  std::string data = e2e::ReadText(fs::path(EXAMPLES_DIR) / "fluvane" / example / (example + ".dat"));
  for (const auto& [from, to] : edits) {
    const auto at = data.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
      data.replace(at, from.size(), to);
  }
  e2e::WriteText(dir / (example + ".dat"), data);
  return dir;
}

int RunFluvane(const fs::path& dir, const std::string& example)
{
  return e2e::RunIn(dir, std::string(BIN_DIR) + "/fluvane -2D -name " + example + ".dat > stdout.txt 2> stderr.txt");
}

std::string Errors(const fs::path& dir, const std::string& example)
{
  return e2e::ReadText(dir / "stderr.txt") + e2e::ReadText(dir / (example + ".dat.err"));
}

// 41 x 11 nodes, node 1 + i + 41 j at (0.1 i, 0.1 j).
int ChannelNode(int i, int j)
{
  return 1 + i + 41 * j;
}

TEST(FluvaneFlow, PoiseuilleChannel)
{
  const std::vector<std::pair<std::string, std::string>> heavy = {{"Density \"1\"", "Density \"1000\""},
                                                                  {"Viscosity \"0.1\"", "Viscosity \"100\""},
                                                                  {"Density \"1\"", "Density \"1000\""},
                                                                  {"Viscosity \"0.1\"", "Viscosity \"100\""}};
  Field pressure[2];
  for (int heavier = 0; heavier < 2; ++heavier) {
    SCOPED_TRACE(heavier ? "density 1000, viscosity 100" : "density 1, viscosity 0.1");
    const fs::path dir = Example(heavier ? "heavy" : "channel", "channel", heavier ? heavy : decltype(heavy){});
    ASSERT_EQ(RunFluvane(dir, "channel"), 0) << Errors(dir, "channel");
    const std::string res = e2e::ReadText(dir / "channel.dat.res");
    const Field velocity = Result(res, "Velocity (m/s)", "30");
    pressure[heavier] = Result(res, "Pressure (Pa)", "30");
    for (int j = 0; j <= 10; ++j) {
      const double y = 0.1 * j;
      const std::vector<double>& v = velocity.at(ChannelNode(20, j));
      EXPECT_NEAR(v[0], 6 * y * (1 - y), 0.03) << "y " << y;
      EXPECT_NEAR(v[1], 0.0, 0.01) << "y " << y;
    }
  }
  // Kinematic pressure drop 12 nu U L / H^2 = 4.8 between inlet and outlet.
  double drop = 0.0;
  for (int j = 1; j < 10; ++j)
    drop += (pressure[0].at(ChannelNode(0, j))[0] - pressure[0].at(ChannelNode(40, j))[0]) / 9;
  EXPECT_NEAR(drop, 4.8, 0.03 * 4.8);
  for (const auto& [node, p] : pressure[0])
    EXPECT_NEAR(pressure[1].at(node)[0], 1000 * p[0], 1e-4 * std::fabs(1000 * p[0]) + 1e-6) << node;
}

// The channel split at x = 2, its downstream half a solid set solving
// velocity, pressure and temperature with the fluid's properties: developed
// flow carries no convection, so both halves reach the all-fluid channel's
// velocity (within 0.002 of the mean speed 1) and pressure (within 0.5 % of
// the drop 4.8). The largest differences lie on the cut, a pressure outlet
// of the fluid half; in the solid half, which takes no streamline
// stabilisation, they stay below 3e-4 and 0.002. The solid's temperature
// conducts to 50 (x - 2).
TEST(FluvaneFlow, SolidHalfOfTheChannelFlowsAsTheFluid)
{
  const fs::path fluid = Example("channel_reference", "channel");
  ASSERT_EQ(RunFluvane(fluid, "channel"), 0) << Errors(fluid, "channel");
  const fs::path split = Example("solidchannel", "solidchannel");
  ASSERT_EQ(RunFluvane(split, "solidchannel"), 0) << Errors(split, "solidchannel");
  const std::string reference = e2e::ReadText(fluid / "channel.dat.res");
  const std::string res = e2e::ReadText(split / "solidchannel.dat.res");
  for (const auto& [name, tolerance] : {std::pair{"Velocity (m/s)", 0.002}, std::pair{"Pressure (Pa)", 0.005 * 4.8}}) {
    SCOPED_TRACE(name);
    const Field expected = Result(reference, name, "30"), computed = Result(res, name, "30");
    ASSERT_EQ(computed.size(), expected.size());
    for (const auto& [node, values] : expected)
      for (std::size_t k = 0; k < values.size(); ++k)
        EXPECT_NEAR(computed.at(node).at(k), values[k], tolerance) << "node " << node;
  }
  const Field temperature = Result(res, "Temperature (Gt)", "30", "KALDOR");
  ASSERT_EQ(temperature.size(), 21u * 11u);
  for (const auto& [node, t] : temperature)
    EXPECT_NEAR(t[0], 50 * (0.1 * ((node - 1) % 41) - 2), 1e-6) << "node " << node;
}

// 11 x 11 nodes, node 1 + i + 11 j at (0.1 i, 0.1 j).
TEST(FluvaneFlow, HydrostaticBox)
{
  for (const double density : {1.0, 1000.0}) {
    SCOPED_TRACE(testing::Message() << "density " << density);
    const std::string rho = density == 1.0 ? "1" : "1000";
    const fs::path dir = Example("hydrostatic" + rho, "hydrostatic", {{"Density \"1\"", "Density \"" + rho + "\""}});
    ASSERT_EQ(RunFluvane(dir, "hydrostatic"), 0) << Errors(dir, "hydrostatic");
    const std::string res = e2e::ReadText(dir / "hydrostatic.dat.res");
    for (const char* time : {"0", "0.5"}) {
      const Field total = Result(res, "TotalPressure (Pa)", time);
      for (const auto& [node, p] : total) {
        const double y = 0.1 * ((node - 1) / 11);
        EXPECT_NEAR(p[0], density * 9.81 * (1 - y), 1e-5 * density * 9.81) << "time " << time << " node " << node;
      }
    }
    // The restart file's ten digits after five steps: Pr per unit density
    // and a velocity that stays at rest.
    const std::string rst = e2e::ReadText(dir / "hydrostatic.dat.rst");
    const std::vector<double> pr = Restart(rst, "_Prest_");
    ASSERT_EQ(pr.size(), 121u);
    for (std::size_t k = 0; k < pr.size(); ++k)
      EXPECT_NEAR(pr[k], 9.81 * (1 - 0.1 * static_cast<double>(k / 11)), 1e-8 * 9.81) << k;
    for (const char* block : {"_VeltX_", "_VeltY_"})
      for (const double v : Restart(rst, block))
        EXPECT_LT(std::fabs(v), 1e-10) << block;
  }
}

// A prescribed pressure is the physical one at every step while the density
// changes, rho = 1000 (1 + t): the solver's kinematic value p / rho follows
// the density of the step. Node 116 is the middle of the lid.
TEST(FluvaneFlow, PrescribedPressureHoldsWhileTheDensityChanges)
{
  const fs::path dir = Example("varying_density", "hydrostatic",
                               {{"Density \"1\"", "Density \"1000*(1+t)\""},
                                {"OutPut_Step 5", "OutPut_Step 1"},
                                {"Node 116 Velc 0 0 0;\n", "Node 116 Velc 0 0 0;\nNode 116 Pres 500 [Pa];\n"}});
  ASSERT_EQ(RunFluvane(dir, "hydrostatic"), 0) << Errors(dir, "hydrostatic");
  const std::string res = e2e::ReadText(dir / "hydrostatic.dat.res");
  for (const int step : {1, 2, 3, 4, 5}) {
    const std::string time = "0." + std::to_string(step);
    EXPECT_NEAR(Result(res, "Density (Kg/m3)", time).at(116)[0], 1000 * (1 + 0.1 * step), 1e-9) << time;
    EXPECT_NEAR(Result(res, "Pressure (Pa)", time).at(116)[0], 500.0, 1e-9) << time;
  }
}

// Twenty steps of the cavity equal ten steps, a restart and ten more.
TEST(FluvaneFlow, CavityRestart)
{
  const std::string steps = "Number_of_Steps 300 Time_Increment \"0.1\" [s] OutPut_Step 300";
  const fs::path whole =
      Example("whole", "cavity", {{steps, "Number_of_Steps 20 Time_Increment \"0.1\" [s] OutPut_Step 20"}});
  ASSERT_EQ(RunFluvane(whole, "cavity"), 0) << Errors(whole, "cavity");
  const fs::path split =
      Example("split", "cavity", {{steps, "Number_of_Steps 10 Time_Increment \"0.1\" [s] OutPut_Step 10"}});
  ASSERT_EQ(RunFluvane(split, "cavity"), 0) << Errors(split, "cavity");
  std::string data = e2e::ReadText(split / "cavity.dat");
  const std::string ten = "Number_of_Steps 10";
  data.replace(data.find(ten), ten.size(), "Number_of_Steps 20 Restart");
  e2e::WriteText(split / "cavity.dat", data);
  ASSERT_EQ(RunFluvane(split, "cavity"), 0) << Errors(split, "cavity");
  const std::string a = e2e::ReadText(whole / "cavity.dat.rst"), b = e2e::ReadText(split / "cavity.dat.rst");
  EXPECT_EQ(a.substr(0, a.find('\n', a.find("Total_Time"))), b.substr(0, b.find('\n', b.find("Total_Time"))));
  for (const char* block : {"_VeltX_", "_VeltY_", "_Prest_"}) {
    const std::vector<double> x = Restart(a, block), y = Restart(b, block);
    ASSERT_EQ(x.size(), y.size()) << block;
    double scale = 0.0;
    for (const double v : x)
      scale = std::max(scale, std::fabs(v));
    for (std::size_t k = 0; k < x.size(); ++k)
      EXPECT_NEAR(x[k], y[k], 1e-7 * scale) << block << " " << k;
  }
}

TEST(FluvaneFlow, BadMaterialSolverAndDivergence)
{
  struct Case {
    const char* name;
    std::string from, to;
    std::string message;
  };
  const Case cases[] = {
      {"density", "Density \"1\"", "Density \"0\"",
       "Wrong fluid density field (Density < 0.0) found.\n\tCheck material data."},
      {"viscosity", "Viscosity \"0.01\"", "Viscosity \"-0.1\"",
       "Wrong fluid viscosity field (Viscosity < 0.0) found.\n\tCheck material data."},
      {"explicit", "EndInitialDataFunctions;",
       "EndInitialDataFunctions;\nNonSymmetric Solver Explicit Preconditioner ILU Tolerance 1e-10 Max_Iter 100;",
       "Solver Explicit not implemented"},
      {"overflow", "Function Viscosity \"0.01\" [Kg/m.s];",
       "Function Viscosity \"0.01\" [Kg/m.s];\nFunction AccelerationX \"1e300*1e300\" [m/s2];",
       "Function Cavity AccelerationX evaluation error: value inf is not finite"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = Example(c.name, "cavity", {{c.from, c.to}});
    EXPECT_EQ(RunFluvane(dir, "cavity"), 1);
    EXPECT_EQ(e2e::ReadText(dir / "cavity.dat.err"), "\n\n ERROR DETECTED :\n\n\n -->\t" + c.message + "\n");
  }
}

}  // namespace
