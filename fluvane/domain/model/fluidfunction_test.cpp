/*
 * Exercises functions written as text in a data file: they are compiled for a small hand-built
 * domain, evaluated at its nodes and compared with values worked out by hand. Expressions pass
 * through a scratch file and a FluidFuncTbl, so reading, compiling and evaluating run together.
 * The cases cover variable lookup, operators and statistics, property averaging over two sets, the
 * answers of IsVariable, a coupling exchange with a peer thread, and the older function form.
 * Fatal stops are matched against their complete message, so a change of wording in the compiler
 * or the set readers shows up here.
 */
#include "fluvane/domain/model/fluidfunction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "coupling/coupling.h"
#include "coupling/peerprocess_testing.h"
#include "fluvane/domain/model/domain_testing.h"
#include "fluvane/domain/model/totaldomain.h"
#include "fluvane/functions/runstate.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

// Each line holds a node number and its x, y and z: corners (0,0), (1,0), (1,1) and (0,1),
// counter-clockwise from the origin. The expected values below rest on these positions.
const char kSquareNodes[] = "1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n";
// Two triangles of area 1/2 that meet along the diagonal 1-3, so nodes 1 and 3 belong to both
// while 2 and 4 belong to one each.
const char kSquareSet[] = "ElmSet 1 ElmType Triangle NNode 3;\nElements\n1 1 2 3\n2 1 3 4\nEnd Elements\nEnd;\n";

// Two named sets of the unit square sharing the diagonal 1-3, each with its
// property function of FluidUserDefined1.
std::string TwoSets(const std::string& first, const std::string& second)
{
  // The function block comes before the elements. The optional species and variables blocks are
  // left out, which the set reader accepts.
  const auto set = [](int n, const char* name, const std::string& function, const char* elements) {
    return "ElmSet " + std::to_string(n) + " ElmType Triangle NNode 3 Name " + name +
           ";\nPhysicalPropertiesFunctions;\n" + function + "EndPhysicalPropertiesFunctions;\nElements\n" + elements +
           "End Elements\n";
  };
  // Water gets the element with node 2 and Oil the one with node 4. A single End closes both sets.
  return set(1, "Water", first, "1 1 2 3\n") + set(2, "Oil", second, "2 1 3 4\n") + "End;\n";
}

std::string UserFunction(const std::string& expression)
{
  // The quotes keep an expression with spaces or parentheses together as one item of the line.
  return "Function FluidUserDefined1 \"" + expression + "\";\n";
}

// The property table of a test set compiled for a domain.
class Compiled {
 public:
  // The text goes through a real file because the table reads from an Input. The Input lives only
  // inside this constructor, while the table and its functions are used afterwards. "Test" is the
  // prefix that later appears in the error messages.
  Compiled(FluidDomain& d, const std::string& text)
  {
    const std::string name = test::ScratchName("functions.dat");
    std::ofstream(name) << text << "End;\n";
    Input input(name);
    input.SetUnits(std::make_unique<Units>("[m]", "[s]", "[Kg]", "[rad]", "[Gt]"));
    table = std::make_unique<FluidFuncTbl>(46, nullptr, &d);
    table->ReadVariableFunctions(input, "End", "Test");
  }
  // 27 is the number under which FluidUserDefined1 is stored, so the text compiled here must
  // define that unknown.
  FluidFunction& operator*() { return *table->GiveFluidFunction(27); }
  FluidFunction* operator->() { return table->GiveFluidFunction(27); }
  std::unique_ptr<FluidFuncTbl> table;
};

// A unit-square domain with its operators and a linear velocity field.
struct Square {
  Square() : domain(kSquareNodes, kSquareSet, test::ScratchName("square.dat"))
  {
    domain->AssembleSystemMatrixes();
    FluidDomain& d = *domain;
    // Vy and Vz are sized to the four nodes but given no values here, so the expectations use Vx
    // alone.
    for (ReaVec* v : {&d.Vx, &d.Vy, &d.Vz})
      v->Resize(4);
    // Vx = 2x + 3y gives 0, 2, 5 and 3 at nodes 1 to 4. Node numbers and coordinate directions
    // both count from 1.
    for (int i = 1; i <= 4; ++i)
      d.Vx[static_cast<std::uint32_t>(i)] = 2.0 * *d.GiveNodeX(i, 1) + 3.0 * *d.GiveNodeY(i, 1);
  }
  test::HandDomain domain;
};

