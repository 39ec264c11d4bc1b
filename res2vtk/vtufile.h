#pragma once

#include <cstdint>
#include <string>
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

// Writes the grid as a VTK XML unstructured grid (.vtu, raw binary data
// appended, little-endian, UInt32 block sizes) with its time in the field
// data "TimeValue"; under a temporary name renamed when complete. Throws
// std::runtime_error when the file cannot be written.
void WriteVtu(const std::string& path, const Grid& grid, double time);

struct CollectionEntry {
  double time;
  std::string file;  // relative to the collection
};

// Writes a ParaView collection (.pvd) of the files at their times.
void WritePvd(const std::string& path, const std::vector<CollectionEntry>& entries);

}  // namespace res2vtk
