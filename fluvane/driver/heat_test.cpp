// Heat, solid and Phi problems through whole runs of the driver.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fluvane/domain/model/interfmesh.h"
#include "fluvane/domain/model/soliddomain.h"
#include "fluvane/domain/model/totaldomain.h"
#include "fluvane/driver/problem.h"
#include "fluvane/functions/runstate.h"
#include "ground/base/error_testing.h"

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
  std::string Elements(int i0, int i1, int first = 1) const
  {
    std::ostringstream out;
    int e = first - 1;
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

// An element set: its header and properties, and its element lines.
struct SetText {
  std::string set, elements;
};

// One domain block: the definition line, the initial-data lines, the sets
// with their properties and elements, and the boundary block; functions
// adds initial-data functions to the temperature's (quoted).
std::string Block(const std::string& definition, const std::string& initial, const std::vector<SetText>& sets,
                  const std::string& boundary, const std::string& functions = "",
                  const std::string& temperature = "\"0\"")
{
  std::string text = definition + ";\nInitialDataFunctions;\nFunction Temperature " + temperature + " [Gt];\n" +
                     functions + "EndInitialDataFunctions;\n" + initial + "ElmSets;\n";
  for (const SetText& s : sets)
    text += s.set + "Elements\n" + s.elements + "End Elements\n";
  return text + "EndElmSets;\nBoundary;\n" + boundary + "EndBoundary;\n";
}

std::string Block(const std::string& definition, const std::string& initial, const std::string& set,
                  const std::string& elements, const std::string& boundary, const std::string& functions = "")
{
  return Block(definition, initial, {{set, elements}}, boundary, functions);
}

std::string Total(const std::string& sets = "")
{
  return "TotalDefinition TM_Inner_Iterations 1;\nToleranceData;\nElmSets;\n" + sets + "EndElmSets;\n";
}

// A fresh run state in the dimension for a run.
RunState FreshRunState(int dimension)
{
  RunState run;
  run.spaceDimension = dimension;
  return run;
}

// A whole run of the text; the body checks the problem afterwards.
void RunText(int dimension, const std::string& text, const std::function<void(Problem&)>& check)
{
  RunState run = FreshRunState(dimension);
  const test::VerbosityScope quiet(2);
  const std::string name = test::WriteScratch("run.dat", text);
  Input input(name);
  Problem problem(&input, name, run);
  problem.Run();
  check(problem);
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
    // The last temperature result of the result file, node by node.
    const std::string res = test::ReadText(test::ScratchName("run.dat") + ".res");
    std::istringstream block(res.substr(res.rfind("Result \"Temperature (Gt)\" \"KALDOR\"")));
    std::string line;
    while (std::getline(block, line) && line != "Values")
      ;
    int checked = 0;
    for (int n; block >> n;) {
      double t;
      block >> t;
      EXPECT_NEAR(t, 100 * g.X((n - 1) % (g.nx + 1)), 1e-6) << "node " << n;
      ++checked;
    }
    EXPECT_EQ(checked, 22);
    EXPECT_NE(res.find("Result \"Solid Density (Kg/m3)\" \"KALDOR\""), std::string::npos);
  }
}

