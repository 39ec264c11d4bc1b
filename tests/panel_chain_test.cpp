// The panel chain panelprep -> panelsolver -> panelpost -> ondrix on a small
// Wigley hull, and the input errors of the three later programs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "panel/matrix/mfichero.h"
#include "panel/tools/wigley.h"
#include "tests/e2erun.h"

namespace {

using namespace e2e;

const char* const kArguments = " - datos.dat X.dat Vinfinit.dat Xflot.dat PANELES.dat resultados.dat ''";
const std::string kHeader = "\n--------------------------------\n";

// The small Wigley hull of panel/tools/wigley.h: 10 x 3 hull panels, a
// free surface of 12 x 6 panels from x = -150 to 100, 18.3 knots.
constexpr int kHullX = 10, kHullZ = 3, kFsX = 12, kFsY = 6;
constexpr double kLength = 100.0;

void WriteWigley(const fs::path& dir)
{
  panel::ESCRIBE_WIGLEY(dir, panel::Wigley{});
}

int RunProgram(const fs::path& dir, const std::string& command)
{
  return RunIn(dir, std::string(BIN_DIR) + "/" + command + " </dev/null 2>stderr.txt >stdout.txt");
}

// Lines of a text matrix file after its header, each split at the tabs.
std::vector<std::vector<std::string>> Lines(const fs::path& file)
{
  const std::string text = ReadText(file);
  EXPECT_EQ(text.substr(0, kHeader.size()), kHeader) << file;
  std::vector<std::vector<std::string>> r;
  std::istringstream s(text.substr(kHeader.size()));
  std::string l;
  std::getline(s, l);  // the empty line after the header
  while (std::getline(s, l)) {
    std::vector<std::string> fields;
    std::istringstream c(l);
    for (std::string x; std::getline(c, x, '\t');)
      fields.push_back(x);
    r.push_back(fields);
  }
  return r;
}

// Banner lines of out.out in order: every non-empty line but the progress.
std::vector<std::string> Banners(const std::string& out)
{
  std::vector<std::string> r;
  std::istringstream s(out);
  for (std::string l; std::getline(s, l);) {
    if (!l.empty() && l.find("Per Cent") == std::string::npos)
      r.push_back(l);
  }
  return r;
}

class PanelChain : public ::testing::Test {
 protected:
  static void SetUpTestSuite()
  {
    dir_ = ScratchDir("panel_chain", "wigley");
    WriteWigley(dir_);
    ASSERT_EQ(RunProgram(dir_, "panelprep"), 0);
    panel::IMATRIZ data = panel::MICREA(20, 1);
    panel::MILEE(data, (dir_ / "datos.dat").c_str());
    for (int i = 1; i <= 20; ++i)
      d_[i] = data.m[i][1];
    panel::MILIBERA(data);
    prepPanels_ = ReadText(dir_ / "PANELES.dat");
    solverStatus_ = RunProgram(dir_, std::string("panelsolver") + kArguments);
    postStatus_ = RunProgram(dir_, "panelpost");
    ondrixStatus_ = RunProgram(dir_, "ondrix");
  }

