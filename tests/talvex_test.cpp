// talvex on three wave cuts written with the panel library's matrix writer:
// the workbook read back in process, converted by LibreOffice when present,
// the program's own directory as default, and the failures.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "panel/matrix/matriz.h"
#include "panel/matrix/mfichero.h"
#include "platform/workbook/xlsxpeek.h"
#include "tests/e2erun.h"

namespace {

using namespace e2e;
namespace peek = platform::xlsxpeek;

// Each test runs the built talvex as a separate process in its own scratch directory, on input
// files that the fixture generates from the small formulas below. The same formulas then give the
// expected cell values, so inputs and checks cannot drift apart. Captured output goes to the
// parent of the run directory, where the checks read it back. The tests cover the workbook's
// sheets, charts and formulas, its conversion to CSV, the choice of input directory, and what is
// left on disk after a killed or failed run.
constexpr int kStations = 250;
constexpr double kLength = 100.0;
constexpr double kBeam = 10.0;
const char* const kWorkbook = "Longitudinal_wave_cuts.xlsx";
// Kept as text because the exact digits appear in file names, sheet names, labels and formulas;
// std::stod gives the number where one is needed.
const std::array<const char*, 3> kFractions = {"0.5665", "1.0587", "1.5508"};

double X(int k)
{
  // Stations count from 1, so X runs from 0 at k = 1 to 99.6 at k = 250, just short of kLength.
  return 0.4 * (k - 1);
}

double Z(int k)
{
  return 0.1 * std::sin(2.0 * M_PI * X(k) / 17.0);
}

// As the matrix file holds it: six decimals.
double Written(double v)
{
  // Checks with a tolerance of 1e-12 need this: rounding shifts Z by up to 5e-7, which is still
  // 5e-9 after division by the length of 100.
  return std::round(v * 1e6) / 1e6;
}

std::string CutFile(int i)
{
  // The index runs from 0 to 2; index 0 gives long_cut_0.5665B.dat.
  return std::string("long_cut_") + kFractions[i] + "B.dat";
}

// The three cuts as ondrix writes them, and the particulars.
void WriteInputs(const fs::path& dir)
{
  // The matrix is indexed from 1 in both directions. One matrix serves all three cuts, since each
  // pass overwrites every element, and it is released once after the last write.
  panel::MATRIZ cut = panel::MCREA(3, kStations);
  for (int i = 0; i < 3; ++i) {
    for (int k = 1; k <= kStations; ++k) {
      cut.m[1][k] = X(k);
      // The lateral position is the same at all stations of a cut: 1.0587 times the beam of 10
      // gives -10.587 for the second one.
      cut.m[2][k] = -std::stod(kFractions[i]) * kBeam;
      cut.m[3][k] = Z(k);
    }
    panel::MESCRIBE(cut, (dir / CutFile(i)).c_str());
  }
  panel::MLIBERA(cut);
  // The length and beam are literals here and must agree with kLength and kBeam, which the checks
  // use.
  WriteText(dir / "pre-1.txt",
            "Length(m):         100\nBeam(m):           10\nDraft(m):          6.25\nSpeed(knots):      10\n");
}

int Talvex(const fs::path& dir, const std::string& arguments)
{
  // The arguments go to the shell as they stand, so a caller quotes a path itself, and an unquoted
  // "a b" arrives as two arguments. The redirections are relative to dir and put both outputs
  // beside it, not among the inputs.
  return RunIn(dir, std::string(BIN_DIR) + "/talvex " + arguments + " </dev/null 2>../stderr.txt >../stdout.txt");
}

std::string Stderr(const fs::path& dir)
{
  // Holds the output of the latest run only, as each run overwrites the file.
  return ReadText(dir.parent_path() / "stderr.txt");
}

class TalvexTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The extra "run" level leaves the parent free for captured output, CSV files and the
    // LibreOffice profile. The test's name keeps the directories of different tests apart.
    dir_ = ScratchDir("talvex", info->name()) / "run";
    fs::create_directories(dir_);
    WriteInputs(dir_);
  }

  fs::path dir_;
};