TEST(HeatRuns, FluidBarAtRestIsLinear)
{
  const Grid g{10, 1, 0, 0.1};
  const std::string set =
      "Set 1 Type Fluid Name Bar ElmType Triangle NNode 3;\nPhysicalPropertiesFunctions;\n"
      "Function Density \"2\" [Kg/m3];\nFunction SpecificHeat \"3\" [J/Kg.Gt];\n"
      "Function Conductivity \"4\" [W/m.Gt];\nEndPhysicalPropertiesFunctions;\n";
  // Both assembly modes.
  for (const char* general : {"", " Assembling_Type 2"}) {
    SCOPED_TRACE(general);
    const std::string text =
        Header(2,
               std::string("Number_of_Steps 2 Time_Increment \"1e8\" [s] OutPut_Step 1 Max_Iterations 3") + general) +
        g.Nodes() +
        Block("FluidDefinition Solve_Temperature Integration_Scheme Backward_Euler", "", set, g.Elements(0, g.nx),
              EndTemperatures(g, 0, 100)) +
        Total();
    RunText(2, text, [](Problem& p) {
      ASSERT_TRUE(p.Fluid);
      EXPECT_LT(MaxError(*p.Fluid, [](double x, double, double) { return 100 * x; }), 1e-8);
    });
  }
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
  EXPECT_FATAL(RunText(2, Slabs("Crank_Nicolson", " Rest_Tem \"0\" [Kg/s3.Gt]"), [](Problem&) {}), 1,
               test::FatalReport("Fluid->dt != Solid->dt found solving temperature"));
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

namespace fluvane {
namespace {

// Phi problem 1 ("Dye") on a strip of the fluid (at rest) or the solid, with
// the given coefficients, initial value and boundary records.
std::string PhiStrip(bool solid, const std::string& scheme, const std::string& coefficients, const std::string& initial,
                     const std::string& boundary, const std::string& steps, const std::string& solvers = "")
{
  const Grid g{10, 1, 0, 0.1};
  const std::string properties = "VariablesProperties;\n" + coefficients + ";\nEndVariablesProperties;\n";
  const std::string set =
      solid
          ? "Set 1 Type Solid Name Strip ElmType Triangle NNode 3;\n" + properties +
                "PhysicalPropertiesFunctions;\nFunction SolidDensity \"1\" [Kg/m3];\nEndPhysicalPropertiesFunctions;\n"
          : "Set 1 Type Fluid Name Strip ElmType Triangle NNode 3;\n" + properties +
                "PhysicalPropertiesFunctions;\nFunction Density \"1\" [Kg/m3];\nEndPhysicalPropertiesFunctions;\n";
  return Header(2, steps + " OutPut_Step 1", "Variable") + g.Nodes() +
         Block(std::string(solid ? "SolidDefinition" : "FluidDefinition") + " Solve_PhiProblems Integration_Scheme " +
                   scheme + ";\nNewPhiDefinition Index 1 Name Dye",
               "VariableInitialData 1 \"" + initial + "\";\n" + solvers, set, g.Elements(0, g.nx), boundary) +
         Total();
}

const char kFluidDiffusion[] = "F1t \"1\" [/m3] F1c \"1\" [/m3] F2 \"1\" [/m.s] F3 \"0\" [/m3.s] F4 \"0\" [/m3.s]";
const char kSolidDiffusion[] =
    "F1 \"1\" [/m3] F2xx \"1\" [/m.s] F2xy \"0\" [/m.s] F2yy \"1\" [/m.s] F3 \"0\" [/m3.s] F4 \"0\" [/m3.s]";

// The largest distance of the values phi of the domain's nodes from exact(x).
double MaxValueError(const FluidDomain& d, const ReaVec& phi, const std::function<double(double)>& exact)
{
  double largest = 0.0;
  int cursor = 0;
  while (const Node* node = d.Nodes.Next(cursor))
    largest =
        std::max(largest, std::fabs(phi[static_cast<std::uint32_t>(node->number[d.DomainNumber])] - exact((*node)[1])));
  return largest;
}

double MaxPhiError(FluidDomain& d, const std::function<double(double)>& exact)
{
  return MaxValueError(d, d.PhiProblems.Get(1)->GiveValues(), exact);
}

FluidDomain& TheDomain(Problem& p)
{
  return p.Fluid ? *p.Fluid : *p.Solid;
}

TEST(PhiRuns, DirichletStripIsLinear)
{
  const Grid g{10, 1, 0, 0.1};
  const std::string ends =
      g.Boundary([&](int i, int, int) { return i == 0 || i == g.nx; },
                 [&](int i, int, int) { return std::string("Phi ") + (i == 0 ? "0" : "1") + " Index 1"; });
  for (bool solid : {false, true}) {
    SCOPED_TRACE(solid ? "solid" : "fluid");
    for (const char* mode : {"1", "2"}) {
      SCOPED_TRACE(mode);
      RunText(2,
              PhiStrip(
                  solid, "Backward_Euler", solid ? kSolidDiffusion : kFluidDiffusion, "0", ends,
                  std::string("Number_of_Steps 2 Time_Increment \"1e8\" [s] Max_Iterations 3 Assembling_Type ") + mode),
              [](Problem& p) { EXPECT_LT(MaxPhiError(TheDomain(p), [](double x) { return x; }), 1e-8); });
    }
  }
}

TEST(PhiRuns, SourceOverReactionIsTheLimit)
{
  for (bool solid : {false, true}) {
    SCOPED_TRACE(solid ? "solid" : "fluid");
    const std::string c = solid
                              ? "F1 \"1\" [/m3] F2xx \"1\" [/m.s] F2xy \"0\" [/m.s] F2yy \"1\" [/m.s] F3 \"2\" [/m3.s] "
                                "F4 \"6\" [/m3.s]"
                              : "F1t \"1\" [/m3] F1c \"1\" [/m3] F2 \"1\" [/m.s] F3 \"2\" [/m3.s] F4 \"6\" [/m3.s]";
    for (const char* mode : {"1", "2"}) {
      SCOPED_TRACE(mode);
      RunText(2,
              PhiStrip(
                  solid, "Backward_Euler", c, "0", "",
                  std::string("Number_of_Steps 3 Time_Increment \"1e8\" [s] Max_Iterations 3 Assembling_Type ") + mode),
              [](Problem& p) { EXPECT_LT(MaxPhiError(TheDomain(p), [](double) { return 3.0; }), 1e-8); });
    }
  }
}

// The set has no Phi functions at all: the lookup is out of the list's range.
TEST(PhiRuns, ElementalSetWithoutTheFunctionsIsFatal)
{
  EXPECT_FATAL(
      {
        RunText(2,
                PhiStrip(false, "Backward_Euler", "", "0", "",
                         "Number_of_Steps 1 Time_Increment \"1\" [s] Max_Iterations 1 Assembling_Type 2"),
                [](Problem&) {});
      },
      1, test::FatalReport("Invalid Plex Phi_F1 index 1"));
}

TEST(PhiRuns, UniformDecayPerStep)
{
  const double a = 0.5, dt = 0.1;
  const int steps = 4;
  for (bool solid : {false, true})
    for (const char* scheme : {"Backward_Euler", "Crank_Nicolson"})
      for (const char* mode : {"1", "2"}) {
        SCOPED_TRACE(testing::Message() << (solid ? "solid " : "fluid ") << scheme << " mode " << mode);
        const bool cn = scheme[0] == 'C';
        const double factor = cn ? (1 - a * dt / 2) / (1 + a * dt / 2) : 1 / (1 + a * dt);
        const std::string c =
            solid ? "F1 \"1\" [/m3] F2xx \"1\" [/m.s] F2xy \"0\" [/m.s] F2yy \"1\" [/m.s] F3 \"0.5\" "
                    "[/m3.s] F4 \"0\" [/m3.s]"
                  : "F1t \"1\" [/m3] F1c \"1\" [/m3] F2 \"1\" [/m.s] F3 \"0.5\" [/m3.s] F4 \"0\" [/m3.s]";
        RunText(2,
                PhiStrip(solid, scheme, c, "1", "",
                         "Number_of_Steps " + std::to_string(steps) +
                             " Time_Increment \"0.1\" [s] Max_Iterations 1 Assembling_Type " + mode,
                         "Symmetric Diffusion Max_Iter 300 Tolerance 1e-15 Solver ConjugateGradient;\n"),
                [&](Problem& p) {
                  EXPECT_LT(MaxPhiError(TheDomain(p), [&](double) { return std::pow(factor, steps); }), 1e-12);
                });
      }
}

}  // namespace
}  // namespace fluvane

namespace fluvane {
namespace {

// The problem of the text read (data and domains), not run.
void ReadText(int dimension, const std::string& text, const std::function<void(Problem&)>& check)
{
  RunState run = FreshRunState(dimension);
  const std::string name = test::WriteScratch("read.dat", text);
  Input input(name);
  Problem problem(&input, name, run);
  problem.ReadData();
  problem.ReadDomains();
  check(problem);
}

InterfMesh& Interface(Problem& p, int n)
{
  return *static_cast<InterfMesh*>(p.Total->Meshes.Get(n));
}

TEST(InterfaceSets, NamesResistancesAndTransfers)
{
  const int verbosity = Verbosity();
  SetVerbosity(2);
  ReadText(2,
           Slabs("Backward_Euler",
                 " Rest_Tem \"0\" [Kg/s3.Gt];\nSpeciesProperties;\nOff;\nRest_Spc \"2\" [m/s];\nEndSpeciesProperties"),
           [](Problem& p) {
             InterfMesh& m = Interface(p, 3);
             EXPECT_EQ(m.GiveName(), "Interface_3");
             EXPECT_EQ(m.HasFluidResistance(1, 0), 1);
             EXPECT_EQ(m.HasFluidResistance(2, 1), 0);
             EXPECT_EQ(m.HasFluidResistance(2, 2), 1);
             ASSERT_EQ(m.CheckContacts(), 1);
             m.Initialise();
             EXPECT_EQ(m.GiveNodeCount(), 2);
             const auto nf = static_cast<std::uint32_t>(p.Fluid->NodeCount);
             const auto ns = static_cast<std::uint32_t>(p.Solid->NodeCount);
             ReaVec w(nf, 0.0), y(nf, 0.0);
             m.AddFluidResistance(w, y, 2, 1);
             EXPECT_EQ(w.MaxAbs() + y.MaxAbs(), 0.0);
             m.AddFluidResistance(w, y, 1, 0);
             EXPECT_EQ(w.Min(), 1e100);                // every entry, not only the interface's
             EXPECT_NEAR(y.Sum(), 1e100 * 0.1, 1e86);  // the interface length 0.1
             ReaVec f(nf, 0.0), s(ns, 0.0);
             f = 4.0;
             s = 2.0;
             m.FluidToSolid(f, s, 0.5);
             EXPECT_EQ(s.Max(), 3.0);
             EXPECT_EQ(s.Min(), 2.0);
             m.FluidToSolid(f, s, 1.0);
             EXPECT_EQ(s.Max(), 4.0);
             EXPECT_EQ(m.MaxDifference(f, s), 0.0);
           });
  SetVerbosity(verbosity);
}

TEST(InterfaceSets, NodeOutsideTheSolidDropsTheInterface)
{
  const std::string text = Slabs("Backward_Euler", " Rest_Tem \"0\" [Kg/s3.Gt]");
  // The interface line moved to x = 0.4, inside the fluid.
  std::string moved = text;
  const Grid g{10, 1, 0, 0.1};
  const std::string from = "1 " + std::to_string(g.Id(5, 0)) + ' ' + std::to_string(g.Id(5, 1)) + "\n";
  moved.replace(moved.find(from), from.size(),
                "1 " + std::to_string(g.Id(4, 0)) + ' ' + std::to_string(g.Id(4, 1)) + "\n");
  const std::string log = test::ScratchName("contacts");
  ErrorInit(log.c_str());
  ReadText(2, moved, [](Problem& p) {
    p.InitDomains();
    EXPECT_EQ(p.Total->InterfaceBoundaries.Count(), 0);
    EXPECT_EQ(p.Total->ThermallyCoupled, 0);
  });
  ErrorEnd();
  EXPECT_NE(test::ReadText(log + ".war")
                .find("Fluid-Solid interface Interface_3 not correct (Some nodes aren't in contact)."),
            std::string::npos);
}

TEST(SolidResults, CustomisedVectorAndDensity)
{
  const Grid g{2, 1, 0, 0.5};
  const std::string customised =
      "CustomisedResultsFunctions;\nCustomRes \"x\" Name HeatX;\nCustomRes \"y\" Name HeatY;\nCustomRes \"1\" Name "
      "HeatZ;\nEndCustomisedResultsFunctions;\n";
  const std::string name = test::ScratchName("run.dat");
  RunText(2,
          Header(2, "Number_of_Steps 1 Time_Increment \"1\" [s] OutPut_Step 1 Max_Iterations 1",
                 "SolidDensity UserDefSolid1 UserDefSolid2 UserDefSolid3 Initial Distance") +
              g.Nodes() +
              Block("SolidDefinition Solve_Temperature Integration_Scheme Backward_Euler", customised, kSolidBarSet,
                    g.Elements(0, g.nx), "") +
              Total(),
          [](Problem&) {});
  const std::string res = test::ReadText(name + ".res");
  EXPECT_NE(res.find("Result \"Solid Density (Kg/m3)\" \"KALDOR\" 0 Scalar OnNodes"), std::string::npos);
  EXPECT_NE(res.find("Result \"Solid Heat\" \"FUNDEX\" 1 Vector OnNodes\nComponentNames \"Ux\" \"Uy\" \"Uz\" \"|U|\""),
            std::string::npos)
      << res;
  EXPECT_EQ(res.find("Solid HeatX"), std::string::npos);
  EXPECT_NE(res.find("Result \"S_Distance (m)\" \"INITIAL DATA\""), std::string::npos);
}

}  // namespace
}  // namespace fluvane

namespace fluvane {
namespace {

// Phi problems 1 and 3 (no 2) decaying in a fluid strip; the set gives
// properties for indices 1 to 3.
std::string TwoProblems(int steps, bool restart)
{
  const Grid g{4, 1, 0, 0.25};
  const std::string decay = "F1t \"1\" [/m3] F1c \"1\" [/m3] F2 \"1\" [/m.s] F3 \"0.5\" [/m3.s] F4 \"0\" [/m3.s];\n";
  const std::string set = "Set 1 Type Fluid Name Strip ElmType Triangle NNode 3;\nVariablesProperties;\n" + decay +
                          decay + decay +
                          "EndVariablesProperties;\nPhysicalPropertiesFunctions;\nFunction Density \"1\" "
                          "[Kg/m3];\nEndPhysicalPropertiesFunctions;\n";
  return Header(2,
                "Number_of_Steps " + std::to_string(steps) +
                    " Time_Increment \"0.1\" [s] OutPut_Step 1 Max_Iterations 1" + (restart ? " Restart" : ""),
                "Variable") +
         g.Nodes() +
         Block(
             "FluidDefinition Solve_PhiProblems Integration_Scheme Backward_Euler;\nNewPhiDefinition Index 1 Name "
             "Dye;\nNewPhiDefinition Index 3 Name Ink",
             "VariableInitialData 1 \"1\";\nVariableInitialData 3 \"2\";\n", set, g.Elements(0, g.nx),
             "Node 1 Phi 1 Index 3;\n") +
         Total();
}

TEST(PhiRuns, ProblemsOneAndThreeRunRestartAndReport)
{
  const double factor = 1 / (1 + 0.05);
  const std::string name = test::ScratchName("run.dat");
  RunText(2, TwoProblems(2, false), [](Problem&) {});
  RunText(2, TwoProblems(4, true), [&](Problem& p) {
    const ReaVec& dye = p.Fluid->PhiProblems.Get(1)->GiveValues();
    const ReaVec& ink = p.Fluid->PhiProblems.Get(3)->GiveValues();
    EXPECT_NEAR(dye[2], std::pow(factor, 4), 1e-6);  // the restart file keeps 7 digits
    EXPECT_EQ(ink[1], 1.0);                          // prescribed by its record
    EXPECT_TRUE(p.Fluid->PhiProblems.IsFree(2));
    EXPECT_EQ(p.Fluid->GiveVariable("Ph3"), &ink);
  });
  const std::string res = test::ReadText(name + ".res");
  EXPECT_NE(res.find("Result \"Dye (U)\" \"FUNDEX\""), std::string::npos);
  EXPECT_NE(res.find("Result \"Ink (U)\" \"FUNDEX\""), std::string::npos);
  // A record of a problem that does not exist.
  std::string restart = test::ReadText(name + ".rst");
  restart.replace(restart.find("_Phi_t_ 3"), 9, "_Phi_t_ 2");
  std::ofstream(name + ".rst") << restart;
  EXPECT_FATAL(RunText(2, TwoProblems(6, true), [](Problem&) {}), 1,
               test::FatalReport("Restart data error. Wrong Species ID 2."));
}

}  // namespace
}  // namespace fluvane

namespace fluvane {
namespace {

TEST(SpeciesRuns, SolidDecayAndConcentrationResult)
{
  const Grid g{4, 1, 0, 0.25};
  const std::string set =
      "Set 1 Type Solid Name Strip ElmType Triangle NNode 3;\nSpeciesProperties;\nF1 \"1\" F2xx \"1\" [m2/s] F2xy "
      "\"0\" [m2/s] F2yy \"1\" [m2/s] F3 \"0.5\" [1/s] F4 \"0\" [1/s];\nEndSpeciesProperties;\n"
      "PhysicalPropertiesFunctions;\nFunction SolidDensity \"1\" [Kg/m3];\nEndPhysicalPropertiesFunctions;\n";
  const std::string text =
      Header(2, "Number_of_Steps 3 Time_Increment \"0.1\" [s] OutPut_Step 1 Max_Iterations 1", "Concentration") +
      g.Nodes() +
      Block(
          "SolidDefinition Solve_Concentration Integration_Scheme Backward_Euler;\nNewSpecDefinition Index 1 Name "
          "Salt",
          "SpeciesInitialData 1 \"1\";\nSymmetric Diffusion Max_Iter 300 Tolerance 1e-15 Solver "
          "ConjugateGradient;\n",
          set, g.Elements(0, g.nx), "") +
      Total();
  const std::string name = test::ScratchName("run.dat");
  RunText(2, text, [](Problem& p) {
    const ReaVec& c = p.Solid->SpeciesProblems.Get(1)->GiveValues();
    EXPECT_NEAR(c.Max(), std::pow(1 / 1.05, 3), 1e-12);
    EXPECT_NEAR(c.Min(), std::pow(1 / 1.05, 3), 1e-12);
    EXPECT_EQ(p.Solid->GiveVariable("Sp_1"), &p.Solid->SpeciesProblems.Get(1)->GivePreviousValues());
  });
  EXPECT_NE(test::ReadText(name + ".res").find("Result \"Salt (C)\" \"SPECIX\""), std::string::npos);
}

// In a fluid at rest both modes decay uniformly; F5 enters no term.
TEST(SpeciesRuns, FluidDecayInBothModes)
{
  const Grid g{4, 1, 0, 0.25};
  const std::string set =
      "Set 1 Type Fluid Name Strip ElmType Triangle NNode 3;\nSpeciesProperties;\nF1 \"1\" F2 \"1\" [m2/s] F3 "
      "\"0.5\" [1/s] F4 \"0\" [1/s] F5 \"7\" [s];\nEndSpeciesProperties;\n"
      "PhysicalPropertiesFunctions;\nFunction Density \"1\" [Kg/m3];\nEndPhysicalPropertiesFunctions;\n";
  for (const char* mode : {"1", "2"}) {
    SCOPED_TRACE(mode);
    const std::string text =
        Header(2,
               std::string("Number_of_Steps 3 Time_Increment \"0.1\" [s] OutPut_Step 1 Max_Iterations 1 "
                           "Assembling_Type ") +
                   mode,
               "Concentration") +
        g.Nodes() +
        Block(
            "FluidDefinition Solve_Concentration Integration_Scheme Backward_Euler;\nNewSpecDefinition Index 1 Name "
            "Salt",
            "SpeciesInitialData 1 \"1\";\n", set, g.Elements(0, g.nx), "") +
        Total();
    RunText(2, text, [](Problem& p) {
      const ReaVec& c = p.Fluid->SpeciesProblems.Get(1)->GiveValues();
      EXPECT_NEAR(c.Max(), std::pow(1 / 1.05, 3), 1e-9);
      EXPECT_NEAR(c.Min(), std::pow(1 / 1.05, 3), 1e-9);
    });
  }
}

}  // namespace
}  // namespace fluvane

namespace fluvane {
namespace {

// Steady conduction through the strip [0, 1] x [0, 0.1] held at 0 and 1 at
// its ends, its conductivity k varying: -(k u')' = 0 makes the flux k u' = q
// uniform, q = 1 / int_0^1 dx / k, and for k(u) int_0^u k = q x (Kirchhoff).
const Grid kStrip{10, 1, 0, 0.1};

// The heat the inner nodes of the strip give to the nodes at x = 0 and take
// from those at x = 1, as the inner rows of the system assembled from u count
// it: from inner node i to end node j flows A_ij (u_j - u_i) (the rows of a
// diffusion operator sum to zero; the capacity of the long step adds 1e-8).
struct EndFlows {
  double out = 0.0, in = 0.0;
};

EndFlows HeatThroughTheEnds(const FluidDomain& d, const ReaVec& u)
{
  std::vector<double> x(static_cast<std::size_t>(d.NodeCount));
  int cursor = 0;
  while (const Node* node = d.Nodes.Next(cursor))
    x[static_cast<std::size_t>(node->number[d.DomainNumber] - 1)] = (*node)[1];
  const auto end = [&](int r) {
    return x[static_cast<std::size_t>(r)] == 0.0 || x[static_cast<std::size_t>(r)] == 1.0;
  };
  const SystemSparseMatrix& a = *d.SystemMatrix;
  EndFlows flows;
  for (int r = 0; r < d.NodeCount; ++r) {
    if (end(r))
      continue;
    for (int k = 0; k < a.RowLength(r); ++k) {
      const int c = a.RowColumns(r)[k];
      if (c < 0 || !end(c))
        continue;
      const double flow = a.RowValues(r)[k] * (u.Data()[c] - u.Data()[r]);  // from r to c
      if (x[static_cast<std::size_t>(c)] == 0.0)
        flows.out += flow;
      else
        flows.in -= flow;
    }
  }
  return flows;
}

// Set number of the strip, a solid's or a fluid's (at rest), its
// conductivity k.
std::string StripSet(bool solid, int number, const std::string& k)
{
  const std::string head = "Set " + std::to_string(number) + (solid ? " Type Solid" : " Type Fluid") +
                           " Name Strip ElmType Triangle NNode 3;\nPhysicalPropertiesFunctions;\nFunction " +
                           (solid ? "SolidDensity" : "Density") +
                           " \"1\" [Kg/m3];\nFunction SpecificHeat \"1\" [J/Kg.Gt];\n";
  const std::string conductivity = solid ? "Function ConductivityXX \"" + k +
                                               "\" [W/m.Gt];\nFunction ConductivityXY \"0\" [W/m.Gt];\n" +
                                               "Function ConductivityYY \"" + k + "\" [W/m.Gt];\n"
                                         : "Function Conductivity \"" + k + "\" [W/m.Gt];\n";
  return head + conductivity + "EndPhysicalPropertiesFunctions;\n";
}

// The sets of a case: each conductivity over its cells, left to right.
std::vector<SetText> StripSets(bool solid, const std::vector<std::string>& conductivities)
{
  std::vector<SetText> sets;
  const int cells = kStrip.nx / static_cast<int>(conductivities.size());
  for (std::size_t s = 0; s < conductivities.size(); ++s) {
    const int i0 = static_cast<int>(s) * cells;
    sets.push_back(
        {StripSet(solid, static_cast<int>(s) + 1, conductivities[s]), kStrip.Elements(i0, i0 + cells, 2 * i0 + 1)});
  }
  return sets;
}

// Strip of conductivity 1 on [0, a] and 10 on [a, 1]: q = 1 / (a + (1 - a) / 10).
double TwoMaterials(double a, double x)
{
  const double q = 1.0 / (a + (1.0 - a) / 10.0);
  return x <= a ? q * x : 1.0 - q * (1.0 - x) / 10.0;
}

// A nodal coefficient smears the jump over the elements beside the
// interface node: at most the change of the exact profile when the
// interface moves by one element either way.
double OneElementSmearing()
{
  double largest = 0.0;
  for (int i = 0; i <= kStrip.nx; ++i)
    for (double a : {0.5 - kStrip.h, 0.5 + kStrip.h})
      largest = std::max(largest, std::fabs(TwoMaterials(a, kStrip.X(i)) - TwoMaterials(0.5, kStrip.X(i))));
  return largest;
}

struct VaryingCase {
  const char* name;
  std::vector<std::string> conductivities;  // of the sets, left to right
  std::function<double(double)> exact;
  double flux;  // q
  double nodalTolerance, elementalTolerance;
};

const std::vector<VaryingCase>& VaryingCases()
{
  static const std::vector<VaryingCase> cases = {
      {"1+x", {"1+x"}, [](double x) { return std::log1p(x) / std::log(2.0); }, 1.0 / std::log(2.0), 1e-3, 1e-3},
      {"1 and 10", {"1", "10"}, [](double x) { return TwoMaterials(0.5, x); }, 1.0 / 0.55, OneElementSmearing(), 1e-9},
      {"1+Tm", {"1+Tm"}, [](double x) { return std::sqrt(1.0 + 3.0 * x) - 1.0; }, 1.5, 1e-3, 1e-3},
  };
  return cases;
}

// The heat balanced within 1e-3 of the flux through the strip's width 0.1;
// where the profile is that close to the exact one, the flux too.
void ExpectBalance(const EndFlows& flows, const VaryingCase& c, double tolerance)
{
  const double q = c.flux * kStrip.h;
  EXPECT_NEAR(flows.in, flows.out, 1e-3 * q);
  if (tolerance <= 1e-3) {
    EXPECT_NEAR(flows.in, q, 1e-3 * q);
  }
}

// The solid's strips, and the fluid's at rest beside them.
TEST(HeatRuns, StripOfVaryingConductivityConducts)
{
  for (bool solid : {true, false})
    for (const VaryingCase& c : VaryingCases())
      for (int mode : {1, 2}) {
        SCOPED_TRACE(testing::Message() << (solid ? "solid " : "fluid ") << c.name << " mode " << mode);
        const double tolerance = mode == 1 ? c.nodalTolerance : c.elementalTolerance;
        const std::string text =
            Header(2, "Number_of_Steps 10 Time_Increment \"1e8\" [s] OutPut_Step 10 Max_Iterations 3 Assembling_Type " +
                          std::to_string(mode)) +
            kStrip.Nodes() +
            Block(std::string(solid ? "SolidDefinition" : "FluidDefinition") +
                      " Solve_Temperature Integration_Scheme Backward_Euler",
                  "", StripSets(solid, c.conductivities), EndTemperatures(kStrip, 0, 1)) +
            Total();
        RunText(2, text, [&](Problem& p) {
          ASSERT_TRUE(solid ? p.Solid != nullptr : p.Fluid != nullptr);
          FluidDomain& d = solid ? *p.Solid : *p.Fluid;
          EXPECT_LT(MaxError(d, [&](double x, double, double) { return c.exact(x); }), tolerance);
          d.AssembleTemperature();
          ExpectBalance(HeatThroughTheEnds(d, d.Tm), c, tolerance);
        });
      }
}

// The strip's Phi text as a species problem: its words and its records.
std::string AsSpecies(std::string text)
{
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"VariablesProperties", "SpeciesProperties"},
                                 {"Solve_PhiProblems", "Solve_Concentration"},
                                 {"NewPhiDefinition", "NewSpecDefinition"},
                                 {"VariableInitialData", "SpeciesInitialData"},
                                 {"WriteResultsData Variable", "WriteResultsData Concentration"},
                                 {" Phi ", " Conc "}})
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
      text.replace(at, from.size(), to);
  return text;
}

