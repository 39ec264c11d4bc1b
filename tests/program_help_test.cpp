// Every program answers --help with its usage on the standard output and
// exit code 0, without touching the files of the directory it runs in; and
// what each says when it runs without arguments.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2erun.h"

namespace {

namespace fs = std::filesystem;

struct Outcome {
  int code;
  std::string out, err;
};

Outcome Program(const fs::path& dir, const std::string& program, const std::string& arguments)
{
  Outcome r;
  r.code = e2e::RunIn(
      dir, "'" + std::string(BIN_DIR) + "/" + program + "' " + arguments + " </dev/null >stdout.txt 2>stderr.txt");
  r.out = e2e::ReadText(dir / "stdout.txt");
  r.err = e2e::ReadText(dir / "stderr.txt");
  return r;
}

TEST(ProgramHelp, EveryProgramAnswersHelpOnStandardOutput)
{
  const struct {
    const char* program;
    const char* firstLine;  // the start of the usage line
    const char* mentions;   // a file or option the text must name
  } cases[] = {
      {"fluvane", "Use: ", "-name FILE"},
      {"strakon", "usage: ", "-fluvanecoupling"},
      {"panelprep", "usage: panelprep", "pre-1.txt"},
      {"panelsolver", "usage: panelsolver - datos.dat", "out.out"},
      {"panelpost", "usage: panelpost", "dawson.moravel.res"},
      {"ondrix", "usage: ondrix", "long_cut_0.5665B.dat"},
      {"talvex", "usage: talvex [directory]", "Longitudinal_wave_cuts.xlsx"},
  };
  for (const auto& c : cases) {
    const fs::path dir = e2e::ScratchDir("help", c.program);
    // Outputs of an earlier run, which a real run would remove first.
    for (const char* name : {"datos.dat", "err.err", "long_cut_0.5665B.dat", "dawson.moravel.res"})
      e2e::WriteText(dir / name, "kept\n");
    const Outcome r = Program(dir, c.program, "--help");
    EXPECT_EQ(r.code, 0) << c.program;
    EXPECT_EQ(r.out.rfind(c.firstLine, 0), 0u) << c.program << ":\n" << r.out;
    EXPECT_NE(r.out.find(c.mentions), std::string::npos) << c.program;
    EXPECT_EQ(r.err, "") << c.program;
    for (const char* name : {"datos.dat", "err.err", "long_cut_0.5665B.dat", "dawson.moravel.res"})
      EXPECT_EQ(e2e::ReadText(dir / name), "kept\n") << c.program << " " << name;
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 6) << c.program;
  }
}

TEST(ProgramHelp, WithoutArgumentsTheSolversShowTheirUsage)
{
  const fs::path dir = e2e::ScratchDir("help", "noarguments");
  const Outcome fluvane = Program(dir, "fluvane", "");
  EXPECT_EQ(fluvane.code, 1);
  EXPECT_EQ(fluvane.err.rfind("Use: ", 0), 0u) << fluvane.err;
  const Outcome strakon = Program(dir, "strakon", "");
  EXPECT_EQ(strakon.code, 2);
  EXPECT_EQ(strakon.out.rfind("error. usage: ", 0), 0u) << strakon.out;
  const Outcome panelsolver = Program(dir, "panelsolver", "");
  EXPECT_EQ(panelsolver.code, 1);
  EXPECT_NE(panelsolver.err.find("uso: panelsolver - datos.dat"), std::string::npos) << panelsolver.err;
}

// Without a directory talvex reads from the directory that holds it, not the
// working directory, and its message says so.
TEST(ProgramHelp, TalvexSaysWhereItLookedWithoutADirectory)
{
  const fs::path dir = e2e::ScratchDir("help", "talvexhere");
  e2e::WriteText(dir / "long_cut_0.5665B.dat", "\n");
  const Outcome r = Program(dir, "talvex", "");
  EXPECT_EQ(r.code, 1);
  const std::string own = fs::canonical(BIN_DIR).string();
  EXPECT_NE(r.err.find("'" + own + "/long_cut_0.5665B.dat'"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("reads its files from its own directory"), std::string::npos) << r.err;
}

}  // namespace
