#pragma once

#include <cstdint>

namespace fluvane {

class ReaVec;
class SparseMatrix;

// Steps of the background-mesh sizes; local node numbers from 1.

// Over row i of the full pattern: sum_{j != i} M_ij s_j / sum_{j != i} M_ij
// (not a number for a row without other entries).
double SymmetricNeighbourMean(const SparseMatrix& m, int i, const ReaVec& s);

// The desired size m eps^(-1/2) xi^(-1/(c+1)) of a node whose indicator
// xi is not 0; 0 otherwise.
double DesiredSize(double meanDistance, double epsilon, double xi, int c);

// Gives every node whose indicator is 0 the neighbour mean of the sizes,
// pass after pass, until none is left at 0. Answers false (and leaves the
// sizes found) when a pass changes no size: those nodes cannot be reached.
bool FillInSizes(const SparseMatrix& m, const ReaVec& xi, ReaVec& s);

// One pass of the node-count control: a += sum of the integer parts of
// V_i / s_i^2; false when a < t or a < 2, else every size times
// sqrt(a div t).
bool NodeCountPass(const ReaVec& volume, std::int64_t t, std::int64_t& a, ReaVec& s);

}  // namespace fluvane
