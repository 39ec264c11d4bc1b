/*
 * Drives the image writer end to end: coordinate mapping, palette, text measuring and placing,
 * JPEG saving with report tags, and the DXF copy. The usual path is to set the images directory,
 * create an image or drawing, set its window, draw, then close the image, which yields a file and
 * a tag. Pixel results are read straight from the open palette image, file results from a scratch
 * directory. Where a finished DXF is read back, the writer sits in an inner block, because its
 * destructor completes that file. Expected numbers are worked out by hand or taken from libgd's
 * own font tables.
 */
#include "strakon/concrete/report/imagewriter.h"

#include <gdfonts.h>
#include <gdfontt.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include "strakon/base/fatal_testing.h"
#include "strakon/concrete/report/formatwriter.h"
#include "strakon/concrete/report/report_testing.h"

namespace strakon {
namespace {

namespace fs = std::filesystem;

// The drawing window of the examples: 300 x 300 pixels showing the world box
// (0, 0)-(0.3, 0.5) in the fractions 0.2..0.8 across and 0.15..0.9 down.
void SetSectionWindow(ImageWriter& images)
{
  // The fractions refer to the size of the current image, so the image has to be created first.
  // The box alone would give 180 / 0.3 = 600 pixels per unit across but 225 / 0.5 = 450 down, so
  // the equal-scales flag matters here and the smaller one wins.
  images.SetWindow(0.0, 0.0, 0.3, 0.5, 0.2, 0.15, 0.8, 0.9, 1);
}

// Bounds in pixels, both ends inclusive. It starts inside out, so the first matching pixel sets
// the four sides, and a box that met no pixel is still recognisable by right being less than left.
struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
};

Box LitBox(gdImagePtr image, int color)
{
  Box b;
  for (int y = 0; y < gdImageSY(image); ++y) {
    for (int x = 0; x < gdImageSX(image); ++x) {
      // On a palette image gd returns the palette index, so color is an index such as Black(), not
      // an RGB value.
      if (gdImageGetPixel(image, x, y) != color)
        continue;
      b.left = std::min(b.left, x);
      b.right = std::max(b.right, x);
      b.top = std::min(b.top, y);
      b.bottom = std::max(b.bottom, y);
    }
  }
  return b;
}

// Null when the file cannot be opened. The caller owns the image and frees it with gdImageDestroy.
// gd decodes a JPEG to a true-colour image, so its pixels are packed colours, not palette indexes.
gdImagePtr DecodeJpeg(const std::string& path)
{
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f)
    return nullptr;
  gdImagePtr image = gdImageCreateFromJpeg(f);
  std::fclose(f);
  return image;
}

// x coordinates (group code 10) of the entities of a DXF file, in order.
std::vector<double> EntityXs(const std::string& dxf)
{
  std::vector<double> xs;
  // Starting here leaves out coordinates in the earlier sections. Without the word, the search
  // begins at npos, finds nothing and the list comes back empty.
  const std::size_t entities = dxf.find("ENTITIES");
  // The pattern is six characters long, so p + 6 is where the value begins, and stod stops at the
  // line end after it. Only code 10 matches; the end point of a line, under code 11, is not
  // collected.
  for (std::size_t p = dxf.find("\n  10\n", entities); p != std::string::npos; p = dxf.find("\n  10\n", p + 1))
    xs.push_back(std::stod(dxf.substr(p + 6)));
  return xs;
}

TEST(ImageWriter, WindowWithEqualScales)
{
  ImageWriter images;
  images.CreateImage(300, 300);
  SetSectionWindow(images);
  // By hand: the box 60..240 x 45..270 narrows to 82.5..217.5 across.
  EXPECT_DOUBLE_EQ(images.ScaleX(), 450.0);
  EXPECT_DOUBLE_EQ(images.OffsetX(), 82.5);
  EXPECT_DOUBLE_EQ(images.ScaleY(), -450.0);
  EXPECT_DOUBLE_EQ(images.OffsetY(), 270.0);
  // 82.5 goes up to 83, and 217.5 becomes 218 below.
  EXPECT_EQ(images.PixelX(0.0), 83);
  EXPECT_EQ(images.PixelY(0.0), 270);
  EXPECT_EQ(images.PixelX(0.3), 218);
  EXPECT_EQ(images.PixelY(0.5), 45);
  images.SetWindow(0.0, 0.0, 0.3, 0.5, 0.2, 0.15, 0.8, 0.9, 0);
  EXPECT_DOUBLE_EQ(images.ScaleX(), 600.0);
  EXPECT_DOUBLE_EQ(images.OffsetX(), 60.0);
  EXPECT_DOUBLE_EQ(images.ScaleY(), -450.0);
  // A wide window lowers the box instead: 180 x 60 pixels for 0.3 x 0.1.
  images.SetWindow(0.0, 0.0, 0.3, 0.1, 0.2, 0.15, 0.8, 0.9, 1);
  EXPECT_DOUBLE_EQ(images.ScaleX(), 600.0);
  EXPECT_DOUBLE_EQ(images.ScaleY(), -600.0);
  // The 60 pixels stay centred on (45 + 270) / 2 = 157.5, so the box runs from 127.5 to 187.5, and
  // the offset is its lower edge, where world y is 0.
  EXPECT_DOUBLE_EQ(images.OffsetY(), 187.5);
}

