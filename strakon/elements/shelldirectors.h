#pragma once

#include <cstdint>
#include <memory>

namespace strakon {

class Assambler;
class Elem;
class Project;

// The directors of the curved shells of one mesh. A node of a smooth
// surface has one director, the mean of the unit normals there of the
// faces of every shell mesh that meet at it, so that neighbours turn their
// fibres about the same axes and the rotation about it strains none of
// them, as degenerated shells are built (Ahmad, Irons and Zienkiewicz 1970;
// Bathe and Bolourchi 1980). Where faces fold by more than a crease angle
// each takes the mean over the faces that lie within that angle of its own
// normal (the separate directors of a crease, whose rotations then hold
// each other); where the numbering keeps no equation for the rotation about
// the normal (a coplanar group), all of the node's faces share one. Nodes
// are those that share equations (the copies of a node split by material
// are one node); normals opposite within the angle count as alike, and
// every director points to its own element's side.
class ShellDirectors {
 public:
  ShellDirectors(const Project& project, int meshIndex, const Assambler& assambler);

  // The unit directors of the element's nodes, in node order.
  const double (*Of(const Elem& e) const)[3];

 private:
  int32_t lowest_ = 0;
  int32_t nnode_ = 0;
  std::unique_ptr<double[][3]> directors_;  // [element slot * nnode + node]
};

}  // namespace strakon
