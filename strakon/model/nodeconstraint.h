#pragma once

#include <cstdint>
#include <vector>

namespace strakon {

class Project;

// Prescribed and elastically supported degrees of one node, owned by it.
// Reaction stores are not sized here: the analysis set-up sizes them once
// the number of solved cases is final, whatever the order of the blocks.
class NodeConstraint {
 public:
  explicit NodeConstraint(int32_t degrees, int32_t steps = 0);

  int32_t NumDegrees() const { return static_cast<int32_t>(Flags.size()); }

  // Merges a line's flags and values: a prescribed degree stays prescribed
  // against a spring, springs add up, a new prescribed value replaces.
  void Set(const int32_t* flags, const double* values, int32_t degrees);
  // Stores the axes, or ends the run when different ones are stored.
  void SetLocalAxes(const double angles[3], int32_t nodeNumber);
  // 1 local axes; 2 one or two translations (or rotations) constrained; else 0.
  int GiveAxesType(int32_t degrees) const;
  // Moves half of the step's reactions into a and half into b.
  void SplitReaction(int32_t degrees, double* a, double* b, int32_t step);

  // Zeroed reaction store of the given number of solved steps.
  void SizeReactions(int32_t steps);
  int32_t NumSteps() const { return NumDegrees() ? static_cast<int32_t>(Reactions.size()) / NumDegrees() : 0; }
  // The reactions of step 1, 2, ...
  double* GiveReactions(int32_t step) { return Reactions.data() + static_cast<std::size_t>(step - 1) * Flags.size(); }

  std::vector<int32_t> Flags;     // 0 free, 1 prescribed value, 2 elastic support
  std::vector<double> Values;     // prescribed value or spring stiffness, result units
  std::vector<double> Reactions;  // degrees x steps, step-major
  std::vector<double> Work;       // components of the kept reaction maxima
  double MaxForceSquared = 0.0;
  double MaxMomentSquared = 0.0;
  int HasLocalAxes = 0;
  double EulerAngles[3] = {0.0, 0.0, 0.0};
};

// The constraint of a node created between two constrained nodes: the
// degrees prescribed in both, with the mean values; null when none.
NodeConstraint* MergeTwoConstraints(int32_t degrees, const NodeConstraint* a, const NodeConstraint* b, double tolerance,
                                    int32_t steps);

// Sizes the reaction store of every constraint of the model's nodes for
// the model's solved cases.
void SizeReactionStores(Project& project);

}  // namespace strakon
