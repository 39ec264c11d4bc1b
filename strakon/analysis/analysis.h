#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ground/base/outputfile.h"
#include "strakon/base/matriu.h"
#include "strakon/base/reavec.h"
#include "strakon/base/voidplex.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"
#include "strakon/model/project.h"

namespace strakon {

class Assambler;
class Elem;
class Mesh;
class LinearSolver;
class LoadType;
class OutputDetailedResults;
class ShellCentres;
struct SteelBarHistory;

// Most degrees of freedom a node carries (a space frame's).
inline constexpr int32_t MaxNodeDofs = 6;

// Calls visit(node) for every node of the model, in the order of its list.
template <class Visit>
void ForEachModelNode(Project& p, Visit visit)
{
  NodeList& nodes = p.Meshes[0]->GiveNodes();
  int32_t cursor = 0;
  while (Node* node = nodes.Next(cursor))
    visit(*node);
}

// The static analysis of a model read into a Project: set-up, the loop
// over the combined load cases and the transfer of each case's results to
// the post-processor. Holds what the analysis adds to the model: the
// solver, the equation numbering, the element strengths and the state of
// the result files.
class Analysis {
 public:
  explicit Analysis(Project& project);
  ~Analysis();
  Analysis(const Analysis&) = delete;
  Analysis& operator=(const Analysis&) = delete;

  // Set-up: solver choice, equation numbering, per-case flags and stores.
  void InitAnalysis(int renumber, std::FILE* info);
  // Solves, reports and writes every combined load case; closes the
  // results file at the end.
  void CalcLoadCases(std::FILE* info);

  // Steps of one case (CurrentCase of the project).
  void SolveLoadCase(std::FILE* info, int pass);
  // Solves in place; a failure ends in the diagnosis. Linked nodes follow.
  void SolveInPlace(ReaVec& u, std::FILE* info, int pass);
  void AssembleLoads();
  void CreateMatrixStructure(LinearSolver* target = nullptr);
  // Declares the stiffness pattern and allocates the solver; writes its
  // figures to the information file (the conjugate gradients write theirs
  // after the constraints).
  void AllocateStiffness(std::FILE* info);
  // Element loads of the list, each set to its factor in the current case
  // and, from time 0 on, to its time function's value at that time.
  void AddElementLoads(ElementLoadList& list, ReaVec& rhs, double time);
  // The share of an 8-noded shell's loads at its condensed centre (six
  // global values) to its nodes.
  void AddCentreLoad(const Elem& e, const double* centre, ReaVec& rhs);
  ShellCentres& GiveCentres();
  void ApplyConstraints();
  void FillStiffnessMatrix(LinearSolver* target = nullptr);
  // The end forces of the beams of a mesh as the results print them: the
  // stored forces K u plus the fixed-end forces of each element's loads in
  // the current case. The geometric stiffness of P-Delta takes its axial
  // forces from them.
  ReaVec BeamEndForces(int meshIndex, const ReaVec& stored) const;
  // The stiffness and the strengths take the geometric terms of P-Delta.
  bool GeometricStiffnessOn() const;
  void CalcStrengths();
  // Strengths of every mesh from a displacement vector into per-mesh stores.
  void CalcStrengthsFrom(const ReaVec& u, std::vector<ReaVec>& strengths, std::vector<ReaVec>& mainStrengths,
                         std::vector<ReaVec>& mainAngles, int pDelta);
  // Adds to f the centre's share of the 8-noded shell's loads whose results
  // are written (the case's static loads; at a written step of a time
  // history its dynamic loads too).
  void AddCentreShares(const Elem& e, double* f) const;
  void CalcReactions();
  // Nodal averages of the solid stresses of the current case.
  void Smooth(bool hasStrengths);

  // Result transfer of the current case.
  void WriteVistrelResults(int dynamic);
  int BeginVistrelResult(const std::string& name, double step, const std::string& units, const std::string& analysis,
                         int type, int location, const char* components, const char* gaussSet, const char* ranges);
  void EndVistrelResult();
  void WriteScalar(int32_t id, double v);
  void WriteVector(int32_t id, double x, double y, double z);
  void Write3Components(int32_t id, double a, double b, double c);
  void Write4Components(int32_t id, double a, double b, double c, double d);
  void Write6Components(int32_t id, const double* v);
  void Write12Components(int32_t id, const double* v);
  // The values of one entity of the current block to the detailed results
  // file, when there is one.
  void WriteDetailedValues(int32_t id, int count, const double* values);
  // Closes a results file that is still open; fatal when the close fails.
  void CloseResults();

