/*
 * Gives the nodes of a mesh their equation numbers, with extra equations where hinges release
 * degrees and fewer where coplanar shells leave a rotation out. Create fixes the layout of the
 * problem type, passes the nodes in order to NumberNode and then looks for link nodes between
 * beams and shells. A positive entry in nodeTable_ is a node's first equation; a negative one is
 * the 1-based index of its NodeAssambler. When the numbering is purely arithmetic the table is
 * dropped and simple_ is set, and ConnectNodeToNode rebuilds the table when it must change an
 * entry.
 */
#include "strakon/elements/assambler.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "strakon/base/messages.h"
#include "strakon/base/voidplex.h"
#include "strakon/elements/linknode.h"
#include "strakon/elements/numberinggeometry.h"
#include "strakon/model/analysiscodes.h"
#include "strakon/model/elem.h"
#include "strakon/model/eulerangles.h"
#include "strakon/model/material.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"
#include "strakon/model/nodeconstraint.h"
#include "strakon/model/rotules.h"

namespace strakon {

namespace {

constexpr int32_t TableChunk = 100;
constexpr double AxesTolerance = 1e-5;
// 190 is 128 + 62: of the six low bits, one for each degree, only the last is missing.
constexpr int32_t ShellPlaneMask = 190;  // all but the drilling rotation
constexpr int32_t TwoPlaneMask = 48;     // translations x, y
constexpr int32_t PlateMask = 14;        // translation z, rotations x, y

// Degrees run from 1 to 6, so plates with 3 active ones from number 3 use 3, 4 and 5.
struct ProblemLayout {
  int32_t activeCount;
  int32_t firstActive;
  int32_t mask;
};

const char* const RepeatedDegreesHelp =
    "Possible causes:\n"
    "   -One condition has been applied more that once to the same entity. Solution: Use 'Unassign' to unassign "
    "the condition and assign again\n"
    "   -Several rotules condition have been assigned to the same entity. Solution: Unassign the conditions that "
    "are not necessary\n"
    "Tools to check the model:\n"
    "   -Utilities->Signal ->Nodes (viewing the mesh). To locate the offending node\n"
    "   -Window entities in the condition to apply. To see the entities where the condition is applied\n";

// Angles taken modulo 2 pi before they are compared.
bool SameAxes(const double a[3], const double b[3])
{
  constexpr double twoPi = 2.0 * std::numbers::pi;
  double x[3], y[3];
  for (int i = 0; i < 3; ++i) {
    // Subtracting the floor also brings negative angles into range: -pi/2 and 3pi/2 both become
    // 3pi/2.
    x[i] = a[i] - twoPi * std::floor(a[i] / twoPi);
    y[i] = b[i] - twoPi * std::floor(b[i] / twoPi);
  }
  return CompareEulerAngles(x, y, AxesTolerance);
}

// The node's records that name a rotule of the element; fatal when two of
// them release a common degree.
std::vector<const NodeRotule*> MatchHinges(const Elem& e, const Node& node, const RotulesReader& rotules)
{
  std::vector<const NodeRotule*> matches;
  int32_t released = 0;
  for (const ElemRotule* er = rotules.GiveElemRotules(e.Number); er; er = er->Next) {
    for (const NodeRotule* r = rotules.GiveNodeRotules(node.Number); r; r = r->Next) {
      // Records without a name apply to the whole node and are handled by the callers.
      if (!r->HasName() || !SameRotuleName(r->Name, er->Name))
        continue;
      // Masks 4 and 6 share the bit 4, so a second hinge with 6 on the same element stops here.
      if (released & r->ReleasedDofs)
        FatalMessage("error in element ", e.Number, " and node ", node.Number,
                     " some rotules degrees are used more than once\n", RepeatedDegreesHelp);
      released |= r->ReleasedDofs;
      matches.push_back(r);
    }
  }
  return matches;
}

// True when a mask holds some but not all bits of a group: 32 within 56 is partial, while 56 or 0
// is not.
bool Partial(int32_t mask, int32_t group)
{
  const int32_t m = mask & group;
  return m != 0 && m != group;
}

// The rotule class of a node: 0 none, 1 full hinges or one for all beams,
// 2 hinges of some translations or rotations, 3 hinges in local axes.
int RotuleClass(const Node& node, const NodeRow& row, const RotulesReader* rotules, double axes[3])
{
  axes[0] = NodeAssambler::NoAxes;
  const NodeRotule* first = rotules ? rotules->GiveNodeRotules(node.Number) : nullptr;
  if (!first)
    return 0;
  bool allBeams = false;
  for (const NodeRotule* r = first; r; r = r->Next) {
    if (r->HasAxes()) {
      // A first angle at or below -1000 marks axes not set yet. The first hinge with axes supplies
      // them and later ones must agree.
      if (axes[0] <= -1000.0)
        std::copy(r->EulerAngles, r->EulerAngles + 3, axes);
      else if (!SameAxes(axes, r->EulerAngles))
        FatalMessage("error in node ", node.Number,
                     ". All rotules in one node must be  expressed in the same local axes system\n");
    }
    allBeams = allBeams || !r->HasName();
  }
  if (allBeams && first->Next)
    FatalMessage("error in node ", node.Number,
                 ". When one node has a rotule for all beams  it cannot also have different rotules for some "
                 "beams\n");
  if (allBeams)
    return 1;
  if (axes[0] > -1000.0)
    return 3;
  // Named hinges count only if an element of the row uses them, so a node whose names match
  // nothing is class 0.
  bool any = false;
  bool partial = false;
  for (Elem* e : row) {
    for (const NodeRotule* r : MatchHinges(*e, node, *rotules)) {
      any = true;
      partial = partial || Partial(r->ReleasedDofs, 56) || Partial(r->ReleasedDofs, 7);
    }
  }
  return !any ? 0 : partial ? 2 : 1;
}

// The three rotation bits along which a unit direction has a component.
int32_t RotationSet(ReaVec3 v, const NodeAssambler& na, double threshold)
{
  na.ToLocal(v.Data(), 3);
  int32_t set = 0;
  for (int i = 0; i < 3; ++i)
    if (std::fabs(v[i]) > threshold)
      set |= MaskBit(4 + i);
  return set;
}

// Returns a pointer into na.Rotules, valid only while nothing is appended there. An entry with
// mask 0 cannot match.
RotuleEquations* EntryMeeting(NodeAssambler& na, const Elem* e, int32_t set)
{
  for (RotuleEquations& r : na.Rotules)
    if (r.Element == e && (r.Mask & set) != 0)
      return &r;
  return nullptr;
}

}  // namespace

// What the numbering's refusal of a "2d" model says to its user.
constexpr const char* Frame2dRefused =
    "problem type 2d (a plane frame) is read but not analysed: give the frame problem type 3d, and to keep it in "
    "the x-y plane hold z and the rotations about x and y of its nodes in the constraints (code 001110)\n";

Assambler::~Assambler() = default;

// Returns the number of equations and replaces any earlier numbering. nodeElems, rotules and
// materials may be null.
int32_t Assambler::Create(int32_t, Mesh& firstMesh, int reorder, int32_t problemType, int32_t nodeWidth,
                          NodeElemTable* nodeElems, double coplanarityAngle, RotulesReader* rotules,
                          TypedPlex<Material>* materials)
{
  static constexpr ProblemLayout layouts[] = {
      {6, 1, DegreesMask}, {2, 1, TwoPlaneMask}, {2, 1, TwoPlaneMask}, {3, 3, PlateMask}};
  if (problemType < problem::Space3d || problemType > problem::Plates)
    FatalMessage("error in Assambler::Create. Unknown problemtype\n",
                 problemType == problem::Frame2d ? Frame2dRefused : "");
  // The table is indexed by the distance from Space3d, so its rows must keep the order of the
  // problem codes.
  const ProblemLayout& layout = layouts[problemType - problem::Space3d];
  problemType_ = problemType;
  nodeWidth_ = nodeWidth;
  activeCount_ = problemType == problem::Space3d ? nodeWidth : layout.activeCount;
  firstActive_ = layout.firstActive;
  lastActive_ = problemType == problem::Space3d ? nodeWidth : layout.firstActive + layout.activeCount - 1;
  problemMask_ = layout.mask;
  nodeAssamblers_.clear();
  nodeTable_.reset();
  nodeLinks_.reset();
  simple_ = 0;

  const int32_t highest = firstMesh.GiveNodes().Highest();
  // Without sorting or element data every node number up to the highest gets three equations, gaps
  // included, and no table is needed.
  if (nodeWidth == 3 && !reorder && !nodeElems) {
    simple_ = 1;
    equations_ = highest * 3;
    return equations_;
  }
  std::vector<Node*> order(static_cast<std::size_t>(highest), nullptr);
  if (reorder)
    firstMesh.SortNodesForNumbering(order.data());
  else
    for (int32_t k = 1; k <= highest; ++k)
      order[static_cast<std::size_t>(k - 1)] = firstMesh.GiveNodes().Get(k);

  nodeTable_ = std::make_unique<IntPlex>(TableChunk);
  int32_t next = 1;
  bool allNumbered = true;
  // Runs parallel to order, so CreateLinks can reuse the classes without computing them again.
  std::vector<NodeClass> classes(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (!order[i]) {
      allNumbered = false;
      continue;
    }
    const int32_t before = next;
    classes[i] = NumberNode(*order[i], nodeElems, coplanarityAngle, rotules, next);
    // A node that took no equations breaks the arithmetic rule, so the table has to stay.
    allNumbered = allNumbered && next > before;
  }
  if (nodeWidth == 6)
    CreateLinks(order, classes, nodeElems, materials);
  equations_ = next - 1;
  // All numbers from 1 to highest took the same count in ascending order, so the first equation
  // follows from the node number alone.
  if (nodeAssamblers_.empty() && !reorder && allNumbered) {
    simple_ = 1;
    nodeTable_.reset();
  }
  return equations_;
}

// Numbers one node and advances next past its equations. Plain nodes get a positive table entry;
// those with hinges, local axes or coplanar shells get a NodeAssambler. The class returned tells
// CreateLinks what meets at the node.
Assambler::NodeClass Assambler::NumberNode(Node& node, NodeElemTable* nodeElems, double coplanarityAngle,
                                           RotulesReader* rotules, int32_t& next)
{
  const NodeRow row = GiveNodeRow(nodeElems, node.Number);
  if (nodeWidth_ == 3) {
    // With an element table, a node that no element uses gets neither an entry nor equations.
    if (!nodeElems || !row.empty()) {
      nodeTable_->Put(node.Number, next);
      next += 3;
    }
    return {};
  }
  Elem* firstFace = nullptr;
  const int coplanar = CoplanarityClass(row, coplanarityAngle, firstFace, 1);
  const bool beam = HasBeam(row);
  double hingeAxes[3];
  const int hinges = RotuleClass(node, row, rotules, hingeAxes);
  const NodeClass cls{coplanar, hinges, beam};
  const NodeConstraint* c = node.Constraint;
  const int axesType = c ? c->GiveAxesType(nodeWidth_) : 0;

  // The short way needs a connected element, no hinges, no constraint axes and no shells lying in
  // one plane (class 2).
  if (coplanar < 2 && hinges == 0 && axesType != 1 && (coplanar == 1 || beam)) {
    nodeTable_->Put(node.Number, next);
    next += activeCount_;
    return cls;
  }
  nodeAssamblers_.push_back(std::make_unique<NodeAssambler>(next));
  NodeAssambler& na = *nodeAssamblers_.back();
  // Stored after the push, so the third assembler is entered as -3 and zero is never used.
  nodeTable_->Put(node.Number, -static_cast<int32_t>(nodeAssamblers_.size()));

  // Axes have to be settled before the hinges are numbered, because the group steps turn normals
  // and beam axes into them.
  if (axesType == 1)
    na.SetAxes(c->EulerAngles);
  if (hinges == 3) {
    if (axesType == 1 && !SameAxes(na.Axes, hingeAxes))
      FatalMessage("error in node ", node.Number,
                   ". There cannot be different local axes systems for constraints and for rotules in the same "
                   "node\n");
    if (axesType == 2)
      FatalMessage("error in node ", node.Number,
                   ". There are incompatible local axes systems for constraints and for rotules in the same node\n");
    if (axesType == 0)
      na.SetAxes(hingeAxes);
  } else if (hinges == 2 && axesType == 1) {
    FatalMessage("error in node ", node.Number,
                 ". There are incompatible local axes systems for constraints and for rotules in the same node "
                 "(2)\n");
  }
  // Records a face for nodes where beams meet shells. Its mask of 0 keeps it out of the later
  // steps, which test the degree bits.
  if (beam && (coplanar == 2 || (coplanar == 1 && hinges >= 1)))
    na.Rotules.push_back({firstFace, 0, 0});

  // Reserves the full count first, so hinge equations follow the main ones; the surplus is taken
  // back through shift below.
  next += activeCount_;
  int32_t mask;
  if (hinges >= 1) {
    mask = NumberHinges(node, row, na, *rotules, coplanarityAngle, next);
  } else if (coplanar == 1) {
    mask = activeCount_ == 6 ? DegreesMask : problemMask_;
  } else if (coplanar == 2 && activeCount_ == 6 && beam) {
    mask = DegreesMask | CoplanarFlag;
  } else if (coplanar == 2 && activeCount_ == 6) {
    double plane[3];
    const bool alongZ = PlaneAxes(*firstFace, plane);
    // Constraint axes that do not fit the plane of the shells prevent dropping the drilling
    // rotation, so all degrees stay and the flag marks the node.
    if ((axesType == 1 && !CompareEulerAngles(na.Axes, plane, AxesTolerance)) || (axesType == 2 && !alongZ)) {
      mask = DegreesMask | CoplanarFlag;
    } else {
      mask = ShellPlaneMask;
      if (!alongZ && !na.HasAxes())
        na.SetAxes(plane);
    }
  } else {
    mask = beam && activeCount_ == 6 ? DegreesMask : problemMask_;
  }
  na.Mask = mask;
  // The main equations are the mask's degrees, not the active count.
  const int32_t shift = CountDegrees(mask) - CountDegrees(problemMask_);
  next += shift;
  for (RotuleEquations& r : na.Rotules)
    if (r.Mask & DegreesMask)
      r.FirstEquation += shift;
  return cls;
}

// Finds a link node for each node where a hinge-free beam meets shells and stores it under the
// node's number. Runs after all nodes are numbered and while nodeTable_ still exists.
void Assambler::CreateLinks(const std::vector<Node*>& order, const std::vector<NodeClass>& classes,
                            NodeElemTable* nodeElems, TypedPlex<Material>* materials)
{
  for (std::size_t i = 0; i < order.size(); ++i) {
    const NodeClass& c = classes[i];
    if (!order[i] || c.coplanar < 1 || (c.coplanar != 2 && c.hinges < 1) || !c.beam)
      continue;
    const Node& node = *order[i];
    const NodeAssambler* na = Locate(node.Number).complex;
    // Nodes whose main equations carry the coplanar flag get no link.
    if (!na || (na->Mask & CoplanarFlag))
      continue;
    const NodeRow row = GiveNodeRow(nodeElems, node.Number);
    auto unhinged = [&](const Elem* e) { return !na->FindEntry(e); };
    auto shell = std::find_if(row.begin(), row.end(), [&](const Elem* e) {
      return IsFace(*e) && std::none_of(na->Rotules.begin(), na->Rotules.end(), [&](const RotuleEquations& r) {
               return r.Element == e && (r.Mask & ShellsFlag);
             });
    });
    // Searches backwards, so the last beam without a hinge entry is taken.
    auto beam = std::find_if(row.rbegin(), row.rend(),
                             [&](const Elem* e) { return e->GiveElemType() == Linear && unhinged(e); });
    if (shell == row.end() || beam == row.rend())
      continue;
    const Material* material = materials ? (*beam)->GiveMaterial(*materials) : nullptr;
    // Half the mean of the two widths: 0.30 and 0.50 give 0.20. Without a material the distance is
    // 0.
    const double d = material ? (material->GiveWidthYAprox() + material->GiveWidthZAprox()) / 4.0 : 0.0;
    Node* link = FindLinkNode(**shell, node, nodeElems, *this, d, BeamAxis(**beam));
    if (!nodeLinks_)
      nodeLinks_ = std::make_unique<TypedPlex<Node>>(TableChunk);
    nodeLinks_->Put(node.Number, link);
  }
}

// Gives each hinge its run of equations from next onwards and returns the mask of degrees that
// stay on the main ones. If two elements meet and both release the rotations (7), the main mask is
// 56.
int32_t Assambler::NumberHinges(Node& node, const NodeRow& row, NodeAssambler& na, RotulesReader& rotules,
                                double coplanarityAngle, int32_t& next)
{
  int32_t mask = 0;
  const NodeRotule* first = rotules.GiveNodeRotules(node.Number);
  const bool allBeams = first && !first->HasName();
  std::vector<std::pair<std::string, int32_t>> names;
  for (Elem* e : row) {
    const std::vector<const NodeRotule*> matches =
        allBeams ? std::vector<const NodeRotule*>{first} : MatchHinges(*e, node, rotules);
    // An element without a hinge keeps all degrees attached to the node.
    if (matches.empty())
      mask |= DegreesMask;
    for (const NodeRotule* r : matches) {
      const int32_t released = r->ReleasedDofs & DegreesMask;
      mask |= DegreesMask & ~released;
      auto seen = std::find_if(names.begin(), names.end(),
                               [&](const auto& n) { return r->HasName() && SameRotuleName(n.first, r->Name); });
      // Elements that share a named hinge share its equations, so next does not move. A nameless
      // hinge gives each element its own run.
      if (seen != names.end()) {
        na.Rotules.push_back({e, released, seen->second});
        continue;
      }
      na.Rotules.push_back({e, released, next});
      if (r->HasName())
        names.emplace_back(r->Name, next);
      next += CountDegrees(released);
    }
  }
  // Both group steps need the complete list, and from here on it must not grow, since they hold
  // pointers to its entries.
  NumberShellGroups(node, row, na, coplanarityAngle, mask);
  NumberBeamGroups(node, row, na, coplanarityAngle);
  return mask;
}

// Sorts the shells by the equations that take the rotation about their normal, either the main
// ones or those of a hinge, and flags each group that lies in one plane. Components of the normal
// below the threshold are ignored.
void Assambler::NumberShellGroups(Node& node, const NodeRow& row, NodeAssambler& na, double coplanarityAngle,
                                  int32_t& mask)
{
  const double threshold = 1.0 - std::cos(coplanarityAngle);
  struct Group {
    int32_t run;
    bool onEntry;
    std::vector<Elem*> shells;
  };
  std::vector<Group> groups;
  for (Elem* e : row) {
    if (!IsFace(*e))
      continue;
    const int32_t set = RotationSet(UnitNormal(*e), na, threshold);
    const RotuleEquations* entry = EntryMeeting(na, e, set);
    // The normal's rotation must lie wholly on one hinge: with set 5 and an entry releasing only
    // 4, the rotation would be split between two runs.
    if (entry && (entry->Mask & set) != set)
      FatalMessage("error in node ", node.Number,
                   " rotules for shell elements are too complex. Try to disconnect more rotational degrees for "
                   "element ",
                   e->Number, "\n");
    const int32_t run = entry ? entry->FirstEquation : na.FirstEquation;
    auto g = std::find_if(groups.begin(), groups.end(),
                          [&](const Group& x) { return x.run == run && x.onEntry == (entry != nullptr); });
    if (g == groups.end())
      groups.push_back({run, entry != nullptr, {e}});
    else
      g->shells.push_back(e);
  }
  for (const Group& g : groups) {
    Elem* face = nullptr;
    const bool coplanar = g.shells.size() == 1 || CoplanarityClass(g.shells, coplanarityAngle, face, 0) == 2;
    // Shells left on the node put the flag into the main mask, which the caller returns to
    // NumberNode.
    if (!g.onEntry) {
      if (coplanar)
        mask |= CoplanarFlag;
      continue;
    }
    // Every entry of the run is marked, including those of other elements sharing the hinge.
    for (RotuleEquations& r : na.Rotules)
      if ((r.Mask & DegreesMask) && r.FirstEquation == g.run)
        r.Mask |= ShellsFlag | (coplanar ? CoplanarFlag : 0);
  }
}

// Does for the rotation about a beam's axis what the shell step does for normals, and marks hinge
// entries whose run serves beams alone.
void Assambler::NumberBeamGroups(Node& node, const NodeRow& row, NodeAssambler& na, double coplanarityAngle)
{
  const double threshold = 1.0 - std::cos(coplanarityAngle);
  for (Elem* b : row) {
    if (b->GiveElemType() != Linear)
      continue;
    const int32_t set = RotationSet(BeamAxis(*b), na, threshold);
    RotuleEquations* entry = EntryMeeting(na, b, set);
    if (!entry)
      continue;
    if ((entry->Mask & set) != set)
      FatalMessage("error in node ", node.Number,
                   " rotules for beam elements are too complex. Try to connect or disconnect more rotational "
                   "degrees for element ",
                   b->Number, "\n");
    // A run with no other element also counts as beams only.
    bool beamsOnly = true;
    for (const RotuleEquations& r : na.Rotules)
      if ((r.Mask & DegreesMask) && r.FirstEquation == entry->FirstEquation && r.Element != b)
        beamsOnly = beamsOnly && r.Element->GiveElemType() == Linear;
    if (beamsOnly)
      entry->Mask |= BeamsOnlyFlag;
  }
}

// Makes node use the equations of target; the total count stays the same.
void Assambler::ConnectNodeToNode(const Node& node, const Node& target)
{
  // Simple numbering has no table to change, so it is written out first: with 6 degrees, node 3
  // starts at 2 * 6 + 1 = 13.
  if (simple_) {
    nodeTable_ = std::make_unique<IntPlex>(TableChunk);
    for (int32_t k = 1; k <= equations_ / activeCount_; ++k)
      nodeTable_->Put(k, (k - 1) * activeCount_ + 1);
    simple_ = 0;
  }
  // A target with a node assembler (axes, hinges, drilling groups) lends
  // it to the copy too: the copy's elements are among the target's.
  nodeTable_->Put(node.Number, nodeTable_->Get(target.Number));
}

}  // namespace strakon
