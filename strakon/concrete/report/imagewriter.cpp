/*
 * Draws the pictures of a report with gd and, for drawings, repeats their lines, red polygons and
 * texts in one DXF file. CreateImage or CreateDrawing starts a picture, SetWindow fixes how world
 * coordinates map to its pixels, the drawing calls use that mapping, and CloseImage saves the JPEG
 * and puts its tag into the report. The DXF file stays open across pictures and is finished by the
 * destructor. SetImagesPaths must run first, since both outputs get their directories from it.
 */
#include "strakon/concrete/report/imagewriter.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "strakon/base/messages.h"
#include "strakon/concrete/report/formatwriter.h"
#include "strakon/concrete/report/outputset.h"

namespace strakon {

namespace {

constexpr double Step15 = std::numbers::pi / 12.0;
constexpr int MaxPolygonPoints = 20;
constexpr std::size_t MaxBaseNameLength = 1000;

// The failure to open the DXF drawing is shown once per run.
bool dxfFailureShown = false;

// Bounds pixel values so that the conversion to int stays defined for huge coordinates.
constexpr double PixelLimit = 1e6;

int Pixel(double v, double scale, double offset)
{
  return RoundPixel(v * scale + offset);
}

// The world coordinate of the pixel that v falls on.
double Snap(double v, double scale, double offset)
{
  // With scale 100 and offset 50, 1.234 falls on 173.4, which rounds to pixel 173 and comes back
  // as 1.23.
  return (std::floor(v * scale + offset + 0.5) - offset) / scale;
}

// Writes the image as a JPEG file of the run's output set: false when the
// file cannot be opened. A failed write or close removes the partial file
// and ends the run.
bool WriteJpeg(gdImagePtr image, const std::string& path)
{
  std::FILE* f = OutputSet::OpenStream(path, OutputSet::Kind::Closed);
  if (!f)
    return false;
  gdImageJpeg(image, f, 100);
  if (!OutputSet::CloseStream(f))
    OutputSet::WriteFailed(path);
  OutputSet::MarkFinished(path);
  return true;
}

void Whiten(gdImagePtr image, int white)
{
  gdImageFilledRectangle(image, 0, 0, gdImageSX(image) - 1, gdImageSY(image) - 1, white);
  gdImageColorTransparent(image, white);
}

// Names become part of file names and HTML, so only ASCII letters and digits pass. An empty name
// passes too.
bool IsSymbolName(const std::string& name)
{
  for (char c : name) {
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(c >= '0' && c <= '9'))
      return false;
  }
  return true;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to)
{
  // The search resumes after the inserted text, so a replacement that contains from is not
  // replaced again; from must not be empty.
  for (std::size_t p = text.find(from); p != std::string::npos; p = text.find(from, p + to.size()))
    text.replace(p, from.size(), to);
  return text;
}

int Attachment(const std::string& anchor)
{
  // Numbers run in rows of three from the top left: "nw" gives 1, an empty anchor 5, "e" 6 and "s"
  // 8.
  const int column = anchor.find('w') != std::string::npos ? 1 : anchor.find('e') != std::string::npos ? 3 : 2;
  if (anchor.find('n') != std::string::npos)
    return column;
  if (anchor.find('s') != std::string::npos)
    return 6 + column;
  return 3 + column;
}

}  // namespace

int RoundPixel(double v)
{
  const double r = std::floor(v + 0.5);
  // A value that is not a number fails the first test and goes to the low end.
  return static_cast<int>(r >= -PixelLimit ? std::min(r, PixelLimit) : -PixelLimit);
}

ImageWriter::ImageWriter() = default;

ImageWriter::~ImageWriter()
{
  DestroyImage();
  if (!dxf_)
    return;
  // This ends the entities section, so it has to come before Close writes the end-of-file mark.
  dxf_->WriteObjects();
  if (!dxf_->Close())
    OutputSet::WriteFailed(DxfPath());
  OutputSet::MarkFinished(DxfPath());
}

void ImageWriter::SetImagesPaths(const std::string& baseName)
{
  // "out/r" gives the directories "out" and "out/timages", "r" gives "." and "timages". The link
  // path stays relative, as timages lies beside the report.
  const std::size_t cut = baseName.find_last_of("/\\");
  if (cut != std::string::npos && cut >= 1) {
    reportDirectory_ = baseName.substr(0, cut);
    imagesDirectory_ = reportDirectory_ + "/timages";
  } else {
    reportDirectory_ = ".";
    imagesDirectory_ = "timages";
  }
  imagesRelative_ = "timages";
}

