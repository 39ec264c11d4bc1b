// strakon -c, the design run: the bundled beam designed end to end, its
// results file, report and images; the runs on standard input and from a
// subdirectory; several problems in one input; the reading errors.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "ground/base/outputfile.h"
#include "strakon/concrete/concretedesign.h"
#include "strakon/concrete/report/commitrecord.h"
#include "strakon/concrete/report/report_testing.h"
#include "tests/e2erun.h"

namespace {

using namespace e2e;

constexpr const char* Python = "/usr/bin/python3";

int RunDesign(const fs::path& dir, const std::string& arguments)
{
  return RunIn(dir, "'" + std::string(BIN_DIR) + "/strakon' -c " + arguments + " >stdout.txt 2>stderr.txt");
}

const fs::path Examples = fs::path(EXAMPLES_DIR) / "strakon" / "concrete";

// The bundled beam with lines replaced (by their first word or words) and
// lines added before "enddata".
std::string Beam(const std::vector<std::pair<std::string, std::string>>& edits = {}, const std::string& added = "")
{
  std::istringstream in(ReadText(Examples / "beam.dat"));
  std::string out;
  for (std::string line; std::getline(in, line);) {
    for (const auto& [prefix, replacement] : edits) {
      if (line.rfind(prefix, 0) == 0) {
        line = replacement;
        break;
      }
    }
    if (line == "enddata")
      out += added;
    if (!line.empty())
      out += line + "\n";
  }
  return out;
}

// The bottom layout of a "Section" text decoded on the beam's section.
struct DecodedSection {
  strakon::ConcreteDesign design;
  strakon::ConcreteSection& s = design.sections[0];

  explicit DecodedSection(const std::string& text)
  {
    design.covering = 0.035;
    design.separation = 0.02;
    design.longitudinalDiameters = {12, 16, 20, 25};
    s.Init(1, 4, 2, &design, 3.0, 0.30, 0.50);
    s.ReadDescription(text);
    s.ComputeMechanicalCovers();
  }
};

class ConcreteRun : public ::testing::Test {
 protected:
  void SetUp() override
  {
    dir = ScratchDir("concrete", ::testing::UnitTest::GetInstance()->current_test_info()->name());
    WriteText(dir / "beam.dat", Beam());
  }
  fs::path dir;
};

TEST_F(ConcreteRun, BeamResultsReportAndImages)
{
  ASSERT_EQ(RunDesign(dir, "beam.dat"), 0) << ReadText(dir / "stderr.txt");
  const std::vector<std::string> res = Lines(ReadText(dir / "beam.res"));
  ASSERT_EQ(res.size(), 15u) << ReadText(dir / "beam.res");
  EXPECT_EQ(res[0], "NumSections=3");
  for (int i = 0; i < 3; ++i) {
    const std::string sec = "SEC " + std::to_string(i + 1) + ": CS ";
    EXPECT_EQ(res[1 + 3 * i].rfind(sec + "MinLongitudinal ", 0), 0u) << res[1 + 3 * i];
    EXPECT_EQ(res[2 + 3 * i].rfind(sec + "Longitudinal ", 0), 0u) << res[2 + 3 * i];
    EXPECT_EQ(res[3 + 3 * i].rfind(sec + "Fisuration ", 0), 0u) << res[3 + 3 * i];
  }
  EXPECT_EQ(res[10].rfind("CS Transversal ", 0), 0u);
  ASSERT_EQ(res[11].rfind("CS Global ", 0), 0u);
  const std::string global = res[11].substr(10);
  EXPECT_TRUE(global == ">10.0" || std::stod(global) >= 1.00) << global;
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(res[12 + i].rfind("Section" + std::to_string(i + 1) + " ", 0), 0u) << res[12 + i];

  // By hand: the bottom bars of Section1 with the rectangular block, top
  // bars ignored, carry the largest moment 30 kN/m x 6^2/8 = 135 kN m.
  DecodedSection mid(res[12].substr(9));
  const double fcd = 25e6 / 1.5, fyd = 500e6 / 1.15;
  const double As = mid.s.AsBot, d = 0.50 - mid.s.bottomCover;
  const double x = As * fyd / (0.68 * fcd * 0.30);
  EXPECT_GE(As * fyd * (d - 0.4 * x), 135e3);
  for (int i = 1; i < 3; ++i)
    DecodedSection(res[12 + i].substr(9));

  const std::string html = ReadText(dir / "beam.html");
  const std::string head =
      "<html>\n<head>\n<title>Dimensionamiento seccional de las barras</title>\n</head>\n<body "
      "bgcolor=\"#FFFFFF\">\n";
  EXPECT_EQ(html.substr(0, head.size()), head);
  EXPECT_EQ(html.substr(html.size() - 16), "</body>\n</html>\n");
  EXPECT_NE(html.find("<h2>Elemento 1 Viga de prueba\n</h2>\n"), std::string::npos);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_NE(html.find("<h2>Comprobaci&oacute;n secci&oacute;n " + std::to_string(i) + "</h2>"), std::string::npos);
    const fs::path image = dir / "timages" / ("iterdiagr" + std::to_string(i) + ".jpg");
    EXPECT_EQ(strakon::JpegSize(image.string()), std::make_pair(420, 300)) << image;
  }
}

