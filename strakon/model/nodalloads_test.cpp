/*
 * Reads small models from text and checks the loads that end up on their nodes: unit conversion,
 * chaining in input order, fatal messages for malformed lines, and the function settings of
 * dynamic loads. Static loads are reached from the node's Loads pointer, dynamic ones through a
 * lookup by node number that gives the first load of a chain. The last test evaluates TimeFunction
 * directly, with no model.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "strakon/base/fatal_testing.h"
#include "strakon/model/model_testing.h"
#include "strakon/model/node.h"
#include "strakon/model/nodeload.h"

namespace strakon {
namespace {

// Each unit set ends in its factors to SI, force first and length second, so kNm against Nmm gives
// 1000 / 1 for forces and 1 / 0.001 for lengths.
const char* const KnAndMm =
    "units_names\nkNm kN m kPa t 1000 1 1000 1000\nNmm N mm MPa kg 1 0.001 1e6 1\nend\n"
    "units_mat_and_load kNm\nunits_res Nmm\n";

// Returns a copy, so the values can outlive the model. The walk has no null check: the node must
// carry more than index loads.
std::vector<double> LoadValues(const Project& p, int32_t node, int index = 0)
{
  const NodeLoad* l = p.GiveNode(node)->Loads;
  for (int i = 0; i < index; ++i)
    l = l->Next;
  return l->Values;
}

// Loads in kN and m against results in N and mm: a force of 1 is 1000 N and
// a moment of 1 kN·m is 1000 N × 1000 mm.
TEST(NodalLoads, ForcesAndMomentsTakeTheirUnitRatios)
{
  auto p = ReadModel(BeamModel() + KnAndMm + "nodal_point_loads\n2 1 2 3 1 2 3 name=A\n3 1 0 0 0 0 1 units=Nmm\nend\n");
  EXPECT_EQ(LoadValues(*p, 2), (std::vector<double>{1000, 2000, 3000, 1e6, 2e6, 3e6}));
  // The units=Nmm key on the line of node 3 overrides the kNm default of the block, so these
  // values stay unscaled.
  EXPECT_EQ(LoadValues(*p, 3), (std::vector<double>{1, 0, 0, 0, 0, 1}));

  // In a 2d model the third of three values is a moment.
  auto q = ReadModel(BeamModel("problem type 2d\n") + KnAndMm + "nodal_point_loads\n2 1 1 1\nend\n");
  EXPECT_EQ(LoadValues(*q, 2), (std::vector<double>{1000, 1000, 1e6}));
  // A line without a name key must give null, not an empty string.
  EXPECT_EQ(q->GiveNode(2)->Loads->GiveName(), nullptr);
}

TEST(NodalLoads, LinesOfOneNodeChainInInputOrder)
{
  // The block also covers input variants: a leading colon, a comment line between loads, Name: for
  // name=, an unknown key that is ignored, and a carriage return before the line end.
  auto p = ReadModel(BeamModel() +
                     "nodal_point_loads\n: 2 1 0 0 0 0 0 name=A\n# comment\n"
                     "2 0 1 0 0 0 0 Name:B colour=red\r\nend\n");
  const NodeLoad* a = p->GiveNode(2)->Loads;
  ASSERT_NE(a->Next, nullptr);
  EXPECT_STREQ(a->GiveName(), "A");
  EXPECT_STREQ(a->Next->GiveName(), "B");
  EXPECT_EQ(a->Next->Next, nullptr);
  EXPECT_DOUBLE_EQ(a->Next->Values[1], 1.0);
}

TEST(NodalLoads, MalformedLinesAreRefused)
{
  // The letter in the message tells the cases apart: A for a line that stops after the node
  // number, B for too few values in 2d, C for too few in 3d, and -D- for a key without a value.
  struct Case {
    const char* block;
    const char* message;
  } table[] = {
      {"nodal_point_loads\n9 1 0 0 0 0 0\nend\n", "error: Trying to assign Load to unknown node\n"},
      {"nodal_point_loads\n2 1 0 0\nend\n", "Not reading correctly the loads C. Number=2\n"},
      {"nodal_point_loads\n2 1 0 0 0 0 0 name\nend\n", "Not reading correctly the loads. -D- Number=2\n"},
      {"nodal_point_loads\n2", "Not reading correctly the loads A. Number=2\n"},
      {"nodal_point_loads\n2 1 0 0 0 0 0 units=kN\nend\n", "error: Unit name 'kN' has not been previously defined\n"},
      {"nodal_point_loads\n2 1 0 0 0 0 0\n", "can't find word ***end*** in input file\n"},
  };
  for (const Case& c : table)
    EXPECT_FATAL(ReadModel(BeamModel() + c.block), 2, FatalOutput(c.message)) << c.block;
  EXPECT_FATAL(ReadModel(BeamModel("problem type 2d\n") + "nodal_point_loads\n2 1 0\nend\n"), 2,
               FatalOutput("Not reading correctly the loads B. Number=2\n"));
}

TEST(DynamicNodalLoads, FunctionKeysCarryOverLines)
{
  // The third line has no function key, so it must take over Table, table 2 and gust from the line
  // before, although that line loads a different node.
  auto p = ReadModel(BeamModel() +
                     "dynamic_loads\ndynamics_nodal_point_loads\n"
                     "2 1 0 0 0 0 0 function=armonic freq=3 phi=0.5 ti=1 tf=2\n"
                     "3 0 1 0 0 0 0 function=Table tablenum=2 tablename2=gust freq=9\n"
                     "2 0 0 1 0 0 0 tablenumber=5 name=W\n"
                     "end\nend\n");
  const auto* first = p->DynamicNodalLoads.Get(2);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->NodeNumber, 2);
  EXPECT_EQ(first->Function.FunctionType, 0);
  EXPECT_DOUBLE_EQ(first->Function.Frequency, 3.0);
  EXPECT_DOUBLE_EQ(first->Function.Phase, 0.5);
  EXPECT_DOUBLE_EQ(first->Function.EndTime, 2.0);

  // Node 2 is loaded by the first and third lines; the line of node 3 between them must not enter
  // its chain.
  const DynamicNodeLoad* second = first->GiveNext();
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(second->GiveName(), "W");
  EXPECT_EQ(second->Function.FunctionType, 1);
  EXPECT_EQ(second->Function.TableNumber, 2);  // "tablenumber" is not the key tablenum
  EXPECT_EQ(second->Function.TableName, "gust");

  const auto* other = p->DynamicNodalLoads.Get(3);
  EXPECT_DOUBLE_EQ(other->Function.Frequency, 3.0);  // freq is not read while tabulated
  EXPECT_DOUBLE_EQ(other->Values[1], 1.0);
}

TEST(TimeFunction, HarmonicAndTabulatedValues)
{
  TimeFunction harmonic;
  // With frequency 0 and phase pi/2 the sine is 1 inside the interval, the same as the fixed value
  // outside it, so all five times give 1.
  harmonic.SetHarmonic(0, 0.0, std::numbers::pi / 2, 0.0, 1.0);
  for (double t : {-1.0, 0.0, 0.5, 1.0, 3.0})
    EXPECT_DOUBLE_EQ(harmonic.GiveValue(t, TableRows()), 1.0) << t;
  // Time counts from the start: at t = 2 the argument is (2 - 1) * 2 + 0 = 2.
  harmonic.SetHarmonic(0, 2.0, 0.0, 1.0, 5.0);
  EXPECT_DOUBLE_EQ(harmonic.GiveValue(2.0, TableRows()), std::sin(2.0));

  const double x[] = {0.0, 1.0, 3.0};
  const double y[] = {0.0, 2.0, -2.0};
  TimeFunction table;
  table.SetTable(1, 1, "ramp");
  const TableRows rows{3, x, y};
  // Times outside 0 to 3 give 1. Inside, t = 2 lies halfway between the rows (1, 2) and (3, -2)
  // and gives 0.
  struct Case {
    double t;
    double value;
  } cases[] = {{-0.5, 1.0}, {0.0, 0.0}, {0.25, 0.5}, {1.0, 2.0}, {2.0, 0.0}, {3.0, -2.0}, {4.0, 1.0}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(table.GiveValue(c.t, rows), c.value) << c.t;
}

}  // namespace
}  // namespace strakon
