// Two processes over the DDE stand-in: couplingpeer children, or a child
// against this process serving and poking through the DDE calls directly.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "coupling/couplingheader.h"
#include "coupling/ddetransport.h"
#include "coupling/peerprocess_testing.h"
#include "platform/dde/ddeml.h"

namespace fluvane {
namespace {

using namespace platform;
using couplingtest::Bytes;
using couplingtest::Header;
using couplingtest::Lines;
using couplingtest::PeerProcess;
using couplingtest::PeerValues;

// Puts the arguments in the order the peer is given them, transport, index, side and time-out,
// followed by the script steps.
Lines Args(int index, int side, int timeout, const Lines& script)
{
  return couplingtest::PeerArgs({"dde", std::to_string(index), std::to_string(side), std::to_string(timeout)}, script);
}

TEST(CouplingDdePeers, ConnectInEitherOrderAndExchange)
{
  // The last member of the exchange tells when the side that starts first has registered its
  // service: side 0 if flowFirst, otherwise side 1. The index is drawn anew for each order, so the
  // two runs do not share names.
  couplingtest::ExpectExchangeInEitherOrder([](bool flowFirst) {
    const int index = couplingtest::UniqueIndex();
    return couplingtest::Exchange{
        Args(index, 0, 5000, couplingtest::kFlowScript), Args(index, 1, 5000, couplingtest::kOtherScript),
        [index, flowFirst] { return couplingtest::Registered(DdeOwnService(index, flowFirst ? 0 : 1)); }};
  });
}

TEST(CouplingDdePeers, ThirdProcessCannotTakeABusyName)
{
  const int index = couplingtest::UniqueIndex();
  PeerProcess receiver(Args(index, 0, 5000, {"retrieve"}));
  // The wait step keeps the sender alive and in possession of its name until "go" is written, so
  // the third process is sure to find it taken.
  PeerProcess sender(Args(index, 1, 5000, {"wait", "send:2:1000"}));
  EXPECT_EQ(receiver.ReadLine(), "init 0");
  EXPECT_EQ(sender.ReadLine(), "init 0");

  // Claims side 1 with the same index, hence the very name the sender holds.
  PeerProcess intruder(Args(index, 1, 300, {}));
  EXPECT_EQ(intruder.ReadLine(),
            "init -1 Failed to register DDE service VARIZORE" + std::to_string(index) + " (dde command failed)");
  EXPECT_EQ(intruder.Finish(), 1);

  // The refused process must not have disturbed the pair: the original two still complete their
  // exchange. The step send:2:1000 sends kind 2 with 1000 values, and the peer's header value is
  // the kind plus one half, 2.5.
  sender.WriteLine("go");
  EXPECT_EQ(sender.Output(), (Lines{"wait 0", "send 0"}));
  EXPECT_EQ(receiver.Output(), (Lines{"retrieve 2 2.5 1000 ok"}));
  EXPECT_EQ(sender.Finish(), 0);
  EXPECT_EQ(receiver.Finish(), 0);
}

// This process serves the partner name of a side-0 child and pokes into the
// child's service.
class RawDdePartner : public ::testing::Test {
 protected:
  // The order matters: Callback uses the number of the answer as an index into its table, so
  // Refuse = 2 picks DDE_FNOTPROCESSED. Late acknowledges like Accept, only after a delay.
  enum class Answer { Accept, Busy, Refuse, Late };

  void SetUp() override
  {
    // Set before the instance exists, because the callback reaches the fixture only through this
    // pointer.
    current = this;
    ASSERT_EQ(DdeInitializeA(&instance, Callback, 0, 0), DMLERR_NO_ERROR);
    index = couplingtest::UniqueIndex();
    ASSERT_NE(DdeNameService(instance, Name(DdePartnerService(index, 0)), nullptr, DNS_REGISTER), nullptr);
  }
  void TearDown() override
  {
    // Also called between the cases of a loop, so everything a case can change is put back: the
    // instance with its registered name, the pokes seen and the answer.
    DdeUninitialize(instance);
    instance = 0;
    pokes.clear();
    answer = Answer::Accept;
    current = nullptr;
  }

