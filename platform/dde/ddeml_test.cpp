/*
 * Exercises the DDE calls of ddeml.h and the frame codec under them, with server and client
 * instances living in one process. The paired tests share a fixture that registers a service for a
 * server instance; its callback takes its answers from a script and records there what arrives. A
 * test changes the script, connects or pokes as the client, then compares the results, the
 * client's last error and the recorded pokes. The callback reaches the script through a file-level
 * pointer, so the fixture has to set that before messages are dispatched. The wire tests work on
 * byte vectors alone and need no instance.
 */
#include "platform/dde/ddeml.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/dde/ddewire.h"

namespace platform {
namespace {

// What the serving instance's callback answers, and what it saw.
struct ServerScript {
  DWORD instance = 0;
  bool acceptConnect = true;
  DWORD pokeAnswer = DDE_FACK;
  int pokeDelayMs = 0;
  int connects = 0;
  std::vector<std::vector<unsigned char>> pokes;
  std::vector<std::string> items;
};
// A DDE callback is a plain function, so the fixture hands it the script through this pointer. The
// server callback uses it without a null check.
ServerScript* script = nullptr;

HDDEDATA ServerCallback(UINT type, UINT, HCONV, HSZ, HSZ hsz2, HDDEDATA data, ULONG_PTR, ULONG_PTR)
{
  if (type == XTYP_CONNECT) {
    ++script->connects;
    // The flag itself becomes the handle: true gives 1, which accepts the conversation, and false
    // gives null, which refuses it.
    return reinterpret_cast<HDDEDATA>(std::uintptr_t(script->acceptConnect));
  }
  if (type != XTYP_POKE)
    return nullptr;
  // Without a buffer DdeGetData gives just the size, so the vector fits the whole poke before the
  // second call copies into it. An empty poke is recorded too, as an empty vector.
  std::vector<unsigned char> bytes(DdeGetData(data, nullptr, 0, 0));
  DdeGetData(data, bytes.data(), DWORD(bytes.size()), 0);
  script->pokes.push_back(bytes);
  char item[32];
  // The query needs the server's own instance id, which SetUp stores in the script once the
  // instance exists. The buffer holds 31 characters and the terminator; a longer item would be
  // cut.
  DdeQueryStringA(script->instance, hsz2, item, sizeof item, CP_WINANSI);
  script->items.push_back(item);
  // The delay comes after the recording, so a poke whose ack is too late for the client still
  // counts as received.
  std::this_thread::sleep_for(std::chrono::milliseconds(script->pokeDelayMs));
  return reinterpret_cast<HDDEDATA>(std::uintptr_t(script->pokeAnswer));
}

HDDEDATA ClientCallback(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR)
{
  return nullptr;
}

// A server and a client instance in this process; the client's waits
// dispatch the server's messages.
class DdePair : public ::testing::Test {
 protected:
  void SetUp() override
  {
    // Set before the server instance exists, so that it is in place when the callback first runs.
    script = &answers;
    ASSERT_EQ(DdeInitializeA(&server, ServerCallback, CBF_FAIL_EXECUTES | CBF_SKIP_ALLNOTIFICATIONS, 0),
              DMLERR_NO_ERROR);
    answers.instance = server;
    ASSERT_EQ(DdeInitializeA(&client, ClientCallback, 0, 0), DMLERR_NO_ERROR);
    // A service name can belong to one instance at a time; the process id keeps test runs side by
    // side from claiming the same one.
    service = "DdeTestService" + std::to_string(getpid());
    ASSERT_NE(
        DdeNameService(server, DdeCreateStringHandleA(server, service.c_str(), CP_WINANSI), nullptr, DNS_REGISTER),
        nullptr);
  }
  void TearDown() override
  {
    // Both instances end before the pointer is cleared, while the callback could still need it. A
    // test may have ended the server already, so the results are not checked here.
    DdeUninitialize(client);
    DdeUninitialize(server);
    script = nullptr;
  }
  HCONV Connect()
  {
    return DdeConnect(client, DdeCreateStringHandleA(client, service.c_str(), CP_WINANSI),
                      DdeCreateStringHandleA(client, "data", CP_WINANSI), nullptr);
  }
  // Sends one synchronous poke for the item "data" and waits up to `timeout` milliseconds for its
  // ack. Null means failure, with the reason left in the client's last error.
  HDDEDATA Poke(HCONV conv, const std::vector<unsigned char>& bytes, DWORD timeout = 5000)
  {
    DWORD result = 0;
    return DdeClientTransaction(bytes.data(), DWORD(bytes.size()), conv,
                                DdeCreateStringHandleA(client, "data", CP_WINANSI), CF_TEXT, XTYP_POKE, timeout,
                                &result);
  }

