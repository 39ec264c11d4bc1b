/*
 * Turns the argument list into a CommandLine and prints the usage and help texts. Options are read
 * from the left until the first argument that is not one; one or two positional names must then
 * remain. The tool options end the reading at once and leave the rest of the list to the tool. The
 * parser only reports refusal by returning false, and printing the usage is left to the caller.
 */
#include "strakon/analysis/commandline.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace strakon {

namespace {

constexpr std::size_t MaxNameLength = 1023;

// Reads a whole argument as a decimal integer of 32 bits.
bool ReadInteger(const char* text, int32_t& value)
{
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it, so an old ERANGE would otherwise refuse a
  // good number.
  errno = 0;
  const long v = std::strtol(text, &end, 10);
  // Refuses text without digits, trailing characters (3e2 stops at the e) and values beyond 32
  // bits. The range comparison matters where long has 64 bits; ERANGE covers a narrower long.
  if (end == text || *end != '\0' || errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
    return false;
  value = static_cast<int32_t>(v);
  return true;
}

}  // namespace

// Fields are set as the options are met, so after a false return the line may be partly filled.
bool ParseCommandLine(int argc, const char* const* argv, CommandLine& line)
{
  struct Flag {
    const char* option;
    bool CommandLine::*field;
    bool value;
  };
  // Each flag carries the value to store, because -r0 clears its field while the others set
  // theirs.
  static constexpr Flag flags[] = {{"-p", &CommandLine::meshFileWanted, true},
                                   {"-a", &CommandLine::defaultMessageFiles, true},
                                   {"-r0", &CommandLine::renumberNodes, false},
                                   {"-c", &CommandLine::designRun, true}};
  struct NameOption {
    const char* option;
    std::string CommandLine::*field;
  };
  static constexpr NameOption names[] = {
      {"-i", &CommandLine::infoFile}, {"-e", &CommandLine::errorFile}, {"-w", &CommandLine::warningFile}};

  int i = 1;
  while (i < argc) {
    const char* arg = argv[i];
    // Returning here skips the count of positional arguments. Options before the tool option keep
    // their effect; those after it are not looked at.
    if (!std::strcmp(arg, "-t") || !std::strcmp(arg, "-d")) {
      (arg[1] == 't' ? line.projectionTool : line.comparisonTool) = true;
      return true;
    }
    if (!std::strcmp(arg, "-fluvanecoupling")) {
      // Both values must exist before they are read: with only a port after the option, i = 1 and
      // argc = 3, so i + 2 reaches argc and the line is refused.
      if (i + 2 >= argc || !ReadInteger(argv[i + 1], line.couplingPort) ||
          !ReadInteger(argv[i + 2], line.couplingTimeout))
        return false;
      i += 3;
      continue;
    }
    const Flag* flag = nullptr;
    for (const Flag& f : flags) {
      if (!std::strcmp(arg, f.option))
        flag = &f;
    }
    if (flag) {
      line.*(flag->field) = flag->value;
      i += 1;
      continue;
    }
    const NameOption* name = nullptr;
    for (const NameOption& n : names) {
      if (!std::strcmp(arg, n.option))
        name = &n;
    }
    if (name) {
      if (i + 1 >= argc)
        return false;
      // The next argument is taken as the name even if it begins with a dash, so -e - stores a
      // lone dash. Longer names are cut to MaxNameLength characters.
      line.*(name->field) = std::string(argv[i + 1]).substr(0, MaxNameLength);
      i += 2;
      continue;
    }
    // An unknown option is refused, while a lone dash passes on as a positional argument.
    if (arg[0] == '-' && arg[1] != '\0')
      return false;
    break;
  }
  const int positional = argc - i;
  if (positional != 1 && positional != 2)
    return false;
  line.inputFile = argv[i];
  if (positional == 2) {
    // An option after the input file is out of place, not a listing name.
    if (argv[i + 1][0] == '-' && argv[i + 1][1] != '\0')
      return false;
    line.listingFile = argv[i + 1];
  }
  return true;
}

namespace {

void WriteUsageLines(const char* lead, const char* program)
{
  std::printf(
      "%susage: %s [-p|c|a|t|d] [-r0] [-fluvanecoupling port timeout] [-i infofile] [-e errorfile] "
      "[-w warningfile] inputfile [outputfile]\n",
      lead, program);
  std::fputs(
      "    -p: write mesh Vistrel file\n"
      "    -i: write some information in file 'infofile'\n"
      "    -e: write error messages in file 'errorfile'\n"
      "    -w: write warning messages in file 'warningfile'\n"
      "    -a: write default info,warning and error files\n"
      "    -c: calc concrete\n"
      "    -t: Interpolate pressures from Fluvane 3D\n"
      "    -d: Compare two Vistrel post results files\n"
      "    -fluvanecoupling: make coupled analysis with Fluvane\n"
      "    -r0: inhibit renumbering of the nodes\n",
      stdout);
}

}  // namespace

// Flushes so that the text is out even if the run then ends abruptly.
void WriteUsage(const char* program)
{
  WriteUsageLines("error. ", program);
  std::fflush(stdout);
}

// Must be asked before parsing, since ParseCommandLine refuses --help as an unknown option.
bool AsksForHelp(int argc, const char* const* argv)
{
  return argc == 2 && std::strcmp(argv[1], "--help") == 0;
}

void WriteHelp(const char* program)
{
  WriteUsageLines("", program);
  std::fputs(
      "\n"
      "An analysis (strakon [-p] [-a] model.dat [listing.txt]) writes model.moravel.res (and .msh with\n"
      "-p), model.detailed.xml when the model asks for it, the listing when named, and with -a the\n"
      "messages in model.info, model.err and model.war; with an information file (-a, -i) it prints\n"
      "its phases and their times.\n"
      "The runs that take the place of an analysis:\n"
      "    strakon -c design.dat                     concrete design: design.res, design.html, timages/\n"
      "    strakon -c - <design.dat                  the same, results on standard output\n"
      "    strakon -t wall.skon.msh wall.skon.res mesh.msh loads.txt   project fluvane's wall forces\n"
      "    strakon -d a.moravel.res b.moravel.res [report.log]         compare two text result files\n"
      "    --help: this text\n"
      "Exit codes: 0 normal end, 2 usage text or error (message in the error file, or on standard error).\n",
      stdout);
  std::fflush(stdout);
}

}  // namespace strakon
