/*
 * Splits block lines into words and fills the decoded structures from them. Mesh values are found
 * by keyword, result fields by position. The decoder part collects meshes in out_ and looks up
 * there what later blocks refer to, so a mesh or Gauss-point set has to be decoded before its
 * users.
 */
#include "postfile/readerlines.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <utility>

namespace postfile {

// The line A "b c" "" gives three words: A, b c and an empty one, which keeps the later positions
// right. A quote that is never closed runs to the end of the line.
std::vector<std::string> Words(std::string_view line)
{
  constexpr std::string_view kBlanks = " \t";
  std::vector<std::string> words;
  std::size_t at = 0;
  while ((at = line.find_first_not_of(kBlanks, at)) != std::string_view::npos) {
    const bool quoted = line[at] == '"';
    const std::size_t begin = quoted ? at + 1 : at;
    std::size_t end = quoted ? line.find('"', begin) : line.find_first_of(kBlanks, begin);
    if (end == std::string_view::npos)
      end = line.size();
    words.emplace_back(line.substr(begin, end - begin));
    // Steps over the closing quote, which would otherwise open a new word.
    at = quoted && end < line.size() ? end + 1 : end;
  }
  return words;
}

bool SameWord(std::string_view a, std::string_view b)
{
  if (a.size() != b.size())
    return false;
  // tolower is undefined for negative values, hence the casts to unsigned char.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

int ValuesPerRow(std::string_view type)
{
  if (type == "Scalar")
    return 1;
  if (type == "Vector")
    return 4;  // x, y, z and the modulus
  if (type == "Matrix")
    return 6;
  if (type == "PlainDeformationMatrix")
    return 4;
  if (type == "MainMatrix")
    return 12;
  if (type == "LocalAxes")
    return 3;
  return 0;
}

int NaturalDimension(std::string_view element_type)
{
  return element_type == "Tetrahedra" || element_type == "Hexahedra" ? 3 : 2;
}

namespace {

// The word after keyword (an "=" between them skipped); empty when absent.
std::string ValueOf(const std::vector<std::string>& words, std::string_view keyword)
{
  // Stops one short of the end, as a keyword in last place has no value.
  for (std::size_t i = 0; i + 1 < words.size(); ++i) {
    if (!SameWord(words[i], keyword))
      continue;
    const std::size_t at = words[i + 1] == "=" ? i + 2 : i + 1;
    return at < words.size() ? words[at] : std::string();
  }
  return {};
}

bool ToInt(const std::string& word, int32_t& value)
{
  const char* end = word.data() + word.size();
  const auto [ptr, error] = std::from_chars(word.data(), end, value);
  // The whole word must be a number: "3x", an empty word and an overflowing number all fail.
  return error == std::errc() && ptr == end;
}

}  // namespace

bool ParseMeshLine(const std::string& line, BinaryMesh& mesh)
{
  const std::vector<std::string> words = Words(line);
  // The name is optional, so "MESH dimension 3" leaves it empty.
  if (words.size() > 1 && !SameWord(words[1], "dimension"))
    mesh.name = words[1];
  if (!ToInt(ValueOf(words, "dimension"), mesh.dimension))
    mesh.dimension = 0;
  mesh.element_type = ValueOf(words, "ElemType");
  return ToInt(ValueOf(words, "Nnode"), mesh.nnode) && mesh.nnode >= 0;
}

std::string ParseResultLine(const std::string& line, BinaryResult& result)
{
  const std::vector<std::string> words = Words(line);
  // The word Result and five fields; a Gauss-point result needs its set as the seventh word.
  if (words.size() < 6)
    return "short Result line";
  result.first_name = words[1];
  result.second_name = words[2];
  result.step = words[3];
  result.type = words[4];
  result.location = words[5];
  if (ValuesPerRow(result.type) == 0)
    return "unknown result type \"" + result.type + "\"";
  if (result.location == "OnGaussPoints") {
    if (words.size() < 7)
      return "Gauss-point result without its set";
    result.gauss_set = words[6];
  } else if (result.location != "OnNodes") {
    return "unknown location \"" + result.location + "\"";
  }
  return {};
}

BinaryMesh& PostDecoder::LastMesh()
{
  // Fail throws, so back() is not reached on an empty list. The reference returned is valid until
  // the next mesh is added.
  if (out_.meshes.empty())
    Fail("mesh rows without a MESH line");
  return out_.meshes.back();
}

void PostDecoder::Mesh(const std::string& line)
{
  BinaryMesh mesh;
  mesh.line = line;
  if (!ParseMeshLine(line, mesh))
    Fail("MESH line without Nnode");
  out_.meshes.push_back(std::move(mesh));
}

int32_t PostDecoder::PointsOf(const std::string& set_name)
{
  const auto set = std::find_if(out_.gauss_sets.begin(), out_.gauss_sets.end(),
                                [&](const BinaryGaussSet& s) { return s.name == set_name; });
  if (set == out_.gauss_sets.end())
    Fail("result on the unknown Gauss-point set \"" + set_name + "\"");
  return set->npoints;
}

}  // namespace postfile
