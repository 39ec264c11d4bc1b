/*
 * Designs an element's reinforcement on request, checks it and writes its report. The work runs in
 * two stages: a silent one with the writer deactivated, which settles bars, areas and safety
 * values, and a written one that repeats the checks for their text. The tables and drawings come
 * before the written checks and show the results left in the sections and stirrups by the silent
 * stage.
 */
#include "strakon/concrete/concretedesign.h"
#include "strakon/concrete/report/textformat.h"

namespace strakon {

namespace {

// The three longitudinal checks of one section; true when one failed
// (cracking codes -2 to -4 do not count, see CheckElement).
bool CheckLongitudinal(ConcreteSection& s, double maxAxial, int design, FormatWriter& writer)
{
  // The checks are combined without short-circuiting, so the later ones still run and leave their
  // results after an earlier failure.
  bool failed = s.CalcMinimumLongitudinal(maxAxial, design, writer) == -1;
  failed |= s.CheckNormalForces(design, writer) == -1;
  const int cracking = s.CheckCracking(design, writer);
  // A failed compression limit (-2, -3) fails the element too; no service
  // forces (-4) do not.
  failed |= cracking == -1 || cracking == -2 || cracking == -3;
  return failed;
}

}  // namespace

int ConcreteDesign::CheckElement(int design, FormatWriter& writer)
{
  const int g = governingSection, n = sectionCount;
  writer.DeActivate();
  bool failed = false;
  if (design == 1) {
    // The governing section must be designed first, because the others start from a copy of its
    // layout.
    failed |= CheckLongitudinal(sections[g], maxAxial, 1, writer);
    if (n > 1)
      sections[g].CalcContinuingBars();
    for (int i = 0; i < n; ++i) {
      if (i == g)
        continue;
      ConcreteSection::CopyLayoutFrom(sections[i], sections[g]);
      failed |= CheckLongitudinal(sections[i], maxAxial, 1, writer);
    }
    failed |= CheckShear(1, writer) == -1;
    for (int i = 0; i < n; ++i)
      sections[i].UpdateAreas();
  }
  // Checks the final layouts again, since the design steps above may have changed bars and areas
  // after a section's own check.
  for (int i = 0; i < n; ++i)
    failed |= CheckLongitudinal(sections[i], maxAxial, 0, writer);
  failed |= CheckShear(0, writer) == -1;
  writer.PopActive();

  if (element)
    writer.Write("h2", Format("%s %i %s", "Elemento", element->Number, EscapeHtml(name).c_str()));
  else
    writer.Write("h2", Format("%s %s", "Secci\xF3n", EscapeHtml(name).c_str()));
  if (WriteForcesTable(writer) != 0)
    writer.Write("h2", "Problemas dibujando los esfuerzos");
  if (writer.Active()) {
    if (DrawElevation(writer, "center") != 0)
      writer.Write("h2", "Problemas dibujando la barra");
    for (int i = 0; i < n; ++i) {
      if (sections[i].DrawSection(writer, "center") != 0)
        writer.Write("h2", "Problemas dibujando la secci\xF3n");
    }
  }
  writer.Write("", "<br clear=all>");
  WritePropertiesTable(writer);
  writer.Write("", "<br clear=all>");
  CalcCovering(writer);
  for (int i = 0; i < n; ++i) {
    writer.Write("h2", Format("Comprobaci\xF3n secci\xF3n %i", i + 1));
    // The result is not needed here: the silent pass has already counted the same check.
    CheckLongitudinal(sections[i], maxAxial, 0, writer);
    writer.Write("", "<br clear=all>");
    writer.Write("", "<hr width=80% align=center>");
  }
  const bool shearFailed = CheckShear(0, writer) == -1;
  return shearFailed || failed ? -1 : 0;
}

}  // namespace strakon
