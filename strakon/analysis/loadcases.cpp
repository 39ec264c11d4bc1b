/*
 * Solves the static load cases and hands their results on. For a loaded case the loads are summed
 * into CaseDisplacements[c], the constraints are applied, the solver turns that vector in place
 * into displacements, and strengths and reactions follow from it. Results are smoothed and written
 * in a second loop, after the last case is solved, and a dynamic run then continues from the state
 * left here. Most steps find their case through project.CurrentCase, so a caller sets it first.
 * StiffnessFilled tells whether the stiffness in the solver can serve the next case.
 */
#include <algorithm>
#include <cstdio>
#include <string>

#include "strakon/analysis/analysis.h"
#include "strakon/analysis/nodesplit.h"
#include "strakon/analysis/solvefailure.h"
#include "strakon/base/messages.h"
#include "strakon/base/progress.h"
#include "strakon/elements/assambler.h"
#include "strakon/elements/beamstiffness.h"
#include "strakon/elements/beamstrengths.h"
#include "strakon/elements/elementloads.h"
#include "strakon/elements/elemgeometry.h"
#include "strakon/elements/reactions.h"
#include "strakon/elements/shellcentres.h"
#include "strakon/elements/shellstiffness.h"
#include "strakon/elements/shellstrengths.h"
#include "strakon/elements/smoothing.h"
#include "strakon/elements/solidstiffness.h"
#include "strakon/elements/solidstrengths.h"
#include "strakon/elements/temperatureloads.h"
#include "strakon/model/analysiscodes.h"
#include "strakon/model/elem.h"
#include "strakon/model/loadtype.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"
#include "strakon/model/nodeconstraint.h"
#include "strakon/model/nodeload.h"
#include "strakon/solvers/linearsolver.h"
#include "strakon/solvers/sparsedirect.h"

