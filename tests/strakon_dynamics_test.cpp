// strakon run as a process on dynamic models: natural frequencies of a
// cantilever and of a mass on a spring against their closed forms, the
// modal time history of a suddenly loaded oscillator, and the refusals of
// the dynamics and mass input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/strakonrun.h"

namespace {

using namespace strakonrun;

TEST(StrakonDynamics, CantileverFrequencies)
{
  const double E = 2e11, I = 1e-5, m = 76930.0 / 9.8 * 5e-3, L = 2.0;
  const double f1 = 1.8751 * 1.8751 / (2.0 * M_PI) * std::sqrt(E * I / (m * std::pow(L, 4)));
  for (const char* storage : {"Consistent", "Lumped"}) {
    const fs::path dir = ScratchDir("strakon_dynamics", std::string("cantilever_") + storage);
    CopyExample("modal", dir, "modal.dat", {{"matrix_storage Consistent", std::string("matrix_storage ") + storage}});
    ASSERT_EQ(RunStrakon(dir, "-i info.txt modal.dat"), 0) << storage;
    const std::vector<double> f = Frequencies(dir / "info.txt");
    ASSERT_EQ(f.size(), 3u);
    EXPECT_NEAR(f[0] / f1, 1.0, 0.01) << storage;
    if (std::string(storage) == "Consistent") {
      EXPECT_NEAR(f[1] / f[0] / 6.267, 1.0, 0.02);
    }

    // The first mode is written with its largest component equal to 1.
    double largest = 0.0;
    int modes = 0;
    for (const Block& b : ReadTextResults(dir / "modal.moravel.res")) {
      if (b.analysis != "_Vibration_modes")
        continue;
      ++modes;
      if (b.name != "Vibration_Mode_1 (m)")
        continue;
      for (const auto& [node, v] : b.rows)
        for (int k = 0; k < 3; ++k)
          largest = std::max(largest, std::fabs(v.at(k)));
    }
    EXPECT_EQ(modes, 3);
    EXPECT_NEAR(largest, 1.0, 1e-6);
  }
}

// A modal history of the cantilever in two combined cases: the beam
// envelopes and the reaction maxima are written once, after the last step of
// the last case, and the maxima hold the largest support force of every
// written step of both cases.
TEST(StrakonDynamics, MaxMinAfterTheLastStep)
{
  const fs::path dir = ScratchDir("strakon_dynamics", "maxmin");
  CopyExample("modal", dir, "modal.dat",
              {{"11 0 0 0 0 0 0",
                "end\ndynamic_loads\ndynamics_nodal_point_loads\n"
                "11 0 10 0 0 0 0 function=armonic freq=100 phi=0 ti=0 tf=1 name=D\nend\nend\n"
                "combined_load_cases\nactive\ncombined_load name=One\n1.0, D\nend\n"
                "combined_load name=Two\n2.0, D\nend\nend\nnodal_point_loads"}});
  ASSERT_EQ(RunStrakon(dir, "modal.dat"), 0) << ReadText(dir / "stderr.txt");
  double largest = 0.0, last = 0.0;
  std::vector<const Block*> maxima;
  const std::vector<Block> blocks = ReadTextResults(dir / "modal.moravel.res");
  for (const Block& b : blocks) {
    if (b.name != "Reactions (N)")
      continue;
    if (b.analysis == "Max_Min") {
      maxima.push_back(&b);
      continue;
    }
    const std::vector<double>& r = b.rows.at(0).second;
    largest = std::max(largest, std::hypot(r.at(0), r.at(1), r.at(2)));
    last = std::max(last, b.step);
  }
  ASSERT_EQ(maxima.size(), 1u);
  EXPECT_NEAR(maxima[0]->step, last, 1e-12);
  const std::vector<double>& m = maxima[0]->rows.at(0).second;
  EXPECT_NEAR(std::hypot(m.at(0), m.at(1), m.at(2)), largest, 1e-6 * largest);
  EXPECT_GT(largest, 0.0);
}

// A point mass m on a spring k in x at node 1 (its other degrees fixed); the
// beam to the fixed node 2 is left out of the analysis.
std::string Oscillator(const std::string& dynamics, const std::string& extra)
{
  return "problem type 3d\nanalysis_type Dynamic\n" + dynamics +
         "\nWriteAsciiResults\n"
         "mesh dimension 3 elemtype linear nnode 2 noop\ncoordinates\n1 0 0 0\n2 1 0 0\nend coordinates\n"
         "elements\n1 1 2 1\nend elements\n"
         "materials\n1 E=2e11 G=8e10 A=0.01 Iy=1e-5 Iz=1e-5 J=2e-5\nend materials\n"
         "constraints\n1 211111 1000 0 0 0 0 0\n2 111111 0 0 0 0 0 0\nend constraints\n"
         "nodal_point_mass\n1 2.5 0 0 0 0 0\nend\n" +
         extra;
}

std::string Modal(const std::string& storage, double deltaT, double total, const std::string& compression)
{
  std::ostringstream s;
  s << "dynamics_analysis_type Modal_Analysis\nnumber_of_modes 1\ndeltat " << deltaT << "\ntotal_time " << total
    << "\nmatrix_storage " << storage << "\ndamping_type Modal_Damping\ndamping_ratio 0\nresult_compression "
    << compression << "\nintial_conditions None\n";
  return s.str();
}

// A step load p in x from step 0: frequency 0 and phase pi/2.
const std::string StepLoad =
    "dynamic_loads\ndynamics_nodal_point_loads\n"
    "1 500 0 0 0 0 0 function=armonic freq=0 phi=1.5707963267948966 ti=0 tf=1000\nend\nend\n";

// An IPE-200 bar of 1 m along x (the test below): options after the
// problem type, the modal block and the step load P.
std::string SteelBar(const std::string& options, const std::string& modal, int P)
{
  return "problem type 3d\n" + options + "analysis_type Dynamic\n" + modal +
         "WriteAsciiResults\nmesh dimension 3 elemtype linear nnode 2\ncoordinates\n1 0 0 0\n2 1 0 0\n"
         "end coordinates\nelements\n1 1 2 1\nend elements\nmaterials\n1 Section=IPE-200 Steel=A42\n"
         "end materials\nconstraints\n1 111111 0 0 0 0 0 0\n2 011111 0 0 0 0 0 0\nend constraints\n"
         "nodal_point_mass\n2 1000 0 0 0 0 0\nend\ndynamic_loads\ndynamics_nodal_point_loads\n2 " +
         std::to_string(P) + " 0 0 0 0 0 function=armonic freq=0 phi=1.5707963267948966 ti=0 tf=1000\nend\nend\n";
}

// An IPE-200 bar along x, fixed at node 1, carrying a point mass at node 2
// free in x, under a step load: the axial force P (1 - cos w t) peaks at 2P
// half a period in and is near zero at the last step, two periods in. The
// steel check holds the peak: the largest support reaction over the written
// steps divided by A fy.
TEST(StrakonDynamics, SteelCheckSeesEveryWrittenStep)
{
  const double A = 28.5e-4, fy = 254.8e6, P = 1e5;
  const double w = std::sqrt(2.1e11 * A / 1000.0), T = 2.0 * M_PI / w;
  const fs::path dir = ScratchDir("strakon_dynamics", "steel_history");
  WriteText(dir / "steel.dat", SteelBar("", Modal("Lumped", T / 8.0, 2.0 * T, "1_step/1_DeltaT"), 100000));
  ASSERT_EQ(RunStrakon(dir, "steel.dat"), 0) << ReadText(dir / "stderr.txt");
  double largest = 0.0, last = 0.0, lastStep = -1.0, factor = -1.0;
  for (const Block& b : ReadTextResults(dir / "steel.moravel.res")) {
    if (b.name == "Reactions (N)" && b.analysis != "Max_Min") {
      const double r = std::fabs(b.rows.at(0).second.at(0));
      largest = std::max(largest, r);
      if (b.step > lastStep)
        lastStep = b.step, last = r;
    }
    if (b.name.rfind("Resistance_factor", 0) == 0)
      factor = b.rows.at(0).second.at(0);
  }
  EXPECT_GT(largest, 1.8 * P);
  EXPECT_LT(last, 0.5 * largest);
  EXPECT_NEAR(factor, largest / A / fy, 1e-4 * largest / A / fy);
  // The report of a time history says too that it checks the section only.
  const std::string report = ReadText(dir / "steel_steel.html");
  std::size_t notes = 0;
  for (std::size_t at = report.find("se comprueban las tensiones de la secci"); at != std::string::npos;
       at = report.find("se comprueban las tensiones de la secci", at + 1))
    ++notes;
  EXPECT_EQ(notes, 1u);
}

// The IPE-200 bar of the test above with P-Delta: its report says that the
// dynamic results it checks carry second-order effects in their static
// state only, and claims no more.
TEST(StrakonDynamics, SteelReportOfAPDeltaTimeHistory)
{
  const fs::path dir = ScratchDir("strakon_dynamics", "steel_pdelta");
  WriteText(dir / "steel.dat", SteelBar("ConsiderPDelta\n", Modal("Lumped", 0.001, 0.002, "1_step/1_DeltaT"), 1000));
  ASSERT_EQ(RunStrakon(dir, "steel.dat"), 0) << ReadText(dir / "stderr.txt");
  const std::string report = ReadText(dir / "steel_steel.html");
  EXPECT_NE(report.find("<ul><li>Se ha considerado an&aacute;lisis P-DELTA solo en el estado est&aacute;tico de cada "
                        "caso: la respuesta din&aacute;mica se calcula con la rigidez lineal y el factor de "
                        "resistencia <font color=\"red\">No</font> incluye sus efectos de segundo orden</li>\n"),
            std::string::npos);
  EXPECT_EQ(report.find("los efectos de segundo orden van incluidos"), std::string::npos);
}

// The HEB-200 column of 6 m in 12 elements, fixed at its foot, under
// 200 kN (0.69 of its weak-axis buckling load) and a push of 1 kN across
// its weak axis at its head, with P-Delta; dynamics is the analysis block,
// loads any further load blocks.
std::string PDeltaColumn(const std::string& dynamics, const std::string& loads)
{
  std::ostringstream s;
  s << "problem type 3d\nConsiderPDelta\n"
    << dynamics << "WriteAsciiResults\n"
    << "mesh dimension 3 elemtype linear nnode 2\ncoordinates\n";
  for (int i = 0; i <= 12; ++i)
    s << i + 1 << " 0 0 " << 0.5 * i << "\n";
  s << "end coordinates\nelements\n";
  for (int i = 1; i <= 12; ++i)
    s << i << " " << i << " " << i + 1 << " 1\n";
  s << "end elements\nmaterials\n1 E=2.1e11 A=7.81e-3 Iy=5.696e-5 Iz=2.003e-5 G=8.1e10 J=5.928e-7 "
       "Weight=76930\nend\nconstraints\n1 111111 0 0 0 0 0 0\nend\n"
    << "nodal_point_loads\n13 1000 0 -200000 0 0 0\nend\n"
    << loads;
  return s.str();
}

// The head's displacement along x in the block "Displacements (m)" of that
// analysis and step.
double HeadSway(const fs::path& results, const std::string& analysis, double step)
{
  for (const Block& b : ReadTextResults(results))
    if (b.name == "Displacements (m)" && b.analysis == analysis && b.step == step)
      for (const auto& [node, v] : b.rows)
        if (node == 13)
          return v.at(0);
  ADD_FAILURE() << "no head displacement in " << analysis << " " << step;
  return 0.0;
}

// The values of every result block of the static run (the beams' local
// axes aside) against the mean of the same blocks in the given analyses and
// steps: equal within 1e-6 of the block's largest value, besides the six
// digits the file prints.
void ExpectStaticBlocks(const fs::path& results, const fs::path& reference,
                        const std::vector<std::pair<std::string, double>>& state)
{
  const std::vector<Block> blocks = ReadTextResults(results);
  for (const Block& want : ReadTextResults(reference)) {
    if (want.name.starts_with("Local_Axes"))
      continue;
    SCOPED_TRACE(want.name);
    double scale = 0.0;
    for (const auto& row : want.rows)
      for (double v : row.second)
        scale = std::max(scale, std::fabs(v));
    std::vector<std::vector<double>> mean(want.rows.size());
    int found = 0;
    for (const auto& [analysis, step] : state)
      for (const Block& b : blocks)
        if (b.name == want.name && b.analysis == analysis && b.step == step && b.rows.size() == want.rows.size()) {
          ++found;
          for (std::size_t r = 0; r < b.rows.size(); ++r) {
            mean[r].resize(b.rows[r].second.size(), 0.0);
            for (std::size_t k = 0; k < b.rows[r].second.size(); ++k)
              mean[r][k] += b.rows[r].second[k] / static_cast<double>(state.size());
          }
        }
    ASSERT_EQ(found, static_cast<int>(state.size()));
    for (std::size_t r = 0; r < want.rows.size(); ++r)
      for (std::size_t k = 0; k < want.rows[r].second.size(); ++k) {
        const double v = want.rows[r].second[k];
        EXPECT_NEAR(mean[r].at(k), v, 1e-6 * scale + 1e-5 * std::fabs(v)) << "row " << r << " value " << k;
      }
  }
}

// The static state of a dynamic case with P-Delta, step 0 of its history,
// is the static P-Delta answer (0.0553 m, the beam-column's; the linear
// one is 0.0171 m) for a modal history of the case's static loads, for a
// Newmark history whose load starts from zero and, as the mean of the two
// seismic cases, for a response spectrum: its displacements, its beam
// strengths and its reactions (a base shear of the 1,000 N push, which the
// linear stiffness alone would not balance). The dynamic response runs
// on the linear stiffness, so the frequencies are those without P-Delta,
// and the run says so in its information file.
TEST(StrakonDynamics, PDeltaStaticStateOfADynamicCase)
{
  const fs::path base = ScratchDir("strakon_dynamics", "pdelta_static");
  WriteText(base / "column.dat", PDeltaColumn("", ""));
  ASSERT_EQ(RunStrakon(base, "column.dat"), 0) << ReadText(base / "stderr.txt");
  const double sway = HeadSway(base / "column.moravel.res", "Estatic", 1.0);
  // Beam-column: H / (P k) (tan kL - kL), k = sqrt(P / E I).
  const double k = std::sqrt(2e5 / (2.1e11 * 2.003e-5));
  EXPECT_NEAR(sway, 1000.0 / (2e5 * k) * (std::tan(6.0 * k) - 6.0 * k), 1e-3 * sway);

  const std::string modal =
      "analysis_type Dynamic\ndynamics_analysis_type Modal_Analysis\nnumber_of_modes 3\ndeltat 0.01\n"
      "total_time 0.02\nmatrix_storage Consistent\ndamping_type Modal_Damping\ndamping_ratio 0.02\n"
      "result_compression 1_step/1_DeltaT\nintial_conditions None\n";
  const std::string newmark =
      "analysis_type Dynamic\ndynamics_analysis_type Direct_Integration\ndeltat 0.01\ntotal_time 0.02\n"
      "gamma 0.5\nbeta 0.25\nmatrix_storage Lumped\ndamping_type Rayleigh_Damping\nalpha_m 0\nalpha_k 0\n"
      "result_compression 0%\nintial_conditions None\n";
  const std::string push =
      "dynamic_loads\ndynamics_nodal_point_loads\n13 0 500 0 0 0 0 function=armonic freq=2 "
      "phi=0 ti=0 tf=1000\nend\nend\n";
  const std::string spectrum =
      "analysis_type Dynamic\ndynamics_analysis_type Spectrum_Analysis\nnumber_of_modes 3\nmatrix_storage Consistent\n"
      "damping_type Modal_Damping\ndamping_ratio 0.05\nspectrum_analysis_type User_defined_spectrum\n"
      "begin_spectral_table\n0 1\n10 1\nend_table\njx 1 jy 0 jz 0\n";
  // The static state: step 0 of a history, the mean of the two seismic cases.
  const std::vector<std::pair<std::string, double>> history = {{"Dynamic", 0.0}};
  const std::vector<std::pair<std::string, double>> seismic = {{"Load_Case_1+Seismic_dynamic", 1.0},
                                                               {"Load_Case_1-Seismic_dynamic", 1.0}};
  const struct {
    const char* name;
    std::string dynamics, loads;
    std::vector<std::pair<std::string, double>> state;
  } cases[] = {{"modal", modal, "", history}, {"newmark", newmark, push, history}, {"spectrum", spectrum, "", seismic}};
  std::vector<std::string> frequencies;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = ScratchDir("strakon_dynamics", std::string("pdelta_") + c.name);
    WriteText(dir / "column.dat", PDeltaColumn(c.dynamics, c.loads));
    ASSERT_EQ(RunStrakon(dir, "-i info.txt column.dat"), 0) << ReadText(dir / "stderr.txt");
    double state = 0.0;
    for (const auto& [analysis, step] : c.state)
      state += HeadSway(dir / "column.moravel.res", analysis, step) / static_cast<double>(c.state.size());
    EXPECT_NEAR(state, sway, 1e-6 * sway);
    ExpectStaticBlocks(dir / "column.moravel.res", base / "column.moravel.res", c.state);
    EXPECT_NE(ReadText(dir / "info.txt")
                  .find("P-Delta (ConsiderPDelta) is applied to the static state of every load case only: the "
                        "natural modes, the response spectrum and the time histories use the linear stiffness, "
                        "without second-order effects\n"),
              std::string::npos);
    if (c.dynamics != newmark)
      frequencies.push_back(ReadText(dir / "column.moravel.freq"));
  }
  std::string linear = PDeltaColumn(modal, "");
  linear.erase(linear.find("ConsiderPDelta\n"), 15);
  const fs::path dir = ScratchDir("strakon_dynamics", "pdelta_linear");
  WriteText(dir / "column.dat", linear);
  ASSERT_EQ(RunStrakon(dir, "column.dat"), 0) << ReadText(dir / "stderr.txt");
  for (const std::string& f : frequencies)
    EXPECT_EQ(f, ReadText(dir / "column.moravel.freq"));
}

