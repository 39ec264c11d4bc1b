#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "strakon/analysis/analysis.h"
#include "strakon/analysis/detailedresults.h"
#include "strakon/analysis/steelcheck.h"
#include "strakon/base/messages.h"
#include "strakon/base/progress.h"
#include "strakon/elements/assambler.h"
#include "strakon/elements/shellcentres.h"
#include "strakon/elements/shellstrengths.h"
#include "strakon/elements/solidstrengths.h"
#include "strakon/model/analysiscodes.h"
#include "strakon/model/elem.h"
#include "strakon/model/loadtype.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"
#include "strakon/model/nodeconstraint.h"
#include "strakon/model/nodeload.h"
#include "strakon/model/sixnodes.h"
#include "strakon/solvers/esparcesolver.h"
#include "strakon/solvers/skymatriu.h"
#include "strakon/solvers/sparsedirect.h"
#include "strakon/solvers/sparsesolver.h"

namespace strakon {

namespace {

// The automatic choice keeps the direct factors within this share of the
// machine's memory.
constexpr double FactorMemoryShare = 0.5;

// Frames and solids take the direct factors while their predicted work W
// (multiply-adds) stays below DirectWorkLimit P sqrt(N), P the stored
// entries of K and N its equations. Nested dissection factorises a mesh
// whose separators are lines (plates, shells, slender frames, thin solids)
// in O(N^1.5) work (George 1973), within a bounded factor of P sqrt(N); a
// three-dimensional solid needs O(N^2) (Lipton, Rose and Tarjan 1979), and
// there conjugate gradients converge in a fraction of the factors' time.
// Measured from 10^4 to 2.7 10^5 equations, W / (P sqrt(N)) is 0.4 to 4 on
// frames, 13 to 14 on thick plates of tetrahedra and 28 to 137 on blocks of
// tetrahedra and hexahedra.
constexpr double DirectWorkLimit = 20.0;

double PhysicalMemory()
{
  return static_cast<double>(sysconf(_SC_PHYS_PAGES)) * static_cast<double>(sysconf(_SC_PAGESIZE));
}

// Plates, and shells in space: the bending stiffness makes conjugate
// gradients stall on large models, which the direct factors solve.
bool HoldsPlatesOrShells(const Project& p)
{
  if (p.ProblemType == problem::Plates)
    return true;
  if (p.ProblemType != problem::Space3d)
    return false;
  for (int i = 0; i < p.NumMeshes; ++i)
    if (p.Meshes[i]->ElemType == Triangle || p.Meshes[i]->ElemType == Quadrilateral)
      return true;
  return false;
}

// Whether the automatic choice keeps the direct factors: they must fit the
// memory share, and on frames and solids their predicted work must stay
// within DirectWorkLimit (plates and shells keep them, conjugate gradients
// stalling there). Says so when they do not.
bool KeepDirectFactors(const SparseDirectSolver& direct, bool platesOrShells, std::FILE* info)
{
  const SupernodalLdlt& factors = direct.Factors();
  const double positions = static_cast<double>(direct.MatrixPositions());
  const double bytes = 8.0 * (static_cast<double>(factors.FactorEntries()) + positions);
  if (bytes > FactorMemoryShare * PhysicalMemory()) {
    Progress(info, "The direct factors would take %.1lfMb: solving by conjugate gradients\n", bytes / 1048576.0);
    return false;
  }
  const double work = factors.FactorOperations();
  if (!platesOrShells && work > DirectWorkLimit * positions * std::sqrt(static_cast<double>(factors.Size()))) {
    Progress(
        info,
        "The direct factors would take %.3g operations (%.0lf per matrix position): solving by conjugate gradients\n",
        work, work / positions);
    return false;
  }
  return true;
}

// A load belongs to case c unless the case lists factors and gives the
// load's load case none (names compared without regard to case) or a zero one.
bool LoadBelongs(const CombinedLoadCases& cases, int c, const char* name)
{
  if (!cases.Active || !name)
    return true;
  const CombinedLoadCase& cl = cases.GiveCL1(c);
  if (cl.NumFactors() == 0)
    return true;
  for (int i = 0; i < cl.NumFactors(); ++i) {
    if (SameCaseName(cl.LoadCaseNames[i], name) && cl.Factors[i] != 0.0)
      return true;
  }
  return false;
}

// Whether any load of the chains held by the list belongs to the case;
// chainOf gives the first load of an entry.
template <class T, class Chain, class Belongs>
bool AnyLoad(TypedPlex<T>& list, Chain chainOf, Belongs belongs)
{
  int32_t cursor = 0;
  while (const T* entry = list.Next(cursor)) {
    for (const auto* l = chainOf(entry); l; l = l->Next) {
      if (belongs(l->GiveName()))
        return true;
    }
  }
  return false;
}

// A tabulated time function must name a table of the input.
void RequireTable(const Project& p, const TimeFunction& f)
{
  if (f.FunctionType == 1 && (f.TableNumber < 1 || f.TableNumber > p.Tables.Count()))
    FatalMessage("error: a time function names table ", f.TableNumber, ", which the input does not give\n");
}

// Steps of a time history: the ratio rounded when it lies within a relative
// 1e-9 of an integer (0.3 / 0.1), else truncated (1.0 / 0.3 gives 3).
int GiveNumSteps(double total, double delta)
{
  const double ratio = total / delta;
  if (!(ratio < 1e9))
    FatalMessage("error: total_time / deltat gives too many time steps (", ratio, ")\n");
  const double nearest = std::round(ratio);
  if (std::fabs(ratio - nearest) <= 1e-9 * std::max(1.0, std::fabs(ratio)))
    return static_cast<int>(nearest);
  return static_cast<int>(ratio);
}

// A time function that names a table the input does not give, or a mesh of
// an unknown element family, refuses the model here, before any file is
// written.
void RefuseIncompleteModel(Project& p)
{
  int32_t cursor = 0;
  while (const DynamicNodeLoad* first = p.DynamicNodalLoads.Next(cursor))
    for (const DynamicNodeLoad* l = first; l; l = l->GiveNext())
      RequireTable(p, l->Function);
  cursor = 0;
  while (const LoadType* first = p.DynamicLoads.Next(cursor))
    for (const LoadType* l = first; l; l = l->Next)
      if (l->Function)
        RequireTable(p, *l->Function);
  for (int i = 0; i < p.NumMeshes; ++i) {
    if (p.Meshes[i]->Noop != 1)
      RequireElementFamily(*p.Meshes[i]);
  }
}

}  // namespace

void RequireElementFamily(const Mesh& mesh)
{
  if (mesh.ElemType < Linear || mesh.ElemType > Hexahedra)
    FatalMessage("error: elemtype unknown\n");
}

void Progress(std::FILE* info, const char* format, ...)
{
  if (!info)
    return;
  va_list args;
  va_start(args, format);
  std::vfprintf(info, format, args);
  va_end(args);
  std::fflush(info);
}

Analysis::Analysis(Project& p) : project(p)
{
  if (p.DetailedResults)
    DetailedResults = std::make_unique<OutputDetailedResults>(*p.DetailedResults);
}

void Analysis::OpenDetailedResults(const std::string& fileName)
{
  if (DetailedResults)
    DetailedResults->Open(fileName);
}

void Analysis::CloseDetailedResults(double seconds)
{
  if (DetailedResults)
    DetailedResults->Close(seconds, project.NumNodes);
}

Analysis::~Analysis() = default;

void Analysis::InitAnalysis(int renumber, std::FILE* info)
{
  Project& p = project;
  RefuseIncompleteModel(p);
  if (p.ConvertTo6Nodes && ConvertTo6Nodes(p) > 0)
    Progress(info, "Mesh converted to internal 6-noded representation\n");
  Progress(info, "Number of total nodes in model: %i\n", p.NumNodes);

  directByChoice_ = false;
  if (p.SolverType == solver::Double) {
    p.SolverType = solver::SkyLine;
    Progress(info, "WARNING: solver DOUBLE not supported anymore. Changing to skyline solver\n");
  } else if (p.SolverType == solver::Automatic) {
    // Above the size rule the direct factorisation is set up and kept or
    // exchanged for conjugate gradients once its cost is predicted (see
    // AllocateStiffness).
    directByChoice_ = static_cast<int64_t>(p.NumActiveDofs) * p.NumNodes >= 15000;
    p.SolverType = solver::SkyLine;
  }

  Phase numbering("Numbering the equations");
  p.CalcNodeElems(0);
  TheAssambler = std::make_unique<Assambler>();
  p.NumEquations = TheAssambler->Create(p.NumNodes, *p.Meshes[0], renumber, p.ProblemType, p.DofsPerNode,
                                        p.NodeElems.get(), p.CoplanarityAngle, &p.Rotules, &p.Materials);
  numbering.SetDetail(std::to_string(p.NumEquations) + " equations");
  numbering.End();
  p.Rotules.Clear();
  if (p.Dynamics)
    InitDynamics();

  const int32_t n = p.NumEquations;
  const bool given = p.MaxIterations != 0;
  switch (p.SolverType) {
    case solver::SkyLine:
      // The skyline's LDLt method; on larger models its factors are sparse
      // in a fill-reducing order, whose storage and work grow far slower
      // than the profile's.
      if (n >= SparseDirectEquations)
        Solver = std::make_unique<SparseDirectSolver>(n);
      else
        Solver = std::make_unique<SkyMatriu>(n, SkyMatriu::Ordering::ProfileReducing);
      break;
    case solver::Sparse:
      Solver = given ? std::make_unique<SparseSolver>(n, p.Tolerance1, p.Tolerance2, p.MaxIterations)
                     : std::make_unique<SparseSolver>(n);
      break;
    case solver::SparseKelt:
      Solver = given ? std::make_unique<EsparceSolver>(n, p.Tolerance1, p.Tolerance2, p.MaxIterations)
                     : std::make_unique<EsparceSolver>(n);
      break;
    default:
      FatalMessage("error: unknown solver\n");
  }

  // A spectrum analysis without combined load cases has "Load_Case_1" and
  // its twins.
  if (p.IsSpectrumAnalysis() && !p.CombinedLoadCases.First)
    p.CombinedLoadCases.AddSeismicTwins();
  const int cases = p.CombinedLoadCases.GiveNumCL();
  const int solved = p.GiveNumSolvedCases();
  CaseHasLoads.assign(cases + 1, 0);
  CaseHasDynamicLoads.assign(cases + 1, 0);
  NodeList& nodes = p.Meshes[0]->GiveNodes();
  for (int c = 1; c <= cases; ++c) {
    const auto belongs = [&](const char* name) { return LoadBelongs(p.CombinedLoadCases, c, name); };
    const auto loads = [](const LoadType* first) { return first; };
    CaseHasLoads[c] = AnyLoad(
                          nodes, [](const Node* n) { return n->Loads; }, belongs) ||
                      AnyLoad(p.StaticLoads, loads, belongs);
    CaseHasDynamicLoads[c] = AnyLoad(
                                 p.DynamicNodalLoads, [](const NodeLoad* first) { return first; }, belongs) ||
                             AnyLoad(p.DynamicLoads, loads, belongs);
  }

  SizeReactionStores(p);
  p.CaseDisplacements.resize(solved + 1);
  p.CaseDynamicVectors.resize(solved + 1);
  ElementStrengths.assign(solved + 1, std::vector<ReaVec>(p.NumMeshes));
  ElementMainStrengths.assign(solved + 1, std::vector<ReaVec>(p.NumMeshes));
  ElementMainAngles.assign(solved + 1, std::vector<ReaVec>(p.NumMeshes));
  SolidNodalStresses.assign(solved + 1, ReaVec());
  for (int c = 1; c <= solved; ++c) {
    for (int i = 0; i < p.NumMeshes; ++i) {
      ElemList& elems = p.Meshes[i]->GiveElems();
      if (elems.Highest() < elems.Lowest())
        continue;
      const int32_t slots = elems.Highest() - elems.Lowest() + 1;
      const int32_t type = p.Meshes[i]->ElemType;
      if (type == Linear)
        ElementStrengths[c][i].Resize(slots * 2 * p.DofsPerNode, 0.0);
      else if (type == Triangle || type == Quadrilateral)
        for (std::vector<std::vector<ReaVec>>* table : {&ElementStrengths, &ElementMainStrengths})
          (*table)[c][i].Resize(slots * ShellValues * p.Meshes[i]->NumGauss, 0.0);
      if (type == Triangle || type == Quadrilateral)
        ElementMainAngles[c][i].Resize(slots * ShellAngles * p.Meshes[i]->NumGauss, 0.0);
      if (type == Tetrahedra || type == Hexahedra)
        ElementStrengths[c][i].Resize(slots * SolidValues * p.Meshes[i]->NumGauss, 0.0);
    }
  }

  meshFilePending_ = 1;
  resultsFileOpen_ = 0;
  CloseResultsAfterBlock = 0;
}

void Analysis::AllocateStiffness(std::FILE* info)
{
  Project& p = project;
  CreateMatrixStructure();
  Solver->AllocMatrix();
  MatrixAllocated = 1;
  const auto* direct = directByChoice_ ? dynamic_cast<const SparseDirectSolver*>(Solver.get()) : nullptr;
  if (direct && !KeepDirectFactors(*direct, HoldsPlatesOrShells(p), info)) {
    Solver = std::make_unique<EsparceSolver>(p.NumEquations);
    p.SolverType = solver::SparseKelt;
    directByChoice_ = false;
  }
  if (info && p.SolverType != solver::SparseKelt)
    Solver->WriteInfo(info);
}

void Analysis::InitDynamics()
{
  Project& p = project;
  // The eigen solution is an operation of the skyline matrix, whatever the
  // size of its factors.
  if (p.DynamicsType != dynamics::DirectIntegration) {
    p.SolverType = solver::SkyLine;
    directByChoice_ = false;
  }
  if (p.DynamicsType != dynamics::DirectIntegration && p.NumModes > p.NumEquations)
    FatalMessage("error: number_of_modes (", p.NumModes, ") is greater than the number of equations (", p.NumEquations,
                 ")\n");
  NumSteps = p.DynamicsType == dynamics::Spectrum ? 1 : GiveNumSteps(p.TotalTime, p.DeltaT);
  if (p.DynamicsType == dynamics::DirectIntegration) {
    NewmarkA0 = 1.0 / (p.NewmarkBeta * std::pow(p.DeltaT, 2.0));
    NewmarkA1 = p.NewmarkGamma / (p.NewmarkBeta * p.DeltaT);
  }
  for (ReaVec* v :
       {&InitialDisplacement, &InitialVelocity, &InitialAcceleration, &CurrentVelocity, &CurrentAcceleration}) {
    v->Resize(p.NumEquations, 0.0);
    if (p.NumEquations)
      *v = 0.0;
  }
  if (p.DampingType == damping::Modal)
    p.AlphaM = p.AlphaK = 0.0;
}

void Analysis::GiveNodeValues(const Node& node, double* out, const ReaVec& vector, const Elem* elem) const
{
  if (nodeValues_.Length() != project.DofsPerNode)
    nodeValues_.Resize(project.DofsPerNode, 0.0);
  TheAssambler->GiveNodeValues(node, nodeValues_, vector, elem);
  for (int32_t k = 0; k < project.DofsPerNode; ++k)
    out[k] = nodeValues_[k];
}

}  // namespace strakon
