// Two processes over TCP: couplingpeer children, or a child against this
// process playing the peer byte by byte.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "coupling/couplingheader.h"
#include "coupling/peerprocess_testing.h"

namespace fluvane {
namespace {

using couplingtest::Bytes;
using couplingtest::Header;
using couplingtest::Join;
using couplingtest::Lines;
using couplingtest::PeerProcess;
using couplingtest::PeerValues;
using couplingtest::RawSocket;

// Builds the command line "tcp PORT TIMEOUT OP..." that couplingpeer expects, with the time-out in
// milliseconds.
Lines Args(int port, int timeout, const Lines& script)
{
  return couplingtest::PeerArgs({"tcp", std::to_string(port), std::to_string(timeout)}, script);
}

TEST(CouplingTcp, PeersConnectInEitherOrderAndExchange)
{
  // The order flag is ignored because both sides get the same port and time-out; whichever starts
  // first becomes the server. Each call takes a new port, which keeps the two runs apart.
  couplingtest::ExpectExchangeInEitherOrder([](bool) {
    const int port = couplingtest::FreePort();
    return couplingtest::Exchange{Args(port, 10000, couplingtest::kFlowScript),
                                  Args(port, 10000, couplingtest::kOtherScript),
                                  [port] { return couplingtest::Listening(port); }};
  });
}

// The receive step prints any message: kind, value, count and every value.
TEST(CouplingTcp, ReceiveStepPrintsAnyMessage)
{
  // Waiting until the reader listens fixes the roles: the reader is the server and the sender
  // connects to it as the client.
  const int port = couplingtest::FreePort();
  PeerProcess reader(Args(port, 10000, {"receive", "receive"}));
  ASSERT_TRUE(couplingtest::WaitUntil([port] { return couplingtest::Listening(port); }));
  PeerProcess sender(Args(port, 10000, {"send:5:2", "sendconst:2:0.125:3:1e-05"}));
  // The peer prints with %.17g, so 1e-05 appears as 1.0000000000000001e-05, while 5 * 1e6 + 0.25
  // and 5 * 1e6 + 1.25 are exact in binary and print short.
  EXPECT_EQ(reader.Output(), (Lines{"init 0", "receive 5 5.5 2 5000000.25 5000001.25",
                                    "receive 2 0.125 3 1.0000000000000001e-05 1.0000000000000001e-05 "
                                    "1.0000000000000001e-05"}));
  EXPECT_EQ(sender.Output(), (Lines{"init 0", "send 0", "send 0"}));
  EXPECT_EQ(reader.Finish(), 0);
  EXPECT_EQ(sender.Finish(), 0);
}

TEST(CouplingTcp, ServerGivesUpAfterItsTimeOut)
{
  // With an empty script the exit code 1 can come only from the failed initialisation.
  PeerProcess lonely(Args(couplingtest::FreePort(), 200, {}));
  EXPECT_TRUE(lonely.ReadLine().starts_with("init -1 Failed as server, timeout ("));
  EXPECT_EQ(lonely.Finish(), 1);
}

// The waiting server is reachable from this host only.
TEST(CouplingTcp, ServerListensOnTheLoopbackAddressOnly)
{
  // The socket-table probe itself sees a listener on every address.
  const int wildcard = socket(AF_INET, SOCK_STREAM, 0);
  // The port stays zero, so the kernel picks a free one at bind; getsockname reads it back for the
  // probe.
  sockaddr_in any{};
  any.sin_family = AF_INET;
  any.sin_addr.s_addr = htonl(INADDR_ANY);
  ASSERT_EQ(bind(wildcard, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);
  ASSERT_EQ(listen(wildcard, 1), 0);
  socklen_t len = sizeof any;
  getsockname(wildcard, reinterpret_cast<sockaddr*>(&any), &len);
  EXPECT_TRUE(couplingtest::ListeningOnAnyAddress(ntohs(any.sin_port)));
  close(wildcard);

  // With the probe shown to detect a wildcard listener, its false result for the library's server
  // below carries meaning.
  const int port = couplingtest::FreePort();
  // Taken before the child starts, so the measured span contains the child's whole time-out.
  const auto start = std::chrono::steady_clock::now();
  PeerProcess server(Args(port, 1000, {}));
  ASSERT_TRUE(couplingtest::WaitUntil([&] { return couplingtest::Listening(port); }));
  EXPECT_FALSE(couplingtest::ListeningOnAnyAddress(port));
  EXPECT_TRUE(server.ReadLine().starts_with("init -1 Failed as server, timeout ("));
  // It gave up no earlier than its time-out.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
  EXPECT_EQ(server.Finish(), 1);
}

TEST(CouplingTcp, ClientFailsWhenThePortIsHeldButNobodyListens)
{
  // The holder binds the port without listening, so a connection to it is refused while the child
  // cannot bind it either. Neither role is open to the child.
  const int port = couplingtest::FreePort();
  const RawSocket holder = RawSocket::Bind(port);
  ASSERT_TRUE(holder.Valid());
  PeerProcess client(Args(port, 200, {"retrieve"}));
  const std::string line = client.ReadLine();
  EXPECT_TRUE(line.starts_with("init -1 Failed as client (") && line.ends_with(")")) << line;
  // The script goes on after a failed initialisation, so this step shows what a call without a
  // connection reports. Its own failure then ends the script with exit code 1.
  EXPECT_EQ(client.ReadLine(), "retrieve -1 Library not init when trying to retrieve h data");
  EXPECT_EQ(client.Finish(), 1);
}

// This process listens first, so the child connects as the client; the
// check exchange has happened when the function returns.
struct RawServer {
  explicit RawServer(const Lines& script, const Bytes& check = Bytes(kCouplingHeaderSize, 0))
      : port(couplingtest::FreePort()), listener(RawSocket::Listen(port)), child(Args(port, 5000, script))
  {
    // The child's block is read before the answer goes out, so the child has to send its own
    // without waiting for this side's.
    peer = listener.Accept();
    childCheck = peer.Receive(kCouplingHeaderSize);
    peer.Send(check);
  }
  // The declaration order matters: members are initialised in this order, so the socket already
  // listens when the child process starts. With the child ahead of the listener, it could find the
  // port free and become the server itself.
  int port;
  RawSocket listener;
  PeerProcess child;
  RawSocket peer;
  Bytes childCheck;
};

TEST(CouplingTcp, CheckBlockIsZeroAndOnlyKindAndCountAreChecked)
{
  struct Case {
    const char* name;
    Bytes check;
    Lines script;
    Lines output;
  };
  // A value of 3.5 and set padding bytes 4 and 23 must still pass as a check block.
  Bytes valueAndPadding = Header({0, 3.5, 0});
  valueAndPadding[4] = valueAndPadding[23] = 0xFF;
  // After a failed check the library has no connection.
  const Lines noConnection = {"send:2:1"};
  const std::string notInit = "send -1 Library not init when trying to send data";
  const Case cases[] = {
      {"zero", Bytes(24, 0), {}, {"init 0"}},
      {"value and padding", valueAndPadding, {}, {"init 0"}},
      {"kind", Header({1, 0, 0}), noConnection, {"init -1 Failed to read check data. It is corrupted", notInit}},
      {"count", Header({0, 0, -1}), noConnection, {"init -1 Failed to read check data. It is corrupted", notInit}},
      {"short", Bytes(10, 0), noConnection, {"init -1 Failed to read check data", notInit}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawServer server(c.script, c.check);
    EXPECT_EQ(server.childCheck, Bytes(24, 0));
    // Closing ends the stream. In the "short" case this makes the child's read stop at 10 of 24
    // bytes instead of waiting for the rest.
    server.peer.Close();
    EXPECT_EQ(server.child.Output(), c.output);
  }
}

TEST(CouplingTcp, ReceiverRefusesBrokenMessages)
{
  struct Case {
    const char* name;
    Bytes bytes;
    const char* line;
  };
  // The first three headers must be refused on their count alone, as no values follow them;
  // 268435456 is the bound plus one. The last case announces 10 values, 80 bytes, but delivers 3,
  // so the header passes and the reading of the data fails.
  const Case cases[] = {
      {"negative count", Header({2, 0, -1}), "retrieve -1 Failed to read header data. Wrong count=-1"},
      {"count past the bound", Header({2, 0, kCouplingMaxCount + 1}),
       "retrieve -1 Failed to read header data. Wrong count=268435456"},
      {"largest count", Header({2, 0, INT32_MAX}), "retrieve -1 Failed to read header data. Wrong count=2147483647"},
      {"short header", Bytes(10, 0), "retrieve -1 Failed to read header data"},
      {"short data", Join(Header({2, 2.5, 10}), PeerValues(2, 3)), "retrieve -1 Failed to read data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RawServer server({"retrieve"});
    server.peer.Send(c.bytes);
    server.peer.Close();
    EXPECT_EQ(server.child.ReadLine(), "init 0");
    EXPECT_EQ(server.child.ReadLine(), c.line);
    EXPECT_EQ(server.child.Finish(), 1);
  }
}

TEST(CouplingTcp, ReceiverConfirmsWithTheHeaderAndCountZero)
{
  // The first message carries 7000000.25 and 7000001.25, the values the child expects for kind 7,
  // so it reports "ok". The confirmation repeats kind and value with the count set to zero.
  RawServer server({"retrieve", "retrieve"});
  server.peer.Send(Join(Header({7, 7.5, 2}), PeerValues(7, 2)));
  EXPECT_EQ(server.peer.Receive(24), Header({7, 7.5, 0}));
  // Without values the message is the bare header, and its confirmation is identical to it.
  server.peer.Send(Header({3, 3.5, 0}));
  EXPECT_EQ(server.peer.Receive(24), Header({3, 3.5, 0}));
  EXPECT_EQ(server.child.Output(), (Lines{"init 0", "retrieve 7 7.5 2 ok", "retrieve 3 3.5 0 ok"}));
  EXPECT_EQ(server.child.Finish(), 0);
}

TEST(CouplingTcp, SenderWaitsForTheConfirmation)
{
  RawServer server({"send:5:3", "send:4:0"});
  // A header of 24 bytes and three values of 8 bytes each arrive as one run of 48 bytes.
  EXPECT_EQ(server.peer.Receive(24 + 24), Join(Header({5, 5.5, 3}), PeerValues(5, 3)));
  server.peer.Send(Bytes(24, 0xEE));  // its content is not examined
  EXPECT_EQ(server.peer.Receive(24), Header({4, 4.5, 0}));
  // The second message was received in full, yet closing in place of a confirmation makes the send
  // fail: delivery alone does not count as success.
  server.peer.Close();
  EXPECT_EQ(server.child.Output(), (Lines{"init 0", "send 0", "send -1 Failed to read confirm data"}));
  EXPECT_EQ(server.child.Finish(), 1);
}

// A count the receiver would refuse is not sent at all.
TEST(CouplingTcp, SenderRefusesANegativeCount)
{
  RawServer server({"send:2:-1"});
  EXPECT_EQ(server.child.Output(), (Lines{"init 0", "send -1 Failed to write header data. Wrong count=-1"}));
  EXPECT_EQ(server.child.Finish(), 1);
  // The child has exited, so the read meets the end of the stream; an empty result shows that
  // nothing followed the check block.
  EXPECT_EQ(server.peer.Receive(1), Bytes{});
}

TEST(CouplingTcp, ThirdProcessLeavesABusyPairAlone)
{
  const int port = couplingtest::FreePort();
  PeerProcess receiver(Args(port, 10000, {"retrieve"}));
  ASSERT_TRUE(couplingtest::WaitUntil([&] { return couplingtest::Listening(port); }));
  // The "wait" step keeps the sender connected but idle until a line arrives on its standard
  // input, which holds the pair open while the third process runs.
  PeerProcess sender(Args(port, 10000, {"wait", "send:2:1000"}));
  // Both sides must report their connection before the third process starts, or it could take the
  // place of one of them.
  EXPECT_EQ(receiver.ReadLine(), "init 0");
  EXPECT_EQ(sender.ReadLine(), "init 0");

  // The pair no longer accepts a partner, so the newcomer ends up as a server itself and gives up
  // after 300 ms.
  PeerProcess intruder(Args(port, 300, {}));
  EXPECT_TRUE(intruder.ReadLine().starts_with("init -1 Failed as server, timeout ("));
  EXPECT_EQ(intruder.Finish(), 1);

  sender.WriteLine("go");
  // The 1000 values arrive intact, so the third process has not disturbed the existing connection.
  EXPECT_EQ(sender.Output(), (Lines{"wait 0", "send 0"}));
  EXPECT_EQ(receiver.Output(), (Lines{"retrieve 2 2.5 1000 ok"}));
  EXPECT_EQ(sender.Finish(), 0);
  EXPECT_EQ(receiver.Finish(), 0);
}

}  // namespace
}  // namespace fluvane
