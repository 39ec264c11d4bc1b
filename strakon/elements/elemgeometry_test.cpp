/*
 * Checks the geometric functions on single elements built by LoneElement from explicit points,
 * with materials read from short texts. The helpers compare vectors by component and test that
 * axes are orthonormal and right-handed, so many cases need no tabulated matrices. Cases are
 * chosen to reach the separate branches of the axes and projection code, including degenerate
 * shapes. Fatal paths are matched by exit code 2 and the exact message, so rewording a message
 * breaks these tests.
 */
#include "strakon/elements/elemgeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "strakon/base/fatal_testing.h"
#include "strakon/base/matriu.h"
#include "strakon/elements/elem_testing.h"
#include "strakon/model/eulerangles.h"
#include "strakon/model/material.h"
#include "strakon/model/material_testing.h"

namespace strakon {
namespace {

constexpr double Pi = std::numbers::pi;

// An offset of 3 reads a column of the rotational block of a 6x6 matrix.
ReaVec3 Col(const Matriu& m, int j, int offset = 0)
{
  return ReaVec3(m(1 + offset, j + offset), m(2 + offset, j + offset), m(3 + offset, j + offset));
}

// The tolerance is absolute, which suits the unit vectors compared in most calls.
void ExpectVector(const ReaVec3& v, const ReaVec3& expected, double tolerance = 1e-14)
{
  for (int k = 0; k < 3; ++k)
    EXPECT_NEAR(v[k], expected[k], tolerance) << "component " << k;
}

// The 3x3 block at the offset has orthonormal columns with x cross y = z.
void ExpectRightHandedOrthonormal(const Matriu& m, int offset = 0)
{
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j)
      EXPECT_NEAR(ReaVec3::Dot(Col(m, i, offset), Col(m, j, offset)), i == j ? 1.0 : 0.0, 1e-14);
  }
  // The dot products above would also accept a left-handed set; the cross product rules it out.
  ExpectVector(VectorProd(Col(m, 1, offset), Col(m, 2, offset)), Col(m, 3, offset));
}

// A 6x6 axes matrix with the same block twice and zeros elsewhere.
void ExpectBlockTwice(const Matriu& axes)
{
  // The assertion leaves just this helper when it fails, before the indices up to 6 are used.
  ASSERT_EQ(axes.Rows(), 6);
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      // Exact equality is right here because both blocks are copied from the same three vectors.
      EXPECT_EQ(axes(i + 3, j + 3), axes(i, j));
      EXPECT_EQ(axes(i, j + 3), 0.0);
      EXPECT_EQ(axes(i + 3, j), 0.0);
    }
  }
}

// The caller owns the material and must keep it alive while its raw pointer is in use.
std::unique_ptr<Material> ReadMaterial(const std::string& text)
{
  auto m = std::make_unique<Material>();
  m->Read(text, SiUnits());
  return m;
}

TEST(BeamAxes, DefaultAxesHaveAHorizontalYAndAnUpwardZ)
{
  // The set covers both senses along X, two directions without an X component, and general slopes
  // up and down. The ones without X keep the preset y, and the others compute it.
  const ReaVec3 directions[] = {ReaVec3(1, 0, 0), ReaVec3(-1, 0, 0),  ReaVec3(0, 2, 0),
                                ReaVec3(1, 1, 1), ReaVec3(-3, 1, -2), ReaVec3(0, 1, -5)};
  for (const ReaVec3& d : directions) {
    // Starting away from the origin shows that the axes depend on the difference of the nodes
    // alone.
    LoneElement beam(Linear, {ReaVec3(1, 2, 3), ReaVec3(1, 2, 3) + d});
    Matriu axes;
    CalcTransfMatrixBeam(beam.elem(), axes, nullptr, 1);
    ExpectBlockTwice(axes);
    ExpectRightHandedOrthonormal(axes);
    ExpectVector(Col(axes, 1), d / d.Norm());
    // The zero is exact, because y is built with a literal zero in its third component and a
    // change of sign keeps it zero.
    EXPECT_EQ(axes(3, 2), 0.0);
    EXPECT_GE(axes(3, 3), 0.0);
  }
  // A vertical beam takes y along global X.
  for (double up : {1.0, -1.0}) {
    // Both senses are tried because z has no upward direction to choose here, and y must stay the
    // same for either.
    LoneElement column(Linear, {ReaVec3(0, 0, 0), ReaVec3(0, 0, 4 * up)});
    Matriu axes;
    CalcTransfMatrixBeam(column.elem(), axes, nullptr, 1);
    ExpectRightHandedOrthonormal(axes);
    ExpectVector(Col(axes, 2), ReaVec3(1, 0, 0));
  }
}

