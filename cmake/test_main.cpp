// Entry of every test executable. The tests run with a scratch directory of
// their own process as testing::TempDir() and TMPDIR, so parallel test runs and
// builds never share a file; the directory is removed when the tests end.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

// The child that a "threadsafe" death test starts anew keeps its parent's directory.
bool IsDeathTestChild(int argc, char** argv)
{
  const char flag[] = "--gtest_internal_run_death_test";
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], flag, sizeof flag - 1) == 0)
      return true;
  return false;
}

}  // namespace

int main(int argc, char** argv)
{
  std::string scratch;
  if (!IsDeathTestChild(argc, argv)) {
    scratch = testing::TempDir() + "moravel_test_XXXXXX";
    if (mkdtemp(scratch.data()) == nullptr) {
      std::perror(scratch.c_str());
      return 1;
    }
    setenv("TEST_TMPDIR", scratch.c_str(), 1);
    setenv("TMPDIR", scratch.c_str(), 1);
  }
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (!scratch.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
  }
  return result;
}
