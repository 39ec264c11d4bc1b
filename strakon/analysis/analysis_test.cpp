#include "strakon/analysis/analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>
#include <string>

#include "postfile/postinterface.h"
#include "strakon/analysis/solvefailure.h"
#include "strakon/base/capture_testing.h"
#include "strakon/base/fatal_testing.h"
#include "strakon/base/messages.h"
#include "strakon/model/analysiscodes.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"
#include "strakon/model/nodeconstraint.h"
#include "strakon/model/model_testing.h"
#include "strakon/solvers/linearsolver.h"
#include "strakon/solvers/skymatriu.h"
#include "strakon/solvers/sparsedirect.h"
#include "testing/scratch.h"
#include "testing/textfile.h"

namespace strakon {
namespace {

using testsupport::ReadText;

// Runs the static analysis of the model, results into the test's temporary
// directory.
void Analyse(Project& p, Analysis& a, const std::string& name)
{
  p.ResultFileName = testsupport::ScratchName(name + ".moravel.res");
  a.InitAnalysis(1, nullptr);
  a.CalcLoadCases(nullptr);
}

std::vector<double> NodeValues(Project& p, const Analysis& a, int32_t number, int c = 1)
{
  std::vector<double> u(6);
  a.GiveNodeValues(*p.GiveNode(number), u.data(), p.CaseDisplacements[c], nullptr);
  return u;
}

TEST(StaticAnalysis, CantileverTipDeflectionRotationAndEndForces)
{
  // P = 3000 N at the tip of L = 2 m, E I = 2e6 N m2.
  const std::string example = std::string(TEST_SOURCE_DIR) + "/../../examples/strakon/cantilever/cantilever.dat";
  const auto p = ReadModel(ReadText(example));
  Analysis a(*p);
  Analyse(*p, a, "cantilever");
  const std::vector<double> tip = NodeValues(*p, a, 11);
  EXPECT_NEAR(tip[1], 0.004, 1e-9 * 0.004);  // P L^3 / (3 E I)
  EXPECT_NEAR(tip[5], 0.003, 1e-9 * 0.003);  // P L^2 / (2 E I)
  EXPECT_NEAR(tip[0], 0.0, 1e-15);
  EXPECT_NEAR(tip[2], 0.0, 1e-15);

  // End forces of the first element: K u in local axes, the support side
  // carrying the shear -P and the moment -P L.
  const ReaVec& R = a.GiveElementStrengths(1, 0);
  ASSERT_EQ(R.Length(), 10 * 12);
  EXPECT_NEAR(R[1], -3000.0, 1e-9 * 3000.0);
  EXPECT_NEAR(R[5], -6000.0, 1e-9 * 6000.0);
  EXPECT_NEAR(R[7], 3000.0, 1e-9 * 3000.0);
  EXPECT_NEAR(R[11], 5400.0, 1e-9 * 6000.0);  // -(-P (L - 0.2))
  const double* reaction = p->GiveNode(1)->Constraint->GiveReactions(1);
  EXPECT_NEAR(reaction[1], -3000.0, 1e-9 * 3000.0);
  EXPECT_NEAR(reaction[5], -6000.0, 1e-9 * 6000.0);
}

TEST(StaticAnalysis, ReactionsOfSpringsAndOfLoadsOnSupports)
{
  // The cantilever with a spring k along y at its tip takes the share
  // k d of the tip load, d = P / (k + 3 E I / L^3); a load on the support
  // itself goes straight into its reaction.
  const std::string example = std::string(TEST_SOURCE_DIR) + "/../../examples/strakon/cantilever/cantilever.dat";
  const double P = 3000.0, k = 1.5e6, stiffness = 3 * 2e6 / 8.0;
  const auto p = ReadModel(ReadText(example) + "constraints\n11 020000 0 1.5e6 0 0 0 0\nend\n" +
                           "nodal_point_loads\n1 0 500 0 0 0 0\nend\n");
  Analysis a(*p);
  Analyse(*p, a, "spring");
  const double d = P / (k + stiffness);
  EXPECT_NEAR(NodeValues(*p, a, 11)[1], d, 1e-9 * d);
  const double* spring = p->GiveNode(11)->Constraint->GiveReactions(1);
  EXPECT_NEAR(spring[1], -k * d, 1e-9 * P);
  EXPECT_EQ(spring[0], 0.0);
  const double* foot = p->GiveNode(1)->Constraint->GiveReactions(1);
  EXPECT_NEAR(foot[1], -(P - k * d) - 500.0, 1e-9 * P);
  EXPECT_NEAR(foot[5], -(P - k * d) * 2.0, 1e-9 * P);
}

TEST(StaticAnalysis, ACaseWithoutLoadsIsReportedWithoutASolution)
{
  std::string text = ReadText(std::string(TEST_SOURCE_DIR) + "/../../examples/strakon/portal/portal.dat");
  const std::string last = "combined_load name=Wind\n1.0, Wind\nend\n";
  ASSERT_NE(text.find(last), std::string::npos);
  text.replace(text.find(last), last.size(), last + "combined_load name=Empty\n0.0, Dead\nend\n");
  const auto p = ReadModel(text);
  Analysis a(*p);
  Analyse(*p, a, "empty");
  EXPECT_EQ(a.CaseHasLoads[4], 0);
  EXPECT_EQ(a.CaseHasLoads[3], 1);
  EXPECT_EQ(p->CaseDisplacements[4].Length(), p->NumEquations);
  EXPECT_EQ(p->CaseDisplacements[4].SquaredNorm(), 0.0);
  const std::string results = ReadText(p->ResultFileName);
  EXPECT_NE(results.find("Result \"Displacements (m)\" \"Empty\" 1 Vector OnNodes\n"), std::string::npos);
  EXPECT_NE(results.find("\"Max_Min\""), std::string::npos);
}

TEST(StaticAnalysisFatal, SmoothingACaseWithoutLoadsEndsTheRun)
{
  // Beams are not smoothed, but a case without strengths stops the smoothing.
  std::string portal = ReadText(std::string(TEST_SOURCE_DIR) + "/../../examples/strakon/portal/portal.dat");
  const std::string last = "combined_load name=Wind\n1.0, Wind\nend\n";
  portal.replace(portal.find(last), last.size(), last + "combined_load name=Empty\n0.0, Dead\nend\n");
  const std::string cantilever =
      ReadText(std::string(TEST_SOURCE_DIR) + "/../../examples/strakon/cantilever/cantilever.dat");
  const std::string loads = "11 0 3000 0 0 0 0\n";
  std::string unloaded = cantilever;
  unloaded.replace(unloaded.find(loads), loads.size(), "");
  struct Case {
    std::string model;
    const char* message;
  } cases[] = {{portal, "Error: loadcase 'Empty' has no loads\n"}, {unloaded, "Error: model has no loads\n"}};
  for (const Case& c : cases) {
    for (const char* option : {"DoSmoothing 0.1\n", "DoSmoothingMaterials\n"}) {
      std::string model = c.model;
      model.insert(model.find("mesh\n"), option);
      const auto p = ReadModel(model);
      ASSERT_GT(p->Smoothing, 0) << option;
      Analysis a(*p);
      EXPECT_FATAL(Analyse(*p, a, "smooth"), 2, FatalOutput(c.message)) << option;
      postfile::PostCloseResultFile();  // the run ended with its results open
    }
  }
  // Loaded cases smooth to the unsmoothed results.
  std::string smoothed = cantilever;
  smoothed.insert(smoothed.find("mesh\n"), "DoSmoothing 0.1\n");
  const auto p = ReadModel(smoothed);
  ASSERT_EQ(p->Smoothing, 1);
  Analysis a(*p);
  Analyse(*p, a, "smoothed");
  EXPECT_NEAR(NodeValues(*p, a, 11)[1], 0.004, 1e-9 * 0.004);
}

// A column along z of ten elements fixed at its foot: axial load P and a
// lateral load H at its head along x.
std::string Column(double P, double H, bool pDelta)
{
  std::ostringstream s;
  s.precision(17);
  s << "problem type 3d\n"
    << (pDelta ? "ConsiderPDelta\n" : "") << "mesh dimension 3 elemtype linear nnode 2\ncoordinates\n";
  for (int i = 0; i <= 10; ++i)
    s << i + 1 << " 0 0 " << 0.4 * i << "\n";
  s << "end coordinates\nelements\n";
  for (int i = 1; i <= 10; ++i)
    s << i << " " << i << " " << i + 1 << " 1\n";
  s << "end elements\nmaterials\n1 E=2e11 Iy=1e-5 Iz=1e-5 G=8e10 J=2e-5 A=5e-3\nend\n"
    << "constraints\n1 111111 0 0 0 0 0 0\nend\n"
    << "nodal_point_loads\n11 " << H << " 0 " << -P << " 0 0 0\nend\n";
  return s.str();
}

TEST(StaticAnalysis, PDeltaAmplifiesTheSwayOfACompressedColumn)
{
  const double EI = 2e6, L = 4.0, H = 100.0;
  const double Pcr = std::numbers::pi * std::numbers::pi * EI / (4 * L * L);
  const double P = 0.4 * Pcr;

  const auto linear = ReadModel(Column(P, H, false));
  Analysis a1(*linear);
  Analyse(*linear, a1, "column1");
  const auto second = ReadModel(Column(P, H, true));
  Analysis a2(*second);
  Analyse(*second, a2, "column2");

  const double d1 = NodeValues(*linear, a1, 11)[0];
  const double d2 = NodeValues(*second, a2, 11)[0];
  EXPECT_NEAR(d1, H * L * L * L / (3 * EI), 1e-9 * d1);
  // Beam-column closed form H/(P k) (tan kL - kL), k = sqrt(P / E I).
  const double k = std::sqrt(P / EI);
  EXPECT_NEAR(d2, H / (P * k) * (std::tan(k * L) - k * L), 1e-4 * d2);
  EXPECT_NEAR(d2 / d1, 1.0 / (1.0 - P / Pcr), 0.03 / (1.0 - P / Pcr));
  // The foot moment of the second solution balances the load on the
  // deflected column: H L + P d.
  const double* reaction = second->GiveNode(1)->Constraint->GiveReactions(1);
  EXPECT_NEAR(std::fabs(reaction[4]), H * L + P * d2, 1e-3 * H * L);
  EXPECT_NEAR(reaction[2], P, 1e-9 * P);

  // A load on the support goes into its reaction once, not once per pass.
  std::string loaded = Column(P, H, true);
  loaded.insert(loaded.rfind("end\n"), "1 0 0 -500 0 0 0\n");
  const auto foot = ReadModel(loaded);
  Analysis a3(*foot);
  Analyse(*foot, a3, "column3");
  EXPECT_NEAR(foot->GiveNode(1)->Constraint->GiveReactions(1)[2], P + 500.0, 1e-9 * P);
}

TEST(StaticAnalysis, PDeltaSolvesEveryCaseFromItsOwnLinearSolution)
{
  // Two cases of one load, factors 1 and 0.5, each matching a run of its
  // own: the second starts again from the linear stiffness.
  const double EI = 2e6, L = 4.0, H = 100.0;
  const double P = 0.4 * std::numbers::pi * std::numbers::pi * EI / (4 * L * L);
  std::string text = Column(P, H, true);
  const std::string load = "0 0 0\nend\n";
  text.replace(text.rfind(load), load.size(),
               "0 0 0 name=Load\nend\ncombined_load_cases\nactive\ncombined_load name=Full\n1.0, Load\nend\n"
               "combined_load name=Half\n0.5, Load\nend\nend\n");
  const auto both = ReadModel(text);
  Analysis a(*both);
  Analyse(*both, a, "cases");
  ASSERT_EQ(both->CombinedLoadCases.GiveNumCL(), 2);
  for (const auto& [c, factor] : {std::pair{1, 1.0}, std::pair{2, 0.5}}) {
    const auto alone = ReadModel(Column(factor * P, factor * H, true));
    Analysis b(*alone);
    Analyse(*alone, b, "alone");
    const double d = NodeValues(*alone, b, 11)[0];
    EXPECT_NEAR(NodeValues(*both, a, 11, c)[0], d, 1e-9 * d) << c;
    EXPECT_NEAR(both->GiveNode(1)->Constraint->GiveReactions(c)[4], alone->GiveNode(1)->Constraint->GiveReactions(1)[4],
                1e-9 * H * L)
        << c;
  }
}

// HEB-200 bent about its weak axis: E, A, Iy, Iz, G, J.
const std::string Heb200 = "E=2.1e11 A=7.81e-3 Iy=5.696e-5 Iz=2.003e-5 G=8.1e10 J=5.928e-7";
constexpr double Heb200EI = 2.1e11 * 2.003e-5;

// A beam of L = 6 m along x in 16 elements under a central load F along y
// (weak-axis bending), fixed at both ends, the second free along x when
// sliding; heated by the strain e with P-Delta.
std::string HeatedBeam(double strain, bool sliding, double F)
{
  std::ostringstream s;
  s.precision(17);
  s << "problem type 3d\nConsiderPDelta\nmesh dimension 3 elemtype linear nnode 2\ncoordinates\n";
  for (int i = 0; i <= 16; ++i)
    s << i + 1 << " " << 6.0 * i / 16 << " 0 0\n";
  s << "end coordinates\nelements\n";
  for (int i = 1; i <= 16; ++i)
    s << i << " " << i << " " << i + 1 << " 1\n";
  s << "end elements\nmaterials\n1 " << Heb200 << "\nend\nconstraints\n1 111111 0 0 0 0 0 0\n17 "
    << (sliding ? "011111" : "111111") << " 0 0 0 0 0 0\nend\nnodal_point_loads\n9 0 " << -F
    << " 0 0 0 0\nend\nstatic_load\ntemperature_loads\n";
  for (int i = 1; i <= 16; ++i)
    s << i << " 1 " << strain << "\n";
  s << "end\nend\n";
  return s.str();
}

TEST(StaticAnalysis, PDeltaTakesTheThermalForceOfTheBeam)
{
  // Heated to half its buckling load 4 pi^2 E I / L^2, the restrained beam
  // is compressed by P = E A e; the sliding one grows freely and carries
  // nothing. Beam-column under a central load F (half span a = L/2,
  // k^2 = P / E I): end moment M0 = F tan(k a / 2) / (2 k), central
  // deflection M0 / P (1 - cos k a) + F / (2 P k) (sin k a - k a); without
  // force F L / 8 and F L^3 / (192 E I).
  const double L = 6.0, F = 1000.0, EA = 2.1e11 * 7.81e-3;
  const double Pcr = 4.0 * std::numbers::pi * std::numbers::pi * Heb200EI / (L * L);
  struct Case {
    bool sliding;
    double P;
  } cases[] = {{false, 0.5 * Pcr}, {true, 0.0}};
  for (const Case& c : cases) {
    const auto p = ReadModel(HeatedBeam(0.5 * Pcr / EA, c.sliding, F));
    Analysis a(*p);
    Analyse(*p, a, "heated");
    double moment = F * L / 8.0, deflection = F * L * L * L / (192.0 * Heb200EI);
    if (c.P > 0.0) {
      const double k = std::sqrt(c.P / Heb200EI), ka = k * L / 2.0;
      moment = F * std::tan(ka / 2.0) / (2.0 * k);
      deflection = moment / c.P * (1.0 - std::cos(ka)) + F / (2.0 * c.P * k) * (std::sin(ka) - ka);
    }
    EXPECT_NEAR(-NodeValues(*p, a, 9)[1], deflection, 1e-4 * deflection) << c.sliding;
    const double* foot = p->GiveNode(1)->Constraint->GiveReactions(1);
    EXPECT_NEAR(foot[5], moment, 1e-4 * moment) << c.sliding;
    EXPECT_NEAR(foot[0], c.P, 1e-9 * Pcr) << c.sliding;
  }
}

// The HEB-200 cantilever column of L = 6 m in 12 elements under P-Delta
// and the given solver line: the axial load f P_cr (weak axis,
// P_cr = pi^2 E I / (4 L^2)) and a tip push H = 1 kN across the weak axis.
std::string Heb200Column(double f, const std::string& solver)
{
  const double L = 6.0;
  const double P = f * std::numbers::pi * std::numbers::pi * Heb200EI / (4.0 * L * L);
  std::ostringstream s;
  s.precision(17);
  s << "problem type 3d\nConsiderPDelta\nSolver " << solver
    << "\nmesh dimension 3 elemtype linear nnode 2\ncoordinates\n";
  for (int i = 0; i <= 12; ++i)
    s << i + 1 << " 0 0 " << L * i / 12 << "\n";
  s << "end coordinates\nelements\n";
  for (int i = 1; i <= 12; ++i)
    s << i << " " << i << " " << i + 1 << " 1\n";
  s << "end elements\nmaterials\n1 " << Heb200 << "\nend\nconstraints\n1 111111 0 0 0 0 0 0\nend\n"
    << "nodal_point_loads\n13 1000 0 " << -P << " 0 0 0\nend\n";
  return s.str();
}

const char* const UserSolvers[] = {"SkyLine", "Sparse 1e-10 1e-3 10000", "SparseKelt 1e-10 1e-3 10000", "Automatic"};

TEST(StaticAnalysis, PDeltaColumnUnderEverySolver)
{
  // Below its buckling load the column sways as the beam-column,
  // H / (P k) (tan kL - kL) with k = sqrt(P / E I).
  const double L = 6.0, H = 1000.0, f = 0.6;
  const double P = f * std::numbers::pi * std::numbers::pi * Heb200EI / (4.0 * L * L);
  const double k = std::sqrt(P / Heb200EI);
  const double exact = H / (P * k) * (std::tan(k * L) - k * L);
  for (const char* solver : UserSolvers) {
    const auto p = ReadModel(Heb200Column(f, solver));
    Analysis a(*p);
    Analyse(*p, a, "column");
    EXPECT_NEAR(NodeValues(*p, a, 13)[0], exact, 1e-4 * exact) << solver;
  }
}

TEST(StaticAnalysisDeathTest, ColumnPastItsBucklingLoadStopsUnderEverySolver)
{
  // At 1.5 P_cr the stiffness is indefinite: every solver stops the run
  // with the second-order remark.
  for (const char* solver : UserSolvers) {
    const auto p = ReadModel(Heb200Column(1.5, solver));
    Analysis a(*p);
    EXPECT_EXIT(Analyse(*p, a, "buckled"), testing::ExitedWithCode(2),
                "error when solving system[^\n]*\n(.*\n)*Error can be due to second order inestability\n")
        << solver;
  }
}

// A line of beams on the given number of nodes with a Solver line.
std::string BeamLine(int nodes, const std::string& solver)
{
  std::ostringstream s;
  s << "problem type 3d\nSolver " << solver << "\nmesh dimension 3 elemtype linear nnode 2\ncoordinates\n";
  for (int i = 1; i <= nodes; ++i)
    s << i << " " << i << " 0 0\n";
  s << "end coordinates\nelements\n";
  for (int i = 1; i < nodes; ++i)
    s << i << " " << i << " " << i + 1 << " 1\n";
  s << "end elements\nmaterials\n1 E=2e11 Iy=1e-5 Iz=1e-5 G=8e10 J=2e-5 A=5e-3\nend\n";
  return s.str();
}

// A cube of cells^3 eight-noded hexahedra, fixed on its face x = 0.
std::string HexahedralBlock(int cells)
{
  const int side = cells + 1;
  const auto node = [side](int i, int j, int k) { return (k * side + j) * side + i + 1; };
  std::ostringstream s;
  s << "problem type 3d\nSolver Automatic\nmesh dimension 3 elemtype hexahedra nnode 8\ncoordinates\n";
  for (int k = 0; k < side; ++k)
    for (int j = 0; j < side; ++j)
      for (int i = 0; i < side; ++i)
        s << node(i, j, k) << " " << i << " " << j << " " << k << "\n";
  s << "end coordinates\nelements\n";
  int e = 0;
  for (int k = 0; k < cells; ++k)
    for (int j = 0; j < cells; ++j)
      for (int i = 0; i < cells; ++i)
        s << ++e << " " << node(i, j, k) << " " << node(i + 1, j, k) << " " << node(i + 1, j + 1, k) << " "
          << node(i, j + 1, k) << " " << node(i, j, k + 1) << " " << node(i + 1, j, k + 1) << " "
          << node(i + 1, j + 1, k + 1) << " " << node(i, j + 1, k + 1) << " 1\n";
  s << "end elements\nmaterials\n1 E=1e6 nu=0.3\nend\nconstraints\n";
  for (int k = 0; k < side; ++k)
    for (int j = 0; j < side; ++j)
      s << node(0, j, k) << " 111 0 0 0\n";
  s << "end\n";
  return s.str();
}

TEST(StaticAnalysis, SolverChoice)
{
  // Automatic: skyline below 15000 estimated equations (6 per node); above,
  // the direct factors unless their predicted work grows as on a
  // three-dimensional mesh: a line of beams keeps them, a block of
  // hexahedra (16524 equations) takes conjugate gradients.
  // From 5000 equations the direct method runs on sparse factors.
  enum Storage { Profile, SparseFactors, Other };
  struct Case {
    std::string text;
    int type;
    Storage storage;
  } cases[] = {{BeamLine(2499, "Automatic"), 1, SparseFactors},
               {BeamLine(2500, "Automatic"), 1, SparseFactors},
               {HexahedralBlock(17), 4, Other},
               {BeamLine(100, "Automatic"), 1, Profile},
               {BeamLine(3, "Double"), 1, Profile},
               {BeamLine(3, "Sparse 1e-6 1e-3 50"), 2, Other},
               {BeamLine(3, "SparseKelt 1e-6 1e-3 50"), 4, Other},
               {BeamLine(3000, "SkyLine"), 1, SparseFactors},
               {BeamLine(833, "SkyLine"), 1, Profile}};
  for (const Case& c : cases) {
    const auto p = ReadModel(c.text);
    Analysis a(*p);
    a.InitAnalysis(1, nullptr);
    const std::string info = CaptureFile([&](std::FILE* file) { a.AllocateStiffness(file); });
    const std::string head = c.text.substr(0, 70);
    EXPECT_EQ(p->SolverType, c.type) << head;
    EXPECT_EQ(a.Solver->GiveSize(), p->NumEquations) << head;
    const Storage storage = dynamic_cast<SkyMatriu*>(a.Solver.get())            ? Profile
                            : dynamic_cast<SparseDirectSolver*>(a.Solver.get()) ? SparseFactors
                                                                                : Other;
    EXPECT_EQ(storage, c.storage) << head;
    const bool exchanged = info.find("per matrix position): solving by conjugate gradients") != std::string::npos;
    EXPECT_EQ(exchanged, c.text.find("hexahedra") != std::string::npos) << info;
  }
}

// A strip of quadrilateral shells, two nodes wide, under the given analysis
// lines, its solver chosen automatically.
std::string ShellStrip(int cells, const std::string& analysis)
{
  std::ostringstream s;
  s << "problem type 3d\n"
    << analysis << "Solver Automatic\nmesh dimension 3 elemtype quadrilateral nnode 4\n"
    << "coordinates\n";
  for (int i = 0; i <= cells; ++i)
    s << 2 * i + 1 << " " << i << " 0 0\n" << 2 * i + 2 << " " << i << " 1 0\n";
  s << "end coordinates\nelements\n";
  for (int i = 0; i < cells; ++i)
    s << i + 1 << " " << 2 * i + 1 << " " << 2 * i + 3 << " " << 2 * i + 4 << " " << 2 * i + 2 << " 1\n";
  s << "end elements\nmaterials\n1 E=2e11 nu=0.3 t=0.01 Weight=78500\nend\n";
  return s.str();
}

TEST(StaticAnalysis, AutomaticChoiceOfTheDirectFactorsStandsOnASecondSetUp)
{
  // Above the size rule shells take the direct factors where a block of
  // hexahedra takes conjugate gradients; natural modes always take the
  // factors. Setting the same analysis up again chooses alike.
  const std::string modal =
      "analysis_type Dynamic\ndynamics_analysis_type Modal_Analysis\nnumber_of_modes 2\n"
      "deltat 0.001\ntotal_time 0.01\nmatrix_storage Consistent\ndamping_type Modal_Damping\n"
      "damping_ratio 0.02\nresult_compression 1_step/5_DeltaT\nintial_conditions None\n";
  struct Case {
    std::string text;
    int type;
    bool factors;
  } cases[] = {{ShellStrip(1250, ""), solver::SkyLine, true},
               {HexahedralBlock(17), solver::SparseKelt, false},
               {ShellStrip(1250, modal), solver::SkyLine, true}};
  for (const Case& c : cases) {
    const auto p = ReadModel(c.text);
    Analysis a(*p);
    for (int setUp = 1; setUp <= 2; ++setUp) {
      a.InitAnalysis(1, nullptr);
      a.AllocateStiffness(nullptr);
      EXPECT_EQ(p->SolverType, c.type) << setUp << "\n" << c.text.substr(0, 120);
      EXPECT_EQ(dynamic_cast<SparseDirectSolver*>(a.Solver.get()) != nullptr, c.factors) << setUp;
    }
  }
}

// Supports of a model of three nodes along x, given as constraint lines.
std::string Warnings(const std::string& constraints)
{
  const auto p = ReadModel(BeamModel() + "constraints\n" + constraints + "end\n");
  return CaptureFile([&](std::FILE* file) {
    TheMessages().SetWarningFile(file);
    CheckPrescribedNodes(*p);
    TheMessages().SetWarningFile(nullptr);
  });
}

TEST(SolveFailure, SupportsThatCannotStopARigidMotionAreWarnedAbout)
{
  const std::string one = "There is only one prescribed node in the model!!!\n";
  const std::string two = "There are only two prescribed nodes in the model!!!\n";
  struct Case {
    const char* constraints;
    std::string warning;
  } cases[] = {
      {"", "There are no prescribed nodes in the model!!!\n"},
      {"1 111111 0 0 0 0 0 0\n", ""},
      {"1 111000 0 0 0 0 0 0\n", one + "Its 6 degrees of freedom should be prescribed!!!\n"},
      {"1 111000 0 0 0 0 0 0\n3 111000 0 0 0 0 0 0\n", two + "Model can rotate around axe: 2 0 0 !!!\n"},
      // A rotation about y is perpendicular to the line through the nodes.
      {"1 111010 0 0 0 0 0 0\n3 111000 0 0 0 0 0 0\n", two + "Model can rotate around axe: 2 0 0 !!!\n"},
      {"1 111000 0 0 0 0 0 0\n3 111100 0 0 0 0 0 0\n", ""},
      {"1 111000 0 0 0 0 0 0\n2 111000 0 0 0 0 0 0\n3 111000 0 0 0 0 0 0\n", ""},
      // Elastic supports do not prescribe a degree.
      {"1 222222 1 1 1 1 1 1\n", one + "Its 6 degrees of freedom should be prescribed!!!\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Warnings(c.constraints), c.warning) << c.constraints;
}

TEST(SolveFailureDeathTest, IterativeFailuresNameTheIterations)
{
  const auto p = ReadModel(BeamModel() + "constraints\n1 111111 0 0 0 0 0 0\nend\n");
  EXPECT_FATAL(
      ReportSolverFailure(*p, -20000, 0, EquationPlace{}), 2,
      FatalOutput("error when solving system. Stopped after 20000 iterations.Probably boundary conditions are not "
                  "correct\n"));
  EXPECT_FATAL(ReportSolverFailure(*p, -1, 0, EquationPlace{}), 2,
               FatalOutput("error when solving system. Probably boundary conditions are not correct\n"));
  // In the P-Delta pass both add the second-order remark.
  const std::string remark = "Error can be due to second order inestability\n";
  EXPECT_FATAL(ReportSolverFailure(*p, -20000, 1, EquationPlace{}), 2,
               FatalOutput("error when solving system. Stopped after 20000 iterations.Probably boundary conditions "
                           "are not correct\n" +
                           remark));
  EXPECT_FATAL(ReportSolverFailure(*p, -1, 1, EquationPlace{}), 2,
               FatalOutput("error when solving system. Probably boundary conditions are not correct\n" + remark));
}

// The error file that ReportSolverFailure leaves for a vanished pivot.
std::string PivotReport(int code, int pass, const EquationPlace& place)
{
  const std::string file = testsupport::ScratchName("pivot.err");
  const auto p = ReadModel(BeamModel() + "constraints\n1 111111 0 0 0 0 0 0\nend\n");
  EXPECT_EXIT(
      {
        TheMessages().SetErrorFile(std::fopen(file.c_str(), "w"));
        ReportSolverFailure(*p, code, pass, place);
      },
      testing::ExitedWithCode(2), "");
  return ReadText(file);
}

TEST(SolveFailureDeathTest, VanishedPivotsNameTheirPlace)
{
  const std::string head = "error when solving system(";
  const std::string where = " (Use Meshing->Mesh View and Utilities->Signal).\nDegree of freedom ";
  const std::string tail = "Could not solve system. Probably boundary conditions are not correct\n";
  struct Case {
    int code;
    int pass;
    EquationPlace place;
    std::string report;
  } cases[] = {
      {7, 0, {2, 1, 0, 0, 6}, head + "7).\nOne diagonal=0 in node=2" + where + "1 from 2 (X displ. TD=6)\n" + tail},
      {18,
       1,
       {3, 6, 2, 1, 12},
       head + "18).\nOne diagonal=0 in node=3" + where + "6 from 3 (Z rotation TD=12)\n" + tail +
           "Error has been produced for element: 2\n"
           "Note that the degree is expressed in local axes for this node\n"
           "Error can be due to second order inestability\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PivotReport(c.code, c.pass, c.place), c.report) << c.code;
}

// A results file left open by the calls of the cases is closed at the end,
// complete; a close that fails ends the run.
TEST(ResultTransferFatal, OpenResultsAreClosedAndTheCloseIsChecked)
{
  const std::string example = std::string(TEST_SOURCE_DIR) + "/../../examples/strakon/cantilever/cantilever.dat";
  const auto p = ReadModel(ReadText(example));
  Analysis a(*p);
  Analyse(*p, a, "reopen");
  p->ResultFileName = testsupport::ScratchName("open.moravel.res");
  p->CurrentCase = 1;
  a.WriteVistrelResults(0);
  a.CloseResults();
  EXPECT_NE(postfile::PostCloseResultFile(), 0);  // nothing left open
  const std::string text = ReadText(p->ResultFileName);
  EXPECT_NE(text.find("Result \"Displacements (m)\" \"Estatic\" 1 Vector OnNodes\n"), std::string::npos);
  EXPECT_EQ(text.substr(text.size() - 11), "End Values\n");

  // A device is written in place; a full one ends the run.
  const auto full = ReadModel(ReadText(example));
  Analysis b(*full);
  EXPECT_FATAL(
      {
        full->ResultFileName = "/dev/full";
        b.InitAnalysis(1, nullptr);
        b.CalcLoadCases(nullptr);
      },
      2, FatalOutput("error: Failed writing to disk. Probably the disk is full\nerror: could not write /dev/full\n"));
}

// The Result and ComponentNames lines of one block written in text form.
std::string ResultLines(const std::string& name, const std::string& units, const std::string& analysis, int type,
                        const char* components)
{
  const auto p = ReadModel(BeamModel());
  Analysis a(*p);
  const std::string file = testsupport::ScratchName("block.res");
  EXPECT_EQ(postfile::PostOpenResultFile(file.c_str(), postfile::kPostAscii), 0);
  a.BeginVistrelResult(name, 1.0, units, analysis, type, 1, components, nullptr, nullptr);
  a.EndVistrelResult();
  EXPECT_EQ(postfile::PostCloseResultFile(), 0);
  std::istringstream text(ReadText(file));
  std::string lines, line;
  while (std::getline(text, line)) {
    if (line.rfind("Result ", 0) == 0 || line.rfind("ComponentNames", 0) == 0)
      lines += line + "\n";
  }
  return lines;
}

TEST(ResultTransfer, TitlesComponentsAndCouplingSteps)
{
  struct Case {
    const char* name;
    const char* units;
    const char* analysis;
    int type;
    const char* components;
    const char* lines;
  } cases[] = {
      {"Displacements", "m", "Dead", 2, "X\nY\nZ",
       "Result \"Displacements (m)\" \"Dead\" 1 Vector OnNodes\n"
       "ComponentNames \"X\" \"Y\" \"Z\" \"|Displacements|\"\n"},
      {"Local_Axes_Beam", "", "Estatic", 6, nullptr, "Result \"Local_Axes_Beam\" \"Estatic\" 1 LocalAxes OnNodes\n"},
      {"Factor", "", "Estatic", 1, "Factor",
       "Result \"Factor\" \"Estatic\" 1 Scalar OnNodes\nComponentNames \"Factor\"\n"},
      // The flow-solver step suffix: cut when a number ends the name; the
      // step is the received time of that step, 0 when none was received.
      {"R", "N", "Case_fluvanestep_3", 1, nullptr, "Result \"R (N)\" \"Case\" 0 Scalar OnNodes\n"},
      {"R", "N", "Case_fluvanestep_", 1, nullptr, "Result \"R (N)\" \"Case\" 0 Scalar OnNodes\n"},
      {"R", "N", "Case_fluvanestep_3x", 1, nullptr, "Result \"R (N)\" \"Case_fluvanestep_3x\" 0 Scalar OnNodes\n"},
      {"R", "N", "Case_fluvanestep_-1", 1, nullptr, "Result \"R (N)\" \"Case_fluvanestep_-1\" 0 Scalar OnNodes\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ResultLines(c.name, c.units, c.analysis, c.type, c.components), c.lines) << c.analysis;
}

}  // namespace
}  // namespace strakon