// A run killed while it writes its results leaves the earlier run's results,
// report and drawing as they were, its own files only under temporary names;
// the next run removes those and renames its complete set into place.
TEST_F(ConcreteRun, KilledDuringResultsWriteKeepsTheEarlierSet)
{
  ASSERT_EQ(RunDesign(dir, "beam.dat"), 0) << ReadText(dir / "stderr.txt");
  const std::string res = ReadText(dir / "beam.res");
  const std::vector<std::string> set = {"beam.res", "beam.html", "tmp_concrete.dxf", "timages/iterdiagr1.jpg"};
  for (const std::string& name : set)
    WriteText(dir / name, "earlier\n");
  const std::string hook = KillWrite(".beam.res.", res.size() / 2);
  EXPECT_NE(RunIn(dir, hook + "'" + BIN_DIR + "/strakon' -c beam.dat >stdout.txt 2>stderr.txt"), 0);
  for (const std::string& name : set) {
    EXPECT_EQ(ReadText(dir / name), "earlier\n") << name;
    EXPECT_EQ(Temporaries(dir / name).size(), 1u) << name;
  }
  ASSERT_EQ(Temporaries(dir / "beam.res").size(), 1u);
  EXPECT_EQ(fs::file_size(Temporaries(dir / "beam.res")[0]), res.size() / 2);

  ASSERT_EQ(RunDesign(dir, "beam.dat"), 0) << ReadText(dir / "stderr.txt");
  EXPECT_EQ(ReadText(dir / "beam.res"), res);
  for (const std::string& name : set) {
    EXPECT_NE(ReadText(dir / name), "earlier\n") << name;
    EXPECT_TRUE(Temporaries(dir / name).empty()) << name;
  }
}

// The files of the directory below it (a folder as "<folder>"), without the
// input and the captured output of the run.
std::map<std::string, std::string> Outputs(const fs::path& dir)
{
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    const std::string name = fs::relative(entry.path(), dir).string();
    if (name != "beam.dat" && name != "stdout.txt" && name != "stderr.txt")
      files[name] = entry.is_directory() ? "<folder>" : ReadText(entry.path());
  }
  return files;
}

// The outputs of the folder's design as the next run finds them once it
// has done what it does first: the commit a killed run recorded finished or
// undone, the temporaries of killed runs swept. Lock files and the input
// left out.
std::map<std::string, std::string> SetFoundByTheNextRun(const fs::path& dir)
{
  EXPECT_EQ(strakon::FinishRecordedCommit((dir / "tmp_concrete.commit").string()), "");
  for (const fs::path& folder : {dir, dir / "timages"})
    fluvane::RemoveStaleTemporariesIn(folder.string());
  std::map<std::string, std::string> files = Outputs(dir);
  for (const char* lock : {"beam.lock", "tmp_concrete.lock", "my\\beam.lock"})
    files.erase(lock);
  return files;
}

// The design of the input name (with a sh-quoted name) in the folder killed
// at each rename of its commit in turn (the write hook stops it there), on a
// file system with hard links and on one without (link refused, as on
// vfat), the folder holding the earlier set before each (restored by
// earlier): the next run starts from one whole set, the earlier or the new,
// byte for byte. The run that is not killed ends with the exit code whole.
// Gives the number of kills.
int KillAtEachRename(const fs::path& dir, const std::string& input, int whole, const std::function<void()>& earlier,
                     const std::map<std::string, std::string>& earlierSet,
                     const std::map<std::string, std::string>& newSet)
{
  int kills = 0;
  for (const bool hardLinks : {true, false}) {
    int finished = 0;
    for (int rename = 1; finished == 0; ++rename) {
      SCOPED_TRACE(std::string(hardLinks ? "with" : "without") + " hard links, killed at rename " +
                   std::to_string(rename));
      EXPECT_LT(rename, 200);
      if (rename >= 200)
        break;
      earlier();
      const int code = RunIn(
          dir, KillAtRename(rename, hardLinks) + "'" + BIN_DIR + "/strakon' -c " + input + " >stdout.txt 2>stderr.txt");
      finished = code == whole ? 1 : 0;
      kills += 1 - finished;
      const std::map<std::string, std::string> found = SetFoundByTheNextRun(dir);
      EXPECT_TRUE(found == earlierSet || found == newSet) << code;
      EXPECT_TRUE(finished == 0 || found == newSet);
    }
  }
  return kills;
}

// A design killed at each rename of its commit, with and without hard
// links: the next run starts from one whole set.
TEST_F(ConcreteRun, KilledAtAnyRenameLeavesOneWholeSet)
{
  const std::string wider = Beam({{"widthY", "widthY 0.40"}});
  const fs::path fresh = ScratchDir("concrete", "killed_at_rename_new");
  WriteText(fresh / "beam.dat", wider);
  ASSERT_EQ(RunDesign(fresh, "beam.dat"), 0) << ReadText(fresh / "stderr.txt");
  const std::map<std::string, std::string> newSet = SetFoundByTheNextRun(fresh);
  ASSERT_EQ(RunDesign(dir, "beam.dat"), 0) << ReadText(dir / "stderr.txt");
  const std::map<std::string, std::string> earlierSet = SetFoundByTheNextRun(dir);
  ASSERT_NE(newSet, earlierSet);
  const auto earlier = [&] {
    WriteText(dir / "beam.dat", Beam());
    ASSERT_EQ(RunDesign(dir, "beam.dat"), 0) << ReadText(dir / "stderr.txt");
    WriteText(dir / "beam.dat", wider);
  };
  EXPECT_GT(KillAtEachRename(dir, "beam.dat", 0, earlier, earlierSet, newSet), 0);
}

