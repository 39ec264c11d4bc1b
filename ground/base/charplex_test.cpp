/*
 * Checks the chunked character buffer and the appending text class against strings built or
 * written out by hand. The buffer is filled across several chunks, read at their edges, cleared
 * and reused, then driven into its fatal reports. The text class is checked for each kind of
 * operand, null pointers included, and for its number formats.
 */
#include "ground/base/charplex.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

TEST(CharPlex, ChunksOf48)
{
  CharPlex line(48);
  std::string text;
  for (int i = 0; i < 100; ++i) {
    const char c = static_cast<char>('a' + i % 26);
    line.Append(c);
    text += c;
  }
  EXPECT_EQ(line.ChunkCount(), 3);  // 1-48, 49-96, 97-144
  EXPECT_EQ(line.NextIndex(), 101);
  EXPECT_EQ(line.Text(), text);
  // These are the first and last indices of each chunk in use, where a wrong offset would show.
  for (int i : {1, 48, 49, 96, 97, 100})
    EXPECT_EQ(line.Get(i), text[static_cast<size_t>(i - 1)]);
  std::ostringstream out;
  line.Print(out);
  EXPECT_EQ(out.str(), text);

  // Clearing keeps one chunk, so the next append needs no new one.
  line.Clear();
  EXPECT_EQ(line.ChunkCount(), 1);
  EXPECT_EQ(line.NextIndex(), 1);
  line.Append('x');
  EXPECT_EQ(line.ChunkCount(), 1);
  EXPECT_EQ(line.Get(1), 'x');
}

TEST(CharPlex, FatalReports)
{
  EXPECT_FATAL({ CharPlex line(0); }, 1, test::FatalReport("Invalid ructor specification"));
  // The nine characters hold indices 1 to 9, so NextIndex(), 10, is the first index refused.
  EXPECT_FATAL(
      {
        CharPlex line(4);
        for (char c : std::string("Nodes 12;"))
          line.Append(c);
        line.Get(line.NextIndex());
      },
      1, test::FatalReport("Attempt to access invalid index 10\n\tCharPlex = Nodes 12;"));
  EXPECT_FATAL(CharPlex(4).Get(0), 1, test::FatalReport("Attempt to access invalid index 0\n\tCharPlex = "));
}

TEST(CharString, Appends)
{
  CharString s;
  EXPECT_STREQ(s.Text(), "");
  EXPECT_EQ(s.Size(), 1);
  // Numbers are joined without separators: "0", "7", "10" and "-12" give "0710-12".
  for (int v : {0, 7, 10, -12})
    s += v;
  EXPECT_STREQ(s.Text(), "0710-12");
  s += 'x';
  s += " y";
  s += CharString("[m]");
  EXPECT_STREQ(s.Text(), "0710-12x y[m]");
  // Thirteen characters and the terminator.
  EXPECT_EQ(s.Size(), 14);
  s = "Velocity";
  EXPECT_STREQ(s.Text(), "Velocity");
  CharString n(nullptr);
  n += static_cast<const char*>(nullptr);
  EXPECT_STREQ(n.Text(), "");
}

// Reals are written in exponent notation, fractional factors included; a
// value whose integer part is 0 gets three decimals, any other one.
TEST(CharString, RealsInExponentNotation)
{
  // 1.25 is exact in binary, so its rounding to one decimal is a tie and goes to the even digit,
  // -1.2.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0.000e+00"},        {3600.0, "3.6e+03"},      {0.3048, "3.048e-01"},
      {1.0 / 60.0, "1.667e-02"}, {-2.54e-5, "-2.540e-05"}, {-0.9995, "-9.995e-01"},
      {1.0, "1.0e+00"},          {-1.25, "-1.2e+00"},      {1e100, "1.0e+100"},
  };
  for (const auto& c : cases) {
    CharString s("f=");
    s += c.value;
    EXPECT_EQ(std::string(s.Text()), std::string("f=") + c.text);
  }
}

}  // namespace
}  // namespace fluvane
