#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace res2vtk {

// A named array of tuples on the points or the cells of a grid.
struct DataArray {
  std::string name;
  std::vector<std::string> component_names;  // one per component
  std::vector<float> values;                 // tuple after tuple
  int Components() const { return static_cast<int>(component_names.size()); }
};

// An unstructured grid as VTK stores it: cell k holds the points
// connectivity[offsets[k-1] .. offsets[k]) (offsets[-1] = 0).
struct Grid {
  std::vector<double> points;  // x, y, z of each point
  std::vector<int64_t> connectivity;
  std::vector<int64_t> offsets;
  std::vector<uint8_t> types;
  std::vector<DataArray> point_data;
  std::vector<DataArray> cell_data;
  int64_t NumberOfPoints() const { return static_cast<int64_t>(points.size() / 3); }
  int64_t NumberOfCells() const { return static_cast<int64_t>(types.size()); }
};

// A value of the whole grid (its time, a mode's frequency).
struct FieldValue {
  std::string name;
  double value;
};

// Writes the grid as a VTK XML unstructured grid (.vtu, raw binary data
// appended, little-endian, UInt32 block sizes) with the field data, the
// time "TimeValue" first; under a temporary name renamed when complete.
// Names that are not UTF-8 are read as Latin-1; control characters in them
// are written as "\xNN". Throws std::runtime_error when the file cannot be
// written.
void WriteVtu(const std::string& path, const Grid& grid, const std::vector<FieldValue>& field);

struct CollectionEntry {
  double time;
  std::string file;  // relative to the collection, UTF-8 without control characters
};

// Writes a ParaView collection (.pvd) of the files at their times.
void WritePvd(const std::string& path, const std::vector<CollectionEntry>& entries);

// Writes the file whole (fluvane::WriteWholeFile); throws std::runtime_error
// when it cannot.
void WriteWhole(const std::string& path, const std::string& text);

// True when the bytes are well-formed UTF-8 of characters XML 1.0 allows
// (control characters aside).
bool IsUtf8(std::string_view text);

}  // namespace res2vtk