// A window of width 1e-300, or a value of inf or not a number, gives
// pixels far outside the picture but still inside +-1e6.
TEST(ImageWriter, PixelsOfUnboundedValuesStayInRange)
{
  EXPECT_EQ(RoundPixel(2.5), 3);
  // Halves go up, not away from zero, so rounding has the same direction on both sides of 0.
  EXPECT_EQ(RoundPixel(-2.5), -2);
  EXPECT_EQ(RoundPixel(1e300), 1000000);
  EXPECT_EQ(RoundPixel(-std::numeric_limits<double>::infinity()), -1000000);
  EXPECT_EQ(RoundPixel(std::numeric_limits<double>::quiet_NaN()), -1000000);
  ImageWriter images;
  images.CreateImage(300, 300);
  images.SetWindow(0.0, 0.0, 1e-300, 1.0, 0.2, 0.15, 0.8, 0.9, 0);
  // The scale is 180 / 1e-300 = 1.8e302, which no int could hold before the limit is applied.
  EXPECT_EQ(images.PixelX(1.0), 1000000);
  // Nothing is compared: the call only has to return. The "se" anchor subtracts the text size from
  // coordinates already at the limits, and 1e6 leaves ample room for that in an int.
  images.TextOnWhite(images.PixelX(1.0), images.PixelY(std::numeric_limits<double>::infinity()), "M (kN)", "se");
}

TEST(ImageWriter, PaletteAndFatalMisuse)
{
  ImageWriter images;
  images.CreateImage(10, 10);
  gdImagePtr im = images.Image();
  EXPECT_EQ(gdImageColorsTotal(im), 4);
  // The index order is fixed by the order of allocation, and the direct reads by index further
  // down rely on it.
  EXPECT_EQ(images.Black(), 0);
  EXPECT_EQ(images.White(), 1);
  EXPECT_EQ(images.Red(), 2);
  EXPECT_EQ(images.Grey(), 3);
  EXPECT_EQ(gdImageGetTransparent(im), images.White());
  // A new gd palette image is filled with index 0, which is black here, so a white corner shows
  // that the background was painted.
  EXPECT_EQ(gdImageGetPixel(im, 9, 9), images.White());
  EXPECT_EQ(gdImageRed(im, 3), 200);
  // An open image must be closed before the next is created; closing without one, below, is just
  // as fatal.
  EXPECT_FATAL(images.CreateImage(10, 10), 2, FatalOutput("error in CreateImage\n"));
  FormatWriter report("", "", "");
  ImageWriter empty;
  EXPECT_FATAL(empty.CloseImage(0, report, "center"), 2, FatalOutput("error in CloseImage\n"));
}