int ImageWriter::SetImagesDirectory(const std::string& baseName)
{
  if (baseName.size() > MaxBaseNameLength)
    return -1;
  SetImagesPaths(baseName);
  struct stat st;
  // mkdir creates just the last level, so the report's directory must exist already.
  if (stat(imagesDirectory_.c_str(), &st) != 0)
    return mkdir(imagesDirectory_.c_str(), 0777) == 0 ? 0 : -1;
  return S_ISDIR(st.st_mode) ? 0 : -1;
}

void ImageWriter::SetWindow(double x0, double y0, double x1, double y1, double fx0, double fy0, double fx1, double fy1,
                            int equalScales)
{
  // Needs the size set by CreateImage and a world window of nonzero width and height. For a 400 by
  // 200 image, fractions 0 to 1, equal scales and the world square 0 to 1, a is 1 and the spare
  // width of 200 is split into d = 100 per side, so L is 100 and R is 300.
  double L = width_ * fx0, R = width_ * fx1, T = height_ * fy0, B = height_ * fy1;
  if (equalScales) {
    const double a = (x1 - x0) / (y1 - y0);
    if ((B - T) * a <= R - L) {
      const double d = ((R - L) - (B - T) * a) / 2.0;
      L += d;
      R -= d;
    } else {
      const double e = ((B - T) - (R - L) / a) / 2.0;
      T += e;
      B -= e;
    }
  }
  scaleX_ = (R - L) / (x1 - x0);
  offsetX_ = L - scaleX_ * x0;
  // Pixel rows grow downwards, so scaleY_ is negative when y1 is above y0: in that example it is
  // -200 with offset 200, which puts y = 0 on row 200 and y = 1 on row 0.
  scaleY_ = (T - B) / (y1 - y0);
  offsetY_ = B - scaleY_ * y0;
  worldWidth_ = x1 - x0;
  worldHeight_ = y1 - y0;
}

int ImageWriter::PixelX(double x) const
{
  return Pixel(x, scaleX_, offsetX_);
}

int ImageWriter::PixelY(double y) const
{
  return Pixel(y, scaleY_, offsetY_);
}

void ImageWriter::CreateImage(int width, int height)
{
  if (image_)
    FatalMessage("error in CreateImage\n");
  image_ = gdImageCreate(width, height);
  if (!image_)
    FatalMessage("Not space available on heap");
  width_ = width;
  height_ = height;
  black_ = gdImageColorAllocate(image_, 0, 0, 0);
  white_ = gdImageColorAllocate(image_, 255, 255, 255);
  red_ = gdImageColorAllocate(image_, 255, 0, 0);
  grey_ = gdImageColorAllocate(image_, 200, 200, 200);
  // gd takes the first allocated colour, here black, as the background, so the image has to be
  // painted white.
  Whiten(image_, white_);
  for (int i = 0; i < 6; ++i) {
    blackDashes_[i] = i < 3 ? black_ : gdTransparent;
    redDashes_[i] = i < 3 ? red_ : gdTransparent;
  }
}

void ImageWriter::CreateDrawing(int width, int height)
{
  // Set before OpenDxf, which clears it again when there is no file to write to.
  dxfActive_ = 1;
  CreateImage(width, height);
  // A later drawing adds to the same file; after a failed opening dxf_ is null, so it is tried
  // again.
  if (!dxf_)
    OpenDxf();
}

void ImageWriter::OpenDxf()
{
  if (reportDirectory_.empty()) {
    dxfActive_ = 0;
    return;
  }
  const std::string path = DxfPath();
  dxf_ = std::make_unique<DxfWriter>(OutputSet::OpenStream(path, OutputSet::Kind::Closed));
  if (!dxf_->IsOpen()) {
    if (!dxfFailureShown) {
      dxfFailureShown = true;
      ShowErrorBox(("Could not save file '" + path + "'").c_str());
    }
    dxfActive_ = 0;
    dxf_.reset();
    return;
  }
  dxf_->WriteHeader();
}

void ImageWriter::DestroyImage()
{
  if (image_)
    gdImageDestroy(image_);
  image_ = nullptr;
}

int ImageWriter::CloseImage(int kind, FormatWriter& writer, const std::string& align)
{
  if (!image_)
    FatalMessage("error in CloseImage\n");
  int& counter = kind == SectionImage ? sectionCount_ : diagramCount_;
  const std::string name = (kind == SectionImage ? "/section" : "/iterdiagr") + std::to_string(counter) + ".jpg";
  // The number is used up even if saving fails, and the image is freed then too, or the next
  // CreateImage would be fatal.
  ++counter;
  const bool saved = !imagesDirectory_.empty() && WriteJpeg(image_, imagesDirectory_ + name);
  DestroyImage();
  if (!saved)
    return -1;
  writer.Write("", "<img src=\"" + imagesRelative_ + name + "\" align=\"" + align + "\">");
  return 0;
}

