/*
 * Checks the library from within a single process: the refusals before initialisation, the DDE
 * service names, the DDE callback called by hand, and an initialisation that fails. Because the
 * library's state lasts as long as its process, the tests that initialise it run in a child
 * started for them. There ChildChecks gathers the failures and turns them into the exit code,
 * which the parent expects to be 0.
 */
#include "coupling/coupling.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <tcl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "coupling/couplingheader.h"
#include "coupling/ddetransport.h"
#include "coupling/peerprocess_testing.h"

namespace fluvane {
namespace {

using namespace platform;

// These tests never initialise the library in this process; the ones that
// must run in a child of their own.
TEST(Coupling, CallsBeforeInitialisationFail)
{
  char error[kCouplingErrorSize] = "";
  const double values[2] = {1, 2};
  EXPECT_EQ(SendCouplingData(2, 0.5, 2, values, error), -1);
  EXPECT_STREQ(error, "Library not init when trying to send data");
  // The nines are markers: a refused retrieval must not write to its outputs, which the check of
  // kind below confirms.
  int kind = 9;
  int count = 9;
  double value = 9;
  EXPECT_EQ(RetrieveCouplingHeader(&kind, &value, &count, error), -1);
  EXPECT_STREQ(error, "Library not init when trying to retrieve h data");
  EXPECT_EQ(kind, 9);
  double data[2] = {};
  EXPECT_EQ(RetrieveCouplingData(data, error), -1);
  EXPECT_STREQ(error, "Library not init when trying to retrieve data");
  std::vector<double> all;
  EXPECT_EQ(RetrieveCouplingValues(all, error), -1);
  EXPECT_STREQ(error, "Library not init when trying to retrieve data");
  // A null error buffer is allowed; the result alone then tells of the failure.
  EXPECT_EQ(SendCouplingData(2, 0.5, 2, values, nullptr), -1);
}

// The names must cross over: what side 0 registers as its own is what side 1 looks for as its
// partner, and the other way round. If they did not, neither side would find the other.
TEST(CouplingDde, ServiceNamesOfTheTwoSides)
{
  EXPECT_EQ(DdeOwnService(1200, 0), "VOZUDODE1200");
  EXPECT_EQ(DdePartnerService(1200, 0), "VARIZORE1200");
  EXPECT_EQ(DdeOwnService(1200, 1), "VARIZORE1200");
  EXPECT_EQ(DdePartnerService(1200, 1), "VOZUDODE1200");
}

// Collects what went wrong in a death-test child, whose exit code is all
// the parent sees. The child is started afresh ("threadsafe" style), so that
// it does not inherit the DDE state that other tests left in this process.
struct ChildChecks {
  std::string failures;
  void Check(bool ok, const std::string& what)
  {
    if (!ok)
      failures += what + "; ";
  }
  [[noreturn]] void Exit()
  {
    // _exit ends the child without running exit handlers or static destructors, so no teardown can
    // change the code. The text still comes out, because stderr is not held back in a buffer.
    std::fprintf(stderr, "%s", failures.c_str());
    _exit(failures.empty() ? 0 : 1);
  }
};

// Returns 1 to a connect, which accepts the conversation, and the acknowledge flag to everything
// else. DDE passes these numbers through the data handle type, hence the cast.
HDDEDATA AcceptAll(UINT type, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR)
{
  return reinterpret_cast<HDDEDATA>(std::uintptr_t(type == XTYP_CONNECT ? 1 : DDE_FACK));
}

// Plays the part of DDE by calling DdeCouplingCallback with handles made by a second instance,
// then reads the result back through the public retrieval calls.
void CallbackQueuesPokesAndAnswersWildConnects()
{
  ChildChecks c;
  char error[kCouplingErrorSize] = "";
  const int index = couplingtest::UniqueIndex();
  c.Check(InitCouplingLibraryDDE(index, 0, 1000, error) == 0, std::string("init: ") + error);
  // A partner in this process takes the confirmation.
  DWORD partner = 0;
  // Retrieving values ends with a poke to the partner's service, so somebody must own that name;
  // without this instance both value retrievals below would fail at the confirmation.
  DdeInitializeA(&partner, AcceptAll, 0, 0);
  DdeNameService(partner, DdeCreateStringHandleA(partner, DdePartnerService(index, 0).c_str(), CP_WINANSI), nullptr,
                 DNS_REGISTER);
  // Upper case on purpose: DDE string handles ignore case, so this one has to match the item name
  // "data" that the peers use.
  HSZ data = DdeCreateStringHandleA(partner, "DATA", CP_WINANSI);
  HSZ other = DdeCreateStringHandleA(partner, "other", CP_WINANSI);
  HSZ own = DdeCreateStringHandleA(partner, DdeOwnService(index, 0).c_str(), CP_WINANSI);
  // Frees the data handle as soon as the callback returns, so the callback must have taken its own
  // copy of the bytes; they are retrieved only much later.
  auto poke = [&](const std::vector<unsigned char>& bytes, HSZ item, UINT format) {
    HDDEDATA h = DdeCreateDataHandle(partner, bytes.data(), DWORD(bytes.size()), 0, item, format, 0);
    HDDEDATA answer = DdeCouplingCallback(XTYP_POKE, format, nullptr, data, item, h, 0, 0);
    DdeFreeDataHandle(h);
    return reinterpret_cast<std::uintptr_t>(answer);
  };

  // Two whole messages arrive before anything is retrieved: all four pokes
  // stay queued in order.
  std::vector<unsigned char> head(kCouplingHeaderSize);
  const double first[2] = {1.5, -2.5};
  const double second[1] = {7.0};
  // Eight bytes for each double: 2 * 8 = 16 and 1 * 8 = 8.
  std::vector<unsigned char> firstBytes(16), secondBytes(8);
  EncodeCouplingValues(first, 2, firstBytes.data());
  EncodeCouplingValues(second, 1, secondBytes.data());
  EncodeCouplingHeader({2, 0.25, 2}, head.data());
  c.Check(poke(head, data, CF_TEXT) == DDE_FACK, "first header");
  c.Check(poke(firstBytes, data, CF_TEXT) == DDE_FACK, "first data");
  // Reuses the buffer of the first header while that message is still queued, so a queue that kept
  // a reference instead of the bytes would show kind 5 in the first retrieval.
  EncodeCouplingHeader({5, 0.75, 1}, head.data());
  c.Check(poke(head, data, CF_TEXT) == DDE_FACK, "second header");
  c.Check(poke(secondBytes, data, CF_TEXT) == DDE_FACK, "second data");
  // A result of 0 means not processed. The item and the format are each wrong once, with the rest
  // of the poke valid.
  c.Check(poke(head, other, CF_TEXT) == 0, "poke to another item refused");
  c.Check(poke(head, data, CF_TEXT + 1) == 0, "poke in another format refused");

  int kind = 0;
  int count = 0;
  double value = 0;
  std::vector<double> values;
  // The queue is drained in the order it was filled: header, values, header, values. A lost or
  // swapped poke would give a header of the wrong length or the wrong numbers.
  c.Check(RetrieveCouplingHeader(&kind, &value, &count, error) == 0 && kind == 2 && value == 0.25 && count == 2,
          "first header retrieved");
  c.Check(RetrieveCouplingValues(values, error) == 0 && values == std::vector<double>{1.5, -2.5},
          std::string("first values: ") + error);
  c.Check(RetrieveCouplingHeader(&kind, &value, &count, error) == 0 && kind == 5 && count == 1,
          "second header retrieved");
  c.Check(RetrieveCouplingValues(values, error) == 0 && values == std::vector<double>{7.0}, "second values");

  // Wild connects: answered for the own service and topic "data" only.
  HDDEDATA pairs = DdeCouplingCallback(XTYP_WILDCONNECT, CF_TEXT, nullptr, data, own, nullptr, 0, 0);
  HSZPAIR got[2] = {};
  c.Check(pairs && DdeGetData(pairs, reinterpret_cast<unsigned char*>(got), sizeof got, 0) == sizeof got,
          "wild connect answered");
  // The handles can be compared directly, although another instance made them, because equal
  // strings share one handle.
  c.Check(got[0].hszSvc == own && got[0].hszTopic == data && !got[1].hszSvc && !got[1].hszTopic,
          "one pair, then an empty one");
  DdeFreeDataHandle(pairs);
  // A null name stands for any, so leaving out both must still find the service.
  HDDEDATA any = DdeCouplingCallback(XTYP_WILDCONNECT, CF_TEXT, nullptr, nullptr, nullptr, nullptr, 0, 0);
  c.Check(any != nullptr, "wild connect without names answered");
  DdeFreeDataHandle(any);
  c.Check(!DdeCouplingCallback(XTYP_WILDCONNECT, CF_TEXT, nullptr, other, nullptr, nullptr, 0, 0),
          "other topic refused");
  // Here the topic is open and the service is a name that the library does not own.
  c.Check(!DdeCouplingCallback(XTYP_WILDCONNECT, CF_TEXT, nullptr, nullptr, data, nullptr, 0, 0),
          "other service refused");
  c.Exit();
}

TEST(CouplingDdeDeathTest, CallbackQueuesPokesAndAnswersWildConnects)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CallbackQueuesPokesAndAnswersWildConnects(), ::testing::ExitedWithCode(0), "");
}