TEST(ImageWriter, DrawingsBecomeJpegFilesAndDxfSideBySide)
{
  ScratchDir dir;
  {
    FormatWriter report("", dir / "run", "");
    ImageWriter images;
    ASSERT_EQ(images.SetImagesDirectory(dir / "run"), 0);
    for (int drawing = 0; drawing < 2; ++drawing) {
      images.CreateDrawing(300, 300);
      SetSectionWindow(images);
      const double xs[4] = {0.0, 0.3, 0.3, 0.0}, ys[4] = {0.0, 0.0, 0.5, 0.5};
      images.PolygonRed(xs, ys, 4);
      images.Line(0.0, 0.0, 0.3, 0.0, 's');
      EXPECT_EQ(images.CloseImage(ImageWriter::SectionImage, report, "center"), 0);
      // Shifts the next drawing by 1.5 * 0.3 = 0.45 in the DXF only, so that the two do not
      // overlap. The window size is still available after the image is closed.
      images.dxfOffsetX += 1.5 * images.WindowWidth();
    }
  }
  EXPECT_EQ(ReadText(dir / "run.html"),
            "<img src=\"timages/section1.jpg\" align=\"center\"><img src=\"timages/section2.jpg\" align=\"center\">");
  for (const char* name : {"timages/section1.jpg", "timages/section2.jpg"}) {
    gdImagePtr image = DecodeJpeg(dir / name);
    ASSERT_NE(image, nullptr) << name;
    EXPECT_EQ(gdImageSX(image), 300);
    EXPECT_EQ(gdImageSY(image), 300);
    // (150, 150) lies within the polygon, 82.5..217.5 by 45..270, and (10, 10) outside it. JPEG is
    // lossy, so the colours are compared with limits; green is what tells red from white, since
    // both have a high red part.
    const int inside = gdImageGetPixel(image, 150, 150), outside = gdImageGetPixel(image, 10, 10);
    EXPECT_GT(gdTrueColorGetRed(inside), 200);
    EXPECT_LT(gdTrueColorGetGreen(inside), 60);
    EXPECT_GT(gdTrueColorGetGreen(outside), 200);
    gdImageDestroy(image);
  }
  const std::string dxf = ReadText(dir / "tmp_concrete.dxf");
  // Per drawing: four polygon edges and the line; the second 0.45 m right.
  const std::vector<double> xs = EntityXs(dxf);
  ASSERT_EQ(xs.size(), 10u);
  for (int i = 0; i < 5; ++i)
    EXPECT_NEAR(xs[5 + i] - xs[i], 0.45, 1e-6);
  EXPECT_NE(dxf.find("  5\n500\n"), std::string::npos);
  EXPECT_EQ(dxf.substr(dxf.size() - 8), "  0\nEOF\n");
}

TEST(ImageWriter, ImagesDirectoryBesideTheReport)
{
  ScratchDir dir;
  fs::create_directory(dir / "out");
  ImageWriter images;
  ASSERT_EQ(images.SetImagesDirectory(dir / "out/run"), 0);
  EXPECT_TRUE(fs::is_directory(dir / "out/timages"));
  EXPECT_EQ(images.ReportDirectory(), dir / "out");
  // It is creating a drawing, not setting the directory, that opens the DXF file.
  images.CreateDrawing(20, 20);
  EXPECT_TRUE(fs::is_regular_file(dir / "out/tmp_concrete.dxf"));

  std::ofstream(dir / "timages") << "a file";
  EXPECT_EQ(images.SetImagesDirectory(dir / "run"), -1);
  EXPECT_EQ(images.SetImagesDirectory(std::string(1001, 'a')), -1);
  // Only the images directory itself is created, not missing parents.
  EXPECT_EQ(images.SetImagesDirectory(dir / "no/such/run"), -1);

  // The working directory belongs to the whole process, so it is put back before the test ends. A
  // base name without a slash gives "." as report directory, yet "timages" without a "./" prefix.
  const auto cwd = fs::current_path();
  fs::current_path(dir / "out");
  ImageWriter here;
  EXPECT_EQ(here.SetImagesDirectory("run"), 0);
  EXPECT_EQ(here.ReportDirectory(), ".");
  EXPECT_EQ(here.ImagesDirectory(), "timages");
  fs::current_path(cwd);
}

TEST(ImageWriter, UnwritableDxfIsReportedOnceAndImagesGoOn)
{
  ScratchDir dir;
  // A directory under the DXF's name makes it impossible to open as a file, whatever the user's
  // permissions.
  fs::create_directory(dir / "tmp_concrete.dxf");
  FormatWriter report("", dir / "run", "");
  ImageWriter images;
  ASSERT_EQ(images.SetImagesDirectory(dir / "run"), 0);
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 2; ++i) {
    images.CreateDrawing(30, 30);
    SetSectionWindow(images);
    images.Line(0, 0, 0.1, 0.1, 0);
    EXPECT_EQ(images.ActiveDxf(), nullptr);
    EXPECT_EQ(images.CloseImage(ImageWriter::SectionImage, report, "right"), 0);
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  const std::string message = "Could not save file '" + (dir / "tmp_concrete.dxf") + "'";
  EXPECT_NE(err.find(message), std::string::npos) << err;
  // First and last occurrence coincide, so the second drawing did not repeat the message.
  EXPECT_EQ(err.find(message), err.rfind(message));
  EXPECT_TRUE(fs::is_regular_file(dir / "timages/section1.jpg"));
  EXPECT_TRUE(fs::is_regular_file(dir / "timages/section2.jpg"));
}

