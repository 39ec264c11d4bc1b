/*
 * Keeps a section's derived values in step with its laid-out bars: steel areas, extreme compressed
 * diameters, the flag that lets compressed bars count, and the covers to the bar centroids. The
 * situation code decides which faces are compressed, and the diameter searches and the
 * compression-bar rule build on that. Init must come first, because the rule and the covers read
 * stirrups, covering and separation through the owner. Bars must be laid out before the areas or
 * covers are asked for.
 */
#include "strakon/concrete/concretesection.h"

#include <algorithm>

#include "strakon/concrete/barplacement.h"
#include "strakon/concrete/concretedesign.h"

namespace strakon {

namespace {

// Serves for areas in m2 and lengths in m alike; as an area it is 0.1 mm2.
constexpr double Tolerance = 1e-7;

// Situations 1 and 3 compress both faces, 4 the top and 5 the bottom. Situation 2 matches neither
// function, so a section in pure tension has no compressed bars.
bool TopCompressed(int situation)
{
  return situation == 1 || situation == 3 || situation == 4;
}

bool BottomCompressed(int situation)
{
  return situation == 1 || situation == 3 || situation == 5;
}

// Mechanical cover of one face, its bars counted whole.
double FaceCover(const BarLayout& face, const ConcreteDesign& design, double b, double h, int bothDirections, int top)
{
  // One entry per group, so face.count must not exceed MaxGroups.
  int bars[BarLayout::MaxGroups];
  for (int g = 0; g < face.count; ++g)
    bars[g] = WholeBars(face.bars[g]);
  double cover = 0.0;
  PlaceFaceBars(face.count, face.diameter, bars, design.covering, design.separation, b, h, bothDirections, top, &cover,
                nullptr);
  return cover;
}

}  // namespace

// Assigning a fresh section first also clears the given covers, carried bars, safeties and the
// compression flag, so set those after Init. The owner is held as a plain pointer and must outlive
// the section's use of it.
void ConcreteSection::Init(int number_, int situation_, int arrangement_, ConcreteDesign* owner_, double x_, double b_,
                           double h_)
{
  *this = ConcreteSection();
  number = number_;
  situation = situation_;
  arrangement = arrangement_;
  owner = owner_;
  x = x_;
  b = b_;
  h = h_;
}

void ConcreteSection::CopyLayoutFrom(ConcreteSection& receiving, const ConcreteSection& governing)
{
  // The top face alone decides for both faces, so the two copied layouts come from the same kind
  // of source.
  const bool continuing = governing.continuingTop.count > 0;
  receiving.carriedTop.CopyGroupsFrom(continuing ? governing.continuingTop : governing.top);
  receiving.carriedBottom.CopyGroupsFrom(continuing ? governing.continuingBottom : governing.bottom);
}

double ConcreteSection::SideBarArea() const
{
  double a = 0.0;
  if (arrangement == 3) {
    // Group 0 is skipped, and the factor 2 covers the two side faces: groups of 2 bars of 16 and 3
    // of 12 give 6 bars of 12 mm, about 6.8e-4 m2.
    for (int g = 1; g < top.count; ++g)
      a += 2.0 * top.bars[g] * BarArea(top.diameter[g]);
  }
  return a;
}

void ConcreteSection::UpdateAreas()
{
  const double top_ = top.Area(), bottom_ = bottom.Area();
  // A face without bars keeps the area it already had, so a required area is not wiped out by an
  // empty layout.
  if (top_ > Tolerance)
    AsTop = top_;
  if (bottom_ > Tolerance)
    AsBot = bottom_;
  ApplyCompressionBarRule();
}

int ConcreteSection::GiveSmallestCompressedDiameter() const
{
  // 0 means no bar seen yet, so the first group visited sets the value whatever its diameter.
  int smallest = 0;
  auto visit = [&](const BarLayout& face) {
    for (int g = 0; g < face.count; ++g) {
      if (smallest == 0 || face.diameter[g] < smallest)
        smallest = face.diameter[g];
    }
  };
  if (TopCompressed(situation))
    visit(top);
  if (BottomCompressed(situation))
    visit(bottom);
  return smallest;
}

int ConcreteSection::GiveLargestCompressedDiameter() const
{
  int largest = 0;
  auto visit = [&](const BarLayout& face) {
    for (int g = 0; g < face.count; ++g)
      largest = std::max(largest, face.diameter[g]);
  };
  if (TopCompressed(situation))
    visit(top);
  if (BottomCompressed(situation))
    visit(bottom);
  return largest;
}

// The stirrups hold the compressed bars well enough for them to count. The
// last term compares a spacing in metres with diameters in millimetres, as
// the rule is given; it never sets the flag back to 0.
void ConcreteSection::ApplyCompressionBarRule()
{
  const StirrupRecord& st = owner->stirrups;
  const int phiMin = GiveSmallestCompressedDiameter(), phiMax = GiveLargestCompressedDiameter();
  const double s = st.stirrupSpacing;
  // A phiMin of 0, meaning no compressed bars, fails the rule at once. The spacing is capped at
  // 0.3 m, at both section sides and at 15 smallest diameters: 12 mm bars allow 0.18 m.
  if (st.stirrupDiameter > 0 && phiMin > 0 && s <= 0.3 + Tolerance && s <= b + Tolerance && s <= h + Tolerance &&
      s <= 0.015 * phiMin + Tolerance && double(phiMax) * phiMin * s / 60000.0 - Tolerance <= st.stirrupDiameter)
    compressionBarsCounted = 1;
}

void ConcreteSection::ComputeMechanicalCovers()
{
  const int both = arrangement == 3;
  if (!topCoverGiven)
    topCover = FaceCover(top, *owner, b, h, both, 1);
  if (!bottomCoverGiven)
    bottomCover = FaceCover(bottom, *owner, b, h, both, 0);
}

}  // namespace strakon