// A simply supported beam of two elements without mass under a uniform
// load: a direct integration is then quasi-static, and with a step load
// every written step has the diagrams of the static solution, span parts
// of the load included.
TEST(StrakonDynamics, BeamDiagramsTakeTheDynamicLoadsSpanParts)
{
  const std::string beam =
      "WriteAsciiResults\nmesh dimension 3 elemtype linear nnode 2\ncoordinates\n1 0 0 0\n2 2 0 0\n3 4 0 0\n"
      "end coordinates\nelements\n1 1 2 1\n2 2 3 1\nend elements\nmaterials\n1 E=2e11 G=8e10 A=0.01 Iy=1e-5 "
      "Iz=1e-5 J=2e-5 Weight=0\nend materials\nconstraints\n1 111100 0 0 0 0 0 0\n3 011000 0 0 0 0 0 0\nend "
      "constraints\n";
  const std::string step = " function=armonic freq=0 phi=1.5707963267948966 ti=0 tf=1000";
  const fs::path dir = ScratchDir("strakon_dynamics", "beam_span");
  WriteText(dir / "static.dat", "problem type 3d\nanalysis_type Static\n" + beam +
                                    "static_load\nglobal_pressure_loads\n1 0 0 -1000\n2 0 0 -1000\nend\nend\n");
  WriteText(dir / "dynamic.dat",
            "problem type 3d\nanalysis_type Dynamic\ndynamics_analysis_type Direct_Integration\ndeltat 0.01\n"
            "total_time 0.02\ngamma 0.5\nbeta 0.25\nmatrix_storage Lumped\ndamping_type Rayleigh_Damping\n"
            "alpha_m 0\nalpha_k 0\nresult_compression 1_step/1_DeltaT\nintial_conditions None\n" +
                beam + "dynamic_loads\ndynamics_global_pressure_loads\n1 0 0 -1000" + step + "\n2 0 0 -1000" + step +
                "\nend\nend\n");
  ASSERT_EQ(RunStrakon(dir, "static.dat"), 0) << ReadText(dir / "stderr.txt");
  ASSERT_EQ(RunStrakon(dir, "dynamic.dat"), 0) << ReadText(dir / "stderr.txt");
  std::map<std::string, const Block*> expected;
  const std::vector<Block> statics = ReadTextResults(dir / "static.moravel.res");
  for (const Block& b : statics)
    if (b.gaussSet == "Beams")
      expected[b.name] = &b;
  ASSERT_TRUE(expected.count("Y'_Momentus (N\xB7m)")) << expected.size();
  // The midspan moment q L^2 / 8 of the whole beam.
  const Block& m = *expected.at("Y'_Momentus (N\xB7m)");
  double largest = 0.0;
  for (const auto& row : m.rows)
    largest = std::max(largest, std::fabs(row.second.back()));
  EXPECT_NEAR(largest, 1000.0 * 16.0 / 8.0, 1e-3);
  int compared = 0;
  for (const Block& b : ReadTextResults(dir / "dynamic.moravel.res")) {
    if (b.gaussSet != "Beams" || !expected.count(b.name) || b.analysis == "Max_Min")
      continue;
    const Block& e = *expected.at(b.name);
    ASSERT_EQ(b.rows.size(), e.rows.size()) << b.name;
    for (std::size_t r = 0; r < b.rows.size(); ++r)
      for (std::size_t c = 0; c < b.rows[r].second.size(); ++c)
        EXPECT_NEAR(b.rows[r].second[c], e.rows[r].second[c], 1e-6 * largest + 1e-6 * std::fabs(e.rows[r].second[c]))
            << b.name << " " << b.step << " " << r << " " << c;
    ++compared;
  }
  EXPECT_GE(compared, 3 * 6);  // three written steps of six diagrams at least
}