// With no descriptor left, the DDE instance cannot be created: the
// initialisation says so, and sends find no library.
void InitialisationFailureIsReported()
{
  ChildChecks c;
  // Tcl is started and its event loop run once while descriptors are still to be had, so that the
  // failure below comes from the DDE start and not from Tcl itself.
  Tcl_FindExecutable(nullptr);
  Tcl_CreateInterp();
  Tcl_DoOneEvent(TCL_DONT_WAIT | TCL_ALL_EVENTS);
  // The low limit keeps the loop short: it ends after at most 64 copies, when dup returns -1. The
  // limit and the used-up descriptors would spoil every later test, another reason for a child
  // process.
  const rlimit limit{64, 64};
  setrlimit(RLIMIT_NOFILE, &limit);
  while (dup(0) >= 0) {
  }
  char error[kCouplingErrorSize] = "";
  c.Check(InitCouplingLibraryDDE(couplingtest::UniqueIndex(), 0, 1000, error) == -1, "init fails");
  c.Check(std::string(error) == "Failed to init DDE (dde command failed)", std::string("init text: ") + error);
  const double one = 1;
  // The failed start has chosen DDE but left it uninitialised, so the send must stop at the
  // connection check.
  c.Check(SendCouplingData(2, 0, 1, &one, error) == -1, "send fails");
  c.Check(std::string(error) == "Library not init when trying to send data", std::string("send text: ") + error);
  c.Exit();
}

TEST(CouplingDdeDeathTest, InitialisationFailureIsReported)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(InitialisationFailureIsReported(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace fluvane
