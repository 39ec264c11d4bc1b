#pragma once

#include <cstdio>
#include <istream>
#include <memory>
#include <string>
#include <vector>

#include "strakon/base/reavec3.h"
#include "strakon/concrete/concretesection.h"
#include "strakon/concrete/report/formatwriter.h"
#include "strakon/concrete/report/imagewriter.h"
#include "strakon/model/elem.h"
#include "strakon/model/mesh.h"

namespace strakon {

// Transverse reinforcement of the element and its safety coefficient.
struct StirrupRecord {
  int legs = 0;
  int stirrupDiameter = 0;         // mm
  int minStirrupDiameter = 0;      // mm
  double stirrupSpacing = 0.0;     // m
  double maxStirrupSpacing = 0.0;  // m
  double requiredArea = 0.0;       // m2/m
  double transverseSafety;
  int spacingChange = 0;
  double changePosition = 0.0;  // m
  double widerSpacing = 0.0;    // m

  StirrupRecord();
  // Counts, diameters, spacings, area and the spacing change to zero.
  void Reset();
};

// Shear quantities of a check section: effective depth d, web width b0 (m),
// tension steel ratio rho1 (at most 0.02), size factor xi and the cube root
// of 100 rho1 fck[MPa].
struct ShearValues {
  double d = 0.0, b0 = 0.0, rho1 = 0.0, xi = 0.0, root = 0.0;
};

// The concrete design of one reinforced-concrete bar element: its data, its
// internal forces along the bar per load case, its check sections and the
// image writer of its report drawings. SI units; diameters in mm.
class ConcreteDesign {
 public:
  // Element uses (keyword ElemUse).
  enum ElementUse { Automatic, Support, BeamCentral, BeamExtremes, BeamAll, Plate, Shell, Wall };
  // Result components per load case and result point.
  static constexpr int Components = 6;
  static constexpr int MaxSections = 3;

  ConcreteDesign();
  ConcreteDesign(const ConcreteDesign&) = delete;
  ConcreteDesign& operator=(const ConcreteDesign&) = delete;

  // The nominal covering from the exposure classes, with its report
  // paragraph; -1, covering unchanged, for an exposure without one.
  int CalcCovering(FormatWriter& writer);
  // Classifies the member from its ULS forces and initialises its one or
  // three check sections; -1 for a column in tension.
  int ChooseSections(FormatWriter& writer);

  // Reads one "problem type concrete dimension" problem from input, designs
  // and checks the element, writes the report through writer and the
  // safety coefficients to results. baseName is null without a report. 1
  // after "totalenddata" or the end of the input, 0 after "enddata".
  int ReadAndDesign(std::istream& input, FormatWriter& writer, std::FILE* results, const std::string* baseName);
  // Designs (design 1) or verifies the reinforcement and writes the element's
  // report; 0 when every verification passed, else -1.
  int CheckElement(int design, FormatWriter& writer);

  // Shear check of the element (stirrups designed in design mode); -1 on
  // failure.
  int CheckShear(int design, FormatWriter& writer);
  // Slab check without shear reinforcement of section k; -1 on failure.
  int CheckShearWithoutReinforcement(double V1, double V2, double x1, int k, FormatWriter& writer);
  // Stirrup check (web compression under V1 at x1, skipped for V1 < 0; web
  // tension under V2 at x2) of section k, choosing the stirrups in design
  // mode: -1 failed, 0 passed, 1 a new layout that passes.
  int CheckShearWithReinforcement(double V1, double x1, double V2, double x2, int k, int design, FormatWriter& writer);
  ShearValues GiveShearValues(int k) const;
  double ShearMagnitudeAt(double x) const;

  // The elevation image of the bar (400 x 200), also into the DXF drawing:
  // bars, full-reinforcement zones, stirrups and section marks. The result
  // of CloseImage.
  int DrawElevation(FormatWriter& writer, const std::string& align);
  // The table of the governing forces and, with several result points and
  // an active writer, their strength diagrams; -1 when a diagram's image
  // cannot be written.
  int WriteForcesTable(FormatWriter& writer);
  // The diagram (400 x 150) of kind 1 axial force, 2 main moment, 3
  // secondary moment or 4 shear along the bar; 1 (no image) when the
  // quantity is zero over the bar, else the result of CloseImage.
  int DrawStrengthDiagram(int kind, FormatWriter& writer, const std::string& align);
  // The same picture left open in the image writer; 1 without one.
  int PaintStrengthDiagram(int kind);
  // The side-by-side tables of the element's properties and of its safety
  // coefficients with the global one; 0.
  int WritePropertiesTable(FormatWriter& writer);
  // Magnitude of the ULS main shear of largest magnitude over 21 positions.
  double GiveShearExtreme() const;

  // Extremes {minimum, maximum} of N, the main moment and (when not null)
  // the secondary moment over the ULS load cases at x; unchanged without one.
  void GiveUltimateEnvelopeAt(double x, double axial[2], double main[2], double secondary[2]) const;
  // The same over the service load cases; -1, unchanged, without one.
  int GiveServiceEnvelopeAt(double x, double axial[2], double main[2], double secondary[2]) const;
  // Signed N, main and secondary moment of largest magnitude over 21
  // positions along the bar and all ULS load cases.
  void GiveUltimateExtremes(double& axial, double& main, double& secondary) const;
  // Signed ULS main shear of largest magnitude at x (at most L).
  void GiveShearAt(double x, double& shear) const;

  // Interpolated component c of load case k of the results at x.
  double ValueAt(const std::vector<double>& results, int k, double x, int c) const;
  int MainMomentComponent() const { return mainAxis == 1 ? 4 : 5; }
  int SecondaryMomentComponent() const { return mainAxis == 1 ? 5 : 4; }
  int MainShearComponent() const { return mainAxis == 1 ? 2 : 1; }

  std::string name;
  int memberClass = 0;
  int bendingClass = 0;
  int elementUse = 0;
  int mainAxis = 0;
  // The element's mesh record (type and node count); outlives the element.
  std::unique_ptr<Mesh> elementMesh;
  std::unique_ptr<Elem> element;
  int ultimateCount = 0;
  int serviceCount = 0;
  int resultPoints = 1;
  // Index (k * resultPoints + p) * 6 + c for load case k, point p, component c.
  std::vector<double> ultimateResults;
  std::vector<double> serviceResults;
  std::vector<std::string> ultimateNames;
  std::vector<std::string> serviceNames;
  int sectionCount = 0;
  int governingSection = 0;
  ConcreteSection sections[MaxSections];
  std::vector<int> longitudinalDiameters;
  std::vector<int> transverseDiameters;
  ReaVec3 gravity;
  std::string exposureClass;
  std::string specificExposure;
  std::string execution;
  StirrupRecord stirrups;
  std::string concreteName;
  std::string steelName;
  int automaticCovering = 1;
  double widthY = 0.0, widthZ = 0.0;  // m
  double fyk = 0.0;                   // Pa
  double fck = 0.0;
  double Es = 2e11;
  double Ec = 0.0;
  double gammaS = 1.15;
  double gammaC = 1.5;
  double covering = 0.0;    // m
  double separation = 0.0;  // m
  double length = 0.0;      // m
  double alpha = 0.0;
  double maxAxial = 0.0;  // N
  int shellMode = 0;
  ImageWriter imageWriter;

 private:
  // A wider stirrup spacing away from the support next to the largest shear
  // at xV.
  void SearchWiderSpacing(double xV, double d, int k, FormatWriter& writer);
  int Envelope(const std::vector<double>& results, int count, double x, double axial[2], double main[2],
               double secondary[2]) const;
};

}  // namespace strakon
