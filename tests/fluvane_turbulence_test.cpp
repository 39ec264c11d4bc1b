// Turbulence models through the flow solver: free decay of homogeneous
// turbulence in a closed box at rest against the analytic decay laws, and the
// friction of a turbulent flat plate against the ITTC-1957 line.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2erun.h"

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

// The plate example (Re 1e7, standard k-epsilon, "YplusWall" at y+ = 50)
// with "OldLawOfTheWall", whose momentum wall term is the wall-law shear
// u*^2 itself. Its ".for" viscous force is 0.6 times that shear, so
// C_F = F_x / (0.6 * 0.5 rho U^2 L) is the friction the flow feels. (The
// default profile wall function carries a constant that does not scale with
// u*^2: it acts as a fixed stress of 0.0075 U^2 that stops the wall nodes.)
TEST(FluvaneTurbulence, FlatPlateFrictionFollowsTheIttcLine)
{
  const fs::path dir = e2e::ScratchDir("fluvane_turbulence", "plate");
  std::string data = e2e::ReadText(fs::path(EXAMPLES_DIR) / "fluvane/plate/plate.dat");
  const std::string general = "GiveWallLawForces";
  data.insert(data.find(general) + general.size(), " OldLawOfTheWall");
  e2e::WriteText(dir / "plate.dat", data);
  ASSERT_EQ(e2e::RunIn(dir, std::string(BIN_DIR) + "/fluvane -2D -name plate.dat -no_timetable > out.txt 2>&1"), 0)
      << e2e::ReadText(dir / "out.txt");
  // The last two records: time, "Plate", pressure force and moment, viscous
  // force and moment.
  std::istringstream records(e2e::ReadText(dir / "plate.dat.for"));
  std::vector<double> fx;
  for (std::string line; std::getline(records, line);) {
    std::istringstream fields(line);
    std::string field;
    for (int k = 1; k <= 9 && std::getline(fields, field, '\t'); ++k)
      if (k == 9)
        fx.push_back(std::stod(field));
  }
  ASSERT_GE(fx.size(), 2u);
  const double cf = fx.back() / (0.6 * 0.5);
  const double ittc = 0.075 / std::pow(std::log10(1e7) - 2.0, 2);
  EXPECT_NEAR(cf / ittc, 1.0, 0.10) << "C_F " << cf;
  // Steady to the six digits ".for" prints: the last two records within two
  // units of the last digit (the force still creeps by about one unit a step).
  EXPECT_NEAR(fx.back(), fx[fx.size() - 2], 2e-6 * fx.back()) << "not steady";
}

}  // namespace