  static fs::path dir_;
  static int d_[21];
  static std::string prepPanels_;
  static int solverStatus_, postStatus_, ondrixStatus_;
};

fs::path PanelChain::dir_;
int PanelChain::d_[21];
std::string PanelChain::prepPanels_;
int PanelChain::solverStatus_ = -1;
int PanelChain::postStatus_ = -1;
int PanelChain::ondrixStatus_ = -1;

TEST_F(PanelChain, SolverLogsTheFiveStages)
{
  ASSERT_EQ(solverStatus_, 0) << ReadText(dir_ / "stderr.txt");
  EXPECT_FALSE(fs::exists(dir_ / "err.err"));
  const std::string out = ReadText(dir_ / "out.out");
  EXPECT_EQ(out.rfind("\n\n1/5\tGEOMETRIC AND MECHANICAL PROPERTIES\n\n2/5\tDOUBLE MODEL CALCULATIONS\n\n"
                      "\t   SOLVE LINEAR SYSTEM\n\n\t\tLU DECOMPOSITION\n",
                      0),
            0u);
  const std::string ending =
      "\n\n******** CFD CALCULATION FINISHED ********\n\n******************************************\n\n";
  ASSERT_GE(out.size(), ending.size());
  EXPECT_EQ(out.substr(out.size() - ending.size()), ending);
  // The LU of the free-surface system and of the multiquadric system appear
  // only when their Jacobi iterations fail.
  std::vector<std::string> e = Banners(out);
  const std::vector<std::string> lu = {"\t\tLU DECOMPOSITION", "\t\tBACK AND FWD SUSTITUTION"};
  for (std::size_t k = 4; k + 1 < e.size();) {
    if (e[k] == lu[0] && e[k + 1] == lu[1]) {
      e.erase(e.begin() + static_cast<long>(k), e.begin() + static_cast<long>(k) + 2);
    } else {
      ++k;
    }
  }
  const std::vector<std::string> expected = {"1/5\tGEOMETRIC AND MECHANICAL PROPERTIES",
                                             "2/5\tDOUBLE MODEL CALCULATIONS",
                                             "\t   SOLVE LINEAR SYSTEM",
                                             lu[0],
                                             lu[1],
                                             "\t\tPANEL INFLUENCE",
                                             "3/5\tFS CALCULATIONS",
                                             "\t\tBS CONDITIONS",
                                             "\t\tFS CONDITION",
                                             "\t   SOLVE LINEAR SYSTEM",
                                             "4/5\tVELOCITY FIELD CALCULATION",
                                             "\t\tPANEL INFLUENCE",
                                             "5/5\tWAVE PATTERN CALCULATION: MULTIQUADRATIC INTERP.",
                                             "******** CFD CALCULATION FINISHED ********",
                                             "******************************************"};
  EXPECT_EQ(e, expected);
}

TEST_F(PanelChain, SolverResultFilesHaveOneLinePerPanelOrNode)
{
  ASSERT_EQ(solverStatus_, 0);
  const int panels = d_[3] + d_[4], nodes = d_[1] + d_[2];
  ASSERT_EQ(panels, 4 * kHullX * kHullZ + 2 * kFsX * kFsY);
  struct ResultFile {
    const char* name;
    int Lines, fields;
  };
  for (const ResultFile& f :
       {ResultFile{"centr_cp.dat", panels, 5}, ResultFile{"perfilv.dat", panels, 4},
        ResultFile{"PANELES.dat", panels, 5}, ResultFile{"XX.dat", nodes, 4}, ResultFile{"mq_a.dat", d_[4] / 2, 2}}) {
    const auto l = Lines(dir_ / f.name);
    ASSERT_EQ(static_cast<int>(l.size()), f.Lines) << f.name;
    for (int i = 0; i < f.Lines; ++i) {
      ASSERT_EQ(static_cast<int>(l[i].size()), f.fields) << f.name << " line " << i + 1;
      EXPECT_EQ(l[i][0], std::to_string(i + 1));
    }
  }
  // Pressure coefficients of the wetted hull stay within the range of a
  // slender hull; free-surface heights are finite and small against L.
  const auto cp = Lines(dir_ / "centr_cp.dat");
  for (int p = 0; p < d_[3]; ++p) {
    const double c = std::stod(cp[p][4]);
    EXPECT_GT(c, -0.5) << p + 1;
    EXPECT_LT(c, 1.0) << p + 1;
  }
  for (int p = d_[3]; p < panels; ++p)
    EXPECT_LT(std::fabs(std::stod(cp[p][3])), 0.05 * kLength) << p + 1;
  // The connectivity is rewritten as panelprep wrote it.
  EXPECT_EQ(ReadText(dir_ / "PANELES.dat"), prepPanels_);
}

TEST_F(PanelChain, PostWritesMeshAndResults)
{
  ASSERT_EQ(postStatus_, 0) << ReadText(dir_ / "stderr.txt");
  const int h = d_[1] / 2, k = d_[3] / 2, points = d_[2] + h, elements = d_[4] + k;
  const std::string mesh = ReadText(dir_ / "dawson.moravel.bon");
  const std::string header = "mallado\nversion 1.0\n\n\n\nnelem npoin\n" + std::to_string(elements) + "\t" +
                             std::to_string(points) + "\t9\ncoordenadas\n";
  EXPECT_EQ(mesh.substr(0, header.size()), header);
  EXPECT_NE(mesh.find("\nconectividades\n"), std::string::npos);
  EXPECT_EQ(std::count(mesh.begin(), mesh.end(), '\n'), 9 + points + elements);

  std::vector<std::string> res;
  std::istringstream s(ReadText(dir_ / "dawson.moravel.res"));
  for (std::string l; std::getline(s, l);)
    res.push_back(l);
  ASSERT_EQ(static_cast<int>(res.size()), 3 * (points + 1));
  EXPECT_EQ(res[0], "Velocities_    1   0.250000   2   1   0");
  EXPECT_EQ(res[points + 1], "Presure__Coef_    1   0.250000   1   1   0");
  EXPECT_EQ(res[2 * (points + 1)], "Wave_Pattern_    1   0.250000   1   1   0");
  EXPECT_EQ(res[points + 1 + h + 1],
            std::string(4 - std::to_string(h + 1).size(), ' ') + std::to_string(h + 1) + "\t0");
  EXPECT_EQ(res[2 * (points + 1) + 1], "   1\t0");
}

// The first x of a cut: the free surface from -150 to 100 gives
// Lc = 250 x 0.998 and x1 = -150 + 0.001 Lc.
TEST_F(PanelChain, OndrixWritesThreeCutsAndItsTimes)
{
  ASSERT_EQ(ondrixStatus_, 0) << ReadText(dir_ / "stderr.txt");
  const double x1 = -150.0 + 0.001 * 250.0 * 0.998;
  const double step = 250.0 * 0.998 / 249.0;
  struct Cut {
    const char* file;
    double y;
  };
  for (const Cut& c : {Cut{"long_cut_0.5665B.dat", -5.665}, Cut{"long_cut_1.0587B.dat", -10.587},
                       Cut{"long_cut_1.5508B.dat", -15.508}}) {
    const auto l = Lines(dir_ / c.file);
    ASSERT_EQ(l.size(), 250u) << c.file;
    EXPECT_NEAR(std::stod(l[0][1]), x1, 5e-7);
    EXPECT_NEAR(std::stod(l[249][1]), x1 + 249 * step, 1e-5);
    for (const auto& fields : l) {
      ASSERT_EQ(fields.size(), 4u);
      EXPECT_NEAR(std::stod(fields[2]), c.y, 5e-7);
      EXPECT_TRUE(std::isfinite(std::stod(fields[3])));
    }
  }
  // mq_a.dat from panelsolver was reused: no coefficients computed.
  EXPECT_FALSE(fs::exists(dir_ / "jacobi.kk"));
  const std::string timing = ReadText(dir_ / "tiempo.txt");
  EXPECT_EQ(timing.find("MQ_COEFS"), std::string::npos);
  // The timer starts with the run also when the coefficients are reused.
  const std::string record = "\n Funcion Velocidades y elevaciones en FS\n Tiempo 0 hr. 0 min. ";
  std::size_t records = 0;
  for (std::size_t p = 0; (p = timing.find(record, p)) != std::string::npos; ++p)
    ++records;
  EXPECT_EQ(records, 3u);
}

// Without mq_a.dat, or with fewer values than centres, ondrix computes the
// coefficients itself; its cuts agree with those from panelsolver's.
TEST_F(PanelChain, OndrixComputesMissingOrShortCoefficients)
{
  ASSERT_EQ(ondrixStatus_, 0);
  const auto reference = Lines(dir_ / "long_cut_1.0587B.dat");
  const auto mq = ReadText(dir_ / "mq_a.dat");
  for (const std::string& variant : {std::string("missing"), std::string("short")}) {
    const fs::path dir = ScratchDir("panel_chain", "ondrix_" + variant);
    for (const char* f : {"datos.dat", "resultados.dat", "XX.dat", "centr_cp.dat"})
      fs::copy_file(dir_ / f, dir / f);
    if (variant == "short")
      std::ofstream(dir / "mq_a.dat") << mq.substr(0, mq.find("\n10\t"));
    ASSERT_EQ(RunProgram(dir, "ondrix"), 0) << variant << ReadText(dir / "stderr.txt");
    EXPECT_NE(ReadText(dir / "jacobi.kk").find("CONVERGE="), std::string::npos);
    EXPECT_EQ(Lines(dir / "mq_a.dat").size(), static_cast<std::size_t>(d_[4] / 2));
    EXPECT_NE(ReadText(dir / "tiempo.txt").find("\n Funcion MQ_COEFS\n Tiempo "), std::string::npos);
    const auto l = Lines(dir / "long_cut_1.0587B.dat");
    ASSERT_EQ(l.size(), 250u);
    for (std::size_t k = 0; k < l.size(); ++k) {
      EXPECT_NEAR(std::stod(l[k][3]), std::stod(reference[k][3]), 2e-3) << variant << " station " << k + 1;
    }
  }
}

// A text matrix file written by hand: one line per row of `rows`.
void WriteMatrix(const fs::path& file, const std::vector<std::vector<double>>& rows, bool integers = false)
{
  std::string t = kHeader;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    t += "\n" + std::to_string(i + 1) + "\t";
    for (double v : rows[i]) {
      char x[64];
      if (integers) {
        std::snprintf(x, sizeof x, "%d\t", static_cast<int>(v));
      } else {
        std::snprintf(x, sizeof x, "%f\t", v);
      }
      t += x;
    }
  }
  std::ofstream(file, std::ios::binary) << t;
}