TEST(BeamAxes, MaterialAxesFollowTheBeam)
{
  LoneElement beam(Linear, {ReaVec3(0, 0, 0), ReaVec3(2, 0, 0)});
  Matriu axes;
  // Aligned material axes stay as they are: a roll of 0.3 about the beam.
  const auto rolled = ReadMaterial("Iy=1 Iz=1 Euler1=0 Euler2=0.3 Euler3=0");
  Matriu m;
  rolled->GiveEulerAnglesMatrix(m);
  CalcTransfMatrixBeam(beam.elem(), axes, rolled.get(), 1);
  ExpectBlockTwice(axes);
  // The beam runs along material x, so the cosine is 1 and the columns are taken over without a
  // rebuild.
  for (int j = 1; j <= 3; ++j)
    ExpectVector(Col(axes, j), Col(m, j));

  // A material x that points backwards is turned round, not refused.
  const auto backwards = ReadMaterial("Iy=1 Iz=1 Euler1=3.141592653589793 Euler2=0.3 Euler3=0");
  // The cosine is -1, so two columns are reversed; the handedness check would fail if just one
  // were.
  CalcTransfMatrixBeam(beam.elem(), axes, backwards.get(), 1);
  ExpectRightHandedOrthonormal(axes);
  ExpectVector(Col(axes, 1), ReaVec3(1, 0, 0));

  // A material x at an angle to the beam is rebuilt around the beam.
  const auto tilted = ReadMaterial("Iy=1 Iz=1 Euler1=0.2 Euler2=0.3 Euler3=0");
  // The cosine is cos 0.2, about 0.98, which lies between the two limits and leads to the rebuild.
  CalcTransfMatrixBeam(beam.elem(), axes, tilted.get(), 1);
  ExpectRightHandedOrthonormal(axes);
  ExpectVector(Col(axes, 1), ReaVec3(1, 0, 0));

  double angles[3];
  GiveBeamEulerAngles(beam.elem(), angles, rolled.get(), 1);
  // The roll must survive the way from angles to matrix and back.
  EXPECT_NEAR(angles[1], 0.3, 1e-12);

  // A right angle leaves a cosine of 6.1e-17 by rounding. It is too small to trigger the reversal
  // and below the limit of 1e-5, so the call is fatal, and the message prints this value.
  const auto across = ReadMaterial("Iy=1 Iz=1 Euler1=1.5707963267948966 Euler2=0 Euler3=0");
  EXPECT_FATAL(
      CalcTransfMatrixBeam(beam.elem(), axes, across.get(), 1), 2,
      FatalOutput(
          "error: Local x axe is orthogonal to the direction of the beam. Element: 1    (6.12323e-17<1e-05).\n"));
  // Without a material the mode decides, and 0 has no rule for default axes.
  EXPECT_FATAL(CalcTransfMatrixBeam(beam.elem(), axes, nullptr, 0), 2,
               FatalOutput("error in Elem::CalcTransfMatrixBeam. Type of problem unknown\n"));
  // Coinciding nodes must stop before a direction is divided by its zero length.
  LoneElement point(Linear, {ReaVec3(1, 1, 1), ReaVec3(1, 1, 1)});
  EXPECT_FATAL(CalcTransfMatrixBeam(point.elem(), axes, nullptr, 1), 2,
               FatalOutput("Error in element 1. Length 0.0 (Use Meshing->MeshView and Utilities->Signal)\n"));
}