  // DDE takes a plain function, so this is static and finds the fixture through current. Whatever
  // is not a connect is treated as a poke.
  static HDDEDATA Callback(UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA data, ULONG_PTR, ULONG_PTR)
  {
    if (type == XTYP_CONNECT)
      return reinterpret_cast<HDDEDATA>(std::uintptr_t(1));
    // With a null buffer DdeGetData returns only the length, which sizes the block for the second
    // call.
    Bytes bytes(DdeGetData(data, nullptr, 0, 0));
    DdeGetData(data, bytes.data(), DWORD(bytes.size()), 0);
    // Recorded before any delay or refusal, so AwaitPokes also counts the pokes that get a bad
    // answer.
    current->pokes.push_back(bytes);
    if (current->answer == Answer::Late)
      std::this_thread::sleep_for(std::chrono::milliseconds(600));
    const DWORD answers[] = {DDE_FACK, DDE_FBUSY, DDE_FNOTPROCESSED, DDE_FACK};
    return reinterpret_cast<HDDEDATA>(std::uintptr_t(answers[int(current->answer)]));
  }

  HSZ Name(const std::string& text) { return DdeCreateStringHandleA(instance, text.c_str(), CP_WINANSI); }

  // Pokes each block into the child's service in one conversation.
  bool PokeChild(const std::vector<Bytes>& blocks)
  {
    HCONV conv = nullptr;
    // The child may still be starting, so the connection is tried again until its service is
    // registered or the wait runs out.
    couplingtest::WaitUntil(
        [&] { return (conv = DdeConnect(instance, Name(DdeOwnService(index, 0)), Name("data"), nullptr)) != nullptr; });
    bool ok = conv != nullptr;
    // Once one poke fails, the rest are skipped, so a later block can never arrive without the one
    // before it.
    for (const Bytes& b : blocks)
      ok = ok && DdeClientTransaction(b.data(), DWORD(b.size()), conv, Name("data"), CF_TEXT, XTYP_POKE, 5000,
                                      nullptr) != nullptr;
    DdeDisconnect(conv);
    return ok;
  }

  // Dispatches this process's messages until `count` pokes have arrived.
  bool AwaitPokes(std::size_t count)
  {
    return couplingtest::WaitUntil([&] {
      // The callback runs while this process handles its messages; a plain sleep would leave the
      // child's poke unanswered until it timed out.
      DdeDispatchMessages();
      return pokes.size() >= count;
    });
  }

