#include "strakon/concrete/report/outputset.h"

#include <cstdio>
#include <cstdlib>

#include "strakon/base/messages.h"

namespace strakon {

namespace {

OutputSet* active = nullptr;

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
  Entry entry{name, std::move(file), kind, false};
  for (Entry& e : active->entries_) {
    if (e.name == name) {
      e = std::move(entry);
      return path;
    }
  }
  active->entries_.push_back(std::move(entry));
  return path;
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
  if (active) {
    active->Discard();
    active = nullptr;
  }
  FatalMessage("error: could not write ", name, "\n");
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
  std::string failed;
  for (const Entry& e : entries_) {
    const bool keep = e.kind == Kind::Stream || e.finished;
    if (!keep || !failed.empty())
      e.file->Discard();
    else if (!e.file->Commit())
      failed = e.name;
  }
  entries_.clear();
  return failed;
}

void OutputSet::Discard()
{
  entries_.clear();
}

void OutputSet::AtExit()
{
  if (!active)
    return;
  // The streams still hold their last message in their buffers.
  std::fflush(nullptr);
  const std::string failed = active->End();
  if (!failed.empty())
    std::fprintf(stderr, "error: could not write %s\n", failed.c_str());
}

}  // namespace strakon
