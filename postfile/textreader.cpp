// Decoder of the text form of mesh and result files.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "postfile/binaryreader.h"
#include "postfile/readerlines.h"

namespace postfile {

namespace {

// The float nearest to value; beyond the float range its infinity, as the
// binary form stores such a value.
float ToFloat(double value)
{
  // The range is tested before the cast because converting a double outside the float range is
  // undefined. A NaN compares false here and passes through the cast as a NaN.
  if (std::fabs(value) > std::numeric_limits<float>::max())
    return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

std::vector<float> ToFloats(const std::vector<double>& values)
{
  std::vector<float> out(values.size());
  for (std::size_t i = 0; i < values.size(); ++i)
    out[i] = ToFloat(values[i]);
  return out;
}

// Run looks at header lines and calls the method for the keyword. A method that reads a block goes
// on through its End line, so the next line Run sees is a header again. The methods share the read
// position and line count, and append what they decode to out_.
class TextDecoder : public PostDecoder {
 public:
  explicit TextDecoder(std::string_view text) : text_(text) {}

  // Call it once per decoder: it reads from the shared position to the end of the text and then
  // moves the result out.
  BinaryPostData Run()
  {
    std::string line;
    while (NextLine(line)) {
      if (IsBlank(line))
        continue;
      const std::vector<std::string> words = Words(line);
      const std::string& key = words[0];
      // The title counts only on the very first line; after a blank line, or further down, it ends
      // in Fail. Only its opening is compared, so a version may follow.
      if (line_number_ == 1 && line.starts_with("Vistrel Post Results File"))
        continue;
      if (SameWord(key, "MESH"))
        Mesh(line);
      else if (SameWord(key, "Coordinates"))
        Coordinates();
      else if (SameWord(key, "Elements"))
        Elements();
      else if (SameWord(key, "GaussPoints"))
        GaussPoints(words);
      else if (SameWord(key, "ResultRangesTable"))
        RangesTable(words);
      else if (SameWord(key, "Result"))
        Result(line);
      else
        Fail("unexpected line \"" + line + "\"");
    }
    return std::move(out_);
  }

 private:
  // Names the line read last, which is the faulty one while a block is being decoded. At the end
  // of the text the count stands still, so the last existing line is named.
  [[noreturn]] void Fail(const std::string& what) const override
  {
    throw std::runtime_error("text result file: " + what + " at line " + std::to_string(line_number_));
  }

  // The next line without its line end (LF or CR-LF); false at the end.
  bool NextLine(std::string& line)
  {
    // The position can be one past the size, when the last line has no line end. With a line end,
    // "a\n" leaves it at 2, the size, so no extra empty line follows.
    if (pos_ >= text_.size())
      return false;
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos)
      end = text_.size();
    line.assign(text_.substr(pos_, end - pos_));
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    pos_ = end + 1;
    ++line_number_;
    return true;
  }

  // For lines inside a block, where the text may not end before the End line; Run calls NextLine
  // itself because ending between blocks is normal.
  std::string Line()
  {
    std::string line;
    if (!NextLine(line))
      Fail("unexpected end of the file");
    return line;
  }

  static bool IsBlank(const std::string& line) { return line.find_first_not_of(" \t") == std::string::npos; }

  // True when the line opens with "End" (the end of the block being read).
  static bool IsEnd(const std::string& line)
  {
    // Only the first word is compared, so "End Values" would close an Elements block too.
    const std::vector<std::string> words = Words(line);
    return !words.empty() && SameWord(words[0], "End");
  }

  // The numbers of a row, all of them; a word that is no number fails.
  std::vector<double> Numbers(const char* text)
  {
    std::vector<double> numbers;
    for (;;) {
      while (*text == ' ' || *text == '\t')
        ++text;
      if (*text == '\0')
        return numbers;
      char* end = nullptr;
      const double value = std::strtod(text, &end);
      // The number must reach up to a blank or the end of the row, so "2x" fails instead of being
      // read as 2. The message quotes the row from the bad word on.
      if (end == text || (*end != '\0' && *end != ' ' && *end != '\t'))
        Fail("bad number \"" + std::string(text) + "\"");
      numbers.push_back(value);
      text = end;
    }
  }

  // An entity or node number: a whole number of int32_t range.
  int32_t Whole(double value)
  {
    // The comparison is negated so that a NaN fails as well, and it comes before the cast, which
    // is undefined outside the range. 2.5 fails by its floor, 2.
    if (!(value >= INT32_MIN && value <= INT32_MAX) || value != std::floor(value))
      Fail("bad entity number");
    return static_cast<int32_t>(value);
  }

  // Rows "node x y [z]" up to "end coordinates".
  void Coordinates()
  {
    BinaryMesh& mesh = LastMesh();
    for (std::string line = Line(); !IsEnd(line); line = Line()) {
      if (IsBlank(line))
        continue;
      const std::vector<double> numbers = Numbers(line.c_str());
      if (numbers.size() < 3 || numbers.size() > 4)
        Fail("coordinates row without 2 or 3 coordinates");
      // The values start at zero, so a row with two coordinates gets z = 0: "2 0.2 0.5" becomes
      // entity 2 at (0.2, 0.5, 0).
      BinaryRow row{Whole(numbers[0]), {0.0f, 0.0f, 0.0f}};
      for (std::size_t i = 1; i < numbers.size(); ++i)
        row.values[i - 1] = ToFloat(numbers[i]);
      mesh.coordinates.push_back(std::move(row));
    }
  }

  // Rows "element nodes... [material]" up to "end elements".
  void Elements()
  {
    BinaryMesh& mesh = LastMesh();
    const auto nnode = static_cast<std::size_t>(mesh.nnode);
    for (std::string line = Line(); !IsEnd(line); line = Line()) {
      if (IsBlank(line))
        continue;
      const std::vector<double> numbers = Numbers(line.c_str());
      // The count alone tells whether a material is present: with 2 nodes, "1 1 2 4" has nnode + 2
      // numbers, so 4 is the material; with 3 nodes the same row has none and gets material 1.
      if (numbers.size() != nnode + 1 && numbers.size() != nnode + 2)
        Fail("element row without " + std::to_string(nnode) + " nodes");
      BinaryElement element;
      element.number = Whole(numbers[0]);
      for (std::size_t i = 1; i <= nnode; ++i)
        element.nodes.push_back(Whole(numbers[i]));
      element.material = numbers.size() == nnode + 2 ? Whole(numbers.back()) : 1;
      mesh.elements.push_back(std::move(element));
    }
  }

  void GaussPoints(const std::vector<std::string>& words)
  {
    BinaryGaussSet set;
    if (words.size() < 4 || !SameWord(words[2], "ElemType"))
      Fail("bad GaussPoints line");
    set.name = words[1];
    set.element_type = words[3];
    for (std::string line = Line(); !IsEnd(line); line = Line()) {
      const std::vector<std::string> parts = Words(line);
      // The two labels are matched exactly and from the first column, unlike the keywords compared
      // by word.
      if (line.starts_with("Number Of Gauss Points:")) {
        // Text without a number after the colon gives 0 here, which the check after the loop
        // refuses.
        set.npoints = Whole(std::strtod(line.c_str() + line.find(':') + 1, nullptr));
      } else if (line.starts_with("Natural Coordinates:")) {
        set.internal = parts.size() > 2 && SameWord(parts[2], "Internal");
      } else if (!parts.empty() && SameWord(parts[0], "Nodes")) {
        continue;
      } else if (!set.internal && !IsBlank(line)) {
        const std::vector<double> numbers = Numbers(line.c_str());
        if (numbers.size() != static_cast<std::size_t>(NaturalDimension(set.element_type)))
          Fail("bad natural coordinates of a Gauss point");
        set.points.push_back(ToFloats(numbers));
      } else if (!IsBlank(line)) {
        Fail("unexpected line \"" + line + "\" in GaussPoints");
      }
    }
    if (set.npoints < 1)
      Fail("bad number of Gauss points");
    // Checked after the loop, since the point count and the points come on separate lines.
    if (!set.internal && set.points.size() != static_cast<std::size_t>(set.npoints))
      Fail("given Gauss points other than their number");
    out_.gauss_sets.push_back(std::move(set));
  }

  void RangesTable(const std::vector<std::string>& words)
  {
    BinaryRangesTable table;
    if (words.size() < 2)
      Fail("ranges table without a name");
    table.name = words[1];
    // Lines are kept as they stand, blank ones included, up to the End line.
    for (std::string range = Line(); !IsEnd(range); range = Line())
      table.ranges.push_back(range);
    out_.ranges_tables.push_back(std::move(table));
  }

  // Header lines up to "Values": the ranges table and the component names.
  void ResultHeader(BinaryResult& result)
  {
    // The loop is left only through "Values" or Fail. The other header lines may come in either
    // order; a blank line fails.
    for (std::string line = Line();; line = Line()) {
      const std::vector<std::string> parts = Words(line);
      if (parts.size() == 1 && SameWord(parts[0], "Values"))
        return;
      if (parts.size() == 2 && SameWord(parts[0], "ResultRangesTable"))
        result.ranges_table = parts[1];
      else if (!parts.empty() && SameWord(parts[0], "ComponentNames"))
        result.component_names.assign(parts.begin() + 1, parts.end());
      else
        Fail("unexpected line \"" + line + "\" before the values");
    }
  }

  void Result(const std::string& line)
  {
    BinaryResult result;
    result.line = line;
    if (const std::string fault = ParseResultLine(line, result); !fault.empty())
      Fail(fault);
    const auto per_row = static_cast<std::size_t>(ValuesPerRow(result.type));
    const bool vector = result.type == "Vector";
    // The Gauss-point set must have been read before the result that names it, as its point count
    // decides how many rows each entity takes.
    const int32_t rows_per_entity = result.gauss_set.empty() ? 1 : PointsOf(result.gauss_set);
    ResultHeader(result);
    // Starting as if an entity had just been completed makes the first row open a new one, and
    // lets a result without rows pass the final check.
    int32_t rows_of_entity = rows_per_entity;
    for (std::string row = Line(); !IsEnd(row); row = Line()) {
      const bool continued = row.starts_with(' ') || row.starts_with('\t');
      std::vector<double> numbers = Numbers(row.c_str());
      if (numbers.empty())
        Fail("empty value row");
      // A continuation row is due exactly while the entity is incomplete. With 2 points, "1 5"
      // then "2 6" fails at count 1 as too few, and a third row " 7" after "1 5", " 6" fails at
      // count 2 as too many.
      if (continued == (rows_of_entity == rows_per_entity))
        Fail(continued ? "more rows than Gauss points" : "fewer rows than Gauss points");
      // There is a previous row to take the entity from, because the check above refuses a
      // continuation as the first row.
      const int32_t entity = continued ? result.rows.back().entity : Whole(numbers.front());
      if (!continued)
        numbers.erase(numbers.begin());
      rows_of_entity = continued ? rows_of_entity + 1 : 1;
      // A vector given by its components alone gets its length as fourth value, computed in
      // double: 3, 4, 0 becomes 3, 4, 0, 5.
      if (vector && numbers.size() == 3)
        numbers.push_back(std::sqrt(numbers[0] * numbers[0] + numbers[1] * numbers[1] + numbers[2] * numbers[2]));
      if (numbers.size() != per_row)
        Fail("row without " + std::to_string(per_row) + " values");
      result.rows.push_back(BinaryRow{entity, ToFloats(numbers)});
    }
    // The check in the loop runs only when another row follows, so the last entity is checked
    // here.
    if (rows_of_entity != rows_per_entity)
      Fail("fewer rows than Gauss points");
    out_.results.push_back(std::move(result));
  }

  // A view, not a copy: the caller's text must outlive the decoder.
  std::string_view text_;
  std::size_t pos_ = 0;
  int line_number_ = 0;
};

}  // namespace

BinaryPostData DecodeTextPost(std::string_view text)
{
  return TextDecoder(text).Run();
}

}  // namespace postfile