TEST_F(TalvexTest, WorkbookHoldsTheChartsAndTheDataSheets)
{
  ASSERT_EQ(Talvex(dir_, "'" + dir_.string() + "'"), 0) << Stderr(dir_);
  EXPECT_EQ(Stderr(dir_), "");
  EXPECT_EQ(ReadText(dir_.parent_path() / "stdout.txt"), "");
  const auto entries = peek::Entries((dir_ / kWorkbook).string());
  ASSERT_FALSE(entries.empty());

  const auto sheets = peek::Sheets(entries);
  // Three charts come first, then their three data sheets, so chart i belongs to data sheet 3 + i.
  ASSERT_EQ(sheets.size(), 6u);
  EXPECT_EQ(peek::ActiveSheet(entries), 0);
  for (int i = 0; i < 3; ++i) {
    const std::string fraction = kFractions[i];
    const std::string name = "long_cut_" + fraction + "B";
    EXPECT_EQ(sheets[i].name, "Graph " + std::to_string(i + 1));
    EXPECT_EQ(sheets[3 + i].name, name);

    const std::string chart = peek::ChartOf(entries, sheets[i]);
    SCOPED_TRACE(sheets[i].name);
    EXPECT_EQ(peek::Tags(chart, "c:scatterChart").size(), 1u);
    EXPECT_NE(chart.find("<c:scatterStyle val=\"smoothMarker\"/>"), std::string::npos);
    const auto series = peek::Texts(chart, "c:ser");
    ASSERT_EQ(series.size(), 1u);
    EXPECT_NE(series[0].find("<c:smooth val=\"1\"/>"), std::string::npos);
    EXPECT_NE(series[0].find("<c:symbol val=\"none\"/>"), std::string::npos);
    // Six heading rows precede the data, so station k stands in row 6 + k and the 250 stations
    // fill rows 7 to 256.
    EXPECT_EQ(peek::Texts(series[0], "c:f"),
              (std::vector<std::string>{"'" + name + "'!$E$7:$E$256", "'" + name + "'!$F$7:$F$256"}));
    const auto seriesName = peek::Texts(series[0], "c:tx");
    // The first chart's series is expected to have no name, while the others carry one such as
    // "CORTE A 1.0587B".
    EXPECT_EQ(seriesName.empty() ? "" : peek::Texts(seriesName[0], "c:v").at(0),
              i == 0 ? "" : "CORTE A " + fraction + "B");
    EXPECT_EQ(peek::Texts(chart, "a:t"), std::vector<std::string>{"LONGITUDINAL CUT AT " + fraction + "B"});
    EXPECT_TRUE(peek::Tags(chart, "c:legend").empty());
    EXPECT_TRUE(peek::Tags(chart, "c:dLbls").empty());
    EXPECT_EQ(peek::Tags(chart, "c:valAx").size(), 2u);

    const peek::Sheet& data = sheets[3 + i];
    SCOPED_TRACE(data.name);
    EXPECT_EQ(peek::CellAt(entries, data, "A5").value, "--------------------------------");
    EXPECT_EQ(peek::CellAt(entries, data, "E1").value, "Length (m)=");
    EXPECT_EQ(std::stod(peek::CellAt(entries, data, "F1").value), kLength);
    EXPECT_EQ(peek::CellAt(entries, data, "E2").value, "Beam (m)=");
    EXPECT_EQ(std::stod(peek::CellAt(entries, data, "F2").value), kBeam);
    EXPECT_EQ(peek::CellAt(entries, data, "E3").value, fraction + (i == 0 ? "B (m)=" : "B="));
    const peek::CellContent f3 = peek::CellAt(entries, data, "F3");
    // Both the formula and its stored value are checked, so the workbook must hold the results
    // without being recalculated first; for the first cut that is 0.5665 * 10 = 5.665.
    EXPECT_EQ(f3.formula, fraction + "*$F$2");
    EXPECT_NEAR(std::stod(f3.value), std::stod(fraction) * kBeam, 1e-12);
    EXPECT_EQ(peek::CellAt(entries, data, "E6").value, "1-X/L");
    const peek::CellContent f6 = peek::CellAt(entries, data, "F6");
    EXPECT_EQ(f6.value, "Z/L");
    EXPECT_TRUE(peek::AlignsRight(entries, f6.style));
    const peek::CellContent e7 = peek::CellAt(entries, data, "E7");
    EXPECT_EQ(e7.formula, "1-B7/$F$1");
    EXPECT_NEAR(std::stod(e7.value), 1.0 - X(1) / kLength, 1e-12);
    EXPECT_TRUE(peek::AlignsRight(entries, e7.style));
    // The last station shows that the formulas reach the end of the data with the right row
    // number.
    const peek::CellContent f256 = peek::CellAt(entries, data, "F256");
    EXPECT_EQ(f256.formula, "D256/$F$1");
    EXPECT_NEAR(std::stod(f256.value), Written(Z(kStations)) / kLength, 1e-12);
    EXPECT_EQ(std::stod(peek::CellAt(entries, data, "A256").value), kStations);
  }
}

