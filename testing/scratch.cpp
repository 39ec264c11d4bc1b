/*
 * Builds scratch paths from the running test's name and ties directories to object lifetimes.
 */
#include "testing/scratch.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <system_error>

namespace testsupport {

std::string ScratchName(const std::string& stem)
{
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info ? std::string(info->test_suite_name()) + "_" + info->name() + "_" + stem : stem;
  // Names of parameterised tests contain slashes, which would otherwise point into directories
  // that do not exist.
  for (char& c : name)
    if (c == '/')
      c = '_';
  return ::testing::TempDir() + name;
}

ScratchDir::ScratchDir(const std::string& stem) : path_(ScratchName(stem) + "_XXXXXX")
{
  // mkdtemp replaces the six X in place, so path_ then holds the real name.
  if (mkdtemp(path_.data()) == nullptr)
    ADD_FAILURE() << "cannot make the scratch directory " << path_;
}

ScratchDir::~ScratchDir()
{
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

InScratchDir::InScratchDir(const std::string& stem) : before_(std::filesystem::current_path()), dir_(stem)
{
  std::filesystem::current_path(dir_.Path());
}

InScratchDir::~InScratchDir()
{
  // This body runs before dir_ is destroyed, so the directory is left before it is removed.
  std::error_code ignored;
  std::filesystem::current_path(before_, ignored);
}

}  // namespace testsupport
