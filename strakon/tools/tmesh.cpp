/*
 * Reads and writes meshes of nodes and elements, and carries nodal forces from one mesh to
 * another. Reading goes block by block and turns node numbers into pointers at once, so a block's
 * nodes must precede its elements. For the transfer, the source mesh enters sample points of its
 * elements into an octree; the target mesh looks up the sample nearest to each of its nodes,
 * projects the node on that sample's element and weights the corner forces. The samples belong to
 * the source mesh, which must stay alive and not be sampled again while the tree is in use.
 */
#include "strakon/tools/tmesh.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>
#include <memory>

#include "strakon/base/messages.h"
#include "strakon/base/octtree.h"
#include "strakon/base/timetable.h"
#include "strakon/model/inputwords.h"
#include "strakon/model/mesh.h"

namespace strakon {

namespace {

// Absolute bound, in the units of the mesh, below which a length, a cross product or a local
// coordinate counts as zero.
constexpr double Small = 1e-7;
// Corner nodes of the element types 1 to 5, the least node count a block
// may declare; no type has more than MaxNnode nodes.
constexpr int32_t Corners[] = {0, 2, 3, 4, 4, 8};
constexpr int32_t MaxNnode = 27;
// Coordinates beyond this (or not finite) would overflow the octree's box.
constexpr double MaxCoordinate = 1e100;
// Node numbers may span at most this many times the node count plus the
// margin (the analysis' rule for its element numbers).
constexpr int64_t NumberSpan = 10;
// With 100 nodes the highest number allowed is 10 * 100 + 10000 = 11000.
constexpr int64_t NumberMargin = 10000;

// Passes over everything up to the first digit and reads an integer there;
// false at the end of the stream.
bool ReadNumberAfter(std::istream& is, int32_t& value)
{
  int c;
  // Peeking leaves the first digit in the stream for the extraction below. A sign is passed over
  // like other text, so -3 reads as 3.
  while ((c = is.peek()) != std::char_traits<char>::eof() && !std::isdigit(c))
    is.get();
  return c != std::char_traits<char>::eof() && static_cast<bool>(is >> value);
}

int32_t TypeFromWord(std::istream& is)
{
  // Zero stands for a word that is no element type.
  if (const int32_t type = ReadElemTypeWord(is))
    return type;
  ProjectionError("TElemType must be: Linear,Triangle,Quadrilateral, Tetrahedra or Hexahedra\n");
}

const char* TypeName(int32_t type)
{
  static const char* const names[] = {"",           "Linear",    "Triangle", "Quadrilateral",
                                      "Tetrahedra", "Hexahedra", "Prisma",   "Point"};
  return type >= Linear && type < int32_t(std::size(names)) ? names[type] : "";
}

// Stores p under number in the list, refusing what the list would refuse.
template <typename T>
void PutNumbered(OwningTypedPlex<T>& list, int32_t number, std::unique_ptr<T> p)
{
  // The checks come before Put, so a bad number in the input ends with a message that names it.
  if (number < 1)
    ProjectionError("Invalid void index " + std::to_string(number));
  if (!list.IsFree(number))
    ProjectionError("Repeated index " + std::to_string(number) + " in VoidPlex");
  list.Put(number, std::move(p));
}

template <typename T, typename F>
void ForEach(TypedPlex<T>& list, F f)
{
  int32_t cursor = 0;
  while (T* p = list.Next(cursor))
    f(*p);
}

[[noreturn]] void TypeNotImplemented(int32_t type)
{
  ProjectionError("TElemType " + std::to_string(type) + " not implemented\n");
}

}  // namespace

void ProjectionError(const std::string& message)
{
  // Flushed before the exit so that the message is out. Callers count on this not returning:
  // several have no return after it.
  std::printf("ERROR FOUND:\t%s\n", message.c_str());
  std::fflush(stdout);
  ExitWithError();
}

int FindWordOrEnd(std::istream& is, const char* word)
{
  std::string w;
  while (ReadWord(is, w)) {
    // The word must be given in lower case and may be any part of the one read, so "elements" also
    // finds TElements. The result is 0 when found and 1 at the end of the stream, so a true value
    // means that it is absent.
    if (Lower(w).find(word) != std::string::npos)
      return 0;
  }
  return 1;
}

int TNode::Read(std::istream& is)
{
  if (!(is >> Number)) {
    // Something other than a number closes the list. The failed state must be cleared, or the
    // search for the following keyword could read nothing.
    is.clear();
    return 0;
  }
  std::string rest;
  ReadLine(is, rest);
  double& z = (*this)[2];
  // Lines of a two-dimensional mesh have no third number, and z then stays 0.
  z = 0.0;
  std::sscanf(rest.c_str(), "%lf %lf %lf", &(*this)[0], &(*this)[1], &z);
  for (int a = 0; a < 3; ++a) {
    // Written as a negated comparison so that a NaN, for which each comparison is false, is
    // refused as well.
    if (!(std::fabs((*this)[a]) <= MaxCoordinate))
      ProjectionError("Fichero de malla incorrecto.\nEl nodo " + std::to_string(Number) +
                      " tiene coordenadas no v\xE1lidas.");
  }
  return 1;
}

void TNode::Write(std::ostream& os) const
{
  char line[96];
  std::snprintf(line, sizeof line, "%5d%15g%15g%15g\n", Number, (*this)[0], (*this)[1], (*this)[2]);
  os << line;
}

int TElem::Read(std::istream& is, int32_t renumberTo)
{
  if (!(is >> Number)) {
    is.clear();
    return 0;
  }
  // Replaced before the nodes are read, so the messages below use the new number.
  if (renumberTo)
    Number = renumberTo;
  for (TNode*& node : Nodes) {
    int32_t n = 0;
    if (!(is >> n))
      is.clear();
    // The element keeps a pointer and not the number, so a later renumbering of the nodes needs no
    // change here. The node list goes on owning the node.
    node = Mesh->Nodes.Get(n);
    if (!node)
      ProjectionError("Fichero de malla incorrecto.\nEl elemento " + std::to_string(Number) + " usa el nodo " +
                      std::to_string(n) + ", que no est\xE1 en la lista de nodos.");
  }
  std::string rest;
  ReadLine(is, rest);
  // The last number is optional and is 0 when the line ends after the nodes.
  Further = 0;
  std::sscanf(rest.c_str(), "%i", &Further);
  return 1;
}

void TElem::Write(std::ostream& os) const
{
  char field[24];
  std::snprintf(field, sizeof field, "%5d   ", Number);
  os << field;
  for (const TNode* node : Nodes) {
    // Taken from the node itself, so the output follows any renumbering.
    std::snprintf(field, sizeof field, "%15d", node->Number);
    os << field;
  }
  os << "\n";
}

int TElem::ProjectPoint(const ReaVec3& p, double* weights, double& distance) const
{
  const ReaVec3& a = *Nodes[0];
  const ReaVec3& b = *Nodes[1];
  distance = 0.0;
  if (Mesh->TElemType == Linear) {
    const double length = (b - a).Norm();
    if (length < Small)
      return 0;
    const ReaVec3 u = (b - a) / length;
    const double along = ReaVec3::Dot(p - a, u);
    // Refused when the point lies farther from the line than the element is long.
    if ((a + u * along - p).Norm() > length)
      return 0;
    // The parameter of the foot on the line, signed: a node before A is
    // extrapolated rather than mirrored inside the element.
    const double t = along / length;
    // For A at x = 0, B at x = 2 and a point at (-0.5, 1, 0), t is -0.25 and the weights are 1.25
    // and -0.25; they still add up to 1.
    weights[0] = 1.0 - t;
    weights[1] = t;
    return 1;
  }
  if (Mesh->TElemType != Triangle)
    TypeNotImplemented(Mesh->TElemType);
  const ReaVec3& c = *Nodes[2];
  // The norm is twice the area of the triangle. Nearly collinear corners give no usable normal and
  // are refused below.
  const ReaVec3 normal = VectorProd(b - a, c - a);
  const double area = normal.Norm();
  if (area < Small)
    return 0;
  const ReaVec3 n = normal / area;
  const double limit = 1.0 / 64.0;
  // The helper axis must not be parallel to the normal, or the cross product that gives e1 would
  // vanish. It is z, unless the normal itself is almost along z; then y is taken.
  const ReaVec3 up =
      (std::fabs(n[0]) < limit && std::fabs(n[1]) < limit) ? ReaVec3(0.0, 1.0, 0.0) : ReaVec3(0.0, 0.0, 1.0);
  ReaVec3 e1 = VectorProd(up, n);
  e1 /= e1.Norm();
  const ReaVec3 e2 = VectorProd(n, e1);
  const ReaVec3 ab = b - a, ac = c - a, ap = p - a;
  // In the plane, with A as origin, B is (ax, ay), C is (bx, by) and the point is (px, py). The
  // weights w2 and w3 solve w2 * B + w3 * C = P.
  const double ax = ReaVec3::Dot(ab, e1), ay = ReaVec3::Dot(ab, e2);
  const double bx = ReaVec3::Dot(ac, e1), by = ReaVec3::Dot(ac, e2);
  const double px = ReaVec3::Dot(ap, e1), py = ReaVec3::Dot(ap, e2);
  double w2, w3;
  // The first form divides by ax; when B lies on the e2 axis, the first equation gives w3
  // directly. For corners (0,0,0), (1,0,0), (0,1,0) and the point (0.25, 0.25, 3), w3 and w2 are
  // both 0.25, the first weight is 0.5 and the distance is 3.
  if (std::fabs(ax) >= Small) {
    w3 = (py - ay * px / ax) / (by - bx * ay / ax);
    w2 = (px - w3 * bx) / ax;
  } else {
    w3 = px / bx;
    w2 = (py - w3 * by) / ay;
  }
  weights[0] = 1.0 - w2 - w3;
  weights[1] = w2;
  weights[2] = w3;
  // Signed, positive on the side the normal points to. A point outside the triangle is not
  // refused; it just gets a negative weight.
  distance = ReaVec3::Dot(ap, n);
  return std::isfinite(weights[0]) && std::isfinite(w2) && std::isfinite(w3);
}

TMesh::TMesh(int32_t nodeChunk, int32_t elemChunk, int32_t dimension, int32_t type, int32_t nnode)
    : Dimension(dimension), Nnode(nnode), TElemType(type), Nodes(nodeChunk), Elems(elemChunk)
{}

TMesh::~TMesh() = default;

int TMesh::Read(std::istream& is, int renumber)
{
  // Kept across the blocks, so renumbered elements of a second block go on from those of the
  // first.
  int32_t elemsRead = 0;
  for (bool first = true;; first = false) {
    if (ReadBlock(is, renumber, elemsRead, first) != 0)
      return -1;
    if (!is.good()) {
      if (Nodes.Highest() == 0)
        ProjectionError("List of nodes does not contain any node\n");
      return 0;
    }
  }
}

int TMesh::ReadBlock(std::istream& is, int renumber, int32_t& elemsRead, bool first)
{
  int32_t dimension = 0, nnode = 0;
  if (FindWordOrEnd(is, "dimension") || !ReadNumberAfter(is, dimension))
    return -1;
  if (FindWordOrEnd(is, "elemtype"))
    return -1;
  const int32_t type = TypeFromWord(is);
  if (FindWordOrEnd(is, "nnode") || !ReadNumberAfter(is, nnode))
    return -1;
  // More nodes than corners are allowed, as for elements with nodes along their edges; projection
  // and sampling use the corners alone.
  if (nnode < Corners[type] || nnode > MaxNnode)
    ProjectionError("Fichero de malla incorrecto.\nNnode = " + std::to_string(nnode) + " no vale para " +
                    TypeName(type) + ".");
  // One element layout for the whole file: the elements of every block
  // are read with it.
  if (!first && (type != TElemType || nnode != Nnode))
    ProjectionError(
        "Fichero de malla incorrecto.\nLos bloques de la malla tienen distinto tipo de elemento o "
        "n\xFAmero de nodos.");
  // Set only after the comparison above, which needs the layout of the block before.
  Dimension = dimension;
  TElemType = type;
  Nnode = nnode;
  FindWordOrEnd(is, "coordinates");
  ReadNodes(is);
  FindWordOrEnd(is, "end");
  // ReadElems looks up nodes by number, so it has to run after ReadNodes has stored those of the
  // block.
  FindWordOrEnd(is, "elements");
  ReadElems(is, renumber, elemsRead);
  FindWordOrEnd(is, "end");
  SkipLine(is);
  return 0;
}

void TMesh::ReadNodes(std::istream& is)
{
  // The nodes are gathered first because the limit depends on how many there are, and it is
  // checked for all before one is stored.
  std::vector<std::unique_ptr<TNode>> block;
  for (;;) {
    SkipSeparators(is);
    auto node = std::make_unique<TNode>();
    if (!node->Read(is))
      break;
    block.push_back(std::move(node));
  }
  const int64_t limit = NodeNumberLimit > 0
                            ? NodeNumberLimit
                            : NumberSpan * (int64_t{Nodes.Count()} + int64_t(block.size())) + NumberMargin;
  for (const auto& node : block) {
    if (node->Number > limit)
      ProjectionError("Fichero de malla incorrecto.\nEl nodo " + std::to_string(node->Number) +
                      " est\xE1 fuera del rango de 1 a " + std::to_string(limit) + ".");
  }
  for (auto& node : block) {
    // Copied beforehand, because after the move the pointer no longer gives access to the node.
    const int32_t number = node->Number;
    PutNumbered(Nodes, number, std::move(node));
  }
}

void TMesh::ReadElems(std::istream& is, int renumber, int32_t& elemsRead)
{
  for (;;) {
    SkipSeparators(is);
    auto elem = std::make_unique<TElem>(this, Nnode);
    // With renumbering the number in the file is read and dropped. The count rises only when an
    // element is stored, so the numbers run from 1 without gaps.
    if (!elem->Read(is, renumber ? elemsRead + 1 : 0))
      return;
    const int32_t number = elem->Number;
    PutNumbered(Elems, number, std::move(elem));
    elemsRead++;
  }
}

void TMesh::RemoveUnusedNodes()
{
  // One place more than the highest number, because node numbers index it directly and start at 1.
  std::vector<char> used(static_cast<std::size_t>(Nodes.Highest()) + 1, 0);
  ForEach<TElem>(Elems, [&](TElem& e) {
    for (TNode* n : e.Nodes)
      used[n->Number] = 1;
  });
  int32_t cursor = 0;
  while (auto* n = Nodes.Next(cursor)) {
    // An erased node is in no element, so no element is left with a pointer to it.
    if (!used[n->Number])
      Nodes.Erase(n->Number);
  }
  Nodes.Trim();
}

void TMesh::RemoveAndRenumberNodes()
{
  RemoveUnusedNodes();
  std::vector<TNode*> kept;
  ForEach<TNode>(Nodes, [&](TNode& n) { kept.push_back(&n); });
  // The same node objects are put back below, so this relies on Clear letting go of them without
  // destroying them. The pointers in the elements stay good and see the new numbers: nodes met as
  // 2, 5 and 9 become 1, 2 and 3.
  Nodes.Clear();
  for (std::size_t i = 0; i < kept.size(); ++i) {
    kept[i]->Number = static_cast<int32_t>(i) + 1;
    Nodes.Put(kept[i]->Number, kept[i]);
  }
}

void TMesh::FillOctTree(OctTree& tree)
{
  TimeTable timer;
  timer.Start("Filling OctTree");
  struct Rule {
    int32_t count;
    // One row per sample, with the weights of the corners; each row adds up to 1 and lies inside
    // the element. On a line from x = 0 to x = 4 the samples fall at 1 and 3.
    double weights[3][3];
  };
  static constexpr Rule line = {2, {{0.75, 0.25, 0.0}, {0.25, 0.75, 0.0}}};
  static constexpr Rule triangle = {3, {{0.6, 0.2, 0.2}, {0.2, 0.6, 0.2}, {0.2, 0.2, 0.6}}};
  if (TElemType != Linear && TElemType != Triangle)
    ProjectionError("TElemType not implemented\n");
  const Rule& rule = TElemType == Linear ? line : triangle;
  const int32_t corners = Corners[TElemType];
  samples_.clear();
  // Needed for more than speed: the tree is given pointers to these samples, and growth of the
  // vector would move them.
  samples_.reserve(static_cast<std::size_t>(Elems.Count()) * rule.count);
  ForEach<TElem>(Elems, [&](TElem& e) {
    for (int32_t s = 0; s < rule.count; ++s) {
      ReaVec3 position(0.0, 0.0, 0.0);
      for (int32_t k = 0; k < corners; ++k)
        position += *e.Nodes[k] * rule.weights[s][k];
      samples_.push_back({nullptr, &e, position});
      TSample& sample = samples_.back();
      // Set once the sample is in its final place, as it points into the sample itself.
      sample.point = &sample.position;
      tree.EnterPoint(&sample, 0);
    }
  });
  timer.Stop();
}

void TMesh::InterpolateForces(OctTree& tree, const double* fx, const double* fy, const double* fz, double* Fx,
                              double* Fy, double* Fz)
{
  TimeTable timer;
  timer.Start("Interpolating");
  if (TElemType != Linear && TElemType != Triangle)
    ProjectionError("TElemType of Strakon TMesh not implemented\n");
  const double* f[3] = {fx, fy, fz};
  double* F[3] = {Fx, Fy, Fz};
  ForEach<TNode>(Nodes, [&](TNode& p) {
    double d = 0.0;
    // The cast requires that the tree holds TSample points alone, as FillOctTree enters them. The
    // nearest sample chooses the element to project on.
    const auto* sample = static_cast<const TSample*>(tree.GiveNearestPoint(p, d, 0));
    double w[3] = {0.0, 0.0, 0.0};
    double distance = 0.0;
    if (!sample || !sample->elem->ProjectPoint(p, w, distance))
      ProjectionError("Cannot project meshes");
    const TElem& e = *sample->elem;
    // The type comes from the mesh of the element found, which need not be that of this mesh.
    const int32_t corners = Corners[e.Mesh->TElemType];
    for (int c = 0; c < 3; ++c) {
      double sum = 0.0;
      // The given arrays are indexed by the source node numbers less one, and the results by those
      // of this mesh, so each must reach the highest number of its mesh.
      for (int32_t k = 0; k < corners; ++k)
        sum += w[k] * f[c][e.Nodes[k]->Number - 1];
      // The sign is reversed: weights 0.75 and 0.25 with forces 4 and 8 add up to 5, and -5 is
      // stored.
      F[c][p.Number - 1] = -sum;
    }
  });
  timer.Stop();
}

void TMesh::WriteForceLoads(std::ostream& os, const double* Fx, const double* Fy, const double* Fz)
{
  if (TElemType != Linear && TElemType != Triangle)
    TypeNotImplemented(TElemType);
  const int32_t corners = Corners[TElemType];
  ForEach<TElem>(Elems, [&](TElem& e) {
    double mean[3] = {0.0, 0.0, 0.0};
    for (int32_t k = 0; k < corners; ++k) {
      const int32_t i = e.Nodes[k]->Number - 1;
      // Each element gets the mean over its corners: 2 and 4 at the ends of a line give 3.
      mean[0] += Fx[i] / corners;
      mean[1] += Fy[i] / corners;
      mean[2] += Fz[i] / corners;
    }
    if (TElemType == Linear)
      mean[2] = 0.0;
    char line[128];
    std::snprintf(line, sizeof line, "\t%d\t%g\t%g\t%g\n", e.Number, mean[0], mean[1], mean[2]);
    os << line;
  });
}

void TMesh::Write(std::ostream& os, int dense)
{
  // In the dense form each number up to the highest gets a line, so the position in the list
  // equals the node number; gaps are filled with a node at the origin.
  TypedPlex<TNode>& nodes = Nodes;
  // The three keywords stand in the order in which ReadBlock looks for them.
  os << "MESH    dimension " << Dimension << " TElemType " << TypeName(TElemType) << "  Nnode " << Nnode << "\n";
  os << "Coordinates\n";
  if (dense) {
    for (int32_t i = 1; i <= nodes.Highest(); ++i) {
      if (const auto* n = nodes.Get(i)) {
        n->Write(os);
      } else {
        char line[48];
        std::snprintf(line, sizeof line, "%5d   0.0   0.0   0.0   \n", i);
        os << line;
      }
    }
  } else {
    ForEach<TNode>(nodes, [&](TNode& n) { n.Write(os); });
  }
  os << "end coordinates\n\nTElements\n";
  ForEach<TElem>(Elems, [&](TElem& e) { e.Write(os); });
  os << "end elements\n";
}

}  // namespace strakon
