// The comparison tool on small hand-written results files: values, entities
// and matching by hand, the room's growth and every refusal.
#include "strakon/tools/resultscomparer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "strakon/base/fatal_testing.h"
#include "testing/scratch.h"
#include "testing/textfile.h"

namespace strakon {
namespace {

const std::string Header = "Vistrel Post Results File 1.0\n";

using testsupport::ReadText;
using testsupport::ScratchName;

// The returned path goes into argv, so the comparer opens the file just written.
std::string WriteFile(const std::string& name, const std::string& text)
{
  return testsupport::WriteText(ScratchName(name), text);
}

// A result on nodes of the given type, from its value lines.
std::string NodeResult(const std::string& name, const std::string& step, const std::string& type,
                       const std::string& lines)
{
  // The lines passed in must end with a newline, or End Values would join the last of them. Step
  // and type go in unquoted and unchecked, which lets a test choose how a step is spelled or give
  // a type the reader refuses.
  return "Result \"" + name + "\" \"Load\" " + step + " " + type + " OnNodes\nValues\n" + lines + "End Values\n";
}

std::string GaussSet(const std::string& name, int points)
{
  // Of these words the reader acts on GaussPoints, ElemType, Points: and Coordinates:, each with
  // the word after it; the rest match nothing and are passed over. Internal means that no
  // coordinate numbers follow.
  return "GaussPoints \"" + name + "\" ElemType Linear\nNumber Of Gauss Points: " + std::to_string(points) +
         "\n  Nodes included\nNatural Coordinates: Internal\nEnd GaussPoints\n";
}

// Mismatches go to both the report and standard output, so the two are kept apart and can be
// checked separately.
struct Outcome {
  std::string report;
  std::string output;  // standard output
};

// Compares the two texts in this process; the report goes to a file. Texts
// with a result that cannot be matched (refused) end with exit code 2 once
// the report is written.
Outcome Compare(const std::string& text1, const std::string& text2, bool refused = false)
{
  // argv[4] names the report; the count of 5 includes the program name and the option.
  const std::string f1 = WriteFile("1.res", text1), f2 = WriteFile("2.res", text2), log = ScratchName("r.log");
  const char* argv[] = {"strakon", "-d", f1.c_str(), f2.c_str(), log.c_str()};
  ::testing::internal::CaptureStdout();
  // Each branch works on a fresh temporary comparer, so no results and no mismatch count carry
  // over from an earlier call.
  if (refused)
    EXPECT_FATAL(ResultsComparer().CompareResultsFiles(5, argv), 2, "");
  else
    ResultsComparer().CompareResultsFiles(5, argv);
  Outcome run;
  run.output = ::testing::internal::GetCapturedStdout();
  run.report = ReadText(log);
  return run;
}

// The report's lines from the pair's "Comparing result" line on.
std::string PairLines(const std::string& report, const std::string& name)
{
  // The first occurrence is in the pair's own section; the same name can come again further down,
  // under MAXIMUM ERRORS.
  const std::size_t at = report.find("name: \"" + name + "\"");
  if (at == std::string::npos)
    return "";
  // The search goes back from the name to the start of its line. Were that the first line of the
  // report, rfind would give npos and the + 1 would wrap to 0.
  const std::size_t begin = report.rfind('\n', at) + 1;
  // A blank line closes the section. The + 1 in the length below keeps the newline of the last
  // line and drops the blank one.
  const std::size_t end = report.find("\n\n", at);
  return report.substr(begin, end - begin + 1);
}

TEST(ResultsComparer, ChangedValueGivesItsDifferencesAndEntities)
{
  // Node 2 of file 2 has y 3 -> 3.5: d = 0.5 at node 2; the largest value
  // is its modulus 5; Drel,max = 0.5/5 = 10 %, and locally the same there.
  const std::string a = Header + NodeResult("D", "1", "Vector", "1 1 2 2 3\n2 0 3 4 5\n");
  // Each value line holds the node, three components and the modulus: 0, 3, 4 gives 5. The modulus
  // is left at 5 here, so y is the one number that differs.
  const std::string b = Header + NodeResult("D", "1", "Vector", "1 1 2 2 3\n2 0 3.5 4 5\n");
  const Outcome run = Compare(a, b);
  EXPECT_EQ(PairLines(run.report, "D"),
            "Comparing result:  analysis: \"Load\" name: \"D\" step: 1\n"
            "\tVmax=5\t(node 2)\n"
            "\tDmax=0.5\t(node 2)\n"
            "\tDrel,max=10%\n"
            "\tDrel,local,max=10%\tVmax,local=5\t(node 2)\n");
  // The summary gives the node with Drel,max, while the pair's section gives it with Dmax.
  EXPECT_NE(run.report.find("\nMAXIMUM ERRORS:\n"
                            "result:  analysis: \"Load\" name: \"D\" step: 1\n"
                            "\tVmax=5\t(node 2)\n"
                            "\tDrel,max=10%\t(node 2)\n"
                            "\tDrel,local,max=10%\tVmax,local=5\t(node 2)\n"),
            std::string::npos)
      << run.report;
  EXPECT_EQ(run.output, "");
}

TEST(ResultsComparer, IdenticalFilesHaveNoMaximumError)
{
  // S skips node 2, whose slot stays Result::Missing in both files. F has two Gauss points, so the
  // line after that of element 1 carries only the values of point 2, without an element number.
  const std::string a = Header + GaussSet("B", 2) + NodeResult("S", "2.5", "Scalar", "1 7\n3 -2\n") +
                        "Result \"F\" \"Load\" 2.5 Vector OnGaussPoints \"B\"\nValues\n1 1 0 0 1\n 2 0 0 2\n"
                        "End Values\n";
  const Outcome run = Compare(a, a);
  EXPECT_EQ(run.report.rfind("Comparing files: '", 0), 0u);
  EXPECT_NE(run.report.find("DEFINITIONS:\nVmax:           maximum absolute value"), std::string::npos);
  // With no difference at all, the report still has to name an entity, the first one, and not 0.
  EXPECT_NE(PairLines(run.report, "S").find("\tDmax=0\t(node 1)\n\tDrel,max=0%\n"), std::string::npos);
  // The modulus is 1 at the first point and 2 at the second, so Vmax=2 shows that the second point
  // is looked at too.
  EXPECT_NE(PairLines(run.report, "F").find("\tVmax=2\t(element 1)\n\tDmax=0\t(element 1)\n"), std::string::npos);
  EXPECT_TRUE(run.report.ends_with("\n\nTHERE ARE NO MAXIMUM ERRORS:\n"));
}

TEST(ResultsComparer, ThreeComponentVectorsGetTheirModulus)
{
  // The first file leaves the modulus out and the reader appends sqrt(9 + 16 + 0) = 5; the second
  // file writes the 5 itself. Both results must then hold the same four values.
  const Outcome run = Compare(Header + NodeResult("D", "1", "Vector", "1 3 4 0\n"),
                              Header + NodeResult("D", "1", "Vector", "1 3 4 0 5\n"));
  EXPECT_NE(run.report.find("\tDmax=0\t(node 1)\n"), std::string::npos);
  EXPECT_NE(run.report.find("THERE ARE NO MAXIMUM ERRORS"), std::string::npos);
}

TEST(ResultsComparer, EntitiesInOneFileOnlyAreCounted)
{
  // Node 2 only in file 1, node 3 only in file 2 (beyond file 1's count:
  // not walked), so one value is defined only in one result.
  const Outcome run = Compare(Header + NodeResult("S", "1", "Scalar", "1 1\n2 2\n"),
                              Header + NodeResult("S", "1", "Scalar", "1 1\n3 3\n"), true);
  // The highest entities, 2 and 3, differ, which counts as a mismatch; the pair is walked all the
  // same, as this line of the report shows.
  EXPECT_NE(run.report.find("\tValues defined only in one result: 1\n"), std::string::npos) << run.report;
  EXPECT_TRUE(run.report.ends_with("\n\nTHERE ARE NO MAXIMUM ERRORS:\n")) << run.report;
  EXPECT_EQ(run.output, "error: Result Load S 1 have different number of nodes/elements in both files\n");
  EXPECT_NE(run.report.find(run.output), std::string::npos);
}

TEST(ResultsComparer, LargeEntityNumbersGrowTheRoom)
{
  // The first room is 5000 entities, so node 15000 needs one growth by three. Vmax is taken from
  // absolute values, hence 9 for -9.
  const Outcome run = Compare(Header + NodeResult("S", "1", "Scalar", "1 1\n15000 -9\n"),
                              Header + NodeResult("S", "1", "Scalar", "1 1\n15000 -8\n"));
  EXPECT_NE(run.report.find("\tVmax=9\t(node 15000)\n\tDmax=1\t(node 15000)\n"), std::string::npos) << run.report;
}

TEST(ResultsComparer, StepsMatchWithinTheTolerance)
{
  // A gap of 0.000001 still matches and one of 0.0001 does not. The second pair also changes the
  // letter case of the name; the last check shows that this alone would not part them. Results
  // without a partner are no error, so none of these calls expects an exit.
  const std::string a = Header + NodeResult("S", "1.0", "Scalar", "1 1\n");
  EXPECT_NE(Compare(a, Header + NodeResult("S", "1.000001", "Scalar", "1 1\n")).report.find("Comparing result:"),
            std::string::npos);
  EXPECT_EQ(Compare(a, Header + NodeResult("s", "1.0001", "Scalar", "1 1\n")).report.find("Comparing result:"),
            std::string::npos);
  // Names are matched without regard to letter case.
  EXPECT_NE(Compare(a, Header + NodeResult("s", "1", "Scalar", "1 1\n")).report.find("Comparing result:"),
            std::string::npos);
}

TEST(ResultsComparer, UncomparablePairsAreReportedAndSkipped)
{
  // The second file as a whole, and the one message it must cause against a Scalar on nodes.
  struct Case {
    std::string second;
    std::string line;
  };
  const std::string set1 = GaussSet("B", 1), set2 = GaussSet("B", 2);
  const std::string onGauss1 = "Result \"S\" \"Load\" 1 Scalar OnGaussPoints \"B\"\nValues\n1 1\nEnd Values\n";
  const std::vector<Case> cases = {
      {Header + NodeResult("S", "1", "Vector", "1 1 0 0\n"),
       "error: Result Load S 1 have different types in both files\n"},
      {Header + set1 + onGauss1, "error: Result Load S 1 have different OnGaussPoints types in both files\n"},
  };
  for (const Case& c : cases) {
    const Outcome run = Compare(Header + NodeResult("S", "1", "Scalar", "1 1\n"), c.second, true);
    EXPECT_EQ(run.output, c.line);
    EXPECT_NE(run.report.find(c.line), std::string::npos);
    EXPECT_EQ(run.report.find("Comparing result:"), std::string::npos);
  }
  // Different points per element: the layouts differ, so the pair is not
  // walked at all.
  const Outcome run = Compare(Header + set1 + onGauss1,
                              Header + set2 +
                                  "Result \"S\" \"Load\" 1 Scalar OnGaussPoints \"B\"\nValues\n1 1\n 2\n"
                                  "End Values\n",
                              true);
  // Both results are on Gauss points here, so the locations agree and the point counts, 1 against
  // 2, decide.
  const std::string line = "error: Result Load S 1 have different number of points per element in both files\n";
  EXPECT_EQ(run.output, line);
  EXPECT_NE(run.report.find(line), std::string::npos);
  EXPECT_EQ(run.report.find("Comparing result:"), std::string::npos);
}

TEST(ResultsComparer, RangesTableOpensTheNextResultHeader)
{
  // ResultRangesTable begins with Result, so the reader takes that line as the start of a result
  // header. No word of the table equals a header keyword, so all are passed over until the Result
  // line itself. The value lines end in a carriage return and a newline, which must not disturb
  // the numbers.
  const std::string text = Header + GaussSet("B1", 1) +
                           "ResultRangesTable \"R\"\n 0 - 0.9 : \"Very safe\"\n1 - : \"NOT safe\"\n"
                           "End ResultRangesTable\n"
                           "Result \"R\" \"Max_Min\" 1 Scalar OnGaussPoints \"B1\"\nResultRangesTable \"R\"\n"
                           "ComponentNames \"R\"\nValues\n1 0.5\r\n2 0.25\r\nEnd Values\r\n";
  const Outcome run = Compare(text, text);
  EXPECT_NE(run.report.find("name: \"R\" step: 1\n\tVmax=0.5\t(element 1)\n"), std::string::npos) << run.report;
}

TEST(ResultsComparer, LongLinesAreRead)
{
  // The Result line becomes longer than 5000 characters; it must be read whole and the name must
  // reach the report uncut.
  const std::string name(5000, 'n');
  const std::string text = Header + NodeResult(name, "1", "Scalar", "1 1\n");
  EXPECT_NE(Compare(text, text).report.find(name), std::string::npos);
}

using ResultsComparerFatal = ::testing::Test;

// Runs the comparison of a good first file with the given second file.
void CompareWith(const std::string& text)
{
  // The reader accepts this first file, so what is printed comes from the second, which is read
  // after it.
  const std::string f1 = WriteFile("good.res", Header + NodeResult("S", "1", "Scalar", "1 1\n"));
  const std::string f2 = WriteFile("bad.res", text);
  const char* argv[] = {"strakon", "-d", f1.c_str(), f2.c_str()};
  ResultsComparer().CompareResultsFiles(4, argv);
}

TEST_F(ResultsComparerFatal, MalformedFilesAreRefused)
{
  struct Case {
    std::string text;
    std::string output;
  };
  const std::string headerMessage = "error: It is possible only to read 'Vistrel Post Results File 1.0'. Line= 1\n";
  // The byte strings are built with their length, since a plain C string would stop at the first
  // zero byte. Entities 0 and -3 lie below 1; 2000000000 fits the integer but needs more slots
  // than the limit allows. The vector line "1 1 2" gives node 1 two values where four are wanted.
  // The last text ends where the second point of element 1 should come.
  const std::vector<Case> cases = {
      {"\n" + Header, headerMessage},
      {std::string("\x1f\x8b\x08\x00", 4) + "gz", headerMessage},
      {std::string("\x1d\x09\x00\x00VistrelPostEx1.1", 20), headerMessage},
      {Header + "\n", "error: Unknown line. Line=2\n"},
      {Header + NodeResult("S", "1", "Scalar", "0 1\n"), "error: Line=4\n"},
      {Header + NodeResult("S", "1", "Scalar", "-3 1\n"), "error: Line=4\n"},
      {Header + NodeResult("S", "1", "Scalar", "2000000000 1\n"), "error: Line=4\n"},
      {Header + NodeResult("S", "1", "Tensor", "1 1\n"), "error: unknown type 'pcharnew'\nerror: Line=2\n"},
      {Header + NodeResult("S", "1", "Vector", "1 1 2\n"),
       "error: not correct number of components. Wanted: 4; There are: 2\nerror: Line=4\n"},
      {Header + "Result \"S\" \"Load\" 1 Scalar OnGaussPoints \"X\"\nValues\n",
       "error: unknown gauss points 'pcharnew'\nerror: Line=2\n"},
      {Header + "GaussPoints \"B\" ElemType Prism\nNumber Of Gauss Points: 1\nEnd GaussPoints\n",
       "error: unknown elemtype: 'Prism'\nerror: Line=2\n"},
      {Header + "Result \"S\" \"Load 1 Scalar OnNodes\nValues\n", "error: bad use of character: '\"'\nerror: Line=2\n"},
      {Header + GaussSet("B", 2) + "Result \"S\" \"Load\" 1 Scalar OnGaussPoints \"B\"\nValues\n1 1\n",
       "error: could not finish reading values for element 1\n"},
  };
  for (const Case& c : cases) {
    ::testing::internal::CaptureStdout();
    // Some refusals print two lines, first the particular reason and then the line number; the
    // captured text must hold both in that order.
    EXPECT_FATAL(CompareWith(c.text), 2, "") << c.text;
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.output) << c.text;
  }
}

TEST_F(ResultsComparerFatal, MissingFilesAndArgumentCounts)
{
  // Neither file exists. The first is opened first and its failure ends the run, so the second is
  // not mentioned.
  const char* missing[] = {"strakon", "-d", "/nonexistent/a.res", "/nonexistent/b.res"};
  ::testing::internal::CaptureStdout();
  EXPECT_FATAL(ResultsComparer().CompareResultsFiles(4, missing), 2, "");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "error: could not read file '/nonexistent/a.res'\n");
  // Program name, option and a single file: one argument short. The usage text is matched through
  // EXPECT_FATAL itself, not through captured standard output.
  const char* few[] = {"strakon", "-d", "a.res"};
  EXPECT_FATAL(ResultsComparer().CompareResultsFiles(3, few), 2,
               FatalOutput("Usage: strakon -d FILE1.moravel.res FILE2.moravel.res ?results.log?\n"));
}

}  // namespace
}  // namespace strakon
