/*
 * Checks reading and writing of element sets mainly by comparing whole output texts, so a changed
 * column width or blank line fails a test. Most sets take their nodes from one small square,
 * either through a test geometry that reads set text directly or through an input file with cards.
 * Two derived sets reach the protected constructor and members for cases that need no element
 * list. Bad input is run inside EXPECT_FATAL, which also compares the report.
 */
#include "fluvane/mesh/mesh.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fluvane/input/input.h"
#include "fluvane/mesh/mesh_testing.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

// Number, then three coordinates. Node 4 is raised to 0.5, so the third column is not zero
// throughout.
const char kSquareNodes[] = "1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0.5\n";
// The two triangles share the edge between nodes 1 and 3 and together use all four nodes.
const char kTwoTriangles[] = "ElmType Triangle NNode 3\nElements\n1 1 2 3\n2 1 3 4\nEnd Elements\n";

// The nodes above as the writer puts them: the number in 5 columns, each coordinate in 15. Both
// texts must change together.
const char kNodeLines[] =
    "    1              0              0              0\n"
    "    2              1              0              0\n"
    "    3              1              1              0\n"
    "    4              0              1            0.5\n";

std::string PostMesh(const Mesh& mesh, int header, int coordinates, int elements, int frames)
{
  std::ostringstream out;
  mesh.WritePostMesh(out, header, coordinates, elements, frames);
  return out.str();
}

// Reads a written Vistrel mesh back: its nodes, then its elements as a set
// of the written type, and writes it again.
std::string ReadAndWriteAgain(const std::string& written, const std::string& type, int nnode)
{
  // The 12 skipped below is the length of "Coordinates" with its line end, so the geometry's text
  // starts at the first node line.
  const size_t coordinates = written.find("Coordinates\n");
  test::Geometry again(written.substr(coordinates + 12));
  // The written header says ElemType, not the ElmType of a set description, so a description is
  // put in front. The search for the element list then passes over the written header and nodes.
  const Mesh& mesh = again.AddMesh("ElmType " + type + " NNode " + std::to_string(nnode) + "\n" + written);
  return PostMesh(mesh, 1, 1, 1, 1);
}

// A set of a given type built without a card.
class TypedSet : public Mesh {
 public:
  // Sets the members directly and skips the kind lookup, so kind_ stays 0 and type and node count
  // can be paired freely.
  TypedSet(int type, int nnode) : Mesh(1, 100, 100)
  {
    type_ = type;
    nnode_ = nnode;
  }
};

// A set built without a card, with an optional name.
class NamedSet : public Mesh {
 public:
  explicit NamedSet(std::string name) : Mesh(3, 100, 100), name_(std::move(name)) {}
  // An empty name falls back to the base class, so one type serves for both the inherited and the
  // overridden name.
  std::string GiveName() const override { return name_.empty() ? Mesh::GiveName() : name_; }

 private:
  std::string name_;
};

