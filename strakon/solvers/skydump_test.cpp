/*
 * Checks the text of the matrix dumps character by character on matrices small enough to work out
 * by hand. The file tests share a fixture that names a temporary file, reads it back and removes
 * it after each test, while the stream tests compare strings in memory. Any change to spacing or
 * number format in the dumps therefore shows up here.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "strakon/base/fatal_testing.h"
#include "strakon/solvers/skymatriu.h"

namespace strakon {
namespace {

// [[4, 1], [1, 3]] in a skyline.
void Fill2x2(SkyMatriu& s)
{
  // Couplings are declared before the storage is allocated, and values are set after it. Position
  // (2, 1) is never set: the dumps read it from (1, 2).
  s.ConnectDegrees(1, 2);
  s.ConnectDegrees(1, 1);
  s.AllocMatrix();
  s.GivePosition(1, 1) = 4.0;
  s.GivePosition(1, 2) = 1.0;
  s.GivePosition(2, 2) = 3.0;
}

class SkyDump : public testing::Test {
 protected:
  std::string Read()
  {
    std::ifstream in(path_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  void TearDown() override { std::remove(path_.c_str()); }

  // The process number keeps test processes running at the same time from sharing a file.
  std::string path_ = testing::TempDir() + "skydump_" + std::to_string(getpid()) + ".txt";
};

TEST_F(SkyDump, SaveInCompressedRows)
{
  SkyMatriu s(2);
  Fill2x2(s);
  s.Save(path_.c_str());
  EXPECT_EQ(Read(), "2 4\n0 2 4 \n0 1 0 1 \n4 1 1 3 \n");
  // Goes to the same path on purpose of the comparison: the text matches only if the second dump
  // replaces the first.
  s.SaveRowBlocks(path_.c_str());
  EXPECT_EQ(Read(), "0 0 2\n2 0 1 \n4 1 \n2 0 1 \n1 3 \n");
}

TEST_F(SkyDump, PointCloudOfADiagonalMatrix)
{
  SkyMatriu s(3);
  for (int32_t j = 1; j <= 3; ++j) {
    s.ConnectDegrees(j, j);
  }
  s.AllocMatrix();
  for (int32_t j = 1; j <= 3; ++j)
    s.GivePosition(j, j) = j;
  s.WriteGeoVistrel(path_.c_str());
  // The three points take numbers 1 to 3, so the frame corners are 4 to 7, at coordinates 0 and 4.
  // Column 1 is drawn at y = 3, column 3 at y = 1.
  EXPECT_EQ(Read(),
            "KORDEL-ASCII-vistrel-v2.24\nUNKNOWN 0\n0\n1 Points 0 1 0 255 0\n2 Lines 0 1 255 0 255\n0\n0\n"
            "1 1 0 0 0 0 0 1 0\n1 3 0\n1 2 0 0 0 0 0 1 0\n2 2 0\n1 3 0 0 0 0 0 1 0\n3 1 0\n"
            "1 4 0 0 2 0 0 2 0\n0 0 0\n1 5 0 0 2 0 0 2 0\n4 0 0\n1 6 0 0 2 0 0 2 0\n4 4 0\n"
            "1 7 0 0 2 0 0 2 0\n0 4 0\n"
            "2 1 0 0 0 0 0 2 0\n4 5\n2 2 0 0 0 0 0 2 0\n5 6\n2 3 0 0 0 0 0 2 0\n6 7\n2 4 0 0 0 0 0 2 0\n7 4\n"
            "0\n1\n");
}

TEST_F(SkyDump, PrescribedDegreeShowsAsUnitRow)
{
  SkyMatriu s(2);
  Fill2x2(s);
  // Fixing comes after the values are set, yet the coupling 1 and the diagonal 3 no longer show:
  // degree 2 reads as a unit row and column, and Save counts two entries instead of four.
  s.FixDegree(2);
  Matriu m;
  s.CopyFromYouToMat(m);
  ASSERT_EQ(m.Rows(), 2);
  EXPECT_EQ(m(1, 1), 4.0);
  EXPECT_EQ(m(1, 2), 0.0);
  EXPECT_EQ(m(2, 1), 0.0);
  EXPECT_EQ(m(2, 2), 1.0);
  s.Save(path_.c_str());
  EXPECT_EQ(Read(), "2 2\n0 1 2 \n0 1 \n4 1 \n");
}

TEST(SkyDumpStreams, MeshResultAndDenseTable)
{
  SkyMatriu s(1);
  s.ConnectDegrees(1, 1);
  s.AllocMatrix();
  s.GivePosition(1, 1) = 2.5;
  std::ostringstream mesh;
  std::ostringstream result;
  s.WriteForVistrel(mesh, result);
  // One position gives one cell with four nodes, and the result repeats 2.5 for each of them.
  EXPECT_EQ(mesh.str(),
            "\n\n\n\n\nNumElems NumNodes ElemType\n1 4 4\nnode x y z\n1 0 0\n2 1 0\n3 1 -1\n4 0 -1\n"
            "element node1 node2\n1 1 2 3 4\n");
  EXPECT_EQ(result.str(), "value          4 1.0 Estatic 1 1 0\n1 2.5\n2 2.5\n3 2.5\n4 2.5\n");
  std::ostringstream dense;
  s.PrintDense(dense);
  EXPECT_EQ(dense.str(), "\nprinting SkyLine Matrix\n         1 \n\n\n\n\n 1     2.5 \n");
}

TEST(SkyDumpFatal, UnwritableFiles)
{
  SkyMatriu s(2);
  Fill2x2(s);
  // The directory does not exist, so opening fails before any output. SaveRowBlocks reports under
  // the same name as Save.
  EXPECT_FATAL(s.Save("/nonexistent/dir/m.txt"), 2,
               FatalOutput("SkyMatriu::Save, Error cannot open file /nonexistent/dir/m.txt"));
  EXPECT_FATAL(s.SaveRowBlocks("/nonexistent/dir/m.txt"), 2,
               FatalOutput("SkyMatriu::Save, Error cannot open file /nonexistent/dir/m.txt"));
  EXPECT_FATAL(s.WriteGeoVistrel("/nonexistent/dir/m.geo"), 2,
               FatalOutput("SkyMatriu::WriteGeoVistrel, Error cannot open file /nonexistent/dir/m.geo"));
}

}  // namespace
}  // namespace strakon
