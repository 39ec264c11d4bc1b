/*
 * Feeds small texts to DecodeTextPost and checks either the decoded data or the message of the
 * exception. Two tests cover accepted input: mesh blocks with loose formatting, and values too
 * large for a float. The third runs a table of faulty texts through DecodeError, which turns the
 * exception into a string to search.
 */
#include <limits>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "postfile/binaryreader.h"

namespace postfile {
namespace {

// A mesh file as the solvers write it themselves: "=" after the keywords,
// lower-case ends, a blank line between the blocks, CR-LF line ends, a second
// mesh without coordinates, a row without its material and 2D coordinates.
TEST(TextReader, ProgramsMeshFiles)
{
  // Each Coordinates and Elements block belongs to the MESH line before it, so the order of the
  // blocks decides what the two meshes hold.
  const std::string text =
      "MESH    dimension = 3 ElemType Linear  Nnode = 2\r\n"
      "Coordinates\r\n"
      "    1               0               0               0\r\n"
      "    2             0.2             0.5\r\n"
      "end coordinates\r\n"
      "\r\n"
      "Elements\r\n"
      "    1     1     2     4\r\n"
      "end elements\r\n"
      "MESH    dimension = 3 ElemType Triangle  Nnode = 3\r\n"
      "Coordinates\r\n"
      "end coordinates\r\n"
      "\r\n"
      "Elements\r\n"
      "   12     1     2     3\r\n"
      "end elements\r\n";
  const BinaryPostData data = DecodeTextPost(text);
  ASSERT_EQ(data.meshes.size(), 2u);
  const BinaryMesh& beams = data.meshes[0];
  EXPECT_EQ(beams.name, "");
  EXPECT_EQ(beams.dimension, 3);
  EXPECT_EQ(beams.element_type, "Linear");
  EXPECT_EQ(beams.nnode, 2);
  // ASSERT rather than EXPECT on sizes, since the indexing below would run past the end of a
  // shorter vector.
  ASSERT_EQ(beams.coordinates.size(), 2u);
  EXPECT_EQ(beams.coordinates[1].entity, 2);
  // The row gives only x and y; z is filled with 0.
  EXPECT_EQ(beams.coordinates[1].values, (std::vector<float>{0.2f, 0.5f, 0}));
  ASSERT_EQ(beams.elements.size(), 1u);
  EXPECT_EQ(beams.elements[0].nodes, (std::vector<int32_t>{1, 2}));
  // The row "1 1 2 4" holds one number more than the element number and its 2 nodes, so the 4 is
  // the material.
  EXPECT_EQ(beams.elements[0].material, 4);
  const BinaryMesh& shells = data.meshes[1];
  EXPECT_EQ(shells.element_type, "Triangle");
  // The elements of this mesh name nodes 1 to 3 although it has no coordinates; the decoder does
  // not look the nodes up.
  EXPECT_TRUE(shells.coordinates.empty());
  ASSERT_EQ(shells.elements.size(), 1u);
  EXPECT_EQ(shells.elements[0].number, 12);
  // Four numbers for a 3-node element leave none for the material, which defaults to 1.
  EXPECT_EQ(shells.elements[0].material, 1);
}

// Values beyond the float range become its infinity, as in the binary form.
TEST(TextReader, HugeValuesBecomeInfinite)
{
  // Both huge values fit a double, so they become infinite only on conversion to float, whose
  // largest value is about 3.4e38. The third row shows that ordinary values are unaffected.
  const BinaryPostData data = DecodeTextPost(
      "Vistrel Post Results File 1.0\n"
      "Result \"F_Distance (m)\" \"INITIAL DATA\" 0 Scalar OnNodes\nValues\n1 1e+100\n2 -1e+300\n3 2\nEnd Values\n");
  ASSERT_EQ(data.results.size(), 1u);
  const auto& rows = data.results[0].rows;
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].values[0], std::numeric_limits<float>::infinity());
  EXPECT_EQ(rows[1].values[0], -std::numeric_limits<float>::infinity());
  EXPECT_EQ(rows[2].values[0], 2.0f);
}

// Message of the exception thrown, or "" when the text decodes.
std::string DecodeError(const std::string& text)
{
  try {
    DecodeTextPost(text);
  } catch (const std::runtime_error& error) {
    // The message is copied into the returned string before the exception is destroyed. An
    // exception of another type is not caught here and fails the test.
    return error.what();
  }
  return "";
}

TEST(TextReader, MalformedTextsAreReportedWithTheirLine)
{
  const std::string mesh = "MESH dimension 2 ElemType Triangle Nnode 3\n";
  // Defines set "b" with 2 points, so each entity of a result on it needs one row with its number
  // and one indented row.
  const std::string bars =
      "GaussPoints \"b\" ElemType Linear\nNumber Of Gauss Points: 2\nNatural Coordinates: "
      "Internal\nEnd GaussPoints\n";
  // Used alone it names a set that was not defined; after bars, the rows appended to it test the
  // row count.
  const std::string force = "Result \"F\" \"A\" 1 Scalar OnGaussPoints \"b\"\nValues\n";
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  };
  const Case cases[] = {
      {"unknown line", "Hello\n", "unexpected line \"Hello\" at line 1"},
      {"rows without mesh", "Coordinates\nend coordinates\n", "without a MESH line"},
      {"MESH without Nnode", "MESH dimension 2\n", "without Nnode"},
      {"element short of nodes", mesh + "Elements\n1 1 2\nend elements\n", "without 3 nodes at line 3"},
      {"word for a number", mesh + "Coordinates\n1 0 x 0\nend coordinates\n", "bad number"},
      {"fraction for a node", mesh + "Elements\n1 1 2.5 3\nend elements\n", "bad entity number"},
      {"no end", mesh + "Coordinates\n1 0 0 0\n", "unexpected end of the file"},
      {"unknown type", "Result \"T\" \"A\" 1 Tensor OnNodes\n", "unknown result type"},
      {"unknown set", force, "unknown Gauss-point set"},
      {"short vector", "Result \"V\" \"A\" 1 Vector OnNodes\nValues\n1 2 3\nEnd Values\n", "without 4 values"},
      {"missing Gauss row", bars + force + "1 5\n2 6\n 7\nEnd Values\n", "fewer rows than Gauss points"},
      {"missing last Gauss row", bars + force + "1 5\n 6\n2 7\nEnd Values\n", "fewer rows than Gauss points"},
      {"extra Gauss row", bars + force + "1 5\n 6\n 7\nEnd Values\n", "more rows than Gauss points"},
      {"continuation first", "Result \"T\" \"A\" 1 Scalar OnNodes\nValues\n 5\nEnd Values\n", "more rows"},
      {"no point count", "GaussPoints \"b\" ElemType Linear\nEnd GaussPoints\n", "bad number of Gauss points"},
      {"empty value row", "Result \"T\" \"A\" 1 Scalar OnNodes\nValues\n\nEnd Values\n", "empty value row"},
      {"header junk", "Result \"T\" \"A\" 1 Scalar OnNodes\nJunk\nValues\nEnd Values\n", "before the values"},
  };
  // The message need only contain the expected part. A text that decodes gives "", in which no
  // expected part is found, so it fails too; EXPECT lets the remaining cases run.
  for (const Case& c : cases)
    EXPECT_NE(DecodeError(c.text).find(c.message), std::string::npos) << c.what << ": " << DecodeError(c.text);
}

}  // namespace
}  // namespace postfile
