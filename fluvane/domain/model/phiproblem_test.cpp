/*
 * Tests user-defined scalar problems on one triangle: what a definition line and the default
 * constructors set, how boundary values and end-of-step extrapolation respect the limits, and how
 * convergence is judged. Definition passes a line through the input reader, takes off the keyword,
 * builds the problem and sizes it, after which the test drives it directly. Fatal errors are
 * compared by message text, so rewording one breaks these tests.
 */
#include "fluvane/domain/model/phiproblem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "fluvane/domain/model/domain_testing.h"
#include "fluvane/functions/runstate.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

const char kNodes[] = "1 0 0 0\n2 1 0 0\n3 0 1 0\n";
const char kSet[] = "ElmSet 1 ElmType Triangle NNode 3;\nElements\n1 1 2 3\nEnd Elements\nEnd;\n";

// A problem of the definition line over a one-triangle fluid domain.
struct Definition {
  explicit Definition(const std::string& line) : domain(kNodes, kSet, test::ScratchName("t.dat"))
  {
    // The reader ends with this constructor, so the problem must take all it needs from the line
    // while it is being built.
    Input input(test::WriteScratch("phi.dat", line + ";\n"));
    input.SetUnits(std::make_unique<Units>("[m]", "[s]", "[Kg]", "[rad]", "[Gt]"));
    input.NextLine();
    input.HasWord("NewPhiDefinition");
    problem = std::make_unique<PhiProblem>(input, domain.domain.get());
    problem->Resize();
  }
  // Declared before the problem so that it is destroyed after it: the problem keeps a plain
  // pointer to the domain.
  test::HandDomain domain;
  std::unique_ptr<PhiProblem> problem;
};

TEST(PhiProblem, DefinitionLine)
{
  // Two AdvecStab words stand on this line and the order comes out as 2; with neither, as in the
  // plain line below, it is 1.
  Definition d(
      "NewPhiDefinition Index 2 Name Dye AdvecStab_2nd_Order AdvecStab_Auto Convergence_Norm 1e-6 "
      "MaxLimit 5 MinLimit -1 InnerIterations 3 Phi_Smoothing 2");
  PhiProblem& p = *d.problem;
  EXPECT_EQ(p.GiveIndex(), 2);
  EXPECT_EQ(p.GiveName(), "Dye");
  EXPECT_EQ(p.GiveSolvingLabel(), "Solving Dye");
  EXPECT_EQ(p.GiveStabilisationOrder(), 2);
  EXPECT_EQ(p.GiveSmoothingLevel(), 2);
  EXPECT_EQ(p.GiveInnerIterations(), 3);
  EXPECT_EQ(p.GiveMaximum(), 5.0);
  EXPECT_EQ(p.GiveMinimum(), -1.0);
  // The norm is also entered in the run's table, at place 22 for index 2.
  EXPECT_EQ(d.domain.run.convergenceNorms[22], 1e-6);
  EXPECT_EQ(p.GiveValues().Length(), 3u);
  EXPECT_EQ(p.IsKindOf("phiproblem"), 1);
  // The default norm is the smallest allowed.
  Definition plain("NewPhiDefinition Index 1 Name Ink");
  EXPECT_EQ(plain.problem->GiveConvergenceNorm(), 1e-10);
  EXPECT_EQ(plain.problem->GiveStabilisationOrder(), 1);
}

TEST(PhiProblem, DefaultProblems)
{
  test::HandDomain domain(kNodes, kSet, test::ScratchName("t.dat"));
  domain->AddPhiProblem(2);
  domain->AddSpeciesProblem(1);
  EXPECT_EQ(domain->PhiProblems.Get(2)->GiveName(), "Phi_Variable_2");
  EXPECT_EQ(domain->PhiProblems.Get(2)->GiveConvergenceNorm(), 0.001);
  EXPECT_EQ(domain->SpeciesProblems.Get(1)->GiveName(), "Species_1");
  EXPECT_EQ(domain->SpeciesProblems.Get(1)->GiveMinLimit(), 0.0);
  EXPECT_EQ(domain->SpeciesProblems.Get(1)->GiveClassName(), "SpcProblem");
  EXPECT_FATAL(domain->AddPhiProblem(2), 1,
               test::FatalReport("Repeated index 2 in Plex Fluid User Defined (Phi) Problems"));
}

TEST(PhiProblem, ConditionsAndBounds)
{
  Definition d("NewPhiDefinition Index 1 Name Dye MaxLimit 5 MinLimit 0");
  PhiProblem& p = *d.problem;
  p.SetBoundaryValue(2, 1, 4.0);
  EXPECT_EQ(p.GivePrescribed().Test(2), 1);
  EXPECT_EQ(p.GiveValues()[2], 4.0);
  EXPECT_EQ(p.GivePreviousValues()[2], 4.0);
  p.SetNodeCondition(3, 0, 1);
  EXPECT_EQ(p.GiveFunctionDriven().Test(3), 1);
  EXPECT_EQ(p.GivePrescribed().Test(3), 1);
  // Without a conditional function the record has no bit to mark.
  p.FixNode(1);
  EXPECT_EQ(p.GiveConditional().Test(1), 0);
  EXPECT_FATAL(
      { p.SetBoundaryValue(1, 1, 6.0); }, 1,
      test::FatalReport("Wrong boundary conditions found for Dye.\nGiven value 6 exceeds defined limits (0 , 5)."));
  EXPECT_FATAL(p.SetInitialData(), 1, test::FatalReport("Wrong initial data found in Phi Problem Dye"));
  // End of step with w = 0.5: 2 values - previous, clamped to the bound.
  p.GiveValues() = 3.0;
  p.GivePreviousValues() = 2.0;
  p.UpdateValues(0.5);
  // 2 * 3 - 2 = 4 lies within 0 and 5, so it is kept and copied to the previous values.
  EXPECT_EQ(p.GiveValues()[1], 4.0);
  EXPECT_EQ(p.GivePreviousValues()[1], 4.0);
  // 2 * 4 - 2 = 6 exceeds MaxLimit and is cut to 5.
  p.GiveValues() = 4.0;
  p.GivePreviousValues() = 2.0;
  p.UpdateValues(0.5);
  EXPECT_EQ(p.GiveValues()[1], 5.0);
}

TEST(PhiProblem, ConvergenceLineAndDivergence)
{
  Definition d("NewPhiDefinition Index 1 Name Dye Convergence_Norm 1e-3");
  PhiProblem& p = *d.problem;
  // An increment of 1e-3 over values of 2 gives the ratio 0.0005, below the norm 1e-3, hence
  // converged.
  p.GiveValues() = 2.0;
  p.SetIncrement(1e-3);
  testing::internal::CaptureStdout();
  EXPECT_EQ(p.CheckConvergence(), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "VarIncrRatio(Dye) 0.0005\n");
  EXPECT_EQ(p.IsSteady(), 0);  // SteadyNorm 0
  // Comparisons with NaN are false, so a plain test for a large ratio would miss this case; it
  // must end the run as divergence.
  p.SetIncrement(std::numeric_limits<double>::quiet_NaN());
  EXPECT_FATAL(p.CheckConvergence(), 1, test::FatalReport("Problem Dyediverged"));
  EXPECT_FATAL(Definition("NewPhiDefinition Index 1 Name Dye Convergence_Norm 1e-11"), 1,
               test::FatalReport("Wrong minimum Convergence_Norm given"));
}

}  // namespace
}  // namespace fluvane
