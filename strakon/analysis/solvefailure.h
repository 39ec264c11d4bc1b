#pragma once

#include <cstdint>

namespace strakon {

class Project;

// Where the equation numbering places an equation whose pivot vanished.
struct EquationPlace {
  int32_t Node = 0;          // node of the solved model
  int32_t Degree = 0;        // local degree 1..6
  int32_t Element = 0;       // element of a hinge run, 0 for none
  int LocalAxes = 0;         // the node has local axes
  int32_t NumEquations = 0;  // equations of the node
};

// Warns when the supports cannot prevent a rigid-body motion.
void CheckPrescribedNodes(Project& project);

// Tells where the system is singular and ends the run with exit code 2.
// code: -1 failure without location, below -1 minus the iterations of a
// conjugate-gradient solve, positive the equation of a vanished pivot
// (place then describes it). pass > 0 is the geometrically stiffened pass.
[[noreturn]] void ReportSolverFailure(Project& project, int code, int pass, const EquationPlace& place);

}  // namespace strakon