// A name with a backslash, an ordinary character of a file name here: the
// results and report stand in the working folder, where the set's lock and
// record go too, while the images and drawing go to the folder before the
// backslash. Without that folder the report stops with its own message, its
// set whole however the run is killed; with it, the design is refused
// before it touches anything (its set would span two folders).
TEST_F(ConcreteRun, ABackslashNameGivesOneWholeSetOrARefusal)
{
  const std::string input = "'my\\beam.dat'";
  WriteText(dir / "my\\beam.dat", Beam());
  EXPECT_EQ(RunDesign(dir, input), 2);
  EXPECT_EQ(ReadText(dir / "stderr.txt"), "");
  EXPECT_NE(ReadText(dir / "my\\beam.html").find("<h1>Problemas creando el directorio 'timages'</h1>"),
            std::string::npos);
  const std::map<std::string, std::string> newSet = SetFoundByTheNextRun(dir);
  EXPECT_EQ(newSet.size(), 3u);  // the input, the results and the report, nothing beside them
  std::map<std::string, std::string> earlierSet = newSet;
  for (const char* name : {"my\\beam.html", "my\\beam.res"})
    earlierSet[name] = "earlier\n";
  const auto earlier = [&] {
    for (const auto& [name, text] : earlierSet)
      WriteText(dir / name, text);
  };
  EXPECT_GT(KillAtEachRename(dir, input, 2, earlier, earlierSet, newSet), 0);

  fs::create_directory(dir / "my");
  earlier();
  const std::map<std::string, std::string> before = Outputs(dir);
  EXPECT_EQ(RunDesign(dir, input), 2);
  EXPECT_EQ(ReadText(dir / "stderr.txt"),
            "ERROR!\nerror: the images and drawing of my\\beam.html would lie in my, not in the report's folder: "
            "rename the input (only \"/\" separates the folders of a report, \"\\\" those of its images too)\n");
  EXPECT_EQ(Outputs(dir), before);
}

// Every spelling of the input's folder designs alike: "./beam.dat" and the
// absolute name in the folder, "<folder>/beam.dat" and
// "<folder>/../<folder>/beam.dat" from its parent, each writing the set that
// "beam.dat" writes, in that folder.
TEST_F(ConcreteRun, EverySpellingOfTheFolderDesignsTheSameSet)
{
  ASSERT_EQ(RunDesign(dir, "beam.dat"), 0) << ReadText(dir / "stderr.txt");
  const std::map<std::string, std::string> set = SetFoundByTheNextRun(dir);
  const std::string folder = dir.filename().string();
  const struct {
    fs::path from;
    std::string input;
  } forms[] = {{dir, "./beam.dat"},
               {dir, "'" + (dir / "beam.dat").string() + "'"},
               {dir.parent_path(), folder + "/beam.dat"},
               {dir.parent_path(), folder + "/../" + folder + "/beam.dat"},
               {dir, "beam.dat"}};
  for (const auto& form : forms) {
    SCOPED_TRACE(form.input);
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().filename() != "beam.dat")
        fs::remove_all(entry.path());
    ASSERT_EQ(RunDesign(form.from, form.input), 0) << ReadText(form.from / "stderr.txt");
    EXPECT_EQ(SetFoundByTheNextRun(dir), set);
  }
}

// Two designs in one folder at once (they share its images and drawing): the
// second is refused, naming the lock, and touches nothing.
TEST_F(ConcreteRun, OneDesignAtATimeInAFolder)
{
  ASSERT_EQ(RunDesign(dir, "beam.dat"), 0) << ReadText(dir / "stderr.txt");
  WriteText(dir / "other.dat", Beam({{"widthY", "widthY 0.40"}}));
  std::map<std::string, std::string> earlier = Outputs(dir);
  EXPECT_EQ(RunIn(dir, "flock tmp_concrete.lock '" + std::string(BIN_DIR) +
                           "/strakon' -c other.dat >stdout.txt 2>stderr.txt"),
            2);
  EXPECT_EQ(ReadText(dir / "stderr.txt"),
            "ERROR!\nerror: another design holds the folder of other (tmp_concrete.lock)\n");
  std::map<std::string, std::string> now = Outputs(dir);
  for (auto* files : {&earlier, &now})
    files->erase("tmp_concrete.lock");
  EXPECT_EQ(now, earlier);
}

// A lock the design cannot take stops it as a held one does, naming the
// lock, the earlier set untouched: another user's lock held (root's, in a
// folder open to all, the design run as nobody), another user's lock that
// nobody may read, a folder at its name. Another user's lock that is not
// held is taken and the design runs.
TEST_F(ConcreteRun, ALockThatCannotBeTakenStopsTheDesign)
{
  if (geteuid() != 0)
    GTEST_SKIP() << "another user's lock needs root";
  ASSERT_EQ(RunDesign(dir, "beam.dat"), 0) << ReadText(dir / "stderr.txt");
  WriteText(dir / "other.dat", Beam({{"widthY", "widthY 0.40"}}));
  ASSERT_EQ(RunIn(dir, "chmod -R a+rwX ."), 0);
  const std::string design = "'" + std::string(BIN_DIR) + "/strakon' -c other.dat >stdout.txt 2>stderr.txt";
  const struct {
    const char* plant;  // a shell command run as root
    std::string run;
    std::string told;  // "" for a design that runs
  } table[] = {
      {"true", "flock tmp_concrete.lock " + AsNobody() + design,
       "another design holds the folder of other (tmp_concrete.lock)"},
      {"rm -rf tmp_concrete.lock; (umask 077; touch tmp_concrete.lock)", AsNobody() + design,
       "cannot take the lock tmp_concrete.lock of the folder of other (Permission denied)"},
      {"rm -rf tmp_concrete.lock; mkdir tmp_concrete.lock", design,
       "cannot take the lock tmp_concrete.lock of the folder of other (Is a directory)"},
      {"rm -rf tmp_concrete.lock; touch tmp_concrete.lock", AsNobody() + design, ""},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(c.plant);
    ASSERT_EQ(RunIn(dir, c.plant), 0);
    std::map<std::string, std::string> earlier = Outputs(dir);
    const int code = RunIn(dir, c.run);
    std::map<std::string, std::string> now = Outputs(dir);
    if (c.told.empty()) {
      EXPECT_EQ(code, 0) << ReadText(dir / "stderr.txt");
      EXPECT_NE(now.at("other.res"), "");
      continue;
    }
    EXPECT_EQ(code, 2);
    EXPECT_EQ(ReadText(dir / "stderr.txt"), "ERROR!\nerror: " + c.told + "\n");
    for (auto* files : {&earlier, &now})
      files->erase("tmp_concrete.lock");
    EXPECT_EQ(now, earlier);
  }
}

