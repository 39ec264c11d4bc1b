/*
 * Tests the list readers and word searches on short texts held in memory, and once through an
 * Input opened on a scratch file. The readers create items that a plain Plex does not delete, so
 * tests that read new items end with DeleteAll. Fatal paths are checked by comparing the whole
 * report text.
 */
#include "fluvane/mesh/meshfile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fluvane/input/input.h"
#include "fluvane/mesh/mesh_testing.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

// Deletes the items but leaves their pointers in the list, so this must be the last use of the
// list's contents.
template <class T>
void DeleteAll(Plex<T>& list)
{
  int cursor = 0;
  while (T* item = list.Next(cursor))
    delete item;
}

TEST(NodeList, SkipsSeparatorsCommentsAndTrailingWords)
{
  // Each line exercises another form of clutter: trailing words, a comment line with digits in it,
  // leading ':' and '=', and a carriage return before the line end.
  std::istringstream stream(
      "  1 0 0.5 -1 words after\n"
      "# a comment line 7 8 9\n"
      ": 2 1e3 2 3\r\n"
      "= 3 4 5 6 # trailing\n"
      "End Nodes\n");
  Plex<Node> nodes(10, "All the Nodes");
  // The factor 2 shows that coordinates are scaled and numbers are not: node 1 keeps number 1
  // while its 0.5 becomes 1.0.
  ReadNodes(stream, nodes, 2.0, 3);
  ASSERT_EQ(nodes.Count(), 3);
  EXPECT_EQ(nodes.Get(1)->number[0], 1);
  EXPECT_DOUBLE_EQ((*nodes.Get(1))[2], 1.0);
  EXPECT_DOUBLE_EQ((*nodes.Get(1))[3], -2.0);
  EXPECT_DOUBLE_EQ((*nodes.Get(2))[1], 2000.0);
  EXPECT_DOUBLE_EQ((*nodes.Get(3))[3], 12.0);
  // The failed attempt to read an index must not consume any of the closing line.
  std::string rest;
  std::getline(stream, rest);
  EXPECT_EQ(rest, "End Nodes");
  DeleteAll(nodes);
}

TEST(NodeList, ConvertedNodesAndNodalVectors)
{
  const Units units("[m]", "[s]", "[Kg]", "[rad]", "[Gt]");
  // The model works in metres and the text in millimetres, so 1000 becomes 1.0, -250 becomes -0.25
  // and 5 becomes 0.005.
  const UnitConversion millimetres = units.GiveConversion("[mm]", magnitude::Length);
  std::istringstream stream("1 1000 -250 0\n2 0 0 5\nend");
  Plex<Node> nodes(10, "All the Nodes");
  ReadNodesConverted(stream, nodes, millimetres, 3);
  EXPECT_DOUBLE_EQ((*nodes.Get(1))[1], 1.0);
  EXPECT_DOUBLE_EQ((*nodes.Get(1))[2], -0.25);
  EXPECT_DOUBLE_EQ((*nodes.Get(2))[3], 0.005);
  DeleteAll(nodes);

  std::istringstream values("values\n1 0.5 1.5 x\n2 2.5 3.5\nEnd Values");
  // The heading has to be passed first; otherwise the list would end at once, without an item,
  // which is fatal for an empty container.
  FindWord(values, "values");
  Plex<ReaVec> vectors(10, "Values");
  ReadNodalVectors(values, vectors, 2);
  ASSERT_EQ(vectors.Count(), 2);
  EXPECT_DOUBLE_EQ((*vectors.Get(1))[2], 1.5);
  EXPECT_DOUBLE_EQ((*vectors.Get(2))[1], 2.5);
  DeleteAll(vectors);
}

TEST(NodeList, DataFileBlockIsReadThroughTheInput)
{
  const std::string name = test::ScratchName("data.dat");
  std::ofstream(name) << "Nodes CoordinateUnits [cm];\n 1 100 0 0\n 2 0 50 0\nEnd Nodes;\n";
  Input input(name);
  // The heading line is loaded and its first word taken before the unit word is asked for; the
  // node lines after it are then read from the raw stream.
  input.NextLine();
  input.GiveFirstWord();
  const UnitConversion conversion =
      input.GiveUnits().GiveConversion(input.GiveWord("CoordinateUnits"), magnitude::Length);
  Plex<Node> nodes(100, "All the Nodes of the geometry");
  ReadDataNodes(input, nodes, conversion, 3);
  EXPECT_DOUBLE_EQ((*nodes.Get(1))[1], 1.0);
  EXPECT_DOUBLE_EQ((*nodes.Get(2))[2], 0.5);
  // Line-wise reading must resume exactly where the raw reader stopped, at the closing line.
  input.NextLine();
  EXPECT_EQ(input.GiveFirstWord(), "End");
  DeleteAll(nodes);
}

