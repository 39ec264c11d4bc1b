/*
 * Finds the worst stress point of each steel-profile beam and reports it. CheckSteelBars collects
 * the steel elements of a mesh, starts their records from an optional history, passes the points
 * of each solved case through CheckSteelPoint, then writes the factors as a result block and hands
 * the bars to the HTML report. For a time history, AccumulateSteelBarHistory does the same for the
 * current case slot alone, so it has to run for a step before the next one replaces it. The report
 * opens its file at the first AddBar and is completed by Finish, after the last mesh.
 */
#include "strakon/analysis/steelcheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

#include "postfile/postinterface.h"
#include "strakon/analysis/analysis.h"
#include "strakon/base/messages.h"
#include "strakon/concrete/report/formatwriter.h"
#include "strakon/concrete/report/textformat.h"
#include "strakon/elements/elemgeometry.h"
#include "strakon/model/elem.h"
#include "strakon/model/material.h"
#include "strakon/model/mesh.h"
#include "strakon/model/profiles.h"

namespace strakon {

// A steel-profile element of a mesh with what its check keeps.
struct SteelBarReport::Bar {
  // The bar owns neither the element nor the material; both must outlive it.
  const Elem* elem;
  const Material* material;
  SteelSection section;
  double length;
  // Starts with factor 0, so a bar without load keeps a record of zeros.
  SteelCheckRecord record;
};

// Result units of the report: names and factors of the quantities.
struct SteelBarReport::Units {
  std::string length, force, moment, pressure;
  double lengthFactor, forceFactor, momentFactor, pressureFactor;