TEST(FluidVariables, NamesResolveInOrder)
{
  test::HandDomain fluid(kSquareNodes, kSquareSet, test::ScratchName("fluid.dat"));
  test::HandDomain solid(kSquareNodes, kSquareSet, test::ScratchName("solid.dat"), true);
  // Lookup ignores case, so the three spellings must give the address of the same vector.
  for (const char* name : {"Vx", "vx", "VX"})
    EXPECT_EQ(fluid->GiveVariable(name), &fluid->Vx);
  EXPECT_EQ(fluid->GiveVariable("Mz_"), &fluid->Mz_);
  EXPECT_EQ(fluid->GiveVariable("kis"), &fluid->Kis);
  // Kxx and Kis mark the two kinds of domain: each is found in its own kind and gives null in the
  // other.
  EXPECT_EQ(fluid->GiveVariable("Kxx"), nullptr);
  EXPECT_EQ(fluid->GiveVariable("Ph1"), nullptr);
  EXPECT_EQ(solid->GiveVariable("Kxx"), &solid.Solid().Kxx);
  EXPECT_EQ(solid->GiveVariable("SDn"), &solid.Solid().SDn);
  EXPECT_EQ(solid->GiveVariable("Kis"), nullptr);
  // Kxx compiles in a solid table.
  Compiled kxx(*solid, UserFunction("Kxx"));
  EXPECT_EQ(kxx->GiveInstructions().Size(), 1u);
}

TEST(FluidFunctions, EvaluateAtTheNodes)
{
  Square square;
  FluidDomain& d = *square.domain;
  // Dx of a linear field is exact; the missing operator is built first.
  d.Dx.reset();
  // The slopes of Vx are 2 along x and 3 along y, so the sum is 2 + 10*3 = 32 at every node.
  Compiled dx(d, UserFunction("Dx(Vx) + 10*Dy(vx)"));
  for (int i = 1; i <= 4; ++i)
    EXPECT_NEAR(dx->EvaluateFluid(i), 32.0, 1e-12);
  ASSERT_TRUE(d.Dx);
  // Vx(3) reads data-file node 3 wherever it is evaluated.
  Compiled indexed(d, UserFunction("Vx(3) + x"));
  // Vx(3) is 5 at both nodes; only x changes, from 0 at node 1 to 1 at node 2.
  EXPECT_DOUBLE_EQ(indexed->EvaluateFluid(1), 5.0);
  EXPECT_DOUBLE_EQ(indexed->EvaluateFluid(2), 6.0);
  // Statistics over the node's neighbours and the whole field.
  Compiled stats(d, UserFunction("MaxS(Vx) + 100*MinVar(Vx)"));
  // Node 2 lies in the first triangle alone, whose nodes carry 0, 2 and 5, so the largest is 5.
  // The smallest value of the field is 0, and the factor 100 would make a wrong minimum stand out.
  EXPECT_DOUBLE_EQ(stats->EvaluateFluid(2), 5.0);
  // Material membership: the hand-filled set has the class name.
  Compiled mat(d, UserFunction("Mat(FluidMesh) + 2*Mat(Other)"));
  // The first term gives 1 and the unmatched name gives 0, so 1 + 2*0 = 1. The factor 2 tells
  // which of the two names matched.
  EXPECT_DOUBLE_EQ(mat->EvaluateFluid(1), 1.0);
}

TEST(FluidFunctions, PolarCoordinatesTakeTheNodesPosition)
{
  // Node 1 sits at (3, 4), which makes its radius exactly 5.
  test::HandDomain d("1 3 4 0\n2 4 4 0\n3 3 5 0\n",
                     "ElmSet 1 ElmType Triangle NNode 3;\nElements\n1 1 2 3\nEnd Elements\nEnd;\n",
                     test::ScratchName("polar.dat"));
  Compiled rhoc(*d, UserFunction("rhoc(0)"));
  EXPECT_DOUBLE_EQ(rhoc->EvaluateFluid(1), 5.0);
  // The arguments 7 and 1 leave the result alone: the radius is still 5, as with rhoc(0), and the
  // angle is that of node 1.
  Compiled seven(*d, UserFunction("rhoc(7) + thetac(1)"));
  EXPECT_DOUBLE_EQ(seven->EvaluateFluid(1), 5.0 + std::atan2(4.0, 3.0));
}