void ImageWriter::FramedBox(int x1, int y1, int x2, int y2)
{
  gdImageLine(image_, x1, y1, x1, y2, black_);
  gdImageLine(image_, x1, y2, x2, y2, black_);
  gdImageLine(image_, x2, y2, x2, y1, black_);
  gdImageLine(image_, x2, y1, x1, y1, black_);
  // The corners may come in either order, but the grey shadow needs the true top and right edges,
  // which it follows one and two pixels up and to the right.
  const int xl = std::min(x1, x2), xr = std::max(x1, x2), yt = std::min(y1, y2), yb = std::max(y1, y2);
  for (int k = 1; k <= 2; ++k) {
    gdImageLine(image_, xl + k, yt - k, xr + k, yt - k, grey_);
    gdImageLine(image_, xr + k, yt - k, xr + k, yb - k, grey_);
  }
}

void ImageWriter::DashedPixelLine(int x1, int y1, int x2, int y2)
{
  // The style belongs to the image and serves both black and red dashes, so it is set before each
  // use.
  gdImageSetStyle(image_, blackDashes_, 6);
  gdImageLine(image_, x1, y1, x2, y2, gdStyled);
}

void ImageWriter::PixelLine(double x1, double y1, double x2, double y2, int color)
{
  gdImageLine(image_, PixelX(x1), PixelY(y1), PixelX(x2), PixelY(y2), color);
}

void ImageWriter::Line(double x1, double y1, double x2, double y2, char side)
{
  PixelLine(x1, y1, x2, y2, black_);
  // A side doubles the line by one pixel towards it; 's' is +1 because rows grow downwards. Such
  // lines go to layer 2 in the DXF drawing, the others to layer 1.
  const int dx = side == 'e' ? 1 : side == 'w' ? -1 : 0;
  const int dy = side == 's' ? 1 : side == 'n' ? -1 : 0;
  if (dx != 0 || dy != 0)
    gdImageLine(image_, PixelX(x1) + dx, PixelY(y1) + dy, PixelX(x2) + dx, PixelY(y2) + dy, black_);
  if (DxfWriter* dxf = ActiveDxf())
    dxf->WriteLine(x1 + dxfOffsetX, y1 + dxfOffsetY, x2 + dxfOffsetX, y2 + dxfOffsetY, side != 0 ? 2 : 1);
}

void ImageWriter::DashedLine(double x1, double y1, double x2, double y2)
{
  gdImageSetStyle(image_, redDashes_, 6);
  PixelLine(x1, y1, x2, y2, gdStyled);
  if (DxfWriter* dxf = ActiveDxf())
    dxf->WriteLine(x1 + dxfOffsetX, y1 + dxfOffsetY, x2 + dxfOffsetX, y2 + dxfOffsetY, -1);
}

void ImageWriter::Ring(double cx, double cy, double rho, double a0, double a1, int color)
{
  double px = 0.0, py = 0.0;
  // The small margin keeps the end point despite rounding, so a full circle closes at k = 24. A
  // span that is no multiple of 15 degrees stops at the last full step: 0 to 40 degrees ends at
  // 30.
  for (int k = 0; a0 + k * Step15 < a1 + 1e-7; ++k) {
    const double a = a0 + k * Step15;
    const double x = cx + rho * std::cos(a), y = cy + rho * std::sin(a);
    if (k > 0)
      PixelLine(px, py, x, y, color);
    px = x;
    py = y;
  }
}

void ImageWriter::Circle(double cx, double cy, double r)
{
  // With the centre on a whole pixel, circles of one radius get the same shape wherever they
  // stand. The grey rings lie 0.7 pixel inside and outside; black comes last to stay on top.
  const double x = Snap(cx, scaleX_, offsetX_), y = Snap(cy, scaleY_, offsetY_);
  const double halo = 0.7 / scaleX_;
  Ring(x, y, r - halo, 0.0, 2.0 * std::numbers::pi, grey_);
  Ring(x, y, r + halo, 0.0, 2.0 * std::numbers::pi, grey_);
  Ring(x, y, r, 0.0, 2.0 * std::numbers::pi, black_);
}

