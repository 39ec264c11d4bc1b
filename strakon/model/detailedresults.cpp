#include "strakon/model/detailedresults.h"

#include "strakon/model/inputwords.h"

namespace strakon {

void DetailedResultsNodes::Read(std::istream& is)
{
  for (;;) {
    SkipSeparators(is);
    int32_t number = 0;
    if (!ReadEntityNumber(is, "node", number))
      break;
    // The name is the first word of the rest of the line (empty without one).
    std::string rest;
    ReadLine(is, rest);
    const std::size_t start = rest.find_first_not_of(" \t");
    const std::size_t end = start == std::string::npos ? start : rest.find_first_of(" \t", start);
    Ids.push_back(number);
    Names.push_back(start == std::string::npos ? std::string() : rest.substr(start, end - start));
  }
  is.clear();
  SkipToEndOfBlock(is);
}

}  // namespace strakon
