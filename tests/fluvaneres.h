// Result blocks of the flow solver's result files in the end-to-end tests.
#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace e2e {

// Rows (node number, then its values) of the result block whose "Result"
// line starts at `at` of the text; none for npos.
inline std::vector<std::vector<double>> BlockRows(const std::string& text, std::size_t at)
{
  std::vector<std::vector<double>> rows;
  if (at == std::string::npos)
    return rows;
  std::istringstream in(text.substr(text.find("Values\n", at) + 7));
  for (std::string line; std::getline(in, line) && line != "End Values";) {
    std::istringstream values(line);
    std::vector<double> row;
    for (double x; values >> x;)
      row.push_back(x);
    rows.push_back(row);
  }
  return rows;
}

}  // namespace e2e
