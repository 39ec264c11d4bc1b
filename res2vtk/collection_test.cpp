#include "res2vtk/collection.h"

#include <filesystem>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "testing/scratch.h"
#include "testing/textfile.h"

namespace res2vtk {
namespace {

namespace fs = std::filesystem;

TEST(DiskName, KeepsUtf8AndEncodesTheRest)
{
  EXPECT_EQ(DiskName("cavity.dat.TURVEX"), "cavity.dat.TURVEX");
  EXPECT_EQ(DiskName("r\xc3\xa9s.A"), "r\xc3\xa9s.A");  // UTF-8 stays
  EXPECT_EQ(DiskName("r\xe9s.A"), "r%E9s.A");           // Latin-1 does not
  EXPECT_EQ(DiskName("a\x01\x7f%b"), "a%01%7F%25b");
  EXPECT_EQ(DiskName("\xc3"), "%C3");     // a sequence cut short
  EXPECT_EQ(DiskName("<&\">"), "<&\">");  // XML-escaped where written
}

// The files under the directory, relative to it.
std::set<std::string> Files(const fs::path& directory)
{
  std::set<std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory))
    files.insert(fs::relative(entry.path(), directory).string());
  return files;
}

Grid OnePoint()
{
  Grid grid;
  grid.points = {0, 0, 0};
  return grid;
}

// A reconversion replaces the collection whole; one that stops before its
// .pvd leaves the earlier one as it was, and the next one clears what it
// left behind.
TEST(CollectionWriter, WholeOrNotAtAll)
{
  const testsupport::ScratchDir dir;
  const fs::path out = dir.Path();
  {
    CollectionWriter first(out, "r.A");
    first.Add(OnePoint(), 1, {});
    first.Add(OnePoint(), 2, {});
    EXPECT_EQ(first.Commit(), (out / "r.A.pvd").string());
  }
  const std::set<std::string> earlier{"r.A.pvd", "r.A.1", "r.A.1/r.A.0000.vtu", "r.A.1/r.A.0001.vtu"};
  EXPECT_EQ(Files(out), earlier);
  const std::string pvd = testsupport::ReadText(out / "r.A.pvd");
  EXPECT_NE(pvd.find("file=\"r.A.1/r.A.0001.vtu\""), std::string::npos);
  {
    CollectionWriter stopped(out, "r.A");
    stopped.Add(OnePoint(), 1, {});
  }
  EXPECT_EQ(Files(out), earlier);
  EXPECT_EQ(testsupport::ReadText(out / "r.A.pvd"), pvd);
  // A run killed before its .pvd: its directory stays until the next commit.
  fs::create_directory(out / "r.A.2");
  testsupport::WriteText(out / "r.A.2/r.A.0000.vtu", "killed");
  testsupport::WriteText(out / "r.A.2/.r.A.0001.vtu.4711.0123abcd.tmp", "killed");
  testsupport::WriteText(out / "r.A.9", "not ours: a file");
  {
    CollectionWriter next(out, "r.A");
    next.Add(OnePoint(), 5, {});
    next.Commit();
  }
  EXPECT_EQ(Files(out), (std::set<std::string>{"r.A.pvd", "r.A.3", "r.A.3/r.A.0000.vtu", "r.A.9"}));
}

// Members the earlier .pvd names outside the collection's own names stay.
TEST(CollectionWriter, RemovesOnlyItsOwnMembers)
{
  const testsupport::ScratchDir dir;
  const fs::path out = dir.Path();
  fs::create_directory(out / "sub");
  for (const char* file : {"keep.vtu", "sub/r.A.0000.vtu", "r.A.0000.vtu"})
    testsupport::WriteText(out / file, "x");
  testsupport::WriteText(out / "r.A.pvd",
                         "<DataSet file=\"keep.vtu\"/><DataSet file=\"sub/r.A.0000.vtu\"/>"
                         "<DataSet file=\"r.A.0000.vtu\"/><DataSet file=\"../r.A.0000.vtu\"/>");
  CollectionWriter writer(out, "r.A");
  writer.Add(OnePoint(), 0, {});
  writer.Commit();
  EXPECT_EQ(Files(out),
            (std::set<std::string>{"keep.vtu", "sub", "sub/r.A.0000.vtu", "r.A.pvd", "r.A.1", "r.A.1/r.A.0000.vtu"}));
}

}  // namespace
}  // namespace res2vtk
