// Mesh merging, edges, renumbering and the column format on small meshes
// worked by hand.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "strakon/base/fatal_testing.h"
#include "strakon/base/voidplex.h"
#include "strakon/model/elem.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"
#include "strakon/model/units.h"

namespace strakon {
namespace {

// Builds the mesh through the text reader, so its checks apply here too. The dimension is 3
// throughout: each node line needs three coordinates, and both strings must end their lines with a
// newline.
std::unique_ptr<Mesh> MeshOf(const std::string& type, int nnode, const std::string& nodes, const std::string& elems)
{
  auto mesh = std::make_unique<Mesh>(nullptr, 100);
  std::istringstream is("MESH dimension 3 ElemType " + type + " Nnode " + std::to_string(nnode) + "\nCoordinates\n" +
                        nodes + "end coordinates\nElements\n" + elems + "end elements\n");
  mesh->Read(is, Units(), 1);
  return mesh;
}

// Looks up by list key. Renumbering changes Number but not the key, so a key means the same node
// before and after.
Node* NodeAt(const Mesh& mesh, int32_t key)
{
  return mesh.GiveNodes().Get(key);
}

Elem* ElemAt(const Mesh& mesh, int32_t key)
{
  return mesh.GiveElems().Get(key);
}

// The chain A, B, C, D at x = 0, 1, 2, 3 numbered 3, 1, 4, 2, with the
// elements (A, B), (B, C), (C, D).
std::unique_ptr<Mesh> Chain()
{
  return MeshOf("Linear", 2, "1 1 0 0\n2 3 0 0\n3 0 0 0\n4 2 0 0\n", "1 3 1\n2 1 4\n3 4 2\n");
}

TEST(MeshOps, FrontSweepRenumbersFromTheFarthestNode)
{
  // Reference D (first of the two farthest in number order), start element
  // 3: C 1, D 2, then B 3 and A 4.
  auto mesh = Chain();
  // The centroid is at x = 1.5, and A and D are both 1.5 from it; D wins with the lower number 2.
  // C changes from 4 to 1 and B takes 4 in exchange, D keeps 2, then B takes 3 from A, which gets
  // 4. The same swaps turn the table from 1, 2, 3, 4 into 4, 2, 3, 1 and then 4, 2, 1, 3.
  mesh->RenumberNodes();
  EXPECT_EQ(mesh->Renumbering, (std::vector<int32_t>{4, 2, 1, 3}));
  const int32_t a = NodeAt(*mesh, 3)->Number, b = NodeAt(*mesh, 1)->Number;
  const int32_t c = NodeAt(*mesh, 4)->Number, d = NodeAt(*mesh, 2)->Number;
  EXPECT_EQ(std::vector<int32_t>({a, b, c, d}), (std::vector<int32_t>{4, 3, 1, 2}));
  EXPECT_EQ(mesh->GiveInputNodeNumber(*NodeAt(*mesh, 3)), 3);
}

TEST(MeshOps, SortRenumbersByDistanceFromTheReference)
{
  // From D: D 1, C 2, B 3, A 4.
  auto mesh = Chain();
  // The distances from D are 0, 1, 2 and 3 for D, C, B and A. Each table entry holds the number
  // the node had before, so the order D, C, B, A reads 2, 4, 1, 3.
  mesh->SortAndRenumberNodes();
  EXPECT_EQ(mesh->Renumbering, (std::vector<int32_t>{2, 4, 1, 3}));
  EXPECT_EQ(NodeAt(*mesh, 3)->Number, 4);
}

TEST(MeshOps, TooManyElementsAroundANodeStopTheSweep)
{
  std::string nodes = "1 0 0 0\n", elems;
  // Nodes 2 to 252 are each joined to node 1, which makes 251 elements around it, one more than
  // allowed.
  for (int k = 2; k <= 252; ++k) {
    nodes += std::to_string(k) + " " + std::to_string(k) + " 1 0\n";
    elems += std::to_string(k - 1) + " 1 " + std::to_string(k) + "\n";
  }
  auto mesh = MeshOf("Linear", 2, nodes, elems);
  EXPECT_FATAL(mesh->RenumberNodes(), 2, FatalOutput("error: Node 1 has too many elements around (more than 250)\n"));
}

TEST(MeshOps, EdgesAreTheDistinctCornerSides)
{
  struct Case {
    std::string type;
    int nnode;
    std::string nodes;
    std::string elems;
    std::size_t edges;
  };
  const std::string square = "1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n";
  const std::string cube = square + "5 0 0 1\n6 1 0 1\n7 1 1 1\n8 0 1 1\n";
  const Case cases[] = {
      {"Triangle", 3, square, "1 1 2 3\n2 3 1 4\n", 5},
      {"Hexahedra", 8, cube, "1 1 2 3 4 5 6 7 8\n", 12},
      {"Tetrahedra", 4, cube, "1 1 2 4 5\n", 6},
      {"Triangle", 6, square + "5 0.5 0 0\n6 0.5 0.5 0\n", "1 1 2 3 5 6 4\n", 3},
  };
  // Two triangles have six sides and share 1-3, which leaves five. The six-noded triangle still
  // gives three, because its mid-side nodes come after the corners and are not part of any side.
  for (const Case& c : cases) {
    auto mesh = MeshOf(c.type, c.nnode, c.nodes, c.elems);
    mesh->CalcEdges();
    EXPECT_EQ(mesh->Edges.size(), c.edges) << c.type << c.nnode;
    // The strict comparison also shows that no side joins a node to itself.
    for (const auto& [a, b] : mesh->Edges)
      EXPECT_LT(a->Number, b->Number);
  }
}

// This mesh: nodes 1, 2, element 1 (1, 2). The other: node 2 (number taken
// here) and node 3, element 1 (number taken: stored as 2) and element 4.
struct Merge {
  // Node 2 lies at x = 1 here and at x = 5 in the other mesh, so its coordinate tells which of the
  // two a merge has kept.
  std::unique_ptr<Mesh> mesh = MeshOf("Linear", 2, "1 0 0 0\n2 1 0 0\n", "1 1 2\n");
  std::unique_ptr<Mesh> other = MeshOf("Linear", 2, "1 9 9 9\n2 5 5 5\n3 2 0 0\n", "1 2 3\n4 3 2\n");
  // The pointers are taken before the merge, because a moved node or element can no longer be
  // looked up in the other mesh.
  Node* other2 = NodeAt(*other, 2);
  Node* other3 = NodeAt(*other, 3);
  Elem* other4 = ElemAt(*other, 4);
};

TEST(MeshOps, MergesStoreNodesAndElementsByTheirNumbers)
{
  struct Case {
    void (Mesh::*merge)(Mesh&);
    bool nodeObjects;
    bool elemObjects;
    bool reversed;
  };
  const Case cases[] = {
      {&Mesh::AddMesh, true, true, false},
      {&Mesh::AddMeshAllNew, false, false, false},
      {&Mesh::AddMeshAllNewReverse, false, false, true},
      {&Mesh::AddMeshNewReverseElms, true, false, true},
  };
  for (const Case& c : cases) {
    // A merge changes both meshes, so each case starts from a new pair.
    Merge m;
    ((*m.mesh).*c.merge)(*m.other);
    // Node 1 and 2 keep this mesh's nodes; node 3 arrives.
    EXPECT_EQ((*NodeAt(*m.mesh, 2))[0], 1.0);
    Node* node3 = NodeAt(*m.mesh, 3);
    ASSERT_NE(node3, nullptr);
    EXPECT_EQ((*node3)[0], 2.0);
    // Equal pointers mean that the object itself moved; a different pointer with the same
    // coordinates means a copy.
    EXPECT_EQ(node3 == m.other3, c.nodeObjects);
    EXPECT_EQ(NodeAt(*m.other, 3) == nullptr, c.nodeObjects);  // a moved node leaves the other list
    EXPECT_EQ(NodeAt(*m.other, 2), m.other2);
    // Element 1 of the other mesh goes under 2 and is renumbered so.
    EXPECT_EQ(m.mesh->GiveElems().Highest(), 4);
    // Key 1 is taken and is the highest here, so the other mesh's element 1 goes under 2. Its
    // element 4 comes next, finds that number free and keeps it.
    Elem* moved = ElemAt(*m.mesh, 2);
    ASSERT_NE(moved, nullptr);
    EXPECT_EQ(moved->Number, 2);
    EXPECT_EQ(moved->GiveMesh(), m.mesh.get());
    EXPECT_EQ(ElemAt(*m.mesh, 4) == m.other4, c.elemObjects);
    // The elements keep the other mesh's nodes: (2, 3), swapped when reversed.
    const std::vector<Node*> expected = c.reversed ? std::vector{m.other3, m.other2} : std::vector{m.other2, m.other3};
    EXPECT_EQ(moved->Nodes, expected);
    // Moving the elements empties the other list, while the merges that make new elements leave
    // both originals there.
    EXPECT_EQ(m.other->GiveElems().Count(), c.elemObjects ? 0 : 2);
  }
}

TEST(MeshOps, MergesRefuseDifferentMeshes)
{
  auto lines = MeshOf("Linear", 2, "1 0 0 0\n2 1 0 0\n", "1 1 2\n");
  auto triangles = MeshOf("Triangle", 3, "1 0 0 0\n2 1 0 0\n3 0 1 0\n", "1 1 2 3\n");
  // Matches the first triangle mesh in dimension, type and node count, so the reversing merges get
  // past the comparison and stop at the check for two nodes.
  auto more = MeshOf("Triangle", 3, "1 0 0 0\n2 1 0 0\n3 0 1 0\n", "1 1 2 3\n");
  EXPECT_FATAL(lines->AddMesh(*triangles), 2, FatalOutput("error in Mesh::AddMesh. Mesh are different\n"));
  EXPECT_FATAL(lines->AddMeshAllNew(*triangles), 2, FatalOutput("error in Mesh::AddMeshAllNew. Mesh are different\n"));
  EXPECT_FATAL(lines->AddMeshAllNewReverse(*triangles), 2,
               FatalOutput("error in Mesh::AddMeshAllNewReverse. Mesh are different\n"));
  EXPECT_FATAL(lines->AddMeshNewReverseElms(*triangles), 2,
               FatalOutput("error in Mesh::AddMeshNewReverseElms. Mesh are different\n"));
  EXPECT_FATAL(triangles->AddMeshAllNewReverse(*more), 2,
               FatalOutput("error in Mesh::AddMeshAllNewReverse. Only implemented Nnode=2\n"));
  EXPECT_FATAL(triangles->AddMeshNewReverseElms(*more), 2,
               FatalOutput("error in Mesh::AddMeshNewReverseElms. Only implemented Nnode=2\n"));
}

TEST(MeshOps, ColumnFormat)
{
  // No column code is set, so the element lines show the type code 2 of a triangle. The -1 of node
  // 3 fills its field and leaves no blank after the value before it.
  auto mesh = MeshOf("Triangle", 3, "1 0 0 0\n2 1.5 0 0\n3 0 2 -1\n4 1 1 0\n", "1 1 2 3\n7 2 4 3\n");
  std::ostringstream os;
  // The backslash must end the directory part as a forward slash does; six characters of the name
  // then remain.
  mesh->WriteColumns(os, "runs\\model_long.dat");
  EXPECT_EQ(os.str(),
            "    1Cng.dat\n"
            "    2CCOORDE\n"
            " -1    1 0.00000e+00 0.00000e+00 0.00000e+00 \n"
            " -1    2 1.50000e+00 0.00000e+00 0.00000e+00 \n"
            " -1    3 0.00000e+00 2.00000e+00-1.00000e+00 \n"
            " -1    4 1.00000e+00 1.00000e+00 0.00000e+00 \n"
            " -3\n"
            "    3CCONECT\n"
            " -1    1    2    1    1\n -2    1    2    3\n"
            " -1    7    2    1    1\n -2    2    4    3\n"
            " -3\n 9999\n");
  std::ostringstream shortName;
  // A name shorter than six characters is neither cut nor padded, which makes the first line
  // twelve characters long with its line end.
  mesh->WriteColumns(shortName, "dir/a/m.dat");
  EXPECT_EQ(shortName.str().substr(0, 12), "    1Cm.dat\n");
}

TEST(MeshOps, ElementTypeWord)
{
  // Each call consumes one word, so the three calls walk along the same stream, and Shell, which
  // matches no type, stops the third.
  std::istringstream is("Tetra hexa Shell");
  EXPECT_EQ(ReadElemType(is), Tetrahedra);
  EXPECT_EQ(ReadElemType(is), Hexahedra);
  EXPECT_FATAL(ReadElemType(is), 2,
               FatalOutput("ElemType must be: Linear,Triangle,Quadrilateral, Tetrahedra or Hexahedra\n"));
}

}  // namespace
}  // namespace strakon
