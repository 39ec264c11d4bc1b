#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "ground/base/outputfile.h"
#include "strakon/base/matriu.h"
#include "strakon/base/reavec.h"

namespace strakon {

class DetailedResultsNodes;
class Elem;

// The XML file of the results at the nodes the input asked for. Every
// result block of the run reaches it: values on nodes are written at once;
// values on Gauss points are brought to the element corners and averaged
// at each requested node when the block ends. A requested node that no
// element of a Gauss-point block touches has no line in that block.
class OutputDetailedResults {
 public:
  static constexpr int MaxGaussSets = 10;
  static constexpr int MaxComponents = 12;

  explicit OutputDetailedResults(const DetailedResultsNodes& nodes);
  ~OutputDetailedResults();
  OutputDetailedResults(const OutputDetailedResults&) = delete;
  OutputDetailedResults& operator=(const OutputDetailedResults&) = delete;

  // Creates the file (under a temporary name until Close) and writes its
  // header; fatal when it cannot be created.
  void Open(const std::string& fileName);
  // The totals line and the root end tag; the file then takes its name.
  void Close(double seconds, int32_t numNodes);

  // Registers a Gauss-point set of an element family (a model element type
  // code) once; registering it again updates its points. interior: the
  // three interior points of "TrianglesB". An eleventh set is fatal.
  void EnterGaussName(const std::string& name, int32_t points, int nodesIncluded, int family, bool interior);
  // kind: result type 1 Scalar .. 6 LocalAxes; location 1 nodes, 2 Gauss
  // points; components and gaussSet may be null.
  void BeginResult(const std::string& name, const std::string& units, const std::string& loadCase, int kind,
                   int location, const char* components, double step, const char* gaussSet);
  // count values of a node or of the next Gauss point of an element; the
  // block's components beyond count are 0.
  void NodeResult(int32_t node, int count, const double* values);
  void ElemResult(const Elem& elem, int count, const double* values);
  void EndResult();

 private:
  struct GaussSet {
    std::string name;
    int32_t points;
    int nodesIncluded;
    int family;
    bool interior;
    Matriu M, LU;  // extrapolation to the corners, built on first use
  };

  int FindRequested(int32_t node) const;
  void Extrapolate(GaussSet& set, const Elem& elem);
  void WriteNodeLine(int index, const double* values);
  // The first components of the values, padded with zeros.
  void TakeComponents(int count, const double* values, double* out) const;

  std::vector<int32_t> ids_;
  std::vector<std::string> names_;          // escaped
  std::unordered_map<int32_t, int> index_;  // first position of each id
  fluvane::OutputFile out_;
  std::vector<GaussSet> sets_;
  int currentSet_ = -1;
  int location_ = 1;
  int components_ = 1;
  std::vector<double> sums_;     // MaxComponents per requested node
  std::vector<int32_t> counts_;  // corners that added to each node
  std::vector<double> points_;   // MaxComponents per Gauss point of the element
  int32_t received_ = 0;
  ReaVec work_;
};

}  // namespace strakon
