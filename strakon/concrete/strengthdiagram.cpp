/*
 * Paints the diagram of one internal force along the member (axial force, main or secondary
 * moment, or shear) and hands the picture to the report. DrawStrengthDiagram calls
 * PaintStrengthDiagram, which scales the values by an extreme and samples 21 stations, and closes
 * the image only if something was painted. Two curves run side by side, one clipped to each side
 * of the axis, and each remembers its last two points so that Advance can label the peaks. Both
 * methods work on the shared imageWriter.
 */
#include <gd.h>

#include <algorithm>
#include <cmath>

#include "strakon/concrete/concretedesign.h"
#include "strakon/concrete/report/textformat.h"

namespace strakon {

namespace {

constexpr double Tolerance = 1e-7;
// Goes with the step of 0.05 in the loop: 20 intervals reach exactly the end of the member.
constexpr int Points = 21;

const char* const MomentTitles[] = {"Momento en z' (kN\xB7m)", "Momento en y' (kN\xB7m)"};

// A point of a curve: world position and the value it shows.
struct CurvePoint {
  double x = 0.0;
  double y = 0.0;
  double value = 0.0;
};

// One of the two clipped polylines with its last two points.
struct Curve {
  CurvePoint before;
  CurvePoint previous;
};

void Label(ImageWriter& images, const CurvePoint& p)
{
  images.TextOnWhite(images.PixelX(p.x), images.PixelY(p.y) - 2, Format("%g", p.value), "sc");
}

void Segment(ImageWriter& images, const CurvePoint& a, const CurvePoint& b)
{
  gdImageLine(images.Image(), images.PixelX(a.x), images.PixelY(a.y), images.PixelX(b.x), images.PixelY(b.y),
              images.Black());
}

// Labels the first point off the axis and the previous point when it is an
// interior peak of |y|; p then becomes the previous point.
void Advance(ImageWriter& images, Curve& curve, const CurvePoint& p, int index)
{
  if (index == 0 && std::fabs(p.y) > Tolerance)
    Label(images, p);
  const double peak = std::fabs(curve.previous.y);
  // From index 2 on both stored points are real samples. The strict comparisons leave a plateau
  // without a label, and also points clipped to the axis.
  if (index >= 2 && peak > std::fabs(curve.before.y) && peak > std::fabs(p.y))
    Label(images, curve.previous);
  curve.before = curve.previous;
  curve.previous = p;
}

}  // namespace

int ConcreteDesign::DrawStrengthDiagram(int kind, FormatWriter& writer, const std::string& align)
{
  if (PaintStrengthDiagram(kind) != 0)
    return 1;
  return imageWriter.CloseImage(ImageWriter::SectionImage, writer, align);
}

int ConcreteDesign::PaintStrengthDiagram(int kind)
{
  double N = 0.0, Mmain = 0.0, Msec = 0.0;
  GiveUltimateExtremes(N, Mmain, Msec);
  const double V = kind == 4 ? GiveShearExtreme() : 0.0;
  const double own[] = {std::fabs(N), std::fabs(Mmain), std::fabs(Msec), V};
  // The range test comes first because it protects the index into own. A force that is practically
  // zero returns 1 before any image is created, which also keeps S from being zero.
  if (kind < 1 || kind > 4 || own[kind - 1] < Tolerance)
    return 1;
  // The secondary moment is drawn at the main moment's scale when that is
  // the larger.
  const double S = kind == 3 ? std::max(std::fabs(Msec), std::fabs(Mmain)) : own[kind - 1];

  ImageWriter& images = imageWriter;
  images.CreateImage(400, 150);
  images.SetWindow(0.0, -1.0, length, 1.0, 0.06, 0.1, 0.95, 0.95, 0);
  gdImagePtr im = images.Image();
  const int black = images.Black();
  gdImageLine(im, 0, 2, 399, 2, black);
  gdImageLine(im, 399, 2, 399, 147, black);
  gdImageLine(im, 399, 147, 0, 147, black);
  gdImageLine(im, 0, 147, 0, 2, black);

  const char* title = kind == 1   ? "Esfuerzos axiles (kN)"
                      : kind == 2 ? MomentTitles[mainAxis == 1]
                      : kind == 3 ? MomentTitles[mainAxis != 1]
                                  : "Cortante (kN)";
  images.Text(200, 2, title, "nc");

  const int r0 = RoundPixel(images.OffsetY());
  const int x0 = images.PixelX(0.0), xL = images.PixelX(length);
  gdImageLine(im, x0, r0, xL, r0, black);
  gdImageLine(im, x0, r0 + 1, xL, r0 + 1, black);

  // Both curves start at the origin, so the first segment rises from the axis to the value at x =
  // 0.
  Curve A, B;
  for (int i = 0; i < Points; ++i) {
    const double x = i * 0.05 * length;
    CurvePoint a{x, 0.0, 0.0}, b{x, 0.0, 0.0};
    if (kind == 4) {
      double shear = 0.0;
      GiveShearAt(x, shear);
      a.y = b.y = shear / S;
      a.value = b.value = shear * 0.001;
    } else {
      double axial[2] = {0.0, 0.0}, main[2] = {0.0, 0.0}, secondary[2] = {0.0, 0.0};
      GiveUltimateEnvelopeAt(x, axial, main, secondary);
      const double* pair = kind == 1 ? axial : kind == 2 ? main : secondary;
      // The sign is turned for drawing, while the label keeps the original: -50 kN·m at a scale of
      // 100 is drawn at 0.5 and labelled -50.
      a.y = -pair[0] / S;
      b.y = -pair[1] / S;
      a.value = pair[0] * 0.001;
      b.value = pair[1] * 0.001;
    }
    a.y = std::max(a.y, 0.0);
    b.y = std::min(b.y, 0.0);
    // Segments come before Advance, which overwrites the previous point.
    Segment(images, A.previous, a);
    Segment(images, B.previous, b);
    Advance(images, A, a, i);
    Advance(images, B, b, i);
  }

  // Closes both outlines back to the axis at the far end.
  for (const Curve* c : {&A, &B})
    gdImageLine(im, xL, images.PixelY(c->previous.y), xL, r0, black);
  // Advance labels a point only once its successor is known, so the last one is labelled here.
  for (const Curve* c : {&A, &B}) {
    if (std::fabs(c->previous.y) > Tolerance)
      Label(images, {length, c->previous.y, c->previous.value});
  }
  return 0;
}

}  // namespace strakon