TEST(MeshFile, DataFileSetsWriteAndReadBackIdentically)
{
  const std::string name = test::ScratchName("sets.dat");
  // The first list has a comment line, a leading colon and a comment after an element; the second
  // has a carriage return before its line end. All of these must be skipped as separators. Set 8
  // names neither type nor node count.
  std::ofstream(name) << "Nodes CoordinateUnits [m];\n"
                      << kSquareNodes
                      << "End Nodes;\n"
                         "ElmSet 7 ElmType Triangle NNode 3;\n"
                         "Elements\n 1 1 2 3\n # a comment\n : 2 1 3 4 # and a tail\nEnd Elements\n"
                         "ElmSet 8;\n"
                         "Elements\n 5 1 2 3 4\r\nEnd Elements\n"
                         "End;\n";
  // The calls follow the file: the Nodes card, the node lines read from the stream, then the End
  // Nodes card. Only then is the next card an ElmSet.
  Input input(name);
  input.NextLine();
  input.GiveFirstWord();
  input.GiveWord("CoordinateUnits");
  // Declared outside the loop because the sets refer to these nodes without owning them, so the
  // list must outlive each set.
  OwningPlex<Node> all(100, "All the Nodes of the geometry");
  ReadDataNodes(input, all, UnitConversion{}, 3);
  input.NextLine();
  input.GiveFirstWord();
  input.HasWord("Nodes");

  std::string written[2];
  const char* types[2] = {"Triangle", "Quadrilateral"};
  for (int set = 0; set < 2; ++set) {
    input.NextLine();
    // The defaults are type 3 with 4 nodes. Set 7 overrides both on its card, while set 8 takes
    // them and becomes a quadrilateral.
    Mesh mesh(input.GiveInt("ElmSet"), 100, 100, input, 3, 4);
    mesh.ReadElementData(input, all);
    EXPECT_EQ(mesh.GiveNumber(), 7 + set);
    written[set] = PostMesh(mesh, 1, 1, 1, 1);
    // Compares the text after a second reading, so whatever the writer puts out must also be
    // readable and lose nothing.
    EXPECT_EQ(ReadAndWriteAgain(written[set], types[set], mesh.GiveNnode()), written[set]);
  }
  // Finding the End card next shows that each list was read through its own "End Elements" and no
  // further.
  input.NextLine();
  EXPECT_EQ(input.GiveFirstWord(), "End");

  // All four nodes appear because the second triangle brings in node 4.
  EXPECT_EQ(written[0], std::string("MESH    dimension = 3 ElemType Triangle  Nnode = 3\nCoordinates\n") + kNodeLines +
                            "end coordinates\n\nElements\n"
                            "    1                1              2              3\n"
                            "    2                1              3              4\n"
                            "end elements\n");
  EXPECT_EQ(written[1], std::string("MESH    dimension = 3 ElemType Quadrilateral  Nnode = 4\nCoordinates\n") +
                            kNodeLines +
                            "end coordinates\n\nElements\n"
                            "    5                1              2              3              4\n"
                            "end elements\n");
}

TEST(MeshFile, WriterFlagsAndLineForms)
{
  test::Geometry geometry(kSquareNodes);
  const Mesh& mesh = geometry.AddMesh(kTwoTriangles);
  const std::string header = "MESH    dimension = 3 ElemType Triangle  Nnode = 3\n";
  const std::string frames = "Coordinates\nend coordinates\n\nElements\nend elements\n";
  // Frames alone give the header and both empty sections; the other cases turn on a single flag or
  // none.
  EXPECT_EQ(PostMesh(mesh, 0, 0, 0, 1), header + frames);
  EXPECT_EQ(PostMesh(mesh, 1, 0, 0, 0), header);
  EXPECT_EQ(PostMesh(mesh, 0, 0, 0, 0), "");
  EXPECT_EQ(PostMesh(mesh, 0, 1, 0, 0), std::string("Coordinates\n") + kNodeLines + "end coordinates\n");

  // The three element forms differ in the start of the line: WriteMesh puts the number,
  // WriteMeshLists with flag 1 a number and colon, and with flag 0 the node numbers alone.
  std::ostringstream meshLines, listLines, numberLines, scaled;
  mesh.WriteMesh(meshLines, 1);
  mesh.WriteMeshLists(listLines, 1);
  mesh.WriteMeshLists(numberLines, 0);
  mesh.WriteScaledPostMesh(scaled, 2.0, 0, 1, 0, 0);
  const std::string body = header + "Coordinates\n" + kNodeLines + "end coordinates\n\nElements\n";
  EXPECT_EQ(meshLines.str(), body +
                                 "    1               1              2              3\n"
                                 "    2               1              3              4\n"
                                 "end elements\n");
  EXPECT_EQ(listLines.str(), body +
                                 "    1 :               1              2              3\n"
                                 "    2 :               1              3              4\n"
                                 "end elements\n");
  EXPECT_EQ(numberLines.str(), body +
                                   "              1              2              3\n"
                                   "              1              3              4\n"
                                   "end elements\n");
  // Node 4 at 0, 1, 0.5 times 2 is written as 0, 2, 1.
  EXPECT_NE(scaled.str().find("    4              0              2              1\n"), std::string::npos);

  std::ostringstream background;
  // Entries 1 and 2 start at 0.5 and the second is changed to 0.25. Two lines result although the
  // mesh has four nodes, since the vector's length decides.
  ReaVec sizes(2, 0.5);
  sizes[2] = 0.25;
  mesh.WriteBackgroundMesh(background, sizes, 1);
  EXPECT_EQ(background.str(), "BackgroundMesh V 1.0\n" + PostMesh(mesh, 1, 1, 1, 1) +
                                  "DesiredSize Nodes\n1\t0.5\n2\t0.25\nEnd DesiredSize\n");

  // A node with two coordinates gets two columns, so WriteNode goes by the node's own size.
  // Coordinates are indexed from 1, the numbers from 0.
  Node flat(2);
  flat.number[0] = 7;
  flat[1] = 1.5;
  flat[2] = -2;
  std::ostringstream node;
  WriteNode(node, flat);
  EXPECT_EQ(node.str(), "    7            1.5             -2\n");
}

