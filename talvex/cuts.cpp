/*
 * Turns the text of a wave-cut file or of the particulars file into numbers and refuses text that
 * departs from the layout. Both parsers split the text into views with Lines and pass each field
 * through Number, so they share one idea of a valid number. ParseCut reports the first unsuitable
 * line by its 1-based number, while ParseParticulars just returns nothing. The results own their
 * data, so the text may go once a parser has returned.
 */
#include "talvex/cuts.h"

#include <charconv>
#include <algorithm>
#include <cmath>

namespace talvex {

namespace {

// The workbook holds at most 1048576 rows; stations start in row 7.
constexpr std::size_t kMaxStations = 1048576 - 6;

// Lines without their ends; a CR before the LF is dropped.
std::vector<std::string_view> Lines(std::string_view text)
{
  // Text that ends in a line feed gives a last empty line, and empty text gives one empty line, so
  // the result is never empty.
  std::vector<std::string_view> lines;
  for (;;) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos)
      return lines;
    text.remove_prefix(end + 1);
  }
}

std::string_view Trim(std::string_view s)
{
  const std::size_t first = s.find_first_not_of(" \t");
  if (first == std::string_view::npos)
    return {};
  return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// A finite number filling the whole field.
std::optional<double> Number(std::string_view field)
{
  field = Trim(field);
  double value = 0.0;
  // from_chars skips no blanks, hence the trim before it. It does accept "nan" and "inf", which
  // the finite check then refuses, and the end check refuses "1x".
  const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
  if (field.empty() || ec != std::errc() || end != field.data() + field.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

// Four tab-separated numbers, the last optionally followed by its tab.
std::optional<std::array<double, 4>> Station(std::string_view line)
{
  if (!line.empty() && line.back() == '\t')
    line.remove_suffix(1);
  std::array<double, 4> values{};
  for (std::size_t k = 0; k < values.size(); ++k) {
    const std::size_t tab = line.find('\t');
    // A tab must follow each of the first three fields and none may follow the fourth, so both
    // three and five numbers fail here.
    if ((tab == std::string_view::npos) != (k + 1 == values.size()))
      return std::nullopt;
    const auto value = Number(line.substr(0, tab));
    if (!value)
      return std::nullopt;
    values[k] = *value;
    line.remove_prefix(tab == std::string_view::npos ? line.size() : tab + 1);
  }
  return values;
}

bool IsDashLine(std::string_view line)
{
  return !line.empty() && line.find_first_not_of('-') == std::string_view::npos;
}

}  // namespace

CutReading ParseCut(std::string_view text)
{
  std::vector<std::string_view> lines = Lines(text);
  // Blank lines at the end are dropped, but never the three header lines, the last of which is
  // itself empty.
  while (lines.size() > 3 && lines.back().empty())
    lines.pop_back();
  CutReading reading;
  for (std::size_t i = 0; i < 3; ++i) {
    const bool fits = i < lines.size() && (i == 1 ? IsDashLine(lines[i]) : lines[i].empty());
    if (!fits) {
      reading.badLine = static_cast<int>(i + 1);
      return reading;
    }
  }
  if (lines.size() == 3 || lines.size() - 3 > kMaxStations) {
    // With no station this gives 3 + 1 = 4, the line where the first was due; with too many it
    // gives the first line beyond the limit.
    reading.badLine = static_cast<int>(std::min(lines.size(), kMaxStations + 3) + 1);
    return reading;
  }
  reading.cut.dashLine = lines[1];
  reading.cut.stations.reserve(lines.size() - 3);
  for (std::size_t i = 3; i < lines.size(); ++i) {
    const auto station = Station(lines[i]);
    if (!station) {
      reading.badLine = static_cast<int>(i + 1);
      // A refused file leaves no partial list of stations behind.
      reading.cut.stations.clear();
      return reading;
    }
    reading.cut.stations.push_back(*station);
  }
  return reading;
}

std::optional<Particulars> ParseParticulars(std::string_view text)
{
  // The value column starts after the 19th character.
  constexpr std::size_t kValueColumn = 19;
  const std::vector<std::string_view> lines = Lines(text);
  std::array<double, 2> values{};
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The line must be longer than the column offset, so that the field has at least one
    // character.
    if (lines.size() <= i || lines[i].size() <= kValueColumn)
      return std::nullopt;
    const auto value = Number(lines[i].substr(kValueColumn));
    if (!value)
      return std::nullopt;
    values[i] = *value;
  }
  if (!(values[0] > 0.0))
    return std::nullopt;
  return Particulars{values[0], values[1]};
}

}  // namespace talvex
