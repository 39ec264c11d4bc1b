#include "strakon/concrete/report/commitrecord.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "ground/base/outputfile.h"
#include "strakon/concrete/report/report_testing.h"

namespace strakon {
namespace {

namespace fs = std::filesystem;

void Write(const std::string& path, const std::string& text)
{
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> Entries(const ScratchDir& d)
{
  std::vector<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(d.Path()))
    names.push_back(fs::relative(entry.path(), d.Path()).string());
  std::sort(names.begin(), names.end());
  return names;
}

// A set of three outputs, two with earlier files and one new (in a
// subfolder, as the images are), its new files written under temporary
// names of a run that is gone, and every step of its commit in order.
struct Commit {
  explicit Commit(const ScratchDir& d) : record(d / "set.commit")
  {
    fs::create_directory(d / "timages");
    for (const std::string name : {"m.res", "m.html", "timages/a.jpg"}) {
      const std::string path = d / name;
      const bool earlier = name != "timages/a.jpg";
      if (earlier)
        Write(path, "earlier " + name);
      moves.push_back(
          {path, fluvane::TemporaryName(path, kGone), earlier ? fluvane::TemporaryName(path, kGone) : std::string()});
      Write(moves.back().temporary, "new " + name);
    }
  }

  // The steps of the commit: the record, each earlier file set aside (a
  // hard link, or a rename where there are none), each rename, the asides
  // removed, the record removed.
  std::vector<std::function<void()>> Steps(bool hardLinks)
  {
    std::vector<std::function<void()>> steps{[this] { ASSERT_TRUE(WriteCommitRecord(record, false, moves)); }};
    for (const CommitMove& m : moves)
      if (!m.aside.empty())
        steps.push_back([m, hardLinks] {
          ASSERT_EQ(hardLinks ? link(m.name.c_str(), m.aside.c_str()) : std::rename(m.name.c_str(), m.aside.c_str()),
                    0);
        });
    for (const CommitMove& m : moves)
      steps.push_back([m] { ASSERT_EQ(std::rename(m.temporary.c_str(), m.name.c_str()), 0); });
    steps.push_back([this] { RemoveAsides(moves); });
    steps.push_back([this] { RemoveCommitRecord(record); });
    return steps;
  }

  // "earlier" or "new" when every output holds that set's file and nothing
  // else is left beside them, else a description of what is there.
  std::string Outcome(const ScratchDir& d) const
  {
    const std::vector<std::string> names = Entries(d);
    const std::vector<std::string> whole{"m.html", "m.res", "timages", "timages/a.jpg"};
    const std::vector<std::string> earlierSet{"m.html", "m.res", "timages"};
    if (names == earlierSet && ReadText(d / "m.res") == "earlier m.res" && ReadText(d / "m.html") == "earlier m.html")
      return "earlier";
    bool allNew = names == whole;
    for (const CommitMove& m : moves)
      allNew = allNew && ReadText(m.name).starts_with("new ");
    if (allNew)
      return "new";
    std::string mixed;
    for (const std::string& name : names)
      mixed += name + (fs::is_regular_file(d / name) ? "=" + ReadText(d / name) : "") + "; ";
    return mixed;
  }