TEST(ImageWriter, UnwritableImageGivesNoTag)
{
  ScratchDir dir;
  FormatWriter report("", dir / "run", "");
  ImageWriter images;
  ASSERT_EQ(images.SetImagesDirectory(dir / "run"), 0);
  fs::create_directory(dir / "timages/section1.jpg");
  images.CreateImage(10, 10);
  EXPECT_EQ(images.CloseImage(ImageWriter::SectionImage, report, "center"), -1);
  // The image is released even when saving fails, so another one can be created afterwards.
  EXPECT_EQ(images.Image(), nullptr);
  EXPECT_EQ(ReadText(dir / "run.html"), "");
  // Without an images directory nothing is written anywhere.
  ImageWriter nowhere;
  nowhere.CreateDrawing(10, 10);
  EXPECT_EQ(nowhere.ActiveDxf(), nullptr);
  EXPECT_EQ(nowhere.CloseImage(ImageWriter::DiagramImage, report, "center"), -1);
  // Symbol-font text needs no file, so it works without a directory; the image form does need one
  // and gives null.
  EXPECT_EQ(nowhere.WriteSymbol("f"), std::string("<tt><font face=\"Symbol\">f</font></tt>"));
  nowhere.SetSymbolsAsImages(1);
  EXPECT_EQ(nowhere.WriteSymbol("f"), nullptr);
  EXPECT_EQ(nowhere.WriteSymbol("a/b"), nullptr);
}

TEST(ImageWriterFatal, PolygonOfTwentyOnePoints)
{
  ImageWriter images;
  images.CreateImage(100, 100);
  images.SetWindow(0, 0, 1, 1, 0, 0, 1, 1, 0);
  double xs[21], ys[21];
  // Twenty points reach 19 * 0.3 = 5.7 radians, nearly a full turn, so the closed polygon contains
  // the centre, pixel (50, 50). The last point is only there to exceed the limit.
  for (int i = 0; i < 21; ++i) {
    xs[i] = 0.5 + 0.4 * std::cos(i * 0.3);
    ys[i] = 0.5 + 0.4 * std::sin(i * 0.3);
  }
  images.PolygonRed(xs, ys, 20);
  EXPECT_EQ(gdImageGetPixel(images.Image(), 50, 50), images.Red());
  EXPECT_FATAL(images.PolygonRed(xs, ys, 21), 2, FatalOutput("error in PolygonRed\n"));
}

// Measures from pen 0, so the final x is the width itself. With draw 0 no image is needed.
int Width(ImageWriter& images, const std::string& text)
{
  int x = 0, y = 0;
  images.DrawString(x, y, text, 0, 0);
  return x;
}

// The result is the index of the lowest lit row, not a number of rows: a text lit down to row 10
// gives 10.
int Height(ImageWriter& images, const std::string& text)
{
  int x = 0, y = 0;
  images.DrawString(x, y, text, 0, 0);
  return y;
}

// Lowest lit row of a glyph in a libgd font.
int BottomRow(gdFontPtr font, char c)
{
  int bottom = -1;
  for (int j = 0; j < font->h; ++j) {
    for (int i = 0; i < font->w; ++i) {
      // libgd stores the glyphs one after another from character offset on, w * h entries each,
      // row by row. c must be a character the font has; a blank glyph gives -1.
      if (font->data[(c - font->offset) * font->w * font->h + j * font->w + i])
        bottom = j;
    }
  }
  return bottom;
}

TEST(ImageWriter, TextMeasure)
{
  ImageWriter images;
  // "A" of the small font: lit columns 0..4, rows up to 10.
  EXPECT_EQ(Width(images, "A"), 5);
  EXPECT_EQ(Height(images, "A"), BottomRow(gdFontGetSmall(), 'A'));
  // The widths fit a pen that moves one column past each glyph and is taken back by one at the
  // end: "A" gives 6 - 1 = 5, no text 0 - 1 = -1, and the two-pixel byte below 2 - 1 = 1.
  EXPECT_EQ(Width(images, ""), -1);
  // The subscript line is 8 rows lower, in the tiny font.
  EXPECT_EQ(Height(images, "A<sub>s</sub>"), 8 + BottomRow(gdFontGetTiny(), 's'));
  EXPECT_EQ(Height(images, "A<sup>s</sup>"), BottomRow(gdFontGetSmall(), 'A'));
  // A byte outside the fonts draws nothing but advances two pixels.
  EXPECT_EQ(Width(images, "\xF1"), 1);
  EXPECT_EQ(Width(images, "A\xF1"), Width(images, "A") + 2);
  EXPECT_EQ(Height(images, "\xF1"), 0);
  EXPECT_EQ(Width(images, "\xE1"), Width(images, "a"));
  // A "<" that opens no known tag is measured as an ordinary character, with one blank column
  // after it.
  EXPECT_EQ(Width(images, "<x"), Width(images, "<") + 1 + Width(images, "x"));
  EXPECT_GT(Width(images, "<sym>f</sym>"), 4);
}

