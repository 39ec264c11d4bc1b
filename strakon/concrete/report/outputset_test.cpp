#include "strakon/concrete/report/outputset.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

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

// A killed run's commit whose record this run cannot use (here another
// user's): the run stops, naming the record, before anything of the set is
// swept; the earlier files set aside under temporary names and the new
// files are all kept. Without the record, those are swept as the leftovers
// of a killed run, and so is the record's own temporary.
TEST(OutputSet, ARecordItCannotUseStopsTheRunBeforeAnySweep)
{
  if (geteuid() != 0)
    GTEST_SKIP() << "giving the record to another user needs root";
  ScratchDir d;
  const RunFiles run(d);
  const pid_t gone = 999999999;
  std::vector<CommitMove> moves;
  for (const std::string& name : {run.res, run.jpg}) {
    moves.push_back({name, fluvane::TemporaryName(name, gone), fluvane::TemporaryName(name, gone)});
    Write(moves.back().temporary, "new");
    ASSERT_EQ(std::rename(name.c_str(), moves.back().aside.c_str()), 0);  // set aside, no hard links
  }
  ASSERT_TRUE(WriteCommitRecord(run.record, false, moves));
  const std::string recordTemporary = fluvane::TemporaryName(run.record, gone);
  Write(recordTemporary, "strakon output set 2\n");
  ASSERT_EQ(chown(run.record.c_str(), 65534, 65534), 0);
  const int files = Files(d);
  platform::ThrowOnFatal mode;
  testing::internal::CaptureStderr();
  EXPECT_THROW(OutputSet(run.record, {run.res, run.jpg}), platform::FatalExit);
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find("error: the commit record " + run.record + " cannot be used (another user's file)"),
            std::string::npos)
      << told;
  EXPECT_EQ(Files(d), files);
  for (const CommitMove& m : moves)
    EXPECT_EQ(ReadText(m.aside), "earlier") << m.name;

  ASSERT_EQ(chown(run.record.c_str(), 0, 0), 0);
  {
    OutputSet set(run.record, {run.res, run.jpg});
  }
  EXPECT_EQ(ReadText(run.res), "new");
  EXPECT_EQ(ReadText(run.jpg), "new");
  EXPECT_FALSE(fs::exists(run.record));
  EXPECT_FALSE(fs::exists(recordTemporary));
  EXPECT_EQ(Files(d), 3);
}

// A run that ends through exit with its set still active (a fatal end)
// commits it from the exit handler, after the static objects made since it
// was registered are gone: a folder that cannot be synced is still told,
// for a second folder too, through nothing those took with them. Run by the
// folder's owner in folders it may write but not read, so that the sync is
// refused.
TEST(OutputSet, ACommitAtExitUsesNothingStaticDestructionEnded)
{
  ScratchDir d;
  for (const std::string folder : {"one", "two"}) {
    fs::create_directory(d / folder);
    Write(d / (folder + "/m.res"), "earlier");
  }
  const int code = testsupport::RunAsOwner(d.Path(), [] {
    if (chmod("one", 0300) != 0 || chmod("two", 0300) != 0)
      return false;
    {
      OutputSet first("one/set.commit", {"one/m.res"});
      Put("one/m.res", OutputSet::Kind::Stream, "first");
      first.Commit();  // tells "one" unsynced
    }
    // Made after the handler was registered, and never destroyed: exit
    // leaves the frames of the functions it is called from.
    OutputSet second("two/set.commit", {"two/m.res"});
    Put("two/m.res", OutputSet::Kind::Stream, "second");
    std::exit(0);  // as a fatal end: the set is put in place by the exit handler
  });
  EXPECT_EQ(code, 0);
  ASSERT_EQ(chmod((d / "one").c_str(), 0700), 0);
  ASSERT_EQ(chmod((d / "two").c_str(), 0700), 0);
  EXPECT_EQ(ReadText(d / "one/m.res"), "first");
  EXPECT_EQ(ReadText(d / "two/m.res"), "second");
}

}  // namespace
}  // namespace strakon
