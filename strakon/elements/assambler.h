#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "strakon/base/intplex.h"
#include "strakon/base/matriu.h"
#include "strakon/base/reavec.h"
#include "strakon/base/voidplex.h"
#include "strakon/elements/nodeassambler.h"
#include "strakon/elements/numberinggeometry.h"

namespace strakon {

class Elem;
class LinearSolver;
class Material;
class Mesh;
class Node;
class RotulesReader;
struct NodeElemTable;

// Where mass blocks go and with which factors. Without a mass solver the
// masses are lumped into the vectors.
struct MassTargets {
  LinearSolver* effective = nullptr;
  ReaVec* lumpedMass = nullptr;
  ReaVec* lumpedDamping = nullptr;
  LinearSolver* mass = nullptr;
  LinearSolver* damping = nullptr;
  double dampingFactor = 0.0;
  double massCoefficient = 0.0;
  double dampingCoefficient = 0.0;
  int dampingOn = 0;
  int effectiveOn = 0;
};

// Maps every node of the model to its equations of the global system and
// puts element blocks, loads and constraints there.
class Assambler {
 public:
  Assambler() = default;
  Assambler(const Assambler&) = delete;
  Assambler& operator=(const Assambler&) = delete;
  ~Assambler();

  // Numbers the equations of the first mesh's nodes; the number of
  // equations. The node count is not used. The node-element table may be
  // null; the rotules and materials may be null when the model has none.
  int32_t Create(int32_t nodeCount, Mesh& firstMesh, int reorder, int32_t problemType, int32_t nodeWidth,
                 NodeElemTable* nodeElems, double coplanarityAngle, RotulesReader* rotules,
                 TypedPlex<Material>* materials);
  // Gives node the equations of target (a node copy made for smoothing).
  void ConnectNodeToNode(const Node& node, const Node& target);

  int32_t GiveNumEquations() const { return equations_; }
  int32_t GiveNodeWidth() const { return nodeWidth_; }
  int IsSimple() const { return simple_; }
  // The node's numbering record, or null for a simple node or one without
  // equations.
  const NodeAssambler* GiveNodeAssambler(int32_t node) const;
  // First and last equation of a node; 0 and -1 without equations.
  void GiveNodeEquationRange(int32_t node, int32_t& first, int32_t& last) const;
  // The node's runs of equations for the element; their count (0: none).
  int GiveNodeRuns(int32_t node, const Elem* e, EquationRun* runs) const;
  // Node and degree of an equation, with the hinged element and axes flag.
  void GiveNodeOfEquation(int32_t equation, int32_t& node, int32_t& degree, const Elem*& e, int& hasAxes,
                          int32_t& count) const;

  // Whether shell e is in a coplanar group at the node (its drilling
  // rotation needs a stiffness of its own).
  int IsDrillingGrouped(const Elem& e, const Node& node) const;
  // Whether the node's coplanar shells have no equation for their rotation
  // about the normal (the plane's axes take it out).
  int DropsDrilling(const Node& node) const;
  // Whether both ends of the beam have hinge runs shared by beams only.
  int BeamEndsInBeamRotules(const Elem& beam) const;
  // Whether shells a and b share the same coplanar group at the node.
  int ShareCoplanarGroup(const Elem& a, const Elem& b, const Node& node) const;

  // The node to which the node's beams are linked, or null.
  const Node* GiveLinkNode(int32_t node) const;
  int HasNodeLinks() const { return nodeLinks_ != nullptr; }

  // Declares every pair of the two nodes' equations.
  void ConnectNodes(const Node& a, const Node& b, LinearSolver& solver, int withLinks);
  // Adds the block k (rows of a, columns of b, global axes, node width).
  void AddNodeBlock(const Node& a, const Node& b, const Elem* e, LinearSolver& solver, const Matriu& k);
  void AddBeamBlocks(const Elem& beam, LinearSolver& solver, const Matriu& k11, const Matriu& k12, const Matriu& k22);
  // Adds (or with assign writes) a node load in global axes. A share on a
  // degree that has no equation is reported, unless warnLost is false (an
  // element's own moment on a rotation that the numbering takes out, which
  // its stiffness lacks too).
  void AddNodeLoad(const Node& node, ReaVec& load, ReaVec& rhs, const Elem* e, int withLinks, int assign,
                   bool warnLost = true);

  // Adds a mass block: consistent into the mass solver, or lumped into the
  // lumped vectors (absolute row sums); the damping block (factor times
  // mass) and the effective block (mass coefficient times mass plus damping
  // coefficient times damping) follow the two switches.
  void AddNodeMassBlock(const Node& a, const Node& b, const Elem* e, const Matriu& m, const MassTargets& t);
  void AddBeamMassBlocks(const Elem& beam, const Matriu& m11, const Matriu& m12, const Matriu& m22,
                         const MassTargets& t);
  // A node's own mass: lumped as signed row sums.
  void AddNodeMass(const Node& node, const Matriu& m, const MassTargets& t);

