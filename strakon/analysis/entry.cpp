#include "strakon/analysis/entry.h"

#include <cstdio>
#include <fstream>
#include <locale>
#include <string>

#include "coupling/coupling.h"
#include "ground/base/caselock.h"
#include "ground/base/error.h"
#include "ground/base/outputfile.h"
#include "ground/base/threads.h"
#include "strakon/analysis/analysis.h"
#include "strakon/analysis/commandline.h"
#include "strakon/analysis/filenames.h"
#include "strakon/base/messages.h"
#include "strakon/base/progress.h"
#include "strakon/base/timetable.h"
#include "strakon/concrete/run/designrun.h"
#include "strakon/elements/temperatureloads.h"
#include "strakon/model/project.h"
#include "strakon/tools/projection.h"
#include "strakon/tools/resultscomparer.h"

namespace strakon {

namespace {

constexpr int32_t ProjectChunk = 100;

// The tool and design runs of the options -t, -d and -c, which take the
// place of the analysis: true when one ran.
bool RunAlternative(const CommandLine& line, int argc, const char* const* argv)
{
  if (line.projectionTool) {
    InterpolateFluvanePressures(argc, argv);
  } else if (line.comparisonTool) {
    ResultsComparer().CompareResultsFiles(argc, argv);
  } else if (line.designRun) {
    const std::string base = BaseName(line.inputFile);
    RunProblemTypeFile(line.inputFile, base, base + ".res");
  } else {
    return false;
  }
  return true;
}

// One analysis or design run per case at a time; the lock is taken before
// any file of the case is touched. The tools and a design read from
// standard input have no case.
void LockTheCase(const CommandLine& line)
{
  if (line.projectionTool || line.comparisonTool || line.inputFile == "-")
    return;
  const std::string base = BaseName(line.inputFile);
  if (fluvane::LockCase(base + ".lock") == fluvane::CaseLockState::Held)
    FatalMessage("error: another run holds the case ", base, " (", base, ".lock)\n");
}

void OpenCoupling(const CommandLine& line)
{
  if (line.couplingPort <= 1000)
    FatalMessage("error: port number in fluvanecoupling must be bigger than 1000");
  if (line.couplingTimeout <= 100)
    FatalMessage("error: timeout in fluvanecoupling must be bigger than 100");
  InfoStream() << "Connecting with fluvane...\n";
  TheMessages().FlushInfo();
  char error[fluvane::kCouplingErrorSize] = {};
  if (InitCouplingLibrary(line.couplingPort, line.couplingTimeout, error) != 0)
    FatalMessage("Failed when initializing coupling with Fluvane (", error, ")\n");
}

void ReportTotalTime(double seconds)
{
  std::FILE* info = TheMessages().InfoFile();
  if (!info)
    return;
  std::fprintf(info, "Total time = %.2g min. = %.2g seg.\n", seconds / 60.0, seconds);
  std::fflush(info);
}

}  // namespace

int RunStrakon(int argc, const char* const* argv)
{
  if (AsksForHelp(argc, argv)) {
    WriteHelp(argv[0]);
    return 0;
  }
  const int64_t start = GiveClockTicks();
  // Fatal reports of the shared ground (memory pool, sparse matrices) end
  // through this program's messages and exit code.
  fluvane::SetFatalHook([](const std::string& text) { FatalMessage(text); });
  CommandLine line;
  if (!ParseCommandLine(argc, argv, line)) {
    WriteUsage(argv[0]);
    return 2;
  }
  LockTheCase(line);
  if (RunAlternative(line, argc, argv))
    return 0;

  if (line.defaultMessageFiles) {
    for (auto [name, extension] : {std::pair{&line.infoFile, ".info"}, std::pair{&line.errorFile, ".err"},
                                   std::pair{&line.warningFile, ".war"}}) {
      if (name->empty())
        *name = MessageFileName(line.inputFile, extension);
    }
  }
  // The phases go to standard output beside an information file, where the
  // progress lines go; a run without one writes no progress anywhere, and
  // one whose information is the standard output has it there already.
  SetProgressOn(!line.infoFile.empty() && line.infoFile[0] != '-');
  // Results of an earlier run must not survive a refused one, nor the
  // temporary files of a killed one.
  const std::string base = BaseName(line.inputFile);
  fluvane::RemoveEarlierOutput(base + ".moravel.res");
  if (line.meshFileWanted)
    fluvane::RemoveEarlierOutput(base + ".moravel.msh");
  fluvane::RemoveEarlierOutput(DetailedResultsName(base + ".moravel.res"));
  for (const std::string& name :
       {base + ".moravel.res", base + ".moravel.msh", DetailedResultsName(base + ".moravel.res")})
    fluvane::RemoveStaleTemporaries(name);
  std::ifstream input(line.inputFile, std::ios::binary);
  if (!input)
    FatalMessage("can't open file ", line.inputFile, "\n");
  input.imbue(std::locale::classic());
  Project project(ProjectChunk);
  TheMessages().OpenFiles(line.infoFile, line.errorFile, line.warningFile);
  if (!fluvane::ThreadsWarning().empty()) {
    WarningStream() << fluvane::ThreadsWarning() << "\n";
    TheMessages().FlushWarning();
  }
  if (line.couplingPort != -1)
    OpenCoupling(line);

  Phase reading("Reading " + line.inputFile);
  const bool meshFileWanted = project.Read(input) || line.meshFileWanted;
  reading.SetDetail(std::to_string(project.NumNodes) + " nodes");
  reading.End();
  fluvane::OutputFile listing;
  if (!line.listingFile.empty()) {
    if (!listing.Open(line.listingFile, fluvane::OutputFile::Mode::Fresh))
      FatalMessage("can't open file ", line.listingFile, "\n");
    listing.Out().imbue(std::locale::classic());
  }
  project.ResultFileName = base + ".moravel.res";
  project.MeshFileName = meshFileWanted ? base + ".moravel.msh" : "";
  // Analysis driver: set-up, every combined load case, result files.
  Analysis analysis(project);
  analysis.OpenDetailedResults(DetailedResultsName(project.ResultFileName));
  analysis.InitAnalysis(line.renumberNodes ? 1 : 0, TheMessages().InfoFile());
  analysis.CalcLoadCases(TheMessages().InfoFile());
  if (listing.IsOpen()) {
    analysis.WriteListing(listing.Out());
    if (!listing.Commit())
      FatalMessage("error: Failed writing to disk. Probably the disk is full\n");
  }
  const double seconds = GiveElapsedSeconds(start);
  analysis.CloseDetailedResults(seconds);
  ReportTotalTime(seconds);
  ProgressLine("Results in " + project.ResultFileName);
  if (line.couplingPort != -1)
    ReadFluvaneUntilClosed();
  return TheMessages().CloseFiles() ? 0 : 2;
}

}  // namespace strakon
