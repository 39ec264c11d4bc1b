/*
 * Keeps the supports of one node and its reactions per solved step. Input lines are merged into
 * the flags and values by Set and SetLocalAxes; the reaction store is sized separately by
 * SizeReactionStores, which has to run before reactions are accessed. MergeTwoConstraints derives
 * the constraint of a node lying between two others.
 */
#include "strakon/model/nodeconstraint.h"

#include <memory>

#include "strakon/base/messages.h"
#include "strakon/model/eulerangles.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"
#include "strakon/model/project.h"

namespace strakon {

namespace {

constexpr double AxesTolerance = 1e-5;
constexpr int32_t MaxMergeDegrees = 100;

}  // namespace

NodeConstraint::NodeConstraint(int32_t degrees, int32_t steps)
    : Flags(static_cast<std::size_t>(degrees), 0),
      Values(static_cast<std::size_t>(degrees), 0.0),
      Work(static_cast<std::size_t>(degrees), 0.0)
{
  SizeReactions(steps);
}

// The arrays given and the stored ones must hold at least the given number of degrees. Springs of
// 100 and 50 on one degree give 150; a later prescribed 0.01 replaces that sum, and a spring after
// it is ignored.
void NodeConstraint::Set(const int32_t* flags, const double* values, int32_t degrees)
{
  for (int32_t k = 0; k < degrees; ++k) {
    if (flags[k] == 0 || (Flags[k] == 1 && flags[k] == 2))
      continue;
    Flags[k] = flags[k];
    if (flags[k] == 1)
      Values[k] = values[k];
    else
      Values[k] += values[k];
  }
}

void NodeConstraint::SetLocalAxes(const double angles[3], int32_t nodeNumber)
{
  if (!HasLocalAxes) {
    HasLocalAxes = 1;
    std::copy(angles, angles + 3, EulerAngles);
  } else if (!CompareEulerAngles(EulerAngles, angles, AxesTolerance)) {
    FatalMessage("Error: Trying to assign to constraints to node ", nodeNumber, " with different local axes\n");
  }
}

int NodeConstraint::GiveAxesType(int32_t degrees) const
{
  if (HasLocalAxes)
    return 1;
  // Counts the constrained degrees in a group of three; none or all three make the group not
  // partial.
  auto partly = [&](int32_t first) {
    int n = 0;
    for (int32_t k = first; k < first + 3; ++k)
      n += Flags[k] != 0;
    return n == 1 || n == 2;
  };
  return partly(0) || (degrees == 6 && partly(3)) ? 2 : 0;
}

void NodeConstraint::SplitReaction(int32_t degrees, double* a, double* b, int32_t step)
{
  double* r = GiveReactions(step);
  for (int32_t k = 0; k < degrees; ++k) {
    // With local axes every component is moved, even where the flag is 0.
    if (!HasLocalAxes && Flags[k] == 0)
      continue;
    a[k] += 0.5 * r[k];
    b[k] += 0.5 * r[k];
    // Clearing the share makes a second call for the same step add nothing.
    r[k] = 0.0;
  }
}

void NodeConstraint::SizeReactions(int32_t steps)
{
  // Step-major layout: 6 degrees and 3 steps take 18 values, and step 2 starts at index 6. Sizing
  // again discards the stored reactions.
  Reactions.assign(Flags.size() * static_cast<std::size_t>(steps), 0.0);
}

NodeConstraint* MergeTwoConstraints(int32_t degrees, const NodeConstraint* a, const NodeConstraint* b, double tolerance,
                                    int32_t steps)
{
  if (!a || !b || a->HasLocalAxes != b->HasLocalAxes)
    return nullptr;
  if (a->HasLocalAxes && !CompareEulerAngles(a->EulerAngles, b->EulerAngles, tolerance))
    return nullptr;
  if (degrees > MaxMergeDegrees)
    FatalMessage("error in MergeTwoConstraints\n");
  // Held by a unique_ptr so that the null return below frees it; the caller owns the released
  // result.
  auto merged = std::make_unique<NodeConstraint>(degrees, steps);
  bool common = false;
  for (int32_t k = 0; k < degrees; ++k) {
    // Springs are not carried over, not even when both nodes have one. Prescribed values 0.01 and
    // 0.03 give 0.02.
    if (a->Flags[k] != 1 || b->Flags[k] != 1)
      continue;
    common = true;
    merged->Flags[k] = 1;
    merged->Values[k] = 0.5 * (a->Values[k] + b->Values[k]);
  }
  if (!common)
    return nullptr;
  if (a->HasLocalAxes) {
    merged->HasLocalAxes = 1;
    MeanOfTwoEulerAngles(a->EulerAngles, b->EulerAngles, merged->EulerAngles);
  }
  return merged.release();
}

void SizeReactionStores(Project& project)
{
  if (project.NumMeshes == 0)
    return;
  const int32_t steps = project.GiveNumSolvedCases();
  int32_t cursor = 0;
  // Only the nodes of the first mesh are visited; cursor holds the position between calls of Next.
  while (Node* n = project.Meshes[0]->GiveNodes().Next(cursor))
    if (n->Constraint)
      n->Constraint->SizeReactions(steps);
}

}  // namespace strakon
