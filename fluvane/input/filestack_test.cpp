/*
 * Tests the file stack through small scratch files: a test writes bytes, pushes the file, reads
 * the top stream and compares the text. They check that an include resumes the file below, that
 * CR-LF becomes LF wherever the pair falls against the read size, and that unusable files end in
 * the expected fatal report.
 */
#include "fluvane/input/filestack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <random>
#include <string>

#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

using test::ScratchName;

std::string ReadAll(std::istream& in)
{
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// std::getline strips the LF alone, so a CR left in by the stream would stay at the end of the
// result and fail the comparison.
std::string Line(std::istream& in)
{
  std::string line;
  std::getline(in, line);
  return line;
}

TEST(FileStack, IncludesReturnToTheFileBelow)
{
  const std::string data = testsupport::WriteText(ScratchName("data.dat"), "Problem;\r\nInclude inc;\r\nEnd;\r\n");
  const std::string inc = testsupport::WriteText(ScratchName("inc.dat"), "Nodes 1 2\r\n3 4;\n");
  FileStack files;
  files.Push(data);
  EXPECT_EQ(files.Depth(), 1);
  EXPECT_EQ(Line(files.Stream()), "Problem;");
  EXPECT_EQ(Line(files.Stream()), "Include inc;");
  files.Push(inc);
  EXPECT_EQ(files.Name(), inc);
  // Reads the included file to its end. After Pop the data file must carry on at "End;", just
  // behind the two lines already taken.
  EXPECT_EQ(ReadAll(files.Stream()), "Nodes 1 2\n3 4;\n");
  files.Pop();
  EXPECT_EQ(files.Name(), data);
  EXPECT_EQ(ReadAll(files.Stream()), "End;\n");
  files.Clear();
  EXPECT_EQ(files.Depth(), 0);
}

TEST(FileStack, BackslashSeparatesDirectories)
{
  const std::string dir = ScratchName("dir");
  std::filesystem::create_directories(dir);
  testsupport::WriteText(dir + "/inc.dat", "x\r\n");
  FileStack files;
  files.Push(dir + "\\inc.dat");
  EXPECT_EQ(files.Name(), dir + "\\inc.dat");  // kept as given
  EXPECT_EQ(ReadAll(files.Stream()), "x\n");
}

// Only a CR directly before an LF goes, also across the filter's 64 KiB reads.
TEST(FileStack, LineEndsAcrossBufferRefills)
{
  // One byte short of 65536, so a CR appended to the block is the last byte of the first read and
  // its LF the first byte of the second.
  const std::string block(65535, 'x');
  const struct {
    std::string bytes, text;
  } cases[] = {
      {"a\rb\r\n\r\r\n", "a\rb\n\r\n"}, {"end\r", "end\r"}, {"", ""},
      {block + "\r\ny", block + "\ny"},  // CR last of the first read
      {block + "\rz", block + "\rz"},    // lone CR last of the first read
      {block + "x\r\n", block + "x\n"},  // CR first of the second read
      {block + "\r", block + "\r"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string path = testsupport::WriteText(ScratchName("case" + std::to_string(n++)), c.bytes);
    FileStack files;
    files.Push(path);
    // n was already raised when the path was built, so the first entry is reported as case 1.
    EXPECT_EQ(ReadAll(files.Stream()), c.text) << "case " << n;
  }
}

// Random CR/LF mixes around the read size against a plain reference filter.
TEST(FileStack, RandomLineEndsMatchAReferenceFilter)
{
  // The fixed seed gives the same byte mixes on every run, so a failing trial can be repeated.
  std::mt19937 gen(17);
  const char alphabet[] = {'\r', '\n', 'a'};
  for (int trial = 0; trial < 12; ++trial) {
    // Sizes run from 65530 to 65545, plus 0, 65536 or 131072, so the data ends just before, on or
    // after the first, second or third read boundary.
    const size_t size = 65530 + gen() % 16 + (trial % 3) * 65536;
    std::string bytes(size, 'a');
    for (char& c : bytes)
      c = alphabet[gen() % 3];
    std::string expected;
    for (size_t k = 0; k < size; ++k) {
      // A CR as the last byte has no LF after it and is kept.
      if (!(bytes[k] == '\r' && k + 1 < size && bytes[k + 1] == '\n'))
        expected += bytes[k];
    }
    FileStack files;
    files.Push(testsupport::WriteText(ScratchName("mix" + std::to_string(trial)), bytes));
    ASSERT_EQ(ReadAll(files.Stream()), expected) << "trial " << trial;
  }
}

TEST(FileStack, PutBackAndNumbersAfterARefill)
{
  // The blanks fill the first read exactly, so '1' is the first byte after the refill and putback
  // has to work there.
  const std::string path =
      testsupport::WriteText(ScratchName("numbers.dat"), std::string(65536, ' ') + "1.5\r\n-2.25e3 : 7\r\n");
  FileStack files;
  files.Push(path);
  std::istream& in = files.Stream();
  char c = 0;
  while (in.get(c) && c == ' ') {
  }
  EXPECT_EQ(c, '1');
  in.putback(c);
  double a = 0;
  double b = 0;
  in >> a >> b;
  EXPECT_EQ(a, 1.5);
  EXPECT_EQ(b, -2250.0);
  EXPECT_EQ(ReadAll(in), " : 7\n");
}

TEST(FileStack, FatalReports)
{
  const std::string missing = ScratchName("none") + "\\x.dat";
  EXPECT_FATAL(FileStack().Push(missing), 1, test::FatalReport("Cannot find input file \"" + missing + "\""));
  // A directory exists, so it gets the "Cannot open" report, not the "Cannot find" one.
  const std::string dir = ScratchName("adir");
  std::filesystem::create_directories(dir);
  EXPECT_FATAL(FileStack().Push(dir), 1, test::FatalReport("Cannot open input file \"" + dir + "\""));
  // A device would be read for ever.
  EXPECT_FATAL(FileStack().Push("/dev/zero"), 1, test::FatalReport("Input file \"/dev/zero\" is not a regular file"));
  const std::string data = testsupport::WriteText(ScratchName("data.dat"), "Problem;\n");
  // Pop on the last file is fatal and names that file, since there is none below to return to.
  EXPECT_FATAL(
      {
        FileStack files;
        files.Push(data);
        files.Pop();
      },
      1, test::FatalReport("Unexpected end of file " + data + " found"));
}

}  // namespace
}  // namespace fluvane