void ImageWriter::Arc(double cx, double cy, double r, double a0, double a1, int k)
{
  // Each step of k widens the radius by 1.5 pixels, whatever the scale: k = 2 adds 3.
  Ring(Snap(cx, scaleX_, offsetX_), Snap(cy, scaleY_, offsetY_), r + 1.5 * k / scaleX_, a0, a1, black_);
}

void ImageWriter::PolygonRed(const double* x, const double* y, int count)
{
  if (count > MaxPolygonPoints)
    FatalMessage("error in PolygonRed\n");
  gdPoint points[MaxPolygonPoints];
  for (int i = 0; i < count; ++i)
    points[i] = gdPoint{PixelX(x[i]), PixelY(y[i])};
  gdImageFilledPolygon(image_, points, count, red_);
  if (DxfWriter* dxf = ActiveDxf()) {
    for (int i = 0; i < count; ++i) {
      // The index wraps to close the outline: three points give the edges 0-1, 1-2 and 2-0.
      const int j = (i + 1) % count;
      dxf->WriteLine(x[i] + dxfOffsetX, y[i] + dxfOffsetY, x[j] + dxfOffsetX, y[j] + dxfOffsetY, -1);
    }
  }
}

void ImageWriter::Arrow(double x, double y, char direction)
{
  // The tip is (x, y); the head is 6 pixels long and 3 to each side, converted to world units.
  // With scaleY_ at -200, along is -0.03 for 'n', so the base lies at y - 0.03, below the tip.
  const double along = direction == 'e' || direction == 'w' ? 6.0 / scaleX_ : 6.0 / scaleY_;
  const double across = direction == 'e' || direction == 'w' ? 3.0 / scaleY_ : 3.0 / scaleX_;
  double xs[3] = {x, x, x}, ys[3] = {y, y, y};
  switch (direction) {
    case 'e':
    case 'w': {
      const double base = direction == 'e' ? x - along : x + along;
      xs[1] = xs[2] = base;
      ys[1] = y + across;
      ys[2] = y - across;
      break;
    }
    default: {
      const double base = direction == 'n' ? y + along : y - along;
      ys[1] = ys[2] = base;
      xs[1] = x - across;
      xs[2] = x + across;
    }
  }
  PolygonRed(xs, ys, 3);
}

void ImageWriter::WorldText(double x, double y, const std::string& text, const std::string& anchor)
{
  Text(PixelX(x), PixelY(y), text, anchor);
  // %%c is AutoCAD's code for the diameter sign, which the image shows as the Symbol font's f.
  if (DxfWriter* dxf = ActiveDxf())
    dxf->WriteMText(ReplaceAll(text, "<sym>f</sym>", "%%c"), x + dxfOffsetX, y + dxfOffsetY, 0.04, Attachment(anchor),
                    5);
}

const char* ImageWriter::WriteSymbol(const std::string& name)
{
  // Static so that the returned pointer outlives the call; the next call that builds a result,
  // from whichever writer, overwrites it.
  static std::string result;
  if (!IsSymbolName(name))
    return nullptr;
  if (!symbolsAsImages_) {
    result = "<tt><font face=\"Symbol\">" + name + "</font></tt>";
    return result.c_str();
  }
  if (imagesDirectory_.empty())
    return nullptr;
  const std::string file = "/sym-" + name + ".jpg";
  result = "<img src=\"" + imagesRelative_ + file + "\">";
  struct stat st;
  if (stat((imagesDirectory_ + file).c_str(), &st) == 0)
    return result.c_str();

  const std::string text = "<sym>" + name + "</sym>";
  int w = 0, h = 0;
  // Measured without drawing, so image_ may be null here. h is the lowest lit row, hence the h + 1
  // rows of the image.
  DrawString(w, h, text, 0, 0);
  if (w < 1)
    return nullptr;
  // DrawString draws on image_, so a picture in progress is set aside and put back afterwards. The
  // colour indexes of the small image stay local to leave the members of that picture alone.
  gdImagePtr kept = image_;
  image_ = gdImageCreate(w, h + 1);
  if (!image_)
    FatalMessage("Not space available on heap");
  const int black = gdImageColorAllocate(image_, 0, 0, 0);
  Whiten(image_, gdImageColorAllocate(image_, 255, 255, 255));
  int x = 0, y = 0;
  DrawString(x, y, text, black, 1);
  const bool saved = WriteJpeg(image_, imagesDirectory_ + file);
  DestroyImage();
  image_ = kept;
  return saved ? result.c_str() : nullptr;
}

}  // namespace strakon