  // Beam results.
  double GiveBeamStrength(int meshIndex, const Elem& elem, int k, double t, double L) const;
  // The deflected shape of the displacements u at n points of the element.
  void CalcBeamDeflection(const Elem& elem, const Matriu& rotation, int n, double* rows, int global,
                          const ReaVec& u) const;
  // Internal forces at the NumOfDivisions + 1 division points of a beam,
  // DofsPerNode per row, span loads of the current case included.
  void FillDiagramRows(int meshIndex, const Elem& elem, double* rows) const;
  void WriteBeamResults(int meshIndex, const std::string& analysis);
  // Adds the case to the envelopes of the mesh and writes them in the call
  // that meets the writing rule.
  void WriteBeamEnvelopes(int meshIndex, const std::string& analysis);
  // Shell and plane results of a triangle or quadrilateral mesh.
  void WriteShellResults(int meshIndex, const std::string& analysis, int points);
  // Displacements and Gauss-point stresses of a tetrahedron or hexahedron
  // mesh.
  void WriteSolidResults(int meshIndex, const std::string& analysis, int points);
  // Reactions.
  void WriteVistrelReactions(const std::string& analysis);
  void WriteVistrelResultsReactionsMaximums(const std::string& analysis);

  // The values of a node in global axes (DofsPerNode of them) from a vector
  // indexed by equation; elem reads its own hinge values.
  void GiveNodeValues(const Node& node, double* out, const ReaVec& vector, const Elem* elem) const;
  const ReaVec& GiveElementStrengths(int32_t c, int meshIndex) const { return ElementStrengths[c][meshIndex]; }