// A beam of two elements fixed at both ends, with its own lumped mass, under
// a step load P at midspan: a direct integration with a small step follows
// the modal history of all its modes, both peaking at twice the static
// deflection P L^3 / (192 E I).
TEST(StrakonDynamics, LumpedBeamNewmarkFollowsTheModalHistory)
{
  const std::string beam =
      "WriteAsciiResults\nmesh dimension 3 elemtype linear nnode 2\ncoordinates\n1 0 0 0\n2 2 0 0\n3 4 0 0\n"
      "end coordinates\nelements\n1 1 2 1\n2 2 3 1\nend elements\nmaterials\n1 E=2e11 G=8e10 A=0.01 Iy=1e-5 "
      "Iz=1e-5 J=2e-5 Weight=78500\nend materials\nconstraints\n1 111111 0 0 0 0 0 0\n3 111111 0 0 0 0 0 0\n"
      "end constraints\ndynamic_loads\ndynamics_nodal_point_loads\n2 0 0 -2000 0 0 0 function=armonic freq=0 "
      "phi=1.5707963267948966 ti=0 tf=1000\nend\nend\n";
  const auto dynamics = [](const std::string& type, const std::string& middle, const std::string& damping) {
    return "problem type 3d\nanalysis_type Dynamic\ndynamics_analysis_type " + type + "\n" + middle +
           "matrix_storage Lumped\n" + damping + "result_compression 1_step/1_DeltaT\nintial_conditions None\n";
  };
  const fs::path dir = ScratchDir("strakon_dynamics", "lumped_beam");
  WriteText(dir / "newmark.dat",
            dynamics("Direct_Integration", "deltat 0.0005\ntotal_time 0.02\ngamma 0.5\nbeta 0.25\n",
                     "damping_type Rayleigh_Damping\nalpha_m 0\nalpha_k 0\n") +
                beam);
  WriteText(dir / "modal.dat", dynamics("Modal_Analysis", "number_of_modes 6\ndeltat 0.0005\ntotal_time 0.02\n",
                                        "damping_type Modal_Damping\ndamping_ratio 0\n") +
                                   beam);
  const double statics = 2000.0 * 64.0 / (192.0 * 2e11 * 1e-5);
  for (const char* run : {"newmark", "modal"}) {
    ASSERT_EQ(RunStrakon(dir, std::string("-e ") + run + ".err " + run + ".dat"), 0) << run;
    double peak = 0.0;
    int written = 0;
    for (const Block& b : ReadTextResults(dir / (std::string(run) + ".moravel.res"))) {
      if (b.name != "Displacements (m)")
        continue;
      ++written;
      for (const auto& [node, v] : b.rows)
        if (node == 2)
          peak = std::max(peak, std::fabs(v.at(2)));
    }
    EXPECT_EQ(written, 41) << run;
    EXPECT_NEAR(peak, 2.0 * statics, 0.01 * statics) << run;
  }
}

// The cantilever example as a time history (consistent mass, stiffness
// proportional damping, a harmonic tip load): every solver a user can
// choose writes the skyline's history. Each refills the matrix for the
// dynamic phase and must constrain it again.
TEST(StrakonDynamics, NewmarkHistoryAlikeUnderEverySolver)
{
  const std::string dynamics =
      "analysis_type Dynamic\ndynamics_analysis_type Direct_Integration\ndeltat 0.0025\ntotal_time 0.1\ngamma "
      "0.5\nbeta 0.25\nmatrix_storage Consistent\ndamping_type Rayleigh_Damping\nalpha_m 0\nalpha_k 0.001\n"
      "result_compression 1_step/5_DeltaT\nintial_conditions None\nSolver ";
  std::vector<std::vector<double>> tips;
  double peak = 0.0;
  for (const char* solver : {"SkyLine", "Sparse 1e-12 1e-3 10000", "SparseKelt 1e-12 1e-3 10000", "Automatic"}) {
    const fs::path dir = ScratchDir("strakon_dynamics", "solvers");
    CopyExample("cantilever", dir, "history.dat",
                {{"analysis_type Static", dynamics + solver},
                 {"1 E=2e11 Iy=1e-5 Iz=1e-5 G=8e10 J=2e-5 A=5e-3",
                  "1 E=2e11 Iy=1e-5 Iz=1e-5 G=8e10 J=2e-5 A=5e-3 "
                  "Weight=78500"},
                 {"nodal_point_loads", "dynamic_loads\ndynamics_nodal_point_loads"},
                 {"11 0 3000 0 0 0 0", "11 0 3000 0 0 0 0 function=armonic freq=10 phi=0 ti=0 tf=1000\nend"}});
    ASSERT_EQ(RunStrakon(dir, "history.dat"), 0) << solver << ReadText(dir / "stderr.txt");
    tips.emplace_back();
    for (const Block& b : ReadTextResults(dir / "history.moravel.res"))
      for (const auto& [node, v] : b.rows)
        if (b.name == "Displacements (m)" && node == 11)
          tips.back().push_back(v.at(1));
    for (double v : tips.back())
      peak = std::max(peak, std::fabs(v));
  }
  EXPECT_EQ(tips[0].size(), 41u);
  EXPECT_GT(peak, 0.0);
  for (std::size_t k = 1; k < tips.size(); ++k) {
    ASSERT_EQ(tips[k].size(), tips[0].size()) << k;
    for (std::size_t step = 0; step < tips[0].size(); ++step)
      EXPECT_NEAR(tips[k][step], tips[0][step], 1e-5 * peak) << k << " " << step;
  }
}

