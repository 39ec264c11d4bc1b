#pragma once

// Scratch files and directories of a unit test. Each test process has a
// scratch directory of its own (testing::TempDir(), made by the test main and
// removed when the tests end); the names here add the running test's name,
// so tests of one process never share a file.
#include <filesystem>
#include <string>

namespace testsupport {

// A path in the scratch directory, unique to the running test and the stem.
std::string ScratchName(const std::string& stem);

// A fresh, empty directory named after the running test, removed with its
// contents when it goes.
class ScratchDir {
 public:
  explicit ScratchDir(const std::string& stem = "dir");
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// A ScratchDir that is the working directory for its lifetime; the one
// before is restored.
class InScratchDir {
 public:
  explicit InScratchDir(const std::string& stem = "cwd");
  ~InScratchDir();
  InScratchDir(const InScratchDir&) = delete;
  InScratchDir& operator=(const InScratchDir&) = delete;

  const std::string& Path() const { return dir_.Path(); }

 private:
  std::filesystem::path before_;
  ScratchDir dir_;
};

}  // namespace testsupport