TEST(MeshFile, PunctualSetHasNoTypeName)
{
  const std::string name = test::ScratchName("points.dat");
  std::ofstream(name) << "ElmSet 1 ElmType Punctual NNode 1;\n";
  Input input(name);
  input.NextLine();
  // The card must win over the defaults 2 and 3, giving type 0 with one node. The empty type name
  // leaves three blanks before Nnode.
  const Mesh mesh(1, 100, 100, input, 2, 3);
  EXPECT_EQ(mesh.GiveElemType(), 0);
  EXPECT_EQ(PostMesh(mesh, 1, 0, 0, 0), "MESH    dimension = 3 ElemType   Nnode = 1\n");
}

TEST(MeshFile, BadElementListsAreFatal)
{
  // In order: no elements, a repeated element number, a node that does not exist, a line with
  // equal ends, a list without its end, and an unknown type name. The last fails before its
  // elements are looked for.
  const std::pair<const char*, const char*> cases[] = {
      {"ElmType Tri NNode 3\nElements\nEnd Elements\n", "Mesh 1: Element list is empty"},
      {"ElmType Tri NNode 3\nElements\n1 1 2 3\n1 2 3 4\nEnd Elements\n", "Repeated index 1 in Plex Element"},
      {"ElmType Tri NNode 3\nElements\n1 1 2 9\nEnd Elements\n", "Do not exist index 9 in Plex All the Nodes"},
      {"ElmType Linear NNode 2\nElements\n4 3 3\nEnd Elements\n", "error: Elem: 4  have both nodes equal\n"},
      {"ElmType Tri NNode 3\nElements\n1 1 2 3\n", "can't find word ***end*** in input file\n"},
      {"ElmType Wedge NNode 6\nElements\n",
       "ElemType must be: Linear,Triangle,Quadrilateral, "
       "Tetrahedra, Hexahedra or Prisma\n"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    // A named copy: clang before 16 cannot capture a structured binding.
    const char* const mesh = text;
    EXPECT_FATAL(
        {
          test::Geometry geometry(kSquareNodes);
          geometry.AddMesh(mesh);
        },
        1, test::FatalReport(message));
  }
}

// Elements on the same nodes in the same cyclic order count a piece of the
// domain twice; in the opposite order they are the two faces of a thin
// surface, also for two-node lines, whose opposite order is a rotation too.
TEST(MeshFile, RepeatedElementsAreRefusedInTheSameOrderOnly)
{
  const struct {
    const char* elements;
    bool refused;
  } cases[] = {
      {"ElmType Linear NNode 2\nElements\n1 1 2\n2 2 1\nEnd Elements\n", false},
      {"ElmType Linear NNode 2\nElements\n1 1 2\n2 1 2\nEnd Elements\n", true},
      {"ElmType Tri NNode 3\nElements\n1 1 2 3\n2 1 3 2\nEnd Elements\n", false},
      {"ElmType Tri NNode 3\nElements\n1 1 2 3\n2 2 3 1\nEnd Elements\n", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.elements);
    const char* const mesh = c.elements;
    if (c.refused) {
      EXPECT_FATAL(
          {
            test::Geometry geometry(kSquareNodes);
            geometry.AddMesh(mesh);
          },
          1, test::FatalReport("Mesh 1: elements 1 and 2 have the same nodes"));
    } else {
      test::Geometry geometry(kSquareNodes);
      EXPECT_EQ(geometry.AddMesh(mesh).GiveElements().Count(), 2);
    }
  }
}

TEST(MeshFile, LinesWithEqualEndsAreKeptForThreeNodes)
{
  // With three nodes per line, equal first and second entries are not at issue here: nodes 2 4 2
  // are accepted, and node 2 enters the set's node list once, hence a count of 2.
  test::Geometry geometry(kSquareNodes);
  const Mesh& mesh = geometry.AddMesh("ElmType Linear NNode 3\nElements\n1 2 4 2\nEnd Elements");
  EXPECT_EQ(mesh.GiveElements().Count(), 1);
  EXPECT_EQ(mesh.GiveNodes().Count(), 2);
}

TEST(MeshFile, PostHeaderAndFemviewCodes)
{
  // Type 4 with 10 nodes has a code, so reading gets past SetFemviewType. With 5 nodes, as in the
  // next case, it stops there with a different report.
  EXPECT_FATAL(
      {
        NamedSet set("");
        std::istringstream header("MESH    dimension = 2 ElemType Tetra  Nnode = 10\nCoordinates\n");
        set.ReadPostHeader(header);
      },
      1, test::FatalReport("Units"));
  EXPECT_FATAL(
      {
        NamedSet set("");
        std::istringstream header("dimension 3 elemtype tetra nnode 5 coordinates");
        set.ReadPostHeader(header);
      },
      1, test::FatalReport("Unknown Femview type\n"));

  struct Case {
    int type;
    int nnode;
    int code;
  };
  // Every pair of the code table, then types 6 and 0, which have no code and must keep the initial
  // 0 without a fatal error.
  const Case cases[] = {{1, 2, 11}, {2, 3, 7}, {2, 6, 8},  {3, 4, 9}, {3, 8, 10}, {4, 4, 3},
                        {4, 10, 6}, {5, 8, 1}, {5, 20, 4}, {6, 6, 0}, {0, 1, 0}};
  for (const Case& c : cases) {
    TypedSet set(c.type, c.nnode);
    set.SetFemviewType();
    EXPECT_EQ(set.GiveFemviewType(), c.code) << c.type << " " << c.nnode;
  }
}

TEST(MeshFile, NeutralFile)
{
  NamedSet empty("");
  std::ostringstream out;
  // The path mixes both kinds of slash, and its last part is longer than the six characters kept.
  empty.WriteNeutral(out, "C:\\runs/hull/abcdefgh");
  EXPECT_EQ(out.str(), "    1Ccdefgh\n    2CCOORDE\n -3\n    3CCONECT\n -3\n 9999\n");
  std::ostringstream shortName;
  empty.WriteNeutral(shortName, "ab");
  // Six characters of line start, six of padded title and the line end make 13.
  EXPECT_EQ(shortName.str().substr(0, 13), "    1Cab    \n");
  EXPECT_FATAL(
      {
        test::Geometry geometry(kSquareNodes);
        std::ostringstream o;
        geometry.AddMesh(kTwoTriangles).WriteNeutral(o, "name");
      },
      1, test::FatalReport("stprintf"));
}

TEST(MeshFile, NamesAndNodeMarks)
{
  const NamedSet plain("");
  EXPECT_EQ(plain.GiveName(), "Mesh");
  EXPECT_EQ(plain.IsKindOf("mesh"), 1);
  const NamedSet hull("Hull");
  // Case is ignored, but the overridden name replaces "Mesh" altogether, so the base name no
  // longer matches.
  EXPECT_EQ(hull.IsKindOf("hULL"), 1);
  EXPECT_EQ(hull.IsKindOf("Mesh"), 0);

  test::Geometry geometry(kSquareNodes);
  const Mesh& mesh = geometry.AddMesh("ElmType Linear NNode 2\nElements\n1 2 4\nEnd Elements");
  BitVec bits(4);
  mesh.MarkNodes(bits, 1);
  // Weights 1, 2, 4 and 8 put all four bits into one number. Nodes 2 and 4 give 2 + 8; nodes 1 and
  // 3 are in the geometry but not in this set, so they must stay unmarked.
  EXPECT_EQ(bits.Test(1) + 2 * bits.Test(2) + 4 * bits.Test(3) + 8 * bits.Test(4), 2 + 8);
}

}  // namespace
}  // namespace fluvane
