/*
 * Reads one concrete design problem from keyword lines, runs the design and writes the safeties
 * and the chosen bars as plain text. Read recognises the keyword and Line stores its data in the
 * ConcreteDesign; Complete then derives what the lines leave open, and PrepareSections fills the
 * sections once ChooseSections has run. The order of the input matters: nodes come before their
 * element, Shell_Element or NumResults before NumLC, NumLC before a loadcase, and a loadcase
 * before its forces. Bad input does not return to the caller but ends the process with a message.
 */
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "strakon/base/messages.h"
#include "strakon/base/voidplex.h"
#include "strakon/concrete/concretedesign.h"
#include "strakon/concrete/designline.h"
#include "strakon/concrete/report/outputset.h"
#include "strakon/concrete/report/textformat.h"
#include "strakon/elements/elemgeometry.h"
#include "strakon/elements/gausstonodes.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"

namespace strakon {

namespace {

constexpr double Tolerance = 1e-7;
// Bounds load cases times result points. With six components of 8 bytes, the ultimate and the
// service array stay at 48 MB each.
constexpr double MaxResultValues = 1e6;
// Coordinates and widths (m) beyond this make no finite length or area; a
// bar also needs a length that the scans along it can step through.
constexpr double MaxLength = 1e100;

// The keywords in the order in which they are tested.
enum Keyword {
  Header,
  TotalEndData,
  EndData,
  SteelType,
  Atmosphere,
  SubAtmosphere,
  Execution,
  Covering,
  M1Covering,
  M2Covering,
  Separations,
  BeamLength,
  Alpha,
  ShellElement,
  Gravity,
  SteelLong,
  SteelTransv,
  ElemName,
  ElemUse,
  NodeLine,
  ElementLine,
  PointInElement,
  WidthY,
  WidthZ,
  ConcreteRes,
  ServiceFactor,
  NumResults,
  NumLC,
  LoadCase,
  SectionBase,
  SectionLine,
  SymbolsAsImages,
  LocalAxes,
  End,
  BDisplacements,
  // The six bar keywords must stay together and in this order: Line passes k - BarAxial as the
  // component index, so BarMomentZ gives 5.
  BarAxial,
  BarShearY,
  BarShearZ,
  BarTorsor,
  BarMomentY,
  BarMomentZ,
  ShellAxial,
  ShellMoment,
  ShellShear,
  // Also the number of keywords: it ends the search in Read and sizes given_.
  Unknown
};

// Parallel to Keyword, entry by entry. The first entry that starts the line wins, so a longer
// keyword must stand before its own beginning: with "Section" ahead of "SectionBase", a
// SectionBase line would match "Section" and be refused for the glued "B".
constexpr const char* Keywords[] = {"problem type concrete dimension",
                                    "totalenddata",
                                    "enddata",
                                    "steeltype",
                                    "atmosphere",
                                    "subatmosphere",
                                    "execution",
                                    "covering",
                                    "m1covering",
                                    "m2covering",
                                    "separations",
                                    "BeamLength",
                                    "alpha",
                                    "Shell_Element",
                                    "gravity",
                                    "steellong",
                                    "steeltransv",
                                    "ElemName",
                                    "ElemUse",
                                    "node",
                                    "element",
                                    "PointInElement",
                                    "widthY",
                                    "widthZ",
                                    "concrete_res",
                                    "ServiceFactor",
                                    "NumResults",
                                    "NumLC",
                                    "loadcase",
                                    "SectionBase",
                                    "Section",
                                    "SymbolsAsImages",
                                    "Local Axes",
                                    "end",
                                    "BDisplacements",
                                    "B Axial Force",
                                    "Y' Shear",
                                    "Z' Shear",
                                    "Torsor",
                                    "Y' Momentus",
                                    "Z' Momentus",
                                    "Axial Force",
                                    "Momentus",
                                    "Shear"};

// The position in this table is the value stored in elementUse, so the order must not change.
constexpr const char* ElementUses[] = {"Automatic", "Support", "Beam central", "Beam extremes",
                                       "Beam all",  "Plate",   "Shell",        "Wall"};

std::string FirstWord(const std::string& text)
{
  std::istringstream is(text);
  std::string word;
  is >> word;
  return word;
}

// "Automatic" (true) or a number.
bool ReadAutomatic(const std::string& arg, double& value, bool& ok)
{
  // On "Automatic" the value is left alone, and the caller keeps its default.
  if (FirstWord(arg) == "Automatic") {
    ok = true;
    return true;
  }
  ok = ReadNumbers(arg, &value, 1) == 1;
  return false;
}

// Ends the run with exit 2 after the message: into the report under the
// tag (in red when asked), or on standard error when there is no report
// (input from standard input) or the report cannot be written, so that it
// always reaches the user; a report that cannot be written is a failed
// write, which leaves the earlier outputs.
[[noreturn]] void Stop(FormatWriter& report, const char* tag, const std::string& text, bool red)
{
  const bool opened = report.Opened() != 0;
  if (opened && red)
    report.WriteRed(tag, text);
  else if (opened)
    report.Write(tag, text);
  // Closing comes before the exit because a write can still fail at this point; the message then
  // goes to standard error as well.
  if (!opened || !report.Close()) {
    std::fprintf(stderr, "%s\n", text.c_str());
    if (opened) {
      std::fprintf(stderr, "error: could not write %s\n", report.FileName().c_str());
      OutputSet::Abandon();
    }
  }
  std::fflush(nullptr);
  ExitWithError();
}

// The reader of one problem: the design, its report, and the state of the
// lines read so far.
class DesignFileReader {
 public:
  DesignFileReader(ConcreteDesign& design, FormatWriter& writer) : D(design), W(writer) {}