// A killed design's commit record that the next run cannot use (another
// user's, or of another version): the run stops, naming it and what to do,
// and every file it names, the new files and the earlier ones set aside
// under temporary names, stays as it was.
TEST_F(ConcreteRun, ARecordTheRunCannotUseStopsItAndKeepsItsFiles)
{
  const struct {
    const char* change;  // a shell command run on the record
    const char* reason;
  } table[] = {
      {"chown 65534:65534 tmp_concrete.commit", "another user's file"},
      {"sed -i '1s/.*/strakon output set/' tmp_concrete.commit", "written by another version of strakon"},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(c.reason);
    if (std::string(c.change).starts_with("chown") && geteuid() != 0)
      continue;
    WriteText(dir / "beam.dat", Beam());
    ASSERT_EQ(RunDesign(dir, "beam.dat"), 0) << ReadText(dir / "stderr.txt");
    WriteText(dir / "beam.dat", Beam({{"widthY", "widthY 0.40"}}));
    // Killed with its record written and the earlier results set aside.
    EXPECT_NE(RunIn(dir, KillAtRename(3, false) + "'" + BIN_DIR + "/strakon' -c beam.dat >stdout.txt 2>stderr.txt"), 0);
    ASSERT_TRUE(fs::exists(dir / "tmp_concrete.commit"));
    ASSERT_EQ(RunIn(dir, c.change), 0);
    std::map<std::string, std::string> before = Outputs(dir);
    EXPECT_EQ(RunDesign(dir, "beam.dat"), 2);
    EXPECT_NE(ReadText(dir / "stderr.txt")
                  .find(std::string("error: the commit record tmp_concrete.commit cannot be used (") + c.reason +
                        "); the files it names stay as they are"),
              std::string::npos)
        << ReadText(dir / "stderr.txt");
    std::map<std::string, std::string> after = Outputs(dir);
    for (auto* files : {&before, &after})
      for (const char* lock : {"beam.lock", "tmp_concrete.lock"})
        files->erase(lock);
    EXPECT_EQ(after, before);
    fs::remove(dir / "tmp_concrete.commit");
  }
}

// Forty designs killed anywhere (at each rename of a commit, with and
// without hard links, and in the middle of writing the record, the results,
// the report, the drawing and an image), then one whole run: the whole new
// set and no temporary file of any kind, nor record or lock, beside it.
TEST_F(ConcreteRun, FortyKillsThenAWholeRunLeaveNoTemporary)
{
  std::vector<std::string> hooks;
  for (int rename = 1; rename <= 12; ++rename)
    for (const bool hardLinks : {true, false})
      hooks.push_back(KillAtRename(rename, hardLinks));
  for (const char* name : {".tmp_concrete.commit.", ".beam.res.", ".beam.html.", ".tmp_concrete.dxf."})
    for (const std::size_t after : {1, 20, 400, 3000})
      hooks.push_back(KillWrite(name, after));
  ASSERT_EQ(hooks.size(), 40u);
  int killed = 0;
  for (std::size_t i = 0; i < hooks.size(); ++i) {
    WriteText(dir / "beam.dat", Beam({{"widthY", "widthY 0." + std::to_string(30 + i % 20)}}));
    killed += RunIn(dir, hooks[i] + "'" + BIN_DIR + "/strakon' -c beam.dat >stdout.txt 2>stderr.txt") != 0;
  }
  EXPECT_GE(killed, 30);
  WriteText(dir / "beam.dat", Beam());
  ASSERT_EQ(RunDesign(dir, "beam.dat"), 0) << ReadText(dir / "stderr.txt");
  const fs::path fresh = ScratchDir("concrete", "forty_kills_whole");
  WriteText(fresh / "beam.dat", Beam());
  ASSERT_EQ(RunDesign(fresh, "beam.dat"), 0);
  EXPECT_EQ(Outputs(dir), Outputs(fresh));
}

