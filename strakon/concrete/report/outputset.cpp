#include "strakon/concrete/report/outputset.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "strakon/base/messages.h"

namespace strakon {

namespace {

OutputSet* active = nullptr;

// strakon's exit code of a failed run (ExitWithError).
constexpr int FailedRunExit = 2;

}  // namespace

OutputSet::OutputSet(const std::string& record, const std::vector<std::string>& names) : record_(record)
{
  static const bool registered = std::atexit(AtExit) == 0;
  (void)registered;
  const std::string unusable = FinishRecordedCommit(record_);
  if (!unusable.empty())
    FatalMessage("error: the commit record ", record_, " cannot be used (", unusable,
                 "); the files it names stay as they are: put them in place by hand (it names each output, its new "
                 "file and its earlier one set aside), then remove it\n");
  // The record's own temporary too: a run killed while writing it.
  fluvane::RemoveStaleTemporaries(record_);
  for (const std::string& name : names)
    fluvane::RemoveStaleTemporaries(name);
  active = this;
}

OutputSet::~OutputSet()
{
  if (active == this)
    End();
}

std::FILE* OutputSet::OpenStream(const std::string& name, Kind kind)
{
  if (!active)
    return std::fopen(name.c_str(), "w");
  auto file = std::make_unique<fluvane::OutputFile>();
  std::FILE* stream = file->Open(name) ? file->NewStream() : nullptr;
  Entry entry;
  entry.name = name;
  entry.file = std::move(file);
  entry.kind = kind;
  // A stream that may still be open at the end is flushed then.
  entry.stream = kind == Kind::Stream ? stream : nullptr;
  for (Entry& e : active->entries_) {
    if (e.name == name) {
      e = std::move(entry);
      return stream;
    }
  }
  active->entries_.push_back(std::move(entry));
  return stream;
}

bool OutputSet::CloseStream(std::FILE* stream)
{
  if (active)
    for (Entry& e : active->entries_)
      if (e.stream == stream)
        e.stream = nullptr;
  const bool written = std::fflush(stream) == 0 && !std::ferror(stream);
  return std::fclose(stream) == 0 && written;
}

void OutputSet::MarkFinished(const std::string& name)
{
  if (!active)
    return;
  for (Entry& e : active->entries_)
    if (e.name == name)
      e.finished = true;
}

void OutputSet::WriteFailed(const std::string& name)
{
  Abandon();
  FatalMessage("error: could not write ", name, "\n");
}

void OutputSet::Abandon()
{
  if (!active)
    return;
  active->entries_.clear();
  active = nullptr;
}

void OutputSet::Commit()
{
  const std::string failed = End();
  if (!failed.empty())
    WriteFailed(failed);
}

std::string OutputSet::End()
{
  active = nullptr;
  std::vector<Entry*> kept;
  for (Entry& e : entries_) {
    if (e.kind == Kind::Stream || e.finished) {
      kept.push_back(&e);
    } else {
      e.file->Discard();
    }
  }
  std::string failed;
  for (Entry* e : kept)
    if (failed.empty() && !Seal(*e))
      failed = e->name;
  std::vector<Entry*> renamed;
  for (Entry* e : kept) {
    if (!failed.empty())
      e->file->Discard();
    else if (e->file->WrittenName() != e->name)
      renamed.push_back(e);
    else if (!e->file->Commit())  // written in place: a device, a pipe, a descriptor
      failed = e->name;
  }
  if (failed.empty() && !renamed.empty())
    failed = Replace(renamed);
  entries_.clear();
  return failed;
}

bool OutputSet::Seal(Entry& e)
{
  // A stream still open (its owner closes it) is flushed into the file.
  if (e.stream && (std::fflush(e.stream) != 0 || std::ferror(e.stream)))
    return false;
  if (!e.file->IsOpen())
    return false;
  return e.file->WrittenName() == e.name || e.file->Seal();
}

std::string OutputSet::Replace(const std::vector<Entry*>& sealed)
{
  std::vector<CommitMove> moves;
  for (const Entry* e : sealed) {
    // Nothing to keep at a name that holds nothing, or a folder (which the
    // rename refuses). The aside is a temporary name of the output, so that
    // the sweep of killed runs knows it.
    struct stat st;
    const bool earlier = lstat(e->name.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
    moves.push_back({e->name, e->file->WrittenName(), earlier ? fluvane::TemporaryName(e->name, getpid()) : ""});
  }
  if (!WriteCommitRecord(record_, false, moves)) {
    for (Entry* e : sealed)
      e->file->Discard();
    return record_;
  }
  std::string failed;
  for (std::size_t i = 0; i < moves.size() && failed.empty(); ++i)
    if (!SetAside(moves[i]))
      failed = moves[i].name;
  for (std::size_t i = 0; i < moves.size() && failed.empty(); ++i) {
    moves[i].renamed = sealed[i]->file->Commit();
    if (!moves[i].renamed)
      failed = moves[i].name;
  }
  bool restored = true;
  if (failed.empty()) {
    RemoveAsides(moves);
  } else {
    WriteCommitRecord(record_, true, moves);
    restored = UndoMoves(moves);
    for (Entry* e : sealed)
      e->file->Discard();
  }
  // A record whose earlier files could not all come back stands, for the
  // next run to stop at.
  if (restored)
    RemoveCommitRecord(record_);
  return failed;
}

int OutputSet::EndBeforeExit(int code)
{
  if (!active)
    return code;
  // The streams still hold their last message in their buffers.
  std::fflush(nullptr);
  const std::string failed = active->End();
  if (failed.empty())
    return code;
  std::fprintf(stderr, "error: could not write %s\n", failed.c_str());
  return FailedRunExit;
}

void OutputSet::AtExit()
{
  EndBeforeExit(FailedRunExit);
}

}  // namespace strakon
