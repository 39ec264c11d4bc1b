/*
 * Draws a reinforced section and the elevation of its element as an image, with a DXF copy where
 * one is active. Both drawings use the ImageWriter owned by the design and keep one order: create
 * the drawing, set the window in metres, derive the pixel sizes from it, draw, then close. The DXF
 * offset in that writer persists between drawings, which keeps their copies apart. Bars appear in
 * the section only when both faces provide their areas.
 */
#include "strakon/concrete/drawings.h"

#include <cmath>
#include <numbers>

#include "strakon/concrete/barplacement.h"
#include "strakon/concrete/concretedesign.h"
#include "strakon/concrete/concretesection.h"
#include "strakon/concrete/report/textformat.h"

namespace strakon {

namespace {

constexpr double Tolerance = 1e-7;
constexpr double Pi = std::numbers::pi;

// World lengths of n pixels to the right and n pixels up in the current
// window.
struct Pixels {
  double right;
  double up;

  // Valid only for the window set when it is built, so it must be created after SetWindow. The
  // minus sign makes up positive where the vertical scale is negative.
  explicit Pixels(const ImageWriter& images) : right(1.0 / images.ScaleX()), up(-1.0 / images.ScaleY()) {}
};

// Moves the DXF copy of the next drawing 1.5 window widths to the right,
// then saves the image.
int CloseDrawing(ImageWriter& images, FormatWriter& writer, const std::string& align)
{
  // The offset adds up over the drawings: a section 0.30 wide moves the next copy by 0.45, which
  // leaves a gap of 0.15.
  if (images.ActiveDxf())
    images.dxfOffsetX += 1.5 * images.WindowWidth();
  return images.CloseImage(ImageWriter::SectionImage, writer, align);
}

void Rectangle(ImageWriter& images, double w, double h)
{
  images.Line(0.0, 0.0, 0.0, h, 0);
  images.Line(0.0, h, w, h, 0);
  images.Line(w, h, w, 0.0, 0);
  images.Line(w, 0.0, 0.0, 0.0, 0);
}

// The bars of one face with whole counts.
void DrawFaceBars(const BarLayout& layout, const ConcreteSection& section, int top)
{
  const ConcreteDesign& design = *section.owner;
  int bars[BarLayout::MaxGroups];
  for (int g = 0; g < layout.count; ++g)
    bars[g] = WholeBars(layout.bars[g]);
  // The null argument and the image writer make this call draw; covering, separation and
  // arrangement come from the design and the section, so the picture follows the placement rule.
  PlaceFaceBars(layout.count, layout.diameter, bars, design.covering, design.separation, section.b, section.h,
                section.arrangement == 3, top, nullptr, &section.owner->imageWriter);
}

double FirstRadius(const BarLayout& layout)
{
  // Half the diameter of the first group, from millimetres to metres: 12 mm gives 0.006. A face
  // without bars gives 0, and the stirrup corners there become sharp.
  return layout.count > 0 ? layout.diameter[0] * 0.0005 : 0.0;
}

// A corner of the stirrup: two arcs for a two-pixel line, one DXF ARC.
void Corner(ImageWriter& images, double cx, double cy, double r, double a0, double a1)
{
  images.Arc(cx, cy, r, a0, a1, 0);
  images.Arc(cx, cy, r, a0, a1, 1);
  // WriteArc is called on the DXF writer directly, so the offset has to be added here by hand.
  if (DxfWriter* dxf = images.ActiveDxf())
    dxf->WriteArc(cx + images.dxfOffsetX, cy + images.dxfOffsetY, r, a0, a1, 2);
}

// The stirrup on the cover line with its hook at the top-left corner and
// its inner legs.
void DrawStirrup(const ConcreteSection& section)
{
  const ConcreteDesign& design = *section.owner;
  ImageWriter& images = section.owner->imageWriter;
  const double b = section.b, h = section.h, c = design.covering;
  const double Rt = FirstRadius(section.top), Rb = FirstRadius(section.bottom);
  // The sides stop one corner radius short of the cover line's corners, where the arcs take over;
  // top and bottom radii may differ.
  images.Line(c + Rb, c, b - c - Rb, c, 's');
  images.Line(b - c, c + Rb, b - c, h - c - Rt, 'e');
  images.Line(b - c - Rt, h - c, c + Rt, h - c, 'n');
  images.Line(c, h - c - Rt, c, c + Rb, 'w');
  Corner(images, c + Rt, h - c - Rt, Rt, Pi / 2, Pi);
  Corner(images, b - c - Rt, h - c - Rt, Rt, 0.0, Pi / 2);
  Corner(images, c + Rb, c + Rb, Rb, Pi, 1.5 * Pi);
  Corner(images, b - c - Rb, c + Rb, Rb, 1.5 * Pi, 2 * Pi);

  const double cx = c + Rt, cy = h - c - Rt, R = Rt;
  // Both hook lines leave the corner arc along its tangent and run 3R into the section, one from
  // 30 degrees right of the top, the other from 30 degrees below the left end. With R = 0.006 they
  // are 0.018 long.
  const double s30 = std::sin(Pi / 6), c30 = std::cos(Pi / 6);
  const double x1 = cx + R * s30, y1 = cy + R * c30;
  images.Line(x1, y1, x1 + 3 * R * c30, y1 - 3 * R * s30, 'n');
  const double x2 = cx - R * c30, y2 = cy - R * s30;
  images.Line(x2, y2, x2 + 3 * R * s30, y2 - 3 * R * c30, 'w');

  const int legs = design.stirrups.legs;
  // The radius comes from the face with the smaller area, the top one when they are equal.
  const double rho = section.AsTop <= section.AsBot ? Rt : Rb;
  // The outer legs are already drawn as sides, so two legs or fewer skip the loop, and legs - 1 is
  // never zero inside it. Four legs with b = 0.30, c = 0.035 and rho = 0.01 give 0.045 + 0.21 / 3
  // = 0.115 for the first inner leg, moved out to 0.105. A leg exactly at mid-width moves right.
  for (int j = 2; j <= legs - 1; ++j) {
    double x = c + rho + (b - 2 * c - 2 * rho) * (j - 1) / (legs - 1);
    x += x < b / 2 ? -rho : rho;
    images.Line(x, c + Rb, x, h - c - Rt, 'e');
  }
}

// The bar line of one face along the elevation at the height y with its end
// hooks to hookTo, and, when full, the zone of full reinforcement a-e thick.
void DrawBarLine(ImageWriter& images, double L, double c, double y, double hookTo, char side, bool full, double a,
                 double e)
{
  images.Line(c, y, L - c, y, 0);
  images.Line(c, y, c, hookTo, 0);
  images.Line(L - c, y, L - c, hookTo, 0);
  if (!full)
    return;
  images.Line(a, y, e, y, side);
  // The thick line gets a hook only where the zone reaches the end of the bar; a zone that stops
  // within the span ends straight.
  if (a <= c + Tolerance)
    images.Line(a, y, a, hookTo, 'w');
  if (e >= L - c - Tolerance)
    images.Line(e, y, e, hookTo, 'e');
}

}  // namespace

bool ProvidesArea(const BarLayout& layout, double As)
{
  // The tolerance of 1e-7 m2 is 0.001 cm2, so an area computed from the same bars is not refused
  // for rounding.
  return As - layout.Area() <= Tolerance;
}

int ConcreteSection::DrawSection(FormatWriter& writer, const std::string& align)
{
  ImageWriter& images = owner->imageWriter;
  images.CreateDrawing(300, 300);
  images.SetWindow(0.0, 0.0, b, h, 0.2, 0.15, 0.8, 0.9, 1);
  const Pixels px(images);

  images.WorldText(b / 2, h + 20 * px.up, Format("Secci\xF3n %i", number), "s");
  Rectangle(images, b, h);
  images.WorldText(b / 2, -5 * px.up, Format("%gcm", b * 100), "cn");
  images.WorldText(-5 * px.right, h / 2, Format("%gcm", h * 100), "ce");

  images.DashedLine(b / 2, h / 2, b + 9 * px.right, h / 2);
  images.DashedLine(b / 2, h / 2, b / 2, h + 9 * px.up);
  images.Arrow(b + 15 * px.right, h / 2, 'e');
  images.Arrow(b / 2, h + 15 * px.up, 'n');
  const bool mainY = owner->mainAxis == 1;
  images.WorldText(b + 15 * px.right, h / 2 - 5 * px.up, mainY ? "Y'" : "Z'", "ne");
  images.WorldText(b / 2 + 5 * px.right, h + 15 * px.up, mainY ? "Z'" : "Y'", "nw");

  // One face short of its area suppresses the bars, their texts and the stirrup of both faces; the
  // outline, dimensions and axes remain.
  if (ProvidesArea(bottom, AsBot) && ProvidesArea(top, AsTop)) {
    std::string text;
    GiveLayoutText(text, 0);
    images.WorldText(b + 5 * px.right, h, text, "nw");
    GiveLayoutText(text, 1);
    images.WorldText(b + 5 * px.right, 0.0, text, "nw");
    DrawFaceBars(top, *this, 1);
    DrawFaceBars(bottom, *this, 0);
    if (owner->stirrups.stirrupDiameter > 0)
      DrawStirrup(*this);
  }
  return CloseDrawing(images, writer, align);
}

int ConcreteDesign::DrawElevation(FormatWriter& writer, const std::string& align)
{
  const double h = mainAxis == 1 ? widthZ : widthY;
  const double L = length, c = covering;
  ImageWriter& images = imageWriter;
  images.CreateDrawing(400, 200);
  images.SetWindow(0.0, 0.0, L, h, 0.1, 0.1, 0.9, 0.9, 1);
  const Pixels px(images);

  Rectangle(images, L, h);
  images.WorldText(L / 2, -10 * px.up, Format("%.3gm", L), "cn");
  images.WorldText(-5 * px.right, h / 2 - 2 * px.up, Format("%.3gm", h), "ne");

  // The axes stand outside the element, 30 pixels to its left, so they do not cross the bar lines.
  const double axis = -30 * px.right;
  images.DashedLine(axis, h / 2, axis, h + 9 * px.up);
  images.Arrow(axis, h + 15 * px.up, 'n');
  images.DashedLine(axis, h / 2, -9 * px.right, h / 2);
  images.Arrow(-3 * px.right, h / 2, 'e');
  images.WorldText(-25 * px.right, h + 15 * px.up, mainAxis == 1 ? "Z'" : "Y'", "nw");
  images.WorldText(-3 * px.right, h / 2 + 2 * px.up, "X'", "se");

  // A zero spacing (a very shallow section, an older file) draws no
  // stirrups rather than looping for ever.
  const double st = stirrups.stirrupSpacing;
  if (stirrups.stirrupDiameter != 0 && st > Tolerance) {
    const double d = stirrups.stirrupDiameter * 0.001;
    // No stirrup is drawn on the end faces: 6 m at 0.10 gives 59 lines, from 0.1 to 5.9. The
    // tolerance keeps the last one when k * st rounds slightly upwards.
    for (int k = 1; k * st <= L - st + Tolerance; ++k)
      images.Line(k * st, c - d, k * st, h - c + d, 0);
    images.WorldText(0.0, h + 5 * px.up,
                     Format("1e%ir<sym>f</sym>%ic/%gcm", stirrups.legs, stirrups.stirrupDiameter, st * 100), "ws");
  }

  for (int i = 0; i < sectionCount; ++i) {
    const ConcreteSection& s = sections[i];
    // The zone is kept between the covers. A start below c becomes c, and an end outside c to L -
    // c becomes L - c, so limits of -1 mean the full length: 0.035 to 5.965 for a 6 m beam with
    // 0.035 cover.
    const double a = s.xPosMin < c ? c : s.xPosMin;
    const double e = c <= s.xPosMax && s.xPosMax <= L - c ? s.xPosMax : L - c;
    // The thin line runs the full length for every section with bars on this face; the thick zone
    // needs an area larger than that of the opposite face.
    if (s.top.count > 0)
      DrawBarLine(images, L, c, h - c, 0.6 * h, 'n', s.AsTop - s.AsBot > Tolerance, a, e);
    if (s.bottom.count > 0)
      DrawBarLine(images, L, c, c, 0.4 * h, 's', s.AsBot - s.AsTop > Tolerance, a, e);
    if (sectionCount > 1) {
      const double xs = s.x;
      images.DashedLine(xs, 10 * px.up, xs, h + 10 * px.up);
      images.DashedLine(xs, h - 10 * px.up, xs + 25 * px.right, h + 10 * px.up);
      images.WorldText(xs, h + 12 * px.up, Format("Sec %i", i + 1), "sw");
    }
  }
  return CloseDrawing(images, writer, align);
}

}  // namespace strakon