// A Phi problem and a species problem of the solid on the strip, F2 = 1 + x.
TEST(PhiRuns, SolidStripOfVaryingDiffusivity)
{
  const VaryingCase& c = VaryingCases()[0];
  const std::string ends =
      kStrip.Boundary([&](int i, int, int) { return i == 0 || i == kStrip.nx; },
                      [&](int i, int, int) { return std::string("Phi ") + (i == 0 ? "0" : "1") + " Index 1"; });
  for (bool species : {false, true})
    for (const char* mode : {"1", "2"}) {
      SCOPED_TRACE(testing::Message() << (species ? "species" : "Phi") << " mode " << mode);
      const std::string text = PhiStrip(
          true, "Backward_Euler",
          species ? "F1 \"1\" F2xx \"1+x\" [m2/s] F2xy \"0\" [m2/s] F2yy \"1+x\" [m2/s] F3 \"0\" [1/s] F4 \"0\" [1/s]"
                  : "F1 \"1\" [/m3] F2xx \"1+x\" [/m.s] F2xy \"0\" [/m.s] F2yy \"1+x\" [/m.s] F3 \"0\" [/m3.s] F4 "
                    "\"0\" [/m3.s]",
          "0", ends,
          std::string("Number_of_Steps 2 Time_Increment \"1e8\" [s] Max_Iterations 3 Assembling_Type ") + mode);
      RunText(2, species ? AsSpecies(text) : text, [&](Problem& p) {
        PhiProblem& phi = species ? *p.Solid->SpeciesProblems.Get(1) : *p.Solid->PhiProblems.Get(1);
        EXPECT_LT(MaxValueError(*p.Solid, phi.GiveValues(), c.exact), 1e-3);
        phi.AssembleSolid();
        ExpectBalance(HeatThroughTheEnds(*p.Solid, phi.GiveValues()), c, 1e-3);
      });
    }
}

