#pragma once

#include <cstdint>
#include <vector>

namespace strakon {

class Elem;
class Matriu;

// Flags above the six degree bits of the masks of the numbering.
constexpr int32_t DegreesMask = 63;
constexpr int32_t BeamsOnlyFlag = 64;  // a hinge run shared by beams only
constexpr int32_t CoplanarFlag = 128;  // its shells form one coplanar group
constexpr int32_t ShellsFlag = 256;    // shells use the hinge run

// Equations of degree k (1..6) are in bit 6 - k of a mask.
constexpr int32_t MaskBit(int32_t k)
{
  return 1 << (6 - k);
}

// Number of degrees in the low six bits of a mask.
int32_t CountDegrees(int32_t mask);

// A run of equations {first, first degree .. last degree}.
struct EquationRun {
  int32_t First;
  int32_t FirstDegree;
  int32_t LastDegree;
};

// The equations of one hinged element end at a node, or (mask 0) the marker
// naming the shell to which the node's beams are linked.
struct RotuleEquations {
  Elem* Element;
  int32_t Mask;
  int32_t FirstEquation;
};

// Numbering of a node that needs more than a run of global degrees: local
// axes, a reduced set of degrees, hinges or a beam-to-shell link.
class NodeAssambler {
 public:
  static constexpr double NoAxes = -10000.0;

  explicit NodeAssambler(int32_t firstEquation) : FirstEquation(firstEquation) {}

  bool HasAxes() const { return Axes[0] > -1000.0; }
  // Sets the local axes and keeps their 3x3 matrix for the assembly.
  void SetAxes(const double angles[3]);
  // The 3x3 axes matrix row by row, or null without local axes.
  const double* GiveRotation() const { return HasAxes() ? Rotation : nullptr; }

  // 1 when the node has no local axes (m untouched); else m is the axes
  // matrix at the width (3 or 6) and the result 0. With check, width 3
  // requires the local z axis to be global z.
  int GiveAxesMatrix(int32_t nodeNumber, Matriu& m, int32_t width, int check) const;
  // Turns a node vector of the width from local into global axes (R v)
  // or back (R' v); nothing without local axes.
  void ToGlobal(double* v, int32_t width) const { Turn(v, width, false); }
  void ToLocal(double* v, int32_t width) const { Turn(v, width, true); }
  // The runs of the node's degrees 1..width for the element; 0 means one
  // run over all of them (runs[0] filled).
  int GiveEquationRuns(const Elem* e, EquationRun* runs, int32_t width) const;
  void GiveEquationRange(int32_t& first, int32_t& last) const;
  // Degree of an equation of this node, with the hinged element owning it.
  int32_t GiveLocalDegree(int32_t equation, const Elem*& e, int& hasAxes) const;

  // The element's hinge entry (nonzero mask), or null.
  const RotuleEquations* FindEntry(const Elem* e) const;
  // The equation of each degree 1..width for the element (0: none).
  void GiveDegreeEquations(const Elem* e, int32_t width, int32_t* equations) const;

  double Axes[3] = {NoAxes, 0.0, 0.0};  // set through SetAxes
  int32_t Mask = 0;
  int32_t FirstEquation;
  std::vector<RotuleEquations> Rotules;

 private:
  void Turn(double* v, int32_t width, bool transpose) const;

  double Rotation[9] = {};  // the axes matrix of Axes, row by row
};

}  // namespace strakon
