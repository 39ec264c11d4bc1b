/*
 * Answers geometric questions about the elements around a node: which are faces or beams, where a
 * face's normal and plane axes point, and whether the shells lie in one plane. GiveNodeRow cuts
 * the row from the node-element table, and the row functions then scan it. Normals come from the
 * first three nodes of a face, and all plane tests build on them.
 */
#include "strakon/elements/numberinggeometry.h"

#include <algorithm>
#include <cmath>

#include "strakon/base/matriu.h"
#include "strakon/base/messages.h"
#include "strakon/model/elem.h"
#include "strakon/model/eulerangles.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"
#include "strakon/model/project.h"

namespace strakon {

namespace {

constexpr double Degenerate = 1e-15;
constexpr int ListedWarnings = 10;

ReaVec3 Position(const Elem& e, std::size_t k)
{
  // An index past the node list is treated like a null node, so both end in the same message.
  const Node* n = k < e.Nodes.size() ? e.Nodes[k] : nullptr;
  if (!n)
    FatalMessage("error: element ", e.Number, " is not correct\n");
  ReaVec3 p(0.0, 0.0, 0.0);
  // Coordinates that the node does not have stay zero.
  for (int32_t i = 0; i < n->Count(); ++i)
    p[i] = (*n)[i];
  return p;
}

// The run-wide list of shell pairs with opposite normals.
void WarnOppositeNormals(const Elem& first, const Elem& other)
{
  // Counts over the whole run, not per node: the heading comes with the first pair, ten pairs are
  // listed, the eleventh call writes the closing line and later ones add nothing.
  static int count = 0;
  std::ostream& w = WarningStream();
  if (count == 0)
    w << "WARNING: Some elements that share one edge have normals in opposite directions. Visualization of "
         "strengths can be confusing. Consider swaping normal of some surfaces (use Utilities->Draw "
         "normals->Surfaces). A list of element pairs is provided:\n";
  if (count < ListedWarnings)
    w << "  Elements " << first.Number << " and " << other.Number << "\n";
  else if (count == ListedWarnings)
    w << "  More elements are skipped...\n";
  ++count;
  TheMessages().FlushWarning();
}

}  // namespace

NodeRow GiveNodeRow(NodeElemTable* table, int32_t node)
{
  if (!table || node < 1 || node > table->Rows)
    return {};
  Elem* const* row = table->Row(node);
  // The search ends at the table width when the row is full, so a full row needs no null at its
  // end.
  return NodeRow(row, static_cast<std::size_t>(std::find(row, row + table->Width, nullptr) - row));
}

bool IsFace(const Elem& e)
{
  const int32_t type = e.GiveElemType();
  return type == Triangle || type == Quadrilateral;
}

bool HasBeam(NodeRow row)
{
  return std::any_of(row.begin(), row.end(), [](const Elem* e) { return e->GiveElemType() == Linear; });
}

ReaVec3 UnitNormal(const Elem& e)
{
  const ReaVec3 p1 = Position(e, 0);
  // The product's length is twice the triangle's area, so collinear or coincident nodes give a
  // length near zero.
  ReaVec3 n = VectorProd(Position(e, 1) - p1, Position(e, 2) - p1);
  const double length = n.Norm();
  if (length < Degenerate)
    FatalMessage("error: element ", e.Number, " is not correct\n");
  return n / length;
}

ReaVec3 BeamAxis(const Elem& e)
{
  ReaVec3 t = Position(e, 1) - Position(e, 0);
  const double length = t.Norm();
  // Coincident nodes return the zero vector instead of dividing by zero.
  return length > 0.0 ? t / length : t;
}

bool PlaneAxes(const Elem& face, double angles[3])
{
  const ReaVec3 n = UnitNormal(face);
  Matriu axes;
  CalcNormalAxes(n, axes);
  MatrixToEulerAngles(axes, angles);
  // The angles are filled in either case, and a normal along negative z also gives true.
  return std::fabs(n[0]) < Degenerate && std::fabs(n[1]) < Degenerate;
}

int CoplanarityClass(NodeRow row, double coplanarityAngle, Elem*& first, int warn)
{
  auto face = std::find_if(row.begin(), row.end(), [](const Elem* e) { return IsFace(*e); });
  first = face == row.end() ? nullptr : *face;
  if (!first || first->Number == -1)
    return 0;
  const ReaVec3 n = UnitNormal(*first);
  // Faces are compared with the first one only. At 10 degrees c is about 0.985: a product of 0.99
  // is coplanar, -0.99 is coplanar with opposite normals, and 0.5 ends the search with class 1.
  const double c = std::cos(coplanarityAngle);
  for (auto it = face + 1; it != row.end(); ++it) {
    if (!IsFace(**it))
      continue;
    const double d = ReaVec3::Dot(n, UnitNormal(**it));
    if (d < -c) {
      if (warn)
        WarnOppositeNormals(*first, **it);
    } else if (d < c) {
      return 1;
    }
  }
  return 2;
}

}  // namespace strakon
