/*
 * Paints an interaction diagram of axial force and moment as a small image with legend, curves,
 * markers and axes, and hands it to the report. All drawing goes through the image writer of the
 * owner, so the image has to be created first and its window set before values are turned into
 * pixels. Force pairs hold N and then M; the horizontal coordinate is -N throughout.
 * PaintInteractionDiagram leaves the image open, and DrawInteractionDiagram closes it into the
 * report.
 */
#include <gd.h>

#include <algorithm>
#include <cmath>

#include "strakon/concrete/concretedesign.h"
#include "strakon/concrete/concretesection.h"
#include "strakon/concrete/report/textformat.h"

namespace strakon {

namespace {

constexpr int Width = 420;
constexpr int Height = 300;

void FilledRed(ImageWriter& images, std::initializer_list<gdPoint> points)
{
  // gd takes a pointer to non-const points, while the elements of an initializer list are const.
  // The list lives until the call returns.
  gdImageFilledPolygon(images.Image(), const_cast<gdPoint*>(points.begin()), static_cast<int>(points.size()),
                       images.Red());
}

// A legend text on two lines split at its last blank.
void LegendText(ImageWriter& images, int y, const std::string& text)
{
  // Without a blank the text stays on one line; "a b c" becomes "a b" and, 14 pixels lower, "c".
  const std::size_t blank = text.rfind(' ');
  if (blank == std::string::npos) {
    images.Text(20, y, text, "cw");
    return;
  }
  images.Text(20, y, text.substr(0, blank), "cw");
  images.Text(20, y + 14, text.substr(blank + 1), "cw");
}

// Tick step of a range: whole multiples of 10 kN, none below 60 kN.
double TickStep(double range)
{
  // A range of 900 kN gives trunc(15) and so 150 kN; 100 kN gives trunc(1.67) and so 10 kN. Below
  // 60 kN the step is 0.
  return 10000.0 * std::trunc(range / 6.0 * 0.0001);
}

}  // namespace

int ConcreteSection::DrawInteractionDiagram(FormatWriter& writer, const std::vector<ForcePair>& diagram, int k,
                                            const std::vector<ForcePair>& markers, int t,
                                            const std::vector<std::string>& labels, const std::string& align)
{
  PaintInteractionDiagram(diagram, k, markers, t, labels);
  return owner->imageWriter.CloseImage(ImageWriter::DiagramImage, writer, align);
}

void ConcreteSection::PaintInteractionDiagram(const std::vector<ForcePair>& diagram, int k,
                                              const std::vector<ForcePair>& markers, int t,
                                              const std::vector<std::string>& labels)
{
  ImageWriter& images = owner->imageWriter;
  images.CreateImage(Width, Height);
  gdImagePtr im = images.Image();
  const int red = images.Red(), black = images.Black();

  // The range starts from the first point, so the diagram must not be empty.
  double xmin = -diagram[0][0], xmax = xmin, ymin = diagram[0][1], ymax = ymin;
  auto widen = [&](const ForcePair& p) {
    xmin = std::min(xmin, -p[0]), xmax = std::max(xmax, -p[0]);
    ymin = std::min(ymin, p[1]), ymax = std::max(ymax, p[1]);
  };
  std::for_each(diagram.begin(), diagram.end(), widen);
  // Markers widen the range too, so one beyond the curve still falls inside the window.
  std::for_each(markers.begin(), markers.end(), widen);
  images.SetWindow(xmin, ymin, xmax, ymax, 0.3, 0.15, 0.95, 0.95, 0);
  const double sx = images.ScaleX(), ox = images.OffsetX();

  images.TextRed(RoundPixel(std::floor(((xmin + xmax) * sx + 1) * 0.5 + ox)), 4, "Diagrama de interacci\xF3n", "cu");
  // A label the caller left out becomes an empty text. The order is 0 solid curve, 1 triangles, 2
  // dashed curve, 3 squares.
  auto label = [&](int i) { return i < static_cast<int>(labels.size()) ? labels[i] : std::string(); };
  gdImageLine(im, 2, 50, 16, 50, black);
  LegendText(images, 50, label(0));
  int y = 78;
  // The dashed entry appears only when there is a first curve, and moves the following rows down
  // by 28 pixels.
  if (k != 0) {
    images.DashedPixelLine(2, 78, 16, 78);
    LegendText(images, 78, label(2));
    y = 106;
  }
  FilledRed(images, {{5, y + 3}, {11, y + 3}, {8, y - 3}});
  images.Text(20, y, label(1), "cw");
  y += 14;
  if (t != static_cast<int>(markers.size())) {
    FilledRed(images, {{5, y - 3}, {11, y - 3}, {11, y + 3}, {5, y + 3}});
    images.Text(20, y, label(3), "cw");
    y += 14;
  }
  // The frame ends below the last entry: at 92 with neither dashed curve nor squares, at 134 with
  // both.
  images.FramedBox(0, 37, 100, y);

  auto pixel = [&](const ForcePair& p) { return gdPoint{RoundPixel(ox - p[0] * sx), images.PixelY(p[1])}; };
  // Points before k form the dashed curve and those from k on the solid one; the segment ending at
  // k would join the two and is skipped. With k = 3 and 6 points, 0-1 and 1-2 are dashed, 3-4 and
  // 4-5 solid. With k = 0 everything is solid.
  for (std::size_t i = 1; i < diagram.size(); ++i) {
    if (static_cast<int>(i) == k)
      continue;
    const gdPoint a = pixel(diagram[i - 1]), b = pixel(diagram[i]);
    if (static_cast<int>(i) < k)
      images.DashedPixelLine(a.x, a.y, b.x, b.y);
    else
      gdImageLine(im, a.x, a.y, b.x, b.y, black);
  }
  // The first t markers are triangles, the others squares, as in the legend.
  for (std::size_t i = 0; i < markers.size(); ++i) {
    const gdPoint p = pixel(markers[i]);
    if (static_cast<int>(i) < t)
      FilledRed(images, {{p.x - 3, p.y + 3}, {p.x + 3, p.y + 3}, {p.x, p.y - 3}});
    else
      FilledRed(images, {{p.x - 3, p.y - 3}, {p.x + 3, p.y - 3}, {p.x + 3, p.y + 3}, {p.x - 3, p.y + 3}});
  }

  // The axes cross at the pixel of N = 0, M = 0. Pixel rows count downwards, so the moment axis
  // ends 15 pixels above ymax by subtracting.
  const int x0 = RoundPixel(ox), y0 = RoundPixel(images.OffsetY());
  const int xe = images.PixelX(xmax), ye = images.PixelY(ymax);
  gdImageLine(im, images.PixelX(xmin), y0, xe + 15, y0, red);
  gdImageLine(im, x0, images.PixelY(ymin), x0, ye - 15, red);
  FilledRed(images, {{xe + 15, y0}, {xe + 9, y0 - 3}, {xe + 9, y0 + 3}});
  FilledRed(images, {{x0, ye - 15}, {x0 - 3, ye - 9}, {x0 + 3, ye - 9}});
  images.TextRed(xe + 15, y0 - 5, "N (kN)", "se");
  images.TextRed(x0 + 5, ye - 15, "M (kN\xB7m)", "nw");

  const double nStep = TickStep(xmax - xmin);
  // A step of 0 makes both bounds 0, so the loop ends at once and the axis stays without ticks.
  // The labels show the plotted coordinate, -N, in kN.
  for (double v = -7 * nStep; v < 7 * nStep; v += nStep) {
    // Four small ticks at 0.2 to 0.8 of the step; the bound 0.9 keeps rounding from adding a fifth
    // on the next main tick.
    for (double u = v + 0.2 * nStep; u < v + 0.9 * nStep; u += 0.2 * nStep) {
      if (u >= xmin && u <= xmax)
        gdImageLine(im, images.PixelX(u), y0 - 2, images.PixelX(u), y0, red);
    }
    if (v >= xmin && v <= xmax) {
      gdImageLine(im, images.PixelX(v), y0 + 2, images.PixelX(v), y0 - 2, red);
      if (std::fabs(v) > 1e-7)
        images.TextRed(images.PixelX(v), y0 + 2, Format("%.0f", v * 0.001), "n");
    }
  }
  // Same scheme for the moments, whose step is a multiple of 10 kN\xB7m.
  const double mStep = TickStep(ymax - ymin);
  for (double v = -7 * mStep; v < 7 * mStep; v += mStep) {
    for (double u = v + 0.2 * mStep; u < v + 0.9 * mStep; u += 0.2 * mStep) {
      if (u >= ymin && u <= ymax)
        gdImageLine(im, x0 + 2, images.PixelY(u), x0, images.PixelY(u), red);
    }
    if (v >= ymin && v <= ymax) {
      gdImageLine(im, x0 + 2, images.PixelY(v), x0 - 2, images.PixelY(v), red);
      if (std::fabs(v) > 1e-7)
        images.TextRed(x0 - 2, images.PixelY(v), Format("%.0f", v * 0.001), "e");
    }
  }
}

}  // namespace strakon
