#pragma once

#include <gd.h>

#include <memory>
#include <string>

#include "strakon/concrete/report/dxfwriter.h"

namespace strakon {

// A drawn coordinate in pixels rounded to the nearest pixel and kept within
// +-1e6, so that a point far outside the picture (an unbounded or
// non-finite value) is still an int that pixel arithmetic can move.
int RoundPixel(double v);

class FormatWriter;

// Report drawings: palette images saved as JPEG files in the images
// directory "timages" beside the report, with an image tag in the report; the
// world primitives are copied at true scale into the run's DXF drawing
// "tmp_concrete.dxf". Also renders the report's symbols.
class ImageWriter {
 public:
  // Image kinds of CloseImage.
  static constexpr int SectionImage = 0;
  static constexpr int DiagramImage = 1;

  ImageWriter();
  // Finishes and closes the DXF drawing, when there is one.
  ~ImageWriter();
  ImageWriter(const ImageWriter&) = delete;
  ImageWriter& operator=(const ImageWriter&) = delete;

  // The report directory of a base name, "timages" inside it (created when
  // missing); -1 for a name over 1000 characters or when the images
  // directory is not a directory and cannot be made one.
  int SetImagesDirectory(const std::string& baseName);
  // The same paths, without touching the file system.
  void SetImagesPaths(const std::string& baseName);
  // Maps the world window (x0, y0)-(x1, y1) onto the image fractions fx0 to
  // fx1 across and fy0 (top) to fy1 (bottom) down; with equalScales the box
  // shrinks about its centre so that both scales have the same magnitude.
  void SetWindow(double x0, double y0, double x1, double y1, double fx0, double fy0, double fx1, double fy1,
                 int equalScales);

  // A white, transparent palette image with black, white, red and grey.
  void CreateImage(int width, int height);
  // An image whose world primitives also go into the DXF drawing.
  void CreateDrawing(int width, int height);
  // Saves the image as the next "section" or "iterdiagr" JPEG and writes its
  // tag; -1 (no tag) when the file cannot be written.
  int CloseImage(int kind, FormatWriter& writer, const std::string& align);

  // Pixel-coordinate drawing. The anchor letters place the point on the
  // text's box: "n" top, "s" bottom, "w" left, "e" right, else centred.
  void Text(int x, int y, const std::string& text, const std::string& anchor);
  void TextRed(int x, int y, const std::string& text, const std::string& anchor);
  void TextOnWhite(int x, int y, const std::string& text, const std::string& anchor);
  void FramedBox(int x1, int y1, int x2, int y2);
  // Black dashed line between two pixels.
  void DashedPixelLine(int x1, int y1, int x2, int y2);

  // World-coordinate drawing. side 'e', 'w', 'n', 's' thickens the line by
  // one pixel to that side (DXF layer "grosor2"); 0 draws a thin line.
  void Line(double x1, double y1, double x2, double y2, char side);
  void DashedLine(double x1, double y1, double x2, double y2);
  void Circle(double cx, double cy, double r);
  void Arc(double cx, double cy, double r, double a0, double a1, int k);
  // At most 20 points.
  void PolygonRed(const double* x, const double* y, int count);
  // Direction 'e', 'w', 'n' or 's'.
  void Arrow(double x, double y, char direction);
  void WorldText(double x, double y, const std::string& text, const std::string& anchor);

  // HTML of a symbol (Symbol-font text, or a small image); null when the
  // name is not letters and digits or its image cannot be written. The text
  // lives until the next call.
  const char* WriteSymbol(const std::string& name);
  void SetSymbolsAsImages(int flag) { symbolsAsImages_ = flag; }

  // Draws (draw 1) or measures the text from the pen (x, y): x ends one past
  // the rightmost lit column, y at the lowest lit row.
  void DrawString(int& x, int& y, const std::string& text, int color, int draw);

  // The DXF drawing while drawings go into it, else null.
  DxfWriter* ActiveDxf() const { return dxfActive_ ? dxf_.get() : nullptr; }
  // Added to every DXF coordinate.
  double dxfOffsetX = 0.0;
  double dxfOffsetY = 0.0;

  // The pixel of a world coordinate (RoundPixel).
  int PixelX(double x) const;
  int PixelY(double y) const;
  double ScaleX() const { return scaleX_; }
  double OffsetX() const { return offsetX_; }
  double ScaleY() const { return scaleY_; }
  double OffsetY() const { return offsetY_; }
  double WindowWidth() const { return worldWidth_; }
  double WindowHeight() const { return worldHeight_; }
  gdImagePtr Image() const { return image_; }
  int Black() const { return black_; }
  int White() const { return white_; }
  int Red() const { return red_; }
  int Grey() const { return grey_; }
  const std::string& ReportDirectory() const { return reportDirectory_; }
  const std::string& ImagesDirectory() const { return imagesDirectory_; }
  // The run's DXF drawing, "tmp_concrete.dxf" in the report directory.
  std::string DxfPath() const { return reportDirectory_ + "/tmp_concrete.dxf"; }

 private:
  void PlaceText(int x, int y, const std::string& text, const std::string& anchor, int color, int skipForTopLeft,
                 int onWhite);
  void PixelLine(double x1, double y1, double x2, double y2, int color);
  void Ring(double cx, double cy, double rho, double a0, double a1, int color);
  void OpenDxf();
  void DestroyImage();

  std::string reportDirectory_;
  std::string imagesDirectory_;
  std::string imagesRelative_;
  int sectionCount_ = 1;
  int diagramCount_ = 1;
  gdImagePtr image_ = nullptr;
  int width_ = 0;
  int height_ = 0;
  int black_ = 0;
  int white_ = 0;
  int red_ = 0;
  int grey_ = 0;
  double scaleX_ = 1.0;
  double offsetX_ = 0.0;
  double scaleY_ = -1.0;
  double offsetY_ = 0.0;
  double worldWidth_ = 0.0;
  double worldHeight_ = 0.0;
  int symbolsAsImages_ = 0;
  int blackDashes_[6] = {};
  int redDashes_[6] = {};
  int dxfActive_ = 0;
  std::unique_ptr<DxfWriter> dxf_;
};

}  // namespace strakon