namespace strakon {

namespace {

void PrintCaseName(std::FILE* info, const Project& p)
{
  if (!p.CombinedLoadCases.Active)
    return;
  const CombinedLoadCase& c = p.CombinedLoadCases.GiveCL1(p.CurrentCase);
  if (!c.Name.empty())
    Progress(info, "COMBINED LOAD CASE: %s\n", c.Name.c_str());
}

// Smoothing stops at a case that has no strengths, because it had no loads
// to solve.
void RequireStrengths(const Project& p, bool hasStrengths)
{
  if (hasStrengths)
    return;
  // The error is raised at the first mesh whose Noop is not 1, so a model in which every mesh has
  // Noop 1 passes here without a message.
  for (int i = 0; i < p.NumMeshes; ++i) {
    if (p.Meshes[i]->Noop == 1)
      continue;
    if (!p.CombinedLoadCases.Active)
      FatalMessage("Error: model has no loads\n");
    const CombinedLoadCase& c = p.CombinedLoadCases.GiveCL1(p.CurrentCase);
    if (c.Name.empty())
      FatalMessage("Error: model has no loads\n");
    FatalMessage("Error: loadcase '", c.Name, "' has no loads\n");
  }
}

// "Load case 2 of 3 'Wind'" for the progress lines.
std::string CaseTitle(const Project& p)
{
  std::string title =
      "Load case " + std::to_string(p.CurrentCase) + " of " + std::to_string(p.CombinedLoadCases.GiveNumCL());
  if (p.CombinedLoadCases.Active && !p.CombinedLoadCases.GiveCL1(p.CurrentCase).Name.empty())
    title += " '" + p.CombinedLoadCases.GiveCL1(p.CurrentCase).Name + "'";
  return title;
}

// What the solve of a load case does, for its progress line.
std::string SolveMethod(const Project& p, bool factorise)
{
  // The iterative solvers are named first because factorise has no meaning for them; it only tells
  // a first direct solve from one that reuses the factors.
  if (p.SolverType == solver::Sparse || p.SolverType == solver::SparseKelt)
    return "iterating (conjugate gradients)";
  const char* storage = p.NumEquations >= SparseDirectEquations ? "sparse" : "skyline";
  return factorise ? std::string("factorising (") + storage + " LDLt) and solving" : "solving with the factors";
}

}  // namespace

// Works in two loops. The first solves every loaded case and stores its displacements, strengths
// and reactions by case number; the second smooths and writes the reported ones. With P-Delta a
// case is solved twice, the second time with the geometric stiffness of the beams added.
void Analysis::CalcLoadCases(std::FILE* info)
{
  Project& p = project;
  ResultTime = 1.0;
  const int cases = p.CombinedLoadCases.GiveNumCL();
  const std::vector<int> reported = ReportedCases();
  // With DynamicPhase at 0, GeometricStiffnessOn follows ConsiderPDelta alone, which the second
  // pass of a case needs.
  p.DynamicPhase = 0;
  // Cases are numbered from 1, so the stores have one slot more than there are cases and slot 0
  // stays empty.
  GeometricReactionTerms.assign(static_cast<std::size_t>(cases) + 1, {});
  GeometricStrengthTerms.assign(static_cast<std::size_t>(cases) + 1, {});
  for (int c = 1; c <= cases; ++c) {
    p.CurrentCase = c;
    ClearFluvaneValues();
    // The vector is sized and cleared before the test for loads, so a case that is not solved
    // still has zero displacements to report and to serve as the start of the next case's
    // iteration.
    ReaVec& u = p.CaseDisplacements[c];
    u.Resize(p.NumEquations, 0.0);
    if (p.NumEquations)
      u = 0.0;
    if (!CaseHasLoads[c] && !CaseHasDynamicLoads[c])
      continue;
    PrintCaseName(info, p);
    // ConsiderPDelta is read once here because the loop then uses it as a switch for the single
    // pass. With P-Delta on, pass 0 turns it off and pass 1 turns it on again, so it is back at
    // its first value when the next case computes its own number of passes.
    const int passes = p.ConsiderPDelta ? 2 : 1;
    for (int pass = 0; pass < passes; ++pass) {
      p.ConsiderPDelta = passes == 2 && pass == 1;
      // The solve of the first pass left displacements in u. The loads are added to u, so it must
      // be zero again or they would be summed onto the old solution.
      if (p.NumEquations)
        u = 0.0;
      // Each pass applies the constraints afresh: the store keeps the terms
      // of the pass whose reactions are computed.
      ForEachModelNode(p, [&](Node& node) {
        if (node.Constraint)
          std::fill_n(node.Constraint->GiveReactions(c), node.Constraint->NumDegrees(), 0.0);
      });
      SolveLoadCase(info, pass);
      // A dynamic P-Delta run keeps every case's static support forces
      // K u_s and strengths with the geometric stiffness: its steps take
      // their geometric terms from them.
      const bool keep = p.Dynamics && passes == 2;
      // The support forces are computed from the stiffness in the solver, so they must be taken
      // before the SetZero further down. They also come before CalcReactions changes the reaction
      // stores of the case.
      if (keep && pass == passes - 1)
        GeometricReactionTerms[c] = StiffnessReactions();
      if (reported[c]) {
        Progress(info, "Beginning calc strengths and reactions\n");
        if (pass == passes - 1)
          CalcReactions();
      }
      // Every P-Delta pass, of a reported case or not, leaves the next pass
      // and the next case a stiffness to fill afresh; the second pass takes
      // its geometric stiffness from the strengths of the first.
      if (passes == 2) {
        Solver->SetZero();
        StiffnessFilled = 0;
      }
      // The strengths of a first pass are needed even for a case that is not reported, because the
      // beams' geometric stiffness in the second pass is built from them.
      if (reported[c] || keep || pass < passes - 1)
        CalcStrengths();
      if (reported[c])
        Progress(info, "End of calc strengths and reactions\n");
    }
    // Stored under the case number after the last pass, so that KeepGeometricStaticTerms can
    // restore them when it computes this case's strengths again.
    KeepFluvaneValues(c);
  }

  Phase writing("Smoothing and writing the results");
  for (int c = 1; c <= cases; ++c) {
    p.CurrentCase = c;
    if (!reported[c])
      continue;
    if (p.Smoothing == 1 || p.Smoothing == 2) {
      Progress(info, "Beginning smooth of the gaussian variables\n");
      PrintCaseName(info, p);
      Smooth(CaseHasLoads[c] || CaseHasDynamicLoads[c]);
    }
    Progress(info, "Transfering results\n");
    // A static run has nothing more to write after its last case, so the results file is closed
    // with that block. A dynamic run leaves it open for the results that follow.
    if (c == cases && !p.Dynamics)
      CloseResultsAfterBlock = 1;
    WriteVistrelResults(0);
  }
  writing.End();
  // From here on GeometricStiffnessOn is false, so a stiffness filled for the dynamic phase is the
  // linear one.
  p.DynamicPhase = 1;
  if (p.Dynamics)
    CalcDynamicCases(info);
  p.CurrentCase = cases + 1;
  // Does nothing if the last static block has already closed the file.
  CloseResults();
}

// In a static analysis every case is reported, also one without loads. In a
// dynamic one a case with dynamic loads or without loads is not; case 1
// with static loads only is reported when it gives the initial conditions
// of a time history.
std::vector<int> Analysis::ReportedCases() const
{
  const Project& p = project;
  const int cases = p.CombinedLoadCases.GiveNumCL();
  // Slot 0 is there only so that the vector can be indexed by case number. Cases start as
  // reported, and the dynamic branch takes out those that are not.
  std::vector<int> reported(static_cast<std::size_t>(cases) + 1, 1);
  if (!p.Dynamics)
    return reported;
  bool anyDynamic = false;
  for (int c = 1; c <= cases; ++c)
    anyDynamic = anyDynamic || CaseHasDynamicLoads[c];
  for (int c = 1; c <= cases; ++c) {
    // Example: case 1 has static loads only, case 2 dynamic loads, case 3 static loads only. Case
    // 2 is dropped, case 3 stays, and case 1 stays only if InitialConditions is 1; the dynamic
    // loads of case 2 already satisfy the other condition.
    if (CaseHasDynamicLoads[c] || !CaseHasLoads[c])
      reported[c] = 0;
    else if (c == 1)
      reported[c] = p.InitialConditions == 1 && anyDynamic;
  }
  return reported;
}

// Takes the current case from loads to displacements. The stiffness is allocated and filled only
// if that is still to be done, while loads and constraints are applied on every call, since each
// case has its own right-hand side and reaction store. CaseDisplacements of the case must be zero
// on entry.
void Analysis::SolveLoadCase(std::FILE* info, int pass)
{
  Project& p = project;
  if (!MatrixAllocated)
    AllocateStiffness(info);
  // Read before the fill below sets StiffnessFilled, as the progress line must still know that
  // this solve starts from a new matrix.
  const bool factorise = !StiffnessFilled;
  if (!StiffnessFilled) {
    Phase filling("Assembling the stiffness matrix");
    Progress(info, "Just before filling global stiffness matrix for static analysis\n");
    FillStiffnessMatrix();
    StiffnessFilled = 1;
    Progress(info, "Stiffness matrix filled\n");
  }
  AssembleLoads();
  Progress(info, "Load vector constructed\n");
  Progress(info, "Beginning to apply constraints\n");
  ApplyConstraints();
  if (info && p.SolverType == solver::SparseKelt && p.CurrentCase == 1)
    Solver->WriteInfo(info);
  Progress(info, "Just before Solver\n");
  ReaVec& u = p.CaseDisplacements[p.CurrentCase];
  // The iteration starts from the displacements of the case before. Cases are solved in rising
  // order, so that vector already has its full length; it is zero if that case had no loads.
  if (p.ProblemType == problem::Space3d && p.SolverType == solver::SparseKelt && p.CurrentCase > 1)
    Solver->EnterInitialSolution(p.CaseDisplacements[p.CurrentCase - 1].Data());
  Phase solving(CaseTitle(p) + (pass == 1 ? " (P-Delta)" : "") + ": " + SolveMethod(p, factorise));
  SolveInPlace(u, info, pass);
  solving.End();
  Progress(info, "Solver finished\n");
}

// On entry u is the right-hand side and on return the displacements. A result of 0 is success. A
// positive one is the number of an equation, which is traced to its node, degree and element for
// the report; a negative one is reported with an empty place.
void Analysis::SolveInPlace(ReaVec& u, std::FILE* info, int pass)
{
  const int result = Solver->Solve(u, info);
  if (result != 0) {
    EquationPlace place;
    if (result > 0) {
      const Elem* e = nullptr;
      TheAssambler->GiveNodeOfEquation(result, place.Node, place.Degree, e, place.LocalAxes, place.NumEquations);
      // An equation may come back without an element; the report then gets element number 0.
      place.Element = e ? e->Number : 0;
    }
    ReportSolverFailure(project, result, pass, place);
  }
  TheAssambler->AssembleNodeLinks(project.Meshes[0]->GiveNodes(), u);
}

// Sums node loads and element loads of the current case into its displacement vector, each scaled
// by the factor that the case gives to the load's name. It only adds, so the vector must be
// cleared beforehand.
void Analysis::AssembleLoads()
{
  Project& p = project;
  ReaVec& rhs = p.CaseDisplacements[p.CurrentCase];
  // One scratch vector serves all node loads, as each load overwrites every one of its DofsPerNode
  // entries.
  ReaVec load(p.DofsPerNode);
  ForEachModelNode(p, [&](Node& node) {
    for (const NodeLoad* l = node.Loads; l; l = l->Next) {
      const double factor = p.CombinedLoadCases.GiveFactor(p.CurrentCase, l->GiveName());
      for (int32_t k = 0; k < p.DofsPerNode; ++k)
        load[k] = l->Values[k] * factor;
      TheAssambler->AddNodeLoad(node, load, rhs, nullptr, 1, 0);
    }
  });

  // The negative time switches the time functions off, so static loads enter with their case
  // factor alone.
  AddElementLoads(p.StaticLoads, rhs, -1.0);
}

// Adds the loads of each element in the list to rhs. For a time of zero or more a load with a
// function is also scaled by that function's value: a case factor of 1.5 and a function value of
// 0.2 give 0.3. The transformation matrices are computed once per element and shared by its loads.
void Analysis::AddElementLoads(ElementLoadList& list, ReaVec& rhs, double time)
{
  Project& p = project;
  Matriu A(3, 3), B(6, 6);
  int32_t cursor = 0;
  while (LoadType* loads = list.Next(cursor)) {
    const Elem* e = p.GiveElem(cursor);
    // The factor is written into the load itself, replacing that of the previous case or time,
    // before the load is passed on below. It is therefore valid only for the current case and
    // time.
    for (LoadType* l = loads; l; l = l->Next) {
      l->Factor = p.CombinedLoadCases.GiveFactor(p.CurrentCase, l->GiveName());
      if (time >= 0.0 && l->Function)
        l->Factor *= l->Function->GiveValue(time, p.Tables.GiveRows(l->Function->TableNumber));
    }
    if (!e)
      continue;
    const Material* m = e->GiveMaterial(p.Materials);
    switch (e->GiveElemType()) {
      case Linear:
        CalcTransfMatrixBeam(*e, B, m, p.ProblemType);
        for (const LoadType* l = loads; l; l = l->Next)
          AddToLoadVectorBeam(*l, *e, rhs, *TheAssambler, B);
        break;
      case Triangle:
      case Quadrilateral: {
        CalcTransfMatrixShell(*e, A, B, m);
        // Gathers the centre parts of all loads on one quadrilateral, which are then added in a
        // single call. The triangle routine does not receive it, so for a triangle it stays zero
        // and AddCentreLoad returns at once.
        double centre[6] = {};
        for (const LoadType* l = loads; l; l = l->Next) {
          if (e->GiveElemType() == Triangle)
            AddToLoadVectorTriangle(*l, *e, rhs, *TheAssambler, A, B);
          else
            AddToLoadVectorQuad(*l, *e, rhs, *TheAssambler, A, B, centre);
        }
        AddCentreLoad(*e, centre, rhs);
        break;
      }
      case Tetrahedra:
      case Hexahedra:
        for (const LoadType* l = loads; l; l = l->Next)
          AddToLoadVectorSolid(*l, *e, rhs, *TheAssambler);
        break;
      default:
        break;
    }
  }
}

// Returns before GiveCentres when the six values are zero, so elements without a centre load do
// not cause the centres to be built.
void Analysis::AddCentreLoad(const Elem& e, const double* centre, ReaVec& rhs)
{
  if (std::none_of(centre, centre + 6, [](double f) { return f != 0.0; }))
    return;
  GiveCentres().AddLoad(e, centre, rhs, *TheAssambler);
}

// Built on first use and then kept, so the stiffness fill of the shells and their centre loads
// work with the same object.
ShellCentres& Analysis::GiveCentres()
{
  if (!Centres)
    Centres = std::make_unique<ShellCentres>(project, *TheAssambler);
  return *Centres;
}

// Tells the solver which nodes are coupled before any stiffness is added. Each node is connected
// to itself and then to the other nodes of its elements. Without a target the analysis's own
// solver is used.
void Analysis::CreateMatrixStructure(LinearSolver* target)
{
  Project& p = project;
  LinearSolver& solver = target ? *target : *Solver;
  ForEachModelNode(p, [&](Node& node) { TheAssambler->ConnectNodes(node, node, solver, 0); });
  for (int i = 0; i < p.NumMeshes; ++i) {
    const Mesh& mesh = *p.Meshes[i];
    const int links = mesh.ElemType == Linear ? 1 : 0;
    int32_t cursor = 0;
    while (const Elem* e = mesh.GiveElems().Next(cursor)) {
      const int32_t nn = e->GiveNnode();
      for (int32_t a = 0; a < nn; ++a) {
        // Starting at a + 1 visits each pair once: a quadrilateral with four nodes gives six
        // pairs. Null node entries are passed over.
        for (int32_t b = a + 1; b < nn; ++b) {
          if (e->Nodes[a] && e->Nodes[b])
            TheAssambler->ConnectNodes(*e->Nodes[a], *e->Nodes[b], solver, links);
        }
      }
    }
  }
}

// Applies each node's constraint to the solver and the right-hand side, and adds the terms that
// come back to the reaction store of the case. As they are added, CalcLoadCases zeroes the stores
// before every pass; otherwise the terms of the first P-Delta pass would remain in the reactions
// of the second.
void Analysis::ApplyConstraints()
{
  Project& p = project;
  ReaVec& rhs = p.CaseDisplacements[p.CurrentCase];
  ReaVec out(p.DofsPerNode);
  ForEachModelNode(p, [&](Node& node) {
    if (!node.Constraint)
      return;
    NodeConstraint& c = *node.Constraint;
    out = 0.0;
    TheAssambler->ApplyNodeConstraints(node, c.Flags.data(), c.Values.data(), *Solver, rhs, out);
    double* store = c.GiveReactions(p.CurrentCase);
    for (int32_t d = 0; d < p.DofsPerNode; ++d) {
      // With local axes a constrained direction can have parts along every global axis, so the
      // terms of all degrees are kept, not only those of the flagged ones.
      if (c.HasLocalAxes || c.Flags[d] != 0)
        store[d] += out[d];
    }
  });
}

// Adds the stiffness of every mesh whose Noop is not 1 to the target, or to the analysis's own
// solver. It does not clear the matrix first, so the solver must be zeroed before a second fill.
void Analysis::FillStiffnessMatrix(LinearSolver* target)
{
  Project& p = project;
  LinearSolver& K = target ? *target : *Solver;
  for (int i = 0; i < p.NumMeshes; ++i) {
    const Mesh& mesh = *p.Meshes[i];
    if (mesh.Noop == 1)
      continue;
    RequireElementFamily(mesh);
    switch (mesh.ElemType) {
      case Linear: {
        // The geometric part needs axial forces from an earlier solve of the same case. They come
        // from ElementStrengths, which the first P-Delta pass has filled.
        const bool geometric = GeometricStiffnessOn();
        const ReaVec forces = geometric ? BeamEndForces(i, ElementStrengths[p.CurrentCase][i]) : ReaVec();
        FillStiffnessBeams(p, i, *TheAssambler, K, geometric ? &forces : nullptr);
        break;
      }
      case Triangle:
      case Quadrilateral:
        FillStiffnessShells(p, i, *TheAssambler, K, &GiveCentres());
        break;
      case Tetrahedra:
        // Tetrahedra with four nodes have a routine of their own. The others have their Jacobians
        // checked first and are then integrated with four points, whatever the mesh's NumGauss
        // says.
        if (mesh.Nnode == 4) {
          FillStiffnessTetras4(p, i, *TheAssambler, K);
          break;
        }
        CheckTetras10Jacobians(mesh);
        FillStiffnessSolids(p, i, mesh.Nnode, 4, *TheAssambler, K);
        break;
      default:
        FillStiffnessSolids(p, i, mesh.Nnode, mesh.NumGauss, *TheAssambler, K);
    }
  }
}

// Returns a copy of the stored beam strengths to which the end forces of each element's own loads
// are added; the stored values stay as they are. Elements without factored loads keep their stored
// values.
ReaVec Analysis::BeamEndForces(int meshIndex, const ReaVec& stored) const
{
  const Mesh& mesh = *project.Meshes[meshIndex];
  const int32_t n = project.DofsPerNode;
  const int32_t lowest = mesh.GiveElems().Lowest();
  ReaVec forces(stored);
  Matriu M;
  ForEachElem(mesh, [&](const Elem& e) {
    const LoadType* loads = GiveFactoredLoads(e.Number);
    if (!loads)
      return;
    CalcTransfMatrixBeam(e, M, e.GiveMaterial(project.Materials), project.ProblemType);
    // Each element number from the lowest on has room for two ends of n values. With lowest number
    // 5 and n = 6, element 7 starts at 2 * 2 * 6 = 24 and its second end at 30.
    double* f1 = &forces[2 * (e.Number - lowest) * n];
    AddBeamLoadsEndForces(loads, e, M, f1, f1 + n, n);
  });
  return forces;
}

// Computes the strengths of the current case from its stored displacements. In a second P-Delta
// pass ElementStrengths[c] is both the source of the first pass's end forces and the place of the
// new strengths.
void Analysis::CalcStrengths()
{
  const int c = project.CurrentCase;
  CalcStrengthsFrom(project.CaseDisplacements[c], ElementStrengths[c], ElementMainStrengths[c], ElementMainAngles[c],
                    GeometricStiffnessOn());
}

// The geometric stiffness enters the second static pass of P-Delta only:
// the dynamic phase (modes, spectra, time histories, and the strengths of
// their steps) works on the linear stiffness about the static P-Delta state.
bool Analysis::GeometricStiffnessOn() const
{
  return project.ConsiderPDelta && !project.DynamicPhase;
}

// The support forces K u of the current case's displacements with the
// stiffness in the solver (mid-side ones handed to the corners), in
// node-list order; the reaction stores keep their values.
std::vector<double> Analysis::StiffnessReactions()
{
  // CalcReactions works on the reaction stores, so these are saved and zeroed, filled by it, read
  // out and put back. Without the zeroing the constraint terms already in the stores would be
  // mixed into the result.
  Project& p = project;
  std::vector<double> kept, forces;
  ForEachModelNode(p, [&](Node& node) {
    if (!node.Constraint)
      return;
    double* r = node.Constraint->GiveReactions(p.CurrentCase);
    kept.insert(kept.end(), r, r + node.Constraint->NumDegrees());
    std::fill_n(r, node.Constraint->NumDegrees(), 0.0);
  });
  CalcReactions();
  std::size_t next = 0;
  // Visits the nodes in the same order as the first walk, so a single running index returns each
  // saved value to its own degree.
  ForEachModelNode(p, [&](Node& node) {
    if (!node.Constraint)
      return;
    double* r = node.Constraint->GiveReactions(p.CurrentCase);
    for (int32_t d = 0; d < node.Constraint->NumDegrees(); ++d, ++next) {
      forces.push_back(r[d]);
      r[d] = kept[next];
    }
  });
  return forces;
}

// The static pass left each case's (K + K_g) u_s and P-Delta strengths;
// with the linear stiffness filled, K u_s and the linear strengths of the
// same displacements come off, leaving the geometric terms K_g u_s at the
// supports and k_g u_e at the beams' ends. A case whose static state is the
// initial displacement of a time history (case 1 with initial conditions)
// has no static part in its steps and takes no terms.
void Analysis::KeepGeometricStaticTerms(std::FILE* info)
{
  Project& p = project;
  if (!MatrixAllocated)
    AllocateStiffness(info);
  FillStiffnessMatrix();
  for (int c = 1; c <= p.CombinedLoadCases.GiveNumCL(); ++c) {
    std::vector<double>& reactions = GeometricReactionTerms[c];
    if (!CaseHasLoads[c] || (c == 1 && p.InitialConditions == 1)) {
      // An empty vector is the sign for AddGeometricStaticReactions that the case has no terms.
      reactions.clear();
      continue;
    }
    p.CurrentCase = c;
    RestoreFluvaneValues(c);
    const std::vector<double> linear = StiffnessReactions();
    for (std::size_t k = 0; k < reactions.size(); ++k)
      reactions[k] -= linear[k];
    std::vector<ReaVec>& strengths = GeometricStrengthTerms[c];
    // The linear strengths are first put into the slot itself and then replaced by the difference.
    // A beam value of 120 from the P-Delta pass and 100 from the linear one leave 20; for other
    // meshes the entry becomes zero.
    CalcLocalStrengths(p.CaseDisplacements[c], strengths);
    for (int i = 0; i < p.NumMeshes; ++i)
      for (int32_t k = 0; k < strengths[i].Length(); ++k)
        strengths[i][k] = p.Meshes[i]->ElemType == Linear ? ElementStrengths[c][i][k] - strengths[i][k] : 0.0;
  }
  // Leaves an empty matrix marked as unfilled, so that whoever needs a stiffness next fills it
  // again.
  Solver->SetZero();
  StiffnessFilled = 0;
}

void Analysis::AddGeometricStaticReactions()
{
  const auto c = static_cast<std::size_t>(project.CurrentCase);
  // The dynamic phase can use case numbers beyond the static ones, for which no terms are stored;
  // such a case is left unchanged.
  if (c >= GeometricReactionTerms.size() || GeometricReactionTerms[c].empty())
    return;
  const std::vector<double>& terms = GeometricReactionTerms[c];
  // The terms were stored in the node order of StiffnessReactions, so this walk must visit the
  // same constrained nodes in the same order.
  std::size_t next = 0;
  ForEachModelNode(project, [&](Node& node) {
    if (!node.Constraint)
      return;
    double* r = node.Constraint->GiveReactions(project.CurrentCase);
    for (int32_t d = 0; d < node.Constraint->NumDegrees(); ++d, ++next)
      r[d] += terms[next];
  });
}

// Adds the beams' geometric terms to strengths of the same layout, mesh by mesh and value by
// value. The entries of other meshes are zero and change nothing.
void Analysis::AddGeometricStaticStrengths(std::vector<ReaVec>& strengths) const
{
  const auto c = static_cast<std::size_t>(project.CurrentCase);
  if (c >= GeometricStrengthTerms.size() || GeometricStrengthTerms[c].empty())
    return;
  for (std::size_t i = 0; i < strengths.size(); ++i)
    for (int32_t k = 0; k < strengths[i].Length(); ++k)
      strengths[i][k] += GeometricStrengthTerms[c][i][k];
}

// Chooses the strength routine by element type and writes into the given vectors, so that the same
// code can serve stored cases and other displacements. Meshes with Noop 1 keep what their vectors
// held.
void Analysis::CalcStrengthsFrom(const ReaVec& u, std::vector<ReaVec>& strengths, std::vector<ReaVec>& mainStrengths,
                                 std::vector<ReaVec>& mainAngles, int pDelta)
{
  Project& p = project;
  for (int i = 0; i < p.NumMeshes; ++i) {
    const Mesh& mesh = *p.Meshes[i];
    if (mesh.Noop == 1)
      continue;
    if (mesh.ElemType == Linear) {
      // The end forces are copied from strengths[i] before CalcStrengthsBeams overwrites it. With
      // pDelta the caller must therefore pass the strengths of the pass before.
      const ReaVec forces = pDelta ? BeamEndForces(i, strengths[i]) : ReaVec();
      CalcStrengthsBeams(p, i, *TheAssambler, u, strengths[i], pDelta ? &forces : nullptr);
    } else if (mesh.ElemType == Triangle || mesh.ElemType == Quadrilateral)
      CalcStrengthsShells(p, i, *TheAssambler, u, strengths[i], mainStrengths[i], mainAngles[i],
                          [this](const Elem& e, double* f) { AddCentreShares(e, f); });
    else if (mesh.ElemType == Tetrahedra && mesh.Nnode == 4)
      CalcStrengthsTetras4(p, i, *TheAssambler, u, strengths[i]);
    else if (mesh.ElemType == Tetrahedra || mesh.ElemType == Hexahedra)
      CalcStrengthsSolids(p, i, *TheAssambler, u, strengths[i]);
  }
}

void Analysis::AddCentreShares(const Elem& e, double* f) const
{
  LoadType* const chains[2] = {GiveFactoredLoads(e.Number), GiveFactoredDynamicLoads(e.Number)};
  // Most of the work lies in the transformation matrices, so an element with neither static nor
  // dynamic loads leaves before they are computed.
  if (!chains[0] && !chains[1])
    return;
  Matriu A(3, 3), B(6, 6);
  CalcTransfMatrixShell(e, A, B, e.GiveMaterial(project.Materials));
  for (const LoadType* loads : chains)
    for (const LoadType* l = loads; l; l = l->Next)
      AddCentreShare(*l, e, A, B, f);
}

// Beams are not smoothed. Shells are smoothed in place; the solid meshes
// together give one nodal vector per case. With DoSmoothingMaterials the
// nodes are first split by material, once per run.
void Analysis::Smooth(bool hasStrengths)
{
  Project& p = project;
  RequireStrengths(p, hasStrengths);
  // The split gives elements new node numbers, so it has to come before the node count below and
  // before any smoothing by node.
  if (p.Smoothing == 2)
    SplitNodesByMaterial(p, *TheAssambler);
  // Node numbers may leave gaps: the nodal stores run to the highest.
  const int32_t nodes = std::max(p.NumNodes + p.NumSplitNodes, p.Meshes[0]->GiveNodes().Highest());
  const int c = p.CurrentCase;
  std::vector<SolidMeshStrengths> solids;
  for (int i = 0; i < p.NumMeshes; ++i) {
    const Mesh& mesh = *p.Meshes[i];
    if (mesh.Noop == 1)
      continue;
    if (mesh.ElemType < Linear || mesh.ElemType > Hexahedra)
      FatalMessage("error in Smooth. Unknown element type\n");
    if (mesh.ElemType == Tetrahedra || mesh.ElemType == Hexahedra) {
      // Only pointers to the mesh and its strengths are collected; SmoothSolids gets them together
      // after the loop, so that nodes shared by several solid meshes are treated as one.
      solids.push_back({&mesh, &ElementStrengths[c][i]});
      continue;
    }
    if (mesh.ElemType == Linear)
      continue;
    const auto smooth = [&](ReaVec& strengths, const ReaVec* angles) {
      for (int32_t part = 0; part < 2; ++part)
        SmoothShells(mesh, strengths, part, mesh.NumGauss, nodes, p.Materials, p.SmoothingAngle, angles);
    };
    // The angles go along with the ordinary strengths only when MainStresses is 1. With 2 the main
    // strengths are smoothed as well, in a call of their own.
    smooth(ElementStrengths[c][i], p.MainStresses == 1 ? &ElementMainAngles[c][i] : nullptr);
    if (p.MainStresses == 2)
      smooth(ElementMainStrengths[c][i], &ElementMainAngles[c][i]);
  }
  if (!solids.empty())
    SmoothSolids(solids, SolidNodalStresses[c], nodes);
}

void Analysis::CalcReactions()
{
  // The qualified name is needed to reach the free function; without it the name would mean this
  // method.
  strakon::CalcReactions(project, *TheAssambler, *Solver, project.CaseDisplacements[project.CurrentCase]);
  if (project.ConvertTo6Nodes)
    SplitMidSideReactions(project);
}

}  // namespace strakon
