// The coupling sends of domains and bodies against a scripted couplingpeer
// over loopback TCP: each case runs in a child process that opens its own
// connection, the peer prints what it received.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "coupling/coupling.h"
#include "coupling/peerprocess_testing.h"
#include "fluvane/domain/boundaries/couplingsends.h"
#include "fluvane/domain/model/bodydomain_testing.h"
#include "fluvane/domain/model/domain_testing.h"
#include "fluvane/domain/model/fluidfunction.h"
#include "fluvane/domain/model/soliddomain.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/input.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

using couplingtest::Lines;
using couplingtest::PeerProcess;

// A received message as couplingpeer prints it.
struct Received {
  int kind = 0;
  double value = 0.0;
  std::vector<double> values;
};

Received Parse(const std::string& line)
{
  std::istringstream in(line);
  std::string word;
  Received r;
  int count = 0;
  in >> word >> r.kind >> r.value >> count;
  EXPECT_EQ(word, "receive") << line;
  for (double v; in >> v;)
    r.values.push_back(v);
  EXPECT_EQ(int(r.values.size()), count) << line;
  return r;
}

// Runs `body` in a child connected to a couplingpeer that runs `script`;
// the child must end with `exitCode`. The messages the peer received, and in
// `log` the child's message log and error block.
std::vector<Received> AgainstPeer(const Lines& script, const std::function<void()>& body, int exitCode = 0,
                                  std::string* log = nullptr)
{
  const int port = couplingtest::FreePort();
  PeerProcess peer(couplingtest::PeerArgs({"tcp", std::to_string(port), "10000"}, script));
  EXPECT_TRUE(couplingtest::WaitUntil([port] { return couplingtest::Listening(port); }));
  const std::string name = test::ScratchName("coupled");
  EXPECT_EXIT(
      {
        ErrorInit(name.c_str());
        char error[kCouplingErrorSize] = "";
        if (InitCouplingLibrary(port, 10000, error) != 0)
          std::exit(3);
        body();
        std::exit(0);
      },
      ::testing::ExitedWithCode(exitCode), "");
  if (log)
    *log = test::ReadText(name + ".war") + test::ReadText(name + ".err");
  std::vector<Received> received;
  for (const std::string& line : peer.Output(5000))
    if (line.starts_with("receive "))
      received.push_back(Parse(line));
  peer.Finish(5000);
  return received;
}

// A solid tetrahedron on geometry nodes 2-5 (local 1-4) between nodes 1 and
// 6 of no domain, its strain 1e-5 Tm with Tm = 100 k at local node k.
const char* const kSolidNodes = "1 5 5 5\n2 0 0 0\n3 1 0 0\n4 0 1 0\n5 0 0 1\n6 7 7 7\n";
const char* const kSolidSet =
    "ElmSet 1 ElmType Tetrahedra NNode 4;\nPhysicalPropertiesFunctions;\n"
    "Function MechanicalStrain \"1e-5*Tm\";\nEndPhysicalPropertiesFunctions;\n"
    "Elements\n1 2 3 4 5\nEnd Elements\nEnd;\n";
const std::vector<double> kStrains = {0.0, 1e-3, 2e-3, 3e-3, 4e-3, 0.0};

struct Solid {
  explicit Solid(int couplingStep)
  {
    SolidDomain& s = hand.Solid();
    s.EquationFlags[13] = 1;
    s.CouplingStep = couplingStep;
    s.Tm.Resize(4);
    for (std::uint32_t k = 1; k <= 4; ++k)
      s.Tm[k] = 100.0 * k;
  }
  RunState run{};  // the solid's own
  test::HandDomain hand{kSolidNodes, kSolidSet, test::ScratchName("solid.dat"), true, 1, run};
};

// Steps 1-6 of t = step / 4, the solid sending at each.
void SixSteps(int couplingStep, int flag13 = 1)
{
  Solid solid(couplingStep);
  solid.hand.Solid().EquationFlags[13] = flag13;
  RunState& run = solid.run;
  run.numberOfSteps = 6;
  for (run.step = 1; run.step <= 6; ++run.step) {
    run.time = run.step / 4.0;
    solid.hand.Solid().SendToBrickor();
  }
}

void ExpectStrains(const Received& r, double time)
{
  EXPECT_EQ(r.kind, 2);
  EXPECT_EQ(r.value, time);
  ASSERT_EQ(r.values.size(), kStrains.size());
  for (std::size_t i = 0; i < kStrains.size(); ++i)
    EXPECT_NEAR(r.values[i], kStrains[i], 1e-18) << "geometry node " << i + 1;
}

TEST(SendToBrickor, StepByStepSendsEveryCouplingStepWithZerosOutsideTheSolid)
{
  std::string log;
  const auto received = AgainstPeer(
      {"receive", "receive", "receive"}, [] { SixSteps(2); }, 0, &log);
  ASSERT_EQ(received.size(), 3u);
  for (int i = 0; i < 3; ++i)
    ExpectStrains(received[std::size_t(i)], (2 * i + 2) / 4.0);
  EXPECT_NE(log.find(" -->\tSending information to Brickor !\n -->\tBrickor information sent successfully !\n"),
            std::string::npos);
}

