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

}  // namespace

void RunProblemTypeFile(const std::string& inputName, const std::string& baseName, const std::string& resultsName)
{
  const bool standard = inputName == "-";
  std::ifstream file;
  ResultStream results(stdout);
  if (!standard) {
    file.open(inputName, std::ios::binary);
    if (!file)
      ExitWithError();
    results.reset(std::fopen(resultsName.c_str(), "w"));
    if (!results)
      ExitWithError();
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
      return;
    }
    if (StartsWith(line, "problem type concrete dimension")) {
      found = true;
      int ended;
      {
        FormatWriter writer("", base ? *base : std::string(), "Strakon");
        auto design = std::make_unique<ConcreteDesign>();
        ended = design->ReadAndDesign(input, writer, results.get(), base);
      }
      if (ended == 1)
        return;
    } else if (StartsWith(line, "problem type Integration")) {
      // The integration closes the results stream.
      RunIntegration(input, std::move(results));
      return;
    }
  }
}

}  // namespace strakon
