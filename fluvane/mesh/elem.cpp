/*
 * Keeps one element's node list and does the work that depends on it: reading and writing element
 * lines, averaging nodal values, and finding sizes, axes and area vectors. Type, kind and node
 * count are asked of the owning mesh. Means, sizes and the centroid use the vertex nodes alone,
 * while input and output run over the full node list. The geometry goes through Position or
 * Coordinate, which give 0 for missing coordinates, so plane nodes also fit the formulas in space.
 */
#include "fluvane/mesh/elem.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <new>
#include <sstream>

#include "fluvane/input/keywords.h"
#include "fluvane/mesh/mesh.h"
#include "ground/base/error.h"
#include "ground/linalg/matrix.h"

namespace fluvane {

Elem::Elem(Mesh* mesh) : mesh_(mesh)
{
  // The mesh must know its node count before it makes elements, as the array is never resized. A
  // negative count is taken as 0.
  const int n = std::max(mesh->GiveNnode(), 0);
  nodes_.reset(new (std::nothrow) Node*[n]());
  if (!nodes_)
    FatalError("No more memory available.");
}

int Elem::GiveNnode() const
{
  return mesh_->GiveNnode();
}
int Elem::GiveNodeCount() const
{
  return GiveLinearNodes(mesh_->GiveElemType());
}
int Elem::GiveDimension() const
{
  return mesh_->GiveDimension();
}
int Elem::GiveElemType() const
{
  return mesh_->GiveElemType();
}
int Elem::GiveElementKind() const
{
  return mesh_->GiveElementKind();
}

int Elem::ReadLine(std::istream& stream, const Plex<Node>& all, Plex<Node>* meshNodes)
{
  if (!(stream >> number_)) {
    // Text that is not a number ends the list of elements; clearing the failed state lets the
    // caller read on.
    stream.clear();
    return 0;
  }
  for (int i = 0; i < GiveNnode(); ++i) {
    int n = 0;
    stream >> n;
    if (all.IsFree(n))
      FatalError("Do not exist index ", n, " in Plex ", all.Name());
    nodes_[i] = all.Get(n);
    // Elements share nodes, so a node may already be in the set's container.
    if (meshNodes && meshNodes->IsFree(n))
      meshNodes->Put(n, nodes_[i]);
  }
  // Equal ends would leave a line without a direction. Elements with more nodes are not checked
  // for repeats.
  if (GiveNnode() == 2 && nodes_[0]->number[0] == nodes_[1]->number[0])
    FatalError("error: Elem: ", number_, "  have both nodes equal\n");
  return 1;
}

int Elem::ReadIntoMesh(std::istream& stream, const Plex<Node>& all, Plex<Node>& meshNodes)
{
  return ReadLine(stream, all, &meshNodes);
}

int Elem::ReadNodes(std::istream& stream, const Plex<Node>& all)
{
  return ReadLine(stream, all, nullptr);
}

// A nonzero flag writes the mesh's own number of each node, 0 writes number[0].
std::ostream& Elem::WriteNumbers(std::ostream& stream, int flag) const
{
  for (int i = 0; i < GiveNnode(); ++i) {
    const Node& node = *nodes_[i];
    stream << std::setw(15) << (flag ? mesh_->GiveNodeNumber(node) : node.number[0]);
  }
  return stream << '\n';
}

std::ostream& Elem::WriteLine(std::ostream& stream, int flag) const
{
  stream << std::setw(5) << number_ << ' ';
  return WriteNumbers(stream, flag);
}

std::ostream& Elem::WriteListLine(std::ostream& stream, int flag) const
{
  stream << std::setw(5) << number_ << " : ";
  return WriteNumbers(stream, flag);
}

std::ostream& Elem::WritePostMeshLine(std::ostream& stream) const
{
  stream << std::setw(5) << number_ << "  ";
  return WriteNumbers(stream, 0);
}

std::ostream& Elem::WriteNodeNumbers(std::ostream& stream) const
{
  return WriteNumbers(stream, 0);
}

std::ostream& Elem::WriteNeutral(std::ostream& stream) const
{
  stream << " -1" << std::setw(5) << number_ << std::setw(5) << mesh_->GiveFemviewType() << "    1    1\n"
         << " -2";
  const int n = GiveNnode();
  // Up to 15 nodes go on the first line, 15 columns each, and the rest on a second line, 5 columns
  // each. With 20 nodes the second line holds the last five.
  for (int i = 0; i < std::min(n, 15); ++i)
    stream << std::setw(15) << nodes_[i]->number[0];
  stream << '\n';
  if (n > 15) {
    for (int i = 15; i < n; ++i)
      stream << std::setw(5) << nodes_[i]->number[0];
    stream << '\n';
  }
  return stream;
}

std::ostream& Elem::Print(std::ostream& stream) const
{
  stream << "Element " << std::setw(5) << number_ << " of Mesh " << mesh_->GiveName() << '\n' << "Element nodes are:\n";
  return WriteNumbers(stream, 0);
}

double Elem::MeanNodalValue(const ReaVec& v, int k) const
{
  const int n = GiveNodeCount();
  double sum = 0.0;
  for (int i = 0; i < n; ++i) {
    const int number = nodes_[i]->number[k];
    // A node numbered 0 has no value in v. It adds nothing but still counts in n, so values 1, 2,
    // 3 and one such node give 6 / 4 = 1.5.
    if (number != 0)
      sum += v[static_cast<std::uint32_t>(number)];
  }
  return n > 0 ? sum / n : 0.0;  // a Punctual element has no vertex
}

// With accumulate nonzero the earlier values stay as lower bounds, which gives the largest extent
// over several elements.
void Elem::CalcExtent(ReaVec& ext, int accumulate) const
{
  if (ext.Length() != 3)
    ext.Resize(3);
  if (!accumulate)
    ext = 0.0;
  const int n = GiveNodeCount();
  for (int a = 1; a <= n; ++a) {
    const ReaVec pa = Position(a);
    for (int b = a + 1; b <= n; ++b) {
      const ReaVec pb = Position(b);
      for (std::uint32_t c = 1; c <= 3; ++c)
        ext[c] = std::max(ext[c], std::fabs(pa[c] - pb[c]));
    }
  }
}

double Elem::MeanSideLength() const
{
  const int n = GiveNodeCount();
  if (n < 2)
    return 0.0;
  double sum = 0.0;
  for (int i = 1; i <= n; ++i)
    sum += std::sqrt(SquaredDistance(Position(i), Position(i % n + 1)));
  return sum / n;
}

void Elem::GiveCentroid(ReaVec& centroid) const
{
  if (centroid.Length() != 3)
    centroid.Resize(3);
  centroid = 0.0;
  const int n = GiveNodeCount();
  for (int i = 1; i <= n; ++i)
    for (int c = 1; c <= 3; ++c)
      centroid[static_cast<std::uint32_t>(c)] += Coordinate(i, c) / n;
}

int Elem::Rotate2D()
{
  switch (GiveElementKind()) {
    case 1:
    case 2:
      Swap(1, 2);
      break;
    case 3:
      Swap(2, 3);
      break;
    case 4:
      Swap(2, 3);
      // Mid-side nodes must follow their sides. Node 4 lies on side 1-2 and node 6 on side 3-1,
      // which change places; node 5 stays on side 2-3.
      Swap(4, 6);
      break;
    case 5:
      Swap(2, 4);
      break;
    case 6:
    case 7:
      Swap(2, 4);
      // Sides 1-2 and 4-1 change places, and so do 2-3 and 3-4. A ninth node keeps its position.
      Swap(5, 8);
      Swap(6, 7);
      break;
    default:
      FatalError("Elem::Rotate2D error. Element Order not implemented");
  }
  return 1;
}

ReaVec Elem::Position(int i) const
{
  const Node& node = *nodes_[i - 1];
  ReaVec p(3, 0.0);
  for (std::uint32_t c = 1; c <= std::min(node.Length(), 3u); ++c)
    p[c] = node[c];
  return p;
}

int Elem::RotationVector(Matrix& axes) const
{
  ReaVec d(3);
  switch (GiveElemType()) {
    case 1:
      d.SetDifference(Position(2), Position(1));
      d.normalise();
      axes.LocalAxesNormalX(d);
      return 1;
    case 2:
      d.vectorial(Position(2) - Position(1), Position(3) - Position(1));
      break;
    case 3:
      // The diagonals bring in all four nodes, also when these are not in one plane. The unit
      // square gives (1, 1, 0) x (-1, 1, 0) = (0, 0, 2).
      d.vectorial(Position(3) - Position(1), Position(4) - Position(2));
      break;
    default:
      FatalError("Elem::RotationVector error. Element type not supported");
  }
  d.normalise();
  axes.LocalAxesNormalZ(d);
  return 1;
}

void Elem::ProjectedArea(ReaVec& area) const
{
  const int type = GiveElemType();
  if (type == 1) {
    const ReaVec a = Position(1);
    const ReaVec b = Position(2);
    // The direction from node 1 to node 2 turned a quarter to the left, so (1, 0) gives (0, 1).
    // The vector passed in needs three entries, as it is not resized here.
    area[1] = a[2] - b[2];
    area[2] = b[1] - a[1];
    area[3] = 0.0;
    return;
  }
  if (type == 2 || type == 3) {
    const ReaVec s2 = Position(2) - Position(1);
    const ReaVec s3 = Position(3) - Position(1);
    ReaVec product(3);
    product.vectorial(s2, s3);
    if (type == 3) {
      // The quadrilateral is split along 1-3 into triangles 1-2-3 and 1-3-4; the halving below
      // serves both.
      ReaVec second(3);
      second.vectorial(s3, Position(4) - Position(1));
      product += second;
    }
    for (std::uint32_t c = 1; c <= 3; ++c)
      area[c] = 0.5 * product[c];
    return;
  }
  std::ostringstream name;
  WriteElmType(name, type);
  FatalError("Error in Elem::ProjectedArea(). Element ", name.str(), " not implemented.\n");
}

}  // namespace fluvane