// panelpost on a hand-made model of 2 hull points and 2 free-surface points:
// node velocities are the means over the panel corners that use them, a node
// of no panel keeps (0, 0, 0) and Cp = 1, heights are divided by L.
TEST(PanelpostByHand, AveragesVelocitiesAndWritesBothFiles)
{
  const fs::path dir = ScratchDir("panel_chain", "post_by_hand");
  // d1 = 4 (h = 2), d2 = 2, d3 = 2 (k = 1), d4 = 2: 6 nodes, 4 panels.
  WriteMatrix(dir / "datos.dat",
              {{4}, {2}, {2}, {2}, {0}, {0}, {0}, {0}, {0}, {0}, {1}, {0}, {0}, {1}, {0}, {0}, {0}, {0}, {0}, {0}},
              true);
  WriteMatrix(dir / "XX.dat", {{1, 2, -3}, {4, 5, -6}, {1, 2, 3}, {4, 5, 6}, {10, 20, 0.12}, {1000, -20, -0.6}});
  WriteMatrix(dir / "PANELES.dat", {{1, 3, 4, 1}, {1, 3, 4, 3}, {5, 6, 6, 5}, {5, 5, 5, 6}}, true);
  WriteMatrix(dir / "perfilv.dat", {{1, 0, 0}, {3, 0, 0}, {0, 2, 0}, {0, 4, 1}});
  WriteMatrix(dir / "Vinfinit.dat", {{-2}, {0}, {0}});
  std::vector<std::vector<double>> particulars(35, {0.0});
  particulars[0] = {120.0};
  WriteMatrix(dir / "resultados.dat", particulars);
  ASSERT_EQ(RunProgram(dir, "panelpost"), 0) << ReadText(dir / "stderr.txt");
  EXPECT_FALSE(fs::exists(dir / "err.err"));
  EXPECT_EQ(ReadText(dir / "dawson.moravel.bon"),
            "mallado\nversion 1.0\n\n\n\nnelem npoin\n3\t4\t9\ncoordenadas\n"
            "   1\t1.000000\t2.000000\t-3.000000\n"
            "   2\t4.000000\t5.000000\t-6.000000\n"
            "   3\t10.000000\t20.000000\t0.120000\n"
            "   4\t1000.000000\t-20.000000\t-0.600000\n"
            "conectividades\n"
            "   1\t1\t3\t4\t1\t1\n"
            "   2\t3\t4\t4\t3\t2\n"
            "   3\t3\t3\t3\t4\t2\n");
  // Node 1: (1 + 1 + 3) / 3 in x, Cp = 1 - (5/3)^2 / 4 = 11/36. Node 5:
  // (2 (0, 2, 0) + 3 (0, 4, 1)) / 5; node 6: (2 (0, 2, 0) + (0, 4, 1)) / 3.
  EXPECT_EQ(ReadText(dir / "dawson.moravel.res"),
            "Velocities_    1   0.250000   2   1   0\n"
            "   1\t1.666667\t0.000000\t0.000000\n"
            "   2\t0.000000\t0.000000\t0.000000\n"
            "   3\t0.000000\t3.200000\t0.600000\n"
            "   4\t0.000000\t2.666667\t0.333333\n"
            "Presure__Coef_    1   0.250000   1   1   0\n"
            "   1\t0.305556\n"
            "   2\t1.000000\n"
            "   3\t0\n"
            "   4\t0\n"
            "Wave_Pattern_    1   0.250000   1   1   0\n"
            "   1\t0\n"
            "   2\t0\n"
            "   3\t0.001000\n"
            "   4\t-0.005000\n");

  // A result file that cannot be written ends through the matrix library's
  // exit and leaves no result file.
  EXPECT_EQ(RunIn(dir, FullDisk("dawson.moravel.res") + BIN_DIR + "/panelpost </dev/null 2>stderr.txt >stdout.txt"), 1);
  EXPECT_NE(ReadText(dir / "stderr.txt")
                .find("\n no poder escribir dawson.moravel.res (No space left on device)\n...salimos al sistema...\n"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "dawson.moravel.res"));
}

