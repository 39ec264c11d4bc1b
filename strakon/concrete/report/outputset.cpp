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

OutputSet::OutputSet(const std::vector<std::string>& names)
{
  static const bool registered = std::atexit(AtExit) == 0;
  (void)registered;
  for (const std::string& name : names)
    fluvane::RemoveStaleTemporaries(name);
  active = this;
}

OutputSet::~OutputSet()
{
  if (active == this)
    End();
}

std::string OutputSet::Join(const std::string& name, Kind kind)
{
  if (!active)
    return name;
  auto file = std::make_unique<fluvane::OutputFile>();
  const std::string path = file->Open(name) ? file->OpenPath() : "";
  Entry entry;
  entry.name = name;
  entry.file = std::move(file);
  entry.kind = kind;
  for (Entry& e : active->entries_) {
    if (e.name == name) {
      e = std::move(entry);
      return path;
    }
  }
  active->entries_.push_back(std::move(entry));
  return path;
}

std::FILE* OutputSet::OpenStream(const std::string& name)
{
  const std::string path = Join(name, Kind::Stream);
  std::FILE* stream = path.empty() ? nullptr : std::fopen(path.c_str(), "w");
  if (active)
    for (Entry& e : active->entries_)
      if (e.name == name)
        e.stream = stream;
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
    if (e.kind == Kind::Stream || e.finished)
      kept.push_back(&e);
    else
      e.file->Discard();
  }
  std::string failed;
  for (Entry* e : kept) {
    if (!Ready(*e)) {
      failed = e->name;
      break;
    }
  }
  for (std::size_t i = 0; i < kept.size() && failed.empty(); ++i) {
    Entry& e = *kept[i];
    const bool inPlace = e.file->WrittenName() == e.name;
    if (!e.file->Commit())
      failed = e.name;
    e.renamed = failed.empty() && !inPlace;
  }
  if (!failed.empty())
    Restore(kept);
  else
    for (const Entry* e : kept)
      if (!e->aside.empty())
        unlink(e->aside.c_str());
  entries_.clear();
  return failed;
}

bool OutputSet::Ready(Entry& e)
{
  if (!e.file->IsOpen())
    return false;
  if (e.stream && (std::fflush(e.stream) != 0 || std::ferror(e.stream)))
    return false;
  return SetAside(e);
}

bool OutputSet::SetAside(Entry& e)
{
  // Nothing to keep for a file written in place, at a name that holds
  // nothing, or at a folder (which the rename refuses).
  struct stat st;
  if (e.file->WrittenName() == e.name)
    return true;
  if (lstat(e.name.c_str(), &st) != 0)
    return errno == ENOENT;
  if (S_ISDIR(st.st_mode))
    return true;
  // A temporary name an output file would write under, so that the sweep of
  // killed runs knows it.
  e.aside = fluvane::TemporaryName(e.name, getpid());
  if (link(e.name.c_str(), e.aside.c_str()) == 0)
    return true;
  // A file system without hard links: the earlier file itself moves aside
  // (never over a file that took the name meanwhile).
  e.vacated = errno != EEXIST && std::rename(e.name.c_str(), e.aside.c_str()) == 0;
  if (!e.vacated)
    e.aside.clear();
  return e.vacated;
}

void OutputSet::Restore(std::vector<Entry*>& entries)
{
  for (Entry* e : entries) {
    if (!e->aside.empty() && (e->renamed || e->vacated))
      std::rename(e->aside.c_str(), e->name.c_str());
    else if (!e->aside.empty())
      unlink(e->aside.c_str());
    else if (e->renamed)
      unlink(e->name.c_str());  // the earlier run had none
  }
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
