// Helpers of the end-to-end tests: a scratch directory per test and process,
// kept after the run for a look at the programs' files, whole files read and
// written (the unit tests' own), and shell commands run there.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "ground/base/affinity.h"
#include "testing/textfile.h"

namespace e2e {

namespace fs = std::filesystem;

using testsupport::ReadText;
using testsupport::WriteText;

// The lines of a text.
inline std::vector<std::string> Lines(const std::string& text)
{
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// A fresh, empty directory group/name_<pid> below the scratch folder.
inline fs::path ScratchDir(const std::string& group, const std::string& name)
{
  const fs::path dir = fs::path(SCRATCH_DIR) / group / (name + "_" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Runs the shell command in dir; gives its exit code, -1 when it did not exit.
inline int RunIn(const fs::path& dir, const std::string& command)
{
  const int status = std::system(("cd '" + dir.string() + "' && " + command).c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Put before a command of RunIn: the command runs as the user nobody, not
// root (as CI runs), so that permissions bind; its folder must be open to
// that user.
inline std::string AsNobody()
{
  return "setpriv --reuid=65534 --regid=65534 --clear-groups ";
}

// The thread counts of a comparison of runs: one, and up to wanted as far as
// the cores of the process's mask allow (the programs run no more threads, and
// say so among their warnings); one alone on a single core.
inline std::vector<int> OneAndSeveralThreads(int wanted)
{
  const int several = std::min(wanted, fluvane::AffinityCores());
  return several > 1 ? std::vector<int>{1, several} : std::vector<int>{1};
}

#ifdef KILLWRITE
// The write hook (tests/killwrite.cpp) preloaded into a run, put before its
// command: a full disk for the files whose paths hold name.
inline std::string FullDisk(const std::string& name)
{
  return std::string("LD_PRELOAD=") + KILLWRITE +
         " ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0 FULL_WRITE_NAME='" + name + "' ";
}

// The same, killing the run once the files whose paths hold name have taken
// that many bytes.
inline std::string KillWrite(const std::string& name, std::size_t after)
{
  return std::string("LD_PRELOAD=") + KILLWRITE +
         " ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0 KILL_WRITE_NAME='" + name +
         "' KILL_WRITE_AFTER=" + std::to_string(after) + " ";
}

// The same, killing the run at its rename of that number, before it is
// made; without hard links (link refused, as on vfat) unless hardLinks.
inline std::string KillAtRename(int rename, bool hardLinks)
{
  return std::string("LD_PRELOAD=") + KILLWRITE +
         " ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0 KILL_AT_RENAME=" + std::to_string(rename) +
         (hardLinks ? " " : " NO_HARD_LINKS=1 ");
}

// The same, killing the run right after its rename of that number is made.
inline std::string KillAfterRename(int rename)
{
  return std::string("LD_PRELOAD=") + KILLWRITE +
         " ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0 KILL_AFTER_RENAME=" + std::to_string(rename) + " ";
}

// The environment that has the write hook log every fsync and rename the
// program makes, in order, into the file log: lines "fsync <path>" and
// "rename <new path>".
inline std::string SyncLog(const fs::path& log)
{
  return std::string("LD_PRELOAD=") + KILLWRITE + " ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0 SYNC_LOG='" +
         log.string() + "' ";
}
#endif

// The temporary files of the output at path that a killed run left:
// ".<name>.<pid>-<tag>.<random>.tmp" beside it.
inline std::vector<fs::path> Temporaries(const fs::path& path)
{
  std::vector<fs::path> found;
  const std::string prefix = "." + path.filename().string() + ".";
  for (const auto& entry : fs::directory_iterator(path.parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(prefix) && name.ends_with(".tmp"))
      found.push_back(entry.path());
  }
  return found;
}

}  // namespace e2e