TEST(StrakonDynamics, MassOnSpringFrequency)
{
  for (const char* storage : {"Consistent", "Lumped"}) {
    const fs::path dir = ScratchDir("strakon_dynamics", std::string("spring_") + storage);
    WriteText(dir / "spring.dat", Oscillator(Modal(storage, 0.01, 0.02, "1_step/1_DeltaT"), ""));
    ASSERT_EQ(RunStrakon(dir, "-i info.txt spring.dat"), 0) << ReadText(dir / "stderr.txt");
    const std::vector<double> f = Frequencies(dir / "info.txt");
    ASSERT_EQ(f.size(), 1u);
    EXPECT_NEAR(f[0], 20.0 / (2.0 * M_PI), 1e-6) << storage;
  }
}

// u = p/k (1 - cos w t) at the written steps 0, 3, 6 and 9 of ten; the
// support reaction is the spring force -k u (the beam is left out, so the
// node's displacements are not written).
TEST(StrakonDynamics, ModalStepLoadHistory)
{
  const fs::path dir = ScratchDir("strakon_dynamics", "step");
  const double h = 0.01, w = 20.0, us = 0.5;
  WriteText(dir / "step.dat", Oscillator(Modal("Lumped", h, 10 * h, "1_step/3_DeltaT"), StepLoad));
  ASSERT_EQ(RunStrakon(dir, "step.dat"), 0) << ReadText(dir / "stderr.txt");
  std::vector<double> steps;
  for (const Block& b : ReadTextResults(dir / "step.moravel.res")) {
    if (b.name != "Reactions (N)")
      continue;
    EXPECT_EQ(b.analysis, "Dynamic");
    steps.push_back(b.step);
    ASSERT_FALSE(b.rows.empty());
    EXPECT_NEAR(b.rows[0].second.at(0), -1000.0 * us * (1.0 - std::cos(w * b.step)), 1e-6 * 1000.0 * us) << b.step;
  }
  ASSERT_EQ(steps.size(), 4u);
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(steps[i], 3 * i * h, 1e-12);
}

// The step load given by the second of two user tables (a constant 1 over
// the run) gives the same history as the harmonic step.
TEST(StrakonDynamics, TabulatedStepLoad)
{
  const fs::path dir = ScratchDir("strakon_dynamics", "table");
  const double h = 0.01, w = 20.0, us = 0.5;
  const std::string tables =
      "table\ntablename=ramp nregistros=2\n0 0\n1 1\nend table\n"
      "table\ntablename=step nregistros=3\n0 1\n0.05 1\n10 1\nend table\n";
  std::string load = StepLoad;
  load.replace(load.find("function=armonic freq=0 phi=1.5707963267948966 ti=0 tf=1000"), 59,
               "function=Table tablename=step tablenum=2");
  WriteText(dir / "table.dat", Oscillator(Modal("Lumped", h, 10 * h, "1_step/1_DeltaT"), tables + load));
  ASSERT_EQ(RunStrakon(dir, "table.dat"), 0) << ReadText(dir / "stderr.txt");
  int written = 0;
  for (const Block& b : ReadTextResults(dir / "table.moravel.res")) {
    if (b.name != "Reactions (N)")
      continue;
    ++written;
    EXPECT_NEAR(b.rows.at(0).second.at(0), -1000.0 * us * (1.0 - std::cos(w * b.step)), 1e-6 * 1000.0 * us) << b.step;
  }
  EXPECT_EQ(written, 11);
}

// Newmark's average acceleration with w h = 0.05 over five periods, started
// from the acceleration p/m of the loaded oscillator: its period error leaves
// about 0.6 % of p/k (a start from zero acceleration 2.5 %).
TEST(StrakonDynamics, NewmarkStepLoadHistory)
{
  const fs::path dir = ScratchDir("strakon_dynamics", "newmark");
  const double w = 20.0, h = 0.05 / w, us = 0.5, total = 5.0 * 2.0 * M_PI / w;
  std::ostringstream dynamics;
  dynamics << "dynamics_analysis_type Direct_Integration\ndeltat " << h << "\ntotal_time " << total
           << "\ngamma 0.5\nbeta 0.25\nmatrix_storage Lumped\ndamping_type Rayleigh_Damping\nalpha_m 0\nalpha_k 0\n"
              "result_compression 75%\nintial_conditions None\n";
  WriteText(dir / "newmark.dat", Oscillator(dynamics.str(), StepLoad));
  ASSERT_EQ(RunStrakon(dir, "newmark.dat"), 0) << ReadText(dir / "stderr.txt");
  int written = 0;
  double worst = 0.0;
  for (const Block& b : ReadTextResults(dir / "newmark.moravel.res")) {
    if (b.name != "Reactions (N)")
      continue;
    ++written;
    const double u = -b.rows.at(0).second.at(0) / 1000.0;
    worst = std::max(worst, std::fabs(u - us * (1.0 - std::cos(w * b.step))));
  }
  EXPECT_EQ(written, static_cast<int>(total / h) / 4 + 1);
  EXPECT_LT(worst, 0.01 * us);
}

// Errors at h and h / 2 that fall as h^2.
void ExpectSecondOrder(double coarse, double fine)
{
  const double order = std::log2(coarse / fine);
  EXPECT_GE(order, 1.8) << coarse << " " << fine;
  EXPECT_LE(order, 2.2) << coarse << " " << fine;
}

// Newmark's average acceleration, undamped, written every step.
std::string Newmark(const std::string& storage, double h, double total, const std::string& start)
{
  std::ostringstream s;
  s << "dynamics_analysis_type Direct_Integration\ndeltat " << h << "\ntotal_time " << total
    << "\ngamma 0.5\nbeta 0.25\nmatrix_storage " << storage
    << "\ndamping_type Rayleigh_Damping\nalpha_m 0\nalpha_k 0\nresult_compression 0%\nintial_conditions " << start
    << "\n";
  return s.str();
}

// The oscillator's states already loaded at t = 0, by Newmark at h = 0.01 and
// 0.005 against their closed forms (r = Omega / w): P cos(Omega t) from rest,
// u = p/k (cos Omega t - cos w t) / (1 - r^2), and the release from case 1's
// static displacement p/k, u = p/k cos w t. Each starts from the equation of
// motion at t = 0 and converges at second order; a start from a zero
// acceleration leaves a free vibration of about (w h / 2) p/k, first order.
TEST(StrakonDynamics, NewmarkStartsLoadedStatesAtSecondOrder)
{
  const double w = 20.0, Omega = 12.0, us = 0.5, r = Omega / w;
  const std::string cosine =
      "dynamic_loads\ndynamics_nodal_point_loads\n1 500 0 0 0 0 0 function=armonic freq=12 "
      "phi=1.5707963267948966 ti=0 tf=1000\nend\nend\n";
  const std::string caseOne = "nodal_point_loads\n1 500 0 0 0 0 0\nend\n";
  const auto forced = [&](double t) { return us / (1.0 - r * r) * (std::cos(Omega * t) - std::cos(w * t)); };
  const auto released = [&](double t) { return us * std::cos(w * t); };
  struct Case {
    const char* storage;
    std::string loads, start;
    std::function<double(double)> exact;
  };
  const std::vector<Case> cases = {{"Lumped", cosine, "None", forced},
                                   {"Consistent", cosine, "None", forced},
                                   {"Lumped", caseOne, "Comb._Load_1", released},
                                   {"Consistent", caseOne, "Comb._Load_1", released}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.storage) + " " + c.start);
    double error[2] = {0.0, 0.0};
    for (int k = 0; k < 2; ++k) {
      const fs::path dir = ScratchDir("strakon_dynamics", "loaded_start");
      WriteText(dir / "start.dat", Oscillator(Newmark(c.storage, 0.01 / (1 + k), 1.0, c.start), c.loads));
      ASSERT_EQ(RunStrakon(dir, "start.dat"), 0) << ReadText(dir / "stderr.txt");
      int written = 0;
      for (const Block& b : ReadTextResults(dir / "start.moravel.res")) {
        if (b.name != "Reactions (N)" || b.analysis != "Dynamic")
          continue;
        ++written;
        const double u = -b.rows.at(0).second.at(0) / 1000.0;
        error[k] = std::max(error[k], std::fabs(u - c.exact(b.step)) / us);
      }
      EXPECT_EQ(written, 100 * (1 + k) + 1);
    }
    ExpectSecondOrder(error[0], error[1]);
  }
}

