/*
 * Tests mesh helpers on small geometries built from text: node graphs, distances to a wall, open
 * and boundary edges, floating-line normals and the turning of boundary elements. A geometry is
 * made from node lines, meshes are added to it as text blocks, and the function under test gets
 * those meshes or their elements. The distance tests first need the node graph of the volume mesh,
 * with the wall added as a second mesh. Expected values come from hand calculation or a
 * brute-force search, and the fatal cases compare the report text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>
#include <sstream>
#include <vector>

#include "fluvane/mesh/distancefield.h"
#include "fluvane/mesh/mesh_testing.h"
#include "fluvane/mesh/nodegraph.h"
#include "fluvane/mesh/openedges.h"
#include "fluvane/mesh/orientation.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

std::string NodeLine(int n, double x, double y, double z = 0.0)
{
  std::ostringstream line;
  // 17 significant digits are enough to restore a double exactly; the stream's default of 6 would
  // shift computed coordinates such as those of the ring.
  line.precision(17);
  line << n << ' ' << x << ' ' << y << ' ' << z << '\n';
  return line.str();
}

std::string Set(const std::string& type, int nnode, const std::string& elements)
{
  return "ElmType " + type + " NNode " + std::to_string(nnode) + "\nElements\n" + elements + "End Elements\n";
}

// Sorted copy of row r, counted from 0, so that the comparisons do not depend on the order in
// which the graph stores its columns.
std::vector<int> Row(const SparseMatrixStruct& graph, int r)
{
  std::vector<int> columns(graph.RowColumns(r), graph.RowColumns(r) + graph.RowLength(r));
  std::sort(columns.begin(), columns.end());
  return columns;
}

const char kSquare[] = "1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n";

TEST(NodeGraph, RowsListNodesSharingAnElement)
{
  test::Geometry geometry(kSquare);
  geometry.AddMesh(Set("Triangle", 3, "1 1 2 3\n2 1 3 4\n"));
  const auto graph = CalcNodeElements(geometry.nodes, *geometry.Meshes(), 1);
  ASSERT_TRUE(graph);
  ASSERT_EQ(graph->Rows(), 4);
  // Node 1 is in both triangles and meets all four nodes; node 2 is only in the first and misses
  // node 4. A row also holds the node itself.
  EXPECT_EQ(Row(*graph, 0), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(Row(*graph, 1), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(Row(*graph, 2), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(Row(*graph, 3), (std::vector<int>{0, 2, 3}));

  // The second triangle alone in its own numbering: 1 -> 1, 3 -> 2, 4 -> 3.
  Mesh& second = geometry.AddMesh(Set("Triangle", 3, "2 1 3 4\n"));
  const auto one = CalcNodeElementsOfMesh(geometry.nodes, second, 1);
  EXPECT_EQ(Row(*one, 1), (std::vector<int>{1}));  // in no element: itself only
  EXPECT_EQ(Row(*one, 3), (std::vector<int>{0, 2, 3}));
  // The 0 stays for node 2, which the second mesh does not use. The other three nodes are numbered
  // 1 to 3 without a gap, so the local graph has three full rows.
  IntVec map(4, 0);
  map[1] = 1;
  map[3] = 2;
  map[4] = 3;
  const auto local = CalcMeshNodeElements(second, map, 1);
  ASSERT_EQ(local->Rows(), 3);
  for (int r = 0; r < 3; ++r)
    EXPECT_EQ(Row(*local, r), (std::vector<int>{0, 1, 2}));

  // A geometry without nodes gives a null graph, not a fatal error.
  const Plex<Node> none(10, "None");
  EXPECT_FALSE(CalcNodeElements(none, *geometry.Meshes(), 1));
}

TEST(NodeGraph, NodesOutsideTheNumberingAreFatal)
{
  // Node 2 has 0 in numbering entry 1, the entry the graph is built with, so element 5 refers to a
  // node that has no row.
  EXPECT_FATAL(
      {
        test::Geometry geometry(kSquare);
        geometry.AddMesh(Set("Triangle", 3, "5 1 2 3\n"));
        geometry.nodes.Get(2)->number[1] = 0;
        CalcNodeElements(geometry.nodes, *geometry.Meshes(), 1);
      },
      1,
      test::FatalReport(
          "A:Wrong mesh data definition detected in node 2\nof element\n"
          "Element     5 of Mesh Mesh\nElement nodes are:\n              1              2              3\n"
          "\n\tDid you assign properties to an external geometry?\n"
          "\tDid you define Fluid boundaries in a Solid?\n"
          "\tDid you define Solid boundaries in a Fluid?\n"));
  // The first map covers all the nodes, and several of them may share one number, so that call
  // passes. The second map has length 2, and node 3 lies past its end: that is the node the report
  // names.
  EXPECT_FATAL(
      {
        test::Geometry geometry(kSquare);
        Mesh& mesh = geometry.AddMesh(Set("Triangle", 3, "5 1 2 3\n"));
        CalcMeshNodeElements(mesh, IntVec(4, 1), 1);
        CalcMeshNodeElements(mesh, IntVec(2, 1), 1);
      },
      1,
      test::FatalReport(
          "B:Wrong mesh data definition detected in node 3\nof element\n"
          "Element     5 of Mesh Mesh\nElement nodes are:\n              1              2              3\n"
          "\n\tCheck mesh conectivities.\n"));
}

// A structured mesh of quadrilaterals: (i, j) -> point, nodes numbered row by
// row from j = 0, the wall being the line elements of row j = 0.
struct Structured {
  template <class Point>
  Structured(int ni, int nj, bool closed, Point point)
  {
    const int columns = closed ? ni : ni + 1;
    // Numbers start at 1. On a closed mesh the last column wraps to the first: with 24 columns, i
    // = 24 and j = 0 give 0 + 0 + 1 = 1, so there is no seam of doubled nodes. On an open mesh i
    // stays below columns and the remainder changes nothing.
    const auto number = [columns](int i, int j) { return j * columns + i % columns + 1; };
    std::string nodes, quads, lines;
    for (int j = 0; j <= nj; ++j) {
      for (int i = 0; i < columns; ++i) {
        const auto [x, y] = point(i, j);
        nodes += NodeLine(number(i, j), x, y);
      }
    }
    int e = 0;
    for (int i = 0; i < ni; ++i) {
      lines +=
          std::to_string(i + 1) + " " + std::to_string(number(i, 0)) + " " + std::to_string(number(i + 1, 0)) + "\n";
      for (int j = 0; j < nj; ++j) {
        // The corners run round the cell from (i, j) by way of (i + 1, j), counterclockwise when x
        // grows with i and y with j.
        quads += std::to_string(++e) + " " + std::to_string(number(i, j)) + " " + std::to_string(number(i + 1, j)) +
                 " " + std::to_string(number(i + 1, j + 1)) + " " + std::to_string(number(i, j + 1)) + "\n";
      }
    }
    geometry = std::make_unique<test::Geometry>(nodes);
    // The tests pick the meshes by position, the quadrilaterals at 0 and the wall lines at 1, so
    // these two calls must keep their order.
    geometry->AddMesh(Set("Quadrilateral", 4, quads));
    geometry->AddMesh(Set("Linear", 2, lines));
  }
  std::unique_ptr<test::Geometry> geometry;
};

TEST(DistanceField, EqualsTheBruteForceNearestWallNode)
{
  constexpr double kPi = std::numbers::pi;
  // In both meshes the nodes stand straight above a wall node, in columns or on rays, so the
  // nearest wall node is unique and the search has no ties to settle.
  const Structured strip(8, 5, false, [](int i, int j) { return std::pair{0.25 * i, 0.1 * j * j + 0.05 * j}; });
  const Structured ring(24, 6, true, [kPi](int i, int j) {
    const double r = 1.0 + 0.15 * j;
    const double a = 2 * kPi * i / 24;
    return std::pair{r * std::cos(a), r * std::sin(a)};
  });
  for (const Structured* mesh : {&strip, &ring}) {
    const test::Geometry& g = *mesh->geometry;
    const int n = g.nodes.Count();
    const auto graph = CalcNodeElements(g.nodes, *g.Meshes(0, 1), 1);
    IntVec map(n);
    for (int i = 1; i <= n; ++i)
      map[i] = i;
    // No distance is negative, so a node the search missed would keep -1 and fail the comparison
    // below.
    ReaVec distance(static_cast<std::uint32_t>(n), -1.0);
    const auto nearest = DistanceField(g.nodes, *g.Meshes(1), *graph, map, distance, 1);
    EXPECT_EQ(nearest->Count(), n);

    const Plex<Node>& wall = g.meshes[1]->GiveNodes();
    for (int i = 1; i <= n; ++i) {
      const Node& node = *g.nodes.Get(i);
      double best = 1e100;
      const Node* closest = nullptr;
      int cursor = 0;
      while (const Node* w = wall.Next(cursor)) {
        const double d = std::sqrt(SquaredNodeDistance(node, *w));
        if (d < best) {
          best = d;
          closest = w;
        }
      }
      EXPECT_NEAR(distance[static_cast<std::uint32_t>(i)], best, 1e-12) << "node " << i;
      // Compared as pointers: the entry must be the wall's own node object, not merely a node at
      // the same distance.
      EXPECT_EQ(nearest->Get(i), closest) << "node " << i;
    }
  }
}

TEST(DistanceField, ShiftedNodesLieBetweenTheWallAndItsNearestNode)
{
  // Rows shifted by a third of a cell: the midpoint of the last two wall
  // candidates may come closer than the nearest wall node, never closer
  // than the wall itself (y = 0).
  const Structured strip(10, 4, false, [](int i, int j) { return std::pair{0.2 * i - (j % 2) * 0.07, 0.15 * j}; });
  // In row 1 a node stands 0.07 to the left of a wall node at height 0.15, which is sqrt(0.0049 +
  // 0.0225) = 0.1655 away. The midpoint between that wall node and the one before it is only 0.03
  // to the side, so it is sqrt(0.0009 + 0.0225) = 0.1530 away and wins.
  const test::Geometry& g = *strip.geometry;
  const int n = g.nodes.Count();
  const auto graph = CalcNodeElements(g.nodes, *g.Meshes(0, 1), 1);
  IntVec map(n);
  for (int i = 1; i <= n; ++i)
    map[i] = i;
  ReaVec distance(static_cast<std::uint32_t>(n), -1.0);
  DistanceField(g.nodes, *g.Meshes(1), *graph, map, distance, 1);
  int closerThanANode = 0;
  for (int i = 1; i <= n; ++i) {
    const Node& node = *g.nodes.Get(i);
    double best = 1e100;
    int cursor = 0;
    while (const Node* w = g.meshes[1]->GiveNodes().Next(cursor))
      best = std::min(best, std::sqrt(SquaredNodeDistance(node, *w)));
    const double d = distance[static_cast<std::uint32_t>(i)];
    // node[2] is y, the exact distance to the line of the wall and so the lower bound.
    EXPECT_GE(d, node[2] - 1e-12);
    EXPECT_LE(d, best + 1e-12);
    closerThanANode += d < best - 1e-12;
  }
  // Both bounds would also hold if midpoints were never used; this makes sure that at least one
  // was.
  EXPECT_GT(closerThanANode, 0);
}

TEST(DistanceField, UnreachedNodesAndWrongSizes)
{
  // Node 5 belongs to no element, so its graph row holds only itself and no path leads to it.
  test::Geometry geometry(std::string(kSquare) + "5 5 5 0\n");
  geometry.AddMesh(Set("Triangle", 3, "1 1 2 3\n2 1 3 4\n"));
  geometry.AddMesh(Set("Linear", 2, "1 1 2\n"));
  const auto graph = CalcNodeElements(geometry.nodes, *geometry.Meshes(0, 1), 1);
  IntVec map(5);
  for (int i = 1; i <= 5; ++i)
    map[i] = i;
  ReaVec distance(5, -1.0);
  const auto nearest = DistanceField(geometry.nodes, *geometry.Meshes(1), *graph, map, distance, 1);
  EXPECT_EQ(distance[1], 0.0);
  EXPECT_EQ(nearest->Get(1), geometry.nodes.Get(1));
  // Node 4 is one unit from node 1 and sqrt(2) from node 2, the other wall node.
  EXPECT_EQ(nearest->Get(4), geometry.nodes.Get(1));
  EXPECT_DOUBLE_EQ(distance[3], 1.0);
  EXPECT_EQ(distance[5], -1.0);  // no path to the wall
  EXPECT_EQ(nearest->IsFree(5), 1);

  // Gives a body that builds its own geometry of four nodes when run. In each of the two cases
  // below just one length differs from 4, so the report tells which check ended the call.
  const auto call = [](int mapLength, std::uint32_t distanceLength) {
    return [mapLength, distanceLength] {
      test::Geometry g(kSquare);
      g.AddMesh(Set("Triangle", 3, "1 1 2 3\n"));
      const auto graph = CalcNodeElements(g.nodes, *g.Meshes(), 1);
      ReaVec d(distanceLength, 0.0);
      DistanceField(g.nodes, *g.Meshes(), *graph, IntVec(mapLength, 1), d, 1);
    };
  };
  EXPECT_FATAL(call(3, 4)(), 1, test::FatalReport("Wrong Index Converter in DistanceField"));
  EXPECT_FATAL(call(4, 5)(), 1, test::FatalReport("Wrong Distance Vector in DistanceField"));
}

// The open edges as pairs of data-file numbers, in the elements' order.
std::set<std::pair<int, int>> OpenEdges(const Mesh& mesh)
{
  std::vector<EdgeRecord> edges;
  const int count = CollectOpenEdges(mesh.GiveElements(), edges);
  EXPECT_EQ(count, static_cast<int>(edges.size()));
  // The set makes comparisons independent of the order of collection, while each pair keeps its
  // direction. Equal pairs would merge here, which is why the count is checked against the vector.
  std::set<std::pair<int, int>> pairs;
  for (const EdgeRecord& e : edges)
    pairs.insert({e.first->number[0], e.second->number[0]});
  return pairs;
}

TEST(OpenEdges, OuterEdgesOfSurfaces)
{
  test::Geometry geometry(kSquare);
  // The first triangle runs the diagonal from 3 to 1 and the second from 1 to 3, so it is no open
  // edge, and the outline is the same as that of the single quadrilateral.
  const std::set<std::pair<int, int>> outline{{1, 2}, {2, 3}, {3, 4}, {4, 1}};
  EXPECT_EQ(OpenEdges(geometry.AddMesh(Set("Triangle", 3, "1 1 2 3\n2 1 3 4\n"))), outline);
  EXPECT_EQ(OpenEdges(geometry.AddMesh(Set("Quadrilateral", 4, "1 1 2 3 4\n"))), outline);
  // Both triangles over the same three nodes close the surface.
  EXPECT_EQ(OpenEdges(geometry.AddMesh(Set("Triangle", 3, "1 1 2 3\n2 1 3 2\n"))).size(), 0u);
}

TEST(OpenEdges, WaterplaneAreaAndMoments)
{
  // The square is centred on q = (2, 3). Each side is a single edge whose midpoint is level with
  // the centre in the direction that counts, so the midpoint rule gives moments of 0 where the
  // exact value is 1/12.
  test::Geometry square("1 1.5 2.5 0\n2 2.5 2.5 0\n3 2.5 3.5 0\n4 1.5 3.5 0\n");
  ReaVec q(3, 0.0);
  q[1] = 2;
  q[2] = 3;
  ReaVec result;
  CalcWaterplane(square.AddMesh(Set("Quadrilateral", 4, "1 1 2 3 4\n")).GiveElements(), q, result);
  EXPECT_DOUBLE_EQ(result[1], 1.0);
  EXPECT_DOUBLE_EQ(result[2], 0.0);
  EXPECT_DOUBLE_EQ(result[3], 0.0);

  // The rectangle [-1, 1] x [-2, 2] in eight unit squares, about its centre.
  // Midpoint rule on the contour, by hand: A = 8; Ix = 2 sides x (2.25 +
  // 0.25 + 0.25 + 2.25) = 10 (exact 32/3); Iy = 2 sides x 2 x 0.25 x 2 = 2
  // (exact 8/3).
  const Structured rectangle(2, 4, false, [](int i, int j) { return std::pair{i - 1.0, j - 2.0}; });
  // Sets all components, which moves the reference point to the origin, the centre of the
  // rectangle.
  q = 0.0;
  CalcWaterplane(rectangle.geometry->meshes[0]->GiveElements(), q, result);
  EXPECT_DOUBLE_EQ(result[1], 8.0);
  EXPECT_DOUBLE_EQ(result[2], 10.0);
  EXPECT_DOUBLE_EQ(result[3], 2.0);
}

TEST(OpenEdges, FloatingLineNormals)
{
  test::Geometry geometry("1 0 0 0\n2 1 0 0\n3 2 0 0\n4 0 1 0\n5 1 1 0\n6 2 1 0\n");
  const Mesh& surface = geometry.AddMesh(Set("Quadrilateral", 4, "1 1 2 5 4\n2 2 3 6 5\n"));
  BitVec wall(6);
  // Of the open edges only 1-2 and 4-1 have both ends on the wall. Node 1 combines their normals
  // (0, -1) and (-1, 0) into (-h, -h). Node 4 takes 4-1 alone: edge 5-4 ends off the wall and
  // would have tilted the normal.
  for (int i : {1, 2, 4})
    wall.Set(i);
  Plex<ReaVec> normals(10, "Normals");
  // An entry that exists before the call must end up with the normal alone; the old 5s may not add
  // to it.
  ReaVec old(3, 5.0);
  normals.Put(1, &old);
  CalcFloatingLineNormals(surface.GiveElements(), normals, wall, 1);
  ASSERT_EQ(normals.Count(), 3);
  const double h = std::sqrt(0.5);
  const double expected[3][3] = {{-h, -h, 0}, {0, -1, 0}, {-1, 0, 0}};
  const int nodes[3] = {1, 2, 4};
  for (int i = 0; i < 3; ++i) {
    for (std::uint32_t c = 1; c <= 3; ++c)
      EXPECT_NEAR((*normals.Get(nodes[i]))[c], expected[i][c - 1], 1e-15) << nodes[i];
  }
  // Entries 2 and 4 came from the call and are released here, whereas entry 1 was put in as the
  // address of a local vector.
  delete normals.Get(2);
  delete normals.Get(4);

  // Nodes 1 and 2 coincide, so edge 1-2 has no length, and edges 2-3 and 3-1 lie on each other in
  // opposite directions, so that their normals cancel at node 3.
  EXPECT_FATAL(
      {
        test::Geometry g("1 0 0 0\n2 0 0 0\n3 0 1 0\n");
        BitVec all(3);
        all.SetAll();
        Plex<ReaVec> n(10, "Normals");
        CalcFloatingLineNormals(g.AddMesh(Set("Triangle", 3, "1 1 2 3\n")).GiveElements(), n, all, 1);
      },
      1, test::FatalReport("Wrong Floating Line"));
}

const char kTwoTets[] = "1 0 0 0\n2 1 0 0\n3 0 1 0\n4 0 0 1\n5 1 1 1\n";

TEST(BoundaryEdges, ElementsOncePerBoundaryEdgeOrFace)
{
  test::Geometry geometry(kTwoTets);
  // Returns the number of boundary entries and how many of them are the given element, which is
  // entered once for each free face, edge or end it has.
  const auto count = [](const Mesh& mesh, int element) {
    const auto boundary = CalcBoundaryEdges(mesh.GiveElements());
    int n = 0;
    int cursor = 0;
    while (const Elem* e = boundary->Next(cursor))
      n += e->GiveNumber() == element;
    return std::pair{boundary->Count(), n};
  };
  const Mesh& tets = geometry.AddMesh(Set("Tetrahedra", 4, "1 1 2 3 4\n2 2 3 4 5\n"));
  // Two tetrahedra have 8 faces. Face 2-3-4 is shared and drops out on both sides, which leaves 6,
  // three from each element.
  EXPECT_EQ(count(tets, 1), (std::pair{6, 3}));
  const Mesh& triangles = geometry.AddMesh(Set("Triangle", 3, "1 1 2 3\n2 3 2 5\n"));
  // Of 6 edges the shared 2-3 drops out twice, leaving 4. For the two lines below the boundary is
  // their end nodes: node 2 is shared, and nodes 1 and 3 remain.
  EXPECT_EQ(count(triangles, 2), (std::pair{4, 2}));
  const Mesh& lines = geometry.AddMesh(Set("Linear", 2, "1 1 2\n2 2 3\n"));
  EXPECT_EQ(count(lines, 1), (std::pair{2, 1}));

  EXPECT_FATAL(
      {
        test::Geometry g("1 0 0 0\n2 1 0 0\n3 0 1 0\n4 0 0 1\n5 1 0 1\n6 0 1 1\n");
        CalcBoundaryEdges(g.AddMesh(Set("Prisma", 6, "1 1 2 3 4 5 6\n")).GiveElements());
      },
      1, test::FatalReport("CalcBoundaryEdges: Element type 6 not implemented."));
}

// Centroid of the vertices of an element.
ReaVec Centroid(const Elem& e)
{
  ReaVec c(3, 0.0);
  for (int i = 1; i <= e.GiveNodeCount(); ++i)
    c.Add(*e.GiveNode(i));
  return c / e.GiveNodeCount();
}

// Checks that every boundary element now faces its volume element: its area
// vector points from its centroid towards the volume's centroid.
void ExpectFacingInwards(const Mesh& boundary, const ReaVec& inside)
{
  // The test of the sign is enough for a convex volume element: it lies wholly on one side of each
  // of its faces, and so does its centroid.
  int cursor = 0;
  while (const Elem* e = boundary.GiveElements().Next(cursor)) {
    ReaVec area(3);
    e->ProjectedArea(area);
    EXPECT_GT(ReaVec::Dot(area, inside - Centroid(*e)), 0.0) << "element " << e->GiveNumber();
  }
}

TEST(Orientation, BoundaryElementsFollowTheirVolumeElement)
{
  test::Geometry tet(kTwoTets);
  tet.AddMesh(Set("Tetrahedra", 4, "1 1 2 3 4\n"));
  Mesh& faces = tet.AddMesh(Set("Triangle", 3, "1 1 2 3\n2 1 4 2\n3 2 3 4\n4 4 3 1\n5 2 3 5\n"));
  // The last argument equals the node count of the geometry in this and the later calls. Turning a
  // triangle keeps its first node and swaps the other two, so 2 3 4 becomes 2 4 3.
  CheckBodyOrientation(*tet.Meshes(0, 1), *tet.Meshes(1), 5);
  std::ostringstream lines;
  int cursor = 0;
  while (const Elem* e = faces.GiveElements().Next(cursor))
    e->WriteNodeNumbers(lines);
  // 1 and 2 run as faces (1,2,3) and (4,2,1); 3 and 4 run against (2,4,3)
  // and (3,4,1) and are turned; 5 lies on no single tetrahedron and stays.
  EXPECT_EQ(lines.str(),
            "              1              2              3\n"
            "              1              4              2\n"
            "              2              4              3\n"
            "              4              1              3\n"
            "              2              3              5\n");
  // Face 5 kept its given direction and has no volume element to face, so it is taken out before
  // the remaining faces are checked.
  delete faces.GiveElements().Get(5);
  faces.GiveElements().Remove(5);
  ExpectFacingInwards(faces, Centroid(*tet.meshes[0]->GiveElements().Get(1)));

  test::Geometry cube("1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n5 0 0 1\n6 1 0 1\n7 1 1 1\n8 0 1 1\n");
  cube.AddMesh(Set("Hexahedra", 8, "1 1 2 3 4 5 6 7 8\n"));
  Mesh& sides =
      cube.AddMesh(Set("Quadrilateral", 4, "1 1 4 3 2\n2 5 6 7 8\n3 1 2 6 5\n4 2 6 7 3\n5 3 4 8 7\n6 8 4 1 5\n"));
  // By the right-hand rule only side 4 faces into the cube as given; the other five have to be
  // turned.
  CheckBodyOrientation(*cube.Meshes(0, 1), *cube.Meshes(1), 8);
  ExpectFacingInwards(sides, Centroid(*cube.meshes[0]->GiveElements().Get(1)));

  test::Geometry plane(kSquare);
  plane.AddMesh(Set("Triangle", 3, "1 1 2 3\n"));
  Mesh& edges = plane.AddMesh(Set("Linear", 2, "1 2 1\n2 2 3\n"));
  CheckBodyOrientation(*plane.Meshes(0, 1), *plane.Meshes(1), 4);
  EXPECT_EQ(edges.GiveElements().Get(1)->GiveNode(1)->number[0], 1);
  EXPECT_EQ(edges.GiveElements().Get(2)->GiveNode(1)->number[0], 2);

  test::Geometry g(kTwoTets);
  g.AddMesh(Set("Tetrahedra", 4, "1 1 2 3 4\n"));
  g.AddMesh(Set("Tetrahedra", 4, "1 1 2 3 4\n"));
  // Tetrahedra cannot bound tetrahedra, so a second volume mesh in the place of the boundary is
  // fatal.
  EXPECT_FATAL(CheckBodyOrientation(*g.Meshes(0, 1), *g.Meshes(1), 5), 1,
               test::FatalReport("CheckTriangleOrientation error: Wrong Boundary Type"));
}

}  // namespace
}  // namespace fluvane