  static constexpr pid_t kGone = 999999999;
  std::string record;
  std::vector<CommitMove> moves;
};

// A commit stopped after each of its steps (a run killed there), with and
// without hard links: the next run, finishing the recorded commit and then
// sweeping the temporaries of runs that are gone, starts from one whole set.
// Stopped before its record, the set is the earlier one; after it, the new.
TEST(CommitRecord, AKillAtAnyStepLeavesOneWholeSet)
{
  for (const bool hardLinks : {true, false}) {
    const std::size_t count = [] {
      ScratchDir d;
      return Commit(d).Steps(true).size();
    }();
    for (std::size_t stop = 0; stop <= count; ++stop) {
      ScratchDir d;
      Commit commit(d);
      const auto steps = commit.Steps(hardLinks);
      for (std::size_t i = 0; i < stop; ++i)
        steps[i]();
      FinishRecordedCommit(commit.record);
      for (const std::string folder : {"", "timages"})
        fluvane::RemoveStaleTemporariesIn(d / folder);
      EXPECT_EQ(commit.Outcome(d), stop == 0 ? "earlier" : "new")
          << "stopped after " << stop << " steps, " << (hardLinks ? "links" : "no links");
    }
  }
}

// A rename the recovery cannot make (a folder took a name): the commit is
// undone, every earlier file back; so is a record already marked undone,
// whatever part of its undoing was done.
TEST(CommitRecord, ACommitThatCannotFinishIsUndone)
{
  for (const bool hardLinks : {true, false}) {
    for (std::size_t undone = 0; undone <= 3; ++undone) {
      ScratchDir d;
      Commit commit(d);
      const auto steps = commit.Steps(hardLinks);
      for (std::size_t i = 0; i < 4; ++i)  // the record, both asides, the first rename
        steps[i]();
      commit.moves[0].renamed = true;
      std::vector<CommitMove> done(commit.moves.begin(), commit.moves.begin() + static_cast<long>(undone));
      if (undone > 0) {
        ASSERT_TRUE(WriteCommitRecord(commit.record, true, commit.moves));
        UndoMoves(done);
      } else {
        fs::create_directory(commit.moves[2].name);  // a folder took the new image's name
      }
      FinishRecordedCommit(commit.record);
      if (undone == 0) {
        EXPECT_TRUE(fs::is_directory(commit.moves[2].name));
        fs::remove(commit.moves[2].name);
      }
      for (const std::string folder : {"", "timages"})
        fluvane::RemoveStaleTemporariesIn(d / folder);
      EXPECT_EQ(commit.Outcome(d), "earlier") << undone << " undone, " << (hardLinks ? "links" : "no links");
    }
  }
}

// A record the run cannot use stands, and so does every file it names, with
// the reason: it names anything but outputs in its folder and their
// temporaries, is of another version (the first had no version line),
// another user's, a link, or no file at all.
TEST(CommitRecord, ARecordThatCannotBeUsedMovesNothing)
{
  const struct {
    const char* reason;
    void (*plant)(const ScratchDir& d, Commit& commit);
  } table[] = {
      {"it names files of another folder",
       [](const ScratchDir& d, Commit& commit) {
         Write(d / "outside", "kept");
         commit.moves[0].name = "../outside";
         Write(commit.record, "strakon output set 2\ncommit\n../outside" + std::string(1, '\0') +
                                  commit.moves[0].temporary.substr(d.Path().size() + 1) + std::string(2, '\0'));
       }},
      {"written by another version of strakon",
       [](const ScratchDir&, Commit& commit) {
         ASSERT_TRUE(WriteCommitRecord(commit.record, false, commit.moves));
         std::string text = ReadText(commit.record);
         Write(commit.record, "strakon output set\n" + text.substr(text.find('\n') + 1));
       }},
      {"another user's file",
       [](const ScratchDir&, Commit& commit) {
         ASSERT_TRUE(WriteCommitRecord(commit.record, false, commit.moves));
         ASSERT_EQ(chown(commit.record.c_str(), 65534, 65534), 0);
       }},
      {"a link",
       [](const ScratchDir& d, Commit& commit) {
         ASSERT_TRUE(WriteCommitRecord(d / "elsewhere", false, commit.moves));
         fs::create_symlink("elsewhere", commit.record);
       }},
      {"not a regular file", [](const ScratchDir&, Commit& commit) { fs::create_directory(commit.record); }},
  };
  for (const auto& c : table) {
    if (std::string(c.reason) == "another user's file" && geteuid() != 0)
      continue;
    ScratchDir d;
    Commit commit(d);
    c.plant(d, commit);
    const std::vector<std::string> before = Entries(d);
    EXPECT_EQ(FinishRecordedCommit(commit.record), c.reason);
    EXPECT_EQ(Entries(d), before) << c.reason;
    EXPECT_EQ(ReadText(d / "m.res"), "earlier m.res") << c.reason;
  }
  // No record: nothing to do, nothing to tell.
  ScratchDir d;
  EXPECT_EQ(FinishRecordedCommit(d / "set.commit"), "");
}

// The record names only what it can read back: a name outside its folder
// is refused before anything is moved.
TEST(CommitRecord, NoRecordOfANameOutsideItsFolder)
{
  ScratchDir d;
  Commit commit(d);
  fs::create_directory(d / "sub");
  EXPECT_FALSE(WriteCommitRecord(d / "sub/set.commit", false, commit.moves));
  EXPECT_EQ(errno, EXDEV);
  EXPECT_FALSE(fs::exists(d / "sub/set.commit"));
}

}  // namespace
}  // namespace strakon
