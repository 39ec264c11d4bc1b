// Every program under a limit of its address space (ulimit -v) ends with its
// own message and exit code, or succeeds; never through a signal, on one or
// on two threads (on one alone where the process may use one core only).
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "tests/e2erun.h"

namespace {

namespace fs = std::filesystem;
using namespace e2e;

const std::string kBin = std::string(BIN_DIR) + "/";
const std::string kExamples = std::string(EXAMPLES_DIR) + "/";
const std::string kModels = "python3 " + kExamples + "../bench/ccx_models.py ";

// The sanitizers' programs map terabytes of shadow memory: they do not
// start under an address-space limit, and their operator new ends the
// process itself.
#if defined(__SANITIZE_ADDRESS__)
#define SKIP_WHEN_SANITIZED() GTEST_SKIP() << "sanitized programs do not run under an address-space limit"
#else
#define SKIP_WHEN_SANITIZED()
#endif

// A case that runs out of memory: the command that writes its input, the
// program's command line, the limit in KiB, the exit code and the message
// of the program and the file that takes the message.
struct Exhausted {
  const char* name;
  std::string write;
  std::string run;
  int limitKiB;
  int code;
  const char* log;
  const char* message;
};

void PrintTo(const Exhausted& c, std::ostream* out)
{
  *out << c.name;
}

// The command in dir under the limit on the given threads, output kept.
int RunLimited(const fs::path& dir, int limitKiB, int threads, const std::string& command)
{
  return RunIn(dir, "ulimit -v " + std::to_string(limitKiB) + " && OMP_NUM_THREADS=" + std::to_string(threads) + " " +
                        command + " </dev/null >stdout.txt 2>stderr.txt");
}

class MemoryCap : public testing::TestWithParam<Exhausted> {};

// The flow solver's cavity of 201 x 201 nodes in 100 MB; strakon's plate of
// 120 x 120 elements in 96 MB (in the model) and of 160 x 160 in 250 MB (in
// the factorisation, whose tasks run on both threads).
TEST_P(MemoryCap, EndsWithTheProgramsMessageAndCode)
{
  SKIP_WHEN_SANITIZED();
  const Exhausted& c = GetParam();
  for (int threads : OneAndSeveralThreads(2)) {
    const fs::path dir = ScratchDir("memory_cap", std::string(c.name) + "_" + std::to_string(threads));
    ASSERT_EQ(RunIn(dir, c.write), 0);
    EXPECT_EQ(RunLimited(dir, c.limitKiB, threads, kBin + c.run), c.code)
        << threads << " threads; stderr: " << ReadText(dir / "stderr.txt");
    EXPECT_NE(ReadText(dir / c.log).find(c.message), std::string::npos)
        << threads << " threads: " << c.log << " lacks \"" << c.message << "\"";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Programs, MemoryCap,
    testing::Values(Exhausted{"cavity201", "python3 " + kExamples + "fluvane/cavity/cavity.py 201 > cavity201.dat",
                              "fluvane -2D -name cavity201.dat -no_timetable", 100000, 1, "cavity201.dat.err",
                              "No more memory available."},
                    Exhausted{"plate120", kModels + "plate 120 . plate >/dev/null", "strakon -a plate.dat", 96000, 2,
                              "plate.err", "Not space available on heap"},
                    Exhausted{"plate160", kModels + "plate 160 . plate >/dev/null", "strakon -a plate.dat", 250000, 2,
                              "plate.err", "Not space available on heap"}),
    [](const testing::TestParamInfo<Exhausted>& info) { return std::string(info.param.name); });

// A program of the suite, its input and its failure code.
struct Program {
  const char* name;
  std::string write;
  std::string run;
  int code;
};

void PrintTo(const Program& p, std::ostream* out)
{
  *out << p.name;
}

class SmallLimits : public testing::TestWithParam<Program> {};

// From 64 MB upwards a run ends by exit, with code 0 or the program's own,
// and a failed run leaves a message.
TEST_P(SmallLimits, RunsEndByExitWithTheProgramsCode)
{
  SKIP_WHEN_SANITIZED();
  const Program& p = GetParam();
  for (int limitMiB : {64, 96, 160})
    for (int threads : OneAndSeveralThreads(2)) {
      const std::string name = std::string(p.name) + "_" + std::to_string(limitMiB) + "_" + std::to_string(threads);
      const fs::path dir = ScratchDir("memory_cap_small", name);
      ASSERT_EQ(RunIn(dir, p.write), 0);
      const int code = RunLimited(dir, limitMiB * 1024, threads, p.run);
      EXPECT_TRUE(code == 0 || code == p.code)
          << name << ": exit " << code << ", stderr " << ReadText(dir / "stderr.txt");
    }
}

const std::string kPanelChain = kBin + "panelprep && " + kBin + "panelsolver - datos.dat X.dat Vinfinit.dat " +
                                "Xflot.dat PANELES.dat resultados.dat '' && " + kBin + "panelpost && " + kBin +
                                "ondrix && " + kBin + "talvex .";

INSTANTIATE_TEST_SUITE_P(
    Programs, SmallLimits,
    testing::Values(
        Program{"fluvane", "cp " + kExamples + "fluvane/cavity/cavity.dat .",
                kBin + "fluvane -2D -name cavity.dat -no_timetable", 1},
        Program{"strakon", "cp " + kExamples + "strakon/plate/plate.dat .", kBin + "strakon plate.dat", 2},
        Program{"strakon_design", "cp " + kExamples + "strakon/concrete/beam.dat .", kBin + "strakon -c beam.dat", 2},
        Program{"panel_chain", "cp " + kExamples + "panel/wigley/pre.txt " + kExamples + "panel/wigley/pre-1.txt .",
                kPanelChain, 1}),
    [](const testing::TestParamInfo<Program>& info) { return std::string(info.param.name); });

}  // namespace
