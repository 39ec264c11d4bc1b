/*
 * Checks the block reader and the queries on blocks given as text, which ReadCases passes to Read
 * through a string stream. The tests compare counts, factors, names and types, and malformed
 * blocks must end the run with a given message. Case numbers count from 1.
 */
#include "strakon/model/combinedloadcases.h"

#include <gtest/gtest.h>

#include <sstream>

#include "strakon/base/fatal_testing.h"

namespace strakon {
namespace {

void ReadCases(CombinedLoadCases& cases, const std::string& block, bool spectrum = false)
{
  std::istringstream is(block);
  cases.Read(is, spectrum);
}

// No block is read here: the name is null even when inactive cases are asked for, since the chain
// is empty.
TEST(CombinedLoadCases, WithoutBlockOneCaseWithUnitFactors)
{
  CombinedLoadCases cases;
  EXPECT_EQ(cases.GiveNumCL(), 1);
  EXPECT_DOUBLE_EQ(cases.GiveFactor(1, "Wind"), 1.0);
  EXPECT_EQ(cases.GiveType(1), 2);
  EXPECT_EQ(cases.GiveName(1, 0), nullptr);
  EXPECT_EQ(cases.GiveName(1, 1), nullptr);
}

TEST(CombinedLoadCases, ActiveCasesGiveTheirFactors)
{
  CombinedLoadCases cases;
  // Mixes line ends, letter case and both = and : after a key; the last end closes the block, the
  // others their case.
  ReadCases(cases,
            "  # comment\r\n"
            "active\r\n"
            "combined_load name=Dead type=deformation\r\n"
            "1.0, Permanent\r\n"
            "end\r\n"
            "COMBINED_LOAD name = Design\r\n"
            "1.35, permanent, 1.5, Wind\r\n"
            "end\r\n"
            "combined_load name:All type:STRENGTHS\n"
            "allone\n"
            "end\n"
            "end\n");
  ASSERT_EQ(cases.GiveNumCL(), 3);
  EXPECT_STREQ(cases.GiveName(2, 0), "Design");
  EXPECT_EQ(cases.GiveType(1), 0);
  EXPECT_EQ(cases.GiveType(2), 1);
  EXPECT_EQ(cases.GiveType(3), 1);
  // Case 1 does not list Wind, so 0.0; case 3 has no factors, so 1.0; a null load name gives 1.0
  // although case 2 has factors.
  struct Case {
    int combined;
    const char* load;
    double factor;
  } table[] = {
      {1, "Permanent", 1.0}, {1, "Wind", 0.0}, {2, "PERMANENT", 1.35},
      {2, "wind", 1.5},      {3, "Snow", 1.0}, {2, nullptr, 1.0},
  };
  for (const Case& c : table)
    EXPECT_DOUBLE_EQ(cases.GiveFactor(c.combined, c.load), c.factor) << c.combined << " " << (c.load ? c.load : "");
  EXPECT_FATAL(cases.GiveCL1(4), 2, FatalOutput("error in CombinedLoadCases::GiveCL1 CurrentLC=4\n"));
}

TEST(CombinedLoadCases, InactiveBlockKeepsChainButActsAsOneCase)
{
  CombinedLoadCases cases;
  ReadCases(cases, "inactive\ncombined_load name=A\n2, X\nend\ncombined_load name=B\n3, X\nend\nend\n");
  // Two cases are stored, yet the factor below is 1.0 and not the 2 of case A.
  EXPECT_EQ(cases.Count, 2);
  EXPECT_EQ(cases.GiveNumCL(), 1);
  EXPECT_DOUBLE_EQ(cases.GiveFactor(1, "X"), 1.0);
  EXPECT_EQ(cases.GiveName(1, 0), nullptr);
  EXPECT_STREQ(cases.GiveName(2, 1), "B");
}

TEST(CombinedLoadCases, SpectrumDoublesTheCases)
{
  CombinedLoadCases cases;
  ReadCases(cases, "active\ncombined_load name=A\n2, X\nend\ncombined_load name=B type=deformation\n3, Y\nend\nend\n",
            true);
  // Count stays 2 with four cases in the chain: case 3 is the twin of A with its factor 2, case 4
  // the twin of B with its type.
  EXPECT_EQ(cases.Count, 2);
  const char* names[] = {"A+Seismic", "B+Seismic", "A-Seismic", "B-Seismic"};
  for (int i = 1; i <= 4; ++i)
    EXPECT_EQ(cases.GiveCL1(i).Name, names[i - 1]);
  EXPECT_EQ(cases.GiveCL1(4).Type, 0);
  EXPECT_DOUBLE_EQ(cases.GiveFactor(3, "x"), 2.0);

  // Without cases the doubling starts from Load_Case_1, which has no factors.
  CombinedLoadCases none;
  ReadCases(none, "end\n", true);
  EXPECT_EQ(none.GiveCL1(1).Name, "Load_Case_1+Seismic");
  EXPECT_EQ(none.GiveCL1(2).Name, "Load_Case_1-Seismic");
  EXPECT_EQ(none.GiveCL1(2).NumFactors(), 0);
}

TEST(CombinedLoadCases, StreamEndingInsideACaseEndsTheBlock)
{
  CombinedLoadCases cases;
  // Neither the case nor the block has its end line; what was read so far stands.
  ReadCases(cases, "active\ncombined_load name=A\n2, X\n");
  EXPECT_EQ(cases.Count, 1);
  EXPECT_DOUBLE_EQ(cases.GiveFactor(1, "X"), 2.0);
}

TEST(CombinedLoadCases, MalformedBlocksAreRefused)
{
  // In "1 X, 2 Y" one comma promises one pair but four words make two, hence -3-; "1, X, 2" fails
  // earlier on its odd word count.
  struct Case {
    const char* block;
    const char* message;
  } table[] = {
      {"combined_load name=A\n1, X, 2\nend\nend\n", "Not reading correctly one combined_load name=A\n"},
      {"combined_load name=A\n1 X, 2 Y\nend\nend\n", "Not reading correctly one combined_load name -3-=A\n"},
      {"combined_load name=A\nALLONE\nend\nend\n", "Not reading correctly one combined_load name=A\n"},
      {"combined_load name=A\n1, X\nnext\nend\n", "Not reading correctly one combined_load name -4-=A\n"},
      {"combined_load name=A type=both\n", "error: unknown combined_load type: both\n"},
      {"combined_load name=A colour=red\n", "Not reading correctly one combined_load name -2-=A\n"},
      {"combined_load type=strengths\n", "Not reading correctly one combined_load name -2-=\n"},
      {"combined_load name=A type\n", "Not reading correctly one combined_load name=A\n"},
      {"combined_load name=A\"B\n1, X\nend\nend\n", "error: the name of combined_load A\"B must not contain '\"'\n"},
      {"load A\n", "error reading combined_load_cases. Unknown line: 'load A'\n"},
      {"active\nend\n", "If load cases are activated, at least, one combined load case must be defined\n"},
  };
  for (const Case& c : table) {
    // Read leaves Active as it was, so each row gets an object of its own.
    CombinedLoadCases cases;
    EXPECT_FATAL(ReadCases(cases, c.block), 2, FatalOutput(c.message)) << c.block;
  }
}

}  // namespace
}  // namespace strakon