TEST(FluidFunctions, NodalPropertiesOfTwoSets)
{
  test::HandDomain d(kSquareNodes, TwoSets(UserFunction("2"), UserFunction("4*x")), test::ScratchName("two.dat"), false,
                     1);
  d->AssembleSystemMatrixes();
  ReaVec out(4, 0.0);
  d->CalcNodalProperty(27, out);
  // Node 1 (0, 0) and node 3 (1, 1) carry a sixth of each set.
  EXPECT_DOUBLE_EQ(out[1], (2.0 + 0.0) / 2);
  EXPECT_DOUBLE_EQ(out[2], 2.0);
  EXPECT_DOUBLE_EQ(out[3], (2.0 + 4.0) / 2);
  EXPECT_DOUBLE_EQ(out[4], 0.0);
  // The first analysis of 4*x evaluates it once; then neither function
  // varies and the by-set form leaves the vector alone.
  out = -1.0;
  // The vector is first filled with -1, which neither function can give on this square, so an
  // entry still at -1 was not written.
  d->CalcNodalPropertyBySet(27, out);
  EXPECT_DOUBLE_EQ(out[3], 3.0);
  out = -1.0;
  d->CalcNodalPropertyBySet(27, out);
  EXPECT_EQ(out[3], -1.0);
  // Material membership by set name.
  Compiled water(*d, UserFunction("Mat(water)"));
  // Node 2 touches Water alone and node 4 Oil alone, so the answers are 1 and 0. The lower-case
  // name matches the set Water.
  EXPECT_DOUBLE_EQ(water->EvaluateFluid(2), 1.0);
  EXPECT_DOUBLE_EQ(water->EvaluateFluid(4), 0.0);
}

TEST(FluidFunctions, BodyForcesAndCoordinatesOfAMovingMeshVary)
{
  Square square;
  FluidDomain& d = *square.domain;
  // This domain has no body called Hull, and evaluating the expression would stop the program.
  // IsVariable can still answer, so it works without evaluating the body force.
  Compiled body(d, UserFunction("1 + pfx(Hull)"));
  EXPECT_NE(body->IsVariable(), 0);
  EXPECT_EQ(body->IsVariable(), 1);
  Compiled coordinates(d, UserFunction("1000 - 2*x"));
  // The order of the two calls matters: the first returns -1 for a function still to be evaluated
  // once, and later ones return 0.
  EXPECT_EQ(coordinates->IsVariable(), -1);
  EXPECT_EQ(coordinates->IsVariable(), 0);
  // The flag is set before a new function is compiled, as the first call on the earlier one has
  // already been used up. With it on, the same expression in x counts as varying.
  d.EquationFlags[12] = 1;
  Compiled moving(d, UserFunction("1000 - 2*x"));
  EXPECT_EQ(moving->IsVariable(), 1);
}

TEST(GlobalInfo, MaterialsThroughTheTotalDomain)
{
  test::HandDomain d(kSquareNodes, TwoSets(UserFunction("2"), UserFunction("4")), test::ScratchName("total.dat"), false,
                     1);
  const MaterialInstruction oil("OIL");
  // With no total domain registered in the run state the answer is -2, not a fatal stop.
  EXPECT_EQ(GlobalInfoFunction(oil, 0, 0, 0, 0, "F", d.run), -2.0);
  {
    // The inner block limits the life of the total domain: it is registered in the run state while
    // it exists, and the pointer is null again once it is destroyed.
    TotalDomain total(d.domain.get(), nullptr, nullptr, nullptr, d.run);
    total.InitData();
    EXPECT_EQ(GlobalInfoFunction(oil, 0, 0, 0, 0, "F", d.run), 0.0);
    EXPECT_FATAL(GlobalInfoFunction(MaterialInstruction("Air"), 0, 0, 0, 0, "F", d.run), 1,
                 test::FatalReport("Function F error: Unknown material Air.\n\tCheck spelling."));
  }
  EXPECT_EQ(d.run.globalInfo, nullptr);
}

