#pragma once

#include <cstdint>
#include <string>

namespace strakon {

// The options and positional arguments of a strakon run.
struct CommandLine {
  bool meshFileWanted = false;       // -p
  bool renumberNodes = true;         // -r0 clears it
  bool defaultMessageFiles = false;  // -a
  bool designRun = false;            // -c
  bool projectionTool = false;       // -t
  bool comparisonTool = false;       // -d
  int32_t couplingPort = -1;         // -fluvanecoupling port timeout
  int32_t couplingTimeout = 0;
  std::string infoFile;
  std::string errorFile;
  std::string warningFile;
  std::string inputFile;
  std::string listingFile;  // empty without a second positional argument
};

// Parses the arguments; false when the usage text is due. With -t or -d the
// arguments belong to the tool and no positional argument is required.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& line);

// Writes the usage lines to standard output with the program name.
void WriteUsage(const char* program);

// True for the one argument "--help", which WriteHelp answers on standard output.
bool AsksForHelp(int argc, const char* const* argv);
void WriteHelp(const char* program);

}  // namespace strakon