// A rerun that cannot write one of its outputs (an image whose name a
// folder holds; a report or results on a full disk, also where the run
// stops with its message in them) fails and leaves every output of the
// earlier run as it was, with no temporary file beside them; the message
// that the results could not take goes to standard error.
TEST_F(ConcreteRun, AFailedRerunKeepsEveryEarlierOutput)
{
  const std::string column = Beam(
      {{"ElemUse", "ElemUse Support"}, {"B Axial Force", "B Axial Force 1e5 1e5 1e5 1e5 1e5 1e5 1e5 1e5 1e5 1e5 1e5"}},
      "alpha 1\n");
  const struct {
    std::string input, hook, failed, message;
  } table[] = {
      {Beam({{"widthY", "widthY 0.60"}}), "", "timages/section1.jpg", "error: could not write timages/section1.jpg\n"},
      {Beam({{"widthY", "widthY -0.5"}}), FullDisk("beam.html"), "beam.html", "error: could not write beam.html\n"},
      {column, FullDisk("beam.res"), "beam.res", "error: could not write beam.res\n"},
      {"node 1 0 0 0\n", FullDisk("beam.res"), "beam.res", "Error, header file not correct\n"},
  };
  for (const auto& c : table) {
    fs::remove_all(dir / "timages");
    WriteText(dir / "beam.dat", Beam());
    ASSERT_EQ(RunDesign(dir, "beam.dat"), 0) << ReadText(dir / "stderr.txt");
    if (c.hook.empty()) {
      fs::remove(dir / c.failed);
      fs::create_directory(dir / c.failed);
    }
    const std::map<std::string, std::string> earlier = Outputs(dir);
    WriteText(dir / "beam.dat", c.input);
    EXPECT_EQ(RunIn(dir, c.hook + "'" + BIN_DIR + "/strakon' -c beam.dat >stdout.txt 2>stderr.txt"), 2) << c.failed;
    const std::string stderrText = ReadText(dir / "stderr.txt");
    EXPECT_NE(stderrText.find(c.message), std::string::npos) << stderrText;
    const std::map<std::string, std::string> now = Outputs(dir);
    EXPECT_EQ(now.size(), earlier.size()) << c.failed;
    for (const auto& [name, text] : earlier) {
      const auto it = now.find(name);
      EXPECT_TRUE(it != now.end() && it->second == text) << c.failed << ": " << name;
    }
  }
}

TEST_F(ConcreteRun, GivenSectionIsVerified)
{
  ASSERT_EQ(RunDesign(dir, "beam.dat"), 0);
  const std::vector<std::string> res = Lines(ReadText(dir / "beam.res"));
  ASSERT_EQ(res.size(), 15u);
  const std::string text = res[12].substr(9);
  WriteText(dir / "given.dat", Beam({}, "Section " + text + "\n"));
  ASSERT_EQ(RunDesign(dir, "given.dat"), 0) << ReadText(dir / "stderr.txt");
  const std::string given = ReadText(dir / "given.res");
  EXPECT_EQ(given.find("\nSection"), std::string::npos) << given;
  EXPECT_EQ(given.find("Message"), std::string::npos) << given;
  const std::size_t at = given.find("CS Global ");
  ASSERT_NE(at, std::string::npos);
  const std::string value = Lines(given.substr(at + 10))[0];
  EXPECT_TRUE(value == ">10.0" || std::stod(value) >= 0.99) << given;
}

TEST_F(ConcreteRun, ReportParsesAsHtml)
{
  if (std::system((std::string(Python) + " -c 'import html5lib' 2>/dev/null").c_str()) != 0)
    GTEST_SKIP() << "python3-html5lib is not installed";
  WriteText(dir / "symbols.dat", Beam({}, "SymbolsAsImages\n"));
  for (const char* name : {"beam", "symbols"}) {
    ASSERT_EQ(RunDesign(dir, std::string(name) + ".dat"), 0) << name;
    const fs::path report = dir / (std::string(name) + ".html");
    const std::string html = ReadText(report);
    EXPECT_EQ(html.find("ERROR ("), std::string::npos);
    EXPECT_EQ(html.find("<sym>"), std::string::npos);
    const std::string out = [&] {
      std::string text;
      std::FILE* p = popen(
          (std::string(Python) + " " EXAMPLES_DIR "/../tests/htmlcheck.py '" + report.string() + "'").c_str(), "r");
      char buffer[512];
      while (p && std::fgets(buffer, sizeof buffer, p))
        text += buffer;
      if (p)
        pclose(p);
      return text;
    }();
    int images = 0;
    for (const std::string& line : Lines(out)) {
      if (line.rfind("error ", 0) == 0) {
        const std::string code = line.substr(6);
        // The safety table's "Coeficiente global" row opens <strong> in one
        // cell and closes it in the next, as the report has always written it.
        EXPECT_TRUE(code == "expected-doctype-but-got-start-tag" || code == "named-entity-without-semicolon" ||
                    code == "unexpected-cell-end-tag" || code == "unexpected-end-tag")
            << name << ": " << code;
      } else if (line.rfind("img ", 0) == 0) {
        const std::string src = line.substr(4);
        ++images;
        EXPECT_NE(strakon::JpegSize((dir / src).string()).first, 0) << src;
        if (std::string(name) == "symbols" && src.find("sym-") != std::string::npos) {
          const bool symbol = src.size() == 17 && src.rfind("timages/sym-", 0) == 0 &&
                              std::isalpha(static_cast<unsigned char>(src[12])) && src.substr(13) == ".jpg";
          EXPECT_TRUE(symbol) << src;
        }
      }
    }
    EXPECT_GE(images, 3) << name;
    if (std::string(name) == "symbols") {
      EXPECT_NE(out.find("img timages/sym-"), std::string::npos);
    }
  }
}

