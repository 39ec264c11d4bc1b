#include "strakon/concrete/report/outputset.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <utility>
#include <fstream>

#include "ground/base/outputfile.h"
#include "platform/fatal/fatal.h"
#include "strakon/concrete/report/report_testing.h"
#include "testing/owner.h"

namespace strakon {
namespace {

namespace fs = std::filesystem;

void Write(const std::string& path, const std::string& text)
{
  std::ofstream(path, std::ios::binary) << text;
}

// Writes text as the file of that name in the active set (or in place).
void Put(const std::string& name, OutputSet::Kind kind, const std::string& text)
{
  std::FILE* f = OutputSet::OpenStream(name, kind);
  ASSERT_NE(f, nullptr) << name;
  std::fputs(text.c_str(), f);
  EXPECT_TRUE(OutputSet::CloseStream(f)) << name;
}

// The files in the directory: the set's final names once no temporary
// file is left.
int Files(const ScratchDir& d)
{
  return static_cast<int>(std::distance(fs::directory_iterator(d.Path()), fs::directory_iterator()));
}

// The set's files as a run writes them: a stream, a finished image and a
// drawing still open; earlier files under the final names.
struct RunFiles {
  explicit RunFiles(const ScratchDir& d)
      : res(d / "m.res"), jpg(d / "a.jpg"), dxf(d / "m.dxf"), record(d / "set.commit")
  {
    for (const std::string& name : {res, jpg, dxf})
      Write(name, "earlier");
  }
  void WriteAll() const
  {
    Put(res, OutputSet::Kind::Stream, "results");
    Put(jpg, OutputSet::Kind::Closed, "image");
    OutputSet::MarkFinished(jpg);
    Put(dxf, OutputSet::Kind::Closed, "drawing");
  }
  std::string res, jpg, dxf, record;
};

TEST(OutputSet, FilesAreRenamedTogetherAtTheEnd)
{
  ScratchDir d;
  const RunFiles run(d);
  const std::string killed = fluvane::TemporaryName(d / "m.res", 999999999);  // left by a run that is gone
  Write(killed, "killed");
  OutputSet set(run.record, {run.res});
  EXPECT_FALSE(fs::exists(killed));
  run.WriteAll();
  OutputSet::MarkFinished(run.dxf);
  for (const std::string& name : {run.res, run.jpg, run.dxf})
    EXPECT_EQ(ReadText(name), "earlier") << name;
  set.Commit();
  EXPECT_EQ(ReadText(run.res), "results");
  EXPECT_EQ(ReadText(run.jpg), "image");
  EXPECT_EQ(ReadText(run.dxf), "drawing");
  EXPECT_EQ(Files(d), 3);                             // the earlier files set aside and the record are gone
  Put(d / "x", OutputSet::Kind::Stream, "in place");  // no set active any more
  EXPECT_EQ(ReadText(d / "x"), "in place");
}

// A final name that the rename cannot take (a folder) at the normal end or
// at a fatal one: the files already renamed give way to the earlier ones,
// each as it was (a link stays the link), one the earlier run did not have
// is removed, and no temporary file is left.
TEST(OutputSet, AFailedRenameRestoresEveryEarlierFile)
{
  for (const bool fatal : {false, true}) {
    ScratchDir d;
    const RunFiles run(d);
    Write(d / "victim", "victim");
    fs::remove(run.res);
    fs::create_symlink(d / "victim", run.res);
    const std::string added = d / "b.jpg", folder = d / "c.jpg";
    fs::create_directory(folder);
    platform::ThrowOnFatal mode;
    {
      OutputSet set(run.record, {run.res});
      run.WriteAll();
      OutputSet::MarkFinished(run.dxf);
      for (const std::string& name : {added, folder}) {
        Put(name, OutputSet::Kind::Closed, "image");
        OutputSet::MarkFinished(name);
      }
      if (!fatal) {
        EXPECT_THROW(set.Commit(), platform::FatalExit);
      }
    }
    EXPECT_TRUE(fs::is_symlink(run.res)) << fatal;
    EXPECT_EQ(ReadText(run.res), "victim") << fatal;
    EXPECT_EQ(ReadText(run.jpg), "earlier") << fatal;
    EXPECT_EQ(ReadText(run.dxf), "earlier") << fatal;
    EXPECT_FALSE(fs::exists(added)) << fatal;
    EXPECT_TRUE(fs::is_directory(folder)) << fatal;
    EXPECT_EQ(Files(d), 5) << fatal;
  }
}

TEST(OutputSet, AFatalEndKeepsTheMessagesAndDropsWhatIsUnfinished)
{
  ScratchDir d;
  const RunFiles run(d);
  {
    OutputSet set(run.record, {});
    run.WriteAll();
  }
  EXPECT_EQ(ReadText(run.res), "results");
  EXPECT_EQ(ReadText(run.jpg), "image");
  EXPECT_EQ(ReadText(run.dxf), "earlier");
  EXPECT_EQ(Files(d), 3);
}

TEST(OutputSet, AFailedWriteRemovesTheSet)
{
  ScratchDir d;
  const RunFiles run(d);
  platform::ThrowOnFatal mode;
  OutputSet set(run.record, {});
  run.WriteAll();
  EXPECT_THROW(OutputSet::WriteFailed(run.jpg), platform::FatalExit);
  for (const std::string& name : {run.res, run.jpg, run.dxf})
    EXPECT_EQ(ReadText(name), "earlier") << name;
  EXPECT_EQ(Files(d), 3);
}

// A link planted at a final name is replaced, its target untouched.
TEST(OutputSet, APlantedLinkIsReplaced)
{
  ScratchDir d;
  const RunFiles run(d);
  Write(d / "victim", "victim");
  fs::remove(run.res);
  fs::create_symlink(d / "victim", run.res);
  OutputSet set(run.record, {run.res});
  run.WriteAll();
  set.Commit();
  EXPECT_EQ(ReadText(d / "victim"), "victim");
  EXPECT_FALSE(fs::is_symlink(run.res));
  EXPECT_EQ(ReadText(run.res), "results");
}

// A folder its owner may write but not read (0300): the renames put the set
// in place and the refused sync of the folder is only told; the earlier
// files set aside and the record are gone. Run by the folder's owner, another
// user than root (as CI runs), so that the permission binds.
TEST(OutputSet, AFolderThatCannotBeReadTakesTheWholeSet)
{
  ScratchDir d;
  const RunFiles run(d);
  const int code = testsupport::RunAsOwner(d.Path(), [] {
    const bool closed = chmod(".", 0300) == 0;
    {
      OutputSet set("set.commit", {"m.res"});
      for (const auto& [name, kind] :
           {std::pair{"m.res", OutputSet::Kind::Stream}, std::pair{"a.jpg", OutputSet::Kind::Closed},
            std::pair{"m.dxf", OutputSet::Kind::Closed}}) {
        std::FILE* f = OutputSet::OpenStream(name, kind);
        std::fputs((std::string("new ") + name).c_str(), f);
        OutputSet::CloseStream(f);
        OutputSet::MarkFinished(name);
      }
      set.Commit();
    }
    return chmod(".", 0700) == 0 && closed;
  });
  EXPECT_EQ(code, 0);
  for (const std::string name : {"m.res", "a.jpg", "m.dxf"})
    EXPECT_EQ(ReadText(d / name), "new " + name);
  EXPECT_EQ(Files(d), 3);
}

}  // namespace
}  // namespace strakon
