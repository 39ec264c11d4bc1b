/*
 * Checks the binary decoder on streams assembled in memory with Bytes, and the file reader on real
 * paths. Malformed streams are judged by a fragment of the exception's message, a valid
 * Gauss-point result by its decoded rows. The file test covers a path that cannot be opened and a
 * gzip file cut short.
 */
#include "postfile/binaryreader.h"

#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>
#include <zlib.h>

#include "postfile/postfile_testing.h"

namespace postfile {
namespace {

using test::Bytes;
using test::ScratchName;

BinaryPostData Decode(const std::string& bytes)
{
  return DecodeBinaryPost({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
}

// A valid beginning, so that a stream built on it can fail only in what is appended.
Bytes Start()
{
  Bytes b;
  b.Int(2333).Str("VistrelPostEx1.1");
  return b;
}

// Message of the exception thrown, or "" when the stream decodes.
std::string DecodeError(const std::string& bytes)
{
  try {
    Decode(bytes);
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  return "";
}

TEST(BinaryReader, MalformedStreamsAreReported)
{
  const std::string result = "Result \"T\" \"A\" 1 Scalar OnNodes";
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  };
  // Each message is a fragment to be found in the full text. The empty stream fails on the first
  // four-byte read, hence byte 0; the length 50 promises more than the three bytes that follow.
  const Case cases[] = {
      {"empty", "", "truncated at byte 0"},
      {"other marker", Bytes().Int(2334).Str("VistrelPostEx1.1").data, "no start marker"},
      {"other header", Bytes().Int(2333).Str("VistrelPostEx1.0").data, "unknown header"},
      {"zero length", Start().Int(0).data, "bad string length"},
      {"no terminating zero", Start().Int(2).data + "ab", "terminating zero"},
      {"string past the end", Start().Int(50).data + "abc", "truncated"},
      {"unknown item", Start().Str("Hello").data, "unexpected string \"Hello\""},
      {"rows without mesh", Start().Str("Coordinates -1 Indexed").data, "without a MESH line"},
      {"MESH without Nnode", Start().Str("MESH \"m\" dimension 2").data, "without Nnode"},
      {"unknown type", Start().Str("Result \"T\" \"A\" 1 Tensor OnNodes").data, "unknown result type"},
      {"unknown set", Start().Str("Result \"T\" \"A\" 1 Scalar OnGaussPoints \"g\"").data, "unknown Gauss-point set"},
      {"values not ended", Start().Str(result.c_str()).Str("Values -1 Indexed").Int(1).data, "truncated"},
      {"end marker without End Values", Start().Str(result.c_str()).Str("Values -1 Indexed").Int(-1).Str("End").data,
       "expected \"End Values\""},
  };
  for (const Case& c : cases) {
    // Names the case in the output when its expectation fails.
    SCOPED_TRACE(c.what);
    EXPECT_NE(DecodeError(c.bytes).find(c.message), std::string::npos) << DecodeError(c.bytes);
  }
}

TEST(BinaryReader, GaussResultRowsRepeatTheElement)
{
  Bytes b = Start();
  b.Str("GaussPoints \"g3\" ElemType Tetrahedra").Str("Number Of Gauss Points: 2");
  // Two points of three coordinates each: (0.25, 0.5, 0) and (1, 0, 0).
  b.Str("Natural Coordinates: Given").Float(0.25f).Float(0.5f).Float(0).Float(1).Float(0).Float(0);
  b.Str("End GaussPoints");
  b.Str("Result \"S\" \"A\" 3 Matrix OnGaussPoints \"g3\"").Str("Values -1 Indexed");
  b.Int(5);
  // Element 5 is written once, followed by two points of six matrix values: 1 to 6 become rows[0]
  // and 7 to 12 rows[1].
  for (int v = 1; v <= 12; ++v)
    b.Float(static_cast<float>(v));
  b.Int(-1).Str("End Values");
  const BinaryPostData data = Decode(b.data);
  ASSERT_EQ(data.gauss_sets.size(), 1u);
  EXPECT_EQ(data.gauss_sets[0].points[0], (std::vector<float>{0.25f, 0.5f, 0}));
  const BinaryResult* stress = data.FindResult("S", "3");
  ASSERT_NE(stress, nullptr);
  ASSERT_EQ(stress->rows.size(), 2u);
  EXPECT_EQ(stress->rows[1].entity, 5);
  EXPECT_EQ(stress->rows[1].values, (std::vector<float>{7, 8, 9, 10, 11, 12}));
  // The name exists but only at step 3, so both must match.
  EXPECT_EQ(data.FindResult("S", "1"), nullptr);
}

TEST(BinaryReader, FilesThatCannotBeRead)
{
  EXPECT_THROW(ReadBinaryPostFile("/nonexistent-directory/file.res"), std::runtime_error);
  const std::string path = ScratchName("cut.res");
  {
    gzFile file = gzopen(path.c_str(), "wb1");
    ASSERT_NE(file, nullptr);
    const std::string text(4000, 'v');
    gzwrite(file, text.data(), static_cast<unsigned>(text.size()));
    gzclose(file);
  }
  // A gzip trailer has eight bytes, a checksum and a length. Taking six off leaves the compressed
  // data whole, so only the missing end can give the file away.
  std::filesystem::resize_file(path, std::filesystem::file_size(path) - 6);  // cut the trailer
  try {
    ReadBinaryPostFile(path);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error& error) {
    // The content is no binary stream either, so this message also shows that completeness is
    // checked before decoding.
    EXPECT_NE(std::string(error.what()).find("ends early"), std::string::npos) << error.what();
  }
  std::remove(path.c_str());
}

}  // namespace
}  // namespace postfile