  ServerScript answers;
  DWORD server = 0;
  DWORD client = 0;
  std::string service;
};

TEST(DdeStrings, HandlesAreCaseInsensitiveAtoms)
{
  DWORD id = 0;
  ASSERT_EQ(DdeInitializeA(&id, ClientCallback, 0, 0), DMLERR_NO_ERROR);
  HSZ a = DdeCreateStringHandleA(id, "VOZUDODE1200", CP_WINANSI);
  HSZ b = DdeCreateStringHandleA(id, "vozudode1200", CP_WINANSI);
  HSZ c = DdeCreateStringHandleA(id, "VARIZORE1200", CP_WINANSI);
  EXPECT_EQ(a, b);
  EXPECT_EQ(DdeCmpStringHandles(a, b), 0);
  // VARIZORE1200 is expected below VOZUDODE1200 although its handle was made later, so the order
  // is not that of creation. A null handle sorts below a real one.
  EXPECT_EQ(DdeCmpStringHandles(c, a), -1);
  EXPECT_EQ(DdeCmpStringHandles(a, c), 1);
  EXPECT_EQ(DdeCmpStringHandles(nullptr, a), -1);
  char text[8];
  // Without a buffer the query gives the full length, 12, without the terminator. The 8-byte
  // buffer takes 7 characters and the terminator, and the text keeps the case it was first created
  // with.
  EXPECT_EQ(DdeQueryStringA(id, a, nullptr, 0, CP_WINANSI), 12u);
  EXPECT_EQ(DdeQueryStringA(id, a, text, sizeof text, CP_WINANSI), 7u);
  EXPECT_STREQ(text, "VOZUDOD");
  EXPECT_EQ(DdeCreateStringHandleA(id + 1000, "x", CP_WINANSI), nullptr);
  EXPECT_TRUE(DdeUninitialize(id));
  EXPECT_EQ(DdeGetLastError(id), DMLERR_DLL_NOT_INITIALIZED);
}

TEST(DdeData, HandleSizeOffsetAndCopy)
{
  DWORD id = 0;
  ASSERT_EQ(DdeInitializeA(&id, ClientCallback, 0, 0), DMLERR_NO_ERROR);
  const unsigned char bytes[5] = {1, 2, 3, 4, 5};
  // The offset of 2 puts the five bytes at positions 2 to 6, so the object is 7 bytes long, and 4
  // bytes remain from position 3.
  HDDEDATA h = DdeCreateDataHandle(id, bytes, 5, 2, nullptr, CF_TEXT, 0);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(DdeGetData(h, nullptr, 0, 0), 7u);
  EXPECT_EQ(DdeGetData(h, nullptr, 0, 3), 4u);
  unsigned char out[4] = {};
  // Three bytes from position 2 are 1, 2 and 3; out[3] staying 0 shows that the copy stops at the
  // count asked for.
  EXPECT_EQ(DdeGetData(h, out, 3, 2), 3u);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[2], 3);
  EXPECT_EQ(out[3], 0);
  // Position 9 lies past the end, which gives a count of 0 rather than a read outside the object.
  EXPECT_EQ(DdeGetData(h, out, 4, 9), 0u);
  EXPECT_TRUE(DdeFreeDataHandle(h));
  DdeUninitialize(id);
}

TEST(DdeInit, RefusesBadArguments)
{
  // The id is input as well as output: it has to be 0 to ask for a new instance, and 5 names no
  // existing one.
  DWORD id = 5;
  EXPECT_EQ(DdeInitializeA(&id, ClientCallback, 0, 0), DMLERR_INVALIDPARAMETER);
  id = 0;
  EXPECT_EQ(DdeInitializeA(&id, nullptr, 0, 0), DMLERR_INVALIDPARAMETER);
  EXPECT_EQ(id, 0u);
}

TEST_F(DdePair, PokesArriveWholeAndInOrder)
{
  HCONV conv = Connect();
  ASSERT_NE(conv, nullptr);
  EXPECT_EQ(answers.connects, 1);
  std::vector<std::vector<unsigned char>> sent;
  // The empty poke must still arrive and be acknowledged, and 800000 bytes is well past what a
  // 16-bit length could hold.
  for (std::size_t size : {std::size_t(24), std::size_t(0), std::size_t(40000), std::size_t(800000)}) {
    std::vector<unsigned char> bytes(size);
    // The pattern depends on the size as well as the position: byte 0 is 24 in the first poke and
    // 64 in the one of 40000 bytes, so bytes shifted or mixed between pokes would show.
    for (std::size_t i = 0; i < size; ++i)
      bytes[i] = static_cast<unsigned char>(i * 7 + size);
    EXPECT_NE(Poke(conv, bytes), nullptr) << size;
    sent.push_back(bytes);
  }
  EXPECT_EQ(answers.pokes, sent);
  EXPECT_EQ(answers.items, std::vector<std::string>(4, "data"));
  EXPECT_TRUE(DdeDisconnect(conv));
}

TEST_F(DdePair, ServerAnswersBecomeLastErrors)
{
  struct Case {
    DWORD answer;
    UINT error;
  };
  for (const Case& c :
       {Case{DDE_FBUSY, DMLERR_BUSY}, Case{DDE_FNOTPROCESSED, DMLERR_NOTPROCESSED}, Case{DDE_FACK, DMLERR_NO_ERROR}}) {
    answers.pokeAnswer = c.answer;
    HCONV conv = Connect();
    ASSERT_NE(conv, nullptr);
    // DDE_FACK alone makes the poke give a handle; the busy and unprocessed answers give null and
    // an error code of their own.
    EXPECT_EQ(Poke(conv, {1, 2, 3}) != nullptr, c.error == DMLERR_NO_ERROR);
    EXPECT_EQ(DdeGetLastError(client), c.error);
    DdeDisconnect(conv);
  }
}

TEST_F(DdePair, RefusedOrMissingServiceGivesNoConversation)
{
  answers.acceptConnect = false;
  EXPECT_EQ(Connect(), nullptr);
  EXPECT_EQ(DdeGetLastError(client), DMLERR_NO_CONV_ESTABLISHED);
  // Reading the last error clears it, so a second read finds none.
  EXPECT_EQ(DdeGetLastError(client), DMLERR_NO_ERROR);

  answers.acceptConnect = true;
  // A null name unregisters all services of the instance. The next connect therefore fails for
  // want of a service, not because the callback refuses it.
  EXPECT_NE(DdeNameService(server, nullptr, nullptr, DNS_UNREGISTER), nullptr);
  EXPECT_EQ(Connect(), nullptr);
  EXPECT_EQ(DdeGetLastError(client), DMLERR_NO_CONV_ESTABLISHED);
}

TEST_F(DdePair, ServiceNameBelongsToOneInstance)
{
  HSZ name = DdeCreateStringHandleA(client, service.c_str(), CP_WINANSI);
  // The server still holds the name, so the client's claim fails; once the server gives it up, the
  // same call succeeds.
  EXPECT_EQ(DdeNameService(client, name, nullptr, DNS_REGISTER), nullptr);
  EXPECT_EQ(DdeGetLastError(client), DMLERR_SYS_ERROR);
  EXPECT_NE(DdeNameService(server, name, nullptr, DNS_UNREGISTER), nullptr);
  EXPECT_NE(DdeNameService(client, name, nullptr, DNS_REGISTER), nullptr);
}

TEST_F(DdePair, LateAckTimesOutAndIsSkippedAfterwards)
{
  HCONV conv = Connect();
  ASSERT_NE(conv, nullptr);
  // The callback sleeps 150 ms inside the client's own wait of 50 ms, so the ack comes after the
  // deadline.
  answers.pokeDelayMs = 150;
  EXPECT_EQ(Poke(conv, {9}, 50), nullptr);
  EXPECT_EQ(DdeGetLastError(client), DMLERR_POKEACKTIMEOUT);
  answers.pokeDelayMs = 0;
  // The late ack of the first poke must not be taken as the answer to this one. Both pokes reached
  // the callback, hence the count of two.
  EXPECT_NE(Poke(conv, {8}), nullptr);
  EXPECT_EQ(answers.pokes.size(), 2u);
  DdeDisconnect(conv);
}

TEST_F(DdePair, PokeToVanishedServerFails)
{
  HCONV conv = Connect();
  ASSERT_NE(conv, nullptr);
  // The conversation is still open on the client's side, and the poke has to report the lost
  // server rather than a timeout.
  DdeUninitialize(server);
  EXPECT_EQ(Poke(conv, std::vector<unsigned char>(100000, 1)), nullptr);
  EXPECT_EQ(DdeGetLastError(client), DMLERR_SERVER_DIED);
  DdeDisconnect(conv);
}

TEST_F(DdePair, CallbacksCannotStartTransactions)
{
  HCONV conv = Connect();
  ASSERT_NE(conv, nullptr);
  // Messages are dispatched only outside callbacks; a client call from a
  // callback is refused as reentrant, as in the library it stands in for.
  static DWORD nested = 0;
  // The callback below must convert to a plain function pointer and so cannot capture; what it
  // needs goes through statics, assigned anew on each run.
  nested = client;
  static std::string nestedService;
  nestedService = service;
  static UINT nestedError = 0;
  DWORD probe = 0;
  ASSERT_EQ(DdeInitializeA(
                &probe,
                [](UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) -> HDDEDATA {
                  if (type != XTYP_CONNECT)
                    return nullptr;
                  HSZ name = DdeCreateStringHandleA(nested, nestedService.c_str(), CP_WINANSI);
                  // Runs while the client is still inside its own DdeConnect to the probe, which
                  // is what makes this call reentrant.
                  EXPECT_EQ(DdeConnect(nested, name, name, nullptr), nullptr);
                  // Read here, before the outer connect can change the client's last error.
                  nestedError = DdeGetLastError(nested);
                  return reinterpret_cast<HDDEDATA>(std::uintptr_t(1));
                },
                0, 0),
            DMLERR_NO_ERROR);
  const std::string probeService = service + "probe";
  ASSERT_NE(
      DdeNameService(probe, DdeCreateStringHandleA(probe, probeService.c_str(), CP_WINANSI), nullptr, DNS_REGISTER),
      nullptr);
  HCONV inner = DdeConnect(client, DdeCreateStringHandleA(client, probeService.c_str(), CP_WINANSI),
                           DdeCreateStringHandleA(client, "data", CP_WINANSI), nullptr);
  // The refused inner call must not spoil the outer one, which the probe accepted by returning 1.
  EXPECT_NE(inner, nullptr);
  EXPECT_EQ(nestedError, DMLERR_REENTRANCY);
  DdeDisconnect(inner);
  DdeDisconnect(conv);
  DdeUninitialize(probe);
}

TEST(DdeWire, FramesRoundTripAcrossPartialReads)
{
  DdeFrame poke;
  poke.kind = DdeFrameKind::Poke;
  poke.serial = 7;
  poke.format = CF_TEXT;
  poke.name1 = "data";
  poke.data = {0, 1, 2, 255};
  DdeFrame ack;
  ack.kind = DdeFrameKind::Ack;
  ack.serial = 8;
  ack.format = DDE_FACK;
  std::vector<unsigned char> stream = EncodeDdeFrame(poke);
  // A head of 24 bytes, 4 for "data", none for the empty second name and 4 of data make 32.
  ASSERT_EQ(stream.size(), kDdeFrameHead + 4 + 4);
  EXPECT_EQ(stream[0], 2);   // kind, little-endian
  EXPECT_EQ(stream[4], 7);   // serial
  EXPECT_EQ(stream[20], 4);  // data length
  const std::vector<unsigned char> second = EncodeDdeFrame(ack);
  stream.insert(stream.end(), second.begin(), second.end());

  std::vector<unsigned char> inbox;
  std::vector<DdeFrame> got;
  // Feeding single bytes tries each cut of the stream. The frames should come out at bytes 32 and
  // 56, the second being a bare head of 24.
  for (unsigned char byte : stream) {
    inbox.push_back(byte);
    DdeFrame frame;
    if (TakeDdeFrame(inbox, frame) == DdeTake::Frame)
      got.push_back(frame);
  }
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].kind, DdeFrameKind::Poke);
  EXPECT_EQ(got[0].serial, 7u);
  EXPECT_EQ(got[0].name1, "data");
  EXPECT_EQ(got[0].data, poke.data);
  EXPECT_EQ(got[1].kind, DdeFrameKind::Ack);
  EXPECT_EQ(got[1].format, DDE_FACK);
  EXPECT_TRUE(inbox.empty());
}

TEST(DdeWire, MalformedHeadsAreRefused)
{
  DdeFrame frame;
  frame.kind = DdeFrameKind::Connect;
  // One character over the limit. The encoder does not check lengths, so it is the reader that
  // refuses the frame.
  frame.name1 = std::string(kDdeMaxName + 1, 'x');
  std::vector<unsigned char> tooLong = EncodeDdeFrame(frame);
  EXPECT_EQ(TakeDdeFrame(tooLong, frame), DdeTake::Malformed);
  std::vector<unsigned char> unknownKind(kDdeFrameHead, 0);
  // Kinds run from 1 to 3, so 9 is refused although the head is whole and its lengths are 0.
  unknownKind[0] = 9;
  EXPECT_EQ(TakeDdeFrame(unknownKind, frame), DdeTake::Malformed);
}

}  // namespace
}  // namespace platform
