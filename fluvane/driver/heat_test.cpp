// Heat, solid and Phi problems through whole runs of the driver.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>

#include "fluvane/base/error_testing.h"
#include "fluvane/domain/soliddomain.h"
#include "fluvane/domain/totaldomain.h"
#include "fluvane/driver/problem.h"
#include "fluvane/functions/runstate.h"

namespace fluvane {
namespace {

// A structured grid of nx x ny (x nz) cells of side h from x0: triangles
// (2D) or six tetrahedra per cube (3D); node ids from the grid indices.
struct Grid {
  int nx, ny, nz;
  double h, x0 = 0.0;
  int Id(int i, int j, int k = 0) const { return 1 + i + (nx + 1) * (j + (ny + 1) * k); }
  double X(int i) const { return x0 + i * h; }
  bool ThreeD() const { return nz > 0; }

  std::string Nodes() const
  {
    std::ostringstream out;
    out.precision(17);
    for (int k = 0; k <= nz; ++k)
      for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i)
          out << Id(i, j, k) << ' ' << X(i) << ' ' << j * h << ' ' << k * h << '\n';
    return out.str();
  }
  // Elements of the cells with i in [i0, i1).
  std::string Elements(int i0, int i1) const
  {
    std::ostringstream out;
    int e = 0;
    for (int k = 0; k < std::max(nz, 1); ++k)
      for (int j = 0; j < ny; ++j)
        for (int i = i0; i < i1; ++i) {
          if (!ThreeD()) {
            out << ++e << ' ' << Id(i, j) << ' ' << Id(i + 1, j) << ' ' << Id(i + 1, j + 1) << '\n';
            out << ++e << ' ' << Id(i, j) << ' ' << Id(i + 1, j + 1) << ' ' << Id(i, j + 1) << '\n';
            continue;
          }
          const int c[8] = {Id(i, j, k),     Id(i + 1, j, k),     Id(i + 1, j + 1, k),     Id(i, j + 1, k),
                            Id(i, j, k + 1), Id(i + 1, j, k + 1), Id(i + 1, j + 1, k + 1), Id(i, j + 1, k + 1)};
          static constexpr int paths[6][2] = {{1, 2}, {1, 5}, {3, 2}, {3, 7}, {4, 5}, {4, 7}};
          static constexpr bool positive[6] = {true, false, false, true, true, false};
          for (int p = 0; p < 6; ++p) {
            const int a = paths[p][positive[p] ? 0 : 1], b = paths[p][positive[p] ? 1 : 0];
            out << ++e << ' ' << c[0] << ' ' << c[a] << ' ' << c[b] << ' ' << c[6] << '\n';
          }
        }
    return out.str();
  }
  // "Node n <card>;" for every node with f(x, y, z) true.
  std::string Boundary(const std::function<bool(int, int, int)>& on,
                       const std::function<std::string(int, int, int)>& card) const
  {
    std::ostringstream out;
    out.precision(17);
    for (int k = 0; k <= nz; ++k)
      for (int j = 0; j <= ny; ++j)
        for (int i = 0; i <= nx; ++i)
          if (on(i, j, k))
            out << "Node " << Id(i, j, k) << ' ' << card(i, j, k) << ";\n";
    return out.str();
  }
};

std::string Header(int dimension, const std::string& general, const std::string& results = "Temperature SolidDensity")
{
  return std::string(dimension == 3 ? "FLUVANE_3D;\n" : "FLUVANE_2D;\n") +
         "OutputUnits Length [m] Time [s] Mass [Kg];\nInternalUnits Length [m] Time [s] Mass [Kg];\n"
         "ProblemDefinition;\nGeneralData " +
         general + ";\nPhysicalData Gravity 0 -9.81 0 [m/s2];\nWriteResultsData " + results +
         ";\nNodes CoordinateUnits [m];\n";
}

// One domain block: the definition line, the initial-data lines, one set
// with its properties and elements, and the boundary block.
std::string Block(const std::string& definition, const std::string& initial, const std::string& set,
                  const std::string& elements, const std::string& boundary)
{
  return definition + ";\nInitialDataFunctions;\nFunction Temperature \"0\" [Gt];\nEndInitialDataFunctions;\n" +
         initial + "ElmSets;\n" + set + "Elements\n" + elements + "End Elements\nEndElmSets;\nBoundary;\n" + boundary +
         "EndBoundary;\n";
}

std::string Total(const std::string& sets = "")
{
  return "TotalDefinition TM_Inner_Iterations 1;\nToleranceData;\nElmSets;\n" + sets + "EndElmSets;\n";
}

// A whole run of the text; the body checks the problem afterwards.
void RunText(int dimension, const std::string& text, const std::function<void(Problem&)>& check)
{
  ProgramRunState() = RunState{};
  ProgramRunState().spaceDimension = dimension;
  const int verbosity = Verbosity();
  SetVerbosity(2);
  const std::string name = test::WriteScratch("run.dat", text);
  {
    Input input(name);
    Problem problem(&input, name);
    problem.Run();
    check(problem);
  }
  SetVerbosity(verbosity);
  ProgramRunState() = RunState{};
}

double MaxError(const FluidDomain& d, const std::function<double(double, double, double)>& exact)
{
  double largest = 0.0;
  int cursor = 0;
  while (const Node* node = d.Nodes.Next(cursor)) {
    const double z = node->Length() > 2 ? (*node)[3] : 0.0;
    const double t = d.Tm[static_cast<std::uint32_t>(node->number[d.DomainNumber])];
    largest = std::max(largest, std::fabs(t - exact((*node)[1], (*node)[2], z)));
  }
  return largest;
}

const char kSolidBarSet[] =
    "Set 1 Type Solid Name Bar ElmType Triangle NNode 3;\nPhysicalPropertiesFunctions;\n"
    "Function SolidDensity \"2\" [Kg/m3];\nFunction SpecificHeat \"3\" [J/Kg.Gt];\n"
    "Function ConductivityXX \"4\" [W/m.Gt];\nFunction ConductivityXY \"0\" [W/m.Gt];\n"
    "Function ConductivityYY \"4\" [W/m.Gt];\nEndPhysicalPropertiesFunctions;\n";

std::string EndTemperatures(const Grid& g, double left, double right)
{
  return g.Boundary([&](int i, int, int) { return i == 0 || i == g.nx; },
                    [&](int i, int, int) { return "Temp " + std::to_string(i == 0 ? left : right); });
}

TEST(HeatRuns, SolidBarIsLinearInBothModes)
{
  const Grid g{10, 1, 0, 0.1};
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    const std::string text =
        Header(2, "Number_of_Steps 2 Time_Increment \"1e8\" [s] OutPut_Step 1 Max_Iterations 3 Assembling_Type " +
                      std::to_string(mode)) +
        g.Nodes() +
        Block("SolidDefinition Solve_Temperature Integration_Scheme Backward_Euler", "", kSolidBarSet,
              g.Elements(0, g.nx), EndTemperatures(g, 0, 100)) +
        Total();
    RunText(2, text, [](Problem& p) {
      ASSERT_TRUE(p.Solid);
      EXPECT_LT(MaxError(*p.Solid, [](double x, double, double) { return 100 * x; }), 1e-8);
    });
  }
}

