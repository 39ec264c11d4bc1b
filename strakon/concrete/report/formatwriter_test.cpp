/*
 * Exercises the report writer through what it leaves on disk: markup conversion, the stack of
 * switches and its fatal limits, a writer without a file, and symbols drawn as images. A report
 * that is read back sits in an inner scope, so that its destructor closes the file first.
 */
#include "strakon/concrete/report/formatwriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "strakon/base/fatal_testing.h"
#include "strakon/concrete/report/report_testing.h"

namespace strakon {
namespace {

// What one Write of the tag and text puts into a fresh report.
std::string Written(const std::string& tag, const std::string& text)
{
  ScratchDir dir;
  {
    // The base name gets .html appended, hence r.html below; the title does not reach the output.
    FormatWriter report("", dir / "r", "moravel");
    EXPECT_EQ(report.Opened(), 1);
    report.Write(tag, text);
  }
  return ReadText(dir / "r.html");
}

TEST(FormatWriter, MarkupConversion)
{
  const struct {
    const char* tag;
    std::string text;
    const char* html;
  } cases[] = {
      {"", "C\xE1lculo de las barras met\xE1licas", "C&aacute;lculo de las barras met&aacute;licas"},
      {"", "\xE9\xED\xF1\xF3\xFA", "&eacute;&iacute;&ntilde;&oacute;&uacute;"},
      {"", "N\xB7m", "N&middot;m"},
      {"", "\xD1\xFC", "\xD1\xFC"},  // only the listed letters become entities
      {"", "a &lt; b <td>", "a &lt; b <td>"},
      {"", "<h4>x</h4>", "<b>x</b>"},
      {"", "<sym>s</sym><sub>x</sub>", "<tt><font face=\"Symbol\">s</font></tt><sub>x</sub>"},
      {"", "<sym></sym>", "<tt><font face=\"Symbol\"></font></tt>"},
      {"p", "a<sym>f", "<p>a\n<h2>ERROR (</sym> needed)</h2>\n</p>\n"},
      {"", "a<sym>../x</sym>b", "a\n<h2>ERROR (writing symbols)</h2>\n"},
      {"", "<sym>" + std::string(1018, 'a') + "</sym>", "\n<h2>ERROR (symbol too long)</h2>\n"},
      {"h4", "", "<b></b>"},
      {"td", "", "<td></td>\n"},
      {"h4", "T\xEDtulo", "<b>T&iacute;tulo</b>"},
      {"li", "m\xE1s", "<li>m&aacute;s</li>\n"},
      {"", "", ""},
  };
  // Each case gets a fresh report, so the expected text is the complete file.
  for (const auto& c : cases)
    EXPECT_EQ(Written(c.tag, c.text), c.html) << c.text;
}

TEST(FormatWriter, SwitchStackSilencesAndRestores)
{
  ScratchDir dir;
  {
    FormatWriter report("", dir / "r", "");
    report.Write("", "1");
    report.DeActivate();
    report.Write("", "x");
    report.WriteRed("p", "x");
    // With the call above this fills slots 1 to 9, the deepest nesting allowed.
    for (int i = 0; i < 8; ++i)
      report.DeActivate();  // nine levels in all
    report.Write("", "x");
    // Nine pops bring back slot 0, where output is on.
    for (int i = 0; i < 9; ++i)
      report.PopActive();
    report.WriteRed("p", "2");
  }
  EXPECT_EQ(ReadText(dir / "r.html"), "1<font color=\"red\"><p>2</p>\n</font>");
}

TEST(FormatWriterFatal, StackLimits)
{
  // Nine calls succeed and the tenth fails. No report file is needed, because the stack works
  // without one.
  EXPECT_FATAL(
      {
        FormatWriter report("", "", "");
        for (int i = 0; i < 10; ++i)
          report.DeActivate();
      },
      2, FatalOutput("error in FormatWriter::DeActivate\n"));
  EXPECT_FATAL(FormatWriter("", "", "").PopActive(), 2, FatalOutput("error in FormatWriter::PopActive\n"));
}

TEST(FormatWriter, WithoutNameOrFileNothingIsWritten)
{
  ScratchDir dir;
  const auto cwd = std::filesystem::current_path();
  // From inside the scratch directory, a file wrongly created for the empty name would land there
  // and spoil the emptiness check below.
  std::filesystem::current_path(dir.Path());
  {
    FormatWriter report("", "", "");
    EXPECT_EQ(report.Opened(), 0);
    report.Write("p", "text");
    report.OutputHTMLcode("p", "text");
  }
  FormatWriter nowhere("", dir / "no/such/dir/r", "");
  EXPECT_EQ(nowhere.Opened(), 0);
  nowhere.Write("p", "text");
  std::filesystem::current_path(cwd);
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

TEST(FormatWriter, SymbolsAsImagesAreDrawnOnceAndReused)
{
  ScratchDir dir;
  // The report's constructor sets the timages path but does not create the directory, so the test
  // does.
  std::filesystem::create_directory(dir / "timages");
  {
    FormatWriter report("", dir / "r", "");
    report.SetSymbolsAsImages(1);
    report.Write("", "<sym>f</sym>");
    const std::string image = dir / "timages/sym-f.jpg";
    ASSERT_TRUE(std::filesystem::is_regular_file(image));
    {
      // Overwrites the picture with a marker: if the second Write drew the symbol again, the
      // marker would be gone.
      std::ofstream mark(image, std::ios::trunc);
      mark << "kept";
    }
    report.Write("", "<sym>f</sym>");
    EXPECT_EQ(ReadText(image), "kept");
    // Dots and slashes are not allowed in a symbol name, so this gives the error text and no file.
    report.Write("", "<sym>../../x</sym>");
  }
  EXPECT_EQ(ReadText(dir / "r.html"),
            "<img src=\"timages/sym-f.jpg\"><img src=\"timages/sym-f.jpg\">\n<h2>ERROR (writing symbols)</h2>\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "x.jpg"));
  EXPECT_FALSE(std::filesystem::exists(dir / "timages/sym-../../x.jpg"));
}

}  // namespace
}  // namespace strakon