// One step of comm(t, 1) against a peer thread that sends its table.
void CommExchange()
{
  using couplingtest::Bytes;
  // A message is a header carrying the number of values, followed by the values encoded at 8 bytes
  // each.
  const auto message = [](const std::vector<double>& values) {
    Bytes bytes = couplingtest::Header({5, 0.0, static_cast<std::int32_t>(values.size())});
    Bytes data(8 * values.size());
    EncodeCouplingValues(values.data(), values.size(), data.data());
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
  };
  // The other program: the check exchange, then the abscissae and the
  // ordinates of one step, each confirmed.
  const int port = couplingtest::FreePort();
  // Listening starts before the library is initialised, so the connection finds an open port.
  couplingtest::RawSocket listener = couplingtest::RawSocket::Listen(port);
  ASSERT_TRUE(listener.Valid());
  std::vector<Bytes> confirmations;
  // The sends and receives must keep this order, since each side waits for the other. The thread
  // writes confirmations without a lock; the main thread reads it only after the join.
  std::thread peer([&] {
    couplingtest::RawSocket s = listener.Accept();
    s.Receive(kCouplingHeaderSize);
    s.Send(Bytes(kCouplingHeaderSize, 0));
    for (const auto& values : {std::vector<double>{0, 1, 2}, std::vector<double>{10, 20, 40}}) {
      s.Send(message(values));
      confirmations.push_back(s.Receive(kCouplingHeaderSize));
    }
  });
  char error[kCouplingErrorSize] = "";
  ASSERT_EQ(InitCouplingLibrary(port, 5000, error), 0) << error;
  Square square;
  Compiled comm(*square.domain, UserFunction("comm(t, 1)"));
  RunState& run = square.domain.run;
  // The step stays at 7 for all the evaluations. The peer sends one table, so a second read within
  // the step would find no data.
  run.step = 7;
  // The table is (0,10), (1,20), (2,40). Inside it values are interpolated: 0.5 gives 15 and 1.5
  // gives (20+40)/2 = 30. Outside it the end values hold, 10 for -1 and 40 for 5.
  const struct {
    double t;
    double value;
  } cases[] = {{0.5, 15.0}, {-1.0, 10.0}, {5.0, 40.0}, {1.5, 30.0}};
  int node = 0;
  for (const auto& c : cases) {
    run.time = c.t;
    EXPECT_DOUBLE_EQ(comm->EvaluateFluid(++node), c.value);
  }
  peer.join();
  EXPECT_EQ(confirmations.size(), 2u);
}

