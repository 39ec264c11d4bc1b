#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace strakon {

// The nodes whose results the input asks for in the detailed results file,
// with the name given to each, in input order.
class DetailedResultsNodes {
 public:
  // Reads one detailed_results block: lines of a node number and a name
  // ("#" starts a comment), up to the first line that does not start with a
  // number, then up to a word containing "end". Its nodes are appended.
  void Read(std::istream& is);

  std::vector<int32_t> Ids;
  std::vector<std::string> Names;
};

}  // namespace strakon
