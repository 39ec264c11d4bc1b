#include "strakon/concrete/report/outputset.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "ground/base/outputfile.h"
#include "strakon/base/messages.h"

namespace strakon {

namespace {

OutputSet* active = nullptr;

std::string TemporaryName(const std::string& name)
{
  struct stat st;
  if (stat(name.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
    return name;
  return name + ".tmp";
}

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
  const std::string temporary = TemporaryName(name);
  for (Entry& e : active->entries_) {
    if (e.name == name) {
      e = {name, temporary, kind, false};
      return temporary;
    }
  }
  active->entries_.push_back({name, temporary, kind, false});
  return temporary;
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
    if (e.temporary == e.name)
      continue;
    const bool keep = e.kind == Kind::Stream || e.finished;
    if (!keep || !failed.empty())
      std::remove(e.temporary.c_str());
    else if (std::rename(e.temporary.c_str(), e.name.c_str()) != 0)
      failed = e.name;
  }
  entries_.clear();
  return failed;
}

void OutputSet::Discard()
{
  for (const Entry& e : entries_)
    if (e.temporary != e.name)
      std::remove(e.temporary.c_str());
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