TEST(ShellAxes, NormalAsThirdAxisAndTurnedRotations)
{
  LoneElement shell(Triangle, {ReaVec3(0, 0, 0), ReaVec3(2, 0, 1), ReaVec3(0, 3, 0)});
  // The product is (-3, 0, 6), so the face is inclined and its normal differs from the global
  // axes.
  const ReaVec3 n = VectorProd(ReaVec3(2, 0, 1), ReaVec3(0, 3, 0));
  Matriu axes3, axes6, expected;
  CalcTransfMatrixShell(shell.elem(), axes3, axes6, nullptr);
  CalcNormalAxes(n / n.Norm(), expected);
  EXPECT_TRUE(Matriu::IsEqual(axes3, expected, 1e-15));
  ExpectRightHandedOrthonormal(axes3);
  ExpectRightHandedOrthonormal(axes6);
  ExpectRightHandedOrthonormal(axes6, 3);
  // The three checks fix the order and sign of the rotational columns, which the orthonormality
  // test alone would leave open.
  ExpectVector(Col(axes6, 1, 3), -Col(axes3, 2));
  ExpectVector(Col(axes6, 2, 3), Col(axes3, 1));
  ExpectVector(Col(axes6, 3, 3), Col(axes3, 3));

  // Material axes with x off the plane: x is projected into it.
  const auto material = ReadMaterial("E=1 nu=0.3 t=1 Euler1=0.4 Euler2=0.2 Euler3=0.1");
  CalcTransfMatrixShell(shell.elem(), axes3, axes6, material.get());
  ExpectRightHandedOrthonormal(axes3);
  // The element's normal wins over material z; the material contributes just the direction of x in
  // the plane.
  ExpectVector(Col(axes3, 3), n / n.Norm());
  double angles[3];
  GiveShellEulerAngles(shell.elem(), angles, material.get());
  Matriu back;
  EulerAnglesToMatrix(angles, back);
  // Matrices are compared instead of angles, since different angle triples can describe the same
  // rotation.
  EXPECT_TRUE(Matriu::IsEqual(back, axes3, 1e-12));

  // Material z equal to the normal keeps the material axes unchanged.
  LoneElement flat(Triangle, {ReaVec3(0, 0, 0), ReaVec3(1, 0, 0), ReaVec3(0, 1, 0)});
  // Turning by the first angle alone keeps z along the normal of the flat triangle.
  const auto turned = ReadMaterial("E=1 nu=0.3 t=1 Euler1=0.7 Euler2=0 Euler3=0");
  Matriu m;
  turned->GiveEulerAnglesMatrix(m);
  CalcTransfMatrixShell(flat.elem(), axes3, axes6, turned.get());
  // A tolerance of 0.0 demands a plain copy; a rebuild could differ by rounding.
  EXPECT_TRUE(Matriu::IsEqual(axes3, m, 0.0));

  // Two right angles bring material x onto the normal, so its projection into the face has no
  // length.
  const auto upright = ReadMaterial("E=1 nu=0.3 t=1 Euler1=1.5707963267948966 Euler2=1.5707963267948966 Euler3=0");
  EXPECT_FATAL(CalcTransfMatrixShell(flat.elem(), axes3, axes6, upright.get()), 2,
               FatalOutput("error in element 1. Normal to element and X local are parallel\n"));
  // Three corners on one line give a zero cross product, which stops the call in CalcFaceNormal.
  LoneElement line(Triangle, {ReaVec3(0, 0, 0), ReaVec3(1, 1, 1), ReaVec3(2, 2, 2)});
  EXPECT_FATAL(CalcTransfMatrixShell(line.elem(), axes3, axes6, nullptr), 2,
               FatalOutput("error: element 1 is not correct\n"));
}

