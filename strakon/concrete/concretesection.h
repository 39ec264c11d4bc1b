#pragma once

#include <array>
#include <string>
#include <vector>

#include "strakon/concrete/barlayout.h"

namespace strakon {

class ConcreteDesign;
class FormatWriter;

// An acting or capacity pair {N, M}.
using ForcePair = std::array<double, 2>;

// One check section of a concrete bar with its longitudinal reinforcement.
// The top face and the bottom face are the two faces normal to h.
class ConcreteSection {
 public:
  // Stores the values and empties the reinforcement.
  void Init(int number, int situation, int arrangement, ConcreteDesign* owner, double x, double b, double h);

  // Decodes a section description ("Symmetric", "As=", "A's=", "At=" with
  // entries "nDd" or "nDdc/scm") into the layouts, the design's stirrups
  // and the areas; malformed text is fatal.
  void ReadDescription(const std::string& text);
  // The reinforcement written back as a section description.
  void WriteDescription(std::string& out) const;
  // Report texts of top/bottom (face 0: top, else bottom) and of the bars
  // that run on to the bar ends.
  void GiveLayoutText(std::string& out, int face) const;
  void GiveContinuingLayoutText(std::string& out, int face) const;

  // Lays out bars for AsTop and AsBot from the admissible diameters; -1
  // when no diameter fits a face.
  int ArrangeBars();
  // The face areas from the laid-out bars, then the compression-bar rule.
  void UpdateAreas();
  // Diameters (mm) over the compressed faces; 0 without any.
  int GiveSmallestCompressedDiameter() const;
  int GiveLargestCompressedDiameter() const;
  // Distances from the faces to the centroids of their bars, unless given.
  void ComputeMechanicalCovers();

  // Minimum longitudinal reinforcement (geometric, then by situation) for
  // the design's largest axial force Nd; in design mode (design 1) the face
  // areas are raised and the bars laid out again. 0 passed unchanged, 1
  // raised and passed, -1 failed.
  int CalcMinimumLongitudinal(double Nd, int design, FormatWriter& writer);
  // The intermediate bars of the top layout on both side faces (symmetric
  // arrangement only), m2.
  double SideBarArea() const;

  // Section strength under an axial force and a moment (bending sign s: 0
  // bottom face in tension, 1 top face), N positive in tension, moments
  // about mid-depth. {N, M} at the neutral-axis depth x.
  void GiveSectionForces(double x, double result[2], int s) const;
  // The depth at which N vanishes.
  double CalcPureBendingDepth(int s) const;
  // Capacity over action along the ray of constant eccentricity; 10.0 for
  // (0, 0), 0.0 when no capacity point is found.
  double CalcSafetyAlongRay(double N, double M) const;
  // Ultimate moment at the acting axial force over |M|; 10.0 for M = 0, 0.0
  // beyond the axial capacity or when no point is found.
  double CalcSafetyAtAxial(double N, double M) const;
  // n pairs {N, M} from pure tension through the positive moments to pure
  // compression and back through the negative ones.
  void CalcInteractionDiagram(ForcePair* points, int n) const;
  // n pairs of one bending sign: pivot A, domains 2 to 4, pivot C.
  void CalcInteractionBranch(ForcePair* points, int n, int s) const;

  // Capacity ratio of the pair (N, M) at x after, in design mode (design
  // 1), growing the face areas until it passes or a face reaches b h/4;
  // -1.0 when a face has no area.
  double DesignBending(double N, double M, double x, int design, FormatWriter& writer);
  // The smallest ratio of the governing ULS combinations at x; the acting
  // pairs are appended to points when given.
  double CheckPosition(int situation, double x, std::vector<ForcePair>* points, int design, FormatWriter& writer);

  // The bars of the tension face that run on to the bar ends: the corner
  // bars and further bars until they exceed a third of the face's area.
  void CalcContinuingBars();
  // Where the full tension reinforcement may stop on each side (xPosMin,
  // xPosMax) with the shift rule and the anchorage; appends the acting
  // pairs, the 40 points of the reduced section's diagram and its labels
  // (entries 2 and 3). Areas and safety are unchanged on return.
  void CalcExtension(std::vector<ForcePair>* points, std::vector<ForcePair>& diagram, std::vector<std::string>& labels,
                     FormatWriter& writer);

