/*
 * Reads a finite element mesh from text, checks it, and keeps its nodes and elements in numbered
 * lists. Read takes the parts in a fixed order: the header with dimension, element type and node
 * count, then the coordinates, then the elements, which look up their nodes in the list just
 * filled. Later changes go through SetNnode, AddElem and AddNode, and WriteVistrelMesh prints the
 * mesh, optionally with the node numbers of the input. The node list is either owned by the mesh
 * or shared with it from outside.
 */
#include "strakon/model/mesh.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <string>

#include "strakon/base/messages.h"
#include "strakon/base/voidplex.h"
#include "strakon/model/elem.h"
#include "strakon/model/inputwords.h"
#include "strakon/model/node.h"
#include "strakon/model/units.h"

namespace strakon {

namespace {

constexpr int32_t ListChunk = 100;
// No element type has more nodes; larger counts are refused on reading so
// that no element line allocates for them.
constexpr int32_t MaxNnode = 27;
// Widest range of element numbers accepted per element read.
constexpr int64_t MaxNumberRange = 10;

// Passes over everything up to the first digit and reads an integer there.
// Passes over everything up to the first digit and reads the number there;
// a minus sign right before the digits makes it negative ("Nnode = -2" is
// -2, not 2). A number that does not fit 32 bits is fatal, naming the item.
int32_t ReadNumberAfter(std::istream& is, const char* item)
{
  int c;
  bool negative = false;
  // The flag is overwritten with each character passed over, so only a minus directly before the
  // first digit counts: "-2" gives -2, but "- 2" gives 2.
  while ((c = is.peek()) != std::char_traits<char>::eof() && !std::isdigit(c))
    negative = is.get() == '-';
  if (c == std::char_traits<char>::eof())
    FatalMessage("end of file and no digit found\n");
  std::string digits = negative ? "-" : "";
  while ((c = is.peek()) != std::char_traits<char>::eof() && std::isdigit(c))
    digits += static_cast<char>(is.get());
  int32_t value = 0;
  // The digits are gathered as text first, so a number of any length is read whole and can be
  // quoted in the message.
  if (!ParseInt(digits, value))
    FatalMessage("error: ", item, " = ", digits, " does not fit a 32-bit integer\n");
  return value;
}

}  // namespace

int32_t ReadElemTypeWord(std::istream& is)
{
  std::string w;
  ReadWord(is, w);
  // The two blanks make w[0] and w[1] valid for an empty or one-letter word. Only these letters
  // decide, so "Tri" is a triangle, while "t" alone matches nothing and gives 0.
  w = Lower(w) + "  ";
  if (w[0] == 'l')
    return Linear;
  if (w[0] == 'q')
    return Quadrilateral;
  if (w[0] == 'h')
    return Hexahedra;
  if (w[0] == 't' && w[1] == 'r')
    return Triangle;
  if (w[0] == 't' && w[1] == 'e')
    return Tetrahedra;
  return 0;
}

int32_t ReadElemType(std::istream& is)
{
  if (const int32_t type = ReadElemTypeWord(is))
    return type;
  FatalMessage("ElemType must be: Linear,Triangle,Quadrilateral, Tetrahedra or Hexahedra\n");
}

namespace {

// Before a node or element line: blanks, ":" and "=" are passed over and
// comment lines skipped.
void SkipLineStart(std::istream& is)
{
  // Blanks, marks and comments can follow each other in any order, hence the loop. At the end of
  // the stream peek gives no mark and the loop ends; the item's own Read then has to report that
  // nothing is left.
  for (;;) {
    is >> std::ws;
    int c = is.peek();
    if (c == '#')
      SkipLine(is);
    else if (c == ':' || c == '=')
      is.get();
    else
      return;
  }
}

}  // namespace

const char* InvalidNnodeMessage(int32_t type, int32_t nnode)
{
  struct Rule {
    // Shorter lists repeat a count to fill the three places, because the search covers the whole
    // array and a zero there would be accepted as a count.
    int32_t counts[3];
    const char* message;
  };
  static constexpr Rule rules[] = {
      {{2, 2, 2}, "error only the 2-noded beam element is implemented\n"},
      {{3, 6, 6}, "error only the 3-noded and 6-noded triangle elements are implemented\n"},
      {{4, 8, 9}, "error only the 4-8-9-noded quadrilateral element are implemented\n"},
      {{4, 10, 10}, "error only the 4-noded and 10-noded tetrahedra elements are implemented\n"},
      {{8, 20, 27}, "error only the 8-20-27-noded hexahedra elements are implemented\n"},
  };
  if (type < Linear || type > Hexahedra)
    return "error: Unknown element type\n";
  // The rules stand in the order of the element type values, starting at Linear, so a new type
  // needs its row at the matching place. A null result means that the count is valid.
  const Rule& rule = rules[type - 1];
  return std::find(std::begin(rule.counts), std::end(rule.counts), nnode) == std::end(rule.counts) ? rule.message
                                                                                                   : nullptr;
}

const char* ElemTypeName(int32_t type)
{
  static const char* const names[] = {"", "Linear", "Triangle", "Quadrilateral", "Tetrahedra", "Hexahedra"};
  return (type >= Linear && type <= Hexahedra) ? names[type] : "";
}

// nodes_ is set from ownedNodes_, and members are initialised in the order of their declaration,
// so ownedNodes_ must be declared first.
Mesh::Mesh(Project* project, int32_t nodeChunk)
    : ownedNodes_(std::make_unique<OwningTypedPlex<Node>>(nodeChunk)),
      nodes_(ownedNodes_.get()),
      elems_(std::make_unique<OwningTypedPlex<Elem>>(ListChunk)),
      project_(project)
{}

// ownedNodes_ stays empty here: the mesh only points to the shared list, which must outlive it.
Mesh::Mesh(Project* project, NodeList& sharedNodes)
    : nodes_(&sharedNodes), elems_(std::make_unique<OwningTypedPlex<Elem>>(ListChunk)), project_(project)
{}

Mesh::~Mesh() = default;

void Mesh::Read(std::istream& is, const Units& units, int useDkt)
{
  FindWord(is, "dimension");
  Dimension = ReadNumberAfter(is, "dimension");
  if (Dimension != 2 && Dimension != 3)
    FatalMessage("error: mesh dimension must be 2 or 3\n");
  FindWord(is, "elemtype");
  ElemType = ReadElemType(is);
  FindWord(is, "nnode");
  Nnode = ReadNumberAfter(is, "Nnode");
  // No rule lists a count below 1 or above 27, so the message is never null here.
  if (Nnode < 1 || Nnode > MaxNnode)
    FatalMessage(InvalidNnodeMessage(ElemType, Nnode), "error: read Nnode = ", Nnode, "\n");
  // Both settings are derived from ElemType and Nnode, so they can be made only after those are
  // read.
  SetNumVertex();
  SetNumGauss(useDkt);
  std::string rest;
  ReadLine(is, rest);
  // The word is looked for in the remainder of the Nnode line only, and in lower case.
  Noop = rest.find("noop") != std::string::npos ? 1 : 0;

  FindWord(is, "coordinates");
  // Coordinates are converted from mesh to result units on reading: factors of 0.001 and 1 scale
  // them by 0.001.
  ReadNodes(is, units.MeshLengthFactor / units.ResLengthFactor);
  FindWord(is, "end");
  FindWord(is, "elements");
  ReadElems(is, units);
  FindWord(is, "end");
  SkipLine(is);
}

void Mesh::ReadNodes(std::istream& is, double lengthFactor)
{
  int32_t read = 0;
  for (;;) {
    SkipLineStart(is);
    auto node = std::make_unique<Node>(Dimension);
    if (!node->Read(is))
      break;
    *node *= lengthFactor;
    // The node is released only after Put has returned, so the unique_ptr still frees it if Put
    // throws.
    nodes_->Put(node->Number, node.get());
    node.release();
    read++;
  }
  // Nodes must be numbered from 1 without gaps: reading 1, 2 and 4 gives three nodes but a highest
  // number of 4, and node 3 is named as missing. With no node lines, nodes already in a shared
  // list are accepted.
  if (read > 0 && read != nodes_->Highest()) {
    int32_t missing = 1;
    while (nodes_->Get(missing))
      ++missing;
    FatalMessage("error: list of nodes does not contain all numbers\n", "error: node ", missing, " is missing\n");
  }
  if (nodes_->Highest() == 0)
    FatalMessage("error: list of nodes does not contain any node\n");
}

void Mesh::ReadElems(std::istream& is, const Units& units)
{
  int64_t read = 0;
  for (;;) {
    SkipLineStart(is);
    auto elem = std::make_unique<Elem>(this, Nnode);
    if (!elem->Read(is, *nodes_, units))
      break;
    // The number is copied first because elem is given away in the next call.
    const int32_t number = elem->Number;
    elems_->Put(number, std::move(elem));
    read++;
  }
  // Element results are stored over the range of numbers: a range far wider
  // than the elements read would size that storage from the numbers alone.
  const int64_t range = read > 0 ? int64_t{elems_->Highest()} - elems_->Lowest() + 1 : 0;
  // Two elements allow a range of 10 * 1002 = 10020, so numbers 1 and 10020 pass and 1 and 10021
  // do not. The fixed 1000 keeps small meshes with scattered numbers acceptable, and 64-bit
  // arithmetic keeps the difference from overflowing.
  if (range > MaxNumberRange * (read + 1000)) {
    FatalMessage("error: element numbers run from ", elems_->Lowest(), " to ", elems_->Highest(), " for ", read,
                 " elements: the range may span at most ", MaxNumberRange, " times the elements plus ",
                 MaxNumberRange * 1000, "\n");
  }
}

void Mesh::SetNumVertex()
{
  // Indexed by element type; the first entry only fills the place of type 0. Midside nodes do not
  // count, so a triangle has three vertices with 3 or 6 nodes.
  static const int32_t corners[] = {0, 2, 3, 4, 4, 8};
  if (ElemType >= Linear && ElemType <= Hexahedra)
    NumVertex = corners[ElemType];
}

void Mesh::SetNumGauss(int useDkt)
{
  // A node count that matches no branch leaves NumGauss as it was.
  switch (ElemType) {
    case Linear:
      NumGauss = 0;
      break;
    case Triangle:
      if (Nnode == 3)
        NumGauss = useDkt ? 3 : 1;
      else if (Nnode == 6)
        NumGauss = 3;
      break;
    case Quadrilateral:
      if (Nnode == 4)
        NumGauss = 4;
      else if (Nnode == 8 || Nnode == 9)
        NumGauss = 9;
      break;
    case Tetrahedra:
      if (Nnode == 4)
        NumGauss = 1;
      else if (Nnode == 10)
        NumGauss = 4;
      break;
    case Hexahedra:
      if (Nnode == 8)
        NumGauss = 8;
      else if (Nnode == 20 || Nnode == 27)
        NumGauss = 27;
      break;
    default:
      break;
  }
}

void Mesh::WriteVistrelMesh(std::ostream& os, int inputNumbers, int materialNumbersOnly, int withCoordinates) const
{
  os << "MESH    dimension = " << Dimension << " ElemType " << ElemTypeName(ElemType) << "  Nnode = " << Nnode << "\n";
  os << "Coordinates\n";
  int32_t cursor = 0;
  if (withCoordinates) {
    while (Node* n = nodes_->Next(cursor))
      n->Write(os, inputNumbers ? GiveInputNodeNumber(*n) : n->Number);
  }
  os << "end coordinates\n\nElements\n";
  // Next moves the cursor on until the list is used up, so it has to go back to 0 before another
  // list is walked.
  cursor = 0;
  while (Elem* e = elems_->Next(cursor))
    e->Print(os, inputNumbers, materialNumbersOnly);
  os << "end elements\n";
}

// Sorts the nodes by distance from the one farthest from the centroid, so that numbering can start
// at an end of the mesh. The caller provides room for Highest() pointers; numbers without a node
// become null entries at the end of the array.
void Mesh::SortNodesForNumbering(Node** nodes) const
{
  const int32_t highest = nodes_->Highest();
  ReaVec3 centroid;
  centroid.Resize(Dimension, 0.0);
  int32_t count = 0;
  int32_t cursor = 0;
  while (Node* n = nodes_->Next(cursor)) {
    for (int32_t i = 0; i < n->Count(); ++i)
      centroid[i] += (*n)[i];
    count++;
  }
  if (count > 0)
    centroid /= count;

  // With all nodes on the centroid the first node is the reference.
  cursor = 0;
  const Node* reference = nodes_->Next(cursor);
  double farthest = 0.0;
  cursor = 0;
  while (Node* n = nodes_->Next(cursor)) {
    double d = ReaVec3::SquaredDistance(*n, centroid);
    // The strict comparison keeps the first of several equally distant nodes, so the reference
    // does not depend on later ties.
    if (d > farthest) {
      farthest = d;
      reference = n;
    }
  }
  for (int32_t i = 1; i <= highest; ++i)
    nodes[i - 1] = nodes_->Get(i);
  // Distances are indexed by node number, hence the extra place for the unused 0. Computing them
  // once spares the comparison from repeating it.
  std::vector<double> distance(static_cast<std::size_t>(highest) + 1, 0.0);
  for (int32_t i = 0; i < highest; ++i) {
    if (nodes[i])
      distance[nodes[i]->Number] = ReaVec3::SquaredDistance(*nodes[i], *reference);
  }
  std::sort(nodes, nodes + highest, [&](const Node* a, const Node* b) {
    // Null sorts after every node and two nulls compare as equal, which keeps the strict ordering
    // that std::sort requires.
    if (!a || !b)
      return a && !b;
    return distance[a->Number] < distance[b->Number];
  });
}

int32_t Mesh::GiveInputNodeNumber(int32_t number) const
{
  // Entry number - 1 holds the input number. Without a table, outside its range, or where the
  // entry is 0, the node keeps its present number.
  if (Renumbering.empty() || number < 1 || number > static_cast<int32_t>(Renumbering.size()))
    return number;
  const int32_t input = Renumbering[number - 1];
  return input ? input : number;
}

int32_t Mesh::GiveInputNodeNumber(const Node& node) const
{
  return GiveInputNodeNumber(node.Number);
}

void Mesh::SetNnode(int32_t n)
{
  if (n == Nnode)
    return;
  // Growing pads the node lists of the elements with null, which the caller has to fill. Shrinking
  // leaves those lists at their old length.
  if (n > Nnode) {
    int32_t cursor = 0;
    while (Elem* e = elems_->Next(cursor))
      e->Nodes.resize(n, nullptr);
  }
  // The edges are dropped whenever the count changes, in either direction.
  Edges.clear();
  Nnode = n;
  SetNumVertex();
}

int32_t Mesh::AddElem(Elem* elem)
{
  int32_t number = elem->Number;
  // An element without a number, or with one already in use, goes after the highest. The caller
  // should therefore rely on the returned number and not on the one it asked for.
  if (number == 0 || !elems_->IsFree(number))
    number = elems_->Highest() + 1;
  elems_->Put(number, elem);
  elem->SetMesh(this);
  return number;
}

int32_t Mesh::AddNode(Node* node)
{
  const int32_t number = node->Number ? node->Number : nodes_->Highest() + 1;
  // Unlike an element, a node whose number is taken is not stored: the list keeps its present
  // node, and the number of that one is returned.
  if (nodes_->IsFree(number))
    nodes_->Put(number, node);
  return number;
}

}  // namespace strakon
