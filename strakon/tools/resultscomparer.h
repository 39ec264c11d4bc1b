#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "strakon/base/reavec.h"
#include "strakon/base/voidplex.h"

namespace strakon {

// One GaussPoints block of a results file.
struct GaussPointsSet {
  std::string Name;
  int32_t ElemType = 0;  // 1 Linear .. 5 Hexahedra
  int32_t Points = 0;
  int32_t GivenCoordinates = 0;
  ReaVec Coordinates;
};

// One Result block: values by entity (1-based), then point, then component;
// slots the file does not fill hold Result::Missing.
struct Result {
  static constexpr double Missing = -1e35;

  std::string Analysis;
  std::string Name;
  double Step = 0.0;
  int32_t Type = 0;      // 1 Scalar, 2 Vector, 3 Matrix, 4 PlainDeformationMatrix, 5 MainMatrix, 6 LocalAxes
  int32_t Location = 0;  // 0 on nodes, 1 on Gauss points
  GaussPointsSet* Set = nullptr;
  int32_t Components = 0;
  int32_t Entities = 0;  // the room while reading, then the highest entity read
  ReaVec Values;

  int32_t PointsPerEntity() const { return Location == 1 ? Set->Points : 1; }
  int32_t EntitySize() const { return PointsPerEntity() * Components; }
  const double* EntityValues(int32_t entity) const
  {
    return Values.Data() + static_cast<int64_t>(entity - 1) * EntitySize();
  }
  bool Present(int32_t entity) const { return entity >= 1 && entity <= Entities && EntityValues(entity)[0] >= -1e34; }
};

// The largest relative difference of a run and where it was found.
struct MaximumError {
  const Result* result = nullptr;
  double vmax = 0.0;
  int32_t vmaxEntity = 0;
  double drelMax = 0.0;
  int32_t dmaxEntity = 0;
  double drelLocalMax = 0.0;
  int32_t drelLocalEntity = 0;
  double vmaxLocal = 0.0;
  int32_t onlyInOne = 0;
};

// Option -d: reads two plain-text results files and reports how far the
// results of the second are from those of the first. Every read error ends
// the process with exit code 2; so does, once the report is written, a
// result of both files that differs in type, location, points per element
// or entity count: the files are not of one model.
class ResultsComparer {
 public:
  ResultsComparer();
  ~ResultsComparer();
  ResultsComparer(const ResultsComparer&) = delete;
  ResultsComparer& operator=(const ResultsComparer&) = delete;

  void CompareResultsFiles(int argc, const char* const* argv);
  void ReadResultsFile(int file, const char* name);
  // 0: not the same result; -1: the same result that cannot be compared;
  // 1: to be compared. Each mismatch it reports is counted.
  int ResultsMatch(const Result& r1, const Result& r2, std::FILE* report);
  // "error: Result <analysis> <name> <step> have <what> in both files" on
  // standard output and in the report.
  void ReportMismatch(const Result& r, const char* what, std::FILE* report);
  void CompareResults(const Result& r1, const Result& r2, std::FILE* report, MaximumError& maximum);

  using SetList = OwningTypedPlex<GaussPointsSet>;
  using ResultList = OwningTypedPlex<Result>;

  SetList& Sets(int file) { return sets_[file - 1]; }
  ResultList& Results(int file) { return results_[file - 1]; }

 private:
  SetList sets_[2] = {SetList(100), SetList(100)};
  ResultList results_[2] = {ResultList(100), ResultList(100)};
  int32_t mismatches_ = 0;
};

}  // namespace strakon
