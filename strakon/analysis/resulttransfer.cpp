/*
 * Sends meshes and results to the post-processing file and, where DetailedResults exists, the same
 * values to that second receiver. WriteVistrelResults drives one block: it opens the file and
 * declares the Gauss point sets on first use, writes the results of each mesh and the reactions,
 * and then the extremes. Each result is framed by BeginVistrelResult and EndVistrelResult, with
 * the values written between them. Flags in the object keep the one-time steps from being
 * repeated.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "postfile/postinterface.h"
#include "strakon/analysis/analysis.h"
#include "strakon/analysis/detailedresults.h"
#include "strakon/analysis/filenames.h"
#include "strakon/analysis/steelcheck.h"
#include "strakon/base/messages.h"
#include "strakon/elements/temperatureloads.h"
#include "strakon/model/analysiscodes.h"
#include "strakon/model/elem.h"
#include "strakon/model/mesh.h"

namespace strakon {

namespace {

// One named set of Gauss points as it is declared to the results file. When internal is 0, the
// file is given the point coordinates explicitly.
struct GaussSet {
  int family;  // element type code of the model
  const char* name;
  int postType;
  int single;  // one point, else the family's count
  int nodesIncluded;
  int internal;
};

constexpr GaussSet GaussSets[] = {
    {Linear, "Beams", postfile::kPostLinear, 0, 1, 1},
    {Linear, "Beams1", postfile::kPostLinear, 1, 0, 1},
    {Triangle, "Triangles", postfile::kPostTriangle, 0, 0, 1},
    {Triangle, "Triangles1", postfile::kPostTriangle, 1, 0, 1},
    {Triangle, "TrianglesB", postfile::kPostTriangle, 0, 0, 0},
    {Quadrilateral, "Quadrilaterals", postfile::kPostQuadrilateral, 0, 0, 1},
    {Quadrilateral, "Quadrilaterals1", postfile::kPostQuadrilateral, 1, 0, 1},
};

constexpr double TrianglesBPoints[3][2] = {{0.2, 0.2}, {0.6, 0.2}, {0.2, 0.6}};

// The analysis name without a trailing "_fluvanestep_" and a step number,
// and the received flow-solver time that the suffix selects as step.
void CutCouplingSuffix(std::string& analysis, double& step)
{
  // A name such as "Wind_fluvanestep_3" becomes "Wind", and step becomes the time of flow-solver
  // step 3. A name without the suffix leaves both arguments alone.
  static const char suffix[] = "_fluvanestep_";
  const std::size_t at = analysis.find(suffix);
  if (at == std::string::npos)
    return;
  const char* digits = analysis.c_str() + at + std::strlen(suffix);
  char* end = nullptr;
  const long n = std::strtol(digits, &end, 10);
  if (n >= 0 && *end == '\0')
    analysis.erase(at);
  step = GiveFluvaneStepTime(n);
}

}  // namespace

void Analysis::WriteMeshFile()
{
  // Cleared first, so the mesh file is attempted once, also when no file name is set.
  meshFilePending_ = 0;
  if (project.MeshFileName.empty())
    return;
  fluvane::OutputFile file;
  if (!file.Open(project.MeshFileName))
    FatalMessage("can't open file ", project.MeshFileName, "\n");
  for (int i = 0; i < project.NumMeshes; ++i)
    project.Meshes[i]->WriteVistrelMesh(file.Out(), 1, 1, i == 0);
  if (!file.Commit())
    FatalMessage("error: could not write ", project.MeshFileName, "\n");
}

// Declares the sets of those element families that the model really uses. Meshes of one family
// share a set, so the point count is that of the family's last active mesh.
void Analysis::DeclareGaussSets()
{
  int count[6] = {};
  for (int i = 0; i < project.NumMeshes; ++i) {
    const Mesh& mesh = *project.Meshes[i];
    if (mesh.Noop == 1)
      continue;
    if (mesh.ElemType < 1 || mesh.ElemType > 5)
      FatalMessage("error: elemtype unknown\n");
    lastMeshOfFamily_[mesh.ElemType - 1] = i;
    // Beams have a result point at each end of every division: 4 divisions give 5 points.
    count[mesh.ElemType] = mesh.ElemType == Linear ? project.NumOfDivisions + 1 : mesh.NumGauss;
  }
  for (const GaussSet& set : GaussSets) {
    if (lastMeshOfFamily_[set.family - 1] < 0)
      continue;
    const int points = set.single ? 1 : count[set.family];
    postfile::PostBeginGaussPoints(set.name, set.postType, nullptr, points, set.nodesIncluded, set.internal);
    if (!set.internal) {
      for (const auto& p : TrianglesBPoints)
        postfile::PostWriteGaussPoint2D(p[0], p[1]);
    }
    postfile::PostEndGaussPoints();
    if (DetailedResults)
      DetailedResults->EnterGaussName(set.name, points, set.family == Linear, set.family, !set.internal);
  }
  gaussSetsDeclared_ = 1;
}

// A named load case gives its own name; otherwise a fixed name is used. The dynamic ending keeps
// the static and dynamic results of one case apart.
std::string Analysis::GiveAnalysisName(int dynamic) const
{
  if (project.CombinedLoadCases.Active || project.IsSpectrumAnalysis()) {
    const CombinedLoadCase& c = project.CombinedLoadCases.GiveCL1(project.CurrentCase);
    if (!c.Name.empty())
      return dynamic ? c.Name + "_dynamic" : c.Name;
  }
  return dynamic ? "Dynamic" : "Estatic";
}

// Opens a result in both receivers. The components arrive as one text separated by line breaks and
// are split into names; "Px\nPy\nPz" gives three, and a vector (type 2) gets a fourth for its
// length, such as "|Reactions|".
int Analysis::BeginVistrelResult(const std::string& name, double step, const std::string& units,
                                 const std::string& analysis, int type, int location, const char* components,
                                 const char* gaussSet, const char* ranges)
{
  const std::string title = units.empty() ? name : name + " (" + units + ")";
  std::vector<std::string> parts;
  if (components) {
    std::string text = components;
    std::size_t start = 0;
    for (std::size_t nl; (nl = text.find('\n', start)) != std::string::npos && nl + 1 < text.size(); start = nl + 1)
      parts.push_back(text.substr(start, nl - start));
    parts.push_back(text.substr(start));
    if (type == 2)
      parts.push_back("|" + name + "|");
  }
  // The pointers are taken only once parts is complete, since a growing vector may move its
  // strings and leave earlier pointers invalid.
  std::vector<const char*> names;
  for (const std::string& p : parts)
    names.push_back(p.c_str());

  std::string analysisName = analysis;
  CutCouplingSuffix(analysisName, step);
  // Remembered for WriteDetailedValues, which must know for each value whether its id is a node or
  // an element.
  currentLocation_ = location;
  if (DetailedResults)
    DetailedResults->BeginResult(name, units, analysisName, type, location, components, step, gaussSet);
  return postfile::PostBeginResult(title.c_str(), analysisName.c_str(), step, type - 1,
                                   location == 1 ? postfile::kPostOnNodes : postfile::kPostOnGaussPoints, gaussSet,
                                   ranges, static_cast<int>(names.size()), names.empty() ? nullptr : names.data());
}

void Analysis::EndVistrelResult()
{
  if (DetailedResults)
    DetailedResults->EndResult();
  postfile::PostEndResult();
}

// Values on nodes go by node number; values on Gauss points by the element
// that holds the number.
void Analysis::WriteDetailedValues(int32_t id, int count, const double* values)
{
  if (!DetailedResults)
    return;
  if (currentLocation_ == 1)
    DetailedResults->NodeResult(id, count, values);
  else if (const Elem* e = project.GiveElem(id))
    DetailedResults->ElemResult(*e, count, values);
}

void Analysis::WriteScalar(int32_t id, double v)
{
  WriteDetailedValues(id, 1, &v);
  postfile::PostWriteScalar(id, v);
}

void Analysis::WriteVector(int32_t id, double x, double y, double z)
{
  const double v[3] = {x, y, z};
  WriteDetailedValues(id, 3, v);
  postfile::PostWriteVector(id, x, y, z);
}

void Analysis::Write3Components(int32_t id, double a, double b, double c)
{
  const double v[3] = {a, b, c};
  WriteDetailedValues(id, 3, v);
  postfile::PostWrite3Components(id, a, b, c);
}

void Analysis::Write4Components(int32_t id, double a, double b, double c, double d)
{
  const double v[4] = {a, b, c, d};
  WriteDetailedValues(id, 4, v);
  postfile::PostWrite4Components(id, a, b, c, d);
}

void Analysis::Write6Components(int32_t id, const double* v)
{
  WriteDetailedValues(id, 6, v);
  postfile::PostWrite6Components(id, v[0], v[1], v[2], v[3], v[4], v[5]);
}

void Analysis::Write12Components(int32_t id, const double* v)
{
  WriteDetailedValues(id, 12, v);
  postfile::PostWrite12Components(id, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]);
}

// The call for the last case; in a spectrum analysis its last "-Seismic"
// slot, in a time history the last written step of the last case.
bool Analysis::MeetsWritingRule() const
{
  const int cases = project.CombinedLoadCases.GiveNumCL();
  // A spectrum analysis uses two slots per case, so with 3 cases the rule is met at slot 6.
  if (project.IsSpectrumAnalysis())
    return project.DynamicPhase != 0 && project.CurrentCase == 2 * cases;
  if (project.Dynamics && project.DynamicPhase != 0) {
    const int compression = project.ResultCompression;
    // Finds the last step that is written when only every compression-th one is. With 10 steps and
    // a compression of 4, step 8 gives 8 + 2 = 10 and meets the rule, while step 4 gives 4 + 2 = 6
    // and does not.
    return project.CurrentCase == cases && WrittenStep / compression * compression + NumSteps % compression == NumSteps;
  }
  return project.CurrentCase == cases;
}

// Beam envelopes and reaction maxima take every solved case or written
// step (with more than one case slot, unless OutputBeamsMaximums is Never)
// and are written in the call that meets their rule. The steel bar check
// runs in that call, over every case slot and, in a time history, every
// written step before, and writes in it; as that call meets the rule,
// "Automatic" writes the envelopes as "Always" does.
void Analysis::WriteExtremes()
{
  const int slots = project.GiveNumSolvedCases();
  const bool envelopes = slots > 1 && project.OutputBeamsMaximums != 0;
  const bool history = project.Dynamics && project.DynamicPhase != 0 && !project.IsSpectrumAnalysis();
  // Created in the first call of a time history and kept between calls, as it collects values over
  // the written steps.
  if (history && !SteelHistory)
    SteelHistory = std::make_unique<SteelBarHistory>();
  // One report holds the bars of every beam mesh.
  SteelBarReport report(project, SteelReportBaseName(project.ResultFileName));
  for (int i = 0; i < project.NumMeshes; ++i) {
    const Mesh& mesh = *project.Meshes[i];
    if (mesh.Noop == 1 || mesh.ElemType != Linear)
      continue;
    // The current step is added before the check below, so that the check in the final call
    // includes it.
    if (history)
      AccumulateSteelBarHistory(*this, i, *SteelHistory);
    if (MeetsWritingRule())
      CheckSteelBars(*this, i, slots > 1 ? "Max_Min" : GiveAnalysisName(0), &report, SteelHistory.get());
    if (envelopes)
      WriteBeamEnvelopes(i, "Max_Min");
  }
  // Finished only after the loop, when every beam mesh has added its bars.
  report.Finish();
  if (envelopes)
    WriteVistrelResultsReactionsMaximums("Max_Min");
}

// Writes one block of results for the current case or step. The order matters: the file must be
// open before the Gauss point sets are declared, and these before results refer to them by name.
void Analysis::WriteVistrelResults(int dynamic)
{
  if (meshFilePending_)
    WriteMeshFile();
  if (!resultsFileOpen_) {
    const int form = project.BinaryResults ? postfile::kPostBinary : postfile::kPostAscii;
    if (!resultsFile_.Open(project.ResultFileName) ||
        postfile::PostOpenResultDescriptor(resultsFile_.Duplicate(), form) != 0)
      FatalMessage("can't open file ", project.ResultFileName, "\n");
    resultsFileOpen_ = 1;
  }
  if (!gaussSetsDeclared_)
    DeclareGaussSets();
  const std::string analysis = GiveAnalysisName(dynamic);

  bool hasBeams = false;
  for (int i = 0; i < project.NumMeshes; ++i) {
    const Mesh& mesh = *project.Meshes[i];
    if (mesh.Noop == 1)
      continue;
    if (mesh.ElemType == Linear) {
      WriteBeamResults(i, analysis);
      hasBeams = true;
    } else if (mesh.ElemType == Triangle || mesh.ElemType == Quadrilateral) {
      WriteShellResults(i, analysis, mesh.NumGauss);
    } else if (mesh.ElemType == Tetrahedra || mesh.ElemType == Hexahedra) {
      WriteSolidResults(i, analysis, mesh.NumGauss);
    }
  }
  WriteVistrelReactions(analysis);
  if (project.DynamicPhase == 1 && project.Dynamics && project.DynamicsType != dynamics::DirectIntegration)
    WriteVibrationModes();
  // The static results of a spectrum analysis are left out of the extremes:
  // its case slots hold them.
  if (hasBeams && (dynamic || !project.IsSpectrumAnalysis()))
    WriteExtremes();
  // The request holds for one block only and is cleared after use.
  if (CloseResultsAfterBlock) {
    CloseResults();
    CloseResultsAfterBlock = 0;
  }
}

// Completes the results file and may be called again without effect. The post-processor has to
// finish its output before the file is committed; if either step fails, the file is discarded and
// the run ends with an error.
void Analysis::CloseResults()
{
  if (!resultsFileOpen_)
    return;
  // Cleared before closing, so that a call made after a failure does not try to close the file a
  // second time.
  resultsFileOpen_ = 0;
  if (postfile::PostCloseResultFile() != 0 || !resultsFile_.Commit()) {
    resultsFile_.Discard();
    FatalMessage("error: Failed writing to disk. Probably the disk is full\n", "error: could not write ",
                 project.ResultFileName, "\n");
  }
}

}  // namespace strakon
