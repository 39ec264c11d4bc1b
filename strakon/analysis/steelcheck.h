#pragma once

#include <map>
#include <memory>
#include <string>

namespace strakon {

class Analysis;
class Elem;
class FormatWriter;
class Material;
class Project;

// Section values of a steel profile for the bar check, in model units:
// the catalogue values, the yield stress of its grade and the section
// moduli from the larger distances of the centroid to an edge.
struct SteelSection {
  double widthY, widthZ, Iy, Iz, J, A, cy, cz, Aty, Atz, fy;
  double Zg, Yg, Wy, Wz;
};

// -1 for a material that is not a steel profile, else 0 with its values.
int GiveSteelSection(const Material& material, SteelSection& s);

// Stresses at one point of a bar and the forces that cause them.
struct SteelCheckRecord {
  double Factor = 0.0;  // VonMisesMax / fy
  double Sx = 0.0, Txy = 0.0, Txz = 0.0;
  double VonMises[3] = {};
  double VonMisesMax = 0.0;
  double Forces[6] = {};  // N, Qy, Qz, T, My, Mz
};

// The check of one point under the forces N, Qy, Qz, T, My, Mz.
SteelCheckRecord CheckSteelPoint(const SteelSection& s, const double forces[6]);

// The bar holds ("CUMPLE") while its largest Von Mises stress does not
// exceed fy by more than 1e-5, both in model units.
bool SteelBarHolds(double vonMisesMax, double fy);

// The results name cut at its last ".moravel.res", followed by "_steel".
std::string SteelReportBaseName(const std::string& resultFileName);

// The HTML report of the steel bar check of one run: the table rows of
// every checked mesh in mesh order, the comments, then every calculation
// section. The file "<base>.html" is created at the first row; a report
// that receives no row writes no file.
class SteelBarReport {
 public:
  struct Bar;
  struct Units;

  SteelBarReport(const Project& project, std::string base);
  ~SteelBarReport();
  SteelBarReport(const SteelBarReport&) = delete;
  SteelBarReport& operator=(const SteelBarReport&) = delete;

  void AddBar(const Bar& bar);
  // The comments and the calculation sections; closes the file.
  void Finish();

 private:
  const Project& project_;
  std::string base_;
  std::unique_ptr<Units> units_;
  std::unique_ptr<FormatWriter> writer_;
  std::string calculations_;
};

// The point of largest resistance factor of every steel bar over the
// written steps of a time history, whose case slots hold only the step
// written last.
struct SteelBarHistory {
  std::map<const Elem*, SteelCheckRecord> Worst;
};

// Checks the steel-profile elements of a beam mesh in the current case
// slot (the step being written) and keeps each one's worst point.
void AccumulateSteelBarHistory(Analysis& analysis, int meshIndex, SteelBarHistory& history);

// Checks every steel-profile element of a beam mesh over all solved
// combined load cases, and the steps kept in a history (null: none),
// keeping for each element the point of largest resistance factor; writes
// the mesh's "Resistance_factor" block with its ranges table and, with a
// report (null: none), adds the mesh's elements to it. Returns the number
// of steel-profile elements.
int CheckSteelBars(Analysis& analysis, int meshIndex, const std::string& analysisName, SteelBarReport* report,
                   const SteelBarHistory* history = nullptr);

}  // namespace strakon
