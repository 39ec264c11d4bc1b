/*
 * Runs the three writers through the same calls and compares the resulting files byte for byte,
 * decompressing the gzip forms first. Tests loop over kForms, where each entry makes a fresh
 * writer, and write to scratch files they remove afterwards. Failure tests use a closed writer, a
 * missing directory and the device /dev/full. Since the close status is static and shared by all
 * writers, tests that provoke failures reset it at their end.
 */
#include "postfile/postfile.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "postfile/binaryreader.h"
#include "postfile/postfileascii.h"
#include "postfile/postfileasciiz.h"
#include "postfile/postfilebinary.h"
#include "postfile/postfile_testing.h"

namespace postfile {
namespace {

using test::Bytes;
using test::ReadText;
using test::ScratchName;

struct Form {
  const char* name;
  std::unique_ptr<PostFile> (*make)();
  bool compressed;
};

// Lambdas without captures convert to the plain function pointer in Form.
const Form kForms[] = {
    {"ascii", [] { return std::unique_ptr<PostFile>(new PostFileAscii); }, false},
    {"asciiz", [] { return std::unique_ptr<PostFile>(new PostFileAsciiZ); }, true},
    {"binary", [] { return std::unique_ptr<PostFile>(new PostFileBinary); }, true},
};

// The file's bytes, decompressed for the gzip forms.
std::string Content(const std::string& path, bool compressed)
{
  if (!compressed)
    return ReadText(path);
  bool complete = false;
  std::string bytes = ReadGzipFile(path, complete);
  // A stream without its proper end would fail here even if the bytes read so far matched.
  EXPECT_TRUE(complete);
  return bytes;
}

// Two Gauss points per element, two values per point, elements 7 and 8
// with the values 1 to 8 in order.
void WriteTwoPointRows(PostFile& file)
{
  const double values[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  // Each call passes one Gauss point; the second row of an element repeats its number so the
  // writer can leave it out.
  EXPECT_EQ(file.WriteValues(7, 2, values), 0);
  EXPECT_EQ(file.WriteValues(7, 2, values + 2), 0);
  EXPECT_EQ(file.WriteValues(8, 2, values + 4), 0);
  EXPECT_EQ(file.WriteValues(8, 2, values + 6), 0);
  EXPECT_EQ(file.EndValues(), 0);
}

TEST(PostFile, TwoPointsPerElementRowsInEveryForm)
{
  // The second row of an element starts with a blank where the number would be, as in " 3 4" after
  // "7 1 2".
  const std::string text = "7 1 2\n 3 4\n8 5 6\n 7 8\nEnd Values\n";
  Bytes binary;
  binary.Int(2333).Int(7).Float(1).Float(2).Float(3).Float(4);
  // In the binary stream -1 stands where the next element number would, followed by the closing
  // string with its length.
  binary.Int(8).Float(5).Float(6).Float(7).Float(8).Int(-1).Str("End Values");
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    const std::string path = ScratchName(form.name);
    {
      auto file = form.make();
      ASSERT_EQ(file->Open(path.c_str()), 0);
      WriteTwoPointRows(*file);
      EXPECT_EQ(file->GiveLastEntity(), 8);
      EXPECT_EQ(file->Close(), 0);
    }
    // A new writer is made only to ask for its form, as the one that wrote the file is gone by
    // now.
    EXPECT_EQ(Content(path, form.compressed), form.make()->IsBinary() ? binary.data : text);
    std::remove(path.c_str());
  }
}

// Value rows read as printf's %g writes them: rounding at the sixth digit,
// the switch to the exponent form at 1e-5 and 1e6, signed zero, extremes
// and non-finite values.
TEST(PostFile, TextValuesReadAsPrintfG)
{
  // At six digits 999999.5 rounds up to 1e+06 while 999999.4 stays 999999, and 9.9999995e-5 rounds
  // to 0.0001, leaving the exponent form.
  const double values[] = {
      0.0,        -0.0, 1e-5,      9.9999995e-5, 0.000123456549,         999999.5, 999999.4,  123456.5,    2.5,
      -1.0 / 3.0, 1e15, -2.5e-300, 4.9e-324,     1.7976931348623157e308, HUGE_VAL, -HUGE_VAL, std::nan("")};
  const int count = static_cast<int>(std::size(values));
  // The whole array is one row, so the entity number 12 appears once, at its head.
  std::string expected = "12";
  char number[32];
  for (double v : values) {
    std::snprintf(number, sizeof number, " %g", v);
    expected += number;
  }
  expected += "\nEnd Values\n";
  const std::string path = ScratchName("values");
  {
    PostFileAscii file;
    ASSERT_EQ(file.Open(path.c_str()), 0);
    EXPECT_EQ(file.WriteValues(12, count, values), 0);
    EXPECT_EQ(file.EndValues(), 0);
    EXPECT_EQ(file.Close(), 0);
  }
  EXPECT_EQ(ReadText(path), expected);
  std::remove(path.c_str());
}

TEST(PostFile, CompressedFormsUseLevelOne)
{
  for (const Form& form : kForms) {
    if (!form.compressed)
      continue;
    SCOPED_TRACE(form.name);
    const std::string path = ScratchName(form.name);
    {
      // Close is not called here; the writer's destructor closes the file at the end of the block,
      // before its bytes are read.
      auto file = form.make();
      ASSERT_EQ(file->Open(path.c_str()), 0);
      EXPECT_EQ(file->WriteString("x"), 0);
    }
    const std::string bytes = ReadText(path);
    // A gzip header has ten bytes, so the indexes below are in range.
    ASSERT_GE(bytes.size(), 10u);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), 0x1f);  // gzip magic
    EXPECT_EQ(static_cast<unsigned char>(bytes[1]), 0x8b);
    EXPECT_EQ(bytes[8], 4);  // XFL 4: deflate's fastest level
    std::remove(path.c_str());
  }
}

