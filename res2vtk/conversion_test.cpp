/*
 * Checks the conversion on small post files written as text and decoded by DecodeTextPost. The
 * mesh tests look at the flattened grid and its number lookups, and the result tests place values
 * of a second text on that same mesh. A MeshGrid copies what it needs, so it can be built from a
 * temporary, but fields point into the decoded results, which are therefore kept in a variable
 * while the series are used.
 */
#include "res2vtk/conversion.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "postfile/binaryreader.h"
#include "res2vtk/vtkcells.h"

namespace res2vtk {
namespace {

// Two triangles and a bar on five nodes; the bar's mesh repeats node 2 with
// other coordinates, which the first mesh's row overrides.
constexpr char kMeshes[] =
    "MESH dimension 2 ElemType Triangle Nnode 3\n"
    "Coordinates\n10 0 0 0\n20 2 0 0\n30 2 1 0\n40 0 1 0\nend coordinates\n"
    "Elements\n1 10 20 30\n2 10 30 40 3\nend elements\n"
    "MESH dimension 2 ElemType Linear Nnode 2\n"
    "Coordinates\n20 9 9 9\n50 3 0 0\nend coordinates\n"
    "Elements\n1 20 50\nend elements\n";

// The expected numbers follow from kMeshes: nodes 10, 20, 30, 40 and 50 become points 0 to 4 in
// the order of their first rows.
TEST(MeshGrid, PointsCellsAndTheirNumbers)
{
  const MeshGrid mesh(postfile::DecodeTextPost(kMeshes).meshes);
  const Grid& grid = mesh.Geometry();
  // Node 20 keeps 2 0 0 from the first mesh; the 9 9 9 of the bar's mesh must not appear.
  EXPECT_EQ(grid.points, (std::vector<double>{0, 0, 0, 2, 0, 0, 2, 1, 0, 0, 1, 0, 3, 0, 0}));
  // The last two entries are the bar on nodes 20 and 50, points 1 and 4.
  EXPECT_EQ(grid.connectivity, (std::vector<int64_t>{0, 1, 2, 0, 2, 3, 1, 4}));
  EXPECT_EQ(grid.offsets, (std::vector<int64_t>{3, 6, 8}));
  EXPECT_EQ(grid.types, (std::vector<uint8_t>{kVtkTriangle, kVtkTriangle, kVtkLine}));
  ASSERT_EQ(grid.cell_data.size(), 1u);
  EXPECT_EQ(grid.cell_data[0].name, "Material");
  // The fourth number in the row of triangle 2 is its material, 3. The rows that give none are
  // expected to have 1.
  EXPECT_EQ(grid.cell_data[0].values, (std::vector<float>{1, 3, 1}));
  EXPECT_EQ(mesh.PointOf(40), 3);
  EXPECT_EQ(mesh.PointOf(41), -1);
  // Element 1 of each type is its own cell.
  EXPECT_EQ(mesh.CellOf("Triangle", 1), 0);
  // The type is matched without regard to case: the mesh spells it "Linear".
  EXPECT_EQ(mesh.CellOf("linear", 1), 2);
  EXPECT_EQ(mesh.CellOf("Quadrilateral", 1), -1);
}

TEST(MeshGrid, RefusesWhatVtkCannotShow)
{
  // The first text has an element on nodes 2 and 3, which have no coordinates. The second has a
  // layout without a VTK cell and no elements at all, so the layout alone must be refused.
  for (const char* text : {"MESH dimension 2 ElemType Triangle Nnode 3\nCoordinates\n1 0 0\nend coordinates\n"
                           "Elements\n1 1 2 3\nend elements\n",
                           "MESH dimension 2 ElemType Triangle Nnode 7\n"}) {
    // Decoding stays outside EXPECT_THROW, so an error of the decoder cannot pass for a refusal by
    // MeshGrid.
    const postfile::BinaryPostData data = postfile::DecodeTextPost(text);
    EXPECT_THROW(MeshGrid{data.meshes}, std::runtime_error) << text;
  }
}

// Results of two load cases, one repeated, and three modes.
constexpr char kResults[] =
    "GaussPoints \"g\" ElemType Triangle\nNumber Of Gauss Points: 3\nNatural Coordinates: Internal\nEnd GaussPoints\n"
    "Result \"T\" \"Case A\" 1 Scalar OnNodes\nValues\n10 1\n30 3\nEnd Values\n"
    "Result \"S\" \"Case A\" 1 Matrix OnGaussPoints \"g\"\nValues\n2 1 2 3 4 5 6\n 2 3 4 5 6 7\n 3 4 5 6 7 8\n"
    "End Values\n"
    "Result \"T\" \"Case B\" 1 Scalar OnNodes\nValues\n10 5\nEnd Values\n"
    "Result \"T\" \"Case A\" 1 Scalar OnNodes\nValues\n10 7\nEnd Values\n"
    "Result \"Mode_1 (m)\" \"Modes\" 0 Vector OnNodes\nComponentNames \"X\" \"Y\" \"Z\" \"|Mode_1|\"\nValues\n"
    "10 3 4 0\nEnd Values\n"
    "Result \"Mode_2 (m)\" \"Modes\" 0 Vector OnNodes\nValues\n10 0 0 1\nEnd Values\n"
    "Result \"Mode_3 (m)\" \"Modes\" 0 Vector OnNodes\nValues\n10 0 1 0\nEnd Values\n"
    "Result \"Distance (m)\" \"TURVEX\" 0.5 Scalar OnNodes\nValues\n10 1e+38\n20 -1e+38\n30 2\nEnd Values\n";

TEST(GroupResults, SeriesByAnalysisStepsAndModes)
{
  const postfile::BinaryPostData data = postfile::DecodeTextPost(kResults);
  const std::vector<Series> series = GroupResults(data);
  // The four series stand in the order in which their analysis names first appear: Case A, Case B,
  // Modes, TURVEX.
  ASSERT_EQ(series.size(), 4u);
  EXPECT_EQ(series[0].analysis, "Case A");
  ASSERT_EQ(series[0].members.size(), 1u);
  const Member& a = series[0].members[0];
  EXPECT_EQ(a.time, 1);
  // The repeated "T" adds no third field and keeps its place before "S".
  ASSERT_EQ(a.fields.size(), 2u);
  EXPECT_EQ(a.fields[0].name, "T");
  EXPECT_EQ(a.fields[0].result, &data.results[3]);  // the later block of the same name
  EXPECT_EQ(series[1].analysis, "Case B");
  const Series& modes = series[2];
  ASSERT_EQ(modes.members.size(), 3u);
  for (int k = 0; k < 3; ++k) {
    // All three modes have step 0 in the file; the number in the name becomes the time.
    EXPECT_EQ(modes.members[k].time, k + 1);
    ASSERT_EQ(modes.members[k].fields.size(), 1u);
    EXPECT_EQ(modes.members[k].fields[0].name, "Mode");  // units only where fluvane fixes them
  }
  // TURVEX is one of the names whose units are kept, unlike "Modes" above.
  EXPECT_EQ(series[3].members[0].fields[0].name, "Distance (m)");
}

// Takes its fields from GroupResults, so it also covers the way from a grouped field to its
// values.
TEST(ResultArray, NodalValuesGaussMeansAndGaps)
{
  const MeshGrid mesh(postfile::DecodeTextPost(kMeshes).meshes);
  const postfile::BinaryPostData data = postfile::DecodeTextPost(kResults);
  const std::vector<Series> series = GroupResults(data);

  const DataArray t = ResultArray(mesh, data, series[0].members[0].fields[0]);
  EXPECT_EQ(t.name, "T");
  ASSERT_EQ(t.values.size(), 5u);
  // Node 10 has 1 in the first block and 7 in the later one. The blocks are not merged or
  // averaged.
  EXPECT_EQ(t.values[0], 7);
  EXPECT_TRUE(std::isnan(t.values[1]));
  EXPECT_TRUE(std::isnan(t.values[2]));  // node 30 is in the earlier block only

  // The stresses of triangle 2: the mean of its three points; no value for
  // triangle 1 and the bar.
  const DataArray s = ResultArray(mesh, data, series[0].members[0].fields[1]);
  EXPECT_EQ(s.component_names, (std::vector<std::string>{"XX", "YY", "ZZ", "XY", "YZ", "XZ"}));
  // Three cells of six components each; triangle 2 is cell 1, so its values are 6 to 11.
  ASSERT_EQ(s.values.size(), 18u);
  // The first component is (1 + 2 + 3) / 3 = 2 and the last (6 + 7 + 8) / 3 = 7.
  EXPECT_EQ(std::vector<float>(s.values.begin() + 6, s.values.begin() + 12), (std::vector<float>{2, 3, 4, 5, 6, 7}));
  EXPECT_TRUE(std::isnan(s.values[0]));
  EXPECT_TRUE(std::isnan(s.values[17]));

  // A vector keeps x, y, z (not its modulus) and the file's component names.
  const DataArray mode = ResultArray(mesh, data, series[2].members[0].fields[0]);
  EXPECT_EQ(mode.component_names, (std::vector<std::string>{"X", "Y", "Z"}));
  EXPECT_EQ(std::vector<float>(mode.values.begin(), mode.values.begin() + 3), (std::vector<float>{3, 4, 0}));

  // 1e38 stands for none: NaN, as where the result has no value.
  const DataArray distance = ResultArray(mesh, data, series[3].members[0].fields[0]);
  EXPECT_TRUE(std::isnan(distance.values[0]));
  // Node 20 has -1e+38, which shows that the sign does not matter.
  EXPECT_TRUE(std::isnan(distance.values[1]));
  EXPECT_EQ(distance.values[2], 2);
}

TEST(ResultArray, EntitiesTheMeshLacks)
{
  const MeshGrid mesh(postfile::DecodeTextPost(kMeshes).meshes);
  // Node 11 is in neither mesh. In the second text element 1 does exist as a triangle and as a
  // bar, but the set is for quadrilaterals, so the lookup must go by type as well as number.
  for (const char* text : {"Result \"T\" \"A\" 1 Scalar OnNodes\nValues\n11 1\nEnd Values\n",
                           "GaussPoints \"q\" ElemType Quadrilateral\nNumber Of Gauss Points: 1\n"
                           "Natural Coordinates: Internal\nEnd GaussPoints\n"
                           "Result \"T\" \"A\" 1 Scalar OnGaussPoints \"q\"\nValues\n1 1\nEnd Values\n"}) {
    const postfile::BinaryPostData data = postfile::DecodeTextPost(text);
    // The field is built by hand, without GroupResults, and points at the only result of the text.
    const Field field{"T", &data.results[0]};
    EXPECT_THROW(ResultArray(mesh, data, field), std::runtime_error) << text;
  }
}

}  // namespace
}  // namespace res2vtk
