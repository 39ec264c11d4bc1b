/*
 * Converts a section's reinforcement between its one-line description and the bar layouts of its
 * top and bottom faces. Reading fills the layouts and the owner's stirrup record, splits off the
 * corner bars, then updates areas and covers. Writing goes the other way, as a description or as
 * marked-up text for the report. Bars given by spacing are stored as a fractional number across
 * the width b, and spacedLayout tells the writers to turn that number back into a spacing.
 */
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "strakon/base/messages.h"
#include "strakon/concrete/concretedesign.h"
#include "strakon/concrete/concretesection.h"
#include "strakon/concrete/report/textformat.h"

namespace strakon {

namespace {

constexpr char Diameter[] = "<sym>f</sym>";

enum class EntryKind { Tension, Compression, Stirrup };

struct Keyword {
  const char* text;
  EntryKind kind;
};

// Neither bar keyword is a prefix of the other, so at most one entry matches at a position and
// their order does not matter.
constexpr Keyword EntryKeywords[] = {
    {"As=", EntryKind::Tension}, {"A's=", EntryKind::Compression}, {"At=", EntryKind::Stirrup}};

bool StartsWithNoCase(const std::string& text, std::size_t p, const char* word)
{
  const std::size_t n = std::char_traits<char>::length(word);
  // p must not lie beyond the end of text, or the unsigned subtraction wraps round.
  return text.size() - p >= n && strncasecmp(text.c_str() + p, word, n) == 0;
}

[[noreturn]] void Undecodable(const std::string& text, std::size_t p)
{
  FatalMessage("Could not decode Section description '", text.c_str() + p, "'\n");
}

// One entry "nDd" or "nDdc/scm" (s in cm).
struct Entry {
  int n = 0, d = 0;
  double s = 0.0;
  bool spaced = false;
};

// Reads an entry at p and moves past it; false when the text holds none
// there. A spacing without "cm", not above 0 or not finite is fatal.
bool ReadEntry(const std::string& text, std::size_t& p, Entry& e)
{
  const char* at = text.c_str() + p;
  int used = 0;
  // sscanf does not count %n, so it returns 3 even when "cm" is missing; used then stays 0, which
  // is how the check below notices it.
  if (std::sscanf(at, "%dD%dc/%lgcm%n", &e.n, &e.d, &e.s, &used) == 3) {
    // Written as a negated comparison so that a NaN spacing is refused too.
    if (used == 0 || !(e.s / 100.0 > 0.0) || !std::isfinite(e.s))
      Undecodable(text, p);
    e.spaced = true;
  } else if (std::sscanf(at, "%dD%d%n", &e.n, &e.d, &used) == 2 && used > 0) {
    e.spaced = false;
  } else {
    return false;
  }
  p += used;
  return true;
}

void AddGroup(BarLayout& face, int d, double bars, const char* overflow)
{
  // Checked before the write, because the arrays have room for MaxGroups groups only.
  if (face.count == BarLayout::MaxGroups)
    FatalMessage(overflow);
  face.diameter[face.count] = d;
  face.bars[face.count] = bars;
  ++face.count;
}

// Group 0 becomes the pair of corner bars.
void SetCornerBars(BarLayout& face)
{
  if (face.count == 0)
    return;
  // A full layout has no room for another group, so its first group must already be the corner
  // pair.
  if (face.count == BarLayout::MaxGroups) {
    if (face.bars[0] != 2.0)
      FatalMessage("error: when defining 3 different bars in the steel set, ",
                   "there must be exactly 2 steel bars in first steel set\n");
    return;
  }
  if (face.bars[0] < 2.0)
    FatalMessage("error: there must be at least 2 steel bars in first steel set\n");
  // Moves the groups up from the last one down, so that none is overwritten before it is copied. 5
  // bars of 20 become 2 and 3 of 20; exactly 2 bars leave a second group of 0 bars.
  for (int g = face.count; g > 0; --g) {
    face.diameter[g] = face.diameter[g - 1];
    face.bars[g] = face.bars[g - 1];
  }
  face.bars[0] = 2.0;
  face.bars[1] -= 2.0;
  ++face.count;
}

// A spacing layout of exactly two groups of one diameter as one group.
BarLayout Merged(const BarLayout& face)
{
  BarLayout m = face;
  // Undoes the split of SetCornerBars for a single spaced group: 2 + 4.67 bars are 6.67 again, and
  // the spacing comes out as it was read.
  if (m.count == 2 && m.diameter[0] == m.diameter[1]) {
    m.count = 1;
    m.bars[0] += m.bars[1];
  }
  return m;
}

// Spacing across b of a group, in whole cm.
int SpacingCm(double b, double bars)
{
  // With b = 1 and 6.67 bars this gives 15. The clamp keeps the value within int when there is
  // only a tiny fraction of a bar.
  return static_cast<int>(std::clamp(std::floor(100.0 * b / bars + 0.5), -1e9, 1e9));
}

// The groups of a face as description entries; spacing groups without bars
// have no spacing and are left out.
std::string FaceEntries(const BarLayout& face, int spaced, double b)
{
  const BarLayout f = spaced ? Merged(face) : face;
  std::string out;
  for (int g = 0; g < f.count; ++g) {
    if (spaced && !(f.bars[g] > 0.0))
      continue;
    if (!out.empty())
      out += ",";
    out += spaced ? Format("1D%ic/%icm", f.diameter[g], SpacingCm(b, f.bars[g]))
                  : Format("%iD%i", WholeBars(f.bars[g]), f.diameter[g]);
  }
  return out;
}

}  // namespace

void ConcreteSection::ReadDescription(const std::string& text)
{
  ConcreteDesign& design = *owner;
  top = BarLayout();
  bottom = BarLayout();
  design.stirrups.legs = 0;
  design.stirrups.stirrupDiameter = 0;
  design.stirrups.stirrupSpacing = 0.0;
  bool symmetric = false;
  // References to the members themselves, so groups added below land in top or bottom directly.
  // Situation 5 has its tension face at the top.
  BarLayout& tension = situation == 5 ? top : bottom;
  BarLayout& compression = situation == 5 ? bottom : top;

  std::size_t p = 0;
  for (;;) {
    while (p < text.size() && std::isspace(static_cast<unsigned char>(text[p])))
      ++p;
    if (p >= text.size())
      break;
    if (StartsWithNoCase(text, p, "Symmetric")) {
      symmetric = true;
      p += 9;
      continue;
    }
    const Keyword* keyword = nullptr;
    for (const Keyword& k : EntryKeywords) {
      if (StartsWithNoCase(text, p, k.text))
        keyword = &k;
    }
    // Text left over after an entry list also ends up here: "4D20x" is read as 4D20, then "x"
    // matches no keyword.
    if (!keyword)
      Undecodable(text, p);
    p += std::char_traits<char>::length(keyword->text);
    for (;;) {
      while (p < text.size() && (std::isspace(static_cast<unsigned char>(text[p])) || text[p] == ','))
        ++p;
      Entry e;
      const std::size_t start = p;
      // The list of a keyword ends at the first text that is no entry; the outer loop then looks
      // for a keyword there.
      if (p >= text.size() || !ReadEntry(text, p, e))
        break;
      if (keyword->kind == EntryKind::Stirrup) {
        // A stirrup entry without its spacing leaves st undefined.
        if (!e.spaced)
          Undecodable(text, start);
        // A further stirrup entry replaces the one before, whereas bar entries add up as groups.
        design.stirrups.legs = e.n;
        design.stirrups.stirrupDiameter = e.d;
        design.stirrups.stirrupSpacing = e.s / 100.0;
        continue;
      }
      const bool toTension = keyword->kind == EntryKind::Tension;
      BarLayout& face = toTension ? tension : compression;
      const bool isBottom = &face == &bottom;
      // A spacing becomes a number of bars across b: 1D12c/15cm with b = 1 gives 1 * 1 / 0.15 =
      // 6.67 bars.
      AddGroup(face, e.d, e.spaced ? e.n * b / (e.s / 100.0) : e.n,
               isBottom ? "Could not decode Sectiondescription -3-\n" : "Could not decode Sectiondescription -4-\n");
      // One flag serves both faces, so the last bar entry read decides it. Stirrup entries have
      // gone on to the next entry before this.
      spacedLayout = e.spaced ? 1 : 0;
    }
  }

  // Copied before the corner bars are split, so both faces are split alike. Where both faces were
  // given, the top one wins.
  if (symmetric) {
    arrangement = 3;
    design.bendingClass = 3;
    if (top.count == 0)
      top = bottom;
    else
      bottom = top;
  } else if (arrangement == 3) {
    // A symmetric state from before does not survive a description without the word.
    arrangement = 1;
    design.bendingClass = 1;
  }
  SetCornerBars(top);
  SetCornerBars(bottom);
  ApplyCompressionBarRule();
  AsTop = top.Area();
  AsBot = bottom.Area();
  ComputeMechanicalCovers();
}

void ConcreteSection::WriteDescription(std::string& out) const
{
  out.clear();
  auto face = [&](const char* prefix, const BarLayout& layout) {
    if (layout.count == 0)
      return;
    out += prefix + FaceEntries(layout, spacedLayout, b) + " ";
  };
  if (arrangement == 3) {
    out += "Symmetric ";
    face("As=", top);
  } else if (AsTop >= AsBot) {
    face("As=", top);
    face("A's=", bottom);
  } else {
    face("As=", bottom);
    face("A's=", top);
  }
  const StirrupRecord& st = owner->stirrups;
  // %g hides the rounding of the conversion to cm: 0.07 * 100 prints as 7.
  if (st.legs != 0)
    out += Format("At=%iD%ic/%gcm", st.legs, st.stirrupDiameter, st.stirrupSpacing * 100.0);
}

// Leaves out empty for a layout without groups. Counted bars of two groups with one diameter are
// joined, so the 2 + 3 bars of a split group read as 5 again; three groups stay apart.
void ConcreteSection::LayoutText(std::string& out, const BarLayout& layout, int face) const
{
  out.clear();
  if (spacedLayout == 1) {
    const BarLayout m = Merged(layout);
    for (int g = 0; g < m.count; ++g) {
      if (!(m.bars[g] > 0.0))
        continue;
      if (!out.empty())
        out += ",";
      out += Format("%s%i a %icm", Diameter, m.diameter[g], SpacingCm(b, m.bars[g]));
    }
    return;
  }
  auto group = [&](double bars, int d) { return Format("%i%s%i", WholeBars(bars), Diameter, d); };
  switch (layout.count) {
    case 1:
      out = group(layout.bars[0], layout.diameter[0]);
      break;
    case 2:
      if (layout.diameter[0] == layout.diameter[1])
        out = group(layout.bars[0] + layout.bars[1], layout.diameter[0]);
      else
        out = group(layout.bars[0], layout.diameter[0]) + "," + group(layout.bars[1], layout.diameter[1]);
      break;
    case 3:
      // Only the text before the third group depends on the face: a comma for face 0, a space for
      // the other.
      out = group(layout.bars[0], layout.diameter[0]) + "," + group(layout.bars[1], layout.diameter[1]) +
            (face == 0 ? "," : " ") + group(layout.bars[2], layout.diameter[2]);
      break;
    default:
      break;
  }
}

void ConcreteSection::GiveLayoutText(std::string& out, int face) const
{
  LayoutText(out, face == 0 ? top : bottom, face);
}

// The continuing bars are written under the section's own spacedLayout and b, as LayoutText reads
// both from the section.
void ConcreteSection::GiveContinuingLayoutText(std::string& out, int face) const
{
  LayoutText(out, face == 0 ? continuingTop : continuingBottom, face);
}

}  // namespace strakon
