#pragma once

#include "strakon/base/reavec.h"

namespace strakon {

class Assambler;
class LinearSolver;
class Project;

// Adds the reaction of every constrained degree of freedom of the current
// case to the node's reaction store: the row of the system matrix times the
// solution for a prescribed degree, minus spring constant times
// displacement for an elastic support.
void CalcReactions(Project& project, Assambler& assambler, LinearSolver& solver, const ReaVec& displacements);
// Hands the reactions of the current case found at the mid-side nodes that
// the 6-node conversion added, half to each corner of their edge.
void SplitMidSideReactions(Project& project);

}  // namespace strakon
