/*
 * Compares two result files pair by pair and reports how far their values differ.
 * CompareResultsFiles takes each result of the first file, looks through the second for a partner
 * that ResultsMatch accepts, and hands the pair to CompareResults, which gathers its statistics
 * and updates the running maximum printed last. Differences in layout are counted in mismatches_
 * and make the tool exit with an error once the report is complete; differences in value are only
 * reported.
 */
#include "ground/base/outputfile.h"
#include "strakon/tools/resultscomparer.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>

#include "strakon/base/messages.h"
#include "strakon/model/inputwords.h"

namespace strakon {

namespace {

// Magnitudes up to this count as zero and are not used as a divisor.
constexpr double Tiny = 1e-15;

// A mismatch line on standard output and in the report.
__attribute__((format(printf, 2, 3))) void Both(std::FILE* report, const char* format, ...)
{
  // vprintf leaves args unusable, so the second print needs a copy taken before it.
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  std::vprintf(format, args);
  // When the report is standard output, the line is already there and would appear twice.
  if (report != stdout)
    std::vfprintf(report, format, copy);
  va_end(copy);
  va_end(args);
}

void WriteEntity(std::FILE* report, int32_t location, int32_t entity)
{
  std::fprintf(report, location == 0 ? "(node %i)\n" : "(element %i)\n", entity);
}

// Largest values of one pair, each with the first entity that reached it.
struct PairStatistics {
  // An entity number of 0 means that none has been recorded yet, which works because entities
  // count from 1.
  double dmax = 0.0;
  int32_t dmaxEntity = 0;
  double vmax = 0.0;
  int32_t vmaxEntity = 0;
  double drelLocalMax = 0.0;
  int32_t drelLocalEntity = 0;
  double vmaxLocal = 0.0;
  int32_t onlyInOne = 0;

  // The two maxima may come from different entities: this is the largest difference over the
  // largest value of the whole result.
  double DrelMax() const { return vmax > Tiny ? dmax / vmax : 0.0; }