  Project& project;
  // The detailed results file of the requested nodes; null when the input
  // has no detailed_results block.
  std::unique_ptr<OutputDetailedResults> DetailedResults;
  // Opens it (nothing without one) and, at the end of the run, closes it.
  void OpenDetailedResults(const std::string& fileName);
  void CloseDetailedResults(double seconds);
  // The text listing of every combined load case.
  void WriteListing(std::ostream& os);
  void WriteListingLoadCase(std::ostream& os);
  void WriteListingStrengths(int meshIndex, std::ostream& os);
  std::unique_ptr<LinearSolver> Solver;
  std::unique_ptr<Assambler> TheAssambler;
  // The 8-noded shells' condensed centres for the loads, kept from the
  // stiffness; made when first needed.
  std::unique_ptr<ShellCentres> Centres;
  // Element strengths per solved case (index = case, slot 0 unused) and mesh.
  std::vector<std::vector<ReaVec>> ElementStrengths;
  // Principal shell values (MainStresses 2) and the Euler angles of the
  // principal membrane and bending axes, per case and mesh.
  std::vector<std::vector<ReaVec>> ElementMainStrengths;
  std::vector<std::vector<ReaVec>> ElementMainAngles;
  // Smoothed solid stresses per solved case, 6 per node number.
  std::vector<ReaVec> SolidNodalStresses;
  std::vector<int> CaseHasLoads;
  std::vector<int> CaseHasDynamicLoads;
  // Dynamic analyses: the mass (consistent in MassMatrix, else lumped),
  // the natural modes and the per-step modal values.
  void InitDynamics();
  void CalcDynamicCases(std::FILE* info);
  void SolveDynamicStep(std::FILE* info, int step);
  void CalcDynamicLoads(int step);
  void CalcModalHistory(std::FILE* info, int lastDynamicCase);
  // Newmark: the effective load of the step and its solve.
  void SolveNewmarkStep(std::FILE* info);
  void CalcNewmarkHistory(std::FILE* info, int lastDynamicCase);
  // Step 0 of the case from its load f0 at t = 0 in its dynamic vector: the
  // initial state, M a0 = f0 - K u0 - C v0 into InitialAcceleration, and the
  // degrees without mass in equilibrium with f0.
  void StartNewmarkHistory(std::FILE* info);
  // K u0 + C v0 of the initial state, into InitialForce: from the system
  // matrix, so before its first factorisation.
  void CalcInitialForce();
  // The diagonal of M, its prescribed degrees' entries negated.
  void GiveMassDiagonal(ReaVec& d);
  // a = M^-1 r on the degrees with mass (positive diagonal), 0 on the others.
  void SolveMass(const ReaVec& r, const ReaVec& diagonal, ReaVec& a);
  void CalcDuhamelIntegral();
  void WriteDynamicStep(std::FILE* info, int step, int last);
  void AddDynamicReactionTerms();
  // With lumped masses in a direct integration: takes the system diagonal's
  // mass and damping terms times the prescribed displacements u off the
  // reactions.
  void RemoveLumpedEffectiveReactions(const ReaVec& u);
  void WriteVibrationModes();
  // A dynamic run with P-Delta recovers each step from the linear stiffness;
  // the static state's geometric terms (its P-Delta reactions and beam
  // strengths less the linear ones of the same displacements, K_g u_s) are
  // kept per case and added back, so the static part of every step carries
  // them and the dynamic increment does not.
  void KeepGeometricStaticTerms(std::FILE* info);
  std::vector<double> StiffnessReactions();
  void AddGeometricStaticReactions();
  void AddGeometricStaticStrengths(std::vector<ReaVec>& strengths) const;
  std::vector<std::vector<double>> GeometricReactionTerms;
  std::vector<std::vector<ReaVec>> GeometricStrengthTerms;
  // y = M x with the consistent mass, or with the positive lumped entries.
  void MassTimes(const ReaVec& x, ReaVec& y) const;
  // Response spectrum: the modal displacements of one mode into the current
  // case's dynamic vector (returns their factor on the mode's shape), the
  // SRSS combination of the first case, the "+Seismic" and "-Seismic" values
  // of each case and their results.
  double CalcSpectrumDisplacements(int mode);
  void CalcLocalStrengths(const ReaVec& u, std::vector<ReaVec>& out);
  void CalcReactionsOf(const ReaVec& u, int slot);
  void CombineSpectrumModes(int scratch);
  void CalcSpectrumCase(std::FILE* info, int staticReactionsMissing);
  void WriteSpectrumResults(std::FILE* info);
  // 1.0 while a "+Seismic" case is drawn, -1.0 for its "-Seismic" twin, 0.0
  // outside the combined spectrum cases.
  double GiveSeismicSign() const;
  // The seismic part of diagram k (1..DofsPerNode) at t of beam e of a
  // spectrum case: the SRSS of the modal values there, signed by the first
  // mode's.
  double GiveSpectrumDiagramValue(int meshIndex, int32_t e, int k, double t) const;
  // Adds sign times the SRSS, component by component, of the modes'
  // deflected shapes at the n points of the element (global axes) to rows.
  void AddSpectrumDeflections(const Elem& elem, const Matriu& axes, int n, double sign, double* rows) const;
  ReaVec MassInfluence;
  ReaVec SeismicDisplacements;
  // Per mesh: the combined modal strengths (signed by the first mode) and
  // the first mode's strengths.
  std::vector<ReaVec> SpectralSquares, SpectralSigns;
  // The combined modal reactions (signed by the first mode), the degrees of
  // every supported node in node-list order.
  std::vector<double> SpectralReactions;
  // Per beam mesh, three per element and diagram component: the sums over
  // the modes of a^2, a b and b^2, a and b the modal diagram's values at the
  // two ends (empty for other meshes).
  std::vector<std::vector<double>> SpectralDiagramSums;
  // Per mode, the factor of its shape in its spectral displacements.
  std::vector<double> SpectralModeFactors;
  int DynamicStrengths = 0;
  // The time step of the block being written (0 outside time histories).
  int WrittenStep = 0;
  // The worst point of every steel bar over the written steps of a time
  // history; null before the first.
  std::unique_ptr<SteelBarHistory> SteelHistory;
  std::unique_ptr<LinearSolver> MassMatrix;
  std::unique_ptr<LinearSolver> DampingMatrix;  // consistent Rayleigh damping of a direct integration
  ReaVec LumpedMass;
  ReaVec LumpedDamping;
  double NewmarkA0 = 0.0;
  double NewmarkA1 = 0.0;
  // Stiffness-proportional damping of a direct integration, consistent or
  // lumped mass: C = alpha_m M + alpha_k K takes K from its own copy, and the system
  // matrix holds (K + a0 M + a1 C) / EffectiveScale with EffectiveScale =
  // 1 + a1 alpha_k, so that the stiffness is assembled once, unscaled.
  std::unique_ptr<LinearSolver> DampingStiffness;
  double EffectiveScale = 1.0;
  ReaVec InitialAcceleration, PreviousDisplacement, PreviousVelocity, PreviousAcceleration;
  // K u0 + C v0, the same for every case; empty until the first case starts.
  ReaVec InitialForce;
  int ConstraintsApplied = 0;
  ReaVec Eigenvalues;
  ReaVec ModeMaxComponents;
  std::vector<ReaVec> Eigenvectors;
  // Per step 0..NumSteps, NumModes values each.
  std::vector<std::vector<double>> ModalLoads, ModalDisplacements, ModalVelocities, ModalAccelerations;
  ReaVec InitialDisplacement, InitialVelocity, CurrentVelocity, CurrentAcceleration;
  int NumSteps = 1;
  int DynamicStructureBuilt = 0;
  int MassFilled = 0;
  int EigenSolved = 0;
  int VibrationModesWritten = 0;
  int MatrixAllocated = 0;
  int StiffnessFilled = 0;
  double ResultTime = 1.0;
  int CloseResultsAfterBlock = 0;