  // Reads up to "enddata" (0), "totalenddata" or the end (1).
  int Read(std::istream& input);
  // Completes the derived data and checks that nothing required is missing.
  void Complete(const std::string* baseName);
  // Stores the description and the given covers into the sections.
  void PrepareSections();
  int Mode() const { return mode_; }

  // A reading error: its message in red under "h2", exit 2.
  [[noreturn]] void Error(const std::string& text) { Stop(W, "h2", text, true); }
  [[noreturn]] void InvalidLine()
  {
    Error("Error en la lectura del fichero. L\xEDnea no v\xE1lida: '" + EscapeHtml(line_) + "'");
  }
  [[noreturn]] void Missing(const char* keyword)
  {
    Error(std::string("Error en la lectura del fichero. Falta el dato: '") + keyword + "'");
  }

 private:
  void Line(Keyword k, const std::string& arg);
  void ReadElement(const std::string& arg);
  void ReadLoadCase(const std::string& arg);
  // The current load case's values of component c, or an invalid line.
  double* CurrentCase(int c);
  void ReadBarResults(const std::string& arg, int c);
  void ReadShellResults(const std::string& arg, int c);
  std::vector<int> ReadDiameters(const std::string& arg);

  ConcreteDesign& D;
  FormatWriter& W;
  std::string line_;  // from its first non-blank character
  // Indexed by Keyword. Serves both to find missing data at the end and to check the order of
  // lines while reading.
  bool given_[Unknown] = {};
  // Stays -1 until a loadcase follows NumLC, which makes force lines before it invalid.
  int kind_ = -1;  // current load case: 0 service, 1 ULS
  // Cases that fit in the arrays, counted separately for service and ULS.
  int capacity_ = 0;
  // Negative while no factor is given. Values up to 1 leave the service cases as they were read.
  double serviceFactor_ = -1.0;
  // In metres, and meaningful only with the matching flag below, since 0 is also a value that can
  // be given.
  double m1_ = 0.0, m2_ = 0.0;
  bool m1Given_ = false, m2Given_ = false;
  ReaVec3 point_{0.0, 0.0, 0.0};
  bool pointGiven_ = false;
  std::string description_;
  int mode_ = 0;
  // Owns the nodes, while the element holds plain pointers to them; the reader must therefore live
  // as long as those nodes are used, which covers CheckElement.
  std::map<int, std::unique_ptr<Node>> nodes_;
};

int DesignFileReader::Read(std::istream& input)
{
  bool lineEnd;
  while (ReadDesignLine(input, line_, lineEnd)) {
    int k = 0;
    // Stops at the first keyword that begins the line; k reaches Unknown when there is none.
    while (k < Unknown && line_.compare(0, std::char_traits<char>::length(Keywords[k]), Keywords[k]) != 0)
      ++k;
    if (k == Unknown)
      Error("Error en la lectura del fichero. L\xEDnea desconocida: '" + EscapeHtml(line_) + "'");
    // The keyword stands whole: a character glued to it ("element9 1 2")
    // would otherwise be read as the start of the argument.
    const std::size_t length = std::char_traits<char>::length(Keywords[k]);
    if (length < line_.size() && !std::isspace(static_cast<unsigned char>(line_[length])))
      InvalidLine();
    if (k == TotalEndData)
      return 1;
    if (k == EndData)
      return 0;
    std::string arg = line_.substr(length);
    // For a blank argument the search returns npos, and the erase then empties the string.
    arg.erase(0, arg.find_first_not_of(" \t"));
    // The name is free text and keeps its line end, so it bypasses Line and is not marked as
    // given.
    if (k == ElemName) {
      D.name = lineEnd ? arg + "\n" : arg;
      continue;
    }
    // Marked before Line runs, so a check there on the line's own keyword would already find it
    // given.
    given_[k] = true;
    Line(static_cast<Keyword>(k), arg);
  }
  // Input that ends without a closing keyword counts as the end of all problems, as "totalenddata"
  // does.
  return 1;
}

void DesignFileReader::Line(Keyword k, const std::string& arg)
{
  // Most number errors are gathered in ok and reported once after the switch; a case with its own
  // message stops at once.
  double v = 0.0;
  bool ok = true;
  switch (k) {
    case SteelType: {
      const std::string word = FirstWord(arg);
      // Six characters decide the strength, so "B500-SD" gives 500 MPa as well; steelName keeps
      // the whole word.
      if (word.compare(0, 6, "B400-S") == 0)
        D.fyk = 4e8;
      else if (word.compare(0, 6, "B500-S") == 0)
        D.fyk = 5e8;
      else
        Error("Error en la lectura del tipo de acero");
      D.steelName = word;
      break;
    }
    case Atmosphere:
      D.exposureClass = FirstWord(arg);
      break;
    case SubAtmosphere:
      D.specificExposure = FirstWord(arg);
      break;
    case Execution:
      D.execution = FirstWord(arg);
      break;
    case Covering:
      if (!ReadAutomatic(arg, v, ok)) {
        // Given in cm, stored in m: 3.5 becomes 0.035. Clearing the flag keeps Complete from
        // calculating a covering.
        D.covering = v * 0.01;
        D.automaticCovering = 0;
      }
      break;
    case M1Covering:
    case M2Covering:
      // The comma puts both assignments under the one if, so the flag is set for a number and not
      // for "Automatic".
      if (!ReadAutomatic(arg, v, ok))
        (k == M1Covering ? m1_ : m2_) = v * 0.01, (k == M1Covering ? m1Given_ : m2Given_) = true;
      break;
    case Separations:
      // "Automatic" means 0.02 m here; a number is in cm.
      D.separation = ReadAutomatic(arg, v, ok) ? 0.02 : v * 0.01;
      break;
    case BeamLength:
      if (!ReadAutomatic(arg, v, ok)) {
        // Zero is accepted and acts like "Automatic": Complete derives any length below the
        // tolerance.
        ok = ok && v >= 0.0;
        D.length = v;
      }
      break;
    case Alpha:
      ok = ReadNumbers(arg, &D.alpha, 1) == 1;
      break;
    case ShellElement: {
      const std::string word = FirstWord(arg);
      if (word != "xpsense" && word != "ypsense")
        Error("Error en la lectura del 'ShellElement'");
      D.shellMode = word == "xpsense" ? 1 : 2;
      break;
    }
    case Gravity: {
      double g[3] = {0.0, 0.0, 0.0};
      ok = ReadNumbers(arg, g, 3) == 3;
      const double norm = std::sqrt(g[0] * g[0] + g[1] * g[1] + g[2] * g[2]);
      // Only the direction is kept. A vector too short to be normalized is stored as it is, which
      // avoids dividing by zero.
      const double f = norm > Tolerance ? 1.0 / norm : 1.0;
      D.gravity = ReaVec3(g[0] * f, g[1] * f, g[2] * f);
      break;
    }
    case SteelLong:
      D.longitudinalDiameters = ReadDiameters(arg);
      break;
    case SteelTransv:
      D.transverseDiameters = ReadDiameters(arg);
      break;
    case ElemUse:
      // A text that matches no entry leaves elementUse unchanged.
      for (int i = 0; i < 8; ++i) {
        if (arg.compare(0, std::char_traits<char>::length(ElementUses[i]), ElementUses[i]) == 0)
          D.elementUse = i;
      }
      break;
    case NodeLine: {
      double values[4];
      // The number is read as a double, so it must be whole and at most 2e9, which fits in an int,
      // before the cast below. A NaN fails the comparison with its own truncation.
      if (ReadNumbers(arg, values, 4) < 4 || values[0] != std::trunc(values[0]) || std::fabs(values[0]) > 2e9 ||
          std::fabs(values[1]) > MaxLength || std::fabs(values[2]) > MaxLength || std::fabs(values[3]) > MaxLength)
        InvalidLine();
      const int number = static_cast<int>(values[0]);
      if (nodes_.count(number))
        FatalMessage("Repeated index ", number, " in VoidPlex");
      auto node = std::make_unique<Node>(3);
      node->Number = number;
      for (int i = 0; i < 3; ++i)
        (*node)[i] = values[i + 1];
      nodes_[number] = std::move(node);
      break;
    }
    case ElementLine:
      ReadElement(arg);
      break;
    case PointInElement:
      // The coordinates are separated by commas. The negated comparisons that follow also refuse a
      // NaN, for which "<=" is false.
      if (std::sscanf(arg.c_str(), "%lf,%lf,%lf", &point_[0], &point_[1], &point_[2]) < 3)
        Error("Error en la lectura del punto en el elemento");
      // Coordinates beyond any structure overflow the element's weights.
      if (!(std::fabs(point_[0]) <= MaxLength && std::fabs(point_[1]) <= MaxLength &&
            std::fabs(point_[2]) <= MaxLength))
        Error("Error en la lectura del punto en el elemento: PointInElement '" + EscapeHtml(arg) +
              "' fuera del rango de 1e100");
      pointGiven_ = true;
      break;
    case WidthY:
    case WidthZ:
      ok = ReadNumbers(arg, &v, 1) == 1 && v > 0.0 && v <= MaxLength;
      (k == WidthY ? D.widthY : D.widthZ) = v;
      break;
    case ConcreteRes: {
      const std::string word = FirstWord(arg);
      // Three leading characters are skipped and the rest is read in MPa: "HA-30" gives 30e6 Pa. A
      // strength without a row in the anchorage table is refused.
      if (word.size() < 5)
        Error("Error en la lectura del tipo de hormig\xF3n");
      D.concreteName = word;
      D.fck = std::atof(word.c_str() + 3) * 1e6;
      if (AnchorageTableRow(D.fck) < 0)
        Error("Error en la lectura del tipo de hormig\xF3n");
      break;
    }
    case ServiceFactor:
      ok = ReadNumbers(arg, &serviceFactor_, 1) == 1;
      if (ok && serviceFactor_ < -Tolerance)
        Error("Error en la lectura de ServiceFactor");
      break;
    case NumResults:
      // Refused after NumLC, because the arrays are by then sized with the earlier number of
      // points.
      ok = ReadNumbers(arg, &v, 1) == 1 && v >= 1.0 && v <= MaxResultValues && !given_[NumLC];
      if (ok)
        D.resultPoints = static_cast<int>(v);
      break;
    case NumLC: {
      // A shell has one result point per case, so Shell_Element has to precede NumLC; a bar needs
      // NumResults first.
      if (D.shellMode != 0)
        D.resultPoints = 1;
      else if (!given_[NumResults])
        InvalidLine();
      // The product is formed in double, so a huge count is refused before it could overflow an
      // int.
      ok = ReadNumbers(arg, &v, 1) == 1 && v >= 1.0 && v * D.resultPoints <= MaxResultValues;
      if (!ok)
        break;
      capacity_ = static_cast<int>(v);
      // Both arrays get room for all cases, whatever their kind: 2 cases at 3 points take 2 x 3 x
      // 6 = 36 values each. The zeros stand for forces that are not given.
      const std::size_t size = static_cast<std::size_t>(capacity_) * D.resultPoints * ConcreteDesign::Components;
      D.ultimateResults.assign(size, 0.0);
      D.serviceResults.assign(size, 0.0);
      D.ultimateNames.assign(capacity_, "");
      D.serviceNames.assign(capacity_, "");
      // A repeated NumLC starts over: the cases read before it are dropped, and a new loadcase
      // line is needed.
      D.ultimateCount = D.serviceCount = 0;
      kind_ = -1;
      break;
    }
    case LoadCase:
      ReadLoadCase(arg);
      break;
    case SectionBase:
    case SectionLine:
      // Kept as text, since the sections are filled later, in PrepareSections. Mode 1 still
      // designs the steel, while mode 2 makes ReadAndDesign check the given section.
      description_ = arg;
      mode_ = k == SectionBase ? 1 : 2;
      break;
    case SymbolsAsImages:
      D.imageWriter.SetSymbolsAsImages(1);
      W.SetSymbolsAsImages(1);
      break;
    case BarAxial:
    case BarShearY:
    case BarShearZ:
    case BarTorsor:
    case BarMomentY:
    case BarMomentZ:
      ReadBarResults(arg, k - BarAxial);
      break;
    case ShellAxial:
      // Shell forces share the six-component layout of the bars: axial force in 0, shear in 2 and
      // moment in 4.
      ReadShellResults(arg, 0);
      break;
    case ShellMoment:
      ReadShellResults(arg, 4);
      break;
    case ShellShear:
      ReadShellResults(arg, 2);
      break;
    default:  // a repeated header, "Local Axes", "end", "BDisplacements"
      break;
  }
  if (!ok)
    InvalidLine();
}

std::vector<int> DesignFileReader::ReadDiameters(const std::string& arg)
{
  std::vector<int> list;
  std::istringstream is(arg);
  long d;
  // The list ends at the first number that is not in 1 to 1000, or at other text: "10 12 16 0"
  // gives 10, 12 and 16.
  while (is >> d && d > 0 && d <= 1000)
    list.push_back(static_cast<int>(d));
  if (list.empty())
    InvalidLine();
  return list;
}

void DesignFileReader::ReadElement(const std::string& arg)
{
  std::istringstream is(arg);
  long numbers[4];
  int n = 0;
  // The first number is the element's own and the rest are nodes: "1 1 2" is a bar, "7 1 2 3" a
  // triangle. Reading stops after the fourth.
  while (n < 4 && is >> numbers[n])
    ++n;
  if (n < 3)
    InvalidLine();
  const int nodeCount = n - 1;
  std::vector<Node*> nodes;
  for (int i = 1; i <= nodeCount; ++i) {
    auto it = nodes_.find(static_cast<int>(numbers[i]));
    // Comparing with the cast value refuses a number too large for int, even when its shortened
    // form happens to name a node.
    if (numbers[i] != static_cast<int>(numbers[i]) || it == nodes_.end())
      InvalidLine();
    nodes.push_back(it->second.get());
  }
  // A bar's length is the distance between the first two nodes (of a
  // triangle too, when no Shell_Element line makes it a shell).
  if ((*nodes[1] - *nodes[0]).Norm() < Tolerance)
    InvalidLine();
  // The old element goes first, because it was built on the mesh that the next line replaces.
  D.element.reset();
  D.elementMesh = std::make_unique<Mesh>(nullptr, 100);
  D.elementMesh->Dimension = 3;
  D.elementMesh->Nnode = nodeCount;
  D.elementMesh->ElemType = nodeCount == 2 ? Linear : Triangle;
  D.elementMesh->SetNumVertex();
  D.element = std::make_unique<Elem>(D.elementMesh.get(), nodeCount);
  D.element->Number = static_cast<int32_t>(numbers[0]);
  D.element->Nodes = nodes;
}

void DesignFileReader::ReadLoadCase(const std::string& arg)
{
  if (!given_[NumLC])
    InvalidLine();
  std::istringstream is(arg);
  std::string name;
  long kind;
  if (!(is >> name >> kind))
    InvalidLine();
  // Every kind other than 0 counts as ULS.
  kind_ = kind == 0 ? 0 : 1;
  int& count = kind_ == 0 ? D.serviceCount : D.ultimateCount;
  if (count >= capacity_)
    InvalidLine();
  (kind_ == 0 ? D.serviceNames : D.ultimateNames)[count] = name;
  // The case just counted is the current one; CurrentCase finds it at count - 1.
  ++count;
}

double* DesignFileReader::CurrentCase(int c)
{
  if (kind_ < 0)
    InvalidLine();
  std::vector<double>& results = kind_ == 0 ? D.serviceResults : D.ultimateResults;
  const int k = (kind_ == 0 ? D.serviceCount : D.ultimateCount) - 1;
  // The values run by case, then point, then component. For the second case at 3 points and
  // component 5 this is index 1 x 3 x 6 + 5 = 23; the next point lies six further on.
  return results.data() + static_cast<std::size_t>(k) * D.resultPoints * ConcreteDesign::Components + c;
}

void DesignFileReader::ReadBarResults(const std::string& arg, int c)
{
  double* R = CurrentCase(c);
  const char* p = arg.c_str();
  for (int i = 0; i < D.resultPoints; ++i) {
    char* end;
    const double v = std::strtod(p, &end);
    // Refuses written infinities and NaNs, and also numbers too large for a double, which strtod
    // turns into infinity.
    if (end != p && !std::isfinite(v))
      InvalidLine();
    // When nothing could be read, end equals p: the remaining points get 0, and the check after
    // the loop sees the text that stopped the reading.
    R[i * ConcreteDesign::Components] = end == p ? 0.0 : v;
    p = end;
  }
  // A missing value reads as 0; a value beyond NumResults is refused.
  while (std::isspace(static_cast<unsigned char>(*p)))
    ++p;
  if (*p != '\0')
    InvalidLine();
}

void DesignFileReader::ReadShellResults(const std::string& arg, int c)
{
  double* R = CurrentCase(c);
  double rows[4][4], gauss[4];
  const int groups = ReadGaussGroups(arg, 4, rows);
  // The sense chosen by Shell_Element picks the column: the first value of a group for xpsense,
  // the second for ypsense.
  for (int g = 0; g < groups; ++g)
    gauss[g] = D.shellMode == 1 ? rows[g][0] : rows[g][1];
  if (groups == 0)
    Stop(W, "h1", "Problemas leyendo esfuerzos max PG=4", false);
  double nodal[4];
  ConvertFromGaussToNodalValues(groups, groups, gauss, nodal);
  double coordinates[3], distance;
  // With a point on a triangle of three groups, the result is interpolated by its area
  // coordinates. The point and the element must have been read before this line; otherwise the
  // largest value below is taken.
  if (pointGiven_ && groups == 3 && D.element && D.element->GiveNnode() == 3 &&
      ProjectPoint(*D.element, point_, coordinates, distance) == 0) {
    *R = coordinates[0] * nodal[0] + coordinates[1] * nodal[1] + coordinates[2] * nodal[2];
    return;
  }
  // The value of largest magnitude is kept with its sign: of 20 and -60, -60 is stored.
  double largest = nodal[0];
  for (int i = 1; i < groups; ++i) {
    if (std::fabs(nodal[i]) > std::fabs(largest))
      largest = nodal[i];
  }
  *R = largest;
}

void DesignFileReader::Complete(const std::string* baseName)
{
  struct Required {
    Keyword keyword;
    const char* name;
  };
  // The first absentee in this order is the one reported, as Missing does not return.
  for (const Required& r :
       {Required{SteelType, "steeltype"}, Required{ConcreteRes, "concrete_res"}, Required{WidthY, "widthY"},
        Required{WidthZ, "widthZ"}, Required{Separations, "separations"}, Required{SteelLong, "steellong"},
        Required{SteelTransv, "steeltransv"}, Required{NumLC, "NumLC"}}) {
    if (!given_[r.keyword])
      Missing(r.name);
  }
  // A ULS case is required even when service cases are present.
  if (D.ultimateCount == 0)
    Missing("loadcase");
  if (D.automaticCovering && !given_[Execution])
    Missing("execution");

  // Service cases are replaced by the ULS ones divided by the factor: 14000 with 1.4 gives 10000.
  // This must precede the sign change below, or the copied moments would be negated twice.
  if (serviceFactor_ > 1.0) {
    const std::size_t n = static_cast<std::size_t>(D.ultimateCount) * D.resultPoints * ConcreteDesign::Components;
    for (std::size_t i = 0; i < n; ++i)
      D.serviceResults[i] = D.ultimateResults[i] / serviceFactor_;
    D.serviceCount = D.ultimateCount;
  }
  if (D.shellMode != 0) {
    for (std::vector<double>* results : {&D.ultimateResults, &D.serviceResults}) {
      // Shell moments change sign in component 4, once, after all lines are read.
      for (std::size_t i = 4; i < results->size(); i += ConcreteDesign::Components)
        (*results)[i] = -(*results)[i];
    }
  }
  // A bar takes the distance between its nodes, anything else 1 m.
  if (D.length < Tolerance) {
    if (D.shellMode == 0 && D.element)
      D.length = (*D.element->Nodes[1] - *D.element->Nodes[0]).Norm();
    else
      D.length = 1.0;
  }
  if (W.Active() && baseName && D.imageWriter.SetImagesDirectory(*baseName) != 0)
    Stop(W, "h1", "Problemas creando el directorio 'timages'", false);
  // With fck in MPa, 25 gives 8.5e9 times the cube root of 33, about 27.3e9 Pa.
  D.Ec = 8.5e9 * std::cbrt(D.fck * 1e-6 + 8.0);
  D.stirrups.Reset();
  if (D.automaticCovering) {
    // The first calculation runs with the report switched off, just to learn whether it fails. On
    // -1 it is repeated with the previous state restored, so that its messages can appear before
    // the exit.
    W.DeActivate();
    const int r = D.CalcCovering(W);
    W.PopActive();
    if (r == -1) {
      D.CalcCovering(W);
      std::fflush(nullptr);
      ExitWithError();
    }
  }
}

void DesignFileReader::PrepareSections()
{
  if (D.memberClass == 1 && !given_[Alpha])
    Missing("alpha");
  for (int i = 0; i < D.sectionCount; ++i) {
    ConcreteSection& s = D.sections[i];
    // Read before the covers are set, so that M1Covering and M2Covering override those in the
    // description.
    if (mode_ != 0)
      s.ReadDescription(description_);
    else if (D.shellMode != 0)
      s.spacedLayout = 1;
    // In situation 5 the two faces are exchanged: m1 goes to the top and m2 to the bottom, the
    // reverse of the other situations.
    const bool exchanged = s.situation == 5;
    if (m1Given_)
      (exchanged ? s.topCover : s.bottomCover) = m1_, (exchanged ? s.topCoverGiven : s.bottomCoverGiven) = 1;
    if (m2Given_)
      (exchanged ? s.bottomCover : s.topCover) = m2_, (exchanged ? s.bottomCoverGiven : s.topCoverGiven) = 1;
  }
}

double LayoutArea(const BarLayout& layout)
{
  double area = 0.0;
  // Diameters are in mm, so half of one in metres is d x 0.0005: two groups of two 16 mm bars give
  // 8.04e-4 m2.
  for (int g = 0; g < layout.count; ++g)
    area += layout.bars[g] * M_PI * std::pow(layout.diameter[g] * 0.0005, 2);
  return area;
}

// "<label> %.2f" or "<label> >10.0".
void WriteSafety(std::FILE* results, const std::string& label, double value)
{
  if (value >= 10.0)
    std::fprintf(results, "%s >10.0\n", label.c_str());
  else
    std::fprintf(results, "%s %.2f\n", label.c_str(), value);
}

}  // namespace

// Returns what Read found: 0 after "enddata", 1 at the end of the input. A failed CheckElement
// does not change it.
int ConcreteDesign::ReadAndDesign(std::istream& input, FormatWriter& writer, std::FILE* results,
                                  const std::string* baseName)
{
  // Defaults have to be set before reading, as the lines override just what they mention; the zero
  // length asks Complete for one.
  length = 0.0;
  Es = 2e11;
  gammaC = 1.5;
  gammaS = 1.15;
  automaticCovering = 1;
  DesignFileReader reader(*this, writer);
  const int ended = reader.Read(input);
  reader.Complete(baseName);
  writer.Write("", Format("<html>\n<head>\n<title>%s</title>\n</head>\n<body bgcolor=\"#FFFFFF\">\n",
                          "Dimensionamiento seccional de las barras"));
  if (ChooseSections(writer) != 0) {
    std::fprintf(results, "Message Something not correct. Check the results for details\n");
    EndRun(0);
  }
  reader.PrepareSections();
  const int design = reader.Mode() == 2 ? 0 : 1;
  // A failure adds a message to the report, and the safeties are still written below.
  if (CheckElement(design, writer) != 0) {
    if (element)
      writer.WriteRed("h2", Format("%s %i.", "No se ha podido armar la barra ", element->Number));
    else
      writer.WriteRed("h2", Format("%s.", "No se ha podido armar la barra "));
  }
  writer.Write("", "</body>\n</html>\n");

  double global = DBL_MAX;
  std::fprintf(results, "NumSections=%i\n", sectionCount);
  for (int i = 0; i < sectionCount; ++i) {
    const ConcreteSection& s = sections[i];
    WriteSafety(results, Format("SEC %i: CS MinLongitudinal", i + 1), s.minimumSafety);
    WriteSafety(results, Format("SEC %i: CS Longitudinal", i + 1), s.longitudinalSafety);
    // A negative cracking safety means that it was not calculated; it is printed as N/A and kept
    // out of the global minimum.
    if (s.crackingSafety < -0.01)
      std::fprintf(results, "SEC %i: CS Fisuration N/A (no hay esf. serv.)\n", i + 1);
    else
      WriteSafety(results, Format("SEC %i: CS Fisuration", i + 1), s.crackingSafety);
    global = std::min({global, s.minimumSafety, s.longitudinalSafety});
    if (s.crackingSafety > -0.01)
      global = std::min(global, s.crackingSafety);
  }
  WriteSafety(results, "CS Transversal", stirrups.transverseSafety);
  global = std::min(global, stirrups.transverseSafety);
  WriteSafety(results, "CS Global", global);
  // Bars are written for a design, not for a check, and 0.99 lets through a safety that falls just
  // short of 1.
  if (design && global > 0.99) {
    const ConcreteSection& s = sections[0];
    // The first section stands for all: its bars must cover the required area on both faces, with
    // at least one group on each.
    if (LayoutArea(s.top) >= s.AsTop - Tolerance && LayoutArea(s.bottom) >= s.AsBot - Tolerance && s.top.count > 0 &&
        s.bottom.count > 0) {
      for (int i = 0; i < sectionCount; ++i) {
        std::string text;
        sections[i].WriteDescription(text);
        if (sectionCount == 1)
          std::fprintf(results, "Section %s\n", text.c_str());
        else
          std::fprintf(results, "Section%i %s\n", i + 1, text.c_str());
      }
    } else {
      std::fprintf(results, "Message It has not been possible to calculate the steel set\n");
    }
  }
  std::fflush(results);
  return ended;
}

}  // namespace strakon