TEST_F(ConcreteRun, StandardInputSubdirectoryAndMessageFiles)
{
  ASSERT_EQ(RunDesign(dir, "beam.dat"), 0);
  const std::string res = ReadText(dir / "beam.res");
  fs::create_directory(dir / "stdin");
  fs::copy_file(dir / "beam.dat", dir / "stdin" / "beam.dat");
  ASSERT_EQ(RunDesign(dir / "stdin", "- <beam.dat"), 0);
  EXPECT_EQ(ReadText(dir / "stdin" / "stdout.txt"), res);
  for (const char* name : {"beam.html", "timages", "section1.jpg", "tmp_concrete.dxf", "-.res", "beam.res"})
    EXPECT_FALSE(fs::exists(dir / "stdin" / name)) << name;

  fs::create_directory(dir / "runs.v2");
  fs::copy_file(dir / "beam.dat", dir / "runs.v2" / "beam.dat");
  ASSERT_EQ(RunDesign(dir, "-a runs.v2/beam.dat"), 0);
  EXPECT_EQ(ReadText(dir / "runs.v2" / "beam.res"), res);
  for (const char* name : {"beam.info", "beam.err", "beam.war", "runs.info", "runs.err", "runs.war"}) {
    EXPECT_FALSE(fs::exists(dir / "runs.v2" / name)) << name;
    EXPECT_FALSE(fs::exists(dir / name)) << name;
  }
}

TEST_F(ConcreteRun, SeveralProblems)
{
  ASSERT_EQ(RunDesign(dir, "beam.dat"), 0);
  const std::string one = ReadText(dir / "beam.res");
  WriteText(dir / "two.dat", Beam() + "\n# the second beam\n" + Beam({{"ElemName", "ElemName Segunda viga"}}));
  ASSERT_EQ(RunDesign(dir, "two.dat"), 0);
  EXPECT_EQ(ReadText(dir / "two.res"), one + one);
  const std::string html = ReadText(dir / "two.html");
  EXPECT_NE(html.find("Segunda viga"), std::string::npos);
  EXPECT_EQ(html.find("Viga de prueba"), std::string::npos);

  WriteText(dir / "both.dat", Beam() + ReadText(Examples / "plates.dat"));
  ASSERT_EQ(RunDesign(dir, "both.dat"), 0);
  const std::string both = ReadText(dir / "both.res");
  EXPECT_EQ(both.substr(0, one.size()), one);
  EXPECT_NE(both.find("\"Int Axial force Nn'\""), std::string::npos);
}

struct ErrorCase {
  std::string input;
  std::string text;  // in the report, or in the results for the header error
  int exitCode;
};

TEST_F(ConcreteRun, HeaderErrors)
{
  for (const std::string& input : {std::string("node 1 0 0 0\n"), std::string("# only a comment\n\n"),
                                   std::string("Problem type concrete dimension\n")}) {
    WriteText(dir / "bad.dat", input);
    EXPECT_EQ(RunDesign(dir, "bad.dat"), 2) << input;
    EXPECT_EQ(ReadText(dir / "bad.res"), "Error, header file not correct\n");
  }
  EXPECT_EQ(RunDesign(dir, "missing.dat"), 2);
  EXPECT_FALSE(fs::exists(dir / "missing.res"));
  EXPECT_NE(ReadText(dir / "stderr.txt").find("can't open file missing.dat\n"), std::string::npos);
}

// From standard input there is no report: a reading error goes to standard
// error.
TEST_F(ConcreteRun, ReadingErrorFromStandardInput)
{
  WriteText(dir / "bad.dat", Beam({{"NumResults", "NumResults 2147483647"}}));
  EXPECT_EQ(RunDesign(dir, "- < bad.dat"), 2);
  EXPECT_EQ(ReadText(dir / "stderr.txt"),
            "Error en la lectura del fichero. L\xEDnea no v\xE1lida: 'NumResults 2147483647'\n");
  EXPECT_FALSE(fs::exists(dir / "-.html"));
}

