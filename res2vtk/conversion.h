#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "postfile/binaryreader.h"
#include "res2vtk/vtufile.h"

namespace res2vtk {

// The geometry of the meshes of a run: the points in the order the
// coordinates rows first give the nodes (a node repeated by a later mesh is
// kept once), one cell per element, with the elements' material numbers as
// the cell data "Material". Throws std::runtime_error for an element
// of a layout that VTK lacks or on a node that no coordinates row gives.
class MeshGrid {
 public:
  explicit MeshGrid(const std::vector<postfile::BinaryMesh>& meshes);

  const Grid& Geometry() const { return grid_; }
  // -1 when absent.
  int64_t PointOf(int32_t node) const;
  int64_t CellOf(std::string_view element_type, int32_t number) const;

 private:
  int TypeIndex(std::string_view element_type) const;  // -1 when no mesh has the type
  static uint64_t CellKey(int type, int32_t number);

  Grid grid_;
  std::vector<std::string> element_types_;
  std::unordered_map<int32_t, int64_t> points_;
  std::unordered_map<uint64_t, int64_t> cells_;
};

// A result shown under a name (a mode's name loses its number).
struct Field {
  std::string name;
  const postfile::BinaryResult* result;
};

// One file of a series: a step, or one of the modes that share a step.
struct Member {
  double time = 0;
  std::vector<Field> fields;
};

// The results of one analysis name (a load case, the modes, a run's steps).
struct Series {
  std::string analysis;
  std::vector<Member> members;
};

// Groups the results by analysis name, then by step, in file order; a later
// result of the same name and step replaces the earlier one. Names lose
// their " (<units>)" except in fluvane's analyses, whose units are fixed
// (the structural solver computes in the model's own units). A step whose
// results are all named "<name>_<k>" alike (the vibration modes) becomes one
// member per k, at time k, each showing its result as "<name>".
std::vector<Series> GroupResults(const postfile::BinaryPostData& data);

// The point array of a nodal result (points without a value, or with a
// value of magnitude 1e38 or more that stands for none, hold NaN), or
// the cell array of a Gauss-point result: the mean of each element's points
// (cells without a value hold NaN). Vectors lose their modulus. Throws
// std::runtime_error for a node or an element that the grid lacks.
DataArray ResultArray(const MeshGrid& mesh, const postfile::BinaryPostData& data, const Field& field);

// Writes the collection <outdir>/<base>.<analysis>.pvd of every series
// (CollectionWriter), a mode's frequency (by its result name) as its field
// data "Frequency"; the mesh alone as <outdir>/<base>.vtu when there are no
// results. Gives the collections written (or the mesh file).
std::vector<std::string> Convert(const MeshGrid& mesh, const postfile::BinaryPostData& data, const std::string& outdir,
                                 const std::string& base, const std::map<std::string, double>& frequencies);

}  // namespace res2vtk