// ondrix with a single multiquadric centre: the surface is a sqrt(r^2 + 1)
// with the coefficient a read from mq_a.dat, or a = the centre's height
// (the 1 x 1 system) when the coefficients are computed.
TEST(OndrixByHand, CutsOfASingleCentreSurface)
{
  // Symmetric case: d4 = 2 free-surface panels give n = 1 centre; the free
  // surface spans x = -100 .. 300 and the beam is 32.26.
  const double xc = 5.0, yc = -20.0, zc = 0.75;
  struct Case {
    const char* name;
    bool withMq;
    double a;
  };
  for (const Case& c : {Case{"coefficients read", true, 2.0}, Case{"coefficients computed", false, zc}}) {
    SCOPED_TRACE(c.name);
    const fs::path dir = ScratchDir("panel_chain", std::string("ondrix_by_hand_") + (c.withMq ? "with" : "without"));
    WriteMatrix(dir / "datos.dat",
                {{2}, {2}, {4}, {2}, {0}, {0}, {0}, {0}, {0}, {0}, {1}, {0}, {0}, {1}, {0}, {0}, {0}, {0}, {0}, {0}},
                true);
    WriteMatrix(dir / "resultados.dat", {{100.0}, {32.26}, {4.0}});
    WriteMatrix(dir / "XX.dat", {{0, 1, 0}, {0, 1, 0}, {300, -10, 0}, {-100, -10, 0}});
    WriteMatrix(dir / "centr_cp.dat",
                {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {xc, yc, zc, 0}, {7, 7, 7, 0}});
    if (c.withMq)
      WriteMatrix(dir / "mq_a.dat", {{c.a}});
    ASSERT_EQ(RunProgram(dir, "ondrix"), 0) << ReadText(dir / "stderr.txt");
    EXPECT_EQ(fs::exists(dir / "jacobi.kk"), !c.withMq);
    if (!c.withMq) {
      EXPECT_EQ(ReadText(dir / "jacobi.kk"), "iter=1\t residuo=0.000000\nCONVERGE=1\n");
      EXPECT_EQ(ReadText(dir / "mq_a.dat"), kHeader + "\n1\t0.750000\t");
    }
    const std::string timing = ReadText(dir / "tiempo.txt");
    EXPECT_EQ(timing.find("\n Funcion MQ_COEFS\n Tiempo 0 hr. 0 min. ") == 0, !c.withMq);
    const double Lc = 400.0 * 0.998, step = Lc / 249.0;
    const double y[3] = {-18.27529, -34.153662, -50.028808};
    const char* const files[3] = {"long_cut_0.5665B.dat", "long_cut_1.0587B.dat", "long_cut_1.5508B.dat"};
    std::string values;  // one "%f\n" per station on the error stream
    for (int j = 0; j < 3; ++j) {
      const auto l = Lines(dir / files[j]);
      ASSERT_EQ(l.size(), 250u);
      EXPECT_EQ(l[0][1], "-99.600800");
      for (int k = 0; k < 250; ++k) {
        const double x = -100.0 + 0.001 * Lc + k * step;
        EXPECT_NEAR(std::stod(l[k][1]), x, 1e-6) << k;
        EXPECT_NEAR(std::stod(l[k][2]), y[j], 1e-6);
        const double z = c.a * std::sqrt((x - xc) * (x - xc) + (y[j] - yc) * (y[j] - yc) + 1.0);
        EXPECT_NEAR(std::stod(l[k][3]), z, 1e-6) << k;
        values += l[k][3] + "\n";
      }
    }
    EXPECT_NE(ReadText(dir / "stderr.txt").find(values), std::string::npos);
    std::size_t records = 0;
    for (std::size_t p = 0;
         (p = timing.find("\n Funcion Velocidades y elevaciones en FS\n Tiempo ", p)) != std::string::npos; ++p) {
      ++records;
    }
    EXPECT_EQ(records, 3u);

    // A timing file that cannot be opened stops the run before the first cut is written.
    for (const char* f : {"tiempo.txt", "long_cut_0.5665B.dat", "long_cut_1.0587B.dat", "long_cut_1.5508B.dat"}) {
      fs::remove(dir / f);
    }
    fs::create_directory(dir / "tiempo.txt");
    EXPECT_EQ(RunProgram(dir, "ondrix"), 1);
    const std::string err = ReadText(dir / "stderr.txt");
    const std::string ending = "\n No puedo abrir 'tiempo.txt'\n";
    ASSERT_GE(err.size(), ending.size());
    EXPECT_EQ(err.substr(err.size() - ending.size()), ending);
    EXPECT_FALSE(fs::exists(dir / "long_cut_0.5665B.dat"));
  }
}