  void ApplyNodeConstraints(const Node& node, const int32_t* flags, const double* values, LinearSolver& solver,
                            ReaVec& rhs, ReaVec& out);
  void ApplyNodeConstraintsDynamic(const Node& node, const int32_t* flags, const double* values,
                                   LinearSolver& stiffness, LinearSolver* mass, LinearSolver* damping,
                                   double dampingFactor, ReaVec& rhs, ReaVec& out, int prescribedOnly);
  void CalcNodeReactions(const Node& node, const int32_t* flags, const double* values, LinearSolver& solver,
                         const ReaVec& solution, ReaVec& out, int noSupports);
  void NegatePrescribed(const Node& node, const int32_t* flags, ReaVec& v) const;
  void GiveNodeValues(const Node& node, ReaVec& out, const ReaVec& v, const Elem* e) const;
  void GiveNodeValuesByNumber(int32_t node, ReaVec& out, const ReaVec& v, const Elem* e) const;
  void EnterNodeTranslations(const Node& node, ReaVec values, ReaVec& v) const;
  void PrintNodeValues(const Node& node, const ReaVec& v, std::ostream& os) const;
  // After a solution: the values of each linked node of the list follow
  // from its link node through the link matrices.
  void AssembleNodeLinks(TypedPlex<Node>& nodes, ReaVec& solution);

 private:
  // Where a node's equations are: none, a simple run, or its record.
  struct NodeEquations {
    int32_t first = 0;  // simple node: first equation
    const NodeAssambler* complex = nullptr;
  };
  NodeEquations Locate(int32_t node) const;
  // The runs of a node; a simple node gives one over the active degrees.
  int Runs(int32_t node, const Elem* e, EquationRun* runs, const Matriu*& axes, Matriu& axesStore) const;
  // The degrees (1-based) and equations that constraints act on.
  int TakenDegrees(int32_t node, int32_t* degrees, int32_t* equations, const NodeAssambler*& complex) const;
  // Turns a node vector from the node's axes into global axes.
  void ToGlobal(const NodeAssambler* complex, ReaVec& out) const;
  // Zeroes the node vector out, calls f(k, e) for every taken degree (k
  // 0-based, e its equation), then turns out into global axes.
  template <class F>
  void ForTakenDegrees(const Node& node, ReaVec& out, F f) const;
  struct NodeRuns {
    EquationRun runs[6];
    int count = 0;
  };
  void AddRunBlock(LinearSolver& solver, const EquationRun& a, const EquationRun& b, const Matriu& k);
  void AddRunPairs(LinearSolver& solver, const NodeRuns& a, const NodeRuns& b, bool same, const Matriu& k);
  // The block turned into the local axes of a (rows) and b (columns): k
  // itself, or the product kept in store.
  const Matriu& Turned(const Node& a, const Node& b, const Matriu& k, Matriu& store) const;
  const double* GiveRotation(const Node& node) const;

  // How a node of width 6 was classified: its coplanarity and rotule
  // classes and whether a beam meets there.
  struct NodeClass {
    int coplanar = 0;
    int hinges = 0;
    bool beam = false;
  };
  NodeClass NumberNode(Node& node, NodeElemTable* nodeElems, double coplanarityAngle, RotulesReader* rotules,
                       int32_t& next);
  void CreateLinks(const std::vector<Node*>& order, const std::vector<NodeClass>& classes, NodeElemTable* nodeElems,
                   TypedPlex<Material>* materials);
  // The link matrices of a linked node and its link node, or null.
  const Node* GiveLink(const Node& node, Matriu& a, Matriu& b) const;
  // Hands the three blocks of a beam to add node pair by node pair; an end
  // with a link node gives the link products instead of its own blocks.
  using BlockSink = std::function<void(const Node&, const Node&, const Matriu&)>;
  void BeamBlocks(const Elem& beam, const Matriu& k11, const Matriu& k12, const Matriu& k22,
                  const BlockSink& add) const;
  int32_t NumberHinges(Node& node, const NodeRow& row, NodeAssambler& na, RotulesReader& rotules,
                       double coplanarityAngle, int32_t& next);
  void NumberShellGroups(Node& node, const NodeRow& row, NodeAssambler& na, double coplanarityAngle, int32_t& mask);
  void NumberBeamGroups(Node& node, const NodeRow& row, NodeAssambler& na, double coplanarityAngle);

  int simple_ = 0;
  int32_t problemType_ = 0;
  int32_t nodeWidth_ = 6;
  int32_t activeCount_ = 6;
  int32_t firstActive_ = 1;
  int32_t lastActive_ = 6;
  int32_t problemMask_ = DegreesMask;
  int32_t equations_ = 0;
  std::unique_ptr<IntPlex> nodeTable_;
  std::vector<std::unique_ptr<NodeAssambler>> nodeAssamblers_;
  std::unique_ptr<TypedPlex<Node>> nodeLinks_;  // node number -> linked node (not owned)
  Matriu transposed_;                           // scratch of the block transposes
  Matriu turned_;                               // scratch of the blocks in local axes
};

}  // namespace strakon
