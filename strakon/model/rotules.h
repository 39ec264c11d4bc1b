#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>

#include "strakon/base/voidplex.h"

namespace strakon {

class Elem;
class Mesh;

// Released degree k (1..6) is bit 6 - k of a release mask.
constexpr int32_t DegreeBit(int32_t k)
{
  return 1 << (6 - k);
}

// A hinge at a node: released degrees, optionally in local axes and
// optionally named to tie it to element ends.
struct NodeRotule {
  static constexpr double NoAxes = -10000.0;

  bool HasAxes() const { return EulerAngles[0] > -1000.0; }
  bool HasName() const { return !Name.empty(); }

  double EulerAngles[3] = {NoAxes, 0.0, 0.0};
  int32_t ReleasedDofs = 0;
  std::string Name;  // empty: no name, the rotule holds for all beams
  NodeRotule* Next = nullptr;
};

// The name of a node rotule that an element's ends join.
struct ElemRotule {
  std::string Name;
  ElemRotule* Next = nullptr;
};

// Frees a chain of rotules from its first.
template <class Rotule>
struct FreeRotuleChain {
  void operator()(Rotule* r) const
  {
    while (r) {
      Rotule* next = r->Next;
      delete r;
      r = next;
    }
  }
};
// The first rotule of each node (or element), by number; owns the chains.
template <class Rotule>
using RotuleChains = OwningTypedPlex<Rotule, FreeRotuleChain<Rotule>>;

// Rotule names are compared without regard to case.
bool SameRotuleName(const std::string& a, const std::string& b);

// 1 when the axes, names (without regard to case) and releases are equal.
int CompareRotules(const NodeRotule& a, const NodeRotule& b);
int CompareRotules(const ElemRotule& a, const ElemRotule& b);

// The hinges of the input, by node and by element number.
class RotulesReader {
 public:
  RotulesReader() = default;
  ~RotulesReader();
  RotulesReader(const RotulesReader&) = delete;
  RotulesReader& operator=(const RotulesReader&) = delete;

  // Block rotules; nodes are looked up in the first mesh.
  void ReadNodeRotules(std::istream& is, const Mesh& firstMesh);
  // Block elem_rotules; elements are looked up in the meshes in order.
  void ReadElemRotules(std::istream& is, int numMeshes, const std::unique_ptr<Mesh>* meshes);
  // A hinge file: every rotules and elem_rotules block, other words skipped.
  void ReadHinges(std::istream& is, int numMeshes, const std::unique_ptr<Mesh>* meshes);

  // Appends the rotule to the node's chain unless an equal one is there
  // (then it is freed). Takes ownership.
  void AddNodeRotule(int32_t node, NodeRotule* rotule);
  void AddElemRotule(int32_t elem, ElemRotule* rotule);

  NodeRotule* GiveNodeRotules(int32_t node) const;
  ElemRotule* GiveElemRotules(int32_t elem) const;

  // Copies to the new node the rotules that A and B have in common.
  void CopyCommonRotules(int32_t a, int32_t b, int32_t newNode);

  void Clear();

 private:
  // Rotation hinges named `name` at the ends of element e marked "0" in the code.
  void HingeEnds(const Elem& e, const std::string& code, const std::string& name);

  std::unique_ptr<RotuleChains<NodeRotule>> nodeRotules_;
  std::unique_ptr<RotuleChains<ElemRotule>> elemRotules_;
};

}  // namespace strakon
