/*
 * Checks boundary mass matrices against values known by hand. The BoundaryMass fixture builds
 * nodes, one element set, the sparsity structure and the matrix, then assembles once in its
 * constructor. The tests compare single entries, the sum of all entries, and the effect of a
 * second assembly.
 */
#include <gtest/gtest.h>

#include <string>

#include "fluvane/mesh/mesh_testing.h"
#include "fluvane/mesh/nodegraph.h"
#include "ground/linalg/sparsematrix.h"

namespace fluvane {
namespace {

std::string ElementSet(const std::string& type, int nnode, const std::string& elements)
{
  return "ElmType " + type + " NNode " + std::to_string(nnode) + "\nElements\n" + elements + "End Elements\n";
}

// The boundary mass matrix of one set, by the routine its kind selects.
struct BoundaryMass {
  BoundaryMass(const std::string& nodes, const std::string& set) : geometry(nodes)
  {
    Mesh& mesh = geometry.AddMesh(set);
    structure = CalcNodeElementsOfMesh(geometry.nodes, mesh, 1);
    matrix = std::make_unique<SystemSparseMatrix>(*structure);
    // Kinds 1 and 3 have closed formulas; other kinds, such as the three-node line, go to the
    // Gauss routine.
    switch (mesh.GiveElementKind()) {
      case 1:
        mesh.AssembleBoundaryMassLinear(*matrix, 1);
        break;
      case 3:
        mesh.AssembleBoundaryMassTriangle(*matrix, 1);
        break;
      default:
        mesh.AssembleBoundaryMassGeneral(*matrix, 1);
    }
  }
  double At(int i, int j) { return *(*matrix)(i, j); }
  test::Geometry geometry;
  // Declared before matrix, which is built from it, so it is also destroyed after it.
  std::unique_ptr<SparseMatrixStruct> structure;
  std::unique_ptr<SystemSparseMatrix> matrix;
};

TEST(BoundaryMass, LineOfLengthTwo)
{
  BoundaryMass line("1 0 0 0\n2 0 2 0\n", ElementSet("Linear", 2, "1 1 2\n"));
  // At counts from 0. Length 2 gives 2 / 3 on the diagonal and 2 / 6 beside it.
  EXPECT_DOUBLE_EQ(line.At(0, 0), 2.0 / 3.0);
  EXPECT_DOUBLE_EQ(line.At(1, 1), 2.0 / 3.0);
  EXPECT_DOUBLE_EQ(line.At(0, 1), 1.0 / 3.0);
  EXPECT_DOUBLE_EQ(line.At(1, 0), 1.0 / 3.0);
}

// The shape functions of an element sum to 1 everywhere, so the sum of all its entries is the
// integral of 1, its length or area. This holds for either orientation.
TEST(BoundaryMass, EntriesSumToLengthOrArea)
{
  // Nodes 1 to 4 are the corners of a 2 x 3 rectangle, 5 to 8 the middles of its sides.
  const std::string square = "1 0 0 0\n2 2 0 0\n3 2 3 0\n4 0 3 0\n5 1 0 0\n6 2 1.5 0\n7 1 3 0\n8 0 1.5 0\n";
  struct Case {
    const char* name;
    std::string set;
    double measure;
  };
  const Case cases[] = {
      // a broken line 1-2-3 of lengths 2 and 3, one element each way round
      {"lines", ElementSet("Linear", 2, "1 1 2\n2 3 2\n"), 5.0},
      // two triangles of the 2 x 3 rectangle, one clockwise
      {"triangles", ElementSet("Triangle", 3, "1 1 2 3\n2 1 4 3\n"), 6.0},
      {"quadrilateral 8", ElementSet("Quadrilateral", 8, "1 1 2 3 4 5 6 7 8\n"), 6.0},
      {"quadrilateral 4", ElementSet("Quadrilateral", 4, "1 1 2 3 4\n"), 6.0},
      {"line 3", ElementSet("Linear", 3, "1 1 2 5\n"), 2.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BoundaryMass mass(square, c.set);
    EXPECT_NEAR(mass.matrix->SumValues(), c.measure, 1e-12);
  }
}

TEST(BoundaryMass, RepeatedCallsAccumulate)
{
  BoundaryMass tri("1 0 0 0\n2 1 0 0\n3 0 0 1\n", ElementSet("Triangle", 3, "1 1 2 3\n"));
  // The constructor has assembled once already, so this call must double the entries of the
  // triangle of area 0.5.
  tri.geometry.meshes[0]->AssembleBoundaryMassTriangle(*tri.matrix, 1);
  EXPECT_DOUBLE_EQ(tri.At(0, 0), 2 * 0.5 / 6.0);
  EXPECT_DOUBLE_EQ(tri.At(0, 2), 2 * 0.5 / 12.0);
}

}  // namespace
}  // namespace fluvane
