/*
 * Carries DDE conversations between processes over Unix stream sockets, with both ends driven by a
 * single epoll set. A client call sends one frame carrying a fresh serial and waits for the ack
 * with that serial, dispatching the process's own incoming messages meanwhile, so a process can
 * even talk to a service it registered itself. On the server side a readable listener yields a
 * conversation endpoint, whose frames go to the instance's callback and are answered with an ack.
 * Instances, atoms and the callback flag are process-wide and unlocked, so the calls must come
 * from one thread, and DdeInitializeA must come first.
 */
#include "platform/dde/ddeml.h"

#include <poll.h>
#include <strings.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dde/ddewire.h"

namespace platform {

// String handles are atoms: one per text regardless of letter case, kept for
// the life of the process, so that equal names give equal handles.
struct HszAtom {
  std::string text;
};

struct HddedataObject {
  std::vector<unsigned char> bytes;
  HSZ item = nullptr;
  UINT format = 0;
};

// The client end of a conversation.
struct HconvObject {
  // Kept as an id, not a pointer, so that a transaction after DdeUninitialize finds no instance
  // instead of a dangling one.
  DWORD instance = 0;
  int fd = -1;
  // Serial of the last request sent; Transact increments it first, so the first request carries 1.
  std::uint32_t serial = 0;
  bool broken = false;  // a frame was cut short by a time-out
  // Bytes received but not yet taken as frames; they outlast a timed-out call, so a half-received
  // ack is completed by the next one.
  std::vector<unsigned char> inbox;
};

namespace {

using Clock = std::chrono::steady_clock;

// A socket the process dispatches: a registered service or the server end of
// a conversation.
struct Endpoint {
  DWORD instance = 0;
  int fd = -1;
  bool listening = false;
  HSZ service = nullptr;
  HSZ topic = nullptr;
  // Set once the callback has accepted the Connect frame; until then pokes end the conversation.
  bool connected = false;
  std::vector<unsigned char> inbox;
};

// Endpoints are held by pointer because epoll stores their addresses, which must not move when the
// vector grows.
struct Instance {
  DWORD id = 0;
  PFNCALLBACK callback = nullptr;
  UINT lastError = DMLERR_NO_ERROR;
  std::vector<std::unique_ptr<Endpoint>> endpoints;
};

struct Process {
  int epollFd = -1;
  DWORD nextId = 1;
  // While set, DispatchOne does nothing and client calls fail with DMLERR_REENTRANCY, so callbacks
  // never nest.
  bool inCallback = false;
  std::vector<std::unique_ptr<Instance>> instances;
  // A deque, since push_back leaves existing elements in place and every HSZ is the address of
  // one.
  std::deque<HszAtom> atoms;
};

// Caps the messages one DdeDispatchMessages call handles, so that a socket
// that stays readable cannot hold the caller's event loop.
constexpr int kDispatchBatch = 64;

Process& Proc()
{
  static Process process;
  return process;
}

Instance* FindInstance(DWORD id)
{
  for (auto& in : Proc().instances)
    if (in->id == id)
      return in.get();
  return nullptr;
}

// The first spelling is the one kept: after "Ship", interning "SHIP" returns the same handle and
// DdeQueryStringA still gives "Ship".
HSZ Intern(const std::string& text)
{
  for (auto& atom : Proc().atoms)
    if (strcasecmp(atom.text.c_str(), text.c_str()) == 0)
      return &atom;
  Proc().atoms.push_back(HszAtom{text});
  return &Proc().atoms.back();
}

// The abstract socket address of a service: its name in upper case.
bool ServiceAddress(HSZ service, sockaddr_un& addr, socklen_t& len)
{
  const std::string& name = service->text;
  // One byte goes to the leading NUL, so with Linux's 108-byte sun_path a name may have up to 107
  // characters.
  if (name.empty() || name.size() + 1 > sizeof(addr.sun_path))
    return false;
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  // Writing from the second byte leaves the first one zero, which is what puts the name in the
  // abstract namespace. The upper case makes the address agree with the case-blind atoms.
  std::transform(name.begin(), name.end(), addr.sun_path + 1,
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // The length is exact because trailing zeros would count as part of an abstract name: "ABC"
  // takes the offset of sun_path plus 1 plus 3.
  len = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return true;
}

// Packs a plain success value into the handle type. The result points to no object and must not
// reach DdeGetData or DdeFreeDataHandle.
HDDEDATA Flag(std::uintptr_t value)
{
  return reinterpret_cast<HDDEDATA>(value);
}

HDDEDATA RunCallback(Instance& in, UINT type, UINT format, HCONV conv, HSZ hsz1, HSZ hsz2, HDDEDATA data)
{
  Proc().inCallback = true;
  HDDEDATA result = in.callback(type, format, conv, hsz1, hsz2, data, 0, 0);
  Proc().inCallback = false;
  return result;
}

// Level-triggered, so input left unread, or a second pending connection, is reported again by the
// next epoll_wait.
bool Watch(Endpoint& e)
{
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.ptr = &e;
  return epoll_ctl(Proc().epollFd, EPOLL_CTL_ADD, e.fd, &ev) == 0;
}

// Destroys the endpoint, so the caller must not touch `e` afterwards. The descriptor is closed
// here because Endpoint has no destructor that would do it.
void RemoveEndpoint(Instance& in, Endpoint* e)
{
  epoll_ctl(Proc().epollFd, EPOLL_CTL_DEL, e->fd, nullptr);
  close(e->fd);
  std::erase_if(in.endpoints, [e](const std::unique_ptr<Endpoint>& p) { return p.get() == e; });
}

// Takes ownership of `fd`: when it cannot be watched it is closed here, and the caller has only
// the null result to handle.
Endpoint* AddEndpoint(Instance& in, int fd, bool listening, HSZ service)
{
  auto e = std::make_unique<Endpoint>();
  e->instance = in.id;
  e->fd = fd;
  e->listening = listening;
  e->service = service;
  if (!Watch(*e)) {
    close(fd);
    return nullptr;
  }
  in.endpoints.push_back(std::move(e));
  return in.endpoints.back().get();
}

void SendAck(const Endpoint& e, std::uint32_t serial, std::uint32_t status)
{
  DdeFrame ack;
  ack.kind = DdeFrameKind::Ack;
  ack.serial = serial;
  ack.format = status;
  const std::vector<unsigned char> bytes = EncodeDdeFrame(ack);
  // MSG_NOSIGNAL keeps a client that has already gone from killing the process with SIGPIPE.
  send(e.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

// Handles one frame from a client; false when the conversation must end.
bool Serve(Instance& in, Endpoint& e, DdeFrame& frame)
{
  // A conversation opens with exactly one Connect; a second one, or a poke before it, falls
  // through to the final false and closes the socket.
  if (frame.kind == DdeFrameKind::Connect && !e.connected) {
    HSZ topic = Intern(frame.name1);
    const bool accepted = RunCallback(in, XTYP_CONNECT, 0, nullptr, topic, e.service, nullptr) != nullptr;
    // A refusal is acked too, with status 0, so the client learns of it at once instead of waiting
    // for its time-out.
    SendAck(e, frame.serial, accepted ? 1 : 0);
    e.connected = accepted;
    e.topic = topic;
    return accepted;
  }
  if (frame.kind == DdeFrameKind::Poke && e.connected) {
    // The data handle is a local object, valid only during the callback, which must copy what it
    // needs and must not free it.
    HddedataObject data{std::move(frame.data), Intern(frame.name1), frame.format};
    // The conversation handle given to the callback is really the Endpoint's address: good for
    // telling conversations apart, not for DdeDisconnect or DdeClientTransaction.
    HDDEDATA result = RunCallback(in, XTYP_POKE, frame.format, reinterpret_cast<HCONV>(&e), e.topic, data.item, &data);
    SendAck(e, frame.serial, std::uint32_t(reinterpret_cast<std::uintptr_t>(result) & (DDE_FACK | DDE_FBUSY)));
    return true;
  }
  return false;
}

// Reads what a conversation's client sent and serves its whole frames.
void ServeConversation(Instance& in, Endpoint& e)
{
  unsigned char buf[65536];
  bool open = true;
  for (;;) {
    const ssize_t n = recv(e.fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) {
      e.inbox.insert(e.inbox.end(), buf, buf + n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // Only an empty socket keeps the conversation open. End of stream (n == 0) or another error
      // closes it, and frames still in the inbox are then not served.
      open = n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
      break;
    }
  }
  DdeFrame frame;
  DdeTake take;
  // One read may hold several frames, or part of one: whole frames are served in order, and an
  // incomplete tail stays in the inbox for the next read. A malformed frame ends the conversation.
  while (open && (take = TakeDdeFrame(e.inbox, frame)) != DdeTake::Incomplete)
    open = take == DdeTake::Frame && Serve(in, e, frame);
  if (!open)
    RemoveEndpoint(in, &e);
}

// The new endpoint inherits the listener's service, which is later passed to the callback with the
// Connect topic. A failed accept, as when the client has already left, is simply dropped.
void AcceptOn(Instance& in, const Endpoint& listener)
{
  const int fd = accept4(listener.fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd >= 0)
    AddEndpoint(in, fd, false, listener.service);
}

// Handles one ready socket; false when none is ready, no instance was ever created, or a callback
// is running.
bool DispatchOne()
{
  Process& p = Proc();
  if (p.epollFd < 0 || p.inCallback)
    return false;
  epoll_event ev{};
  // One event is fetched at a time because serving it may destroy endpoints, and a larger batch
  // could still hold their addresses.
  if (epoll_wait(p.epollFd, &ev, 1, 0) != 1)
    return false;
  auto* e = static_cast<Endpoint*>(ev.data.ptr);
  Instance* in = FindInstance(e->instance);
  if (e->listening)
    AcceptOn(*in, *e);
  else
    ServeConversation(*in, *e);
  return true;
}

enum class Wait { Ready, Timeout };

// Waits until `fd` is ready for `events` or the deadline passes, dispatching
// the process's messages meanwhile, as a modal DDE loop does.
Wait WaitFor(int fd, short events, Clock::time_point deadline)
{
  for (;;) {
    // Whole milliseconds, rounded down: with 0.9 ms left the count is 0 and the wait is over.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0)
      return Wait::Timeout;
    // The epoll descriptor can itself be polled, so one call watches both the awaited socket and
    // all dispatched ones.
    pollfd fds[2] = {{fd, events, 0}, {Proc().epollFd, POLLIN, 0}};
    // The cap at 1000 ms also keeps the value within int, as a transaction time-out may be close
    // to 2^32 ms. A poll failure counts as ready, leaving the caller's next send or recv to report
    // the error.
    if (poll(fds, 2, int(std::min<long long>(left, 1000))) < 0 && errno != EINTR)
      return Wait::Ready;
    if (fds[0].revents != 0)
      return Wait::Ready;
    if (fds[1].revents & POLLIN)
      DdeDispatchMessages();
  }
}

enum class Result { Done, Timeout, Failed };

Result WriteAll(HconvObject& conv, const std::vector<unsigned char>& bytes, Clock::time_point deadline)
{
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = send(conv.fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      done += std::size_t(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) {
      if (WaitFor(conv.fd, POLLOUT, deadline) == Wait::Timeout) {
        // If 10 bytes of a 50-byte frame went out, the server would take the next frame's start as
        // the missing 40, so the conversation is given up. With nothing sent the stream is still
        // at a frame boundary and stays usable.
        conv.broken = done > 0;
        return Result::Timeout;
      }
    } else {
      return Result::Failed;
    }
  }
  return Result::Done;
}

// Reads until the ack of `serial` arrives; acks of earlier, timed-out
// transactions are skipped.
Result ReadAck(HconvObject& conv, std::uint32_t serial, Clock::time_point deadline, DdeFrame& ack)
{
  unsigned char buf[4096];
  for (;;) {
    DdeTake take;
    // If poke 2 timed out and its ack arrives while poke 3 waits, the serials differ (2 against 3)
    // and the loop moves on to the next frame.
    while ((take = TakeDdeFrame(conv.inbox, ack)) == DdeTake::Frame)
      if (ack.kind == DdeFrameKind::Ack && ack.serial == serial)
        return Result::Done;
    if (take == DdeTake::Malformed)
      return Result::Failed;
    const ssize_t n = recv(conv.fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0)
      conv.inbox.insert(conv.inbox.end(), buf, buf + n);
    else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
      return Result::Failed;
    else if (WaitFor(conv.fd, POLLIN, deadline) == Wait::Timeout)
      return Result::Timeout;
  }
}

// One deadline covers both sending and waiting for the ack. A broken conversation fails at once,
// without touching the socket.
Result Transact(HconvObject& conv, DdeFrame& frame, Clock::time_point deadline, DdeFrame& ack)
{
  if (conv.broken)
    return Result::Failed;
  frame.serial = ++conv.serial;
  const Result written = WriteAll(conv, EncodeDdeFrame(frame), deadline);
  return written == Result::Done ? ReadAck(conv, frame.serial, deadline, ack) : written;
}

// The instance for a client call, or null with its last error set.
Instance* ClientInstance(DWORD id)
{
  // An unknown id gives null with no error recorded, as there is no instance to hold it.
  Instance* in = FindInstance(id);
  if (in && Proc().inCallback) {
    in->lastError = DMLERR_REENTRANCY;
    return nullptr;
  }
  return in;
}

HDDEDATA Fail(Instance& in, UINT error)
{
  in.lastError = error;
  return nullptr;
}

}  // namespace

UINT DdeInitializeA(DWORD* pidInst, PFNCALLBACK pfnCallback, DWORD, DWORD)
{
  // The id must be 0 on entry; real ids start at 1, so 0 can stand for "not initialized".
  if (!pidInst || *pidInst != 0 || !pfnCallback)
    return DMLERR_INVALIDPARAMETER;
  Process& p = Proc();
  // Created with the first instance, shared by later ones and never closed, so DdeMessageFd stays
  // the same once valid.
  if (p.epollFd < 0)
    p.epollFd = epoll_create1(EPOLL_CLOEXEC);
  if (p.epollFd < 0)
    return DMLERR_SYS_ERROR;
  auto in = std::make_unique<Instance>();
  in->id = p.nextId++;
  in->callback = pfnCallback;
  *pidInst = in->id;
  p.instances.push_back(std::move(in));
  return DMLERR_NO_ERROR;
}

// Closes the instance's services and server-side conversations. Client conversations are not
// tracked here; their owner still has to call DdeDisconnect.
BOOL DdeUninitialize(DWORD idInst)
{
  Instance* in = FindInstance(idInst);
  if (!in)
    return 0;
  while (!in->endpoints.empty())
    RemoveEndpoint(*in, in->endpoints.back().get());
  std::erase_if(Proc().instances, [in](const std::unique_ptr<Instance>& p) { return p.get() == in; });
  return 1;
}

// Reading clears the error, whereas a successful call leaves an older one in place.
UINT DdeGetLastError(DWORD idInst)
{
  Instance* in = FindInstance(idInst);
  if (!in)
    return DMLERR_DLL_NOT_INITIALIZED;
  const UINT error = in->lastError;
  in->lastError = DMLERR_NO_ERROR;
  return error;
}

HSZ DdeCreateStringHandleA(DWORD idInst, const char* psz, int)
{
  if (!FindInstance(idInst) || !psz)
    return nullptr;
  return Intern(psz);
}

DWORD DdeQueryStringA(DWORD idInst, HSZ hsz, char* psz, DWORD cchMax, int)
{
  if (!FindInstance(idInst) || !hsz)
    return 0;
  // A null buffer asks for the length, without the terminator. Otherwise the text is cut to fit:
  // "Hola" with cchMax 3 stores "Ho" and returns 2.
  if (!psz)
    return DWORD(hsz->text.size());
  if (cchMax == 0)
    return 0;
  const std::size_t n = std::min<std::size_t>(hsz->text.size(), cchMax - 1);
  std::memcpy(psz, hsz->text.data(), n);
  psz[n] = '\0';
  return DWORD(n);
}

int DdeCmpStringHandles(HSZ hsz1, HSZ hsz2)
{
  if (hsz1 == hsz2)
    return 0;
  if (!hsz1)
    return -1;
  if (!hsz2)
    return 1;
  // Distinct atoms never differ by case alone, so equality is already settled by the pointer test
  // above.
  return strcasecmp(hsz1->text.c_str(), hsz2->text.c_str()) < 0 ? -1 : 1;
}

HDDEDATA DdeNameService(DWORD idInst, HSZ hsz1, HSZ, UINT afCmd)
{
  Instance* in = FindInstance(idInst);
  if (!in)
    return nullptr;
  auto registered = [&](HSZ name) {
    return std::find_if(in->endpoints.begin(), in->endpoints.end(), [name](const std::unique_ptr<Endpoint>& e) {
      return e->listening && (name == nullptr || e->service == name);
    });
  };
  if (afCmd & DNS_UNREGISTER) {
    // Looked up afresh each time because a removal invalidates the iterators. A null name matches
    // every listener; conversations already accepted are left open.
    for (auto it = registered(hsz1); it != in->endpoints.end(); it = registered(hsz1))
      RemoveEndpoint(*in, it->get());
    return Flag(1);
  }
  if (!(afCmd & DNS_REGISTER) || !hsz1)
    return Fail(*in, DMLERR_INVALIDPARAMETER);
  // Registering a name twice in one instance succeeds without a second socket.
  if (registered(hsz1) != in->endpoints.end())
    return Flag(1);

  sockaddr_un addr;
  socklen_t len;
  if (!ServiceAddress(hsz1, addr, len))
    return Fail(*in, DMLERR_INVALIDPARAMETER);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return Fail(*in, DMLERR_SYS_ERROR);
  // The bind fails while another socket holds the name, whether in this process or another.
  // Closing the socket frees an abstract name, so there is no file to remove.
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(fd, 16) != 0) {
    close(fd);
    return Fail(*in, DMLERR_SYS_ERROR);
  }
  return AddEndpoint(*in, fd, true, hsz1) ? Flag(1) : Fail(*in, DMLERR_SYS_ERROR);
}

HCONV DdeConnect(DWORD idInst, HSZ hszService, HSZ hszTopic, CONVCONTEXT*)
{
  Instance* in = ClientInstance(idInst);
  if (!in)
    return nullptr;
  sockaddr_un addr;
  socklen_t len;
  if (!hszService || !hszTopic || !ServiceAddress(hszService, addr, len)) {
    in->lastError = DMLERR_INVALIDPARAMETER;
    return nullptr;
  }
  auto conv = std::make_unique<HconvObject>();
  conv->instance = idInst;
  conv->fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (conv->fd < 0) {
    in->lastError = DMLERR_SYS_ERROR;
    return nullptr;
  }
  DdeFrame request;
  request.kind = DdeFrameKind::Connect;
  request.name1 = hszTopic->text;
  request.name2 = hszService->text;
  DdeFrame ack;
  // The connection only has to be queued by the kernel; the wait happens in Transact, which also
  // dispatches this process's own listener. Status 1 is the callback's acceptance.
  if (connect(conv->fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
      Transact(*conv, request, Clock::now() + std::chrono::milliseconds(kDdeConnectWait), ack) != Result::Done ||
      ack.format != 1) {
    close(conv->fd);
    in->lastError = DMLERR_NO_CONV_ESTABLISHED;
    return nullptr;
  }
  return conv.release();
}

BOOL DdeDisconnect(HCONV hConv)
{
  if (!hConv)
    return 0;
  close(hConv->fd);
  delete hConv;
  return 1;
}

HDDEDATA DdeClientTransaction(const unsigned char* pData, DWORD cbData, HCONV hConv, HSZ hszItem, UINT wFmt, UINT wType,
                              DWORD dwTimeout, DWORD* pdwResult)
{
  if (!hConv)
    return nullptr;
  Instance* in = ClientInstance(hConv->instance);
  if (!in)
    return nullptr;
  // Only synchronous pokes are supported; null data is accepted when its length is 0.
  if (wType != XTYP_POKE || dwTimeout == TIMEOUT_ASYNC || !hszItem || (!pData && cbData > 0))
    return Fail(*in, DMLERR_INVALIDPARAMETER);

  DdeFrame poke;
  poke.kind = DdeFrameKind::Poke;
  poke.format = wFmt;
  poke.name1 = hszItem->text;
  if (cbData > 0)
    poke.data.assign(pData, pData + cbData);
  DdeFrame ack;
  switch (Transact(*hConv, poke, Clock::now() + std::chrono::milliseconds(dwTimeout), ack)) {
    case Result::Timeout:
      // The server may still process a poke that timed out after being sent whole; its late ack is
      // skipped by the next transaction.
      return Fail(*in, DMLERR_POKEACKTIMEOUT);
    case Result::Failed:
      return Fail(*in, DMLERR_SERVER_DIED);
    case Result::Done:
      break;
  }
  // DDE_FACK wins over DDE_FBUSY, and `pdwResult` is written only on this path.
  if (ack.format & DDE_FACK) {
    if (pdwResult)
      *pdwResult = ack.format;
    return Flag(1);
  }
  return Fail(*in, (ack.format & DDE_FBUSY) ? DMLERR_BUSY : DMLERR_NOTPROCESSED);
}

BOOL DdePostAdvise(DWORD idInst, HSZ, HSZ)
{
  // No advise loops are offered, so there is nobody to notify.
  return FindInstance(idInst) ? 1 : 0;
}

HDDEDATA DdeCreateDataHandle(DWORD idInst, const unsigned char* pSrc, DWORD cb, DWORD cbOff, HSZ hszItem, UINT wFmt,
                             UINT)
{
  if (!FindInstance(idInst))
    return nullptr;
  auto* data = new HddedataObject;
  // The payload follows `cbOff` zero bytes: offset 4 and length 3 give 7 bytes, the first 4 zero.
  // Adding as size_t keeps the sum from wrapping at 32 bits.
  data->bytes.assign(std::size_t(cbOff) + cb, 0);
  if (pSrc && cb > 0)
    std::memcpy(data->bytes.data() + cbOff, pSrc, cb);
  data->item = hszItem;
  data->format = wFmt;
  return data;
}

DWORD DdeGetData(HDDEDATA hData, unsigned char* pDst, DWORD cbMax, DWORD cbOff)
{
  if (!hData || cbOff > hData->bytes.size())
    return 0;
  // Of 10 bytes with offset 4, 6 are available: a null destination returns 6, and cbMax 4 copies
  // 4.
  const std::size_t available = hData->bytes.size() - cbOff;
  if (!pDst)
    return DWORD(available);
  const std::size_t n = std::min<std::size_t>(available, cbMax);
  if (n > 0)
    std::memcpy(pDst, hData->bytes.data() + cbOff, n);
  return DWORD(n);
}

// Only for handles from DdeCreateDataHandle, each freed once.
BOOL DdeFreeDataHandle(HDDEDATA hData)
{
  if (!hData)
    return 0;
  delete hData;
  return 1;
}

int DdeMessageFd()
{
  return Proc().epollFd;
}

void DdeDispatchMessages()
{
  // Sockets left over after the cap stay ready in the epoll set, so DdeMessageFd remains readable
  // and the caller's loop comes back for them.
  for (int i = 0; i < kDispatchBatch && DispatchOne(); ++i) {
  }
}

}  // namespace platform