 private:
  // The automatic choice took the sparse direct solver where the size rule
  // names conjugate gradients; they take over when its factors do not fit.
  bool directByChoice_ = false;

  struct Envelope {
    std::vector<double> MinDeflection, MaxDeflection, MinDiagram, MaxDiagram;
  };

  bool MeetsWritingRule() const;
  std::vector<int> ReportedCases() const;
  void WriteMeshFile();
  void DeclareGaussSets();
  std::string GiveAnalysisName(int dynamic) const;
  void WriteExtremes();
  // axes: the caller's storage for the element's axes, reused element by
  // element; u: the displacements drawn (GiveDrawnDisplacements).
  void FillDeflectionRows(const Elem& elem, Matriu& axes, const ReaVec& u, double* rows) const;
  // The current case's displacements, or a spectrum case's static part
  // (its values less its signed seismic part) in scratch.
  const ReaVec& GiveDrawnDisplacements(ReaVec& scratch) const;
  // The chain of static loads of an element, each set to its factor in the
  // current case; null without loads.
  LoadType* GiveFactoredLoads(int32_t elemNumber) const;
  // In a time history, the chain of dynamic loads of an element, each set
  // to its factor in the current case times its time function at the step
  // being written; else, or without loads, null.
  LoadType* GiveFactoredDynamicLoads(int32_t elemNumber) const;
  void WriteDiagramBlocks(int meshIndex, const std::string& analysis, const std::vector<double>& table,
                          const char* suffix);
  void WriteDeflectionBlock(int meshIndex, const std::string& name, const std::string& analysis,
                            const std::vector<double>& table);
  void WriteLocalAxes(int meshIndex, const std::string& analysis);

  int meshFilePending_ = 1;
  int resultsFileOpen_ = 0;
  fluvane::OutputFile resultsFile_;
  int gaussSetsDeclared_ = 0;
  int lastMeshOfFamily_[5] = {-1, -1, -1, -1, -1};
  int currentLocation_ = 0;
  Envelope envelopes_[Project::MaxMeshes];
  mutable ReaVec nodeValues_;
  // Sums of squares of the modal deflections at the points of one element.
  mutable std::vector<double> deflectionSquares_;
};

// Ends the run for a mesh of an unknown type.
void RequireElementFamily(const Mesh& mesh);

// Calls visit(elem) for the elements of the mesh in increasing number.
template <class Visit>
void ForEachElem(const Mesh& mesh, Visit visit)
{
  ElemList& elems = mesh.GiveElems();
  int32_t cursor = 0;
  while (const Elem* e = elems.Next(cursor))
    visit(*e);
}

// Calls visit(node) for the input nodes of the first mesh's node list in
// increasing number.
template <class Visit>
void ForEachInputNode(Project& project, Visit visit)
{
  NodeList& nodes = project.Meshes[0]->GiveNodes();
  int32_t cursor = 0;
  while (Node* node = nodes.Next(cursor)) {
    if (node->Number > project.NumInputNodes)
      break;
    visit(*node);
  }
}

// A progress line in the information file, flushed; nothing without one.
void Progress(std::FILE* info, const char* format, ...) __attribute__((format(printf, 2, 3)));

}  // namespace strakon