TEST(HeatRuns, FluidBarAtRestIsLinear)
{
  const Grid g{10, 1, 0, 0.1};
  const std::string set =
      "Set 1 Type Fluid Name Bar ElmType Triangle NNode 3;\nPhysicalPropertiesFunctions;\n"
      "Function Density \"2\" [Kg/m3];\nFunction SpecificHeat \"3\" [J/Kg.Gt];\n"
      "Function Conductivity \"4\" [W/m.Gt];\nEndPhysicalPropertiesFunctions;\n";
  const std::string text = Header(2, "Number_of_Steps 2 Time_Increment \"1e8\" [s] OutPut_Step 1 Max_Iterations 3") +
                           g.Nodes() +
                           Block("FluidDefinition Solve_Temperature Integration_Scheme Backward_Euler", "", set,
                                 g.Elements(0, g.nx), EndTemperatures(g, 0, 100)) +
                           Total();
  RunText(2, text, [](Problem& p) {
    ASSERT_TRUE(p.Fluid);
    EXPECT_LT(MaxError(*p.Fluid, [](double x, double, double) { return 100 * x; }), 1e-8);
  });
}

}  // namespace
}  // namespace fluvane

namespace fluvane {
namespace {

std::string AnisotropicSet(int dimension)
{
  std::string k =
      "Function ConductivityXX \"3\" [W/m.Gt];\nFunction ConductivityXY \"1\" [W/m.Gt];\n"
      "Function ConductivityYY \"2\" [W/m.Gt];\n";
  if (dimension == 3)
    k += "Function ConductivityXZ \"0.5\" [W/m.Gt];\nFunction ConductivityYZ \"0.25\" [W/m.Gt];\n"
         "Function ConductivityZZ \"2\" [W/m.Gt];\n";
  return std::string("Set 1 Type Solid Name Block ElmType ") +
         (dimension == 3 ? "Tetrahedra NNode 4" : "Triangle NNode 3") +
         ";\nPhysicalPropertiesFunctions;\nFunction SolidDensity \"1\" [Kg/m3];\nFunction SpecificHeat \"1\" "
         "[J/Kg.Gt];\n" +
         k + "EndPhysicalPropertiesFunctions;\n";
}

TEST(HeatRuns, AnisotropicLinearFieldIsReproduced)
{
  for (int dimension : {2, 3}) {
    const int n = dimension == 3 ? 3 : 4;
    const Grid g{n, n, dimension == 3 ? n : 0, 1.0 / n};
    const auto exact = [dimension](double x, double y, double z) { return x + 2 * y + (dimension == 3 ? 3 * z : 0); };
    const std::string boundary = g.Boundary(
        [&](int i, int j, int k) {
          return i == 0 || i == n || j == 0 || j == n || (dimension == 3 && (k == 0 || k == n));
        },
        [&](int i, int j, int k) {
          std::ostringstream t;
          t.precision(17);
          t << "Temp " << exact(i * g.h, j * g.h, k * g.h);
          return t.str();
        });
    for (int mode : {1, 2}) {
      SCOPED_TRACE(testing::Message() << dimension << "D mode " << mode);
      const std::string text = Header(dimension,
                                      "Number_of_Steps 1 Time_Increment \"1e10\" [s] OutPut_Step 1 Max_Iterations 3 "
                                      "Assembling_Type " +
                                          std::to_string(mode)) +
                               g.Nodes() +
                               Block("SolidDefinition Solve_Temperature Integration_Scheme Backward_Euler", "",
                                     AnisotropicSet(dimension), g.Elements(0, g.nx), boundary) +
                               Total();
      RunText(dimension, text, [&](Problem& p) { EXPECT_LT(MaxError(*p.Solid, exact), 1e-8); });
    }
  }
}

// Fluid at rest on [0, 0.5] (conductivity 1), solid on [0.5, 1]
// (conductivity 4), the interface line at x = 0.5.
std::string Slabs(const std::string& solidScheme, const std::string& interface)
{
  const Grid g{10, 1, 0, 0.1};
  const std::string fluidSet =
      "Set 1 Type Fluid Name Water ElmType Triangle NNode 3;\nPhysicalPropertiesFunctions;\n"
      "Function Density \"1\" [Kg/m3];\nFunction SpecificHeat \"1\" [J/Kg.Gt];\n"
      "Function Conductivity \"1\" [W/m.Gt];\nEndPhysicalPropertiesFunctions;\n";
  const std::string solidSet =
      "Set 2 Type Solid Name Wall ElmType Triangle NNode 3;\nPhysicalPropertiesFunctions;\n"
      "Function SolidDensity \"1\" [Kg/m3];\nFunction SpecificHeat \"1\" [J/Kg.Gt];\n"
      "Function ConductivityXX \"4\" [W/m.Gt];\nFunction ConductivityXY \"0\" [W/m.Gt];\n"
      "Function ConductivityYY \"4\" [W/m.Gt];\nEndPhysicalPropertiesFunctions;\n";
  const auto side = [&](int at, int value) {
    return g.Boundary([&](int i, int, int) { return i == at; },
                      [&](int, int, int) { return "Temp " + std::to_string(value); });
  };
  const std::string interfaceSet = "Set 3 Type Interface ElmType Linear NNode 2" + interface + ";\nElements\n1 " +
                                   std::to_string(g.Id(5, 0)) + ' ' + std::to_string(g.Id(5, 1)) + "\nEnd Elements\n";
  return Header(2, "Number_of_Steps 4 Time_Increment \"1e8\" [s] OutPut_Step 4 Max_Iterations 80") + g.Nodes() +
         Block("FluidDefinition Solve_Temperature Integration_Scheme Backward_Euler", "", fluidSet, g.Elements(0, 5),
               side(0, 0)) +
         Block("SolidDefinition Solve_Temperature Integration_Scheme " + solidScheme, "", solidSet, g.Elements(5, 10),
               side(10, 100)) +
         Total(interface.empty() ? "" : interfaceSet);
}

TEST(HeatRuns, ConjugateSlabsMeetAtTheInterface)
{
  RunText(2, Slabs("Backward_Euler", " Rest_Tem \"0\" [Kg/s3.Gt]"), [](Problem& p) {
    ASSERT_EQ(p.Total->ThermallyCoupled, 1);
    const auto exact = [](double x, double, double) { return x <= 0.5 ? 160 * x : 80 + 40 * (x - 0.5); };
    EXPECT_LT(MaxError(*p.Fluid, exact), 1e-6 * 80);
    EXPECT_LT(MaxError(*p.Solid, exact), 1e-6 * 80);
  });
}

TEST(HeatRuns, ConjugateSlabsNeedOneTimeFactor)
{
  test::ExpectFatal([] { RunText(2, Slabs("Crank_Nicolson", " Rest_Tem \"0\" [Kg/s3.Gt]"), [](Problem&) {}); },
                    "Fluid->dt != Solid->dt found solving temperature");
}

TEST(HeatRuns, WithoutInterfaceTheDomainsSolveApart)
{
  RunText(2, Slabs("Backward_Euler", ""), [](Problem& p) {
    EXPECT_EQ(p.Total->ThermallyCoupled, 0);
    // The fluid's free side and the solid's free side: no heat crosses.
    EXPECT_LT(MaxError(*p.Fluid, [](double, double, double) { return 0.0; }), 1e-8);
    EXPECT_LT(MaxError(*p.Solid, [](double, double, double) { return 100.0; }), 1e-8);
  });
}

}  // namespace
}  // namespace fluvane