  static RawDdePartner* current;
  DWORD instance = 0;
  int index = 0;
  Answer answer = Answer::Accept;
  std::vector<Bytes> pokes;
};

RawDdePartner* RawDdePartner::current = nullptr;

TEST_F(RawDdePartner, ReceiverRefusesBrokenMessages)
{
  struct Case {
    const char* name;
    std::vector<Bytes> blocks;
    const char* line;
  };
  // The lengths in the messages are the bytes that arrived: three values were announced, 3 * 8 =
  // 24 bytes, but two came, 2 * 8 = 16. The refused count 268435456 is 2^28, so the largest
  // accepted one is 2^28 - 1.
  const std::vector<Case> cases = {
      {"short header", {Bytes(23, 0)}, "retrieve -1 Failed to read header data. len=23"},
      {"negative count", {Header({2, 0, -5})}, "retrieve -1 Failed to read header data. Wrong count=-5"},
      {"count past the bound",
       {Header({2, 0, kCouplingMaxCount + 1})},
       "retrieve -1 Failed to read header data. Wrong count=268435456"},
      {"data shorter than announced",
       {Header({2, 2.5, 3}), PeerValues(2, 2)},
       "retrieve -1 Failed to read data. len=16"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new instance and a new index, so its child cannot meet names or messages of
    // the case before.
    TearDown();
    SetUp();
    PeerProcess child(Args(index, 0, 5000, {"retrieve"}));
    // True even for the broken messages: the child's callback acknowledges and queues the blocks,
    // and the contents are judged only when they are retrieved.
    EXPECT_TRUE(PokeChild(c.blocks));
    EXPECT_EQ(child.Output(), (Lines{"init 0", c.line}));
    EXPECT_EQ(child.Finish(), 1);
  }
}

TEST_F(RawDdePartner, ReceiverConfirmsWithTheHeaderAndCountZero)
{
  PeerProcess child(Args(index, 0, 5000, {"retrieve"}));
  EXPECT_TRUE(PokeChild({Header({7, 7.5, 2}), PeerValues(7, 2)}));
  // The child reports its retrieval only after the confirmation has been answered, so the messages
  // must be handled here before its output is read.
  ASSERT_TRUE(AwaitPokes(1));
  EXPECT_EQ(pokes[0], Header({7, 7.5, 0}));
  EXPECT_EQ(child.Output(), (Lines{"init 0", "retrieve 7 7.5 2 ok"}));
  EXPECT_EQ(child.Finish(), 0);
}

// The confirmation connects once: a partner gone by then is an error, not a
// wait.
TEST_F(RawDdePartner, ConfirmationToAVanishedPartnerFails)
{
  PeerProcess child(Args(index, 0, 5000, {"retrieve"}));
  EXPECT_TRUE(PokeChild({Header({7, 7.5, 2}), PeerValues(7, 2)}));
  // The values have been delivered by now, and only the confirmation has nobody to go to. Its
  // failure becomes the result of the whole retrieval, although the data had arrived.
  DdeUninitialize(instance);
  instance = 0;
  EXPECT_EQ(child.Output(), (Lines{"init 0", "retrieve -1 dde command failed"}));
  EXPECT_EQ(child.Finish(), 1);
}

TEST_F(RawDdePartner, SenderPokesHeaderThenValuesAndWaitsForTheConfirmation)
{
  PeerProcess child(Args(index, 0, 5000, {"send:5:3", "send:4:0"}));
  // Every message is two pokes, the header and then the values.
  ASSERT_TRUE(AwaitPokes(2));
  EXPECT_EQ(pokes, (std::vector<Bytes>{Header({5, 5.5, 3}), PeerValues(5, 3)}));
  EXPECT_EQ(child.ReadLine(), "init 0");
  EXPECT_EQ(child.ReadLine(200), "<none>");   // the send waits for its confirmation
  EXPECT_TRUE(PokeChild({Bytes(24, 0xEE)}));  // whose content is not examined
  EXPECT_EQ(child.ReadLine(), "send 0");
  ASSERT_TRUE(AwaitPokes(4));
  EXPECT_EQ(pokes[2], Header({4, 4.5, 0}));
  // A message without values still has its second poke, an empty one, so a receiver can count on
  // two blocks each time.
  EXPECT_EQ(pokes[3], Bytes{});
  EXPECT_TRUE(PokeChild({Bytes(24, 0xEE)}));
  EXPECT_EQ(child.Output(), (Lines{"send 0"}));
  EXPECT_EQ(child.Finish(), 0);
}

TEST_F(RawDdePartner, FailedPokeGivesTheDdeErrorText)
{
  struct Case {
    Answer answer;
    const char* line;
  };
  // The child's time-out is 300 ms; the late answer comes after 600 ms.
  const Case cases[] = {
      {Answer::Busy, "send -1 remote server is busy"},
      {Answer::Refuse, "send -1 remote server cannot handle this command"},
      {Answer::Late, "send -1 remote interpreter did not respond"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    TearDown();
    SetUp();
    // Must follow SetUp and TearDown, since the latter resets the answer to Accept, and precede
    // the child, whose first poke may come at once.
    answer = c.answer;
    PeerProcess child(Args(index, 0, 300, {"send:2:1"}));
    EXPECT_TRUE(AwaitPokes(1));
    EXPECT_EQ(child.Output(), (Lines{"init 0", c.line}));
    EXPECT_EQ(child.Finish(), 1);
  }
}

TEST_F(RawDdePartner, TakenServiceNameFailsTheInitialisation)
{
  // Takes the child's own name in addition to the partner name that SetUp registered.
  ASSERT_NE(DdeNameService(instance, Name(DdeOwnService(index, 0)), nullptr, DNS_REGISTER), nullptr);
  PeerProcess child(Args(index, 0, 300, {"send:2:1"}));
  // The child carries on with its script after the failed start, which shows that a later send is
  // refused rather than left waiting.
  EXPECT_EQ(child.Output(),
            (Lines{"init -1 Failed to register DDE service VOZUDODE" + std::to_string(index) + " (dde command failed)",
                   "send -1 Library not init when trying to send data"}));
  EXPECT_EQ(child.Finish(), 1);
}

}  // namespace
}  // namespace fluvane