// The two-storey shear frame, its joints' rotations without mass, under a
// top load switched on at t = 0: Newmark at h = 0.004 and 0.002 converges at
// second order to the modal history of both modes (exact for a constant
// load), with the lumped and with the consistent mass matrix.
TEST(StrakonDynamics, NewmarkStepLoadOnAFrameWithMasslessRotations)
{
  const std::string frame =
      "WriteAsciiResults\nmesh dimension 3 elemtype linear nnode 2\ncoordinates\n1 0 0 0\n2 0 0 3\n3 0 0 6\n"
      "end coordinates\nelements\n1 1 2 1\n2 2 3 1\nend elements\n"
      "materials\n1 E=2e11 G=8e10 A=0.01 Iy=1e-5 Iz=1e-5 J=2e-5 Weight=0\nend materials\n"
      "constraints\n1 111111 0 0 0 0 0 0\n2 011111 0 0 0 0 0 0\n3 011111 0 0 0 0 0 0\nend constraints\n"
      "nodal_point_mass\n2 1000 1000 1000 0 0 0\n3 1000 1000 1000 0 0 0\nend\n"
      "dynamic_loads\ndynamics_nodal_point_loads\n3 1000 0 0 0 0 0 function=armonic freq=0 "
      "phi=1.5707963267948966 ti=0 tf=100\nend\nend\n";
  const auto topSway = [&](const std::string& dynamics) {
    const fs::path dir = ScratchDir("strakon_dynamics", "massless");
    WriteText(dir / "frame.dat", "problem type 3d\nanalysis_type Dynamic\n" + dynamics + frame);
    EXPECT_EQ(RunStrakon(dir, "frame.dat"), 0) << ReadText(dir / "stderr.txt");
    std::vector<double> top;
    for (const Block& b : ReadTextResults(dir / "frame.moravel.res"))
      if (b.name == "Displacements (m)")
        top.push_back(b.rows.at(2).second.at(0));
    return top;
  };
  for (const char* storage : {"Lumped", "Consistent"}) {
    SCOPED_TRACE(storage);
    double error[2] = {0.0, 0.0};
    for (int k = 0; k < 2; ++k) {
      const double h = 0.004 / (1 + k);
      std::ostringstream modal;
      modal << "dynamics_analysis_type Modal_Analysis\nnumber_of_modes 2\ndeltat " << h
            << "\ntotal_time 0.5\nmatrix_storage " << storage
            << "\ndamping_type Modal_Damping\ndamping_ratio 0\nresult_compression 0%\nintial_conditions None\n";
      const std::vector<double> exact = topSway(modal.str());
      const std::vector<double> newmark = topSway(Newmark(storage, h, 0.5, "None"));
      ASSERT_EQ(newmark.size(), exact.size());
      ASSERT_GT(exact.size(), 100u);
      double peak = 0.0;
      for (std::size_t s = 0; s < exact.size(); ++s) {
        peak = std::max(peak, std::fabs(exact[s]));
        error[k] = std::max(error[k], std::fabs(newmark[s] - exact[s]));
      }
      error[k] /= peak;
    }
    ExpectSecondOrder(error[0], error[1]);
  }
}

// A steel bar of 1 m along x, A = 0.01 m2, fixed at node 1 and free in x
// at node 2, with its mass.
std::string AxialBar(const std::string& dynamics, const std::string& loads)
{
  return "problem type 3d\nanalysis_type Dynamic\n" + dynamics +
         "WriteAsciiResults\nmesh dimension 3 elemtype linear nnode 2\ncoordinates\n1 0 0 0\n2 1 0 0\n"
         "end coordinates\nelements\n1 1 2 1\nend elements\n"
         "materials\n1 E=2e11 G=8e10 A=0.01 Iy=1e-5 Iz=1e-5 J=2e-5 Weight=" +
         std::to_string(7850.0 * 9.8) +
         "\nend materials\nconstraints\n1 111111 0 0 0 0 0 0\n2 011111 0 0 0 0 0 0\nend constraints\n" + loads;
}

// An axial bar fixed at node 1, free in x at node 2, with its consistent
// mass rho A L / 6 [2 1; 1 2], under a step load P at node 2. Each written
// step balances node 2 (M22 a = P - k u), so the support carries
// -k u + M12 a = -k u + (P - k u) / 2 of that step alone: the inertia of the
// mass coupled to the support enters, earlier steps do not (six printed
// digits).
TEST(StrakonDynamics, SupportReactionsCarryTheStepsInertia)
{
  const double k = 2e11 * 0.01 / 1.0, P = 500.0;
  const double h = 2.0 * M_PI / std::sqrt(k / (7850.0 * 0.01 / 3.0)) / 20.0;
  std::ostringstream modal, newmark;
  modal.precision(17);
  newmark.precision(17);
  modal << "dynamics_analysis_type Modal_Analysis\nnumber_of_modes 1\ndeltat " << h << "\ntotal_time " << 12 * h
        << "\nmatrix_storage Consistent\ndamping_type Modal_Damping\ndamping_ratio 0\n"
           "result_compression 1_step/1_DeltaT\nintial_conditions None\n";
  newmark << "dynamics_analysis_type Direct_Integration\ndeltat " << h << "\ntotal_time " << 12 * h
          << "\ngamma 0.5\nbeta 0.25\nmatrix_storage Consistent\ndamping_type Rayleigh_Damping\nalpha_m 0\n"
             "alpha_k 0\nresult_compression 0%\nintial_conditions None\n";
  for (const std::string& dynamics : {modal.str(), newmark.str()}) {
    const std::string input = AxialBar(dynamics, std::string(StepLoad).replace(StepLoad.find("\n1 500"), 6, "\n2 500"));
    const fs::path dir = ScratchDir("strakon_dynamics", "inertia");
    WriteText(dir / "bar.dat", input);
    ASSERT_EQ(RunStrakon(dir, "bar.dat"), 0) << ReadText(dir / "stderr.txt");
    std::vector<double> u, r;
    for (const Block& b : ReadTextResults(dir / "bar.moravel.res")) {
      if (b.name == "Displacements (m)")
        u.push_back(b.rows.at(1).second.at(0));
      if (b.name == "Reactions (N)")
        r.push_back(b.rows.at(0).second.at(0));
    }
    ASSERT_EQ(u.size(), 13u);
    ASSERT_EQ(r.size(), 13u);
    double peak = 0.0;
    for (double v : u)
      peak = std::max(peak, k * std::fabs(v));
    EXPECT_GT(peak, 1.5 * P);
    for (std::size_t s = 0; s < u.size(); ++s)
      EXPECT_NEAR(r[s], -k * u[s] + 0.5 * (P - k * u[s]), 1e-5 * (P + k * std::fabs(u[s])))
          << "step " << s << " " << dynamics;
  }
}

// The axial bar with lumped masses, its support moved by d and its free end
// under a static load P, with no dynamic load of its own: at rest, so every
// written step of a direct integration reports the support force -P, free
// of the lumped support mass the system diagonal holds (a0 m d), also where
// alpha_k scales the system.
TEST(StrakonDynamics, LumpedSupportMovedByAPrescribedDisplacement)
{
  const double P = 1000.0, d = 1e-3;
  for (const char* alphaK : {"alpha_k 0", "alpha_k 0.01"}) {
    SCOPED_TRACE(alphaK);
    const std::string newmark =
        "dynamics_analysis_type Direct_Integration\ndeltat 0.01\ntotal_time 0.03\ngamma 0.5\nbeta 0.25\n"
        "matrix_storage Lumped\ndamping_type Rayleigh_Damping\nalpha_m 0.5\n" +
        std::string(alphaK) + "\nresult_compression 1_step/1_DeltaT\nintial_conditions None\n";
    std::string input = AxialBar(newmark,
                                 "nodal_point_loads\n2 1000 0 0 0 0 0\nend\ndynamic_loads\n"
                                 "dynamics_nodal_point_loads\n2 0 0 0 0 0 0 function=armonic freq=0 "
                                 "phi=1.5707963267948966 ti=0 tf=1000\nend\nend\n");
    input.replace(input.find("1 111111 0 0 0"), 14, "1 111111 0.001 0 0");
    const fs::path dir = ScratchDir("strakon_dynamics", "moved_support");
    WriteText(dir / "bar.dat", input);
    ASSERT_EQ(RunStrakon(dir, "bar.dat"), 0) << ReadText(dir / "stderr.txt");
    int written = 0;
    for (const Block& b : ReadTextResults(dir / "bar.moravel.res")) {
      if (b.name == "Displacements (m)") {
        EXPECT_NEAR(b.rows.at(0).second.at(0), d, 1e-12) << b.step;
        EXPECT_NEAR(b.rows.at(1).second.at(0), d + P / (2e11 * 0.01), 1e-12) << b.step;
      }
      if (b.name != "Reactions (N)")
        continue;
      ++written;
      EXPECT_NEAR(b.rows.at(0).second.at(0), -P, 1e-6 * P) << b.step;
    }
    EXPECT_EQ(written, 4);
  }
}

// Case 1's static displacement u0 = P/k starts the run (Comb._Load_1) and
// decays with 5 % modal damping: u = exp(-xi w t) (u0 cos wd t +
// xi w u0 / wd sin wd t); the spring reports -k u.
TEST(StrakonDynamics, DampedFreeVibrationFromCaseOne)
{
  const fs::path dir = ScratchDir("strakon_dynamics", "initial");
  const double h = 0.01, w = 20.0, xi = 0.05, u0 = 0.5, wd = w * std::sqrt(1.0 - xi * xi);
  std::string dynamics = Modal("Lumped", h, 60 * h, "1_step/4_DeltaT");
  dynamics.replace(dynamics.find("damping_ratio 0"), 15, "damping_ratio 0.05");
  dynamics.replace(dynamics.find("intial_conditions None"), 22, "intial_conditions Comb._Load_1");
  WriteText(dir / "initial.dat", Oscillator(dynamics, "nodal_point_loads\n1 500 0 0 0 0 0\nend\n"));
  ASSERT_EQ(RunStrakon(dir, "initial.dat"), 0) << ReadText(dir / "stderr.txt");
  int written = 0;
  for (const Block& b : ReadTextResults(dir / "initial.moravel.res")) {
    if (b.name != "Reactions (N)" || b.analysis != "Dynamic")
      continue;
    ++written;
    const double t = b.step;
    const double u = std::exp(-xi * w * t) * (u0 * std::cos(wd * t) + xi * w * u0 / wd * std::sin(wd * t));
    EXPECT_NEAR(b.rows.at(0).second.at(0), -1000.0 * u, 1e-5 * 1000.0 * u0) << t;
  }
  EXPECT_EQ(written, 16);
}

