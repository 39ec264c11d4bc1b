/*
 * Runs the writer functions end to end and checks the files they leave behind. One shared sequence
 * with every kind of block is written in each of the three formats, then compared as text, as
 * decompressed text or as decoded data. Smaller tests cover status codes, the choice between mesh
 * file and result file, a full disk, line length and the name tables. The current files are state
 * of the whole process, so the fixture closes them after each test, and a test has to close a file
 * before it reads it back.
 */
#include "postfile/postinterface.h"

#include <cstdio>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "postfile/binaryreader.h"
#include "postfile/postfile_testing.h"

namespace postfile {
namespace {

using test::Bytes;
using test::ReadText;
using test::ScratchName;

// Leaves no file open behind a failed test.
class PostInterface : public ::testing::Test {
 protected:
  // The current files outlive a test that stops early at an ASSERT, and the next test could then
  // not open its own. The results are ignored because closing with nothing open answers 1, which
  // is the usual case here.
  void TearDown() override
  {
    PostCloseResultFile();
    PostCloseMeshFile();
    PostFile::ResetCloseStatus();
  }
};

// One sequence of every kind of block, written into the result file alone.
void WriteSequence(const std::string& path, int format)
{
  // A failed ASSERT returns from this function only, so the calling test still goes on to read the
  // path.
  ASSERT_EQ(PostOpenResultFile(path.c_str(), format), 0);
  ASSERT_EQ(PostBeginMesh("plate", 2, kPostTriangle, 3), 0);
  EXPECT_EQ(PostBeginCoordinates(), 0);
  EXPECT_EQ(PostWriteCoordinates(1, 0, 0, 0), 0);
  EXPECT_EQ(PostWriteCoordinates(2, 1, 0, 0), 0);
  EXPECT_EQ(PostWriteCoordinates(3, 1, 1, 0), 0);
  EXPECT_EQ(PostWriteCoordinates(4, 0, 0.5, -2.25), 0);
  EXPECT_EQ(PostEndCoordinates(), 0);
  EXPECT_EQ(PostBeginElements(), 0);
  const int32_t first[3] = {1, 2, 3};
  // The mesh has three nodes per element, so the fourth number, 7, is the material of element 2.
  // Element 1 is written without one.
  const int32_t second[4] = {1, 3, 4, 7};
  EXPECT_EQ(PostWriteElement(1, first), 0);
  EXPECT_EQ(PostWriteElementMaterial(2, second), 0);
  EXPECT_EQ(PostEndElements(), 0);
  EXPECT_EQ(PostEndMesh(), 0);

  // Internal coordinates are asked for, so no points are written between begin and end. The last
  // two arguments are "nodes included" and "internal"; this set passes 1 for both, while "bars"
  // passes 0 for the second and must list its two points itself.
  EXPECT_EQ(PostBeginGaussPoints("g3", kPostTriangle, "plate", 3, 1, 1), 0);
  EXPECT_EQ(PostEndGaussPoints(), 0);
  EXPECT_EQ(PostBeginGaussPoints("bars", kPostLinear, nullptr, 2, 1, 0), 0);
  EXPECT_EQ(PostWriteGaussPoint2D(-0.5, 0), 0);
  EXPECT_EQ(PostWriteGaussPoint2D(0.5, 0), 0);
  EXPECT_EQ(PostEndGaussPoints(), 0);

  // The three calls cover the open and closed ends of a range: no lower bound, both bounds, no
  // upper bound. The result blocks below refer to the table by its name.
  EXPECT_EQ(PostBeginRangesTable("levels"), 0);
  EXPECT_EQ(PostWriteMinRange(0, "low"), 0);
  EXPECT_EQ(PostWriteRange(0, 1.5, "mid"), 0);
  EXPECT_EQ(PostWriteMaxRange(1.5, "high"), 0);
  EXPECT_EQ(PostEndRangesTable(), 0);

  EXPECT_EQ(PostBeginResult("Pressure", "Load case 1", 1, kPostScalar, kPostOnNodes, nullptr, "levels", 0, nullptr), 0);
  EXPECT_EQ(PostWriteScalar(1, 0.5), 0);
  EXPECT_EQ(PostWriteScalar(2, -1.25), 0);
  // A very small and a very large value make the text use exponents, while both still fit the
  // 32-bit floats of the binary form.
  EXPECT_EQ(PostWriteScalar(3, 1e-7), 0);
  EXPECT_EQ(PostWriteScalar(4, 3e20), 0);
  EXPECT_EQ(PostEndResult(), 0);

  const char* const components[] = {"Vx", "Vy", "Vz"};
  EXPECT_EQ(
      PostBeginResult("Velocity", "Load case 1", 2.5, kPostVector, kPostOnNodes, nullptr, "levels", 3, components), 0);
  EXPECT_EQ(PostWriteVector(1, 3, 4, 0), 0);
  EXPECT_EQ(PostWriteVector(2, 1, 2, 2), 0);
  EXPECT_EQ(PostWriteVector(3, 0, 0, 0), 0);
  EXPECT_EQ(PostWriteVector(4, -6, 0, 8), 0);
  EXPECT_EQ(PostEndResult(), 0);

  // Step 1 writes elements 7 and 8 with the values 1, 2 and 3, 4. Step 2 writes element 8 alone
  // with 5 and 6, since 2 * (8 - 7 + 2 - 1) + 1 = 5. Each element gets two consecutive rows, one
  // for each point of "bars".
  for (int step = 1; step <= 2; ++step) {
    EXPECT_EQ(
        PostBeginResult("Force", "Load case 1", step, kPostScalar, kPostOnGaussPoints, "bars", nullptr, 0, nullptr), 0);
    // The second block starts on the element that ended the first one.
    for (int32_t element = 6 + step; element <= 8; ++element)
      for (int point = 1; point <= 2; ++point)
        EXPECT_EQ(PostWriteScalar(element, 2 * (element - 7 + step - 1) + point), 0);
    EXPECT_EQ(PostEndResult(), 0);
  }
  // The callers read the file next, so everything buffered has to be on disk by now. The status
  // also shows a write that failed late.
  EXPECT_EQ(PostCloseResultFile(), 0);
}

TEST_F(PostInterface, PlainTextEqualsTheHandWrittenFile)
{
  const std::string path = ScratchName("sequence.res");
  WriteSequence(path, kPostAscii);
  // The expected text is a file kept with the tests, so a change in number format or block layout
  // shows up here. The macro has to be a string literal, because it is joined to the path at
  // compile time.
  EXPECT_EQ(ReadText(path), ReadText(TEST_SOURCE_DIR "/testdata/sequence.res"));
  std::remove(path.c_str());
}

// Output of "gzip -dc" on the file: the system's own decompressor, not zlib
// as linked into the writer.
std::string GunzipOutput(const std::string& path)
{
  std::string text;
  FILE* pipe = popen(("gzip -dc '" + path + "' 2>/dev/null").c_str(), "r");
  // Without a pipe the text stays empty, which fails the comparison in the caller.
  if (!pipe)
    return text;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    text.append(buffer, n);
  // gzip exits with a non-zero status on a damaged or truncated file. Its messages are discarded
  // above, so the exit status is the sign that the stream ended properly.
  EXPECT_EQ(pclose(pipe), 0);
  return text;
}

TEST_F(PostInterface, CompressedTextDecompressesToThePlainText)
{
  const std::string path = ScratchName("sequence.res");
  WriteSequence(path, kPostAsciiZipped);
  const std::string expected = ReadText(TEST_SOURCE_DIR "/testdata/sequence.res");
  // Starts as false, so the check below passes only when ReadGzipFile itself reports a complete
  // stream.
  bool complete = false;
  EXPECT_EQ(ReadGzipFile(path, complete), expected);
  EXPECT_TRUE(complete);
  EXPECT_EQ(GunzipOutput(path), expected);
  std::remove(path.c_str());
}

TEST_F(PostInterface, BinaryStreamReadsBack)
{
  const std::string path = ScratchName("sequence.res");
  WriteSequence(path, kPostBinary);
  // The data is fully in memory after this call, so the file can go before the first ASSERT that
  // might leave the test early.
  const BinaryPostData data = ReadBinaryPostFile(path);
  std::remove(path.c_str());

  // The text records of the stream in writing order; coordinates, nodes and values are numbers and
  // do not appear. Both Gauss-point sets were begun with nodes included, yet "Nodes included"
  // appears only for the linear one. A result's ranges table and component names come between its
  // Result line and its Values line.
  const std::vector<std::string> strings = {"VistrelPostEx1.1",
                                            "MESH \"plate\" dimension 2 ElemType Triangle Nnode 3",
                                            "Coordinates -1 Indexed",
                                            "End Coordinates",
                                            "Elements -1 Indexed",
                                            "End Elements",
                                            "GaussPoints \"g3\" ElemType Triangle \"plate\"",
                                            "Number Of Gauss Points: 3",
                                            "Natural Coordinates: Internal",
                                            "End GaussPoints",
                                            "GaussPoints \"bars\" ElemType Linear",
                                            "Number Of Gauss Points: 2",
                                            "  Nodes included",
                                            "Natural Coordinates: Given",
                                            "End GaussPoints",
                                            "ResultRangesTable \"levels\"",
                                            " - 0 : \"low\"",
                                            " 0 - 1.5 : \"mid\"",
                                            "1.5 - : \"high\"",
                                            "End ResultRangesTable",
                                            "Result \"Pressure\" \"Load case 1\" 1 Scalar OnNodes",
                                            "ResultRangesTable \"levels\"",
                                            "Values -1 Indexed",
                                            "End Values",
                                            "Result \"Velocity\" \"Load case 1\" 2.5 Vector OnNodes",
                                            "ResultRangesTable \"levels\"",
                                            "ComponentNames \"Vx\" \"Vy\" \"Vz\"",
                                            "Values -1 Indexed",
                                            "End Values",
                                            "Result \"Force\" \"Load case 1\" 1 Scalar OnGaussPoints \"bars\"",
                                            "Values -1 Indexed",
                                            "End Values",
                                            "Result \"Force\" \"Load case 1\" 2 Scalar OnGaussPoints \"bars\"",
                                            "Values -1 Indexed",
                                            "End Values"};
  EXPECT_EQ(data.strings, strings);

  // The sizes are checked with ASSERT because the indexing after them would run past the end of a
  // shorter vector.
  ASSERT_EQ(data.meshes.size(), 1u);
  const BinaryMesh& mesh = data.meshes[0];
  EXPECT_EQ(mesh.nnode, 3);
  ASSERT_EQ(mesh.coordinates.size(), 4u);
  EXPECT_EQ(mesh.coordinates[3].entity, 4);
  EXPECT_EQ(mesh.coordinates[3].values, (std::vector<float>{0, 0.5f, -2.25f}));
  ASSERT_EQ(mesh.elements.size(), 2u);
  EXPECT_EQ(mesh.elements[0].nodes, (std::vector<int32_t>{1, 2, 3}));
  // An element written without a material reads back with material 1, so the binary row has a
  // material in either case.
  EXPECT_EQ(mesh.elements[0].material, 1);
  EXPECT_EQ(mesh.elements[1].nodes, (std::vector<int32_t>{1, 3, 4}));
  // The number after the mesh's three nodes was taken as the material and not as a fourth node.
  EXPECT_EQ(mesh.elements[1].material, 7);

  ASSERT_EQ(data.gauss_sets.size(), 2u);
  // Two values per point although the element is linear, which agrees with NaturalDimension: 3 for
  // tetrahedra and hexahedra, 2 for the others.
  EXPECT_EQ(data.gauss_sets[1].points, (std::vector<std::vector<float>>{{-0.5f, 0}, {0.5f, 0}}));

  // The step is looked up as the text of the Result line, so it is "1" here and "2.5" for the
  // velocity below.
  const BinaryResult* pressure = data.FindResult("Pressure", "1");
  ASSERT_NE(pressure, nullptr);
  EXPECT_EQ(pressure->second_name, "Load case 1");
  EXPECT_EQ(pressure->ranges_table, "levels");
  ASSERT_EQ(pressure->rows.size(), 4u);
  // The binary form holds 32-bit floats, so the double that was written has to be compared with
  // the float literal nearest to it.
  EXPECT_EQ(pressure->rows[2].values, std::vector<float>{1e-7f});
  EXPECT_EQ(pressure->rows[3].values, std::vector<float>{3e20f});

  // Vectors carry their modulus: |(3,4,0)| = 5, |(1,2,2)| = 3, |(-6,0,8)| = 10.
  const BinaryResult* velocity = data.FindResult("Velocity", "2.5");
  ASSERT_NE(velocity, nullptr);
  EXPECT_EQ(velocity->component_names, (std::vector<std::string>{"Vx", "Vy", "Vz"}));
  // The expected moduli are whole numbers, so exact comparison of floats is sound here.
  const std::vector<std::vector<float>> vectors = {{3, 4, 0, 5}, {1, 2, 2, 3}, {0, 0, 0, 0}, {-6, 0, 8, 10}};
  ASSERT_EQ(velocity->rows.size(), vectors.size());
  for (std::size_t i = 0; i < vectors.size(); ++i) {
    EXPECT_EQ(velocity->rows[i].entity, static_cast<int32_t>(i + 1));
    EXPECT_EQ(velocity->rows[i].values, vectors[i]);
  }

  // The name "Force" occurs twice, and the step selects the second block. Its two rows both belong
  // to element 8, one per point, and the last value is 2 * (8 - 7 + 2 - 1) + 2 = 6.
  const BinaryResult* force = data.FindResult("Force", "2");
  ASSERT_NE(force, nullptr);
  EXPECT_EQ(force->gauss_set, "bars");
  ASSERT_EQ(force->rows.size(), 2u);
  EXPECT_EQ(force->rows[0].entity, 8);
  EXPECT_EQ(force->rows[1].values, std::vector<float>{6});
}

// Every field of two decoded files but the binary stream's strings.
void ExpectSameData(const BinaryPostData& a, const BinaryPostData& b)
{
  // Sizes are compared with ASSERT before each loop, because the loops index both sides by the
  // length of the first.
  ASSERT_EQ(a.meshes.size(), b.meshes.size());
  for (std::size_t m = 0; m < a.meshes.size(); ++m) {
    const BinaryMesh& x = a.meshes[m];
    const BinaryMesh& y = b.meshes[m];
    // std::tie builds tuples of references, so all fields are compared in one check without
    // copying them. A field added to one of these structures is compared only once it is added to
    // both lists.
    EXPECT_EQ(std::tie(x.line, x.name, x.dimension, x.element_type, x.nnode),
              std::tie(y.line, y.name, y.dimension, y.element_type, y.nnode));
    ASSERT_EQ(x.coordinates.size(), y.coordinates.size());
    for (std::size_t i = 0; i < x.coordinates.size(); ++i)
      EXPECT_EQ(std::tie(x.coordinates[i].entity, x.coordinates[i].values),
                std::tie(y.coordinates[i].entity, y.coordinates[i].values));
    ASSERT_EQ(x.elements.size(), y.elements.size());
    for (std::size_t i = 0; i < x.elements.size(); ++i)
      EXPECT_EQ(std::tie(x.elements[i].number, x.elements[i].nodes, x.elements[i].material),
                std::tie(y.elements[i].number, y.elements[i].nodes, y.elements[i].material));
  }
  ASSERT_EQ(a.gauss_sets.size(), b.gauss_sets.size());
  for (std::size_t g = 0; g < a.gauss_sets.size(); ++g) {
    const BinaryGaussSet& x = a.gauss_sets[g];
    const BinaryGaussSet& y = b.gauss_sets[g];
    EXPECT_EQ(std::tie(x.name, x.element_type, x.npoints, x.internal, x.points),
              std::tie(y.name, y.element_type, y.npoints, y.internal, y.points));
  }
  ASSERT_EQ(a.ranges_tables.size(), b.ranges_tables.size());
  for (std::size_t t = 0; t < a.ranges_tables.size(); ++t)
    EXPECT_EQ(std::tie(a.ranges_tables[t].name, a.ranges_tables[t].ranges),
              std::tie(b.ranges_tables[t].name, b.ranges_tables[t].ranges));
  ASSERT_EQ(a.results.size(), b.results.size());
  for (std::size_t r = 0; r < a.results.size(); ++r) {
    const BinaryResult& x = a.results[r];
    const BinaryResult& y = b.results[r];
    EXPECT_EQ(std::tie(x.first_name, x.second_name, x.step, x.type, x.location, x.gauss_set, x.ranges_table,
                       x.component_names),
              std::tie(y.first_name, y.second_name, y.step, y.type, y.location, y.gauss_set, y.ranges_table,
                       y.component_names));
    // The message names the result, as the sizes alone would not tell which block differs.
    ASSERT_EQ(x.rows.size(), y.rows.size()) << x.first_name;
    for (std::size_t i = 0; i < x.rows.size(); ++i)
      EXPECT_EQ(std::tie(x.rows[i].entity, x.rows[i].values), std::tie(y.rows[i].entity, y.rows[i].values))
          << x.first_name << " row " << i;
  }
}

// The text decoder gives what the binary decoder gives, from the plain and
// the compressed text (the sequence's values are exact in six digits).
TEST_F(PostInterface, EveryFormReadsBackAlike)
{
  const std::string path = ScratchName("sequence.res");
  WriteSequence(path, kPostBinary);
  const BinaryPostData binary = ReadPostFile(path);
  // The strings belong to the binary stream, so a non-empty list shows that the reference data
  // came from the binary decoder.
  EXPECT_FALSE(binary.strings.empty());
  for (int format : {kPostAscii, kPostAsciiZipped}) {
    SCOPED_TRACE(format);
    // Each format overwrites the same path, so ReadPostFile gets no hint from the name and has to
    // recognise the form by the content.
    WriteSequence(path, format);
    ExpectSameData(ReadPostFile(path), binary);
  }
  std::remove(path.c_str());
}

TEST_F(PostInterface, ComponentWritersWriteTheirValuesInOrder)
{
  const std::string path = ScratchName("components.txt");
  ASSERT_EQ(PostOpenResultFile(path.c_str(), kPostAscii), 0);
  // ValuesPerRow gives 12 values for MainMatrix, yet the rows below hold 3, 4, 6 and 12. The
  // number of values written follows from the function called and is not checked against the
  // result type.
  ASSERT_EQ(PostBeginResult("Stress", "A", 1, kPostMainMatrix, kPostOnNodes, nullptr, nullptr, 0, nullptr), 0);
  EXPECT_EQ(PostWrite3Components(1, 1, 2, 3), 0);
  EXPECT_EQ(PostWrite3ComponentsAlt(2, 1, 2, 3), 0);
  EXPECT_EQ(PostWrite4Components(3, 1, 2, 3, 4), 0);
  EXPECT_EQ(PostWrite4ComponentsAlt(4, 1, 2, 3, 4), 0);
  EXPECT_EQ(PostWrite6Components(5, 1, 2, 3, 4, 5, 6), 0);
  EXPECT_EQ(PostWrite12Components(6, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12), 0);
  EXPECT_EQ(PostEndResult(), 0);
  EXPECT_EQ(PostCloseResultFile(), 0);
  EXPECT_EQ(ReadText(path),
            "Vistrel Post Results File 1.0\n"
            "Result \"Stress\" \"A\" 1 MainMatrix OnNodes\n"
            "Values\n"
            "1 1 2 3\n"
            "2 1 2 3\n"
            "3 1 2 3 4\n"
            "4 1 2 3 4\n"
            "5 1 2 3 4 5 6\n"
            "6 1 2 3 4 5 6 7 8 9 10 11 12\n"
            "End Values\n");
  std::remove(path.c_str());
}

TEST_F(PostInterface, FreshFilesHoldMarkerAndHeader)
{
  const std::string text = ScratchName("empty.txt");
  const std::string binary = ScratchName("empty.bin");
  ASSERT_EQ(PostOpenResultFile(text.c_str(), kPostAscii), 0);
  EXPECT_EQ(PostFile::GiveCloseStatus(), 1);  // opening closes first
  EXPECT_EQ(PostCloseResultFile(), 0);
  // The status is 1 while a file is open and goes back to 0 with the close.
  EXPECT_EQ(PostFile::GiveCloseStatus(), 0);
  ASSERT_EQ(PostOpenResultFile(binary.c_str(), kPostBinary), 0);
  EXPECT_EQ(PostCloseResultFile(), 0);
  EXPECT_EQ(ReadText(text), "Vistrel Post Results File 1.0\n");
  bool complete = false;
  // The whole binary file is the integer followed by the header string, with nothing added by the
  // close. The text file has its header line instead.
  EXPECT_EQ(ReadGzipFile(binary, complete), Bytes().Int(2333).Str("VistrelPostEx1.1").data);
  std::remove(text.c_str());
  std::remove(binary.c_str());
}

TEST_F(PostInterface, MeshFileAndResultFileTogether)
{
  const std::string mesh = ScratchName("mesh.bin");
  const std::string results = ScratchName("results.txt");
  ASSERT_EQ(PostOpenMeshFile(mesh.c_str(), kPostBinary), 0);
  ASSERT_EQ(PostOpenResultFile(results.c_str(), kPostAscii), 0);
  EXPECT_EQ(PostBeginMesh("bar", 3, kPostLinear, 2), 0);
  EXPECT_EQ(PostBeginElements(), 0);
  const int32_t nodes[2] = {4, 5};
  // The mesh file is current for mesh blocks even though the result file was opened after it.
  EXPECT_EQ(PostWriteElement(9, nodes), 0);
  EXPECT_EQ(PostEndElements(), 0);
  EXPECT_EQ(PostCloseMeshFile(), 0);
  // The result file is now the current file of mesh blocks.
  EXPECT_EQ(PostBeginMesh("dot", 3, kPostPoint, 1), 0);
  // The mesh file is closed already, and the result file does not stand in for it here as it does
  // for mesh blocks.
  EXPECT_EQ(PostCloseMeshFile(), 1);
  EXPECT_EQ(PostCloseResultFile(), 0);

  bool complete = false;
  Bytes expected;
  expected.Int(2333).Str("VistrelPostEx1.1");
  expected.Str("MESH \"bar\" dimension 3 ElemType Linear Nnode 2").Str("Elements -1 Indexed");
  // Element 9, its nodes 4 and 5, then the material 1 that is added when none is given.
  expected.Int(9).Int(4).Int(5).Int(1).Str("End Elements");
  EXPECT_EQ(ReadGzipFile(mesh, complete), expected.data);
  EXPECT_EQ(ReadText(results), "Vistrel Post Results File 1.0\nMESH \"dot\" dimension 3 ElemType Point Nnode 1\n");
  std::remove(mesh.c_str());
  std::remove(results.c_str());
}

TEST_F(PostInterface, TextMeshFileHasNoHeader)
{
  const std::string mesh = ScratchName("mesh.txt");
  ASSERT_EQ(PostOpenMeshFile(mesh.c_str(), kPostAscii), 0);
  EXPECT_EQ(PostBeginMesh("m", 2, kPostQuadrilateral, 4), 0);
  EXPECT_EQ(PostCloseMeshFile(), 0);
  // The MESH line comes first in a text mesh file, whereas a binary mesh file does start with the
  // marker and header.
  EXPECT_EQ(ReadText(mesh), "MESH \"m\" dimension 2 ElemType Quadrilateral Nnode 4\n");
  std::remove(mesh.c_str());
}

TEST_F(PostInterface, OpeningFailuresAndStatusCodes)
{
  const std::string path = ScratchName("first.txt");
  // The directory does not exist, so a valid format fails at creating the file.
  const std::string missing = "/nonexistent-directory/file.res";
  struct Case {
    const char* what;
    int (*open)(const char*, int);
    int format;
    int expected;
  };
  // All cases share the name that cannot be created. The flow codes therefore show the order of
  // the checks: an unknown format answers kNoWriter before the file is tried, a known one gets as
  // far as kCannotOpen.
  const Case cases[] = {
      {"unknown format", PostOpenResultFile, 3, 1},
      {"unknown format, flow codes", flow::PostOpenResultFile, 3, flow::kNoWriter},
      {"cannot create", PostOpenResultFile, kPostAscii, 1},
      {"cannot create, flow codes", flow::PostOpenResultFile, kPostBinary, flow::kCannotOpen},
      {"unknown mesh format", PostOpenMeshFile, -1, 1},
      {"cannot create mesh", PostOpenMeshFile, kPostAsciiZipped, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.open(missing.c_str(), c.format), c.expected);
    // A failed open leaves its writer registered, which would block the next case. Both kinds are
    // closed because the table mixes them.
    PostCloseResultFile();
    PostCloseMeshFile();
  }

  for (int format : {kPostAscii, kPostAsciiZipped, kPostBinary}) {
    // A null name counts as absent and fails in every format. The close that must follow also
    // answers 1, since no file was open behind the writer.
    EXPECT_EQ(PostOpenResultFile(nullptr, format), 1);
    EXPECT_EQ(PostCloseResultFile(), 1);
  }

  // With neither file registered, each of these calls has to answer 1 and not touch a missing
  // writer.
  EXPECT_EQ(PostCloseResultFile(), 1);
  EXPECT_EQ(PostCloseMeshFile(), 1);
  EXPECT_EQ(PostFlushResultFile(), 1);
  EXPECT_EQ(PostBeginMesh("m", 2, kPostTriangle, 3), 1);
  EXPECT_EQ(PostWriteScalar(1, 1), 1);
  EXPECT_EQ(PostEndResult(), 1);
  EXPECT_EQ(PostBeginGaussPoints("g", kPostTriangle, nullptr, 1, 0, 1), 1);

  // With one file open, a second open is refused before its path is tried: the flow code is
  // kAlreadyOpen and not kCannotOpen, although the path is the missing one. The first file stays
  // usable.
  ASSERT_EQ(flow::PostOpenResultFile(path.c_str(), kPostAscii), flow::kOpened);
  EXPECT_EQ(PostOpenResultFile(missing.c_str(), kPostBinary), 1);
  EXPECT_EQ(flow::PostOpenResultFile(missing.c_str(), kPostBinary), flow::kAlreadyOpen);
  // The row is accepted outside any Result block, so the nesting of blocks is the caller's duty.
  EXPECT_EQ(PostWriteScalar(3, 1), 0);
  EXPECT_EQ(PostFlushResultFile(), 0);
  EXPECT_EQ(PostCloseResultFile(), 0);
  EXPECT_EQ(ReadText(path), "Vistrel Post Results File 1.0\n3 1\n");
  std::remove(path.c_str());
}

TEST_F(PostInterface, FullDiskFailsTheClose)
{
  for (int format : {kPostAscii, kPostAsciiZipped, kPostBinary}) {
    SCOPED_TRACE(format);
    // On Linux this device can be opened like a file, but each write to it fails with ENOSPC.
    ASSERT_EQ(PostOpenResultFile("/dev/full", format), 0);
    EXPECT_EQ(PostBeginResult("T", "A", 0, kPostScalar, kPostOnNodes, nullptr, nullptr, 0, nullptr), 0);
    // Buffering decides which row first meets the error, so the status of single rows is not
    // checked. There are enough rows to fill the buffers before the close.
    for (int32_t node = 1; node <= 20000; ++node)
      PostWriteScalar(node, node * 0.37);
    PostEndResult();
    EXPECT_NE(PostCloseResultFile(), 0);
    // The status is 0 although the close failed: it tells that the file is no longer open, not
    // that its content was saved.
    EXPECT_EQ(PostFile::GiveCloseStatus(), 0);
  }
}

TEST_F(PostInterface, LongLinesAreCutAt8191Characters)
{
  const std::string path = ScratchName("long.txt");
  // The text before the name takes 19 characters, so 8172 of the 9000 letters remain and the
  // closing quote is lost.
  const std::string name(9000, 'n');
  // Each name adds 12 characters with its blank and quotes, so the line would have 14 + 800 * 12 =
  // 9614. The cut falls inside the 682nd name, after its first three letters.
  const std::vector<const char*> components(800, "component");
  ASSERT_EQ(PostOpenResultFile(path.c_str(), kPostAscii), 0);
  EXPECT_EQ(PostBeginRangesTable(name.c_str()), 0);
  EXPECT_EQ(PostBeginResult("R", "A", 1, kPostScalar, kPostOnNodes, nullptr, nullptr,
                            static_cast<int>(components.size()), components.data()),
            0);
  EXPECT_EQ(PostCloseResultFile(), 0);
  std::string components_line = "ComponentNames";
  for (const char* component : components)
    components_line += " \"" + std::string(component) + "\"";
  // The limit does not count the line end: a cut line still ends properly and the next one starts
  // on its own line.
  const std::vector<std::string> expected = {
      "Vistrel Post Results File 1.0", ("ResultRangesTable \"" + name).substr(0, 8191),
      "Result \"R\" \"A\" 1 Scalar OnNodes", components_line.substr(0, 8191), "Values"};
  std::istringstream text(ReadText(path));
  std::vector<std::string> lines;
  for (std::string line; std::getline(text, line);)
    lines.push_back(line);
  ASSERT_EQ(lines.size(), expected.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Length and content are checked apart, and EXPECT_TRUE keeps a mismatch from printing two
    // lines of 8191 characters.
    EXPECT_EQ(lines[i].size(), expected[i].size()) << "line " << i + 1;
    EXPECT_TRUE(lines[i] == expected[i]) << "line " << i + 1;
  }
  std::remove(path.c_str());
}

// The position in each list is the enum code, so the names must stay in the order of the enums.
// Element code 0 is valid and has the empty name, the same answer as for an index outside the
// table. The bad indices include the first one past each end, 7 and 6.
TEST(PostTypeNames, TablesAndOutOfRangeIndices)
{
  const char* const elements[] = {"", "Point", "Linear", "Triangle", "Quadrilateral", "Tetrahedra", "Hexahedra"};
  for (int i = 0; i < 7; ++i)
    EXPECT_STREQ(PostElementTypeName(i), elements[i]);
  const char* const results[] = {"Scalar", "Vector", "Matrix", "PlainDeformationMatrix", "MainMatrix", "LocalAxes"};
  for (int i = 0; i < 6; ++i)
    EXPECT_STREQ(PostResultTypeName(i), results[i]);
  for (int bad : {-1, 7, 1000})
    EXPECT_STREQ(PostElementTypeName(bad), "");
  for (int bad : {-1, 6, 1000})
    EXPECT_STREQ(PostResultTypeName(bad), "");
}

}  // namespace
}  // namespace postfile