  // d is the entity's largest component difference and m its largest absolute value in either
  // file. With d = 0.1, m = 10 for entity 1 and d = 0.05, m = 0.1 for entity 2, DrelMax is 0.1 /
  // 10 = 1% while the local maximum is 0.05 / 0.1 = 50%, held by entity 2.
  void Add(int32_t entity, double d, double m)
  {
    // The first entity is recorded even when d is 0, so that the report names a real one. The
    // strict comparison keeps the earliest entity on a tie.
    if (dmaxEntity == 0 || d > dmax)
      dmax = d, dmaxEntity = entity;
    if (vmaxEntity == 0 || m > vmax)
      vmax = m, vmaxEntity = entity;
    if (m > Tiny && (drelLocalEntity == 0 || d / m > drelLocalMax))
      drelLocalMax = d / m, drelLocalEntity = entity, vmaxLocal = m;
  }
};

void WriteDefinitions(std::FILE* report, const char* file1, const char* file2)
{
  std::fprintf(report, "Comparing files: '%s'\n", file1);
  std::fprintf(report, "                 '%s'\n", file2);
  std::fputs(
      "\nDEFINITIONS:\n"
      "Vmax:           maximum absolute value of any component of the result\n"
      "Dmax:           maximum difference between two components of the result\n"
      "Drel,max:       maximum relative difference between two components of the result\n"
      "                taking as base the maximum component of the result\n"
      "Drel,local,max: maximum relative difference between two components of the result\n"
      "                taking as base the maximum component locally to the node or element\n"
      "Vmax,local      maximum absolute value of the component used for Drel,local,max\n",
      report);
}

void WriteMaximumError(std::FILE* report, const MaximumError& m)
{
  // The result is set only by a pair whose relative difference beats the running maximum, so
  // identical files end up here.
  if (!m.result) {
    std::fputs("\nTHERE ARE NO MAXIMUM ERRORS:\n", report);
    return;
  }
  const Result& r = *m.result;
  std::fputs("\nMAXIMUM ERRORS:\n", report);
  std::fprintf(report, "result:  analysis: \"%s\" name: \"%s\" step: %g\n", r.Analysis.c_str(), r.Name.c_str(), r.Step);
  std::fprintf(report, "\tVmax=%.3g\t", m.vmax);
  WriteEntity(report, r.Location, m.vmaxEntity);
  std::fprintf(report, "\tDrel,max=%.3g%%\t", m.drelMax * 100.0);
  WriteEntity(report, r.Location, m.dmaxEntity);
  std::fprintf(report, "\tDrel,local,max=%.3g%%\tVmax,local=%.3g\t", m.drelLocalMax * 100.0, m.vmaxLocal);
  WriteEntity(report, r.Location, m.drelLocalEntity);
  if (m.onlyInOne != 0)
    std::fprintf(report, "\tValues defined only in one result: %i\n", m.onlyInOne);
}

}  // namespace

ResultsComparer::ResultsComparer() = default;

// Deletes the entries of both files' tables. Pointers to results, such as the one in MaximumError,
// hold only until then.
ResultsComparer::~ResultsComparer()
{
  for (int i = 0; i < 2; ++i) {
    results_[i].DeleteEntries();
    sets_[i].DeleteEntries();
  }
}

void ResultsComparer::ReportMismatch(const Result& r, const char* what, std::FILE* report)
{
  Both(report, "error: Result %s %s %g have %s in both files\n", r.Analysis.c_str(), r.Name.c_str(), r.Step, what);
  ++mismatches_;
}

// Returns 0 when the two are different results, -1 when they are the same result but cannot be
// compared, and 1 when they can. Names are compared without regard to case and steps within an
// absolute 1e-5, so 0.1 and 0.100001 match but 0.1 and 0.1001 do not.
int ResultsComparer::ResultsMatch(const Result& r1, const Result& r2, std::FILE* report)
{
  if (!EqualNoCase(r1.Analysis, r2.Analysis.c_str()) || !EqualNoCase(r1.Name, r2.Name.c_str()) ||
      std::fabs(r1.Step - r2.Step) > 1e-5)
    return 0;
  if (r1.Type != r2.Type) {
    ReportMismatch(r1, "different types", report);
    return -1;
  }
  if (r1.Location != r2.Location) {
    ReportMismatch(r1, "different OnGaussPoints types", report);
    return -1;
  }
  // Without one layout for both values the pair cannot be walked.
  if (r1.PointsPerEntity() != r2.PointsPerEntity()) {
    ReportMismatch(r1, "different number of points per element", report);
    return -1;
  }
  // Unlike the checks above, this one counts a mismatch but still lets the values be compared.
  if (r1.Entities != r2.Entities)
    ReportMismatch(r1, "different number of nodes/elements", report);
  return 1;
}

// Expects a pair for which ResultsMatch returned 1, since the value count per entity is taken from
// r1 and used for both.
void ResultsComparer::CompareResults(const Result& r1, const Result& r2, std::FILE* report, MaximumError& maximum)
{
  std::fprintf(report, "\nComparing result:  analysis: \"%s\" name: \"%s\" step: %g\n", r1.Analysis.c_str(),
               r1.Name.c_str(), r1.Step);
  const int32_t size = r1.EntitySize();
  PairStatistics s;
  for (int32_t e = 1; e <= r1.Entities; ++e) {
    const bool in1 = r1.Present(e);
    const bool in2 = r2.Present(e);
    if (!in1 && !in2)
      continue;
    // An entity with values in one file only is counted, but adds nothing to the differences or
    // maxima.
    if (in1 != in2) {
      s.onlyInOne++;
      continue;
    }
    const double* a = r1.EntityValues(e);
    const double* b = r2.EntityValues(e);
    double d = 0.0, m = 0.0;
    for (int32_t k = 0; k < size; ++k) {
      d = std::max(d, std::fabs(a[k] - b[k]));
      m = std::max({m, std::fabs(a[k]), std::fabs(b[k])});
    }
    s.Add(e, d, m);
  }
  std::fprintf(report, "\tVmax=%.3g\t", s.vmax);
  WriteEntity(report, r1.Location, s.vmaxEntity);
  std::fprintf(report, "\tDmax=%.3g\t", s.dmax);
  WriteEntity(report, r1.Location, s.dmaxEntity);
  std::fprintf(report, "\tDrel,max=%.3g%%\n", s.DrelMax() * 100.0);
  std::fprintf(report, "\tDrel,local,max=%.3g%%\tVmax,local=%.3g\t", s.drelLocalMax * 100.0, s.vmaxLocal);
  WriteEntity(report, r1.Location, s.drelLocalEntity);
  if (s.onlyInOne != 0)
    std::fprintf(report, "\tValues defined only in one result: %i\n", s.onlyInOne);

  // A pair without differences never gets in, and of equal pairs the first one stays. The address
  // of r1 is kept rather than a copy, so the result must outlive maximum.
  if (s.DrelMax() > maximum.drelMax) {
    const int32_t onlyInOne = maximum.onlyInOne + s.onlyInOne;
    maximum = {&r1,         s.vmax,   s.vmaxEntity, s.DrelMax(), s.dmaxEntity, s.drelLocalMax, s.drelLocalEntity,
               s.vmaxLocal, onlyInOne};
  }
}

void ResultsComparer::CompareResultsFiles(int argc, const char* const* argv)
{
  if (argc < 4 || argc > 5)
    FatalMessage("Usage: ", argv[0], " -d FILE1.moravel.res FILE2.moravel.res ?results.log?\n");
  ReadResultsFile(1, argv[2]);
  ReadResultsFile(2, argv[3]);
  std::FILE* report = stdout;
  // Declared outside the branch because the stream must stay open until Commit at the end.
  fluvane::OutputFile reportFile;
  if (argc == 5) {
    report = reportFile.Open(argv[4]) ? reportFile.Stream() : nullptr;
    if (!report) {
      std::printf("error: could not write to file '%s'\n", argv[4]);
      std::fflush(stdout);
      ExitWithError();
    }
  }
  WriteDefinitions(report, argv[2], argv[3]);
  MaximumError maximum;
  int32_t cursor1 = 0;
  while (auto* r1 = Results(1).Next(cursor1)) {
    int32_t cursor2 = 0;
    while (auto* r2 = Results(2).Next(cursor2)) {
      // Both 0 and -1 let the search go on through the second file; the first comparable partner
      // ends it, so a result of the first file is compared at most once.
      if (ResultsMatch(*r1, *r2, report) == 1) {
        CompareResults(*r1, *r2, report, maximum);
        break;
      }
    }
  }
  WriteMaximumError(report, maximum);
  // A failed write is told on standard output, or on standard error when
  // the report itself went to standard output.
  const bool toFile = report != stdout;
  // The flush brings out buffered write errors, and ferror catches those of earlier prints whose
  // return values were not looked at.
  bool written = std::fflush(report) == 0 && !std::ferror(report);
  // Commit stands first so that it is called even when the flush has failed; either failure makes
  // the result false.
  if (toFile)
    written = reportFile.Commit() && written;
  if (!written) {
    std::fprintf(toFile ? stdout : stderr, "error: could not write to file '%s'\n",
                 toFile ? argv[4] : "standard output");
    std::fflush(nullptr);
    ExitWithError();
  }
  // Tested last, so the report is already complete when the tool ends with an error because of
  // mismatches.
  if (mismatches_ > 0)
    ExitWithError();
}

}  // namespace strakon
