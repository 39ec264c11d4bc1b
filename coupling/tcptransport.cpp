/*
 * Sets up a TCP link between two processes on one machine and passes messages over it, a header
 * followed by its values. Connect picks the role by trying to listen: the end that gets the port
 * waits for its peer, and an end that cannot listen connects as client. After the check exchange,
 * one side calls Send while the other calls ReceiveHeader, then ReceiveData or ReceiveValues with
 * the announced count, then Confirm, which releases the sender. The methods share one byte stream
 * in channel_, so a skipped or repeated step shifts whatever is read next.
 */
#include "coupling/tcptransport.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "coupling/couplingerror.h"

namespace fluvane {

namespace {

// Both ends stay on the loopback address.
constexpr const char* kLoopback = "127.0.0.1";

}  // namespace

// Runs inside the event loop of OpenChannel. The first loopback peer fills channel_ and so ends
// the wait; a later or foreign connection is closed here because no one else holds it.
void TcpTransport::Accept(ClientData data, Tcl_Channel channel, char* host, int)
{
  auto* self = static_cast<TcpTransport*>(data);
  if (!self->channel_ && std::strcmp(host, kLoopback) == 0)
    self->channel_ = channel;
  else
    Tcl_Close(nullptr, channel);
}

void TcpTransport::TimeOut(ClientData data)
{
  static_cast<TcpTransport*>(data)->timedOut_ = true;
}

int TcpTransport::Connect(Tcl_Interp* interp, int port, int timeout, char* error)
{
  interp_ = interp;
  // A channel that is already open is kept, so a repeated call runs just the check.
  if (!channel_ && OpenChannel(port, timeout, error) != 0)
    return -1;
  if (Check(error) == 0)
    return 0;
  // A failed initialisation leaves the library without a connection.
  Tcl_Close(nullptr, channel_);
  // Open() tests this pointer, and null lets the next Connect open a new channel.
  channel_ = nullptr;
  return -1;
}

int TcpTransport::OpenChannel(int port, int timeout, char* error)
{
  Tcl_ResetResult(interp_);
  // Listening fails when the port is already taken, and that failure selects the client branch.
  Tcl_Channel server = Tcl_OpenTcpServer(interp_, port, kLoopback, Accept, this);
  if (server) {
    // An earlier wait may have left the flag set, which would end this one at once.
    timedOut_ = false;
    // The timer event also wakes Tcl_DoOneEvent, which could otherwise block without end when no
    // peer comes.
    Tcl_TimerToken timer = Tcl_CreateTimerHandler(timeout, TimeOut, this);
    while (!timedOut_ && !channel_)
      Tcl_DoOneEvent(TCL_ALL_EVENTS);
    // If the peer came first the timer is still pending, and would later call TimeOut on an object
    // that may be gone.
    Tcl_DeleteTimerHandler(timer);
    // With the port free again, a later caller cannot join this pair.
    Tcl_Close(nullptr, server);
    if (!channel_)
      return CouplingError(error, "Failed as server, timeout (%s)", Tcl_GetStringResult(interp_));
  } else {
    channel_ = Tcl_OpenTcpClient(interp_, port, kLoopback, nullptr, 0, 0);
    if (!channel_)
      return CouplingError(error, "Failed as client (%s)", Tcl_GetStringResult(interp_));
  }
  // Binary mode keeps Tcl from translating line ends or encodings, which would alter the encoded
  // numbers.
  Tcl_SetChannelOption(interp_, channel_, "-translation", "binary");
  Tcl_SetChannelOption(interp_, channel_, "-buffersize", "1048576");
  // No Nagle delay: every message ends in a short segment that the peer
  // must see before it answers.
  ClientData handle = nullptr;
  if (Tcl_GetChannelHandle(channel_, TCL_WRITABLE, &handle) == TCL_OK) {
    const int on = 1;
    setsockopt(int(reinterpret_cast<std::intptr_t>(handle)), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  return 0;
}

// Both ends write before they read, so neither waits for the other to begin. The flush matters: a
// block left in the channel buffer would keep both sides waiting in Read.
int TcpTransport::Check(char* error)
{
  unsigned char block[kCouplingHeaderSize];
  EncodeCouplingHeader(CouplingHeader{}, block);
  if (!Write(block, sizeof block))
    return CouplingError(error, "Failed to write check data");
  if (Tcl_Flush(channel_) != TCL_OK)
    return CouplingError(error, "Failed to flush check data");
  if (!Read(block, sizeof block))
    return CouplingError(error, "Failed to read check data");
  if (!IsCouplingCheckBlock(block))
    return CouplingError(error, "Failed to read check data. It is corrupted");
  return 0;
}

int TcpTransport::Send(const CouplingHeader& header, const double* values, char* error)
{
  unsigned char head[kCouplingHeaderSize];
  EncodeCouplingHeader(header, head);
  if (!Write(head, sizeof head))
    return CouplingError(error, "Failed to write header data");
  // A value takes 8 bytes on the wire. The count must not be negative, as the cast would turn it
  // into a huge size; with 0 the header travels alone.
  std::vector<unsigned char> bytes(8 * std::size_t(header.count));
  EncodeCouplingValues(values, std::size_t(header.count), bytes.data());
  if (!Write(bytes.data(), bytes.size()))
    return CouplingError(error, "Failed to write data");
  if (Tcl_Flush(channel_) != TCL_OK)
    return CouplingError(error, "Failed to flush data");
  if (!Read(head, sizeof head))
    return CouplingError(error, "Failed to read confirm data");
  return 0;
}

int TcpTransport::ReceiveHeader(CouplingHeader& header, char* error)
{
  unsigned char head[kCouplingHeaderSize];
  if (!Read(head, sizeof head))
    return CouplingError(error, "Failed to read header data");
  header = DecodeCouplingHeader(head);
  return 0;
}

// The values are read straight into the destination and decoded in place.
int TcpTransport::ReceiveData(std::int32_t count, double* values, char* error)
{
  auto* bytes = reinterpret_cast<unsigned char*>(values);
  if (!Read(bytes, 8 * std::size_t(count)))
    return CouplingError(error, "Failed to read data");
  DecodeCouplingValues(bytes, std::size_t(count), values);
  return 0;
}

int TcpTransport::ReceiveValues(std::int32_t count, std::vector<double>& values, char* error)
{
  // A chunk is 65536 values or 524288 bytes. A count of 150000 arrives as 65536, 65536 and 18928
  // values. If a read fails, the vector keeps its size so far, including the incomplete chunk.
  constexpr std::size_t kChunk = std::size_t(1) << 16;  // values per read
  const auto total = std::size_t(count);
  values.clear();
  for (std::size_t done = 0; done < total;) {
    const std::size_t n = std::min(kChunk, total - done);
    values.resize(done + n);
    if (ReceiveData(std::int32_t(n), values.data() + done, error) != 0)
      return -1;
    done += n;
  }
  return 0;
}

int TcpTransport::Confirm(const CouplingHeader& kept, char* error)
{
  unsigned char head[kCouplingHeaderSize];
  EncodeCouplingHeader(kept, head);
  if (!Write(head, sizeof head))
    return CouplingError(error, "Failed to write after read data");
  if (Tcl_Flush(channel_) != TCL_OK)
    return CouplingError(error, "Failed to flush after read data");
  return 0;
}

// Sizes stay below 2^31: counts are bounded by kCouplingMaxCount.
bool TcpTransport::Write(const unsigned char* bytes, std::size_t size)
{
  return size == 0 || Tcl_Write(channel_, reinterpret_cast<const char*>(bytes), int(size)) == int(size);
}

bool TcpTransport::Read(unsigned char* bytes, std::size_t size)
{
  // On a blocking channel Tcl_Read waits for the full size, so a smaller result means end of
  // stream or an error.
  return size == 0 || Tcl_Read(channel_, reinterpret_cast<char*>(bytes), int(size)) == int(size);
}

}  // namespace fluvane
