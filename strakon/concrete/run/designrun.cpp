#include "strakon/concrete/run/designrun.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <locale>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ground/base/caselock.h"
#include "ground/base/outputfile.h"
#include "strakon/base/messages.h"
#include "strakon/concrete/concretedesign.h"
#include "strakon/concrete/designline.h"
#include "strakon/concrete/integration/integration.h"
#include "strakon/concrete/report/formatwriter.h"
#include "strakon/concrete/report/imagewriter.h"
#include "strakon/concrete/report/outputset.h"

namespace strakon {

namespace {

bool StartsWith(const std::string& text, const char* prefix)
{
  return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// Flushes the results and closes their file (standard output is only
// flushed); a failed write or close ends the run.
void CloseResults(ResultStream results, const std::string& name)
{
  std::FILE* f = results.release();
  const bool written = f == stdout ? std::fflush(f) == 0 && !std::ferror(f) : OutputSet::CloseStream(f);
  if (!written)
    OutputSet::WriteFailed(f == stdout ? "the standard output" : name);
}

// "<folder>/" of a name as the file system sees it ("/" alone separates
// folders), empty for a name in the working folder.
std::string FolderOf(const std::string& name)
{
  return name.substr(0, name.rfind('/') + 1);
}

// Whether the folder at path exists and is another than the folder at
// other, as the file system sees them (device and inode): "", ".", "./",
// "sub/.." and the absolute name of the working folder are one folder.
bool IsOtherFolder(const std::string& path, const std::string& other)
{
  struct stat st, otherSt;
  if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return false;
  return stat(other.empty() ? "." : other.c_str(), &otherSt) != 0 || st.st_dev != otherSt.st_dev ||
         st.st_ino != otherSt.st_ino;
}

// The run's outputs as one set: the results, the report and its drawing,
// with the set's lock and commit record in the folder of the results and
// the report. Every design of a folder shares its images and drawing, so one
// design at a time holds the folder; a commit a killed design left is
// finished, and then the images of killed runs, stale temporary files in
// the images directory, are removed. The images and drawing go where the
// base name's last "/" or "\\" puts them: a folder that exists other than
// the report's stops the run (a set in two folders, each another design's
// too); one that does not exist stops the report at its images folder.
void StartOutputs(std::optional<OutputSet>& outputs, const std::string& baseName, const std::string& resultsName)
{
  ImageWriter paths;
  paths.SetImagesPaths(baseName);
  const std::string folder = FolderOf(baseName);
  if (IsOtherFolder(paths.ReportDirectory(), folder))
    FatalMessage("error: the images and drawing of ", baseName, ".html would lie in ", paths.ReportDirectory(),
                 ", not in the report's folder: rename the input (only \"/\" separates the folders of a report, "
                 "\"\\\" those of its images too)\n");
  // Taken before the set registers its exit handler, so that a fatal end
  // puts the set in place before the lock goes with the static objects.
  const std::string lock = folder + "tmp_concrete.lock";
  const fluvane::CaseLockState state = fluvane::LockCase(lock);
  const int error = errno;
  if (state == fluvane::CaseLockState::Held)
    FatalMessage("error: another design holds the folder of ", baseName, " (", lock, ")\n");
  if (state == fluvane::CaseLockState::Unavailable)
    FatalMessage("error: cannot take the lock ", lock, " of the folder of ", baseName, " (",
                 fluvane::UnavailableReason(lock, error), ")\n");
  outputs.emplace(folder + "tmp_concrete.commit",
                  std::vector<std::string>{resultsName, baseName + ".html", paths.DxfPath()});
  fluvane::RemoveStaleTemporariesIn(paths.ImagesDirectory());
}

// One concrete design problem with its own report: 1 when the input ended
// with it. The design is destroyed first (its drawing is finished), then
// the report is closed; a failed write of either ends the run.
int RunConcreteProblem(std::istream& input, std::FILE* results, const std::string* base)
{
  FormatWriter writer("", base ? *base : std::string(), "Strakon");
  auto design = std::make_unique<ConcreteDesign>();
  const int ended = design->ReadAndDesign(input, writer, results, base);
  design.reset();
  if (!writer.Close())
    OutputSet::WriteFailed(writer.FileName());
  return ended;
}

}  // namespace

void RunProblemTypeFile(const std::string& inputName, const std::string& baseName, const std::string& resultsName)
{
  const bool standard = inputName == "-";
  std::ifstream file;
  // The results outlive the set: a fatal end unwinding ends the set while
  // their stream is still open.
  ResultStream results(stdout);
  std::optional<OutputSet> outputs;
  if (!standard) {
    file.open(inputName, std::ios::binary);
    if (!file)
      FatalMessage("can't open file ", inputName, "\n");
    StartOutputs(outputs, baseName, resultsName);
    results.reset(OutputSet::OpenStream(resultsName));
    if (!results)
      OutputSet::WriteFailed(resultsName);
  }
  std::istream& input = standard ? std::cin : file;
  input.imbue(std::locale::classic());
  const std::string* base = standard ? nullptr : &baseName;

  bool found = false;
  std::string line;
  bool lineEnd;
  for (;;) {
    if (!ReadDesignLine(input, line, lineEnd)) {
      if (!found)
        StopWithMessage(results.get(), "Error, header file not correct\n");
      break;
    }
    if (StartsWith(line, "problem type concrete dimension")) {
      found = true;
      if (RunConcreteProblem(input, results.get(), base) == 1)
        break;
    } else if (StartsWith(line, "problem type Integration")) {
      RunIntegration(input, results.get());
      break;
    }
  }
  CloseResults(std::move(results), resultsName);
  if (outputs)
    outputs->Commit();
}

}  // namespace strakon