TEST(ImageWriter, TextAnchors)
{
  const std::string text = "Ab1";
  ImageWriter measure;
  const int w = Width(measure, text), h = Height(measure, text);
  const struct {
    const char* anchor;
    int left, top;  // of the measured box, for the point (50, 40)
  } cases[] = {{"nw", 50, 40}, {"cn", 50 - w / 2, 40}, {"se", 50 - w, 40 - h}, {"c", 50 - w / 2, 40 - h / 2}};
  for (const auto& c : cases) {
    ImageWriter images;
    images.CreateImage(100, 80);
    images.Text(50, 40, text, c.anchor);
    const Box lit = LitBox(images.Image(), images.Black());
    EXPECT_EQ(lit.right, c.left + w - 1) << c.anchor;
    // w is one past the last lit column but h is the last lit row itself, hence the - 1 above and
    // none here. For "se" the text ends at column 49 and row 40. Left and top are only lower
    // bounds, as glyphs may begin with blank columns or rows.
    EXPECT_EQ(lit.bottom, c.top + h) << c.anchor;
    EXPECT_GE(lit.left, c.left) << c.anchor;
    EXPECT_GE(lit.top, c.top) << c.anchor;
  }
  ImageWriter images;
  images.CreateImage(100, 80);
  images.FramedBox(10, 10, 90, 70);
  images.TextOnWhite(50, 40, text, "c");
  EXPECT_EQ(gdImageGetPixel(images.Image(), 10, 40), images.Black());
  // One pixel outside the corner (90, 10): the frame has a grey surround.
  EXPECT_EQ(gdImageGetPixel(images.Image(), 91, 9), images.Grey());
}

TEST(ImageWriter, WorldPrimitivesInTheDxf)
{
  ScratchDir dir;
  {
    ImageWriter images;
    ASSERT_EQ(images.SetImagesDirectory(dir / "run"), 0);
    images.CreateDrawing(300, 300);
    SetSectionWindow(images);
    images.dxfOffsetY = 1.0;
    images.WorldText(0.1, 0.2, "2<sym>f</sym>12", "nw");
    images.WorldText(0.1, 0.2, "x", "se");
    images.WorldText(0.1, 0.2, "x", "c");
    images.Arrow(0.1, 0.2, 'e');
    images.DashedLine(0.0, 0.0, 0.3, 0.0);
    images.Circle(0.15, 0.25, 0.05);
    images.Arc(0.15, 0.25, 0.1, 0.0, 3.14159, 1);
    // The ring of radius 22.5 pixels: black at 23, its grey halo inside.
    EXPECT_EQ(gdImageGetPixel(images.Image(), images.PixelX(0.15) + 23, images.PixelY(0.25)), images.Black());
    EXPECT_EQ(gdImageGetPixel(images.Image(), images.PixelX(0.15) + 22, images.PixelY(0.25)), images.Grey());
  }
  const std::string dxf = ReadText(dir / "tmp_concrete.dxf");
  // The symbol f becomes %%c, the DXF code for the diameter sign. Code 71 is the attachment point,
  // counted row by row from 1 at top left to 9 at bottom right, so "nw", "se" and "c" give 1, 9
  // and 5.
  EXPECT_NE(dxf.find(" 40\n0.040000\n 71\n1\n 72\n5\n  1\n{\\fTimes New Roman|b0|i0|c0|p18;2%%c12}\n"),
            std::string::npos);
  EXPECT_NE(dxf.find(" 71\n9\n"), std::string::npos);
  EXPECT_NE(dxf.find(" 71\n5\n"), std::string::npos);
  // World y 0.2 plus the offset of 1.0.
  EXPECT_NE(dxf.find("  20\n1.200000\n"), std::string::npos);
  // Arrow: three edges from the tip; the dashed line; nothing for circle and arc.
  const std::vector<double> xs = EntityXs(dxf);
  // Three texts, three arrow edges and one dashed line, in drawing order, so the arrow starts at
  // index 3.
  ASSERT_EQ(xs.size(), 7u);
  EXPECT_NEAR(xs[3], 0.1, 1e-9);
  // The arrow head is 6 pixels long, turned into world units by the scale of 450.
  EXPECT_NEAR(xs[4], 0.1 - 6.0 / 450.0, 1e-6);
  // Includes the group code that follows an entity's type, so the bare word elsewhere in the file
  // does not count.
  EXPECT_EQ(dxf.find("CIRCLE\n  5"), std::string::npos);
  EXPECT_EQ(dxf.find("ARC\n  5"), std::string::npos);
}

}  // namespace
}  // namespace strakon
