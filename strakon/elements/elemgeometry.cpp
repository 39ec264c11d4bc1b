/*
 * Turns the node positions of one element into local axes, normals, projections and side lengths,
 * and looks up its material. Beam and shell axes come from the material's Euler angles when it has
 * them, turned or projected to fit the element, and from default rules otherwise. CalcFaceNormal
 * feeds the shell axes and edge normals, while UnitSide and HorizontalAxes serve beams and element
 * sides. Degenerate geometry is fatal when axes are built, but the projections report it with -1.
 * Results go out through reference arguments, and the one function that changes the model is
 * CorrectQuadraticTetras.
 */
#include "strakon/elements/elemgeometry.h"

#include <cmath>

#include "strakon/base/matriu.h"
#include "strakon/base/messages.h"
#include "strakon/model/elem.h"
#include "strakon/model/eulerangles.h"
#include "strakon/model/material.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"
#include "strakon/model/project.h"

namespace strakon {

namespace {

// An absolute bound, not scaled by the model size: it is compared with lengths in model units,
// with cross products and with components of unit vectors.
constexpr double Tiny = 1e-15;
// Smallest cosine between material x and the beam that still counts as a direction along the beam.
constexpr double AxisTolerance = 1e-5;
// Cosine above which material axes are taken over unchanged, an angle of about 0.26 degrees.
constexpr double AlignedBeam = 0.99999;

// The index is 1-based and is not checked here, so callers must keep it between 1 and the node
// count.
const ReaVec3& NodeAt(const Elem& elem, int32_t i)
{
  return *elem.Nodes[static_cast<std::size_t>(i - 1)];
}

ReaVec3 Column(const Matriu& m, int32_t j)
{
  return ReaVec3(m(1, j), m(2, j), m(3, j));
}

// The offset shifts rows and columns alike, so an offset of 3 writes into the rotational block.
// The matrix must already have its size.
void SetColumn(Matriu& m, int32_t j, const ReaVec3& v, int32_t offset = 0)
{
  for (int32_t i = 1; i <= 3; ++i)
    m(i + offset, j + offset) = v[i - 1];
}

// 6x6 axes with the translational columns t1, t2, t3 and the rotational
// columns r1, r2, r3.
void SetAxes6(Matriu& m, const ReaVec3 (&t)[3], const ReaVec3 (&r)[3])
{
  m.Resize(6, 6);
  // SetColumn fills just the two diagonal blocks, so the coupling blocks get their zeros here.
  m = 0.0;
  for (int32_t j = 1; j <= 3; ++j) {
    SetColumn(m, j, t[j - 1]);
    SetColumn(m, j, r[j - 1], 3);
  }
}

void SetAxes6(Matriu& m, const ReaVec3 (&t)[3])
{
  SetAxes6(m, t, t);
}

// Unit vector from node i to node j; a zero length is fatal.
ReaVec3 UnitSide(const Elem& elem, int32_t i, int32_t j)
{
  // The difference is taken as j minus i, so swapping the indices reverses the direction.
  const ReaVec3 x = NodeAt(elem, j) - NodeAt(elem, i);
  const double length = x.Norm();
  if (length < Tiny)
    FatalMessage("Error in element ", elem.Number, ". Length 0.0 (Use Meshing->MeshView and Utilities->Signal)\n");
  return x / length;
}

// Divides without a check: the vector must not have zero length.
ReaVec3 Normalised(const ReaVec3& v)
{
  return v / v.Norm();
}

// Axes of a line of unit direction x: a horizontal y and an upward z, or
// y along global X for a vertical line.
void HorizontalAxes(const ReaVec3& x, ReaVec3 (&axes)[3])
{
  // Global X is already orthogonal to a line with no X component, so this y serves vertical lines
  // and lines in the Y-Z plane alike.
  ReaVec3 y(1.0, 0.0, 0.0);
  ReaVec3 z;
  if (std::fabs(x[0]) >= Tiny || std::fabs(x[1]) >= Tiny) {
    // The vector (-x1/x0, 1, 0) is orthogonal to x and horizontal. For x = (0.6, 0.8, 0) it is
    // (-1.333, 1, 0), which normalises to (-0.8, 0.6, 0) and gives z = (0, 0, 1).
    if (std::fabs(x[0]) >= Tiny)
      y = Normalised(ReaVec3(-x[1] / x[0], 1.0, 0.0));
    z = VectorProd(x, y);
    // Turning y and recomputing z reverses both, which keeps the axes right-handed. For x = (-1,
    // 0, 0), y = (0, 1, 0) gives a downward z, so y becomes (0, -1, 0) and z becomes (0, 0, 1).
    if (z[2] < 0.0) {
      y = -y;
      z = VectorProd(x, y);
    }
  } else {
    z = VectorProd(x, y);
  }
  axes[0] = x;
  axes[1] = y;
  axes[2] = z;
}

// Beam axes from material axes m (columns), turned or rebuilt so that the
// local x follows the beam direction x.
void BeamAxesFromMaterial(const Elem& elem, const ReaVec3& x, Matriu& m, ReaVec3 (&axes)[3])
{
  const ReaVec3 e1 = Column(m, 1);
  const double length = e1.Norm();
  if (length < Tiny)
    FatalMessage("Euler angles are not correct for element: ", elem.Number, "\n");
  // Cosine of the angle between material x and the beam; its sign and size choose among the cases
  // below.
  double c = ReaVec3::Dot(e1 / length, x);
  if (c < -AxisTolerance) {
    // Reversing two columns is a half turn and keeps the handedness. When material z points upward
    // the second column is the partner, so that z stays upward; otherwise z itself is reversed.
    const int32_t other = m(3, 3) > AxisTolerance ? 2 : 3;
    SetColumn(m, 1, -Column(m, 1));
    SetColumn(m, other, -Column(m, other));
    c = -c;
  }
  // Cosines from -1e-5 up to 1e-5 end here, because material x then gives no usable sense along
  // the beam.
  if (c < AxisTolerance)
    FatalMessage("error: Local x axe is orthogonal to the direction of the beam. Element: ", elem.Number, "    (", c,
                 "<", AxisTolerance, ").\n");
  if (c < AlignedBeam) {
    // The new y is the part of material y orthogonal to the beam, so the section keeps its roll as
    // nearly as possible. With orthonormal material axes the first product has a length of at
    // least c, so it cannot vanish here.
    const ReaVec3 z = Normalised(VectorProd(x, Normalised(Column(m, 2))));
    axes[0] = x;
    axes[1] = Normalised(VectorProd(z, x));
    axes[2] = z;
    return;
  }
  // Within the tolerance the material columns are used as they are, so local x may differ slightly
  // from the beam direction.
  for (int32_t j = 1; j <= 3; ++j)
    axes[j - 1] = Column(m, j);
}

// Multiplies by the transposed axes: each local component is the dot product with one column. The
// origin is not moved, so callers subtract a reference node themselves.
void ToLocal(const Matriu& axes, const ReaVec3& v, ReaVec3& local)
{
  for (int32_t j = 1; j <= 3; ++j)
    local[j - 1] = ReaVec3::Dot(Column(axes, j), v);
  local.SetCount(3);
}

// Returns -1 before writing any output when the nodes coincide. The coordinate is not clamped: a
// point beyond node 2 gives more than 1, one before node 1 less than 0.
int ProjectOnLine(const Elem& elem, const ReaVec3& point, double* coordinates, double& distance)
{
  const ReaVec3 x = NodeAt(elem, 2) - NodeAt(elem, 1);
  const double length = x.Norm();
  if (length < Tiny)
    return -1;
  Matriu axes;
  CalcArbitraryAxes(x / length, axes);
  ReaVec3 p, a, b;
  ToLocal(axes, point, p);
  ToLocal(axes, NodeAt(elem, 1), a);
  ToLocal(axes, NodeAt(elem, 2), b);
  distance = std::hypot(p[1] - a[1], p[2] - a[2]);
  // For nodes at x = 1 and x = 3, a point at x = 1.5 gives 0.5 / 2 = 0.25.
  coordinates[0] = (p[0] - a[0]) / (b[0] - a[0]);
  return 0;
}

// Uses the three corners alone, so mid-side nodes have no influence. The distance is unsigned, and
// area coordinates outside 0 to 1 mark a point beyond the sides.
int ProjectOnTriangle(const Elem& elem, const ReaVec3& point, double* coordinates, double& distance)
{
  const ReaVec3& P1 = NodeAt(elem, 1);
  const ReaVec3 n = VectorProd(NodeAt(elem, 2) - P1, NodeAt(elem, 3) - P1);
  const double length = n.Norm();
  if (length < Tiny)
    return -1;
  Matriu axes;
  CalcNormalAxes(n / length, axes);
  ReaVec3 p, c1, a, b;
  ToLocal(axes, point, p);
  ToLocal(axes, P1, c1);
  ToLocal(axes, NodeAt(elem, 2), a);
  ToLocal(axes, NodeAt(elem, 3), b);
  distance = std::fabs(p[2] - c1[2]);
  a -= c1;
  b -= c1;
  const ReaVec3 d = p - c1;
  double L2, L3;
  // Solves d = L2 a + L3 b in the plane by elimination. Dividing by a[0] fails when side 1-2 lies
  // along local y, so that case is solved from the first row instead; b[0] is then non-zero
  // because the triangle has area.
  if (std::fabs(a[0]) >= Tiny) {
    L3 = (d[1] - d[0] * a[1] / a[0]) / (b[1] - b[0] * a[1] / a[0]);
    L2 = (d[0] - L3 * b[0]) / a[0];
  } else {
    L3 = d[0] / b[0];
    L2 = (d[1] - L3 * b[1]) / a[1];
  }
  // The three coordinates sum to 1 by construction.
  coordinates[0] = 1.0 - L2 - L3;
  coordinates[1] = L2;
  coordinates[2] = L3;
  return 0;
}

}  // namespace

// The element must belong to a mesh. The result may be null, unlike that of GiveExistingMaterial.
const Material* GiveMaterialOfProject(const Elem& elem)
{
  Project* project = elem.GiveMesh()->GiveProject();
  return project ? elem.GiveMaterial(project->Materials) : elem.OwnMaterial;
}

const Material& GiveExistingMaterial(const Elem& elem, TypedPlex<Material>& materials)
{
  const Material* material = elem.GiveMaterial(materials);
  if (!material)
    FatalMessage("error: Material in element: ", elem.Number, " doesn't exist\n");
  return *material;
}

void GiveAnyBeamProps(const Elem& elem, TypedPlex<Material>& materials, double& EIy, double& EIz, double& EA)
{
  GiveExistingMaterial(elem, materials).GiveAnyBeamSectionProps(EIy, EIz, EA);
}

// Corners 1 to 3 define the plane, so the fourth corner of a warped quadrilateral has no effect.
// The node order fixes the sense of the normal, and the tested length is twice the triangle's
// area.
void CalcFaceNormal(const Elem& elem, ReaVec3& normal)
{
  const ReaVec3& P1 = NodeAt(elem, 1);
  const ReaVec3 n = VectorProd(NodeAt(elem, 2) - P1, NodeAt(elem, 3) - P1);
  const double length = n.Norm();
  if (length < Tiny)
    FatalMessage("error: element ", elem.Number, " is not correct\n");
  normal = n / length;
}

void CalcTransfMatrixBeam(const Elem& elem, Matriu& axes, const Material* material, int32_t mode)
{
  const ReaVec3 x = UnitSide(elem, 1, 2);
  ReaVec3 local[3];
  Matriu m;
  // A return of 0 means the material supplies its axes. They take precedence, and the mode matters
  // just for beams without them.
  if (material && material->GiveEulerAnglesMatrix(m) == 0)
    BeamAxesFromMaterial(elem, x, m, local);
  else if (mode == 1)
    HorizontalAxes(x, local);
  else
    FatalMessage("error in Elem::CalcTransfMatrixBeam. Type of problem unknown\n");
  SetAxes6(axes, local);
}

void GiveBeamEulerAngles(const Elem& elem, double angles[3], const Material* material, int32_t mode)
{
  Matriu axes;
  CalcTransfMatrixBeam(elem, axes, material, mode);
  Matriu block(3, 3);
  for (int32_t i = 1; i <= 3; ++i) {
    for (int32_t j = 1; j <= 3; ++j)
      block(i, j) = axes(i, j);
  }
  MatrixToEulerAngles(block, angles);
}

void CalcTransfMatrixShell(const Elem& elem, Matriu& axes3, Matriu& axes6, const Material* material)
{
  ReaVec3 n;
  CalcFaceNormal(elem, n);
  Matriu m;
  if (material && material->GiveEulerAnglesMatrix(m) == 0) {
    // Demands practically equal directions. A material z opposite to the normal takes the other
    // branch, so the third axis follows the element.
    if (ReaVec3::Dot(n, Column(m, 3)) >= 1.0 - Tiny) {
      axes3 = m;
    } else {
      // Projects material x into the face. For n = (0, 0, 1) and material x = (0.6, 0, 0.8), y is
      // (0, 0.6, 0) with length 0.6, and the resulting x is (1, 0, 0). The length vanishes when
      // material x lies along the normal.
      const ReaVec3 y = VectorProd(n, Column(m, 1));
      const double length = y.Norm();
      if (length < Tiny)
        FatalMessage("error in element ", elem.Number, ". Normal to element and X local are parallel\n");
      axes3.Resize(3, 3);
      SetColumn(axes3, 1, VectorProd(y / length, n));
      SetColumn(axes3, 2, y / length);
      SetColumn(axes3, 3, n);
    }
  } else {
    CalcNormalAxes(n, axes3);
  }
  const ReaVec3 x = Column(axes3, 1), y = Column(axes3, 2), z = Column(axes3, 3);
  // The rotational set (-y, x, z) is right-handed too, since -y cross x equals z.
  SetAxes6(axes6, {x, y, z}, {-y, x, z});
}

void GiveShellEulerAngles(const Elem& elem, double angles[3], const Material* material)
{
  Matriu axes3, axes6;
  CalcTransfMatrixShell(elem, axes3, axes6, material);
  MatrixToEulerAngles(axes3, angles);
}

int GiveNormalEulerAngles(const Elem& elem, double angles[3])
{
  ReaVec3 n;
  CalcFaceNormal(elem, n);
  Matriu axes;
  CalcNormalAxes(n, axes);
  MatrixToEulerAngles(axes, angles);
  // Tests the horizontal components, so an upward and a downward normal both give 1.
  return std::fabs(n[0]) < Tiny && std::fabs(n[1]) < Tiny;
}

// The result points outward when i to j follows the element's node order; the reverse order gives
// the inward normal.
void CalcEdgeNormal(const Elem& elem, int32_t i, int32_t j, ReaVec3& normal)
{
  ReaVec3 n;
  CalcFaceNormal(elem, n);
  normal = Normalised(VectorProd(NodeAt(elem, j) - NodeAt(elem, i), n));
}

void CalcTransfMatrixSide(const Elem& elem, Matriu& axes, int32_t i, int32_t j)
{
  ReaVec3 local[3];
  HorizontalAxes(UnitSide(elem, i, j), local);
  SetAxes6(axes, local);
}

// A triangle needs room for three coordinates, a line for one. On -1 the outputs are left
// untouched.
int ProjectPoint(const Elem& elem, const ReaVec3& point, double* coordinates, double& distance)
{
  switch (elem.GiveElemType()) {
    case Linear:
      return ProjectOnLine(elem, point, coordinates, distance);
    case Triangle:
      return ProjectOnTriangle(elem, point, coordinates, distance);
    default:
      return -1;
  }
}

double GiveMeanSide(const Elem& elem)
{
  const int32_t corners = elem.GiveNumVertex();
  double sum = 0.0;
  // The modulus closes the loop from the last corner to the first. A line has two corners and is
  // walked there and back, so the mean is its length.
  for (int32_t k = 1; k <= corners; ++k)
    sum += (NodeAt(elem, k % corners + 1) - NodeAt(elem, k)).Norm();
  return sum / corners;
}

void CorrectQuadraticTetras(Elem& elem)
{
  // Each row holds a mid-side node and its two corners. Corners are never moved, so the order of
  // the rows does not matter.
  static constexpr int32_t midsides[6][3] = {{5, 1, 2}, {6, 3, 2}, {7, 3, 1}, {8, 4, 1}, {9, 4, 2}, {10, 3, 4}};
  if (elem.GiveElemType() != Tetrahedra || elem.GiveNnode() != 10)
    FatalMessage("error in Elem::CorrectQuadraticTetras\n");
  for (const auto& m : midsides) {
    // Writes through the element's node pointer, so other elements holding the same node see the
    // move.
    ReaVec3& node = *elem.Nodes[static_cast<std::size_t>(m[0] - 1)];
    node = (NodeAt(elem, m[1]) + NodeAt(elem, m[2])) * 0.5;
  }
}

double SquaredDistance(const Node& P, const Node& Q)
{
  return ReaVec3::SquaredDistance(P, Q);
}

}  // namespace strakon