// Steady shear between y = 0 at rest and y = 1 moving at 1 through a solid
// that solves momentum, its viscosity 1 + y: the shear (1 + y) u' is
// uniform, u = ln(1 + y) / ln 2; the sides x = 0 and 1 held to it.
TEST(SolidFlowRuns, ShearLayerOfVaryingViscosity)
{
  const Grid g{10, 10, 0, 0.1};
  const auto exact = [](double y) { return std::log1p(y) / std::log(2.0); };
  const std::string set =
      "Set 1 Type Solid Name Layer ElmType Triangle NNode 3;\nPhysicalPropertiesFunctions;\n"
      "Function SolidDensity \"1\" [Kg/m3];\nFunction Density \"1\" [Kg/m3];\n"
      "Function Viscosity \"1+y\" [Kg/m.s];\nEndPhysicalPropertiesFunctions;\n";
  const std::string walls = g.Boundary([&](int i, int j, int) { return i == 0 || i == g.nx || j == 0 || j == g.ny; },
                                       [&](int, int j, int) {
                                         std::ostringstream card;
                                         card.precision(17);
                                         card << "Velc " << exact(j * g.h) << " 0 0";
                                         return card.str();
                                       });
  for (int mode : {1, 2}) {
    SCOPED_TRACE(mode);
    const std::string text =
        Header(2,
               "Number_of_Steps 5 Time_Increment \"1e3\" [s] OutPut_Step 5 Max_Iterations 3 Assembling_Type " +
                   std::to_string(mode),
               "Velocity") +
        g.Nodes() +
        Block("SolidDefinition Solve_NavierStokes Integration_Scheme Backward_Euler", "", set, g.Elements(0, g.nx),
              walls) +
        Total();
    RunText(2, text, [&](Problem& p) {
      ASSERT_TRUE(p.Solid);
      double largest = 0.0;
      int cursor = 0;
      while (const Node* node = p.Solid->Nodes.Next(cursor)) {
        const auto i = static_cast<std::uint32_t>(node->number[p.Solid->DomainNumber]);
        largest = std::max({largest, std::fabs(p.Solid->Vx[i] - exact((*node)[2])), std::fabs(p.Solid->Vy[i])});
      }
      EXPECT_LT(largest, 1e-3);
    });
  }
}

}  // namespace
}  // namespace fluvane

