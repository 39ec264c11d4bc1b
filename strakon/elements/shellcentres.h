#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "strakon/base/reavec.h"
#include "strakon/elements/shellkernel.h"

namespace strakon {

class Assambler;
class Elem;
class Project;
class ShellDirectors;

// The condensed centres of the 8-noded shells (ShellKernel::CondenseCentre)
// as the load vector needs them: an element's kernel is formed when its
// centre's share of the loads is handed to its nodes, with the directors
// of its mesh built the first time.
class ShellCentres {
 public:
  ShellCentres(Project& project, const Assambler& assambler);
  ~ShellCentres();
  ShellCentres(const ShellCentres&) = delete;
  ShellCentres& operator=(const ShellCentres&) = delete;

  // Node a of the 8-noded element receives S_a^T f of the centre's share f
  // (six global values) of its loads.
  void AddLoad(const Elem& elem, const double* f, ReaVec& rhs, Assambler& assambler);

 private:
  const ShellDirectors& DirectorsOf(const Elem& elem);

  Project& project_;
  const Assambler& assambler_;
  std::vector<std::unique_ptr<ShellDirectors>> directors_;  // per mesh
  ShellKernel kernel_;
  ReaVec force_;
};

}  // namespace strakon