TEST(PanelChainErrors, SolverReportsTheFirstMissingInput)
{
  const char* const inputs[6] = {"datos.dat", "X.dat", "Vinfinit.dat", "Xflot.dat", "PANELES.dat", "resultados.dat"};
  const char* const messages[6] = {
      "\nCould not open file: datos.dat\n\n",        "\nCould not open file: X.dat.dat\n\n",
      "\nCould not open file: Vinfinit.dat.dat\n\n", "\nCould not open file: Xflot.dat.dat\n\n",
      "\nCould not open file: Paneles.dat.dat\n\n",  "\nCould not open file: resultados.dat.dat\n\n"};
  for (int missing = 0; missing < 6; ++missing) {
    const fs::path dir = ScratchDir("panel_chain", "missing_" + std::to_string(missing));
    for (int k = 0; k < 6; ++k) {
      if (k != missing)
        std::ofstream(dir / inputs[k]) << "\n";
    }
    // A refused run keeps its message in err.err and exits 1.
    ASSERT_EQ(RunProgram(dir, std::string("panelsolver") + kArguments), 1) << inputs[missing];
    EXPECT_EQ(ReadText(dir / "err.err"), messages[missing]);
    EXPECT_TRUE(fs::exists(dir / "out.out"));
    EXPECT_EQ(ReadText(dir / "out.out"), "");
  }
}

