/*
 * Carries coupling messages over DDE, with one process-wide state shared by the callback and the
 * transfer functions. Incoming pokes reach the callback, which appends them to a queue; the
 * receive functions and the confirmation step of a send take them from its front. A message is two
 * pokes, header then values, and the receiver answers with a header poke. DdeInit must succeed
 * first, because it creates the string handles and hooks DDE dispatch into the Tcl event loop on
 * which every wait for an arrival depends.
 */
#include "coupling/ddetransport.h"

#include <tcl.h>

#include <chrono>
#include <deque>
#include <thread>
#include <vector>

#include "coupling/couplingerror.h"

namespace fluvane {

using namespace platform;

namespace {

struct DdeState {
  // Zero means not initialised; DdeInit resets it after each failure so that a later call can try
  // again.
  DWORD instance = 0;
  HSZ topic = nullptr;
  HSZ item = nullptr;
  HSZ own = nullptr;
  HSZ partner = nullptr;
  DWORD timeout = 5000;
  // Whole messages, oldest first. StorePoke fills the queue while events are dispatched, so it can
  // grow during a wait.
  std::deque<std::vector<unsigned char>> arrivals;
};

constexpr DWORD kConfirmTimeout = 5000;
constexpr auto kConnectRetry = std::chrono::milliseconds(500);

DdeState& State()
{
  static DdeState state;
  return state;
}

// DDE callbacks return acknowledgements and yes/no answers through the data handle type, hence the
// cast.
HDDEDATA Flag(std::uintptr_t value)
{
  return reinterpret_cast<HDDEDATA>(value);
}

const char* DdeErrorText(UINT error)
{
  switch (error) {
    case DMLERR_BUSY:
      return "remote server is busy";
    case DMLERR_DATAACKTIMEOUT:
    case DMLERR_EXECACKTIMEOUT:
    case DMLERR_POKEACKTIMEOUT:
      return "remote interpreter did not respond";
    case DMLERR_NOTPROCESSED:
      return "remote server cannot handle this command";
    default:
      return "dde command failed";
  }
}

int DdeFailure(char* error)
{
  return CouplingError(error, "%s", DdeErrorText(DdeGetLastError(State().instance)));
}

std::string ServiceName(const char* stem, int index)
{
  return stem + std::to_string(index);
}

void DispatchDde(ClientData, int)
{
  DdeDispatchMessages();
}

// Runs Tcl events until the callback has queued something, without a time limit. Other Tcl
// handlers of the process also run during this wait.
void WaitForArrival()
{
  while (State().arrivals.empty())
    Tcl_DoOneEvent(TCL_ALL_EVENTS);
}

// CF_TEXT is only the label both sides agree on: the payload is binary, and its size is passed
// explicitly because it may contain zero bytes.
bool Poke(HCONV conv, const unsigned char* bytes, std::size_t size, DWORD timeout)
{
  DdeState& s = State();
  return DdeClientTransaction(bytes, DWORD(size), conv, s.item, CF_TEXT, XTYP_POKE, timeout, nullptr) != nullptr;
}

HDDEDATA WildConnect(HSZ topic, HSZ service, UINT format)
{
  DdeState& s = State();
  // A null topic or service is a wildcard and matches; a given one must be ours.
  if ((topic && DdeCmpStringHandles(topic, s.topic) != 0) || (service && DdeCmpStringHandles(service, s.own) != 0))
    return nullptr;
  // The null pair ends the list that DDE reads from the handle.
  const HSZPAIR pairs[2] = {{s.own, s.topic}, {nullptr, nullptr}};
  return DdeCreateDataHandle(s.instance, reinterpret_cast<const unsigned char*>(pairs), sizeof pairs, 0, nullptr,
                             format, 0);
}

HDDEDATA StorePoke(HSZ topic, HSZ item, HDDEDATA data)
{
  DdeState& s = State();
  if (DdeCmpStringHandles(topic, s.topic) != 0 || DdeCmpStringHandles(item, s.item) != 0)
    return nullptr;
  // The first call only asks for the size, the second copies. The bytes are copied because the
  // handle belongs to DDE and is not ours to keep after the callback.
  std::vector<unsigned char> bytes(DdeGetData(data, nullptr, 0, 0));
  DdeGetData(data, bytes.data(), DWORD(bytes.size()), 0);
  s.arrivals.push_back(std::move(bytes));
  DdePostAdvise(s.instance, s.topic, s.item);
  return Flag(DDE_FACK);
}

}  // namespace

std::string DdeOwnService(int index, int side)
{
  return ServiceName(side == 0 ? "VOZUDODE" : "VARIZORE", index);
}

std::string DdePartnerService(int index, int side)
{
  return ServiceName(side == 0 ? "VARIZORE" : "VOZUDODE", index);
}

HDDEDATA DdeCouplingCallback(UINT type, UINT format, HCONV, HSZ hsz1, HSZ hsz2, HDDEDATA data, ULONG_PTR, ULONG_PTR)
{
  // Connection requests are answered ahead of the format test, since a connect names no data
  // format.
  if (type == XTYP_CONNECT)
    return Flag(1);
  if (type == XTYP_WILDCONNECT)
    return WildConnect(hsz1, hsz2, format);
  if (format != CF_TEXT)
    return nullptr;
  if (type == XTYP_ADVSTART || type == XTYP_ADVSTOP)
    return Flag(1);
  if (type == XTYP_POKE)
    return StorePoke(hsz1, hsz2, data);
  return nullptr;
}

bool DdeInitialised()
{
  return State().instance != 0;
}

int DdeInit(int index, int side, int timeout, char* error)
{
  DdeState& s = State();
  // A repeated call changes only the time-out; the index and side of the first successful call
  // stay in force.
  if (s.instance != 0) {
    s.timeout = DWORD(timeout);
    return 0;
  }
  const UINT result = DdeInitializeA(&s.instance, DdeCouplingCallback,
                                     APPCLASS_STANDARD | CBF_FAIL_EXECUTES | CBF_SKIP_ALLNOTIFICATIONS, 0);
  if (result != DMLERR_NO_ERROR || s.instance == 0) {
    s.instance = 0;
    return CouplingError(error, "Failed to init DDE (%s)", DdeErrorText(result));
  }
  const std::string own = DdeOwnService(index, side);
  s.own = DdeCreateStringHandleA(s.instance, own.c_str(), CP_WINANSI);
  s.partner = DdeCreateStringHandleA(s.instance, DdePartnerService(index, side).c_str(), CP_WINANSI);
  s.topic = DdeCreateStringHandleA(s.instance, "data", CP_WINANSI);
  s.item = DdeCreateStringHandleA(s.instance, "data", CP_WINANSI);
  s.timeout = DWORD(timeout);
  if (!DdeNameService(s.instance, s.own, nullptr, DNS_REGISTER)) {
    // Read before DdeUninitialize, since the error belongs to the instance that call ends.
    const UINT failure = DdeGetLastError(s.instance);
    DdeUninitialize(s.instance);
    s.instance = 0;
    return CouplingError(error, "Failed to register DDE service %s (%s)", own.c_str(), DdeErrorText(failure));
  }
  Tcl_CreateFileHandler(DdeMessageFd(), TCL_READABLE, DispatchDde, nullptr);
  return 0;
}

int DdeSend(const CouplingHeader& header, const double* values, char* error)
{
  DdeState& s = State();
  HCONV conv;
  // Retries every half second until the partner accepts; the time-out applies to the pokes and not
  // to this wait.
  while (!(conv = DdeConnect(s.instance, s.partner, s.topic, nullptr)))
    std::this_thread::sleep_for(kConnectRetry);
  unsigned char head[kCouplingHeaderSize];
  EncodeCouplingHeader(header, head);
  std::vector<unsigned char> bytes(8 * std::size_t(header.count));
  EncodeCouplingValues(values, std::size_t(header.count), bytes.data());
  // If the header fails, the values are not sent. A count of zero still makes a second, empty
  // poke, because the receiver waits for a values message whatever the count.
  const bool poked = Poke(conv, head, sizeof head, s.timeout) && Poke(conv, bytes.data(), bytes.size(), s.timeout);
  // The error text is fetched before DdeDisconnect, which could replace the last error.
  const int result = poked ? 0 : DdeFailure(error);
  DdeDisconnect(conv);
  if (!poked)
    return result;
  // The next arrival is taken as the confirmation without looking at its content.
  WaitForArrival();
  s.arrivals.pop_front();
  return 0;
}

int DdeReceiveHeader(CouplingHeader& header, char* error)
{
  DdeState& s = State();
  WaitForArrival();
  const std::vector<unsigned char>& bytes = s.arrivals.front();
  if (bytes.size() != kCouplingHeaderSize)
    return CouplingError(error, "Failed to read header data. len=%d", int(bytes.size()));
  // `bytes` refers into the queue, so decoding has to come before pop_front.
  header = DecodeCouplingHeader(bytes.data());
  s.arrivals.pop_front();
  return 0;
}

int DdeReceiveData(std::int32_t count, double* values, char* error)
{
  DdeState& s = State();
  WaitForArrival();
  const std::vector<unsigned char>& bytes = s.arrivals.front();
  // A count of 3 demands exactly 24 bytes, and a count of 0 an empty message.
  if (bytes.size() != 8 * std::size_t(count))
    return CouplingError(error, "Failed to read data. len=%d", int(bytes.size()));
  DecodeCouplingValues(bytes.data(), std::size_t(count), values);
  s.arrivals.pop_front();
  return 0;
}

int DdeReceiveValues(std::int32_t count, std::vector<double>& values, char* error)
{
  // Only looks at the front message; it stays queued, so the wait inside DdeReceiveData returns at
  // once and takes the same one.
  WaitForArrival();
  const std::size_t size = State().arrivals.front().size();
  if (size != 8 * std::size_t(count))
    return CouplingError(error, "Failed to read data. len=%d", int(size));
  values.resize(std::size_t(count));
  return DdeReceiveData(count, values.data(), error);
}

int DdeConfirm(const CouplingHeader& kept, char* error)
{
  DdeState& s = State();
  // Tries once, unlike DdeSend, and its poke uses the fixed five seconds rather than the time-out
  // given to DdeInit.
  HCONV conv = DdeConnect(s.instance, s.partner, s.topic, nullptr);
  if (!conv)
    return DdeFailure(error);
  unsigned char head[kCouplingHeaderSize];
  EncodeCouplingHeader(kept, head);
  const bool poked = Poke(conv, head, sizeof head, kConfirmTimeout);
  const int result = poked ? 0 : DdeFailure(error);
  DdeDisconnect(conv);
  return result;
}

}  // namespace fluvane