TEST(SendToBrickor, SteadyStateSendsAtTheLastStepOnly)
{
  const auto received = AgainstPeer({"receive"}, [] { SixSteps(6); });
  ASSERT_EQ(received.size(), 1u);
  ExpectStrains(received[0], 1.5);
}

// No coupling type (step -1) or no "Solve_Brickor": nothing is sent (a send
// to a peer that has gone would be fatal).
TEST(SendToBrickor, NothingWithoutCouplingTypeOrSwitch)
{
  EXPECT_TRUE(AgainstPeer({}, [] { SixSteps(-1); }).empty());
  EXPECT_TRUE(AgainstPeer({}, [] { SixSteps(2, 0); }).empty());
}

TEST(SendToBrickor, AFailedSendIsFatal)
{
  std::string log;
  AgainstPeer(
      {}, [] { SixSteps(1); }, 1, &log);
  EXPECT_NE(log.find("-->\tError found sending Information to Brickor: "), std::string::npos) << log;
}

// Korvi's side: it reads fluvane's two vectors, then answers with `answers`.
Lines Korvi(const Lines& answers)
{
  Lines script = {"receive", "receive"};
  script.insert(script.end(), answers.begin(), answers.end());
  return script;
}

void ExchangeOnce()
{
  Solid solid(1);
  solid.hand.Solid().EquationFlags[15] = 1;
  solid.run.step = 1;
  solid.run.time = 0.5;
  solid.hand.Solid().ExchangeWithKorvi();
}

TEST(ExchangeWithKorvi, SendsTheTwoVectorsAndReadsBothAnswers)
{
  std::string log;
  const auto received = AgainstPeer(Korvi({"send:3:6", "send:4:6"}), ExchangeOnce, 0, &log);
  ASSERT_EQ(received.size(), 2u);
  for (int kind : {3, 4}) {
    const Received& r = received[std::size_t(kind - 3)];
    EXPECT_EQ(r.kind, kind);
    EXPECT_EQ(r.value, 0.5);
    ASSERT_EQ(r.values.size(), 6u);
    for (std::size_t i = 0; i < 6; ++i)
      EXPECT_EQ(r.values[i], (kind == 3 ? 1.5 : 5.0) * double(i));
  }
  EXPECT_NE(log.find(" -->\tRetrieving information from Korvi !\n -->\tKorvi information retrieved successfully !\n"),
            std::string::npos)
      << log;
}

TEST(ExchangeWithKorvi, WrongAnswersAreFatal)
{
  struct Case {
    Lines answers;
    const char* text;
  };
  for (const Case& c : {Case{{"send:4:6"}, "Wrong Heat Flux information received from Korvi"},
                        Case{{"send:3:6", "send:3:6"}, "Wrong Nodal Coordinates information received from Korvi"},
                        Case{{"send:3:6", "send:4:5"}, "Not compatible information received from Korvi"},
                        Case{{"send:3:7"}, "Not compatible information received from Korvi"}}) {
    SCOPED_TRACE(c.text);
    std::string log;
    AgainstPeer(Korvi(c.answers), ExchangeOnce, 1, &log);
    EXPECT_TRUE(log.ends_with(test::ErrorBlock(c.text))) << log;
  }
}

// A stand-in peer: scripted headers; counts the data calls.
class ScriptedReceiver : public CouplingReceiver {
 public:
  explicit ScriptedReceiver(std::vector<std::pair<int, int>> headers) : headers_(std::move(headers)) {}
  int Header(int& kind, double& value, int& count, char*) override
  {
    const auto [k, c] = headers_.at(next_++);
    kind = k;
    value = 0.0;
    count = c;
    return 0;
  }
  int Data(std::vector<double>& values, char*) override
  {
    ++dataCalls;
    values.assign(std::size_t(headers_.at(next_ - 1).second), 0.0);
    return 0;
  }
  int dataCalls = 0;

 private:
  std::vector<std::pair<int, int>> headers_;
  std::size_t next_ = 0;
};

// A count above the solid's node count stops before any data call.
TEST(ExchangeWithKorvi, CountIsCheckedBeforeTheData)
{
  EXPECT_FATAL(
      {
        ScriptedReceiver receiver({{3, 7}});
        RetrieveKorviAnswers(6, receiver);
        std::exit(receiver.dataCalls == 0 ? 4 : 5);
      },
      1, test::FatalReport("Not compatible information received from Korvi"));
  ScriptedReceiver good({{3, 0}, {4, 0}});
  RetrieveKorviAnswers(6, good);
  EXPECT_EQ(good.dataCalls, 2);
}