TEST(PanelChainErrors, PostReportsMissingResults)
{
  const fs::path dir = ScratchDir("panel_chain", "post_without_xx");
  ASSERT_EQ(RunProgram(dir, "panelpost"), 1);
  EXPECT_EQ(ReadText(dir / "err.err"), "\nCould not open file: XX.dat\n\n");
  EXPECT_FALSE(fs::exists(dir / "dawson.moravel.bon"));
}

// A truncated input ends through the framed error exit before any result
// file is written.
TEST(PanelChainErrors, CorruptedMatrixFilesStopEveryProgram)
{
  const fs::path dir = ScratchDir("panel_chain", "corrupt");
  WriteWigley(dir);
  ASSERT_EQ(RunProgram(dir, "panelprep"), 0);
  const std::string X = ReadText(dir / "X.dat");
  std::ofstream(dir / "X.dat") << X.substr(0, X.size() / 2);
  EXPECT_EQ(RunProgram(dir, std::string("panelsolver") + kArguments), 1);
  const std::string err = ReadText(dir / "stderr.txt");
  EXPECT_NE(err.find("Error en la ejecuci\xa2n por ..."), std::string::npos);
  EXPECT_NE(err.find("X.dat"), std::string::npos);
  for (const char* f : {"centr_cp.dat", "perfilv.dat", "XX.dat", "mq_a.dat"})
    EXPECT_FALSE(fs::exists(dir / f)) << f;

  // panelpost and ondrix on a truncated XX.dat.
  std::ofstream(dir / "XX.dat") << X.substr(0, X.size() / 3);
  std::ofstream(dir / "perfilv.dat") << kHeader;
  std::ofstream(dir / "centr_cp.dat") << kHeader;
  EXPECT_EQ(RunProgram(dir, "panelpost"), 1);
  EXPECT_NE(ReadText(dir / "stderr.txt").find("...salimos al sistema..."), std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "dawson.moravel.bon"));
  EXPECT_FALSE(fs::exists(dir / "dawson.moravel.res"));
  EXPECT_EQ(RunProgram(dir, "ondrix"), 1);
  EXPECT_FALSE(fs::exists(dir / "long_cut_0.5665B.dat"));
}

