/*
 * Carries the coupling calls over one of two transports, TCP or DDE, picked by the initialisation
 * that was called. A single process-wide state holds the Tcl interpreter, the TCP connection, the
 * choice of transport and the last header received. Receiving takes two calls in order: the header
 * first, whose count is kept, then the values, which are read by that count and confirmed to the
 * sender.
 */
#include "coupling/coupling.h"

#include <tcl.h>

#include "coupling/couplingheader.h"
#include "coupling/ddetransport.h"
#include "coupling/tcptransport.h"

namespace {

using fluvane::CouplingError;

// One connection per process.
struct CouplingState {
  Tcl_Interp* interp = nullptr;
  fluvane::TcpTransport tcp;
  // Set by InitCouplingLibraryDDE before the outcome is known; from then on every call goes to
  // DDE, and after a failed start Connected() asks DdeInitialised().
  bool dde = false;
  // Its count says how many values the next retrieval reads.
  fluvane::CouplingHeader kept;
};

CouplingState& State()
{
  static CouplingState state;
  return state;
}

void CreateInterp()
{
  CouplingState& s = State();
  if (s.interp)
    return;
  // Tcl requires this call before the first interpreter is created.
  Tcl_FindExecutable(nullptr);
  s.interp = Tcl_CreateInterp();
}

bool Connected()
{
  const CouplingState& s = State();
  return s.dde ? fluvane::DdeInitialised() : s.tcp.Open();
}

}  // namespace

int InitCouplingLibrary(int port, int timeout, char* error)
{
  CreateInterp();
  return State().tcp.Connect(State().interp, port, timeout, error);
}

int InitCouplingLibraryDDE(int index, int side, int timeout, char* error)
{
  State().dde = true;
  CreateInterp();
  return fluvane::DdeInit(index, side, timeout, error);
}

int SendCouplingData(int kind, double value, int count, const double* values, char* error)
{
  CouplingState& s = State();
  if (!Connected())
    return CouplingError(error, "Library not init when trying to send data");
  if (!fluvane::CouplingCountInRange(count))
    return CouplingError(error, "Failed to write header data. Wrong count=%d", count);
  // A null pointer is accepted for a message without values, count = 0.
  if (count > 0 && !values)
    return CouplingError(error, "Failed to write data");
  const fluvane::CouplingHeader header{kind, value, count};
  return s.dde ? fluvane::DdeSend(header, values, error) : s.tcp.Send(header, values, error);
}

int RetrieveCouplingHeader(int* kind, double* value, int* count, char* error)
{
  CouplingState& s = State();
  if (!Connected())
    return CouplingError(error, "Library not init when trying to retrieve h data");
  fluvane::CouplingHeader header;
  if ((s.dde ? fluvane::DdeReceiveHeader(header, error) : s.tcp.ReceiveHeader(header, error)) != 0)
    return -1;
  if (!fluvane::CouplingCountInRange(header.count))
    return CouplingError(error, "Failed to read header data. Wrong count=%d", header.count);
  // Reached only when every check has passed, so a refused header leaves both the kept one and the
  // caller's variables untouched.
  s.kept = header;
  *kind = header.kind;
  *value = header.value;
  *count = header.count;
  return 0;
}

namespace {

// Receives the values of the kept header through receive (count, error)
// and confirms them to the sender.
template <class Receive>
int ReceiveAndConfirm(Receive receive, char* error)
{
  CouplingState& s = State();
  if (!Connected())
    return CouplingError(error, "Library not init when trying to retrieve data");
  // On failure nothing is confirmed and the kept count stays as it was.
  if (receive(s.kept.count, error) != 0)
    return -1;
  // The confirmation is the received header with count 0: {7, 7.5, 2} goes back as {7, 7.5, 0}.
  s.kept.count = 0;
  return s.dde ? fluvane::DdeConfirm(s.kept, error) : s.tcp.Confirm(s.kept, error);
}

}  // namespace

int RetrieveCouplingData(double* data, char* error)
{
  // The destination must have room for the count given by the last header; its size cannot be
  // checked here.
  return ReceiveAndConfirm(
      [data](int count, char* e) {
        CouplingState& s = State();
        return s.dde ? fluvane::DdeReceiveData(count, data, e) : s.tcp.ReceiveData(count, data, e);
      },
      error);
}

namespace fluvane {

int RetrieveCouplingValues(std::vector<double>& values, char* error)
{
  return ReceiveAndConfirm(
      [&values](int count, char* e) {
        CouplingState& s = State();
        return s.dde ? DdeReceiveValues(count, values, e) : s.tcp.ReceiveValues(count, values, e);
      },
      error);
}

}  // namespace fluvane