namespace fluvane {
namespace {

// Steady advection-diffusion along the strip [0, 1] x [0, 0.1] of 20 x 2
// cells: the velocity (1, 0), the diffusivity 1/Pe, the scalar held at 0 and
// 1 at the ends, phi = (exp(Pe x) - 1) / (exp(Pe) - 1). The velocity is
// either solved (every node's held) or only given as initial data.
enum class Scalar { Temperature, Phi, Species };

struct AdvectedStrip {
  Scalar scalar;
  double pe;
  bool solveFlow;
  int mode;  // Assembling_Type
  std::string dt;
  std::string options = "";  // of the fluid definition

  std::string Text() const
  {
    const Grid g{20, 2, 0, 0.05};
    std::ostringstream k;
    k.precision(17);
    k << 1 / pe;
    // The equation's word, its problem line, initial data, boundary card and result.
    const std::string kind[3][5] = {{"Solve_Temperature", "", "", "Temp", "Temperature"},
                                    {"Solve_PhiProblems", ";\nNewPhiDefinition Index 1 Name Dye",
                                     "VariableInitialData 1 \"0\";\n", "Phi", "Variable"},
                                    {"Solve_Concentration", ";\nNewSpecDefinition Index 1 Name Salt",
                                     "SpeciesInitialData 1 \"0\";\n", "Conc", "Concentration"}};
    const std::string* const words = kind[static_cast<int>(scalar)];
    const std::string properties[3] = {
        "",
        "VariablesProperties;\nF1t \"1\" [/m3] F1c \"1\" [/m3] F2 \"" + k.str() +
            "\" [/m.s] F3 \"0\" [/m3.s] F4 \"0\" [/m3.s];\nEndVariablesProperties;\n",
        "SpeciesProperties;\nF1 \"1\" F2 \"" + k.str() +
            "\" [m2/s] F3 \"0\" [1/s] F4 \"0\" [1/s] F5 \"0\" [s];\nEndSpeciesProperties;\n"};
    const std::string set = "Set 1 Type Fluid Name Strip ElmType Triangle NNode 3;\n" +
                            properties[static_cast<int>(scalar)] +
                            "PhysicalPropertiesFunctions;\nFunction Density \"1\" [Kg/m3];\nFunction Viscosity "
                            "\"0.01\" [Kg/m.s];\nFunction SpecificHeat \"1\" [J/Kg.Gt];\nFunction Conductivity \"" +
                            k.str() + "\" [W/m.Gt];\nEndPhysicalPropertiesFunctions;\n";
    const std::string index = scalar == Scalar::Temperature ? "" : " Index 1";
    const std::string boundary =
        g.Boundary([&](int i, int, int) { return i == 0 || i == g.nx; },
                   [&](int i, int, int) { return words[3] + (i == 0 ? " 0" : " 1") + index; }) +
        (solveFlow ? g.Boundary([](int, int, int) { return true; }, [](int, int, int) { return "Velc 1 0 0"; }) : "");
    return Header(2,
                  "Number_of_Steps 50 Time_Increment \"" + dt +
                      "\" [s] OutPut_Step 50 Max_Iterations 3 Assembling_Type " + std::to_string(mode),
                  words[4]) +
           g.Nodes() +
           Block("FluidDefinition " + std::string(solveFlow ? "Solve_NavierStokes " : "") + words[0] +
                     " Integration_Scheme Backward_Euler" + options + words[1],
                 words[2], set, g.Elements(0, g.nx), boundary, "Function VelocityX \"1\" [m/s];\n") +
           Total();
  }