// The prefix is prepended to every file panelsolver writes; the free stream
// is always read from "Vinfinit.dat" in the working directory.
TEST(PanelChainErrors, SolverWritesUnderItsPrefixAndReadsVinfinitFromTheWorkingDirectory)
{
  const fs::path dir = ScratchDir("panel_chain", "prefix");
  WriteWigley(dir);
  ASSERT_EQ(RunProgram(dir, "panelprep"), 0);
  fs::create_directory(dir / "res");
  const std::string command =
      "panelsolver - datos.dat X.dat res/Vinfinit.dat Xflot.dat PANELES.dat resultados.dat res/";
  fs::copy_file(dir / "Vinfinit.dat", dir / "res" / "Vinfinit.dat");
  ASSERT_EQ(RunProgram(dir, command), 0) << ReadText(dir / "stderr.txt");
  for (const char* f : {"out.out", "centr_cp.dat", "perfilv.dat", "XX.dat", "mq_a.dat", "PANELES.dat"}) {
    EXPECT_TRUE(fs::exists(dir / "res" / f)) << f;
  }
  EXPECT_FALSE(fs::exists(dir / "out.out"));
  EXPECT_FALSE(fs::exists(dir / "XX.dat"));

  fs::remove(dir / "Vinfinit.dat");
  fs::remove_all(dir / "res");
  fs::create_directory(dir / "res");
  fs::copy_file(dir / "Xflot.dat", dir / "res" / "Vinfinit.dat");
  EXPECT_EQ(RunProgram(dir, command), 1);
  EXPECT_NE(ReadText(dir / "stderr.txt").find("\n no poder abrir Vinfinit.dat\n...salimos al sistema...\n"),
            std::string::npos);
  EXPECT_EQ(ReadText(dir / "res" / "out.out"), "\n\n1/5\tGEOMETRIC AND MECHANICAL PROPERTIES\n\n");
  EXPECT_FALSE(fs::exists(dir / "res" / "err.err"));
}

// Only the symmetric case runs: a free stream with a y component, or a model
// of symmetry type 2 (two-sided), stops right after the banner of stage 1.
TEST(PanelChainErrors, SolverStopsOnANonSymmetricCase)
{
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> change;
    const char* message;
  };
  const Case cases[] = {
      {"free stream across the centre plane",
       [](const fs::path& dir) {
         WriteMatrix(dir / "Vinfinit.dat", {{-5.0}, {0.1}, {0.0}});
       },
       "SOLO FUNCIONA CON SIMETRIA."},
      {"two-sided model",
       [](const fs::path& dir) {
         panel::IMATRIZ data = panel::MICREA(20, 1);
         panel::MILEE(data, (dir / "datos.dat").c_str());
         data.m[14][1] = 2;
         panel::MIESCRIBE(data, (dir / "datos.dat").c_str());
         panel::MILIBERA(data);
       },
       "NO ESTA PREPARADO PARA FLUJOS NO SIMETRICOS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = ScratchDir("panel_chain", "symmetry");
    WriteWigley(dir);
    ASSERT_EQ(RunProgram(dir, "panelprep"), 0);
    c.change(dir);
    EXPECT_EQ(RunProgram(dir, std::string("panelsolver") + kArguments), 1);
    EXPECT_NE(ReadText(dir / "stderr.txt").find("\n" + std::string(c.message) + "\n...salimos al sistema...\n"),
              std::string::npos);
    EXPECT_EQ(ReadText(dir / "out.out"), "\n\n1/5\tGEOMETRIC AND MECHANICAL PROPERTIES\n\n");
    EXPECT_FALSE(fs::exists(dir / "centr_cp.dat"));
  }
}

