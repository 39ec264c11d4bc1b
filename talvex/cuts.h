#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvex {

// One longitudinal wave cut as ondrix writes it: an empty line, the dash line,
// an empty line, then per station its number, x, y and elevation, each
// followed by a tab.
struct Cut {
  std::string dashLine;
  std::vector<std::array<double, 4>> stations;
};

// The cut, or the number of the first line that does not fit the layout.
struct CutReading {
  Cut cut;
  int badLine = 0;
};

CutReading ParseCut(std::string_view text);

// Length and beam of the hull, the numbers from the 20th character of the
// first two lines of the particulars file; none unless both are numbers and
// the length is above 0.
struct Particulars {
  double length = 0.0;
  double beam = 0.0;
};

std::optional<Particulars> ParseParticulars(std::string_view text);

}  // namespace talvex