  // The scalar's values and x after the run, node by node.
  std::vector<std::pair<double, double>> Run() const
  {
    std::vector<std::pair<double, double>> values;
    RunText(2, Text(), [&](Problem& p) {
      ASSERT_TRUE(p.Fluid);
      FluidDomain& d = *p.Fluid;
      const ReaVec& phi = scalar == Scalar::Temperature ? d.Tm
                          : scalar == Scalar::Phi       ? d.PhiProblems.Get(1)->GiveValues()
                                                        : d.SpeciesProblems.Get(1)->GiveValues();
      int cursor = 0;
      while (const Node* node = d.Nodes.Next(cursor))
        values.emplace_back(phi[static_cast<std::uint32_t>(node->number[d.DomainNumber])], (*node)[1]);
    });
    return values;
  }
};

double MaxDifference(const std::vector<std::pair<double, double>>& a, const std::vector<std::pair<double, double>>& b)
{
  EXPECT_EQ(a.size(), b.size());
  double largest = 0.0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    largest = std::max(largest, std::fabs(a[i].first - b[i].first));
  return largest;
}

// A flow that no equation solves stabilises its scalars as the same flow
// solved, at either time step: with the time step's fallback in place of the
// element time h / 2u the steady answer followed the time step (0.49 off at
// Pe 10 with dt 1e6). At Pe 10 and below nothing else depends on the time
// step; at Pe 100 the undershoot before the outlet is clipped to the range of
// the step's start, and the clipped steady state keeps the path's trace.
TEST(FrozenFlowRuns, ScalarFollowsTheSolvedFlowAtEveryTimeStep)
{
  for (Scalar scalar : {Scalar::Temperature, Scalar::Phi, Scalar::Species})
    for (double pe : {1.0, 10.0, 100.0})
      for (int mode : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "scalar " << static_cast<int>(scalar) << " Pe " << pe << " mode " << mode);
        std::vector<std::pair<double, double>> frozen[2];
        for (int k = 0; k < 2; ++k) {
          const char* dt = k == 0 ? "1" : "1e6";
          SCOPED_TRACE(dt);
          frozen[k] = AdvectedStrip{scalar, pe, false, mode, dt}.Run();
          EXPECT_LT(MaxDifference(frozen[k], AdvectedStrip{scalar, pe, true, mode, dt}.Run()), 2e-3);
        }
        if (pe < 100.0) {
          EXPECT_LT(MaxDifference(frozen[1], frozen[0]), 1e-6);
        }
        if (pe == 1.0) {
          double error = 0.0;
          for (const auto& [phi, x] : frozen[0])
            error = std::max(error, std::fabs(phi - std::expm1(pe * x) / std::expm1(pe)));
          EXPECT_LT(error, mode == 1 ? 5e-4 : 4e-3);
        }
      }
}

// With "AdvectionNorm" the convective matrices of the first iteration are
// kept while the velocity does not change: a flow that no equation solves
// then keeps the stabilisation of its initial reference speed.
TEST(FrozenFlowRuns, KeptConvectiveMatricesStabiliseWithTheFlow)
{
  const auto solved = AdvectedStrip{Scalar::Temperature, 10.0, true, 1, "1"}.Run();
  for (const char* dt : {"1", "1e6"}) {
    SCOPED_TRACE(dt);
    EXPECT_LT(MaxDifference(AdvectedStrip{Scalar::Temperature, 10.0, false, 1, dt, " AdvectionNorm 0.1"}.Run(), solved),
              2e-3);
  }
}

}  // namespace
}  // namespace fluvane