TEST(FaceGeometry, NormalAnglesAndSides)
{
  double angles[3];
  LoneElement flat(Quadrilateral, {ReaVec3(0, 0, 0), ReaVec3(1, 0, 0), ReaVec3(1, 1, 0), ReaVec3(0, 1, 0)});
  // The normal is (0, 0, 1), so the return value is 1.
  EXPECT_EQ(GiveNormalEulerAngles(flat.elem(), angles), 1);
  EXPECT_EQ(angles[0] + angles[1] + angles[2], 0.0);
  // The corners give (1, 0, 0) x (0, 0, 1) = (0, -1, 0), a horizontal normal, so the return value
  // is 0.
  LoneElement wall(Triangle, {ReaVec3(0, 0, 0), ReaVec3(1, 0, 0), ReaVec3(0, 0, 1)});
  EXPECT_EQ(GiveNormalEulerAngles(wall.elem(), angles), 0);
  Matriu axes;
  EulerAnglesToMatrix(angles, axes);
  ExpectVector(Col(axes, 3), ReaVec3(0, -1, 0));

  ReaVec3 normal;
  // Side 1-2 runs along +x with the normal along +z, and their product (0, -1, 0) points out of
  // the square. Side 2-3 gives (1, 0, 0) in the same way.
  CalcEdgeNormal(flat.elem(), 1, 2, normal);
  ExpectVector(normal, ReaVec3(0, -1, 0));
  CalcEdgeNormal(flat.elem(), 2, 3, normal);
  ExpectVector(normal, ReaVec3(1, 0, 0));

  // Node 3 comes first, so the expected direction runs down from (0, 0, 1) to (1, 0, 0).
  CalcTransfMatrixSide(wall.elem(), axes, 3, 2);
  ExpectBlockTwice(axes);
  ExpectRightHandedOrthonormal(axes);
  ExpectVector(Col(axes, 1), ReaVec3(1, 0, -1) / std::sqrt(2.0));
}

TEST(PointProjection, AreaCoordinatesAndDistance)
{
  const ReaVec3 P1(1, 0, 0), P2(0, 2, 0), P3(0, 0, 3);
  LoneElement triangle(Triangle, {P1, P2, P3});
  ReaVec3 n = VectorProd(P2 - P1, P3 - P1);
  n /= n.Norm();
  struct Case {
    double l1, l2, l3, offset;
  };
  // An inner point above the plane, a corner itself, and a point outside the triangle below the
  // plane. The first three numbers of each case sum to 1, as area coordinates must.
  const Case cases[] = {{0.2, 0.5, 0.3, 0.7}, {1.0, 0.0, 0.0, 0.0}, {-0.5, 1.2, 0.3, -2.0}};
  for (const Case& c : cases) {
    // Building the point from known coordinates and a step along the unit normal makes the inputs
    // the expected answers.
    const ReaVec3 p = P1 * c.l1 + P2 * c.l2 + P3 * c.l3 + n * c.offset;
    double l[3], distance;
    ASSERT_EQ(ProjectPoint(triangle.elem(), p, l, distance), 0);
    EXPECT_NEAR(l[0], c.l1, 1e-14);
    EXPECT_NEAR(l[1], c.l2, 1e-14);
    EXPECT_NEAR(l[2], c.l3, 1e-14);
    // The sign of the offset is lost: -2.0 must come back as 2.0.
    EXPECT_NEAR(distance, std::fabs(c.offset), 1e-14);
  }
  // Second corner straight along the local y axis.
  LoneElement turned(Triangle, {ReaVec3(0, 0, 0), ReaVec3(0, 1, 0), ReaVec3(1, 0, 0)});
  double l[3], distance;
  // The point is 0.5 times the second corner plus 0.25 times the third, lifted by 4 along z, so
  // the first coordinate would be 0.25.
  ASSERT_EQ(ProjectPoint(turned.elem(), ReaVec3(0.25, 0.5, 4), l, distance), 0);
  EXPECT_NEAR(l[1], 0.5, 1e-15);
  EXPECT_NEAR(l[2], 0.25, 1e-15);
  EXPECT_NEAR(distance, 4.0, 1e-15);

  LoneElement beam(Linear, {ReaVec3(1, 1, 1), ReaVec3(3, 1, 1)});
  // The point lies 0.5 along a beam of length 2 and 1 to its side.
  ASSERT_EQ(ProjectPoint(beam.elem(), ReaVec3(1.5, 2, 1), l, distance), 0);
  EXPECT_NEAR(l[0], 0.25, 1e-15);
  EXPECT_NEAR(distance, 1.0, 1e-15);
  LoneElement upright(Linear, {ReaVec3(0, 0, 0), ReaVec3(0, 0, 2)});
  // The foot of the point is at 3 on a line of length 2, so the coordinate 1.5 runs past node 2.
  // The distance is the hypotenuse of 3 and 4.
  ASSERT_EQ(ProjectPoint(upright.elem(), ReaVec3(3, 4, 3), l, distance), 0);
  EXPECT_NEAR(l[0], 1.5, 1e-15);
  EXPECT_NEAR(distance, 5.0, 1e-15);

  // The third corner repeats the first, so the triangle has no area.
  LoneElement degenerate(Triangle, {P1, P2, P1});
  EXPECT_EQ(ProjectPoint(degenerate.elem(), P1, l, distance), -1);
  LoneElement point(Linear, {P1, P1});
  EXPECT_EQ(ProjectPoint(point.elem(), P1, l, distance), -1);
  // The quadrilateral is well formed; it is refused for its type alone.
  LoneElement quad(Quadrilateral, {ReaVec3(0, 0, 0), ReaVec3(1, 0, 0), ReaVec3(1, 1, 0), ReaVec3(0, 1, 0)});
  EXPECT_EQ(ProjectPoint(quad.elem(), P1, l, distance), -1);
}