TEST(PostFile, BinaryElementRowsFollowTheNodeCount)
{
  const std::string path = ScratchName("elements");
  PostFileBinary file;
  ASSERT_EQ(file.Open(path.c_str()), 0);
  file.SetNodesPerElement(3);
  // Three node numbers, then a material that is used only when the count is 4.
  const int32_t numbers[4] = {11, 12, 13, 5};
  EXPECT_EQ(file.MatchNodeCount(3), 0);
  EXPECT_EQ(file.MatchNodeCount(4), 1);
  EXPECT_EQ(file.MatchNodeCount(2), 2);
  EXPECT_EQ(file.WriteElement(1, 3, numbers), 0);  // default material 1 appended
  EXPECT_EQ(file.WriteElement(2, 4, numbers), 0);  // material given
  EXPECT_EQ(file.WriteElement(3, 2, numbers), 1);  // written, but reported
  EXPECT_EQ(file.Close(), 0);
  Bytes expected;
  // Row 1 ends with the appended material 1, row 2 with the given 5, and row 3 holds just its two
  // numbers.
  expected.Int(2333).Int(1).Int(11).Int(12).Int(13).Int(1);
  expected.Int(2).Int(11).Int(12).Int(13).Int(5);
  expected.Int(3).Int(11).Int(12);
  EXPECT_EQ(Content(path, true), expected.data);
  std::remove(path.c_str());
}

TEST(PostFile, ClosedWriterAnswersFailure)
{
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    auto file = form.make();
    const double value = 1;
    // Closing a writer that was never opened counts as a failure and is recorded as one.
    EXPECT_EQ(file->Close(), 1);
    EXPECT_EQ(PostFile::GiveCloseStatus(), 1);
    EXPECT_EQ(file->Flush(), 1);
    EXPECT_EQ(file->WriteString("x"), 1);
    EXPECT_EQ(file->WriteValues(1, 1, &value), 1);
    EXPECT_EQ(file->Open("/nonexistent-directory/file.res"), 1);
  }
  // Leaves no failure behind in the static status for other tests.
  PostFile::ResetCloseStatus();
}

TEST(PostFile, FlushLeavesADecompressibleFileAndWritingGoesOn)
{
  for (const Form& form : kForms) {
    if (!form.compressed)
      continue;
    SCOPED_TRACE(form.name);
    const std::string path = ScratchName(form.name);
    auto file = form.make();
    ASSERT_EQ(file->Open(path.c_str()), 0);
    const double first[2] = {1.5, -2};
    const double second[2] = {3, 4};
    EXPECT_EQ(file->WriteValues(1, 2, first), 0);
    EXPECT_EQ(file->Flush(), 0);
    // Starts as true so that the check below proves the reader cleared it.
    bool complete = true;
    const std::string partial = ReadGzipFile(path, complete);
    // The flush makes the data readable, but the gzip trailer comes only with the close.
    EXPECT_FALSE(complete);
    EXPECT_EQ(file->WriteValues(2, 2, second), 0);
    EXPECT_EQ(file->Close(), 0);
    const std::string whole = Content(path, true);
    if (file->IsBinary()) {
      EXPECT_EQ(partial, Bytes().Int(2333).Int(1).Float(1.5f).Float(-2).data);
      // The earlier bytes must stay as they were, with the new row simply following; these values
      // are exact in float32.
      EXPECT_EQ(whole, partial + Bytes().Int(2).Float(3).Float(4).data);
    } else {
      EXPECT_EQ(partial, "1 1.5 -2\n");
      EXPECT_EQ(whole, "1 1.5 -2\n2 3 4\n");
    }
    std::remove(path.c_str());
  }
}

TEST(PostFile, FullDiskIsReportedByTheClose)
{
  std::string row(100, 'x');
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    auto file = form.make();
    ASSERT_EQ(file->Open("/dev/full"), 0);
    // The statuses are ignored because buffering decides when the first failure shows; with
    // well-compressing rows that may be as late as the close.
    for (int i = 0; i < 1000; ++i)
      file->WriteString(row.c_str());
    EXPECT_EQ(file->Close(), 1);
    EXPECT_EQ(PostFile::GiveCloseStatus(), 1);
  }
  PostFile::ResetCloseStatus();
}

TEST(PostFile, FullDiskIsReportedByTheFlush)
{
  for (const Form& form : kForms) {
    SCOPED_TRACE(form.name);
    auto file = form.make();
    ASSERT_EQ(file->Open("/dev/full"), 0);
    EXPECT_EQ(file->WriteString("header"), 0);  // still buffered
    EXPECT_EQ(file->Flush(), 1);
    // The close must fail too, because the writer remembers the failed flush.
    EXPECT_EQ(file->Close(), 1);
  }
  PostFile::ResetCloseStatus();
}

}  // namespace
}  // namespace postfile
