/*
 * Writes the report's tables of forces, properties and additional safety coefficients as HTML
 * through a FormatWriter. The tables compute little themselves: apart from the extreme shear and
 * the overall coefficient, they show values that the checks have already stored in the sections
 * and stirrups, so those checks must run first. Many table tags are opened in one call and closed
 * in a later one, which makes the order of the writes part of the layout. Stored lengths and areas
 * are in metres and are converted to centimetres in most cells.
 */
#include "strakon/concrete/elementtables.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "strakon/concrete/concretedesign.h"
#include "strakon/concrete/drawings.h"
#include "strakon/concrete/report/textformat.h"

namespace strakon {

namespace {

constexpr double Tolerance = 1e-7;
// Values above 0.99 but below 1.0 are still shown as normal, which leaves a margin for rounding in
// the design.
constexpr double RedLimit = 0.99;

void WriteRow(FormatWriter& writer, bool red, const std::string& row)
{
  if (red)
    writer.WriteRed("", row);
  else
    writer.Write("", row);
}

// "%.2f" below 10, else "&gt;10.00".
std::string Coefficient(double value)
{
  // 1.234 is shown as 1.23 and 12.5 as the fixed text; the greater-than sign is written as an
  // entity because the result goes into HTML.
  return value < 10.0 ? Format("%.2f", value) : std::string("&gt;10.00");
}

// A safety row, red at 0.99 and below.
void WriteSafety(FormatWriter& writer, const char* name, double value)
{
  WriteRow(writer, value <= RedLimit, Format("<tr><td>%s<td>%s</tr>\n", name, Coefficient(value).c_str()));
}

// The row of one face's reinforcement (sub "inf" or "sup").
void WriteReinforcement(FormatWriter& writer, const ConcreteSection& section, int face)
{
  // Face 0 is the top and 1 the bottom, the same numbering that GiveLayoutText takes below.
  const BarLayout& layout = face == 0 ? section.top : section.bottom;
  const double As = face == 0 ? section.AsTop : section.AsBot;
  const char* sub = face == 0 ? "sup" : "inf";
  static const char NotAvailable[] = "<font color=\"red\">N/A</font>";
  // Three outcomes: without an area both cells are red N/A; with enough bars the area and the bar
  // text are shown; with too few bars the area stays visible in red but the bars read N/A. An area
  // of 0.000226 m2 is written as 2.26 cm2.
  if (As < Tolerance) {
    writer.Write("tr", Format("<td>A<sub>s,%s</sub><td>%s<td>%s", sub, NotAvailable, NotAvailable));
  } else if (ProvidesArea(layout, As)) {
    std::string text;
    section.GiveLayoutText(text, face);
    writer.Write("tr", Format("<td>A<sub>s,%s</sub><td>%.3gcm<sup>2</sup><td>%s", sub, As * 1e4, text.c_str()));
  } else {
    writer.Write("", Format("<font color=\"red\"><tr><td>A<sub>s,%s</sub><td>%.3gcm<sup>2</sup><td>%s</tr></font>\n",
                            sub, As * 1e4, NotAvailable));
  }
}

void WriteSectionHeading(FormatWriter& writer, int sectionCount, int colspan, int i)
{
  // An element with a single section needs no heading to tell its rows apart.
  if (sectionCount > 1)
    writer.Write("", Format("<tr><td colspan=%i><strong>%s%i</strong></tr>\n", colspan, "Secci\xF3n: ", i + 1));
}

}  // namespace

const char* ReinforcementKind(int elementUse, int bendingClass)
{
  static const char* const Kinds[] = {"Sim\xE9trico",
                                      "Pilar arm. sim\xE9trica",
                                      "Viga sec. central",
                                      "Viga sec. extremos",
                                      "Viga",
                                      "Placa",
                                      "L\xE1mina",
                                      "Muro"};
  // Use 0 has two names: bending classes 1 and 2 replace the table's first entry.
  if (elementUse == 0 && (bendingClass == 1 || bendingClass == 2))
    return "A flexi\xF3n";
  // The range test protects the array; an unknown use gives an empty text rather than a null
  // pointer, so the result can go straight into a %s.
  return elementUse >= 0 && elementUse <= 7 ? Kinds[elementUse] : "";
}

double ConcreteDesign::GiveShearExtreme() const
{
  double kept = 0.0;
  // Samples 21 stations from 0 to the full length, every 0.3 m for a 6 m element. The first value
  // is taken whatever it is, and a later one replaces it only when larger in size by more than the
  // tolerance. V is reset each time so that no value carries over from the station before.
  for (int i = 0; i <= 20; ++i) {
    double V = 0.0;
    GiveShearAt(i * 0.05 * length, V);
    if (i == 0 || std::fabs(V) > std::fabs(kept) + Tolerance)
      kept = V;
  }
  return std::fabs(kept);
}

int ConcreteDesign::WriteForcesTable(FormatWriter& writer)
{
  double N = 0.0, Mmain = 0.0, Msec = 0.0;
  GiveUltimateExtremes(N, Mmain, Msec);
  const double V = GiveShearExtreme();

  writer.Write("", Format("<p align=\"center\"><strong>%s</strong></p>\n", "Esfuerzos sobre la secci\xF3n"));
  writer.Write("", "<table border=1 align=left>\n");
  // Shell modes name the moment after their own direction, 1 for x and 2 for y; otherwise the main
  // axis decides, and the secondary moment takes the other letter.
  const char* main = shellMode == 1 ? "x" : shellMode == 2 ? "y" : mainAxis == 1 ? "y" : "z";
  const char* secondary = mainAxis == 1 ? "z" : "y";
  // Shells have no column for a secondary moment, and their single-point values below are given
  // per metre of width.
  if (shellMode == 0) {
    writer.Write("", Format("<tr><td>Esfuerzo axil<td>Momento principal(M%s')<td>Momento secundario(M%s')"
                            "<td>Cortante</tr>",
                            main, secondary));
  } else {
    writer.Write("", Format("<tr><td>Esfuerzo axil<td>Momento (M%s')<td>Cortante</tr>", main));
  }

  // One result point has a single set of forces, so the numbers themselves are printed, scaled by
  // 0.001 to kN and kNm.
  if (resultPoints == 1) {
    if (shellMode == 0)
      writer.Write("", Format("<tr><td>%gkN<td>%gkN\xB7m<td>%gkN\xB7m<td>%gkN</tr>", N * 0.001, Mmain * 0.001,
                              Msec * 0.001, V * 0.001));
    else
      writer.Write("", Format("<tr><td>%gkN/m<td>%gkN\xB7m/m<td>%gkN/m</tr>", N * 0.001, Mmain * 0.001, V * 0.001));
  } else {
    // With several points one number would not describe the element, so a nonzero force refers the
    // reader to the diagrams drawn below, and a force within the tolerance of zero is shown as
    // 0.0.
    std::string row = "<tr>";
    for (double value : {N, Mmain, Msec, V})
      row += std::fabs(value) < Tolerance ? "<td>0.0" : "<td>ver graf.";
    writer.Write("", row + "</tr>");
  }
  writer.Write("", "</table>\n");
  writer.Write("", "<br clear=all>");

  // Images are only worth making when the report shows them.
  if (resultPoints > 1 && writer.Active()) {
    // The first diagram that fails ends the method with -1; the table is already closed by then,
    // so the caller can go on writing the report.
    for (int kind = 1; kind <= 4; ++kind) {
      if (DrawStrengthDiagram(kind, writer, "center") == -1)
        return -1;
    }
  }
  return 0;
}

int ConcreteDesign::WritePropertiesTable(FormatWriter& writer)
{
  // This borderless outer table sets the two inner tables side by side. It stays open until the
  // last table end tag of the method.
  writer.Write("", "<table border=0>\n<tr><td>");
  writer.Write("", Format("<p align=\"center\"><strong>%s</strong></p>\n", "Propiedades del elemento"));
  writer.Write("", "<table border=1 align=left>\n");
  writer.Write("", Format("<tr><td>%s<td>%.3gm</tr>\n", "Longitud", length));
  writer.Write("", Format("<tr><td>Recubrimiento geom.<td>%.3lgcm</tr>\n", covering * 100));

  for (int i = 0; i < sectionCount; ++i) {
    const ConcreteSection& s = sections[i];
    WriteSectionHeading(writer, sectionCount, 3, i);
    WriteReinforcement(writer, s, 1);
    WriteReinforcement(writer, s, 0);
    // Side bars are listed only for arrangement 3, and only when their area is more than rounding
    // noise.
    const double side = s.SideBarArea();
    if (s.arrangement == 3 && side > Tolerance)
      writer.Write("tr", Format("<td>A<sub>s,med</sub><td>%.3gcm<sup>2</sup><td>Sim\xE9trica", side * 1e4));
    writer.Write("",
                 Format("<tr><td>Recubrimiento mec.<td>d'<sub>inf</sub>=%.3lgcm <td>d'<sub>sup</sub>=%.3lgcm</tr>\n",
                        s.bottomCover * 100, s.topCover * 100));
    writer.Write("", Format("<tr><td>%s<td>%s", "Tipo de armado", ReinforcementKind(elementUse, bendingClass)));
    // Member class 2 gets no remark about compression bars, so its row is closed at once.
    if (memberClass == 2)
      writer.Write("", "</tr>\n");
    else if (s.compressionBarsCounted)
      writer.Write("", "<td width=110>Se considera arm. compresi\xF3n</tr>\n");
    else
      writer.Write("", "<td width=110>No se considera arm. compresi\xF3n</tr>\n");
  }

  writer.Write("", Format("<tr><td colspan=3><strong>%s</strong></tr>\n", "Armadura transversal"));
  // The first and last cells span two rows; the row with the maximum spacing, written after the
  // stirrup cell, fills the middle column of the second one.
  writer.Write("", Format("<tr><td rowspan=2>A<sub>t</sub><td>A<sub>t,min</sub>=%.3gcm<sup>2</sup>/m",
                          stirrups.requiredArea * 1e4));
  // A diameter of 0 means that there are no stirrups to show. N/A is then plain when the
  // transverse safety reaches 1 within the tolerance, and red when it does not.
  if (stirrups.stirrupDiameter != 0)
    writer.Write("", Format("<td rowspan=2>1e%ir<sym>f</sym>%ic/%gcm\n</tr>", stirrups.legs, stirrups.stirrupDiameter,
                            stirrups.stirrupSpacing * 100));
  else if (stirrups.transverseSafety > 1 - Tolerance)
    writer.Write("", "<td rowspan=2>N/A\n</tr>");
  else
    writer.Write("", "<td rowspan=2><font color=\"red\">N/A</font>\n</tr>");
  writer.Write("tr", Format("<td>Sep. max: %gcm", stirrups.maxStirrupSpacing * 100));
  writer.Write("", "</table>\n");
  writer.Write("", "<td>\n");
  writer.Write("", "<table border=1 align=left>\n");
  writer.Write("", Format("<tr><td colspan=2><strong>%s</strong></tr>\n", "Coeficientes adicionales de seguridad"));

  // Starts at the largest double so that the first safety value replaces it; g ends as the
  // smallest coefficient over the sections and the stirrups.
  double g = DBL_MAX;
  for (int i = 0; i < sectionCount; ++i) {
    const ConcreteSection& s = sections[i];
    WriteSectionHeading(writer, sectionCount, 2, i);
    WriteSafety(writer, "Armadura m\xEDnima longitudinal", s.minimumSafety);
    WriteSafety(writer, "Armadura longitudinal", s.longitudinalSafety);
    // Below -0.01: no service load cases.
    if (s.crackingSafety < -0.01)
      writer.WriteRed("", "<tr><td>Comprobaci\xF3n fisuraci\xF3n<td>N/A (no hay esf. serv.)</tr>\n");
    else
      WriteSafety(writer, "Comprobaci\xF3n fisuraci\xF3n", s.crackingSafety);
    g = std::min({g, s.minimumSafety, s.longitudinalSafety});
    // A section without service load cases must not pull the overall coefficient down with its
    // negative marker, so its cracking value is left out.
    if (s.crackingSafety > -0.01)
      g = std::min(g, s.crackingSafety);
  }
  WriteSafety(writer, "Armadura transversal", stirrups.transverseSafety);
  g = std::min(g, stirrups.transverseSafety);
  // The overall coefficient follows the same red limit as the single rows: values of 1.35, 1.10
  // and 0.97 give 0.97, shown in red.
  WriteRow(writer, g <= RedLimit,
           Format("<tr><td><strong>Coeficiente global<td>%s</strong></tr>\n", Coefficient(g).c_str()));

  const ConcreteSection& first = sections[0];
  // Covers the case where the coefficients look sufficient but the bars of the first section do
  // not provide its areas; with g at or below the limit the red row above already tells the
  // reader.
  if (g > RedLimit && (!ProvidesArea(first.top, first.AsTop) || !ProvidesArea(first.bottom, first.AsBot)))
    writer.WriteRed("", "<tr><td colspan=2>No se ha podido calcular la armadura</tr>\n");
  writer.Write("",
               "<tr><td colspan=2><strong>Nota:</strong>Coeficiente mayor o igual a 1.0 indica seguridad en la "
               "estructura</tr>\n");
  writer.Write("", "</table>\n");
  writer.Write("", "</table>\n");
  return 0;
}

}  // namespace strakon
