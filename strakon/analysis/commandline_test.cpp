/*
 * Tests the command line parser on accepted, refused and tool argument lists, and the functions
 * that derive output file names from an input name. The parser tests go through Parse, which
 * supplies the program name.
 */
#include "strakon/analysis/commandline.h"

#include <gtest/gtest.h>

#include <vector>

#include "strakon/analysis/filenames.h"

namespace strakon {
namespace {

// Puts a program name in front because the parser starts at index 1; the list is taken by value so
// the insertion leaves the caller's list alone.
bool Parse(std::vector<const char*> args, CommandLine& line)
{
  args.insert(args.begin(), "strakon");
  return ParseCommandLine(static_cast<int>(args.size()), args.data(), line);
}

TEST(CommandLine, OptionsAndPositionalArguments)
{
  CommandLine line;
  // The value of -e is a lone dash, which must be stored as a name and not taken for an option.
  ASSERT_TRUE(Parse({"-p", "-r0", "-i", "run.info", "-e", "-", "-w", "w.txt", "-fluvanecoupling", "5000", "300",
                     "model.dat", "listing.txt"},
                    line));
  EXPECT_TRUE(line.meshFileWanted);
  EXPECT_FALSE(line.renumberNodes);
  EXPECT_EQ(line.infoFile, "run.info");
  EXPECT_EQ(line.errorFile, "-");
  EXPECT_EQ(line.warningFile, "w.txt");
  EXPECT_EQ(line.couplingPort, 5000);
  EXPECT_EQ(line.couplingTimeout, 300);
  EXPECT_EQ(line.inputFile, "model.dat");
  EXPECT_EQ(line.listingFile, "listing.txt");

  CommandLine plain;
  ASSERT_TRUE(Parse({"-", "x"}, plain));  // a lone "-" is positional
  EXPECT_EQ(plain.inputFile, "-");
  EXPECT_TRUE(plain.renumberNodes);
}

TEST(CommandLine, UsageCases)
{
  // Covers missing values, unknown options (letter case counts), too many names and no input name:
  // -e takes err.txt, so nothing is left for the model.
  const std::vector<std::vector<const char*>> refused = {
      {},
      {"-i"},
      {"-x", "m.dat"},
      {"-P", "m.dat"},
      {"a", "b", "c"},
      {"-e", "err.txt"},
      {"-fluvanecoupling", "2000"},
      // Options must take their values, and no option stands after the input.
      {"-fluvanecoupling", "port", "time", "m.dat"},
      {"-fluvanecoupling", "5000", "3e2", "m.dat"},
      {"-fluvanecoupling", "99999999999", "300", "m.dat"},
      {"m.dat", "-fluvanecoupling"},
      {"-a", "m.dat", "-p"},
      {"m.dat", "-i"},
  };
  for (const auto& args : refused) {
    // A fresh line for each case, since a refused parse may leave fields set.
    CommandLine line;
    EXPECT_FALSE(Parse(args, line)) << args.size();
  }
}

TEST(CommandLine, ToolOptionsTakeTheWholeList)
{
  CommandLine line;
  // The input file stays empty because the parser stops at -t, yet the earlier -a still holds.
  ASSERT_TRUE(Parse({"-a", "-t", "a.res", "a.msh", "b.msh", "out"}, line));
  EXPECT_TRUE(line.projectionTool);
  EXPECT_TRUE(line.defaultMessageFiles);
  EXPECT_TRUE(line.inputFile.empty());
  CommandLine compare;
  ASSERT_TRUE(Parse({"-d"}, compare));
  EXPECT_TRUE(compare.comparisonTool);
}

// A dot in a directory name must not be taken for the start of an extension, with either kind of
// slash.
TEST(FileNames, BaseNameCutsOnlyTheLastComponent)
{
  struct Case {
    const char* name;
    const char* base;
  } table[] = {
      {"model.dat", "model"},
      {"model", "model"},
      {"run.v2/model", "run.v2/model"},
      {"run.v2\\model", "run.v2\\model"},
      {"run.v2/model.x.dat", "run.v2/model.x"},
      {"./m.dat", "./m"},
  };
  for (const Case& c : table)
    EXPECT_EQ(BaseName(c.name), c.base) << c.name;
  EXPECT_EQ(MessageFileName("dir.d/model.dat", ".err"), "dir.d/model.err");
  EXPECT_EQ(MessageFileName("model", ".info"), "model.info");
  // The directory bears the same ending as the file, and only the file's may be replaced.
  EXPECT_EQ(DetailedResultsName("a.moravel.res/b.moravel.res"), "a.moravel.res/b.detailed.xml");
}

}  // namespace
}  // namespace strakon