TEST_F(ConcreteRun, ReadingErrors)
{
  const std::string invalid = "Error en la lectura del fichero. L&iacute;nea no v&aacute;lida: '";
  const std::string missing = "Error en la lectura del fichero. Falta el dato: '";
  const std::string red = "<font color=\"red\"><h2>";
  const std::vector<ErrorCase> table = {
      {Beam({{"steeltype", "steeltype B600"}}), red + "Error en la lectura del tipo de acero</h2>", 2},
      {Beam({{"concrete_res", "concrete_res HA3"}}), red + "Error en la lectura del tipo de hormig&oacute;n</h2>", 2},
      {Beam({{"concrete_res", "concrete_res HA-15"}}), red + "Error en la lectura del tipo de hormig&oacute;n", 2},
      {Beam({{"concrete_res", "concrete_res HA-55"}}), red + "Error en la lectura del tipo de hormig&oacute;n", 2},
      {Beam({}, "ServiceFactor -1\n"), red + "Error en la lectura de ServiceFactor</h2>", 2},
      {Beam({{"ElemUse", "Shell_Element zsense"}}), red + "Error en la lectura del 'ShellElement'</h2>", 2},
      {Beam({}, "PointInElement 1,2\n"), red + "Error en la lectura del punto en el elemento</h2>", 2},
      {Beam({}, "Unknown <b>&\n"),
       red + "Error en la lectura del fichero. L&iacute;nea desconocida: 'Unknown &lt;b&gt;&amp;'</h2>", 2},
      {Beam({{"NumResults", "# none"}}), invalid + "NumLC 2'", 2},
      {Beam({{"NumLC", "NumLC 2\nNumResults 11"}}), invalid + "NumResults 11'", 2},
      {Beam({{"NumResults", "NumResults 0"}}), invalid + "NumResults 0'", 2},
      {Beam({{"NumLC", "NumLC 0"}}), invalid + "NumLC 0'", 2},
      {Beam({{"NumResults", "NumResults 1000"}, {"NumLC", "NumLC 1001"}}), invalid + "NumLC 1001'", 2},
      {Beam({{"NumLC", "NumLC 1"}}), invalid + "loadcase ELU-2 1'", 2},
      {Beam({{"NumLC", "B Axial Force 1 2\nNumLC 2"}}), invalid + "B Axial Force 1 2'", 2},
      {Beam({{"NumLC", "loadcase A 1\nNumLC 2"}}), invalid + "loadcase A 1'", 2},
      {Beam({{"element", "element 1 1"}}), invalid + "element 1 1'", 2},
      {Beam({{"element", "element 1 1 7"}}), invalid + "element 1 1 7'", 2},
      // A keyword with characters glued to it, and a bar whose first two
      // nodes coincide (a triangle's too): no length to design along.
      {Beam({{"element", "element9 1 1 2"}}), invalid + "element9 1 1 2'", 2},
      {Beam({{"element", "element 9 1 1 2"}}), invalid + "element 9 1 1 2'", 2},
      {Beam({{"node 2", "node2 6 0 0"}}), invalid + "node2 6 0 0'", 2},
      {Beam({{"widthY", "widthY0.50"}}), invalid + "widthY0.50'", 2},
      {Beam({{"enddata", "enddata9"}}), invalid + "enddata9'", 2},
      {Beam({{"node 2", "node 2 6 0"}}), invalid + "node 2 6 0'", 2},
      {Beam({{"node 2", "node 2 0 0 0"}}), invalid + "element 1 1 2'", 2},
      {Beam({{"widthY", "widthY -0.5"}}), invalid + "widthY -0.5'", 2},
      {Beam({{"widthZ", "widthZ zero"}}), invalid + "widthZ zero'", 2},
      {Beam({}, "BeamLength -1\n"), invalid + "BeamLength -1'", 2},
      {Beam({{"steellong", "steellong 0 12"}}), invalid + "steellong 0 12'", 2},
      {Beam({{"steeltype", "# none"}}), missing + "steeltype'", 2},
      {Beam({{"concrete_res", "# none"}}), missing + "concrete_res'", 2},
      {Beam({{"widthY", "# none"}}), missing + "widthY'", 2},
      {Beam({{"widthZ", "# none"}}), missing + "widthZ'", 2},
      {Beam({{"separations", "# none"}}), missing + "separations'", 2},
      {Beam({{"steellong", "# none"}}), missing + "steellong'", 2},
      {Beam({{"steeltransv", "# none"}}), missing + "steeltransv'", 2},
      {Beam({{"execution", "# none"}}), missing + "execution'", 2},
      {Beam({{"loadcase ELU-1", "loadcase ELU-1 0"}, {"loadcase ELU-2", "# none"}}), missing + "loadcase'", 2},
      {Beam({{"atmosphere", "atmosphere iia"}}), "Ambiente desconocido: 'iia'", 2},
      {Beam({{"subatmosphere", "subatmosphere Qb"}}), "tipo de exposici&oacute;n: 'Qb'", 2},
  };
  for (const ErrorCase& c : table) {
    WriteText(dir / "bad.dat", c.input);
    EXPECT_EQ(RunDesign(dir, "bad.dat"), c.exitCode) << c.text;
    const std::string html = ReadText(dir / "bad.html");
    EXPECT_NE(html.find(c.text), std::string::npos) << c.text << "\n" << html;
    EXPECT_EQ(html.find("<html>"), std::string::npos) << c.text;
  }
  // A file in the way of the images directory.
  fs::create_directory(dir / "file");
  WriteText(dir / "file" / "timages", "a file");
  WriteText(dir / "file" / "beam.dat", Beam());
  EXPECT_EQ(RunDesign(dir / "file", "beam.dat"), 2);
  EXPECT_NE(ReadText(dir / "file" / "beam.html").find("<h1>Problemas creando el directorio 'timages'</h1>"),
            std::string::npos);
  // Five Gauss-point groups.
  std::string shell = ReadText(Examples / "shell.dat");
  shell.insert(shell.find("Shear GP"),
               "Axial Force GP 1 0 0 0 0 GP 2 0 0 0 0 GP 3 0 0 0 0 GP 4 0 0 0 0 GP 5 0 0 0 0\n");
  WriteText(dir / "bad.dat", shell);
  EXPECT_EQ(RunDesign(dir, "bad.dat"), 2);
  EXPECT_NE(ReadText(dir / "bad.html").find("<h1>Problemas leyendo esfuerzos max PG=4</h1>"), std::string::npos);
}

TEST_F(ConcreteRun, CompressionLimitFailsTheElement)
{
  // Given 4 bars of 25 mm (ULS passes) under a service moment of 202.5 kN m
  // (45 kN/m): the concrete stress exceeds 0.60 fck,120 = 18.6 MPa.
  std::string text = Beam({}, "Section As=2D25,2D25 A's=2D12 At=2D8c/10cm\n");
  const std::size_t at = text.find("Z' Momentus", text.find("loadcase ELS-1"));
  std::string service = "Z' Momentus";
  for (int i = 0; i <= 10; ++i)
    service += " " + std::to_string(45e3 * 0.6 * i * (6 - 0.6 * i) / 2);
  text.replace(at, text.find('\n', at) - at, service);
  WriteText(dir / "compressed.dat", text);
  ASSERT_EQ(RunDesign(dir, "compressed.dat"), 0);
  const std::string res = ReadText(dir / "compressed.res");
  const std::size_t sec = res.find("SEC 1: CS Fisuration ");
  ASSERT_NE(sec, std::string::npos);
  EXPECT_LT(std::stod(res.substr(sec + 21)), 1.0) << res;
  EXPECT_NE(ReadText(dir / "compressed.html").find("<font color=\"red\"><h2>No se ha podido armar la barra  1.</h2>"),
            std::string::npos);
}