// A two-storey shear frame (massless columns, floor masses) under a
// harmonic top load from rest, undamped: the modal history with both modes
// and Newmark with w2 h = 0.05 agree within 1 % of the peak top sway.
TEST(StrakonDynamics, ModalAndNewmarkAgreeOnAFrame)
{
  const std::string frame =
      "WriteAsciiResults\nmesh dimension 3 elemtype linear nnode 2\ncoordinates\n1 0 0 0\n2 0 0 3\n3 0 0 6\n"
      "end coordinates\nelements\n1 1 2 1\n2 2 3 1\nend elements\n"
      "materials\n1 E=2e11 G=8e10 A=0.01 Iy=1e-5 Iz=1e-5 J=2e-5 Weight=0\nend materials\n"
      "constraints\n1 111111 0 0 0 0 0 0\n2 011111 0 0 0 0 0 0\n3 011111 0 0 0 0 0 0\nend constraints\n"
      "nodal_point_mass\n2 1000 1000 1000 0 0 0\n3 1000 1000 1000 0 0 0\nend\n"
      "dynamic_loads\ndynamics_nodal_point_loads\n3 1000 0 0 0 0 0 function=armonic freq=30 phi=0 ti=0 tf=100\n"
      "end\nend\n";
  const double h = 0.001, total = 0.5;
  std::ostringstream modal, newmark;
  modal << "dynamics_analysis_type Modal_Analysis\nnumber_of_modes 2\ndeltat " << h << "\ntotal_time " << total
        << "\nmatrix_storage Lumped\ndamping_type Modal_Damping\ndamping_ratio 0\n"
           "result_compression 1_step/4_DeltaT\nintial_conditions None\n";
  newmark << "dynamics_analysis_type Direct_Integration\ndeltat " << h << "\ntotal_time " << total
          << "\ngamma 0.5\nbeta 0.25\nmatrix_storage Lumped\ndamping_type Rayleigh_Damping\nalpha_m 0\nalpha_k "
             "0\nresult_compression 75%\nintial_conditions None\n";
  std::vector<std::vector<double>> top;
  for (const std::string& dynamics : {modal.str(), newmark.str()}) {
    const fs::path dir = ScratchDir("strakon_dynamics", "frame");
    WriteText(dir / "frame.dat", "problem type 3d\nanalysis_type Dynamic\n" + dynamics + frame);
    ASSERT_EQ(RunStrakon(dir, "frame.dat"), 0) << ReadText(dir / "stderr.txt");
    top.emplace_back();
    for (const Block& b : ReadTextResults(dir / "frame.moravel.res"))
      if (b.name == "Displacements (m)")
        top.back().push_back(b.rows.at(2).second.at(0));
  }
  ASSERT_EQ(top[0].size(), top[1].size());
  double peak = 0.0, worst = 0.0;
  for (std::size_t s = 0; s < top[0].size(); ++s) {
    peak = std::max(peak, std::fabs(top[0][s]));
    worst = std::max(worst, std::fabs(top[0][s] - top[1][s]));
  }
  EXPECT_GT(peak, 0.0);
  EXPECT_LT(worst, 0.01 * peak);
}

// The hinged beam example with a point mass m at the hinge B and no other
// mass (B's rotations, the hinge's freed rotation and the whole span BC
// without mass) under a step load P there: BC carries no shear, so B moves
// as the tip of the cantilever AB, u = P L^3 / (3 E I) (1 - cos w t), w^2 =
// 3 E I / (m L^3). Newmark at h = 0.002 and 0.001 converges to it at second
// order with either mass matrix.
TEST(StrakonDynamics, NewmarkStepLoadAtAMassOnAHinge)
{
  const double us = 0.004, w = std::sqrt(3.0 * 2e6 / (100.0 * 8.0));
  for (const char* storage : {"Lumped", "Consistent"}) {
    SCOPED_TRACE(storage);
    double error[2] = {0.0, 0.0};
    for (int k = 0; k < 2; ++k) {
      const fs::path dir = ScratchDir("strakon_dynamics", "hinge_mass");
      CopyExample(
          "hinge", dir, "hinge.dat",
          {{"analysis_type Static", "analysis_type Dynamic\n" + Newmark(storage, 0.002 / (1 + k), 0.2, "None")},
           {"1 E=2e11 Iy=1e-5 Iz=1e-5 G=8e10 J=2e-5 A=5e-3", "1 E=2e11 Iy=1e-5 Iz=1e-5 G=8e10 J=2e-5 A=5e-3 Weight=0"},
           {"nodal_point_loads",
            "nodal_point_mass\n2 100 100 100 0 0 0\nend\ndynamic_loads\n"
            "dynamics_nodal_point_loads"},
           {"2 0 -3000 0 0 0 0",
            "2 0 -3000 0 0 0 0 function=armonic freq=0 phi=1.5707963267948966 ti=0 "
            "tf=1000\nend"}});
      ASSERT_EQ(RunStrakon(dir, "hinge.dat"), 0) << ReadText(dir / "stderr.txt");
      int written = 0;
      for (const Block& b : ReadTextResults(dir / "hinge.moravel.res")) {
        if (b.name != "Displacements (m)")
          continue;
        ++written;
        error[k] = std::max(error[k], std::fabs(-b.rows.at(1).second.at(1) - us * (1.0 - std::cos(w * b.step))) / us);
      }
      EXPECT_EQ(written, 100 * (1 + k) + 1);
    }
    ExpectSecondOrder(error[0], error[1]);
  }
}

// Stiffness-proportional damping with a consistent mass: the axial bar with
// alpha_k = 2 xi / w (xi = 5 %) under a harmonic load from rest. Newmark
// with w h = 0.05 follows the modal history, whose mode has xi = alpha_k
// w / 2, within 1 % of the peak.
TEST(StrakonDynamics, StiffnessProportionalDamping)
{
  const double k = 2e11 * 0.01, w = std::sqrt(k / (7850.0 * 0.01 / 3.0)), alphaK = 2.0 * 0.05 / w;
  const double h = 0.05 / w, total = 500 * h;
  std::ostringstream modal, newmark;
  for (std::ostringstream* o : {&modal, &newmark})
    o->precision(17);
  modal << "dynamics_analysis_type Modal_Analysis\nnumber_of_modes 1\ndeltat " << h << "\ntotal_time " << total
        << "\nmatrix_storage Consistent\ndamping_type Rayleigh_Damping\nalpha_m 0\nalpha_k " << alphaK
        << "\nresult_compression 1_step/4_DeltaT\nintial_conditions None\n";
  newmark << "dynamics_analysis_type Direct_Integration\ndeltat " << h << "\ntotal_time " << total
          << "\ngamma 0.5\nbeta 0.25\nmatrix_storage Consistent\ndamping_type Rayleigh_Damping\nalpha_m 0\n"
             "alpha_k "
          << alphaK << "\nresult_compression 75%\nintial_conditions None\n";
  std::ostringstream load;
  load.precision(17);
  load << "dynamic_loads\ndynamics_nodal_point_loads\n2 500 0 0 0 0 0 function=armonic freq=" << 0.5 * w
       << " phi=0 ti=0 tf=1000\nend\nend\n";
  std::vector<std::vector<double>> tip;
  for (const std::string& dynamics : {modal.str(), newmark.str()}) {
    const std::string input = AxialBar(dynamics, load.str());
    const fs::path dir = ScratchDir("strakon_dynamics", "rayleigh");
    WriteText(dir / "bar.dat", input);
    ASSERT_EQ(RunStrakon(dir, "bar.dat"), 0) << ReadText(dir / "stderr.txt");
    tip.emplace_back();
    for (const Block& b : ReadTextResults(dir / "bar.moravel.res"))
      if (b.name == "Displacements (m)")
        tip.back().push_back(b.rows.at(1).second.at(0));
  }
  ASSERT_EQ(tip[0].size(), 126u);
  ASSERT_EQ(tip[1].size(), 126u);
  double peak = 0.0, worst = 0.0;
  for (std::size_t s = 0; s < tip[0].size(); ++s) {
    peak = std::max(peak, std::fabs(tip[0][s]));
    worst = std::max(worst, std::fabs(tip[0][s] - tip[1][s]));
  }
  EXPECT_GT(peak, 500.0 / k);
  EXPECT_LT(worst, 0.01 * peak);
}

// The tip's largest values in the written history of one degree (the
// samples that top both neighbours).
std::vector<double> Peaks(const std::vector<double>& u)
{
  std::vector<double> peaks;
  for (std::size_t i = 1; i + 1 < u.size(); ++i)
    if (u[i] > u[i - 1] && u[i] >= u[i + 1])
      peaks.push_back(u[i]);
  return peaks;
}

