#pragma once
// The TCP transport of the coupling library: one channel to the peer on the
// loopback address, opened through Tcl.

#include <tcl.h>

#include <cstdint>
#include <vector>

#include "coupling/couplingheader.h"

namespace fluvane {

class TcpTransport {
 public:
  bool Open() const { return channel_ != nullptr; }
  // Listens on the port and waits up to `timeout` ms for the peer, or
  // connects to the peer already listening there; then exchanges the check
  // block (again on every call).
  int Connect(Tcl_Interp* interp, int port, int timeout, char* error);
  // Header and values, then waits for the peer's confirmation.
  int Send(const CouplingHeader& header, const double* values, char* error);
  int ReceiveHeader(CouplingHeader& header, char* error);
  int ReceiveData(std::int32_t count, double* values, char* error);
  // ReceiveData into `values`, which grows as the values arrive: the memory
  // follows what the peer sends, not the count its header announces.
  int ReceiveValues(std::int32_t count, std::vector<double>& values, char* error);
  // Echoes the kept header (count 0) back to the sender.
  int Confirm(const CouplingHeader& kept, char* error);

 private:
  static void Accept(ClientData data, Tcl_Channel channel, char* host, int port);
  static void TimeOut(ClientData data);
  int OpenChannel(int port, int timeout, char* error);
  int Check(char* error);
  bool Write(const unsigned char* bytes, std::size_t size);
  bool Read(unsigned char* bytes, std::size_t size);

  Tcl_Interp* interp_ = nullptr;
  Tcl_Channel channel_ = nullptr;
  bool timedOut_ = false;
};

}  // namespace fluvane
