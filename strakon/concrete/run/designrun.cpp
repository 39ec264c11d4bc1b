#include "strakon/concrete/run/designrun.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <locale>
#include <memory>

#include "strakon/base/messages.h"
#include "strakon/concrete/concretedesign.h"
#include "strakon/concrete/designline.h"
#include "strakon/concrete/integration/integration.h"
#include "strakon/concrete/report/formatwriter.h"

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
  bool written = std::fflush(f) == 0 && !std::ferror(f);
  if (f != stdout)
    written = std::fclose(f) == 0 && written;
  if (!written)
    FatalMessage("error: could not write ", f == stdout ? "the standard output" : name, "\n");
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
    FatalMessage("error: could not write ", writer.FileName(), "\n");
  return ended;
}

}  // namespace

void RunProblemTypeFile(const std::string& inputName, const std::string& baseName, const std::string& resultsName)
{
  const bool standard = inputName == "-";
  std::ifstream file;
  ResultStream results(stdout);
  if (!standard) {
    file.open(inputName, std::ios::binary);
    if (!file)
      FatalMessage("can't open file ", inputName, "\n");
    results.reset(std::fopen(resultsName.c_str(), "w"));
    if (!results)
      FatalMessage("error: could not write ", resultsName, "\n");
  }
  std::istream& input = standard ? std::cin : file;
  input.imbue(std::locale::classic());
  const std::string* base = standard ? nullptr : &baseName;

  bool found = false;
  std::string line;
  bool lineEnd;
  for (;;) {
    if (!ReadDesignLine(input, line, lineEnd)) {
      if (!found) {
        std::fputs("Error, header file not correct\n", results.get());
        std::fflush(nullptr);
        ExitWithError();
      }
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
}

}  // namespace strakon