// Two chains in one directory: while another chain's program holds the
// directory's lock, every program of the chain stops at once with the lock's
// message and leaves the files as they were; with the lock released the
// chain runs, and the lock file goes with the run.
TEST(PanelChainErrors, ASecondChainInTheDirectoryStops)
{
  const fs::path dir = ScratchDir("panel_chain", "lock");
  WriteWigley(dir);
  ASSERT_EQ(RunProgram(dir, "panelprep"), 0);
  EXPECT_FALSE(fs::exists(dir / "panel.lock"));
  const std::string model = ReadText(dir / "X.dat");
  const int held = open((dir / "panel.lock").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_GE(held, 0);
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  for (const std::string& program : {std::string("panelprep"), std::string("panelsolver") + kArguments,
                                     std::string("panelpost"), std::string("ondrix")}) {
    EXPECT_EQ(RunProgram(dir, program), 1) << program;
    EXPECT_EQ(ReadText(dir / "stderr.txt"),
              "\n\n-------------------------------\nError en la ejecuci\xa2n por ...\n"
              " otra cadena de paneles trabaja en este directorio (panel.lock)\n"
              "...salimos al sistema...\n-------------------------------")
        << program;
    EXPECT_EQ(ReadText(dir / "X.dat"), model) << program;
    EXPECT_FALSE(fs::exists(dir / "out.out")) << program;
    EXPECT_FALSE(fs::exists(dir / "err.err")) << program;
  }
  close(held);
  EXPECT_EQ(RunProgram(dir, "panelprep"), 0) << ReadText(dir / "stderr.txt");
  EXPECT_FALSE(fs::exists(dir / "panel.lock"));
}

TEST(PanelChainErrors, SolverNeedsItsEightArguments)
{
  const fs::path dir = ScratchDir("panel_chain", "arguments");
  EXPECT_EQ(RunProgram(dir, "panelsolver datos.dat"), 1);
  EXPECT_NE(ReadText(dir / "stderr.txt").find("uso: panelsolver"), std::string::npos);
}

// Physics of the bundled case (100 m Wigley hull at 18.3 knots, Froude number
// 0.3): behind the stern the first cut shows the transverse waves of the
// Kelvin pattern, whose length is 2 pi U^2 / g. The spacing of the two crests
// nearest the stern must be within 10 % of it; a wrong sign or factor in the
// free-surface condition changes it far more.
TEST(PanelChainPhysics, TransverseWavelengthBehindTheStern)
{
  const fs::path dir = ScratchDir("panel_chain", "bundled_wigley");
  for (const char* f : {"pre.txt", "pre-1.txt"})
    fs::copy_file(fs::path(EXAMPLES_DIR) / "panel" / "wigley" / f, dir / f, fs::copy_options::overwrite_existing);
  ASSERT_EQ(RunProgram(dir, "panelprep"), 0) << ReadText(dir / "stderr.txt");
  ASSERT_EQ(RunProgram(dir, std::string("panelsolver") + kArguments), 0) << ReadText(dir / "stderr.txt");
  ASSERT_EQ(RunProgram(dir, "panelpost"), 0) << ReadText(dir / "stderr.txt");
  ASSERT_EQ(RunProgram(dir, "ondrix"), 0) << ReadText(dir / "stderr.txt");
  std::vector<double> x, z;
  for (const auto& fields : Lines(dir / "long_cut_0.5665B.dat")) {
    ASSERT_EQ(fields.size(), 4u);
    x.push_back(std::stod(fields[1]));
    z.push_back(std::stod(fields[3]));
  }
  // Crests behind the stern (x < -L/2), the nearest to the stern first.
  std::vector<double> crests;
  for (std::size_t i = x.size() - 2; i >= 1; --i)
    if (x[i] < -0.5 * kLength && z[i] > z[i - 1] && z[i] >= z[i + 1])
      crests.push_back(x[i]);
  ASSERT_GE(crests.size(), 2u);
  const double U = 18.3 * 1852.0 / 3600.0;
  const double lambda = 2.0 * M_PI * U * U / 9.81;
  EXPECT_NEAR(crests[0] - crests[1], lambda, 0.1 * lambda);
}

// The bundled Wigley cases are the hull generator's output, byte for byte.
TEST(PanelChainExamples, WigleyGeneratorWritesTheBundledCases)
{
  const fs::path dir = ScratchDir("panel_chain", "generator");
  const std::string wigley = std::string(HARNESS_DIR) + "/wigley";
  for (const auto& [example, options] :
       {std::pair{"wigley", "--speed 18.3 --ppw 20"}, std::pair{"wigley-coarse", "--speed 10 --density 1"}}) {
    SCOPED_TRACE(example);
    ASSERT_EQ(RunIn(dir, wigley + " " + options + " --out " + example + " 2>stderr.txt"), 0);
    for (const char* f : {"pre.txt", "pre-1.txt"})
      EXPECT_EQ(ReadText(dir / example / f), ReadText(fs::path(EXAMPLES_DIR) / "panel" / example / f)) << f;
  }
  EXPECT_EQ(RunIn(dir, wigley + " --ppw -3 2>stderr.txt"), 2);
  EXPECT_NE(ReadText(dir / "stderr.txt").find("--ppw needs a positive number"), std::string::npos);
}

}  // namespace
