#pragma once

#include <vector>

namespace fluvane {

// The solvers' internal numbering of the equations of a structurally
// symmetric sparse pattern: reverse Cuthill-McKee (Cuthill & McKee 1969,
// George 1971) for a narrow band, whose level sets may be cut into parts
// that a triangular sweep can run side by side. A level set separates the
// levels before it from those after it, so with some levels taken out as
// separators the rest falls into parts that share no entry: the parts'
// rows come first, part by part, then the separators' rows, separator by
// separator (the domain-decomposition ordering of Saad 2003, section 12.6).
// Files and results keep the user's numbering; only the solvers see this one.
struct EquationOrder {
  std::vector<int> oldOf;  // new number -> old number
  std::vector<int> newOf;  // old number -> new number
  // Row ranges [starts[k], starts[k + 1]) in the new numbering: the first
  // parts ranges hold the parts, the others the separators. Ranges of one
  // kind share no entry; a part's rows meet only separators after them.
  std::vector<int> starts;
  int parts = 1;

  int Ranges() const { return static_cast<int>(starts.size()) - 1; }
};

// Orders the n rows of the pattern (compressed rows, columns 0-based, the
// pattern symmetric) with at most parts parts (1: plain reverse Cuthill-McKee).
EquationOrder OrderEquations(int n, const int* rowPointers, const int* columns, int parts);

}  // namespace fluvane
