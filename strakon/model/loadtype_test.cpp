#include "strakon/model/loadtype.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "strakon/base/fatal_testing.h"
#include "strakon/base/matriu.h"
#include "strakon/model/eulerangles.h"
#include "strakon/model/material.h"
#include "strakon/model/model_testing.h"

namespace strakon {
namespace {

// Beams 1, 2 and a shell mesh of one triangle (3) and one quadrilateral (4)
// on the same nodes; materials so that self weight can be read.
std::string Model(const std::string& header = "problem type 3d\n")
{
  return header +
         "mesh dimension 3 elemtype linear nnode 2\ncoordinates\n1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\nend "
         "coordinates\nelements\n1 1 2 1\n2 2 3 1\nend elements\n"
         "mesh dimension 3 elemtype triangle nnode 3\ncoordinates\nend coordinates\nelements\n3 1 2 3 2\nend "
         "elements\n"
         "mesh dimension 3 elemtype quadrilateral nnode 4\ncoordinates\nend coordinates\nelements\n4 1 2 3 4 2\nend "
         "elements\n"
         "materials\n1 E=2e11 Iy=1e-5 Iz=1e-5 G=8e10 J=2e-5 A=5e-3 Weight=78500\n2 E=2e11 nu=0.3 t=0.01 "
         "Weight=78500\nend\n";
}

const PreassureLT& Load(Project& p, int32_t elem, int index = 0)
{
  const LoadType* l = p.StaticLoads.Get(elem);
  for (int i = 0; i < index; ++i)
    l = l->Next;
  return *l->GivePressure();
}

std::vector<double> Values(const PreassureLT& l)
{
  return std::vector<double>(l.Values.Data(), l.Values.Data() + l.Values.Length());
}

TEST(ElementLoadInput, KeywordTablesInAnyLetterCase)
{
  EXPECT_EQ(ElementLoadIndex("GLOBAL_pressure_loads"), 0);
  EXPECT_EQ(ElementLoadIndex("triangular_face_loads"), 9);
  EXPECT_EQ(ElementLoadIndex("pressure"), -1);
  EXPECT_EQ(DynamicLoadIndex("dynamics_local_pressure_loads"), 2);
  // The third dynamic keyword makes a face load, the second a local one.
  EXPECT_EQ(NewDynamicLoad(2, ReaVec3(0, 0, -1))->GivePressure()->Kind, PreassureLT::Face);
  EXPECT_EQ(NewDynamicLoad(1, ReaVec3(0, 0, -1))->GivePressure()->Kind, PreassureLT::Local);
  EXPECT_EQ(NewElementLoad(10, ReaVec3(0, 0, -1)), nullptr);
  EXPECT_EQ(NewElementLoad(6, ReaVec3(0, 0, -1))->GivePressure(), nullptr);
}

TEST(ElementLoadInput, ValuesByKindWithUnitsAndNames)
{
  const std::string units =
      "units_names\nkNm kN m kPa t 1000 1 1000 1000\nNmm N mm MPa kg 1 0.001 1e6 1\nend\n"
      "units_mat_and_load kNm\nunits_res Nmm\n";
  auto p = ReadModel(Model() + units +
                     "static_load\nLOCAL_PRESSURE_LOADS\n1 1 2 3\n1 1 2 3 4 name=DEAD\r\n3 0 0 -1\nend\nend\n"
                     "static_load\nface_loads\n3 2 0 0 -1\n4 0 0 -1 units=Nmm\nend\nend\n"
                     "hydrostatic_loads\n4 1.9 2 10\n3 2 10\nend\n"
                     "triangular_global_loads\n1 0 0 1 0 0 2 p 0 0 0 1 0 0\nend\n");
  // Beam: per length, kN/m = 1 N/mm; the fourth value (a moment per length)
  // takes the force ratio.
  EXPECT_EQ(Values(Load(*p, 1)), (std::vector<double>{1, 2, 3, 0, 0, 0}));
  EXPECT_EQ(Values(Load(*p, 1, 1)), (std::vector<double>{1, 2, 3, 4000, 0, 0}));
  EXPECT_STREQ(Load(*p, 1, 1).GiveName(), "DEAD");
  // Shell surface: kN/m2 = 1e-3 N/mm2; an edge load per length.
  EXPECT_DOUBLE_EQ(Load(*p, 3).Values[2], -1e-3);
  EXPECT_EQ(Load(*p, 3, 1).FaceNumber, 2);
  EXPECT_DOUBLE_EQ(Load(*p, 3, 1).Values[2], -1.0);
  EXPECT_EQ(Load(*p, 3, 1).FaceNumber, 2);
  EXPECT_DOUBLE_EQ(Load(*p, 4).Values[2], -1.0);
  EXPECT_EQ(Load(*p, 4).FaceNumber, -1);
  // Hydrostatic: a face number read as a number and truncated; the level
  // in mm and the specific weight per mm3, times the thickness on an edge.
  const PreassureLT& h = Load(*p, 4, 1);
  EXPECT_EQ(h.FaceNumber, 1);
  EXPECT_DOUBLE_EQ(h.Values[0], 2000.0);
  const double t = p->Materials.Get(2)->GiveShellThickness();
  EXPECT_DOUBLE_EQ(h.Values[1], 10.0 * t * 1e-6);
  EXPECT_EQ(Load(*p, 3, 2).FaceNumber, -1);
  // Triangular: the two load vectors per length, the points in mm.
  EXPECT_EQ(Values(Load(*p, 1, 2)), (std::vector<double>{0, 0, 1, 0, 0, 2, 0, 0, 0, 1000, 0, 0}));
}

// A face_loads or triangular_face_loads line names an edge only when its
// first word is a whole number and it holds one number more than the
// surface form: numbers written as reals read as the surface load, on the
// triangle (3) and on the quadrilateral (4).
TEST(ElementLoadInput, EdgeOnlyForAWholeFirstNumberAndOneNumberMore)
{
  const struct {
    const char* keyword;
    const char* numbers;
    int32_t face;
    std::vector<double> values;
  } cases[] = {
      {"face_loads", "0.0 0.25 -1.0", -1, {0, 0.25, -1, 0, 0, 0}},
      {"face_loads", "-1.5 0.0 -1.0", -1, {-1.5, 0, -1, 0, 0, 0}},
      {"face_loads", "2 0.25 -1.0", -1, {2, 0.25, -1, 0, 0, 0}},
      {"face_loads", "2 0.0 0.25 -1.0", 2, {0, 0.25, -1, 0, 0, 0}},
      {"face_loads", "+1\t0 0 -1 name=W", 1, {0, 0, -1, 0, 0, 0}},
      {"triangular_face_loads", "1.0 0 1 0 0 2 p 0 0 0 1 0 0", -1, {1, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0, 0}},
      {"triangular_face_loads", "1 0 0 1 0 0 2 p 0 0 0 1 0 0", 1, {0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0, 0}},
  };
  for (const int32_t elem : {3, 4})
    for (const auto& c : cases) {
      auto p = ReadModel(Model() + "static_load\n" + c.keyword + "\n" + std::to_string(elem) + " " + c.numbers +
                         "\nend\nend\n");
      EXPECT_EQ(Load(*p, elem).FaceNumber, c.face) << elem << " " << c.numbers;
      EXPECT_EQ(Values(Load(*p, elem)), c.values) << elem << " " << c.numbers;
    }
}

// A face or edge number is never cast from beyond the integer range.
TEST(ElementLoadInput, FaceNumbersBeyondTheIntegerRangeAreRefused)
{
  const std::string huge(89, '9');
  const struct {
    std::string block;
    const char* message;
  } cases[] = {
      {"hydrostatic_loads\n4 " + huge + " 2 10\nend\n", "Not reading correctly hydrostatic_loads. ElemNum=4\n"},
      {"hydrostatic_loads\n4 -2147483649.5 2 10\nend\n", "Not reading correctly hydrostatic_loads. ElemNum=4\n"},
      {"hydrostatic_loads\n4 2147483648 2 10\nend\n", "Not reading correctly hydrostatic_loads. ElemNum=4\n"},
      {"hydrostatic_loads\n4 1e999 2 10\nend\n", "Not reading correctly hydrostatic_loads. ElemNum=4\n"},
      {"hydrostatic_loads\n4 -inf 2 10\nend\n", "Not reading correctly hydrostatic_loads. ElemNum=4\n"},
      {"hydrostatic_loads\n4 nan 2 10\nend\n", "Not reading correctly hydrostatic_loads. ElemNum=4\n"},
      {"face_loads\n3 4294967296 0 0 -1\nend\n", "Not reading correctly preassure_loads. ElemNum=3\n"},
      {"face_loads\n3 " + huge + " 0 0 -1\nend\n", "Not reading correctly preassure_loads. ElemNum=3\n"},
      {"triangular_face_loads\n3 4294967297 0 0 1 0 0 2 p 0 0 0 1 0 0\nend\n",
       "Not reading correctly triangular_face_loads. ElemNum=3\n"},
  };
  for (const auto& c : cases)
    EXPECT_FATAL(ReadModel(Model() + c.block), 2, FatalOutput(c.message)) << c.block;
  // The largest number that truncates into the range is a face number, one
  // the element lacks.
  EXPECT_FATAL(ReadModel(Model() + "hydrostatic_loads\n4 2147483647.9 2 10\nend\n"), 2,
               FatalOutput("error: load on element 4 gives face 2147483647, which the element does not have\n"));
}

TEST(ElementLoadInput, SelfWeightFromTheMaterialAndGravity)
{
  auto p = ReadModel(Model() + "GravityDirection 0 0 -2\nself_weight_loads\n1 name=G\n3\nend\n");
  EXPECT_EQ(Values(Load(*p, 1)), (std::vector<double>{0, 0, -78500 * 5e-3, 0, 0, 0}));
  EXPECT_DOUBLE_EQ(Load(*p, 3).Values[2], -78500 * 0.01);
  EXPECT_STREQ(Load(*p, 1).GiveName(), "G");
}

// A load given along x of the axes of the Euler angles is that axis in
// global components (the first column of their matrix).
TEST(ElementLoadInput, EulerAnglesRotateFaceAndTriangularLoads)
{
  const double angles[3] = {0.3, 0.7, 1.5707963267948966};
  Matriu R;
  EulerAnglesToMatrix(angles, R);
  auto p = ReadModel(Model() +
                     "face_loads\n3 1 0 0 Euler1=0.3 Euler2=0.7 Euler3=1.5707963267948966\n3 0 0 2 Euler2=0.7\nend\n"
                     "triangular_global_loads\n1 1 0 0 2 0 0 p 0 0 0 1 0 0 Euler1=0.3 Euler2=0.7 "
                     "Euler3=1.5707963267948966\nend\n");
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(Load(*p, 3).Values[i], R(i + 1, 1), 1e-15);
    EXPECT_NEAR(Load(*p, 1).Values[i], R(i + 1, 1), 1e-15);
    EXPECT_NEAR(Load(*p, 1).Values[i + 3], 2 * R(i + 1, 1), 1e-15);
  }
  EXPECT_EQ(Load(*p, 1).Values[9], 1.0);
  // A missing angle is 0.0: a turn about x alone keeps z in the y-z plane.
  const PreassureLT& l = Load(*p, 3, 1);
  EXPECT_NEAR(l.Values[0], 0.0, 1e-15);
  EXPECT_NEAR(l.Values[1] * l.Values[1] + l.Values[2] * l.Values[2], 4.0, 1e-14);
}

TEST(ElementLoadInput, DynamicHarmonicValuesCarryOverLines)
{
  auto p = ReadModel(Model() +
                     "dynamic_loads\ndyn_local_pressure_loads\n1 0 1 0 function Armonic freq 2 phi 0.5\n"
                     "2 0 1 0 tf 3\nend\nend\n");
  const LoadType* a = p->DynamicLoads.Get(1);
  const LoadType* b = p->DynamicLoads.Get(2);
  EXPECT_EQ(a->Function->Frequency, 2.0);
  EXPECT_EQ(a->Function->EndTime, 0.0);
  EXPECT_EQ(b->Function->Frequency, 2.0);
  EXPECT_EQ(b->Function->Phase, 0.5);
  EXPECT_EQ(b->Function->EndTime, 3.0);
  EXPECT_EQ(p->StaticLoads.Count(), 0);
}

TEST(ElementLoadInput, FaultyLinesAreRefused)
{
  const struct {
    std::string block;
    const char* message;
  } cases[] = {
      {"face_loads\n3 3 0 0 -1\nend\n", "error: load on element 3 gives face 3, which the element does not have\n"},
      {"face_loads\n1 0 0 -1\nend\n", "error: applying a shell load to a beam element. ElemNum=1\n"},
      {"global_pressure_loads\n9 0 0 -1\nend\n",
       "error: trying to assign load to element number 9 and it does not exist\n"},
      {"global_pressure_loads\n1 0 0\nend\n", "Not reading correctly preassure_loads. ElemNum=1\n"},
      {"global_pressure_loads\n1 0 0 1 name\nend\n", "Not reading correctly the preassure_loads. ElemNum=1\n"},
      {"global_pressure_loads\n1 0 0 1 units\nend\n", "Not reading correctly the preassure_loads. ElemNum=1\n"},
      {"global_pressure_loads\n1 0 0 1 Euler1=1\nend\n", "error in PreassureLT::ReadYourLoad"},
      {"face_loads\n3 0 0 1 Euler4=1\nend\n", "error: Euler angles must be: Euler1,Euler2 or Euler3\n"},
      {"triangular_face_loads\n1 0 0 1 0 0 1 p 0 0 0 1 0 0\nend\n",
       "error: applying a triangular shell load to a beam element. ElemNum=1\n"},
      {"self_weight_loads\n1\nend\n",
       "error: Self weight load has been applied to element 1 and gravity direction is set to NULL.\n"},
      {"temperature_loads\n1 1\nend\n", "Not reading correctly temperature_loads. ElemNum=1\n"},
      {"temperature_loads\n1 1 2 name\nend\n", "Not reading correctly the temperature_loads. ElemNum=1\n"},
      {"static_load\nfluvane_temperature_loads\n1 name\nend\nend\n",
       "Not reading correctly the fluvane_temperature_loads. ElemNum=1\n"},
      {"pressure_loads\n1 0 0 1\nend\n", "Unknown key name=pressure_loads\n"},
  };
  for (const auto& c : cases)
    EXPECT_FATAL(ReadModel(Model() + c.block), 2, FatalOutput(c.message)) << c.block;
  EXPECT_FATAL(
      ReadModel(Model("problem type Plates\n") + "GravityDirection 0.001 0 -9.81\nself_weight_loads\n3\nend\n"), 2,
      FatalOutput("error: In a plates problem, gravity direction must be in Z axe direction\n"));
}

TEST(ElementLoadInput, TemperatureLoadsMarkTheFlowSolverByTheirKeywordOnly)
{
  // A first number 0 is a zero strain, not a request to the flow solver.
  auto p = ReadModel(Model() +
                     "temperature_loads\n1 0 1.2e-5 name=Heat\nend\nfluvane_temperature_loads\n3 name=Flow\nend\n");
  const auto temperature = [&](int32_t elem) -> const TemperatureLT& {
    return *p->StaticLoads.Get(elem)->GiveTemperature();
  };
  const TemperatureLT& heat = temperature(1);
  EXPECT_FALSE(heat.FromFluvane);
  EXPECT_EQ(heat.Value1, 0.0);
  EXPECT_EQ(heat.Value2, 1.2e-5);
  EXPECT_STREQ(heat.GiveName(), "Heat");
  const TemperatureLT& flow = temperature(3);
  EXPECT_TRUE(flow.FromFluvane);
  EXPECT_STREQ(flow.GiveName(), "Flow");
}

TEST(ElementLoadInput, ChainsKeepInputOrderAndEndAtAnyWordWithEnd)
{
  auto p = ReadModel(Model() + "global_pressure_loads\n1 1 0 0\n1 2 0 0\n1 3 0 0\nthe_end of list\n");
  EXPECT_EQ(Load(*p, 1).Values[0], 1.0);
  EXPECT_EQ(Load(*p, 1, 1).Values[0], 2.0);
  EXPECT_EQ(Load(*p, 1, 2).Values[0], 3.0);
}

}  // namespace
}  // namespace strakon
