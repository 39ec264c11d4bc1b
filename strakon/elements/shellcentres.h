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
// as the load vector needs them: the centre's static shapes S_a of every
// element with element loads, kept when the stiffness forms its kernel, or
// else formed when its loads are handed to its nodes (with the directors
// of its mesh, built the first time).
class ShellCentres {
 public:
  ShellCentres(Project& project, const Assambler& assambler);
  ~ShellCentres();
  ShellCentres(const ShellCentres&) = delete;
  ShellCentres& operator=(const ShellCentres&) = delete;

  // Keeps the shapes of the element's formed kernel when it has loads.
  void Keep(const Elem& elem, const ShellKernel& kernel);
  // Node a of the 8-noded element receives S_a^T f of the centre's share f
  // (six global values) of its loads.
  void AddLoad(const Elem& elem, const double* f, ReaVec& rhs, Assambler& assambler);

 private:
  // The 8 x 6 x 6 values of S_a, a = 1..8.
  static constexpr std::size_t ShapeValues = 8 * 36;
  // The kept shapes of one mesh: slot by element number - lowest (-1 for
  // none) into values.
  struct Kept {
    int32_t lowest = 0;
    std::vector<int32_t> slot;
    std::vector<double> values;
  };

  int MeshOf(const Elem& elem) const;
  double* KeptShapes(const Elem& elem, bool add);
  const ShellDirectors& DirectorsOf(int mesh);

  Project& project_;
  const Assambler& assambler_;
  std::vector<std::unique_ptr<ShellDirectors>> directors_;  // per mesh
  std::vector<Kept> kept_;                                  // per mesh
  ShellKernel kernel_;
  ReaVec force_;
  std::vector<double> formed_;
};

}  // namespace strakon
