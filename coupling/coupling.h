#pragma once
// The coupling library: two programs exchange blocks of doubles, each message
// a header {kind, value, count} and count values, confirmed by the receiver.
// Every function returns 0 on success or -1 with a text of at most 255
// characters in `error` (a buffer of kCouplingErrorSize, or null for none).
// The five functions keep their C names so that peers can call them.

#include <vector>

#include "coupling/couplingerror.h"

#define COUPLING_EXPORT extern "C" __attribute__((visibility("default")))

COUPLING_EXPORT int InitCouplingLibrary(int port, int timeout, char* error);
COUPLING_EXPORT int InitCouplingLibraryDDE(int index, int side, int timeout, char* error);
COUPLING_EXPORT int RetrieveCouplingData(double* data, char* error);
// Refuses a count below 0 or above kCouplingMaxCount; the count given back
// is what the following RetrieveCouplingData writes into its destination.
COUPLING_EXPORT int RetrieveCouplingHeader(int* kind, double* value, int* count, char* error);
COUPLING_EXPORT int SendCouplingData(int kind, double value, int count, const double* values, char* error);

#undef COUPLING_EXPORT

namespace fluvane {

// RetrieveCouplingData into `values`, sized to the count of the header just
// retrieved.
int RetrieveCouplingValues(std::vector<double>& values, char* error);

}  // namespace fluvane