// Rows of a CSV file split at the commas (the test's values hold none).
std::vector<std::vector<std::string>> Csv(const fs::path& file)
{
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(ReadText(file));
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> fields;
    std::istringstream f(line);
    // An empty field after a trailing comma is not returned, so a row may come out shorter than
    // the sheet is wide.
    for (std::string x; std::getline(f, x, ',');)
      fields.push_back(x);
    rows.push_back(fields);
  }
  return rows;
}

double Number(const std::vector<std::vector<std::string>>& rows, int row, char column)
{
  const auto& fields = rows.at(row - 1);
  const std::size_t c = static_cast<std::size_t>(column - 'A');
  // The row counts from 1, as in the sheet. A column past the end of the row gives NAN, which
  // fails any EXPECT_EQ or EXPECT_NEAR instead of reading out of range.
  return c < fields.size() ? std::stod(fields[c]) : NAN;
}

TEST_F(TalvexTest, LibreOfficeReadsTheWorkbook)
{
  if (std::system("command -v soffice >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "soffice absent: install libreoffice-calc-nogui to convert the workbook";
  ASSERT_EQ(Talvex(dir_, "'" + dir_.string() + "'"), 0) << Stderr(dir_);
  const fs::path out = dir_.parent_path() / "csv";
  // A profile of its own keeps the conversion independent of the user's settings and of a
  // LibreOffice already running.
  const std::string profile = "file://" + (dir_.parent_path() / "lo").string();
  ASSERT_EQ(RunIn(dir_, "soffice -env:UserInstallation=" + profile +
                            " --headless --convert-to "
                            "'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1' "
                            "--outdir '" +
                            out.string() + "' " + kWorkbook + " >../soffice.txt 2>&1"),
            0)
      << ReadText(dir_.parent_path() / "soffice.txt");
  for (int g = 1; g <= 3; ++g)
    EXPECT_TRUE(fs::exists(out / ("Longitudinal_wave_cuts-Graph " + std::to_string(g) + ".csv"))) << g;
  // The conversion writes one CSV file per sheet, named after the workbook and the sheet.
  for (int i = 0; i < 3; ++i) {
    const fs::path file = out / (std::string("Longitudinal_wave_cuts-long_cut_") + kFractions[i] + "B.csv");
    SCOPED_TRACE(file.string());
    const auto rows = Csv(file);
    ASSERT_EQ(rows.size(), 256u);
    EXPECT_EQ(Number(rows, 1, 'F'), kLength);
    EXPECT_EQ(Number(rows, 2, 'F'), kBeam);
    EXPECT_NEAR(Number(rows, 3, 'F'), std::stod(kFractions[i]) * kBeam, 1e-9);
    for (int k = 1; k <= kStations; ++k) {
      EXPECT_NEAR(Number(rows, 6 + k, 'E'), 1.0 - X(k) / kLength, 1e-9) << k;
      // Z(k) is not rounded here, so the tolerance has to exceed the 5e-9 that the six decimals of
      // the input can cause.
      EXPECT_NEAR(Number(rows, 6 + k, 'F'), Z(k) / kLength, 1e-8) << k;
    }
  }
}

TEST_F(TalvexTest, DefaultsToTheProgramDirectory)
{
  // The program is copied next to the inputs but started from the parent without an argument, so
  // its own directory and the current one differ and the workbook's place tells which was used.
  fs::copy_file(fs::path(BIN_DIR) / "talvex", dir_ / "talvex");
  ASSERT_EQ(RunIn(dir_.parent_path(), "run/talvex </dev/null 2>stderr.txt"), 0) << Stderr(dir_);
  EXPECT_TRUE(fs::exists(dir_ / kWorkbook));
  EXPECT_FALSE(fs::exists(dir_.parent_path() / kWorkbook));
}

TEST_F(TalvexTest, ReadsTheLowerCaseSpellingWhenAlone)
{
  // Renaming leaves no upper-case file to fall back on; the sheet name must still end in a capital
  // B.
  fs::rename(dir_ / CutFile(1), dir_ / "long_cut_1.0587b.dat");
  ASSERT_EQ(Talvex(dir_, "."), 0) << Stderr(dir_);
  const auto entries = peek::Entries((dir_ / kWorkbook).string());
  ASSERT_FALSE(entries.empty());
  const auto sheets = peek::Sheets(entries);
  ASSERT_EQ(sheets.size(), 6u);
  EXPECT_EQ(sheets[4].name, "long_cut_1.0587B");
  EXPECT_EQ(std::stod(peek::CellAt(entries, sheets[4], "C7").value), -10.587);
}

// A run killed while it writes the workbook leaves the earlier one and its
// own temporary; the next run removes that temporary and writes the whole
// workbook.
TEST_F(TalvexTest, TheNextRunRemovesTheTemporaryOfAKilledOne)
{
  WriteText(dir_ / kWorkbook, "older workbook");
  EXPECT_NE(RunIn(dir_, KillWrite(kWorkbook, 100) + BIN_DIR + "/talvex . </dev/null 2>../stderr.txt >../stdout.txt"),
            0);
  // Without a leftover temporary here, the check after the second run would prove nothing.
  ASSERT_EQ(Temporaries(dir_ / kWorkbook).size(), 1u);
  EXPECT_EQ(ReadText(dir_ / kWorkbook), "older workbook");
  ASSERT_EQ(Talvex(dir_, "."), 0) << Stderr(dir_);
  EXPECT_TRUE(Temporaries(dir_ / kWorkbook).empty());
  EXPECT_FALSE(peek::Entries((dir_ / kWorkbook).string()).empty());
}

TEST_F(TalvexTest, FailuresWriteOneLineAndKeepTheOldWorkbook)
{
  const std::string d = dir_.string();
  // Each damage function changes the inputs just before its run. The message is compared whole, so
  // extra output fails too. In the bad station case "12 abc" is the fourth line of the file, hence
  // the number in the message.
  const struct {
    const char* what;
    std::function<void()> damage;
    std::string arguments;
    int code;
    std::string message;
  } cases[] = {
      {"missing cut", [&] { fs::remove(dir_ / CutFile(1)); }, "'" + d + "'", 1,
       "talvex: cannot open '" + d + "/long_cut_1.0587B.dat'\n"},
      {"zero length", [&] { WriteText(dir_ / "pre-1.txt", "Length(m):         0\nBeam(m):           10\n"); },
       "'" + d + "'", 1, "talvex: cannot read the length and the beam from '" + d + "/pre-1.txt'\n"},
      {"bad station", [&] { WriteText(dir_ / CutFile(2), "\n--------------------------------\n\n12 abc"); },
       "'" + d + "'", 1, "talvex: '" + d + "/long_cut_1.5508B.dat' is not a wave-cut file (line 4)\n"},
      {"two arguments", [] {}, "a b", 2, "usage: talvex [directory]\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Restores what the previous case removed or overwrote, so each case fails for its own reason
    // only.
    WriteInputs(dir_);
    WriteText(dir_ / kWorkbook, "older workbook");
    c.damage();
    EXPECT_EQ(Talvex(dir_, c.arguments), c.code);
    EXPECT_EQ(Stderr(dir_), c.message);
    EXPECT_EQ(ReadText(dir_ / kWorkbook), "older workbook");
  }
  // Without an older workbook none is left behind either.
  fs::remove(dir_ / kWorkbook);
  // The last case damaged nothing, so this missing cut is the only cause of the failure.
  fs::remove(dir_ / CutFile(1));
  EXPECT_EQ(Talvex(dir_, "."), 1);
  EXPECT_FALSE(fs::exists(dir_ / kWorkbook));
}

}  // namespace
