// Every program writes its outputs whole and never through a link: before
// each run, symbolic links to a victim file stand at each output's final name
// and at the fixed temporary name that name plus ".tmp" once was. The run
// must leave the victim as it was and write each output as a regular file,
// byte for byte as a run in a clean directory does.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "panel/tools/wigley.h"
#include "tests/e2erun.h"

namespace {

using namespace e2e;

struct Output {
  std::string name;
  bool exact;  // false for files that hold times or dates
};

struct Program {
  const char* what;
  std::function<void(const fs::path&)> inputs;  // written into both directories
  std::string command;
  std::vector<Output> outputs;
};

std::string Bin(const std::string& program)
{
  return "'" + std::string(BIN_DIR) + "/" + program + "'";
}

void CopyInput(const std::string& example, const fs::path& dir, const std::string& name)
{
  WriteText(dir / name, ReadText(fs::path(EXAMPLES_DIR) / example));
}

bool IsRegularFile(const fs::path& path)
{
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The programs in an order where each finds its inputs: the panel chain
// reads what the program before it wrote, talvex the cuts of ondrix.
const std::vector<Program>& Programs()
{
  static const std::vector<Program> programs = {
      {"fluvane",
       [](const fs::path& d) { CopyInput("fluvane/tank/tank.dat", d, "tank.dat"); },
       Bin("fluvane") + " -2D -name tank.dat",
       {{"tank.dat.res", true},
        {"tank.dat.rst", true},
        {"tank.dat.for", true},
        {"tank.dat.mov", true},
        {"tank.dat.war", true},
        {"tank.dat.tim", false}}},
      {"strakon",
       [](const fs::path& d) { CopyInput("strakon/cantilever/cantilever.dat", d, "m.dat"); },
       Bin("strakon") + " -a m.dat",
       {{"m.moravel.res", true}, {"m.info", false}, {"m.err", true}, {"m.war", true}}},
      {"strakon -c",
       [](const fs::path& d) { CopyInput("strakon/concrete/beam.dat", d, "beam.dat"); },
       Bin("strakon") + " -c beam.dat",
       {{"beam.res", true}, {"beam.html", true}, {"tmp_concrete.dxf", true}, {"timages/iterdiagr1.jpg", true}}},
      {"panelprep",
       [](const fs::path& d) { panel::ESCRIBE_WIGLEY(d, panel::Wigley{}); },
       Bin("panelprep"),
       {{"Vinfinit.dat", true},
        {"resultados.dat", true},
        {"X.dat", true},
        {"PANELES.dat", true},
        {"Xflot.dat", true},
        {"datos.dat", true}}},
      {"panelsolver",
       [](const fs::path&) {},
       Bin("panelsolver") + " - datos.dat X.dat Vinfinit.dat Xflot.dat PANELES.dat resultados.dat ''",
       {{"out.out", true}, {"XX.dat", true}, {"centr_cp.dat", true}, {"perfilv.dat", true}}},
      {"panelpost",
       [](const fs::path&) {},
       Bin("panelpost"),
       {{"dawson.moravel.bon", true}, {"dawson.moravel.res", true}}},
      {"ondrix",
       [](const fs::path&) {},
       Bin("ondrix"),
       {{"long_cut_0.5665B.dat", true}, {"long_cut_1.0587B.dat", true}, {"long_cut_1.5508B.dat", true}}},
      {"talvex", [](const fs::path&) {}, Bin("talvex") + " .", {{"Longitudinal_wave_cuts.xlsx", false}}},
  };
  return programs;
}

TEST(OutputLinks, NoProgramWritesThroughAPlantedLink)
{
  const fs::path clean = ScratchDir("output_links", "clean");
  const fs::path planted = ScratchDir("output_links", "planted");
  const fs::path victim = planted / "victim";
  const std::string kept = "victim's own text\n";
  WriteText(victim, kept);
  fs::create_directories(planted / "timages");
  for (const Program& p : Programs()) {
    SCOPED_TRACE(p.what);
    p.inputs(clean);
    p.inputs(planted);
    const std::string run = p.command + " </dev/null >stdout.txt 2>stderr.txt";
    ASSERT_EQ(RunIn(clean, run), 0) << ReadText(clean / "stderr.txt");
    for (const Output& o : p.outputs)
      for (const std::string& name : {o.name, o.name + ".tmp"})
        fs::create_symlink(victim, planted / name);
    ASSERT_EQ(RunIn(planted, run), 0) << ReadText(planted / "stderr.txt");
    EXPECT_EQ(ReadText(victim), kept);
    for (const Output& o : p.outputs) {
      ASSERT_TRUE(IsRegularFile(planted / o.name)) << o.name;
      const std::string written = ReadText(planted / o.name);
      if (o.exact)
        EXPECT_EQ(written, ReadText(clean / o.name)) << o.name;
      else
        EXPECT_NE(written, "") << o.name;
      EXPECT_TRUE(fs::is_symlink(planted / (o.name + ".tmp"))) << o.name;
    }
  }
}

// An output linked to /dev/stdout or /dev/fd/3, which the shell appends to a
// log (">>"): the log keeps its earlier text and the output follows it, the
// link stays. Through every way the programs write: postfile's result
// writers (fluvane, strakon -a), strakon -c's streams, libxlsxwriter
// (talvex, whose workbook holds times).
TEST(OutputLinks, DescriptorLinksAppendToTheShellsFile)
{
  const struct {
    const char* what;
    const char* output;
    const char* link;
    const char* log;
  } linked[] = {
      {"fluvane", "tank.dat.res", "/dev/fd/3", "log3.txt"},
      {"strakon", "m.moravel.res", "/dev/fd/3", "log3.txt"},
      {"strakon -c", "beam.res", "/dev/stdout", "log1.txt"},
      {"strakon -c", "beam.html", "/dev/fd/3", "log3.txt"},
      {"talvex", "Longitudinal_wave_cuts.xlsx", "/dev/stdout", "log1.txt"},
  };
  const std::string earlier = "earlier text of the log\n";
  const fs::path clean = ScratchDir("output_links", "descriptor_clean");
  const fs::path dir = ScratchDir("output_links", "descriptor");
  for (const Program& p : Programs()) {
    SCOPED_TRACE(p.what);
    p.inputs(clean);
    p.inputs(dir);
    ASSERT_EQ(RunIn(clean, p.command + " </dev/null >stdout.txt 2>stderr.txt"), 0) << ReadText(clean / "stderr.txt");
    for (const auto& l : linked)
      if (std::string(l.what) == p.what) {
        fs::remove(dir / l.output);
        fs::create_symlink(l.link, dir / l.output);
      }
    for (const char* log : {"log1.txt", "log3.txt"})
      WriteText(dir / log, earlier);
    ASSERT_EQ(RunIn(dir, p.command + " </dev/null >>log1.txt 3>>log3.txt 2>stderr.txt"), 0)
        << ReadText(dir / "stderr.txt");
    for (const auto& l : linked) {
      if (std::string(l.what) != p.what)
        continue;
      const std::string log = ReadText(dir / l.log);
      EXPECT_TRUE(log.starts_with(earlier)) << l.output << ": " << log.substr(0, 60);
      const std::string written = ReadText(clean / l.output);
      const bool exact = std::string(l.output).ends_with(".xlsx") ? log.find("PK\x03\x04") == earlier.size()
                                                                  : log.find(written) != std::string::npos;
      EXPECT_TRUE(exact && written.size() > 0) << l.output;
      EXPECT_TRUE(fs::is_symlink(dir / l.output)) << l.output;
      fs::remove(dir / l.output);
    }
  }
}

}  // namespace
