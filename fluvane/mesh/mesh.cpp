/*
 * Builds an element set from an input card or a raw stream, checks it, and writes it back as text
 * in several layouts. Type and nodes per element must be known before the element list is read,
 * because the kind lookup and the check for repeated elements depend on them. The set deletes its
 * elements itself, but its nodes only if ReadNodeList filled nodes_; otherwise they belong to the
 * list passed in. The mesh writers share WriteParts, which chooses the sections while its callers
 * supply the form of a line.
 */
#include "fluvane/mesh/mesh.h"

#include <algorithm>
#include <cctype>
#include <iomanip>
#include <new>
#include <numeric>
#include <vector>

#include "fluvane/input/input.h"
#include "fluvane/input/keywords.h"
#include "fluvane/mesh/meshfile.h"
#include "ground/base/error.h"
#include "ground/base/owningplex.h"

namespace fluvane {

namespace {

const char* TypeName(int type)
{
  // The blank first entry makes the type number the index. Type 0 and numbers outside 1 to 6 give
  // an empty name.
  static const char* const kNames[] = {"", "Linear", "Triangle", "Quadrilateral", "Tetrahedra", "Hexahedra", "Prisma"};
  return type >= 1 && type <= 6 ? kNames[type] : "";
}

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
  if (a.size() != b.size())
    return false;
  // tolower is defined for unsigned char values and EOF only, so a char that may be negative is
  // cast first.
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

// The separators before a value in a raw stream; a '#' ends the skipping.
void SkipToValue(std::istream& stream)
{
  // A '#' is consumed, while the first character of a value is put back: after " = Tri" the next
  // read starts at the T.
  for (int c = stream.get(); c != std::char_traits<char>::eof(); c = stream.get()) {
    if (c == '#')
      return;
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != ':' && c != '=') {
      stream.unget();
      return;
    }
  }
}

int ReadInteger(std::istream& stream)
{
  int value = 0;
  stream >> value;
  return value;
}

// Two elements of one set on the same nodes in the same cyclic order count
// that piece of the domain twice: refused with both numbers. (The same nodes
// in the opposite order are the two faces of a thin surface; for two nodes
// the opposite order is also a rotation, so their order is kept as given.)
void RefuseRepeatedElements(const Plex<Elem>& elements, int mesh, int nnode)
{
  const auto n = static_cast<std::size_t>(nnode);
  // Position k of numbers belongs to the nnode entries of nodes that start at k * nnode.
  std::vector<std::int32_t> nodes, numbers;
  int cursor = 0;
  while (const Elem* e = elements.Next(cursor)) {
    for (int i = 1; i <= nnode; ++i)
      nodes.push_back(e->GiveNodeNumber(i, 0));
    // Starting at the smallest node gives all rotations one form: 2 3 1 becomes 1 2 3, while the
    // opposite order 1 3 2 stays and compares as different.
    if (nnode > 2)
      std::rotate(nodes.end() - nnode, std::min_element(nodes.end() - nnode, nodes.end()), nodes.end());
    numbers.push_back(e->GiveNumber());
  }
  // Positions are sorted instead of the node groups, so each group keeps its link to its element
  // number.
  std::vector<std::size_t> order(numbers.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  const auto key = [&](std::size_t k) { return nodes.begin() + static_cast<std::ptrdiff_t>(k * n); };
  const auto less = [&](std::size_t a, std::size_t b) {
    return std::lexicographical_compare(key(a), key(a) + nnode, key(b), key(b) + nnode);
  };
  std::sort(order.begin(), order.end(), less);
  // After sorting, equal groups are neighbours, so one pass finds a repeat; an empty or
  // single-element list compares nothing.
  for (std::size_t k = 1; k < order.size(); ++k)
    if (std::equal(key(order[k - 1]), key(order[k - 1]) + nnode, key(order[k])))
      FatalError("Mesh ", mesh, ": elements ", numbers[order[k - 1]], " and ", numbers[order[k]],
                 " have the same nodes");
}

}  // namespace

Mesh::Mesh(int number, int nodeChunk, int elementChunk)
    : number_(number), elements_(elementChunk, "Element"), nodes_(nodeChunk, "Node")
{}

Mesh::Mesh(int number, int nodeChunk, int elementChunk, Input& input, int defaultType, int defaultNnode)
    : Mesh(number, nodeChunk, elementChunk)
{
  // Type and node count fall back to their defaults independently. SetKind needs both, so it comes
  // last.
  type_ = input.HasWord("ElmType") ? GiveElmType(input.GiveWord("ElmType")) : defaultType;
  nnode_ = input.HasWord("NNode") ? input.GiveInt("NNode") : defaultNnode;
  SetKind();
}

std::unique_ptr<Mesh> Mesh::ReadMeshFile(int number, std::istream& stream, const Plex<Node>& all)
{
  // std::make_unique cannot reach the protected constructor, and the nothrow form returns null for
  // the check below.
  std::unique_ptr<Mesh> mesh(new (std::nothrow) Mesh(number, 100, 100));
  if (!mesh)
    FatalError("No more memory available.");
  FindWord(stream, "elmtype");
  SkipToValue(stream);
  mesh->type_ = ReadElemType(stream);
  FindWord(stream, "nnode");
  SkipToDigit(stream);
  mesh->nnode_ = ReadInteger(stream);
  mesh->SetKind();
  mesh->ReadElements(stream, all);
  return mesh;
}

Mesh::~Mesh()
{
  DeleteEntries(elements_);
  if (ownsNodes_)
    DeleteEntries(nodes_);
}

void Mesh::SetKind()
{
  // Punctual sets take any node count in the kind table; bound it here.
  if (type_ == 0 && (nnode_ < 0 || nnode_ > kMaxNnode))
    FatalError("Element Type Punctual with ", nnode_, " nodes not implemented");
  kind_ = fluvane::GiveElementKind(type_, nnode_);
}

// Sets the bit given by entry k of each node's numbers, so bits must reach the largest of these.
void Mesh::MarkNodes(BitVec& bits, int k) const
{
  int cursor = 0;
  while (const Node* node = nodes_.Next(cursor))
    bits.Set(node->number[k]);
}

void Mesh::ReadPostHeader(std::istream& stream)
{
  FindWord(stream, "dimension");
  SkipToDigit(stream);
  dimension_ = ReadInteger(stream);
  FindWord(stream, "elemtype");
  type_ = ReadElemType(stream);
  FindWord(stream, "nnode");
  SkipToDigit(stream);
  nnode_ = ReadInteger(stream);
  SetFemviewType();
  FindWord(stream, "coordinates");
  FatalError("Units");
}

void Mesh::ReadNodeList(Input& input, double factor)
{
  // From here on the destructor deletes everything in nodes_, so nodes owned by another list must
  // not be put into this set.
  ownsNodes_ = true;
  ReadNodes(input.GiveStream(), nodes_, factor, dimension_);
}

void Mesh::ReadElements(std::istream& stream, const Plex<Node>& all)
{
  FindWord(stream, "elements");
  int c = 0;
  for (;;) {
    SkipSeparators(stream);
    // The element is allocated before it is known whether another line follows; the one that meets
    // the end of the list is freed by its unique_ptr.
    std::unique_ptr<Elem> element(new (std::nothrow) Elem(this));
    if (!element)
      FatalError("No more memory available.");
    if (!element->ReadIntoMesh(stream, all, nodes_))
      break;
    // Ownership is released only after Put returns, so the element has an owner throughout. A
    // number already in use is fatal.
    elements_.Put(element->GiveNumber(), element.get());
    element.release();
    ++c;
  }
  if (c == 0)
    FatalError("Mesh ", number_, ": Element list is empty");
  RefuseRepeatedElements(elements_, number_, nnode_);
  // Moves the stream past "End Elements" so that reading can go on with the next card; a list
  // without it is fatal.
  FindWord(stream, "end");
  FindWord(stream, "elements");
}

void Mesh::ReadElementData(Input& input, const Plex<Node>& all)
{
  ReadElements(input.GiveStream(), all);
}

std::ostream& Mesh::WriteHeader(std::ostream& stream) const
{
  return stream << "MESH    dimension = " << dimension_ << " ElemType " << TypeName(type_) << "  Nnode = " << nnode_
                << '\n';
}

std::ostream& Mesh::PrintAs(std::ostream& stream, const char* title) const
{
  stream << title << number_ << ";\n*** Plex " << elements_.Name() << " ***\n";
  int cursor = 0;
  while (const Elem* e = elements_.Next(cursor))
    e->WriteLine(stream, 0) << '\t';
  return stream;
}

// The first three flags each turn on one section with its contents. A nonzero frames adds the
// header and the title and end lines of sections whose contents are off, so 0, 0, 0, 1 gives a
// header and two empty sections. The template is defined in this source file, so its callers must
// be here too.
template <class NodeLine, class ElementLine>
std::ostream& Mesh::WriteParts(std::ostream& stream, int header, int coordinates, int elements, int frames,
                               NodeLine nodeLine, ElementLine elementLine) const
{
  if (header || frames)
    WriteHeader(stream);
  if (coordinates || frames) {
    stream << "Coordinates\n";
    int cursor = 0;
    if (coordinates) {
      while (const Node* node = nodes_.Next(cursor))
        nodeLine(*node);
    }
    stream << "end coordinates\n";
  }
  if (elements || frames) {
    stream << "\nElements\n";
    int cursor = 0;
    if (elements) {
      while (const Elem* element = elements_.Next(cursor))
        elementLine(*element);
    }
    stream << "end elements\n";
  }
  return stream;
}

std::ostream& Mesh::WritePostMesh(std::ostream& stream, int header, int coordinates, int elements, int frames) const
{
  return WriteParts(
      stream, header, coordinates, elements, frames, [&stream](const Node& node) { WriteNode(stream, node); },
      [&stream](const Elem& element) { element.WritePostMeshLine(stream); });
}

std::ostream& Mesh::WriteScaledPostMesh(std::ostream& stream, double factor, int header, int coordinates, int elements,
                                        int frames) const
{
  // Scaling applies to the written values only; the nodes keep their coordinates.
  return WriteParts(
      stream, header, coordinates, elements, frames,
      [&stream, factor](const Node& node) {
        stream << std::setw(5) << node.number[0];
        for (double x : node)
          stream << std::setw(15) << x * factor;
        stream << '\n';
      },
      [&stream](const Elem& element) { element.WritePostMeshLine(stream); });
}

std::ostream& Mesh::WriteMesh(std::ostream& stream, int flag) const
{
  return WriteParts(
      stream, 1, 1, 1, 1, [&stream](const Node& node) { WriteNode(stream, node); },
      [&stream, flag](const Elem& element) { element.WriteLine(stream, flag); });
}

std::ostream& Mesh::WriteMeshLists(std::ostream& stream, int flag) const
{
  return WriteParts(
      stream, 1, 1, 1, 1, [&stream](const Node& node) { WriteNode(stream, node); },
      [&stream, flag](const Elem& element) {
        if (flag) {
          element.WriteListLine(stream, flag);
        } else {
          element.WriteNodeNumbers(stream);
        }
      });
}

std::ostream& Mesh::WriteNeutral(std::ostream& stream, const std::string& name) const
{
  // Either slash ends the directory part: C:\runs/hull/abcdefgh leaves abcdefgh, whose last six
  // characters give the title cdefgh. Shorter names are padded on the right to six.
  const size_t slash = name.find_last_of("/\\");
  std::string title = slash == std::string::npos ? name : name.substr(slash + 1);
  if (title.size() > 6)
    title = title.substr(title.size() - 6);
  // std::left persists on the stream, unlike setw, so std::right is restored for what is written
  // next.
  stream << "    1C" << std::left << std::setw(6) << title << std::right << '\n';
  stream << "    2CCOORDE\n";
  if (nodes_.Count() > 0)
    FatalError("stprintf");
  stream << " -3\n"
         << "    3CCONECT\n";
  int cursor = 0;
  while (const Elem* element = elements_.Next(cursor))
    element->WriteNeutral(stream);
  return stream << " -3\n"
                << " 9999\n";
}

std::ostream& Mesh::WriteBackgroundMesh(std::ostream& stream, const ReaVec& sizes, int byNodes) const
{
  stream << "BackgroundMesh V 1.0\n";
  WritePostMesh(stream, 1, 1, 1, 1);
  stream << (byNodes ? "DesiredSize Nodes\n" : "DesiredSize Elements\n");
  // Entries count from 1, and the vector's length alone sets the number of lines. byNodes changes
  // only the title, so the caller must see that the two agree.
  for (std::uint32_t i = 1; i <= sizes.Length(); ++i) {
    stream << i << '\t' << sizes[i] << '\n';
    stream.flush();
  }
  return stream << "End DesiredSize\n";
}

int Mesh::IsKindOf(const std::string& name) const
{
  // GiveName is virtual, so a derived set is compared by its own name and does not also answer to
  // "Mesh".
  return SameIgnoringCase(name, GiveName()) ? 1 : 0;
}

void Mesh::SetFemviewType()
{
  struct Code {
    int type;
    int nnode;
    int code;
  };
  static const Code kCodes[] = {{1, 2, 11}, {2, 3, 7},  {2, 6, 8}, {3, 4, 9}, {3, 8, 10},
                                {4, 4, 3},  {4, 10, 6}, {5, 8, 1}, {5, 20, 4}};
  for (const Code& code : kCodes) {
    if (code.type == type_ && code.nnode == nnode_) {
      femviewType_ = code.code;
      return;
    }
  }
  // Types 0 and 6 have no entry and leave femviewType_ as it was, 0 in a new set. For types 1 to 5
  // an unlisted node count is fatal, such as type 4 with 5 nodes.
  if (type_ >= 1 && type_ <= 5)
    FatalError("Unknown Femview type\n");
}

}  // namespace fluvane