TEST_F(ConcreteRun, NameEscapedAndColumnInTension)
{
  WriteText(dir / "name.dat", Beam({{"ElemName", "ElemName <b>&"}}));
  ASSERT_EQ(RunDesign(dir, "name.dat"), 0);
  EXPECT_NE(ReadText(dir / "name.html").find("<h2>Elemento 1 &lt;b&gt;&amp;\n</h2>"), std::string::npos);

  WriteText(dir / "column.dat", Beam({{"ElemUse", "ElemUse Support"},
                                      {"B Axial Force", "B Axial Force 1e5 1e5 1e5 1e5 1e5 1e5 1e5 1e5 1e5 1e5 1e5"}},
                                     "alpha 1\n"));
  EXPECT_EQ(RunDesign(dir, "column.dat"), 0);
  EXPECT_EQ(ReadText(dir / "column.res"), "Message Something not correct. Check the results for details\n");
}

TEST_F(ConcreteRun, ShellElement)
{
  fs::copy_file(Examples / "shell.dat", dir / "shell.dat");
  ASSERT_EQ(RunDesign(dir, "shell.dat"), 0) << ReadText(dir / "stderr.txt");
  EXPECT_EQ(ReadText(dir / "shell.res").rfind("NumSections=1\n", 0), 0u) << ReadText(dir / "shell.res");

  std::string two = ReadText(dir / "shell.dat");
  const std::size_t at = two.find("Momentus GP");
  ASSERT_NE(at, std::string::npos);
  two.insert(at, "Momentus GP 1 1 2 3 4 GP 2 1 2 3 4\n");
  WriteText(dir / "two.dat", two);
  EXPECT_EQ(RunDesign(dir, "two.dat"), 2);
  // Two groups go to two nodes, which the conversion refuses.
  EXPECT_NE(ReadText(dir / "stderr.txt").find("error in ConvertFromGaussToNodalValues\n"), std::string::npos)
      << ReadText(dir / "stderr.txt");
}

}  // namespace

namespace {

using namespace e2e;

TEST(ConcreteIntegration, PlateCutAndErrors)
{
  const fs::path dir = ScratchDir("concrete", "integration");
  fs::copy_file(fs::path(EXAMPLES_DIR) / "strakon" / "concrete" / "plates.dat", dir / "plates.dat");
  ASSERT_EQ(RunIn(dir, "'" + std::string(BIN_DIR) + "/strakon' -c plates.dat >stdout.txt 2>stderr.txt"), 0);
  const std::string res = ReadText(dir / "plates.res");
  EXPECT_EQ(res.rfind("L 1\n\"Axial force Nt'\" ", 0), 0u) << res;
  EXPECT_NE(res.find("\n\"Int Axial force Nn'\" 5000\n"), std::string::npos);
  EXPECT_NE(res.find("\nPointInElem1 1,0,0\nPointInElem2 1,1,0\n"), std::string::npos);

  const std::string head = "problem type Integration\nnode 1 0 0 0\nnode 2 2 0 0\nnode 3 2 1 0\n";
  const std::string gp = " GP 1 1 0 0 0 GP 2 1 0 0 0 GP 3 1 0 0 0\n";
  struct Case {
    std::string body, message;
  } table[] = {
      {"node 4 0 1\n", "Error Error reading node"},
      {"element 1 1 2\n", "Error Error reading element"},
      {"element 1 1 2 9\n", "Error Error element 1 refers to unknown node 9"},
      {"Local Axes 0 0 0\n", "Error Error Local Axes before any element"},
      {"Axial Force" + gp, "Error Error strengths before any element"},
      {"element 1 1 2 3\nLocal Axes 0 0 0\nAxial Force" + gp, "Error Error strengths defined before section points"},
      {"element 1 1 2 3\nLocal Axes 0 0 0\nLocal Axes 0 0 0\n", "Error Error two Local axes for same element"},
      {"element 1 1 2 3\nPointInElement 1 1,0,0\nPointInElement 2 1,0.5,0\nAxial Force" + gp,
       "Error Error strengths defined before local axes in element"},
      {"element 1 1 2 3\nLocal Axes 0 0 0\nPointInElement 1 1,0,0\nPointInElement 2 1,0.5,0\nAxial Force GP 1 1 0 0"
       "\n",
       "Error Error reading strengths max PG=3"},
      {"PointInElement 1 1,0\n", "Error Error reading PointInElement"},
      {"PointInElement 1 1,0,0\nPointInElement 2 1,0,0\n", "Error Error two section points are equal"},
      {"element 1 1 2 3\n",
       "Error Error section has not been selected correctly. It is necessary to pick points over shell elements"},
      {"", "Error Error section has not been selected correctly. It is necessary to pick points over shell elements"},
      {"element 1 1 2 3\nPointInElement 1 1,0,0\nPointInElement 2 1,0,5\n",
       "Error Error point 1,0,5 is not inside any element\n"},
      {"bogus\n", "Error Error unknown line: 'bogus'"},
      // Keywords with characters glued to them.
      {"node4 0 1 0\n", "Error Error unknown line: 'node4 0 1 0'"},
      {"element1 1 2 3\n", "Error Error unknown line: 'element1 1 2 3'"},
  };
  for (const Case& c : table) {
    WriteText(dir / "bad.dat", head + c.body);
    EXPECT_EQ(RunIn(dir, "'" + std::string(BIN_DIR) + "/strakon' -c bad.dat >stdout.txt 2>stderr.txt"), 2) << c.message;
    EXPECT_EQ(ReadText(dir / "bad.res"), c.message) << c.body;
  }
}

}  // namespace
