#pragma once

#include <string>
#include <vector>

namespace fluvane {

class FluidFunction;
struct RunState;

// The coupling functions of a domain or a body: abscissa, value, condition.
struct CouplingFunctions {
  FluidFunction* x;
  FluidFunction* value;
  FluidFunction* condition;
  bool Complete() const { return x && value && condition; }
};

// The progress and failure texts of one sender.
struct CouplingTexts {
  std::string sending;  // before the table is built
  std::string failure;  // before the library's text
  std::string sent;     // after both messages
};

// The table of the nodes (local numbers, in this order) whose condition is
// non-zero, sorted by ascending abscissa, as two kind-5 messages: the
// abscissae, then the values. Nothing without all three functions, nor with
// a constant condition of 0.
void SendCouplingTable(const CouplingFunctions& functions, const std::vector<int>& nodes, const CouplingTexts& texts,
                       const RunState& run);

// Where the answers of the coupling peer come from: the coupling library,
// unless a test or a fuzzer stands in.
class CouplingReceiver {
 public:
  virtual ~CouplingReceiver() = default;
  virtual int Header(int& kind, double& value, int& count, char* error);
  virtual int Data(std::vector<double>& values, char* error);
};

// Korvi's two answers to a solid of n geometry nodes: heat fluxes (kind 3),
// then coordinates (kind 4), of one count between 0 and n each. Kind and
// count are checked before any data are read; every fault is fatal.
void RetrieveKorviAnswers(int n, CouplingReceiver& receiver);

}  // namespace fluvane