namespace fluvane {
namespace {

// Stokes' second problem (Stokes 1851) on the slab [0, 1] one cell high
// (201 nodes a row): the diffusivity 1 / pi and omega = 2 pi give
// k = sqrt(omega / (2 nu)) = pi in the wave
//   u(x, t) = exp(-k x) sin(omega t - k x),
// zero at both ends at t = 0; both ends are held to it by its function of
// time, from the wave at t = 0 to t = 0.5. The shear wave u_y(x) holds u_x = 0
// and the pressure 0 at every node: a free edge along the flow would ask for
// no shear stress.
enum class Wave { FluidHeat, SolidHeat, Velocity, FluidScalar, SolidScalar };

constexpr double kWaveK = M_PI, kWaveOmega = 2 * M_PI, kWaveEnd = 0.5;
const char kWaveFunction[] = "\"exp(-pi*x)*sin(2*pi*t-pi*x)\"";

double WaveValue(double x, double t)
{
  return std::exp(-kWaveK * x) * std::sin(kWaveOmega * t - kWaveK * x);
}

double WaveRate(double x, double t)
{
  return kWaveOmega * std::exp(-kWaveK * x) * std::cos(kWaveOmega * t - kWaveK * x);
}

bool WaveHeld(const Grid& g, int i)
{
  return i == 0 || i == g.nx;
}

// With conditional, the ends are held by a conditional function that is
// always positive, the value coming from the same function of time.
std::string WaveText(Wave wave, const std::string& scheme, double dt, const Grid& g, bool conditional)
{
  const bool solid = wave == Wave::SolidHeat || wave == Wave::SolidScalar;
  const bool scalar = wave == Wave::FluidScalar || wave == Wave::SolidScalar;
  const bool velocity = wave == Wave::Velocity;
  const std::string domain = solid ? "SolidDefinition " : "FluidDefinition ";
  const std::string equation = velocity ? "Solve_NavierStokes" : scalar ? "Solve_PhiProblems" : "Solve_Temperature";
  const std::string card = conditional ? (velocity ? "CondVel"
                                          : scalar ? "CondPhi Index 1"
                                                   : "CondTemp")
                           : velocity  ? "TVel 0 0 0 1 1 1"
                           : scalar    ? "TPhi 0 1 Index 1"
                                       : "TTemp 0 1";
  const std::string properties =
      !scalar ? ""
      : solid ? "VariablesProperties;\nF1 \"1\" [/m3] F2xx \"1/pi\" [/m.s] F2xy \"0\" [/m.s] F2yy \"1/pi\" [/m.s] F3 "
                "\"0\" [/m3.s] F4 \"0\" [/m3.s];\nEndVariablesProperties;\n"
              : "VariablesProperties;\nF1t \"1\" [/m3] F1c \"1\" [/m3] F2 \"1/pi\" [/m.s] F3 \"0\" [/m3.s] F4 \"0\" "
                "[/m3.s];\nEndVariablesProperties;\n";
  const std::string materials =
      solid ? "Function SolidDensity \"1\" [Kg/m3];\nFunction SpecificHeat \"1\" [J/Kg.Gt];\n"
              "Function ConductivityXX \"1/pi\" [W/m.Gt];\nFunction ConductivityXY \"0\" [W/m.Gt];\n"
              "Function ConductivityYY \"1/pi\" [W/m.Gt];\n"
            : "Function Density \"1\" [Kg/m3];\nFunction Viscosity \"1/pi\" [Kg/m.s];\n"
              "Function SpecificHeat \"1\" [J/Kg.Gt];\nFunction Conductivity \"1/pi\" [W/m.Gt];\n";
  const std::string set = std::string("Set 1 Type ") + (solid ? "Solid" : "Fluid") +
                          " Name Slab ElmType Triangle NNode 3;\n" + properties + "PhysicalPropertiesFunctions;\n" +
                          materials + "EndPhysicalPropertiesFunctions;\n";
  const std::string functions = "Function VelocityX \"0\" [m/s];\nFunction VelocityY " +
                                std::string(velocity ? kWaveFunction : "\"0\"") +
                                " [m/s];\nFunction VelocityZ \"0\" [m/s];\n";
  std::string initial = scalar ? std::string("VariableInitialData 1 ") + kWaveFunction + ";\n" : "";
  if (conditional)
    initial += scalar     ? "VariableConditional 1 \"1\";\n"
               : velocity ? "ConditionalFunctions;\nFunction VelocityX \"1\" [m/s];\nFunction VelocityY \"1\" "
                            "[m/s];\nEndConditionalFunctions;\n"
                          : "ConditionalFunctions;\nFunction Temperature \"1\" [Gt];\nEndConditionalFunctions;\n";
  std::string boundary =
      g.Boundary([&](int i, int, int) { return velocity || WaveHeld(g, i); },
                 [&](int i, int, int) { return WaveHeld(g, i) ? card : std::string("TVel 1 0 0 0 0 0"); });
  if (velocity)
    boundary += g.Boundary([](int, int, int) { return true; }, [](int, int, int) { return "Pres 0"; });
  std::ostringstream general;
  general << "Number_of_Steps " << std::lround(kWaveEnd / dt) << " Time_Increment \"" << dt
          << "\" [s] OutPut_Step 1000 Max_Iterations 1";
  std::string header = Header(2, general.str(), velocity ? "Velocity" : scalar ? "Variable" : "Temperature");
  header.replace(header.find("Gravity 0 -9.81 0"), 17, "Gravity 0 0 0");
  return header + g.Nodes() +
         Block(domain + equation + " Integration_Scheme " + scheme +
                   (scalar ? ";\nNewPhiDefinition Index 1 Name Dye" : ""),
               initial, {{set, g.Elements(0, g.nx)}}, boundary, functions,
               scalar || velocity ? "\"0\"" : kWaveFunction) +
         Total();
}

struct WaveRun {
  std::vector<double> values;  // node by node at t = 0.5
  double error;                // the largest over the nodes at t = 0.5
  double shift;                // the time shift tau of the least-squares fit u - u_exact = tau du/dt
  double heldMiss;             // the largest distance of a held node from its function
};

WaveRun RunWave(Wave wave, const std::string& scheme, double dt, bool conditional = false)
{
  const Grid g{200, 1, 0, 0.005};
  WaveRun result{};
  RunText(2, WaveText(wave, scheme, dt, g, conditional), [&](Problem& p) {
    FluidDomain& d = TheDomain(p);
    const bool scalar = wave == Wave::FluidScalar || wave == Wave::SolidScalar;
    const ReaVec& u = scalar ? d.PhiProblems.Get(1)->GiveValues() : wave == Wave::Velocity ? d.Vy : d.Tm;
    ASSERT_NEAR(d.State.time, kWaveEnd, 1e-12);
    double product = 0.0, rates = 0.0;
    for (int j = 0; j <= g.ny; ++j)
      for (int i = 0; i <= g.nx; ++i) {
        const double x = g.X(i), rate = WaveRate(x, kWaveEnd);
        result.values.push_back(u[static_cast<std::uint32_t>((*d.GlobalToLocal)[g.Id(i, j)])]);
        const double e = result.values.back() - WaveValue(x, kWaveEnd);
        result.error = std::max(result.error, std::fabs(e));
        if (WaveHeld(g, i))
          result.heldMiss = std::max(result.heldMiss, std::fabs(e));
        product += e * rate;
        rates += rate * rate;
      }
    result.shift = product / rates;
  });
  return result;
}

// The observed order of three runs at dt, dt / 2, dt / 4 from the changes
// between them, log2(|u1 - u2| / |u2 - u3|): the mesh's own error cancels.
double ObservedOrder(const WaveRun& a, const WaveRun& b, const WaveRun& c)
{
  double ab = 0.0, bc = 0.0;
  for (std::size_t i = 0; i < a.values.size(); ++i) {
    ab = std::max(ab, std::fabs(a.values[i] - b.values[i]));
    bc = std::max(bc, std::fabs(b.values[i] - c.values[i]));
  }
  return std::log2(ab / bc);
}

// Each kind of function-held value under both schemes at dt 0.02, 0.01 and
// 0.005. Backward Euler is first order; Crank-Nicolson second order, at
// least 4 times closer to the wave than Backward Euler at the smallest step,
// shifted in time by less than dt / 10; the held nodes end every run on the
// wave.
const struct {
  const char* name;
  Wave wave;
} kWaveCases[] = {{"heat in a fluid", Wave::FluidHeat},
                  {"heat in a solid", Wave::SolidHeat},
                  {"velocity", Wave::Velocity},
                  {"scalar in a fluid", Wave::FluidScalar},
                  {"scalar in a solid", Wave::SolidScalar}};

TEST(UnsteadyBoundaryRuns, StokesSecondProblemConvergesAtTheSchemesOrder)
{
  const double steps[] = {0.02, 0.01, 0.005};
  for (const auto& c : kWaveCases) {
    SCOPED_TRACE(c.name);
    WaveRun euler[3], crank[3];
    for (int s = 0; s < 3; ++s) {
      SCOPED_TRACE(steps[s]);
      euler[s] = RunWave(c.wave, "Backward_Euler", steps[s]);
      crank[s] = RunWave(c.wave, "Crank_Nicolson", steps[s]);
      EXPECT_LT(euler[s].heldMiss, 1e-12);
      EXPECT_LT(crank[s].heldMiss, 1e-12);
      EXPECT_LT(std::fabs(crank[s].shift), 0.1 * steps[s]);
    }
    EXPECT_NEAR(ObservedOrder(euler[0], euler[1], euler[2]), 1.0, 0.15);
    EXPECT_NEAR(ObservedOrder(crank[0], crank[1], crank[2]), 2.0, 0.3);
    EXPECT_LT(4 * crank[2].error, euler[2].error);
  }
}

// A conditional value enters the Crank-Nicolson step as the function value
// it gives: the same run to rounding, no time shift, the ends on the wave.
TEST(UnsteadyBoundaryRuns, ConditionalValuesEnterAsFunctionValues)
{
  const double dt = 0.01;
  for (const auto& c : kWaveCases) {
    SCOPED_TRACE(c.name);
    const WaveRun held = RunWave(c.wave, "Crank_Nicolson", dt);
    const WaveRun conditional = RunWave(c.wave, "Crank_Nicolson", dt, true);
    ASSERT_EQ(conditional.values.size(), held.values.size());
    for (std::size_t i = 0; i < held.values.size(); ++i)
      EXPECT_NEAR(conditional.values[i], held.values[i], 1e-12) << "node " << i;
    EXPECT_LT(std::fabs(conditional.shift), 0.1 * dt);
    EXPECT_LT(conditional.heldMiss, 1e-12);
  }
}

}  // namespace
}  // namespace fluvane