// Rayleigh damping with lumped masses, both terms applied as with
// consistent ones, by direct integration and by modal superposition: the
// mass of 50 t on a rod of k = 2e7 N/m (examples/strakon/newmark, w = 20
// rad/s) under a step load P = 1e5 N, damped by xi = 5 % through alpha_k
// alone and through both terms, w h = 0.05. Closed form (Chopra 2012):
// logarithmic decrement 2 pi xi / sqrt(1 - xi^2) = 0.31455 of u - P/k, first
// peak P/k (1 + exp(-pi xi / sqrt(1 - xi^2))) = 1.85447 P/k; Newmark's period
// error at this step moves neither by 1e-3. The point mass is the same
// lumped or consistent, so the supports carry the same force -k u - alpha_k
// k v with either storage at every written step.
TEST(StrakonDynamics, LumpedRayleighDampingTakesBothTerms)
{
  const double us = 1e5 / 2e7, xi = 0.05, root = std::sqrt(1.0 - xi * xi);
  const Edits newmark = {{"result_compression 75%", "result_compression 0%"}};
  const Edits modal = {
      {"dynamics_analysis_type Direct_Integration", "dynamics_analysis_type Modal_Analysis\nnumber_of_modes 1"},
      {"gamma 0.5", ""},
      {"beta 0.25", ""},
      {"result_compression 75%", "result_compression 1_step/1_DeltaT"}};
  const struct {
    const char* name;
    const Edits& method;
    const char* alphaM;
    const char* alphaK;  // xi = alpha_m / (2 w) + alpha_k w / 2
  } cases[] = {{"newmark_alpha_k", newmark, "alpha_m 0", "alpha_k 0.005"},
               {"newmark_both", newmark, "alpha_m 1", "alpha_k 0.0025"},
               {"modal_alpha_k", modal, "alpha_m 0", "alpha_k 0.005"},
               {"modal_both", modal, "alpha_m 1", "alpha_k 0.0025"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::vector<double>> tip, support;
    for (const char* storage : {"Lumped", "Consistent"}) {
      const fs::path dir = ScratchDir("strakon_dynamics", std::string("rayleigh_") + c.name + "_" + storage);
      Edits edits = c.method;
      edits.insert({{"total_time 1", "total_time 1.9"},
                    {"matrix_storage Lumped", std::string("matrix_storage ") + storage},
                    {"alpha_m 0", c.alphaM},
                    {"alpha_k 0", c.alphaK},
                    {"2 100000 0 0 0 0 0 function=armonic freq=10 phi=0 ti=0 tf=1000",
                     "2 100000 0 0 0 0 0 function=armonic freq=0 phi=1.5707963267948966 ti=0 tf=1000"}});
      CopyExample("newmark", dir, "rod.dat", edits);
      ASSERT_EQ(RunStrakon(dir, "rod.dat"), 0) << ReadText(dir / "stderr.txt");
      for (const Block& b : ReadTextResults(dir / "rod.moravel.res")) {
        if (b.name == "Displacements (m)")
          tip[storage].push_back(b.rows.at(1).second.at(0));
        if (b.name == "Reactions (N)")
          support[storage].push_back(b.rows.at(0).second.at(0));
      }
    }
    const std::vector<double> peaks = Peaks(tip["Lumped"]);
    ASSERT_GE(peaks.size(), 5u);
    const double decrement = std::log((peaks[0] - us) / (peaks[4] - us)) / 4.0;
    EXPECT_NEAR(decrement, 2.0 * M_PI * xi / root, 0.02 * 2.0 * M_PI * xi / root);
    EXPECT_NEAR(peaks[0] / us, 1.0 + std::exp(-M_PI * xi / root), 1e-3);
    ASSERT_EQ(support["Lumped"].size(), support["Consistent"].size());
    double worst = 0.0;
    for (std::size_t s = 0; s < support["Lumped"].size(); ++s)
      worst = std::max(worst, std::fabs(support["Lumped"][s] - support["Consistent"][s]));
    EXPECT_LT(worst, 1e-6 * 1e5);
  }
}

// The cantilever of examples/strakon/modal (ten beams with their own mass)
// under a step load at its tip, Rayleigh damping for xi = 2 % at its first
// two modes (w1 and w2 of the continuous beam: 1.8751^2 and 4.6941^2 times
// sqrt(E I / (m L^4)); alpha_m = 2 xi w1 w2 / (w1 + w2), alpha_k = 2 xi /
// (w1 + w2)), w2 h = 0.1. The lumped history decays as the consistent one
// does, both at 2 pi xi / sqrt(1 - xi^2) within 2 %: measured from the
// third peak on, when the second mode has faded.
TEST(StrakonDynamics, LumpedCantileverDecaysAsTheConsistentOne)
{
  const double xi = 0.02, scale = std::sqrt(2e11 * 1e-5 / (76930.0 / 9.8 * 5e-3 * 16.0));
  const double w1 = 1.8751 * 1.8751 * scale, w2 = 4.6941 * 4.6941 * scale, h = 0.1 / w2;
  std::ostringstream dynamics;
  dynamics.precision(17);
  dynamics << "dynamics_analysis_type Direct_Integration\ndeltat " << h << "\ntotal_time " << 9.0 * 2.0 * M_PI / w1
           << "\ngamma 0.5\nbeta 0.25";
  std::ostringstream rayleigh;
  rayleigh.precision(17);
  rayleigh << "alpha_m " << 2.0 * xi * w1 * w2 / (w1 + w2) << "\nalpha_k " << 2.0 * xi / (w1 + w2);
  std::map<std::string, double> decrements;
  for (const char* storage : {"Lumped", "Consistent"}) {
    const fs::path dir = ScratchDir("strakon_dynamics", std::string("cantilever_rayleigh_") + storage);
    CopyExample("modal", dir, "modal.dat",
                {{"dynamics_analysis_type Modal_Analysis", dynamics.str()},
                 {"number_of_modes 3", ""},
                 {"deltat 0.001", ""},
                 {"total_time 0.01", ""},
                 {"matrix_storage Consistent", std::string("matrix_storage ") + storage},
                 {"damping_type Modal_Damping", "damping_type Rayleigh_Damping"},
                 {"damping_ratio 0.02", rayleigh.str()},
                 {"result_compression 1_step/1_DeltaT", "result_compression 75%"},
                 {"11 0 0 0 0 0 0",
                  "end\ndynamic_loads\ndynamics_nodal_point_loads\n11 0 1000 0 0 0 0 function=armonic "
                  "freq=0 phi=1.5707963267948966 ti=0 tf=1000\nend\nend\nnodal_point_loads"}});
    ASSERT_EQ(RunStrakon(dir, "modal.dat"), 0) << ReadText(dir / "stderr.txt");
    std::vector<double> tip;
    for (const Block& b : ReadTextResults(dir / "modal.moravel.res"))
      if (b.name == "Displacements (m)")
        tip.push_back(b.rows.at(10).second.at(1));
    const std::vector<double> peaks = Peaks(tip);
    ASSERT_GE(peaks.size(), 9u) << storage;
    const double us = 1000.0 * 8.0 / (3.0 * 2e11 * 1e-5);  // P L^3 / (3 E I)
    decrements[storage] = std::log((peaks[3] - us) / (peaks[8] - us)) / 5.0;
    EXPECT_NEAR(decrements[storage], 2.0 * M_PI * xi / std::sqrt(1.0 - xi * xi), 0.02 * 2.0 * M_PI * xi) << storage;
  }
  EXPECT_NEAR(decrements["Lumped"] / decrements["Consistent"], 1.0, 0.02);
}

// A tetrahedron on three fixed corners whose fourth, free in x, carries a
// point mass under a step load: the smoothed shear stress of every written
// step is G u(t) with u = P/k (1 - cos w t), k = V G.
TEST(StrakonDynamics, TetrahedronStressesFollowTheStep)
{
  const double G = 1e6 / 2.5, k = G / 6.0, P = 10.0, w = std::sqrt(k);
  const fs::path dir = ScratchDir("strakon_dynamics", "tetra");
  std::ostringstream input;
  input.precision(17);
  input << "problem type 3d\nanalysis_type Dynamic\n"
        << Modal("Lumped", 0.2 / w, 2.0 / w, "1_step/1_DeltaT")
        << "WriteAsciiResults\nmesh dimension 3 elemtype Tetrahedra nnode 4\ncoordinates\n"
           "1 0 0 0\n2 1 0 0\n3 0 1 0\n4 0 0 1\nend coordinates\nelements\n1 1 2 3 4 1\nend elements\n"
           "materials\n1 E=1e6 nu=0.25\nend materials\n"
           "constraints\n1 111 0 0 0\n2 111 0 0 0\n3 111 0 0 0\n4 011 0 0 0\nend constraints\n"
           "nodal_point_mass\n4 1 1 1\nend\ndynamic_loads\ndynamics_nodal_point_loads\n"
           "4 10 0 0 function=armonic freq=0 phi=1.5707963267948966 ti=0 tf=1000\nend\nend\n";
  WriteText(dir / "tetra.dat", input.str());
  ASSERT_EQ(RunStrakon(dir, "tetra.dat"), 0) << ReadText(dir / "stderr.txt");
  int written = 0;
  for (const Block& b : ReadTextResults(dir / "tetra.moravel.res")) {
    if (b.name != "Stresses (Pa)")
      continue;
    ++written;
    const double u = P / k * (1.0 - std::cos(w * b.step));
    for (const auto& [node, v] : b.rows)
      EXPECT_NEAR(v.at(5), G * u, 1e-5 * G * P / k) << node << " " << b.step;
  }
  EXPECT_EQ(written, 11);
}

// 0.3 / 0.1 is three steps, not the two of a truncated quotient.
TEST(StrakonDynamics, StepCountIsRounded)
{
  const fs::path dir = ScratchDir("strakon_dynamics", "count");
  WriteText(dir / "count.dat", Oscillator(Modal("Lumped", 0.1, 0.3, "1_step/1_DeltaT"), StepLoad));
  ASSERT_EQ(RunStrakon(dir, "count.dat"), 0);
  int written = 0;
  for (const Block& b : ReadTextResults(dir / "count.moravel.res"))
    written += b.name == "Reactions (N)";
  EXPECT_EQ(written, 4);
}

TEST(StrakonDynamics, RefusedInput)
{
  struct Case {
    const char* name;
    std::string input;
    const char* message;
  };
  const std::string modal = Modal("Lumped", 0.01, 0.1, "1_step/1_DeltaT");
  const auto newmark = [](const std::string& damping) {
    return "dynamics_analysis_type Direct_Integration\ndeltat 0.01\ntotal_time 0.1\ngamma 0.5\nbeta 0.25\n"
           "matrix_storage Lumped\ndamping_type " +
           damping + "\nalpha_m 0\nalpha_k 0\n";
  };
  auto replace = [](std::string s, const std::string& from, const std::string& to) {
    return s.replace(s.find(from), from.size(), to);
  };
  const Case cases[] = {
      {"storage", Oscillator(replace(modal, "Lumped", "Lump"), ""),
       "error: matrix_storage 'Lump' is not one of Lumped, Consistent"},
      {"newmark modal damping", Oscillator(newmark("Modal_Damping"), ""),
       "error: Only Rayleigh_Damping is allowed for direct integration\n"},
      {"newmark unknown damping", Oscillator(newmark("Rayleigh"), ""),
       "error: Only Rayleigh Damping is allowed for Direct Integration.\n"},
      {"deltat", Oscillator(replace(modal, "deltat 0.01", "deltat 0"), ""), "error: deltat must be greater than 0"},
      {"total", Oscillator(replace(modal, "total_time 0.1", "total_time -1"), ""),
       "error: total_time must not be negative (-1)"},
      {"modes", Oscillator(replace(modal, "number_of_modes 1", "number_of_modes 2"), ""),
       "The number of degrees of freedom not constraint is lower that the number of Eigenvalues required"},
      {"missing", "problem type 3d\nanalysis_type Dynamic\nmesh dimension 3\n",
       "can't find word ***dynamics_analysis_type*** in input file"},
      {"passes block", Oscillator("dynamics_analysis_type Modal_Analysis\nnumber_of_modes 1\n", ""),
       "can't find word ***deltat*** in input file\nThe dynamics keywords are read in this order: "
       "dynamics_analysis_type, number_of_modes, deltat, "},
      {"order",
       Oscillator(replace(modal, "dynamics_analysis_type Modal_Analysis\nnumber_of_modes 1\n",
                          "number_of_modes 1\ndynamics_analysis_type Modal_Analysis\n"),
                  ""),
       "can't find word ***number_of_modes*** in input file\nThe dynamics keywords are read in this order: "
       "dynamics_analysis_type, number_of_modes, deltat, total_time, matrix_storage, damping_type, damping_ratio "
       "(Modal_Damping) or alpha_m and alpha_k (Rayleigh_Damping), result_compression, intial_conditions\n"},
      {"spectrum order",
       Oscillator("dynamics_analysis_type Spectrum_Analysis\nnumber_of_modes 1\nmatrix_storage Lumped\n", ""),
       "can't find word ***damping_type*** in input file\nThe dynamics keywords are read in this order: "
       "dynamics_analysis_type, number_of_modes, matrix_storage, damping_type, damping_ratio, "
       "spectrum_analysis_type, "},
      {"type case", Oscillator(replace(modal, "Modal_Analysis", "modal_analysis"), ""),
       "error:Unknown dynamics analysis type 'modal_analysis': it is one of Modal_Analysis, Direct_Integration, "
       "Spectrum_Analysis (letter case counts)\n"},
      {"mass twice", Oscillator(modal, "nodal_point_mass\n1 1 0 0 0 0 0\nend\n"),
       "The node= 1 already has a asign a point mass"},
      {"unknown node", Oscillator(modal, "nodal_point_mass\n7 1 0 0 0 0 0\nend\n"),
       "error: Trying to assign Mass to unknown node"},
      {"mass type", Oscillator(modal, "element_mass\nbeam_mass \n1 1 0 0 0\nend beam_mass\nend element_mass\n"),
       "error: Unknown element mass type"},
      {"table function", Oscillator(modal, replace(StepLoad, "function=armonic", "function=Table tablenum=1")),
       "error: a time function names table 1, which the input does not give"},
      {"short table", Oscillator(modal, "table\ntablename=t nregistros=1\n0 1\nend table\n"),
       "error: table t needs nregistros of at least 2 (1)"},
  };
  for (const Case& c : cases) {
    const fs::path dir = ScratchDir("strakon_dynamics", std::string("refused_") + c.name);
    WriteText(dir / "in.dat", c.input);
    EXPECT_EQ(RunStrakon(dir, "in.dat"), 2) << c.name;
    EXPECT_NE(ReadText(dir / "stderr.txt").find(c.message), std::string::npos)
        << c.name << ": " << ReadText(dir / "stderr.txt");
  }
}

// A result_compression or intial_conditions value that is not listed keeps
// the default, with a warning in the warning file and on standard error:
// the results are those of the default written out.
TEST(StrakonDynamics, UnlistedValuesWarnAndKeepTheDefault)
{
  const std::string modal = Modal("Lumped", 0.01, 0.05, "1_step/1_DeltaT");
  struct Case {
    const char* name;
    const char* from;
    const char* to;
    const char* warning;
  } cases[] = {
      {"compression", "result_compression 1_step/1_DeltaT", "result_compression 1_step/5_DeltaT",
       "WARNING: result_compression '1_step/5_DeltaT' is not one of 1_step/1_DeltaT, 1_step/2_DeltaT, "
       "1_step/3_DeltaT, 1_step/4_DeltaT: ignored, 1_step/1_DeltaT is kept\n"},
      {"initial", "intial_conditions None", "intial_conditions none",
       "WARNING: intial_conditions 'none' is not one of None, Comb._Load_1: ignored, None is kept\n"},
  };
  const fs::path plain = ScratchDir("strakon_dynamics", "listed");
  WriteText(plain / "in.dat", Oscillator(modal, StepLoad));
  ASSERT_EQ(RunStrakon(plain, "-a in.dat"), 0) << ReadText(plain / "stderr.txt");
  EXPECT_EQ(ReadText(plain / "in.war"), "");
  for (const Case& c : cases) {
    std::string dynamics = modal;
    dynamics.replace(dynamics.find(c.from), std::string(c.from).size(), c.to);
    const fs::path dir = ScratchDir("strakon_dynamics", std::string("unlisted_") + c.name);
    WriteText(dir / "in.dat", Oscillator(dynamics, StepLoad));
    ASSERT_EQ(RunStrakon(dir, "-a in.dat"), 0) << ReadText(dir / "stderr.txt");
    EXPECT_EQ(ReadText(dir / "in.war"), c.warning) << c.name;
    EXPECT_NE(ReadText(dir / "stderr.txt").find(c.warning), std::string::npos) << c.name;
    EXPECT_EQ(ReadText(dir / "in.moravel.res"), ReadText(plain / "in.moravel.res")) << c.name;
  }
}

// Separators ":" and "=" read as blanks; CR-LF mass lines read too.
TEST(StrakonDynamics, SeparatorsAndLineEnds)
{
  const fs::path dir = ScratchDir("strakon_dynamics", "separators");
  std::string dynamics = Modal("Lumped", 0.01, 0.02, "1_step/1_DeltaT");
  for (const char* k : {"number_of_modes", "deltat", "matrix_storage"})
    dynamics.replace(dynamics.find(k), std::string(k).size(), std::string(k) + " =");
  dynamics.replace(dynamics.find("total_time"), 10, "total_time:");
  std::string input = Oscillator(dynamics, "");
  input.replace(input.find("1 2.5 0 0 0 0 0\n"), 16, "1 2.5 0 0 0 0 0\r\n");
  WriteText(dir / "sep.dat", input);
  ASSERT_EQ(RunStrakon(dir, "-i info.txt sep.dat"), 0) << ReadText(dir / "stderr.txt");
  const std::vector<double> f = Frequencies(dir / "info.txt");
  ASSERT_EQ(f.size(), 1u);
  EXPECT_NEAR(f[0], 20.0 / (2.0 * M_PI), 1e-6);
}

}  // namespace