TEST(ElementShape, MeanSideAndStraightenedTetrahedra)
{
  // Corners with sides 3, 5 and 4 give 12 / 3 = 4. The mid-side nodes far away at (9, 9, 9) would
  // change the result if they were counted.
  LoneElement triangle(Triangle, {ReaVec3(0, 0, 0), ReaVec3(3, 0, 0), ReaVec3(0, 4, 0), ReaVec3(9, 9, 9),
                                  ReaVec3(9, 9, 9), ReaVec3(9, 9, 9)});
  EXPECT_DOUBLE_EQ(GiveMeanSide(triangle.elem()), 4.0);
  LoneElement beam(Linear, {ReaVec3(0, 0, 0), ReaVec3(0, 2, 0)});
  EXPECT_DOUBLE_EQ(GiveMeanSide(beam.elem()), 2.0);

  std::vector<ReaVec3> points = {ReaVec3(0, 0, 0), ReaVec3(2, 0, 0), ReaVec3(0, 2, 0), ReaVec3(0, 0, 2)};
  // The mid-side nodes start at one wrong point, so a node left unmoved would show.
  for (int k = 0; k < 6; ++k)
    points.emplace_back(7, 7, 7);
  LoneElement tetra(Tetrahedra, points);
  CorrectQuadraticTetras(tetra.elem());
  const int corners[6][2] = {{1, 2}, {3, 2}, {3, 1}, {4, 1}, {4, 2}, {3, 4}};
  // Node m + 5 belongs to row m, with the element's nodes counted from 1.
  for (int m = 0; m < 6; ++m)
    ExpectVector(tetra.node(m + 5), (tetra.node(corners[m][0]) + tetra.node(corners[m][1])) * 0.5);
  // The type is right but the node count is 4, so the second half of the check is what stops it.
  LoneElement linear(Tetrahedra, {ReaVec3(0, 0, 0), ReaVec3(1, 0, 0), ReaVec3(0, 1, 0), ReaVec3(0, 0, 1)});
  EXPECT_FATAL(CorrectQuadraticTetras(linear.elem()), 2, FatalOutput("error in Elem::CorrectQuadraticTetras\n"));
}

TEST(ElementMaterial, BeamPropertiesOfTheListedMaterial)
{
  LoneElement beam(Linear, {ReaVec3(0, 0, 0), ReaVec3(1, 0, 0)});
  TypedPlex<Material> materials(10);
  const auto listed = ReadMaterial("E=2 Iy=3 Iz=4 A=5");
  double EIy, EIz, EA;
  // This must come before Put, while the list is still empty and the lookup finds nothing.
  EXPECT_FATAL(GiveAnyBeamProps(beam.elem(), materials, EIy, EIz, EA), 2,
               FatalOutput("error: Material in element: 1 doesn't exist\n"));
  // The list receives a raw pointer while the unique pointer keeps ownership. The slot number must
  // match the element's MaterialNumber.
  materials.Put(3, listed.get());
  beam.elem().MaterialNumber = 3;
  GiveAnyBeamProps(beam.elem(), materials, EIy, EIz, EA);
  // The products are 2 x 3, 2 x 4 and 2 x 5 from the material text.
  EXPECT_EQ(EIy, 6.0);
  EXPECT_EQ(EIz, 8.0);
  EXPECT_EQ(EA, 10.0);
  EXPECT_EQ(SquaredDistance(beam.node(1), beam.node(2)), 1.0);
}

}  // namespace
}  // namespace strakon
