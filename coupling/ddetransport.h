#pragma once
// The DDE transport of the coupling library. Each side serves pokes under
// its own service name and pokes its messages into the partner's service;
// arrivals queue in order until a retrieve or a send's confirmation takes
// them. Waits run the Tcl event loop, which dispatches the DDE messages.

#include <cstdint>
#include <string>
#include <vector>

#include "coupling/couplingheader.h"
#include "platform/dde/ddeml.h"

namespace fluvane {

// Side 0 serves "VOZUDODE<index>" and pokes "VARIZORE<index>"; any other
// side the reverse.
std::string DdeOwnService(int index, int side);
std::string DdePartnerService(int index, int side);

bool DdeInitialised();
int DdeInit(int index, int side, int timeout, char* error);
int DdeSend(const CouplingHeader& header, const double* values, char* error);
int DdeReceiveHeader(CouplingHeader& header, char* error);
int DdeReceiveData(std::int32_t count, double* values, char* error);
// DdeReceiveData into `values`, sized only once the arrived message is
// known to hold the count.
int DdeReceiveValues(std::int32_t count, std::vector<double>& values, char* error);
int DdeConfirm(const CouplingHeader& kept, char* error);

// The callback the DDE instance registers.
platform::HDDEDATA DdeCouplingCallback(platform::UINT type, platform::UINT format, platform::HCONV conv,
                                       platform::HSZ hsz1, platform::HSZ hsz2, platform::HDDEDATA data,
                                       platform::ULONG_PTR data1, platform::ULONG_PTR data2);

}  // namespace fluvane