// The connection is the process's one: the exchange runs in a child, so
// that the tests after this one in the same process can connect anew.
TEST(FluidFunctions, CommReadsItsTableOncePerStep)
{
  // Failures recorded in the child do not reach the parent's results, so they are carried over as
  // exit code 1.
  EXPECT_EXIT(
      {
        CommExchange();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

// Runs body, which must stop with the given message.
void Fails(const std::function<void()>& body, const std::string& text)
{
  EXPECT_FATAL(body(), 1, test::FatalReport(text));
}

TEST(FluidFunctions, FatalMessages)
{
  const std::string w = "Function Test FluidUserDefined1";
  // The domain and the function are built inside the returned closure, so that compile errors also
  // occur while Fails runs it. The expression is captured by value because the closure outlives
  // the call. With evaluate set, the text must compile and the stop comes from node 1.
  const auto compile = [](const std::string& expression, bool evaluate = false) {
    return [expression, evaluate] {
      Square square;
      Compiled f(*square.domain, UserFunction(expression));
      if (evaluate)
        f->EvaluateFluid(1);
    };
  };
  Fails(compile("Kxx"), w + " compiler error: Unknown or not available instruction Kxx.");
  Fails(compile("Ph1"), w + " compiler error: Unknown or not available instruction Ph1.");
  Fails(compile("Dx(t)"), w + " compiler error: Only variables are allowed in Dx, Dy, Dz operators. Found t.");
  Fails(compile("MinS Vx"), w + " compiler error: \"(\" expected after MinS");
  Fails(compile("Dx(Vx"),
        w + " compiler error: \")\" expected at the end of Vx\n\tOnly variables (not functions) are allowed in this "
            "operator.");
  Fails(compile("Vx(0)"), w + " compiler error: one integer >0 expected after Vx");
  // A zero index is refused by the compiler, but whether node 99 exists is checked only on
  // evaluation.
  Fails(compile("Vx(99)", true), w + " error: Node 99 does not belong to the domain");
  Fails(compile("pfx(Hull)", true), w + " error: Unknown body Hull.\n\tCheck spelling.");
  Fails(compile("Pr", true), w + " error: One (or more) function variables can not be used");
  // At node 1 x is 0, so the root is taken of -1; likewise ln(x) below gives minus infinity there.
  Fails(compile("sqrt(0-x-1)", true), w + " evaluation error: sqrt(x) with x<0 error");
  Fails(compile("F(1)", true), w + " error: Can not evaluate instruction F(.)");
  // A value beyond the double range, constant or at a node, is no value.
  Fails(compile("1e308*1e308", true), w + " evaluation error: value inf is not finite");
  Fails(compile("1e999", true), w + " evaluation error: value inf is not finite");
  Fails(compile("ln(x)", true), w + " evaluation error: value -inf is not finite");
}

// A set of the data file read by its own constructor.
void ReadSet(const std::string& text, bool solid = false)
{
  const std::string name = test::ScratchName("set.dat");
  std::ofstream(name) << text;
  Input input(name);
  input.SetUnits(std::make_unique<Units>("[m]", "[s]", "[Kg]", "[rad]", "[Gt]"));
  // The set constructor expects the input to stand on the ElmSet line with the set number already
  // taken, so both are done here first. The final 1 in the constructor calls turns reading on;
  // with 0 the messages would not be reached.
  input.NextLine();
  input.GiveInt("ElmSet");
  RunState run;
  IntVec l2g, g2l;
  FluidDomain domain(nullptr, nullptr, &l2g, &g2l, 1, 0, run);
  if (solid)
    SolidMesh(&domain, 1, input, 4, 4, 2, 1);
  else
    FluidMesh(&domain, 1, input, 4, 4, 1, 1);
}

void ReadOld(const std::string& text)
{
  const std::string name = test::ScratchName("old.dat");
  std::ofstream(name) << text;
  Input input(name);
  input.SetUnits(std::make_unique<Units>("[m]", "[s]", "[Kg]", "[rad]", "[Gt]"));
  // The table has no owner domain: the texts given here stop while being read, before a function
  // is evaluated.
  FluidFuncTbl table(46, nullptr, nullptr);
  table.ReadOldFunctions(input, "EndInitialValuesFunctions", "Inlet");
}

TEST(FluidFunctionTables, FatalMessages)
{
  Fails([] { ReadSet("ElmSet 1 Name Water Density 1000;\n"); }, "Old fashioned Fluvane format data file found");
  // Thermal_Conductivity on the set's line is refused by the solid set; the fluid set looks for
  // Density alone.
  Fails([] { ReadSet("ElmSet 1 Name Rock Thermal_Conductivity 3;\n", true); },
        "Old fashioned Fluvane format data file found");
  Fails([] { ReadSet("ElmSet 1 Name Water;\nFunctions;\n"); }, "Wrong \"PhysicalPropertiesFunctions\" card");
  Fails([] { ReadOld("F ( 46 ) = 1;\nUnits 1;\n"); }, "Function Type 46 undefined");
  // A Name line replaces the display name in the message. Without one, as in the next case, it is
  // the name of the unknown followed by the set name.
  Fails([] { ReadOld("F ( 18 ) = 1;\nName Mu;\n"); }, "Units not defined in function Mu");
  Fails([] { ReadOld("F ( 18 ) = 1;\nNothing;\n"); }, "Units not defined in function Viscosity Inlet");
}

TEST(FluidFunctionTables, OlderFormReadsNameAndUnits)
{
  const std::string name = test::ScratchName("old.dat");
  // Covers both layouts: Name and Units on one line, and F(28) without blanks or a name.
  std::ofstream(name) << "F ( 27 ) = 2*3;\nName Scale Units 2;\nF(28) = 1;\nUnits 1;\nEndInitialValuesFunctions;\n";
  Input input(name);
  input.SetUnits(std::make_unique<Units>("[m]", "[s]", "[Kg]", "[rad]", "[Gt]"));
  test::HandDomain d(kSquareNodes, kSquareSet, test::ScratchName("domain.dat"));
  FluidFuncTbl table(46, nullptr, d.domain.get());
  table.ReadOldFunctions(input, "EndInitialValuesFunctions", "Inlet");
  ASSERT_NE(table.GiveName(27), nullptr);
  EXPECT_EQ(*table.GiveName(27), "Scale");
  EXPECT_EQ(*table.GiveName(28), "User_Defined_FluidFunction2 Inlet");
  // The expression gives 2*3 = 6 and the units factor 2 turns it into 12.
  EXPECT_DOUBLE_EQ(table.GiveFluidFunction(27)->EvaluateFluid(1), 12.0);
}

}  // namespace
}  // namespace fluvane
