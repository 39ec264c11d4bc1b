#include "res2vtk/collection.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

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

Grid OnePoint()
{
  Grid grid;
  grid.points = {0, 0, 0};
  return grid;
}

// The files under the directory, relative to it (links as they stand, not
// followed).
std::set<std::string> Files(const fs::path& directory)
{
  std::set<std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory))
    files.insert(entry.path().lexically_relative(directory).string());
  return files;
}

// The mark of a members' directory whose .pvd is not written yet.
constexpr char kUnfinished[] = ".res2vtk-unfinished";

// A collection of the stem with one member, committed.
void Convert(const fs::path& out, const std::string& stem)
{
  CollectionWriter writer(out, stem);
  writer.Add(OnePoint(), 0, {});
  writer.Commit();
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
  // A run killed before its .pvd: its directory, still marked and holding
  // only members, stays until the next commit. A directory of that name
  // without the mark, or marked and holding a file of someone else's, is
  // not one this writer left as it is.
  for (const char* killed : {"r.A.2", "r.A.4", "r.A.5"}) {
    fs::create_directory(out / killed);
    testsupport::WriteText(out / killed / "r.A.0000.vtu", "killed");
    testsupport::WriteText(out / killed / ".r.A.0001.vtu.4711.0123abcd.tmp", "killed");
  }
  testsupport::WriteText(out / "r.A.2" / kUnfinished, "");
  testsupport::WriteText(out / "r.A.5" / kUnfinished, "");
  testsupport::WriteText(out / "r.A.5/notes.txt", "the user's");
  testsupport::WriteText(out / "r.A.9", "not ours: a file");
  std::set<std::string> kept = Files(out);
  for (const char* swept : {"r.A.2", "r.A.2/r.A.0000.vtu", "r.A.2/.r.A.0001.vtu.4711.0123abcd.tmp",
                            "r.A.2/.res2vtk-unfinished", "r.A.1", "r.A.1/r.A.0000.vtu", "r.A.1/r.A.0001.vtu"})
    kept.erase(swept);
  Convert(out, "r.A");
  kept.insert({"r.A.3", "r.A.3/r.A.0000.vtu"});
  EXPECT_EQ(Files(out), kept);
}

// The earlier members' folder gone by the commit (moved away): its mode
// cannot be read, which is told, and the new folder stays its owner's only.
TEST(CollectionWriter, AnEarlierModeThatCannotBeReadIsTold)
{
  const testsupport::ScratchDir dir;
  const fs::path out = dir.Path();
  Convert(out, "r.A");
  fs::permissions(out / "r.A.1", fs::perms(0750));
  CollectionWriter writer(out, "r.A");
  writer.Add(OnePoint(), 0, {});
  fs::rename(out / "r.A.1", out / "moved");
  testing::internal::CaptureStderr();
  writer.Commit();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "res2vtk: warning: cannot read the mode of " + (out / "r.A.1").string() +
                " (No such file or directory): " + (out / "r.A.2").string() + " stays open to its owner only\n");
  EXPECT_EQ(fs::status(out / "r.A.2").permissions(), fs::perms::owner_all);
}

// A folder of the user's named as a collection's members' folder, and files
// the user puts into the folder of a conversion that stops: every one stays.
TEST(CollectionWriter, KeepsTheUsersFiles)
{
  const testsupport::ScratchDir dir;
  const fs::path out = dir.Path();
  fs::create_directory(out / "r.A.2023");
  for (const char* file : {"r.A.2023/r.A.notes.txt", "r.A.2023/r.A.0000.vtu", "r.A.2023/README"})
    testsupport::WriteText(out / file, "the user's");
  Convert(out, "r.A");
  Convert(out, "r.A");
  {
    CollectionWriter stopped(out, "r.A");
    stopped.Add(OnePoint(), 0, {});
    testsupport::WriteText(out / "r.A.1/r.A.notes.txt", "the user's");
  }
  EXPECT_EQ(Files(out),
            (std::set<std::string>{"r.A.pvd", "r.A.2", "r.A.2/r.A.0000.vtu", "r.A.2023", "r.A.2023/r.A.notes.txt",
                                   "r.A.2023/r.A.0000.vtu", "r.A.2023/README", "r.A.1", "r.A.1/r.A.notes.txt"}));
}

// The members' folder of a collection moved away and linked back: the
// reconversion removes nothing through the link.
TEST(CollectionWriter, LinkedBackMembersStay)
{
  const testsupport::ScratchDir dir;
  const fs::path out = fs::path(dir.Path()) / "out";
  fs::create_directory(out);
  Convert(out, "r.A");
  fs::rename(out / "r.A.1", fs::path(dir.Path()) / "moved");
  fs::create_directory_symlink("../moved", out / "r.A.1");
  Convert(out, "r.A");
  EXPECT_EQ(Files(dir.Path()), (std::set<std::string>{"moved", "moved/r.A.0000.vtu", "out", "out/r.A.pvd", "out/r.A.1",
                                                      "out/r.A.2", "out/r.A.2/r.A.0000.vtu"}));
}

// Of the files the earlier .pvd names, only those of the form this writer
// gives its members ("<stem>.<g>/<stem>.<k>.vtu", regular files, never
// through a linked folder) go, with their folder when that leaves it empty.
TEST(CollectionWriter, RemovesOnlyItsOwnMembers)
{
  const testsupport::ScratchDir dir;
  const fs::path root = dir.Path();
  const fs::path out = root / "out";
  for (const char* folder : {"out/sub", "out/r.A.5", "out/r.A.7", "out/r.A.8", "out/r.A.10", "linked"})
    fs::create_directories(root / folder);
  for (const char* file : {"out/keep.vtu", "out/sub/r.A.0000.vtu", "out/r.A.0000.vtu", "r.A.0000.vtu",
                           "out/r.A.5/r.A.0000.vtu", "linked/r.A.0000.vtu", "victim", "out/r.A.8/r.A.notes.txt",
                           "out/r.A.8/r.A.0000.vtu", "out/r.A.8/r.A.0001.vtu", "out/r.A.10/r.A.0000.vtu"})
    testsupport::WriteText(root / file, "x");
  fs::create_directory_symlink("../linked", out / "r.A.6");
  fs::create_symlink("../../victim", out / "r.A.7/r.A.0000.vtu");
  std::string pvd;
  for (const std::string& file : std::vector<std::string>{
           "keep.vtu", "sub/r.A.0000.vtu", "r.A.0000.vtu", "../r.A.0000.vtu", (out / "r.A.5/r.A.0000.vtu").string(),
           "r.A.6/r.A.0000.vtu", "r.A.7/r.A.0000.vtu", "r.A.8/r.A.notes.txt", "r.A.8/../r.A.8/r.A.0000.vtu",
           "r.A.8/r.A.0001.vtu", "r.A.10/r.A.0000.vtu"})
    pvd += "<DataSet file=\"" + file + "\"/>";
  testsupport::WriteText(out / "r.A.pvd", pvd);
  std::set<std::string> expected = Files(root);
  for (const char* removed : {"out/r.A.8/r.A.0001.vtu", "out/r.A.10", "out/r.A.10/r.A.0000.vtu"})
    expected.erase(removed);
  Convert(out, "r.A");
  expected.insert({"out/r.A.1", "out/r.A.1/r.A.0000.vtu"});
  EXPECT_EQ(Files(root), expected);
  EXPECT_EQ(testsupport::ReadText(root / "victim"), "x");
}

}  // namespace
}  // namespace res2vtk