  // The leading :: is needed because plain Units here names this struct, not the project's units.
  // The factors multiply values in model units at the moment of printing.
  explicit Units(const ::strakon::Units& u)
      : length(u.GiveUnitsNames("m")),
        force(u.GiveUnitsNames("N")),
        moment(u.GiveUnitsNames("N\xB7m")),
        pressure(u.GiveUnitsNames("Pa")),
        lengthFactor(u.GiveResUnitsFactor("m")),
        forceFactor(u.GiveResUnitsFactor("N")),
        momentFactor(u.GiveResUnitsFactor("N\xB7m")),
        pressureFactor(u.GiveResUnitsFactor("Pa"))
  {}
};

namespace {

using SteelBar = SteelBarReport::Bar;
using ReportUnits = SteelBarReport::Units;

// Accented letters are Latin-1 byte escapes. A hex escape takes in every hex digit after it, so a
// letter from a to f right behind one would need a split literal.
constexpr char Title[] = "Comprobaci\xF3n de las barras met\xE1licas";

// What the factor leaves out: it is a stress check of the cross-section.
constexpr char SectionOnlyNote[] =
    "<font color=\"red\">Solo</font> se comprueban las tensiones de la secci\xF3n: el factor de resistencia "
    "<font color=\"red\">No</font> incluye el pandeo por flexi\xF3n ni el pandeo lateral por torsi\xF3n, ni la "
    "interacci\xF3n del cortante con la flexi\xF3n; los efectos de segundo orden solo entran con el an\xE1lisis "
    "P-DELTA";

std::vector<SteelBar> GiveSteelBars(Project& p, const Mesh& mesh)
{
  std::vector<SteelBar> bars;
  // Next keeps its place in the cursor; a null element ends the loop.
  int32_t cursor = 0;
  while (const Elem* e = mesh.GiveElems().Next(cursor)) {
    const Material* m = e->GiveMaterial(p.Materials);
    SteelBar bar{e, m, {}, 0.0, {}};
    // Elements without a material, or with one that is not a steel profile, are passed over, so a
    // mesh may mix steel bars with others.
    if (m && GiveSteelSection(*m, bar.section) == 0) {
      // The straight distance between the first two nodes, in model units. It feeds only the
      // length column of the report, not the stresses.
      bar.length = std::sqrt(SquaredDistance(*e->Nodes[0], *e->Nodes[1]));
      bars.push_back(bar);
    }
  }
  return bars;
}

// Keeps, over the division points of the current case slot, the point of
// the largest resistance factor; rows is work space.
void AccumulateCase(Analysis& analysis, int meshIndex, std::vector<SteelBar>& bars, std::vector<double>& rows)
{
  const Project& p = analysis.project;
  const int32_t width = p.DofsPerNode;
  // With fewer than six degrees of freedom per node only the leading components are copied, and
  // the others stay zero in forces.
  const int components = width < 6 ? width : 6;
  // One row for each division point with both ends included: 10 divisions and 6 degrees of freedom
  // take 11 x 6 = 66 values.
  rows.resize(static_cast<std::size_t>(p.NumOfDivisions + 1) * width);
  for (SteelBar& bar : bars) {
    // The buffer is shared by all bars; without this the values of the previous bar would still be
    // in it when the rows are filled.
    std::fill(rows.begin(), rows.end(), 0.0);
    analysis.FillDiagramRows(meshIndex, *bar.elem, rows.data());
    for (int j = 0; j <= p.NumOfDivisions; ++j) {
      double forces[6] = {};
      std::copy_n(&rows[static_cast<std::size_t>(j) * width], components, forces);
      const SteelCheckRecord r = CheckSteelPoint(bar.section, forces);
      // The comparison is strict, so among equal factors the first one met stays, be it from the
      // history, an earlier case or an earlier point.
      if (r.Factor > bar.record.Factor)
        bar.record = r;
    }
  }
}

// The same over every solved case.
void Accumulate(Analysis& analysis, int meshIndex, std::vector<SteelBar>& bars)
{
  Project& p = analysis.project;
  // The case is chosen through the project's CurrentCase, not through an argument, so it is put
  // back after the loop for the code that runs next.
  const int32_t saved = p.CurrentCase;
  std::vector<double> rows;
  // Case slots count from 1. With no solved case the bars keep the records they came with.
  for (int c = 1; c <= p.GiveNumSolvedCases(); ++c) {
    p.CurrentCase = c;
    AccumulateCase(analysis, meshIndex, bars, rows);
  }
  p.CurrentCase = saved;
}

// Every bar starts from its worst point kept in the history.
void StartFromHistory(std::vector<SteelBar>& bars, const SteelBarHistory& history)
{
  // Records are found by the address of the element, so a history fits only the same Elem objects.
  // A bar without an entry keeps its zero record.
  for (SteelBar& bar : bars) {
    const auto kept = history.Worst.find(bar.elem);
    if (kept != history.Worst.end())
      bar.record = kept->second;
  }
}

// Leaves the table open for the rows; WriteReportTail closes it. The twelve heads must stay in the
// order of the values in WriteReportRow.
void WriteReportHead(FormatWriter& report, const ReportUnits& u)
{
  report.Write("", Format("<html>\n<head>\n<title>%s</title>\n</head>\n<body bgcolor=\"#FFFFFF\">\n", Title));
  report.Write("h1", Title);
  report.Write("", "<table border=1 align=center>\n");
  report.Write("", Format("<b><tr><td>%s<td>%s(%s)<td>%s<td>%s<td>%s(%s)<td>%s(%s)<td>%s(%s)<td>%s(%s)<td>%s(%s)"
                          "<td>%s(%s)<td>%s(%s)<td>%s</tr></b>\n",
                          "Num", "L", u.length.c_str(), "Perfil", "Acero", "N", u.force.c_str(), "My", u.moment.c_str(),
                          "Mz", u.moment.c_str(), "Qy", u.force.c_str(), "Qz", u.force.c_str(), "T", u.moment.c_str(),
                          "Von Misses", u.pressure.c_str(), "FS"));
}

void WriteReportRow(FormatWriter& report, const ReportUnits& u, const SteelBar& bar, const std::string& profile,
                    const std::string& grade)
{
  const SteelCheckRecord& r = bar.record;
  // Forces are stored as N, Qy, Qz, T, My, Mz but shown as N, My, Mz, Qy, Qz, T, hence the indexes
  // 0, 4, 5, 1, 2, 3 below.
  const double* F = r.Forces;
  report.Write("", Format("<tr><td>%i<td>%.4g<td>%s<td>%s<td>%.4g<td>%.4g<td>%.4g<td>%.4g<td>%.4g<td>%.4g<td>%.4g"
                          "<td>%.3g</tr>\n",
                          bar.elem->Number, bar.length * u.lengthFactor, profile.c_str(), grade.c_str(),
                          F[0] * u.forceFactor, F[4] * u.momentFactor, F[5] * u.momentFactor, F[1] * u.forceFactor,
                          F[2] * u.forceFactor, F[3] * u.momentFactor, r.VonMisesMax * u.pressureFactor, r.Factor));
}

// Returns the text instead of writing it, because bars arrive one at a time while their table is
// still open; the sections can only follow once it is closed.
std::string CalculationSection(const ReportUnits& u, const SteelBar& bar, const std::string& profile)
{
  const SteelSection& s = bar.section;
  const SteelCheckRecord& r = bar.record;
  const char* l = u.length.c_str();
  const char* pa = u.pressure.c_str();
  const double f = u.pressureFactor;
  std::string text =
      Format("<h3>C\xE1lculo de una barra. Elemento %i Perfil %s</h3>\n", bar.elem->Number, profile.c_str());
  text += Format("<p>A=%.3g%s<sup>2</sup></p>\n", s.A, l);
  text += Format("<p>Iy=%.3g%s<sup>4</sup></p>\n", s.Iy, l);
  text += Format("<p>Iz=%.3g%s<sup>4</sup></p>\n", s.Iz, l);
  text += Format("<p>Wy=Iy/Zg=%.3g/%.3g=%.3g%s<sup>3</sup></p>\n", s.Iy, s.Zg, s.Wy, l);
  text += Format("<p>Wz=Iz/Yg=%.3g/%.3g=%.3g%s<sup>3</sup></p>\n", s.Iz, s.Yg, s.Wz, l);
  text += Format("<p>Aty=%.3g%s<sup>2</sup></p>\n", s.Aty, l);
  text += Format("<p>Atz=%.3g%s<sup>2</sup></p>\n", s.Atz, l);
  text += "<p><sym>s</sym><sub>x</sub>=N/A+My/Wy+Mz/Wz=" + Format("%.3g%s</p>\n", r.Sx * f, pa);
  text += "<p><sym>t</sym><sub>y</sub>=Qy/Aty=" + Format("%.3g%s</p>\n", r.Txy * f, pa);
  text += "<p><sym>t</sym><sub>z</sub>=Qz/Atz=" + Format("%.3g%s</p>\n", r.Txz * f, pa);
  text += "<p><sym>s</sym><sub>von misses,1</sub>=" +
          Format("<sym>s</sym><sub>x</sub>=%.3g%s</p>\n", r.VonMises[0] * f, pa);
  text += std::string("<p><sym>s</sym><sub>von misses,2</sub>=") + "(3.0\xB7<sym>t</sym><sub>y</sub><sup>2</sup>)" +
          Format("<sup>1/2</sup>=%.3g%s</p>\n", r.VonMises[1] * f, pa);
  text += std::string("<p><sym>s</sym><sub>von misses,3</sub>=") + "(3.0\xB7<sym>t</sym><sub>z</sub><sup>2</sup>)" +
          Format("<sup>1/2</sup>=%.3g%s</p>\n", r.VonMises[2] * f, pa);
  // The verdict takes unscaled stresses, since the tolerance in SteelBarHolds is in model units.
  // Both branches print the same condition, and the red one states that it is not met.
  if (SteelBarHolds(r.VonMisesMax, s.fy))
    text += Format("<p><sym>s</sym><sub>von misses,max</sub>=%.3g%s &lt; %.3g%s CUMPLE</p>\n", r.VonMisesMax * f, pa,
                   s.fy * f, pa);
  else
    text += Format(
        "<font color=\"red\"><p><sym>s</sym><sub>von misses,max</sub>=%.3g%s &lt; %.3g%s NO CUMPLE</p>"
        "</font>\n",
        r.VonMisesMax * f, pa, s.fy * f, pa);
  return text;
}

// What the checked results include of second-order effects.
enum class SecondOrder { None, All, StaticStateOnly };

// None leaves the switch for the last return, so each path yields a string literal, which the
// caller need not free.
const char* SecondOrderNote(SecondOrder included)
{
  switch (included) {
    case SecondOrder::All:
      return "Se ha considerado an\xE1lisis P-DELTA. Por tanto los efectos de segundo orden van incluidos en dicho "
             "an\xE1lisis";
    case SecondOrder::StaticStateOnly:
      return "Se ha considerado an\xE1lisis P-DELTA solo en el estado est\xE1tico de cada caso: la respuesta "
             "din\xE1mica se calcula con la rigidez lineal y el factor de resistencia <font color=\"red\">No</font> "
             "incluye sus efectos de segundo orden";
    case SecondOrder::None:
      break;
  }
  return "<font color=\"red\">No</font> se ha considerado an\xE1lisis P-DELTA. Por tanto el factor de resistencia "
         "<font color=\"red\">No</font> incluye efectos de segundo orden";
}

// The order of the writes is the order of the page: end of the table, comments, then the
// calculations gathered by AddBar.
void WriteReportTail(FormatWriter& report, const ReportUnits& u, SecondOrder included, const std::string& calculations)
{
  report.Write("", "</table>");
  report.Write("", "<br clear=all>");
  report.Write("h2", "Comentarios");
  report.Write("", "<ul>");
  report.Write("li", SecondOrderNote(included));
  report.Write("li", SectionOnlyNote);
  // Filled and printed in one order, which must agree with the heads A37, A42, A52.
  double fy[3];
  GiveSteelGradeStrengths(fy[0], fy[1], fy[2]);
  std::string grades =
      "El l\xEDmite de resistencia considerado para los aceros es de:"
      "<center><table border=1 align=center>\n<tr><td>A37<td>A42<td>A52</tr><tr>";
  for (double v : fy)
    grades += Format("<td>%.3g%s", v * u.pressureFactor, u.pressure.c_str());
  report.Write("li", grades + "</tr></table></center>");
  report.Write("li", "Un factor menor que 1.0 indica seguridad en la barra");
  report.Write("", "</ul>");
  if (!calculations.empty())
    report.Write("", calculations);
  report.Write("", "</body>\n</html>");
}

void WriteRangesTable()
{
  // CheckSteelBars passes this same name to BeginVistrelResult, so the two should change together.
  // A factor of 0.95 lies in the second range; 1.0 means a stress equal to fy.
  postfile::PostBeginRangesTable("Resistance_factor");
  postfile::PostWriteRange(0.0, 0.9, "Very safe");
  postfile::PostWriteRange(0.9, 1.0, "Safe");
  postfile::PostWriteMaxRange(1.0, "NOT safe");
  postfile::PostEndRangesTable();
}

}  // namespace

int GiveSteelSection(const Material& material, SteelSection& s)
{
  if (material.GiveSteelSectionProps(s.widthY, s.widthZ, s.Iy, s.Iz, s.J, s.A, s.cy, s.cz, s.Aty, s.Atz, s.fy) != 0)
    return -1;
  // Takes the larger distance from the centroid to an edge, as it gives the smaller modulus and so
  // the larger bending stress. A centroid at mid-width takes the second branch, where both
  // distances are equal.
  s.Zg = 0.5 * s.widthZ < s.cz ? s.cz : s.widthZ - s.cz;
  // For width 0.075 and cy 0.0201, half the width is 0.0375, not below cy, so Yg = 0.075 - 0.0201
  // = 0.0549.
  s.Yg = 0.5 * s.widthY < s.cy ? s.cy : s.widthY - s.cy;
  s.Wy = s.Iy / s.Zg;
  s.Wz = s.Iz / s.Yg;
  return 0;
}

SteelCheckRecord CheckSteelPoint(const SteelSection& s, const double forces[6])
{
  SteelCheckRecord r;
  for (int k = 0; k < 6; ++k)
    r.Forces[k] = forces[k];
  // The torsion forces[3] is kept in the record for the report but enters no stress.
  const double N = forces[0], Qy = forces[1], Qz = forces[2], My = forces[4], Mz = forces[5];
  // Sizes are added so that the signs of N, My and Mz cannot cancel. With A = 0.00285 and Wy =
  // 1.94e-4, N = 28500 and My = -1940 give 1e7 each, together 2e7.
  r.Sx = std::fabs(Mz / s.Wz) + std::fabs(My / s.Wy) + std::fabs(N / s.A);
  r.Txy = std::fabs(Qy / s.Aty);
  r.Txz = std::fabs(Qz / s.Atz);
  r.VonMises[0] = std::fabs(r.Sx);
  // Pure shear gives sqrt(3) times its stress. The normal stress and the two shears are three
  // separate candidates, and the largest governs; they are not combined.
  r.VonMises[1] = std::sqrt(3.0 * r.Txy * r.Txy);
  r.VonMises[2] = std::sqrt(3.0 * r.Txz * r.Txz);
  r.VonMisesMax = r.VonMises[0];
  for (int i = 1; i < 3; ++i) {
    if (r.VonMises[i] > r.VonMisesMax)
      r.VonMisesMax = r.VonMises[i];
  }
  r.Factor = r.VonMisesMax / s.fy;
  return r;
}

bool SteelBarHolds(double vonMisesMax, double fy)
{
  // The margin is absolute, not a share of fy: it lets a stress equal to fy pass despite rounding.
  return vonMisesMax <= fy + 1e-5;
}

std::string SteelReportBaseName(const std::string& resultFileName)
{
  // Without the suffix rfind gives npos, and substr then keeps the whole name.
  const std::size_t at = resultFileName.rfind(".moravel.res");
  return resultFileName.substr(0, at) + "_steel";
}

// Only a reference to the project is kept, so the project must outlive the report.
SteelBarReport::SteelBarReport(const Project& project, std::string base) : project_(project), base_(std::move(base)) {}

// Defined here because the header only declares Units and FormatWriter, and unique_ptr needs the
// complete types to delete them.
SteelBarReport::~SteelBarReport() = default;

void SteelBarReport::AddBar(const Bar& bar)
{
  // The first bar fixes the units and opens the file, so a run without steel bars leaves no report
  // behind.
  if (!writer_) {
    units_ = std::make_unique<Units>(project_.units);
    writer_ = std::make_unique<FormatWriter>("", base_, Title);
    if (!writer_->Opened())
      FatalMessage("Error: could not write file: ", writer_->FileName(), "\n");
    WriteReportHead(*writer_, *units_);
  }
  std::string profile, grade;
  bar.material->GiveSteelSectionName(profile, grade);
  WriteReportRow(*writer_, *units_, bar, profile, grade);
  calculations_ += CalculationSection(*units_, bar, profile);
}

void SteelBarReport::Finish()
{
  if (!writer_)
    return;
  // The results of a dynamic phase take P-Delta in their static state alone.
  const SecondOrder included = !project_.ConsiderPDelta                     ? SecondOrder::None
                               : project_.Dynamics && project_.DynamicPhase ? SecondOrder::StaticStateOnly
                                                                            : SecondOrder::All;
  WriteReportTail(*writer_, *units_, included, calculations_);
  // Close is where the outcome of the writing is tested; the single writes are not checked.
  if (!writer_->Close())
    FatalMessage("error: could not write ", writer_->FileName(), "\n");
  // With the writer gone a second Finish returns at once. An AddBar after this would start the
  // same file anew, so all rows must come first.
  writer_.reset();
}

void AccumulateSteelBarHistory(Analysis& analysis, int meshIndex, SteelBarHistory& history)
{
  Project& p = analysis.project;
  std::vector<SteelBar> bars = GiveSteelBars(p, *p.Meshes[meshIndex]);
  // Starting from the kept records means that storing the bars back below can raise a factor but
  // never lower it.
  StartFromHistory(bars, history);
  std::vector<double> rows;
  AccumulateCase(analysis, meshIndex, bars, rows);
  for (const SteelBar& bar : bars)
    history.Worst[bar.elem] = bar.record;
}

int CheckSteelBars(Analysis& analysis, int meshIndex, const std::string& analysisName, SteelBarReport* report,
                   const SteelBarHistory* history)
{
  Project& p = analysis.project;
  std::vector<SteelBar> bars = GiveSteelBars(p, *p.Meshes[meshIndex]);
  // Returns before any output, so a mesh without steel bars gets neither a ranges table nor a
  // result block.
  if (bars.empty())
    return 0;
  // Must precede Accumulate, which then replaces a kept point only by a larger factor.
  if (history)
    StartFromHistory(bars, *history);
  Accumulate(analysis, meshIndex, bars);

  WriteRangesTable();
  analysis.BeginVistrelResult("Resistance_factor", analysis.ResultTime, "", analysisName, 1, 2, "Resistance_factor",
                              "Beams1", "Resistance_factor");
  for (const SteelBar& bar : bars) {
    analysis.WriteScalar(bar.elem->Number, bar.record.Factor);
    if (report)
      report->AddBar(bar);
  }
  analysis.EndVistrelResult();
  return static_cast<int>(bars.size());
}

}  // namespace strakon