// The fluid cube (corners at +-0.5) with coupling functions of expressions.
struct CoupledCube {
  explicit CoupledCube(const std::string& condition)
  {
    x = Function("-(x+2*y+4*z)");
    value = Function("x+2*y+4*z");
    if (!condition.empty())
      this->condition = Function(condition);
  }
  std::unique_ptr<FluidFunction> Function(const std::string& expression)
  {
    Input input(test::WriteScratch("function.dat", "F \"" + expression + "\";\n"));
    input.SetUnits(std::make_unique<Units>("[m]", "[s]", "[Kg]", "[rad]", "[Gt]"));
    input.NextLine();
    return GiveFluidFunction(input, "F", &*cube, magnitude::None, nullptr, nullptr);
  }
  void Send()
  {
    cube->CouplingFunctionX = std::move(x);
    cube->CouplingFunctionFx = std::move(value);
    cube->ConditionalCoupling = std::move(condition);
    cube->State.time = 2.0;
    cube->SendCouplingFunctions();
  }
  test::BodyDomain cube{test::kCubeNodes, test::FluidBlock(1, "Tetrahedra", 4, test::kCubeTetrahedra), {1, 2}};
  std::unique_ptr<FluidFunction> x, value, condition;
};

void SendTable(const std::string& condition)
{
  CoupledCube(condition).Send();
}

// Abscissae -(x + 2y + 4z) of the selected corners, ascending, and their
// values carried along.
TEST(SendCouplingFunctions, SortedPairsOfTheNodesWhoseConditionHolds)
{
  std::string log;
  const auto all = AgainstPeer(
      {"receive", "receive"}, [] { SendTable("1"); }, 0, &log);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].kind, 5);
  EXPECT_EQ(all[0].value, 2.0);
  EXPECT_EQ(all[0].values, (std::vector<double>{-3.5, -2.5, -1.5, -0.5, 0.5, 1.5, 2.5, 3.5}));
  EXPECT_EQ(all[1].values, (std::vector<double>{3.5, 2.5, 1.5, 0.5, -0.5, -1.5, -2.5, -3.5}));
  EXPECT_NE(log.find(" -->\tSending Domain coupling information.\n -->\tCoupling information from Domain sent "
                     "successfully !\n"),
            std::string::npos)
      << log;

  const auto right = AgainstPeer({"receive", "receive"}, [] { SendTable("x>0"); });
  ASSERT_EQ(right.size(), 2u);
  // x = 0.5: x + 2y + 4z = 0.5 + (-1 or 1) + (-2 or 2).
  EXPECT_EQ(right[0].values, (std::vector<double>{-3.5, -1.5, 0.5, 2.5}));
  EXPECT_EQ(right[1].values, (std::vector<double>{3.5, 1.5, -0.5, -2.5}));
}

TEST(SendCouplingFunctions, AConditionSelectingNoNodeSendsTwoEmptyMessages)
{
  const auto none = AgainstPeer({"receive", "receive"}, [] { SendTable("x>1"); });
  ASSERT_EQ(none.size(), 2u);
  EXPECT_TRUE(none[0].values.empty());
  EXPECT_TRUE(none[1].values.empty());
}

// A constant condition 0 or a missing function: no message at all.
TEST(SendCouplingFunctions, NothingWithAConstantZeroConditionOrAMissingFunction)
{
  EXPECT_TRUE(AgainstPeer({}, [] { SendTable("0"); }).empty());
  EXPECT_TRUE(AgainstPeer({}, [] { SendTable(""); }).empty());
}

TEST(SendCouplingFunctions, AFailedSendIsFatalWithTheSendersText)
{
  EXPECT_FATAL(SendTable("1"), 1,
               test::FatalReport(
                   "Error found sending coupling information from Domain: Library not init when trying to send data"));
}

// A body's table over its own nodes, with its own texts.
TEST(SendCouplingFunctions, BodyMeshSendsOverItsNodes)
{
  const auto send = [] {
    const std::string words =
        "Name Hull InvisWall Coupling_Functions Coupling_Function_x \"z\" Coupling_Function_Fx \"x\" "
        "Conditional_Coupling \"1\"";
    test::BodyDomain cube(test::kCubeNodes,
                          test::FluidBlock(1, "Tetrahedra", 4, test::kCubeTetrahedra) +
                              test::BodyBlock(2, words, "Triangle", 3, "1 1 3 2\n2 1 4 3\n"),
                          {1, 2});
    cube->State.time = 1.0;
    cube.Body(2).SendCouplingFunctions();
  };
  std::string log;
  const auto received = AgainstPeer({"receive", "receive"}, send, 0, &log);
  ASSERT_EQ(received.size(), 2u);
  // The bottom face z = -0.5: nodes 1-4.
  EXPECT_EQ(received[0].values, (std::vector<double>(4, -0.5)));
  EXPECT_EQ(received[1].values.size(), 4u);
  EXPECT_NE(log.find(" -->\tSending information from BodyMesh Hull.\n -->\tInformation from BodyMesh Hull sent "
                     "successfully !\n"),
            std::string::npos)
      << log;
}

}  // namespace
}  // namespace fluvane