  // Design moments of a compressed member: minimum eccentricity on M1 and
  // buckling amplification in both directions; -1 for a slenderness over
  // 100. Without an axial force the moments stay as they act.
  int CalcDesignMoments(double N, double& M1, double& M2, FormatWriter& writer);
  // 1/I of the biaxial interaction sum I = Md1/Mu1 + Md2/Mu2 after any
  // design; -1.0 for a face without area or a slenderness over 100.
  double DesignBiaxial(double N, double M1, double M2, double x, int design, FormatWriter& writer);
  // The worst combination of the ULS envelope along the bar, which becomes
  // the section's position; appends its two acting pairs.
  double CheckCompressedMember(std::vector<ForcePair>* points, int& pairCount, int design, FormatWriter& writer);

  // The interaction diagram image (420 x 300): the points before index k
  // dashed, the rest solid; the first t markers as triangles, the others as
  // squares; labels: solid curve, triangles, dashed curve, squares. The
  // result of CloseImage.
  int DrawInteractionDiagram(FormatWriter& writer, const std::vector<ForcePair>& diagram, int k,
                             const std::vector<ForcePair>& markers, int t, const std::vector<std::string>& labels,
                             const std::string& align);
  // The same picture left open in the design's image writer.
  void PaintInteractionDiagram(const std::vector<ForcePair>& diagram, int k, const std::vector<ForcePair>& markers,
                               int t, const std::vector<std::string>& labels);
  // The ultimate limit state under normal forces by the section's role,
  // silently and then, with the writer active, with its diagram and report;
  // -1 when a face has no area.
  int CheckNormalForces(int design, FormatWriter& writer);

  // One cracking check under the service envelope at x: 0 passed or
  // nothing to check, -1 crack width exceeded (or unknown exposure), -2/-3
  // concrete compression limit exceeded with the top/bottom face the more
  // compressed, -4 no service forces or no strains.
  int CalcCracking(FormatWriter& writer);
  // The check, growing the face areas in design mode (design 1) until it
  // passes or a face exceeds b h/4 (-1, bars cleared).
  int CheckCracking(int design, FormatWriter& writer);

  // The cross-section image (300 x 300), also into the DXF drawing: outline,
  // dimensions and axes, and, when the bars provide the designed areas,
  // the bars with their texts and the stirrup. The result of CloseImage.
  int DrawSection(FormatWriter& writer, const std::string& align);

  // Gives the receiving section the bars that run through it from the
  // governing section.
  static void CopyLayoutFrom(ConcreteSection& receiving, const ConcreteSection& governing);

  int number = 0;
  ConcreteDesign* owner = nullptr;
  int situation = 0;    // 1 compression, 2 tension, 3 both signs, 4 positive, 5 negative bending
  int arrangement = 0;  // 1 asymmetric, 2 one of three sections, 3 symmetric
  double b = 0.0;       // m, parallel to the neutral axis
  double h = 0.0;       // m, in the direction of the main bending
  double x = 0.0;       // m along the bar

  double xPosMin = -1.0;
  double xPosMax = -1.0;
  double AsTop = 0.0;  // m2
  double AsBot = 0.0;
  int spacedLayout = 0;
  BarLayout top, bottom;
  BarLayout carriedTop, carriedBottom;
  BarLayout continuingTop, continuingBottom;
  double topCover = 0.0;  // m
  double bottomCover = 0.0;
  int topCoverGiven = 0;
  int bottomCoverGiven = 0;
  int compressionBarsCounted = 0;
  double minimumSafety = 0.0;
  double longitudinalSafety = 0.0;
  double crackingSafety = 0.0;

 private:
  void ApplyCompressionBarRule();
  // One growth step of a design loop (factor f, the sign of the moment, the
  // areas remembered on entry): grows a face, lays out the bars and, after a
  // failed layout, undoes the step and retries with 1 % or with the
  // compressed bars counted (laying out before or after the restore).
  // False once a face exceeds b h/4.
  bool GrowFaces(double& f, bool negative, double rememberedTop, double rememberedBot, bool layOutLast);
  void LayoutText(std::string& out, const BarLayout& layout, int face) const;
  // The winning group of intermediate bars for the remaining area, or -1.
  int ChooseBars(double remaining, int reference, double W1, double H1, double W2, double H2, int& n) const;
};

// Total eccentricity ee + ea of the approximate buckling method for the
// depth h, effective length l0, radius of gyration ic and yield strain ey.
double CalcBucklingEccentricity(double ee, double h, double l0, double ic, double ey, FormatWriter& writer);

// Basic anchorage length (m) of a bar of d mm in the bond position of the
// situation (4: position I, else II), with its lower limit; a concrete
// strength outside HA-20 to HA-50 is fatal.
double AnchorageLength(double fck, double fyk, int d, int situation);
// Row of the anchorage table for fck (Pa): 0 for HA-20 and HA-25 up to 5 for
// HA-50; -1 outside.
int AnchorageTableRow(double fck);

}  // namespace strakon