TEST(NodeList, BadListsAreFatal)
{
  struct Case {
    const char* text;
    int preset;  // index already in the list, 0 for none
    const char* message;
  };
  // The reported index is the expected one, not the one found: a list starting with 2 reports 1,
  // and a repeated 1 reports 2.
  const Case cases[] = {
      {"1 0 0 0\n2 0 0 0\n4 0 0 0\n", 0, "Nodes must have consecutive indexes. See index 3"},
      {"2 0 0 0\n3 0 0 0\n", 0, "Nodes must have consecutive indexes. See index 1"},
      {"End Nodes\n", 0, "error: list of nodes does not contain any node\n"},
      {"1 0 0 0\n2 0 0 0\nEnd\n", 5, "error: list of nodes does not contain all numbers\n"},
      {"1 0 0 0\n1 0 0 0\n", 0, "Nodes must have consecutive indexes. See index 2"},
      {"1 0 0 0\n2 0 zero 0\n", 0, "Wrong coordinates given for node 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::istringstream stream(c.text);
    Plex<Node> nodes(10, "All the Nodes");
    // Index 5 is filled beforehand, so the two nodes read leave a list whose last index is not 2.
    if (c.preset)
      nodes.Put(c.preset, new Node(3));
    EXPECT_FATAL(ReadNodes(stream, nodes, 1.0, 3), 1, test::FatalReport(c.message));
    DeleteAll(nodes);
  }
}

TEST(NodeList, EmptyListIntoAFilledContainerIsAccepted)
{
  std::istringstream stream("End Nodes");
  Plex<Node> nodes(10, "All the Nodes");
  // This node lives on the stack and the container does not own it, hence no DeleteAll here.
  Node node(3);
  nodes.Put(1, &node);
  ReadNodes(stream, nodes, 1.0, 3);
  EXPECT_EQ(nodes.Count(), 1);
}

TEST(WordReaders, ElementTypeWords)
{
  // Covers mixed case, trailing digits and the fallback for t: both "tx" and a lone "t" give 6.
  const std::pair<const char*, int> cases[] = {
      {"Tri", 2}, {"Tetra", 4}, {"hexa20", 5}, {"LINEAR", 1}, {"Quad", 3}, {"Prisma", 6}, {"tx", 6}, {"t", 6},
  };
  for (const auto& [word, type] : cases) {
    std::istringstream stream(word);
    EXPECT_EQ(ReadElemType(stream), type) << word;
  }
  const std::string message = "ElemType must be: Linear,Triangle,Quadrilateral, Tetrahedra, Hexahedra or Prisma\n";
  // An unknown first letter and a missing word must end in the same report.
  for (const char* word : {"wedge", ""}) {
    EXPECT_FATAL(
        {
          std::istringstream stream(word);
          ReadElemType(stream);
        },
        1, test::FatalReport(message));
  }
}

TEST(WordReaders, SearchesStopAtTheirTarget)
{
  // The target sits inside a longer, mixed-case word. FindWord consumes that whole word,
  // SkipToDigit passes " = " and puts the 1 back, so 12 is read complete.
  std::istringstream stream("Some Words: ThenNNode = 12 more");
  FindWord(stream, "nnode");
  SkipToDigit(stream);
  int n = 0;
  stream >> n;
  EXPECT_EQ(n, 12);
  EXPECT_FATAL(
      {
        std::istringstream s("no such thing");
        FindWord(s, "elements");
      },
      1, test::FatalReport("can't find word ***elements*** in input file\n"));
  EXPECT_FATAL(
      {
        std::istringstream s("letters only");
        SkipToDigit(s);
      },
      1, test::FatalReport("end of file and no digit found\n"));
}

}  // namespace
}  // namespace fluvane
