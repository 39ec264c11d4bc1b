/*
 * Turns decoded meshes and results into VTK grids and writes them out as collections. MeshGrid
 * merges the meshes into one grid and remembers which point or cell each number of the file
 * became. GroupResults sorts the results into series and members, whose fields only point into the
 * BinaryPostData, so that data must outlive them. Convert walks the series, has ResultArray place
 * the values through MeshGrid's lookups, and hands one grid per member to a CollectionWriter,
 * which it commits after the last member.
 */
#include "res2vtk/conversion.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <set>
#include <stdexcept>

#include "postfile/readerlines.h"
#include "res2vtk/collection.h"
#include "res2vtk/vtkcells.h"

namespace res2vtk {

using postfile::BinaryMesh;
using postfile::BinaryPostData;
using postfile::BinaryResult;

// Works in two passes: the points of all meshes first, then the cells. An element may therefore
// use a node whose coordinates come with a later mesh.
MeshGrid::MeshGrid(const std::vector<BinaryMesh>& meshes)
{
  // The emplace fails for a node already known, so its first coordinates stay. The index is taken
  // before the three values are appended, which makes it the index of the new point. A row must
  // hold at least three values.
  for (const BinaryMesh& mesh : meshes)
    for (const postfile::BinaryRow& row : mesh.coordinates)
      if (points_.emplace(row.entity, grid_.NumberOfPoints()).second)
        grid_.points.insert(grid_.points.end(), row.values.begin(), row.values.begin() + 3);
  DataArray materials{"Material", {""}, {}};
  for (const BinaryMesh& mesh : meshes) {
    // This check comes before the element loop, so an unsupported layout is refused even when its
    // mesh has no elements.
    const VtkCell* cell = FindVtkCell(mesh.element_type, mesh.nnode);
    if (!cell)
      throw std::runtime_error("no VTK cell for the " + std::to_string(mesh.nnode) + "-node " + mesh.element_type);
    // A type met again in a later mesh keeps its first index, so its elements share one numbering.
    if (TypeIndex(mesh.element_type) < 0)
      element_types_.push_back(mesh.element_type);
    const int type = TypeIndex(mesh.element_type);
    for (const postfile::BinaryElement& element : mesh.elements) {
      // The order list holds positions in the element's own node list, so the connectivity follows
      // that list's order and not the file's.
      for (int node : cell->order) {
        const int64_t point = PointOf(element.nodes[static_cast<std::size_t>(node)]);
        if (point < 0)
          throw std::runtime_error("element " + std::to_string(element.number) + " names node " +
                                   std::to_string(element.nodes[static_cast<std::size_t>(node)]) +
                                   ", which no coordinates row gives");
        grid_.connectivity.push_back(point);
      }
      // An offset is the end of its cell in the connectivity: two triangles and a bar give 3, 6
      // and 8.
      grid_.offsets.push_back(static_cast<int64_t>(grid_.connectivity.size()));
      materials.values.push_back(static_cast<float>(element.material));
      grid_.types.push_back(cell->type);
      // This has to follow the pushes above, since the cell's index is the count less one. If a
      // type repeats an element number, both cells are in the grid but CellOf finds the first.
      cells_.emplace(CellKey(type, element.number), grid_.NumberOfCells() - 1);
    }
  }
  grid_.cell_data.push_back(std::move(materials));
}

// Indices stay valid as types are added, because the list is only appended to; the keys in cells_
// depend on that.
int MeshGrid::TypeIndex(std::string_view element_type) const
{
  for (std::size_t i = 0; i < element_types_.size(); ++i)
    if (postfile::SameWord(element_types_[i], element_type))
      return static_cast<int>(i);
  return -1;
}

uint64_t MeshGrid::CellKey(int type, int32_t number)
{
  // The type fills the upper 32 bits and the number the lower: type 1, number 5 gives 4294967301.
  // The cast to uint32_t keeps the sign bits of a negative number out of the type's half. The type
  // must not be -1.
  return (static_cast<uint64_t>(type) << 32) | static_cast<uint32_t>(number);
}

int64_t MeshGrid::PointOf(int32_t node) const
{
  const auto found = points_.find(node);
  return found == points_.end() ? -1 : found->second;
}

int64_t MeshGrid::CellOf(std::string_view element_type, int32_t number) const
{
  const int type = TypeIndex(element_type);
  if (type < 0)
    return -1;
  const auto found = cells_.find(CellKey(type, number));
  return found == cells_.end() ? -1 : found->second;
}

namespace {

// A value that stands for none (fluvane's wall distance far from any wall):
// NaN in the grid, so that viewers leave it out of their ranges.
constexpr float kNone = 1e38f;
// A NaN added to a sum stays, so one such Gauss point turns the element's mean for that component
// into NaN.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Text after the number is ignored, and a step that does not begin with a number gives time 0.
double StepTime(const std::string& step)
{
  return std::strtod(step.c_str(), nullptr);
}

// A result name "<stem>_<k>" or "<stem>_<k> (<units>)" split into the name
// without the number and k; false for any other name.
bool SplitNumberedName(const std::string& name, std::string& unnumbered, int& k)
{
  // For "Mode_1 (m)" the head is "Mode_1", k becomes 1 and the unnumbered name is "Mode (m)".
  // Without units the head is the whole name.
  const std::size_t units = name.find(" (");
  const std::string head = name.substr(0, units);
  const std::size_t underscore = head.rfind('_');
  if (underscore == std::string::npos || underscore == 0 || underscore + 1 == head.size())
    return false;
  const char* first = head.data() + underscore + 1;
  const char* last = head.data() + head.size();
  const auto [ptr, error] = std::from_chars(first, last, k);
  // The digits must reach the end of the head, so "Mode_2b" is not numbered, nor is a number too
  // large for an int.
  if (error != std::errc() || ptr != last)
    return false;
  unnumbered = head.substr(0, underscore) + (units == std::string::npos ? "" : name.substr(units));
  return true;
}

// The member split into one member per numbered result, when every result
// of it is numbered under one name; the member itself otherwise.
std::vector<Member> SplitModes(const Member& member)
{
  // A lone result such as "T_5" keeps its name and its step's time.
  if (member.fields.size() < 2)
    return {member};
  std::vector<Member> modes;
  std::string common;
  for (const Field& field : member.fields) {
    std::string unnumbered;
    int k = 0;
    // An unnumbered name is never empty, so an empty common name means the first field. One field
    // that does not fit leaves the whole member unsplit.
    if (!SplitNumberedName(field.name, unnumbered, k) || (!common.empty() && unnumbered != common))
      return {member};
    common = unnumbered;
    modes.push_back(Member{static_cast<double>(k), {Field{unnumbered, field.result}}});
  }
  return modes;
}

// fluvane's analysis names: it writes its results in the units that their
// names give. The structural solver computes in whatever units the model is
// given in, so the units its names carry say nothing.
bool NamesItsUnits(const std::string& analysis)
{
  for (const char* fluvane : {"INITIAL DATA", "TURVEX", "HULMAR", "FUNDEX", "KALDOR", "SPECIX"})
    if (analysis == fluvane)
      return true;
  return false;
}

// The name without its closing " (<units>)".
std::string WithoutUnits(const std::string& name)
{
  // The last " (" is taken, so "T (a) (K)" becomes "T (a)".
  const std::size_t units = name.rfind(" (");
  return units != std::string::npos && name.ends_with(')') ? name.substr(0, units) : name;
}

// Gives the first match, or appends what make returns; make runs only when nothing matches. The
// reference lasts until the list next grows.
template <class T>
T& Find(std::vector<T>& list, auto matches, auto make)
{
  for (T& item : list)
    if (matches(item))
      return item;
  list.push_back(make());
  return list.back();
}

// Values a row keeps: a vector's modulus is left out.
int KeptValues(const BinaryResult& result)
{
  return result.type == "Vector" ? 3 : postfile::ValuesPerRow(result.type);
}

std::vector<std::string> ComponentNames(const BinaryResult& result)
{
  const auto kept = static_cast<std::size_t>(KeptValues(result));
  // The file's names count only if there are enough for the kept values; surplus ones, such as a
  // modulus name, are dropped. Otherwise the type decides the names below.
  if (result.component_names.size() >= kept)
    return {result.component_names.begin(), result.component_names.begin() + static_cast<std::ptrdiff_t>(kept)};
  if (result.type == "Scalar")
    return {""};
  if (result.type == "Vector")
    return {"X", "Y", "Z"};
  if (result.type == "Matrix")  // VTK's order of a symmetric tensor
    return {"XX", "YY", "ZZ", "XY", "YZ", "XZ"};
  if (result.type == "PlainDeformationMatrix")
    return {"XX", "YY", "XY", "ZZ"};
  if (result.type == "MainMatrix")
    return {"S1", "S2", "S3", "V1_X", "V1_Y", "V1_Z", "V2_X", "V2_Y", "V2_Z", "V3_X", "V3_Y", "V3_Z"};
  return {"Angle1", "Angle2", "Angle3"};  // LocalAxes
}

const postfile::BinaryGaussSet& GaussSetOf(const BinaryPostData& data, const BinaryResult& result)
{
  for (const postfile::BinaryGaussSet& set : data.gauss_sets)
    if (set.name == result.gauss_set)
      return set;
  throw std::runtime_error("result \"" + result.first_name + "\" on the unknown Gauss-point set \"" + result.gauss_set +
                           "\"");
}

// Letters, digits, "-" and "_" of an analysis name, the rest as "_".
std::string FileWord(const std::string& name)
{
  std::string word = name;
  // "Case A" becomes "Case_A". The cast is needed because isalnum is undefined for negative char
  // values.
  for (char& c : word)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
      c = '_';
  return word.empty() ? "results" : word;
}

// The field data "Frequency" of a mode whose result the frequencies name.
std::vector<FieldValue> ModeFrequency(const Member& member, const std::map<std::string, double>& frequencies)
{
  if (member.fields.size() != 1)
    return {};
  // The lookup uses the result's own name, as the field's has lost its number: "Mode_2 (m)" is
  // sought as "Mode_2".
  const auto found = frequencies.find(WithoutUnits(member.fields[0].result->first_name));
  if (found == frequencies.end())
    return {};
  return {{"Frequency", found->second}};
}

}  // namespace

std::vector<Series> GroupResults(const BinaryPostData& data)
{
  std::vector<Series> series;
  std::vector<std::vector<std::string>> steps;  // of each series' members
  for (const BinaryResult& result : data.results) {
    // The make function also appends to steps, which keeps steps[i] in line with series[i]; the
    // index below relies on it.
    Series& s = Find(
        series, [&](const Series& x) { return x.analysis == result.second_name; },
        [&] {
          steps.emplace_back();
          return Series{result.second_name, {}};
        });
    std::vector<std::string>& step_texts = steps[static_cast<std::size_t>(&s - series.data())];
    std::size_t m = 0;
    // Steps are compared as text, so "1" and "1.0" are two members although their times are equal.
    while (m < step_texts.size() && step_texts[m] != result.step)
      ++m;
    if (m == step_texts.size()) {
      step_texts.push_back(result.step);
      s.members.push_back(Member{StepTime(result.step), {}});
    }
    Field& field = Find(
        s.members[m].fields, [&](const Field& f) { return f.name == result.first_name; },
        [&] {
          return Field{result.first_name, nullptr};
        });
    // A repeated result replaces the pointer but keeps the field's first place in the member.
    field.result = &result;
  }
  for (Series& s : series) {
    std::vector<Member> members;
    for (Member& member : s.members) {
      // Units go after the grouping, which compares full names, and before the split, so that
      // modes end up without them.
      if (!NamesItsUnits(s.analysis))
        for (Field& field : member.fields)
          field.name = WithoutUnits(field.name);
      for (Member& split : SplitModes(member))
        members.push_back(std::move(split));
    }
    s.members = std::move(members);
  }
  return series;
}

DataArray ResultArray(const MeshGrid& mesh, const BinaryPostData& data, const Field& field)
{
  const BinaryResult& result = *field.result;
  DataArray array{field.name, ComponentNames(result), {}};
  const auto kept = static_cast<std::size_t>(KeptValues(result));
  const bool on_nodes = result.gauss_set.empty();
  const int64_t tuples = on_nodes ? mesh.Geometry().NumberOfPoints() : mesh.Geometry().NumberOfCells();
  const std::string element_type = on_nodes ? std::string() : GaussSetOf(data, result).element_type;
  // Component c of tuple t lies at t * kept + c. The sums are doubles and become floats after the
  // division.
  std::vector<double> sums(static_cast<std::size_t>(tuples) * kept, 0.0);
  std::vector<int> counts(static_cast<std::size_t>(tuples), 0);
  for (const postfile::BinaryRow& row : result.rows) {
    const int64_t at = on_nodes ? mesh.PointOf(row.entity) : mesh.CellOf(element_type, row.entity);
    if (at < 0)
      throw std::runtime_error("result \"" + result.first_name + "\" names " +
                               (on_nodes ? "node " : element_type + " element ") + std::to_string(row.entity) +
                               ", which the mesh lacks");
    // Reading only the kept columns drops a vector's modulus. The magnitude is compared, so -1e38
    // also counts as none.
    for (std::size_t c = 0; c < kept; ++c)
      sums[static_cast<std::size_t>(at) * kept + c] += std::fabs(row.values[c]) >= kNone ? kNaN : row.values[c];
    ++counts[static_cast<std::size_t>(at)];
  }
  // Gauss-point results: the mean of the element's points.
  array.values.resize(sums.size());
  // Three Gauss points with 1, 2 and 3 give 6 / 3 = 2. Rows that repeat a node are averaged in the
  // same way.
  for (std::size_t t = 0; t < counts.size(); ++t)
    for (std::size_t c = 0; c < kept; ++c)
      array.values[t * kept + c] =
          counts[t] > 0 ? static_cast<float>(sums[t * kept + c] / counts[t]) : std::numeric_limits<float>::quiet_NaN();
  return array;
}

std::vector<std::string> Convert(const MeshGrid& mesh, const BinaryPostData& data, const std::string& outdir,
                                 const std::string& base, const std::map<std::string, double>& frequencies)
{
  namespace fs = std::filesystem;
  if (data.results.empty()) {
    const std::string path = (fs::path(outdir) / (base + ".vtu")).string();
    WriteVtu(path, mesh.Geometry(), {{"TimeValue", 0.0}});
    return {path};
  }
  std::vector<std::string> written;
  std::set<std::string> words;
  for (const Series& series : GroupResults(data)) {
    std::string word = FileWord(series.analysis);
    // Different analysis names can give the same word: "Case A" and "Case_A" become "Case_A" and
    // "Case_A_2". The loop counts up until the word is new, so no collection overwrites another of
    // this run.
    for (int n = 2; !words.insert(word).second; ++n)
      word = FileWord(series.analysis) + "_" + std::to_string(n);
    CollectionWriter collection(outdir, base + "." + word);
    for (const Member& member : series.members) {
      // Each member starts from a fresh copy of the geometry, so arrays of one step do not carry
      // over into the next.
      Grid grid = mesh.Geometry();
      for (const Field& field : member.fields) {
        DataArray array = ResultArray(mesh, data, field);
        (field.result->gauss_set.empty() ? grid.point_data : grid.cell_data).push_back(std::move(array));
      }
      collection.Add(grid, member.time, ModeFrequency(member, frequencies));
    }
    // An exception before this line leaves this collection uncommitted, while those of earlier
    // series are already written.
    written.push_back(collection.Commit());
  }
  return written;
}

}  // namespace res2vtk
