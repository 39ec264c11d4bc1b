/*
 * Sets up the solid region on the fluid domain's machinery and supplies its material fields,
 * initial values and nodal momentum system. The constructor's read leads to the sets and the node
 * count, the count sizes the vectors, and the sets give the sparsity structure on which the
 * matrices are built and assembled. Later calls only refill what was sized then: material
 * properties are evaluated into nodal vectors, and the momentum system combines them with the mass
 * and directional matrices. Equation flags decide which vectors exist, so a method that fills a
 * field has to test the same flag that sized it.
 */
#include "fluvane/domain/model/soliddomain.h"

#include <algorithm>
#include <cstdint>

#include "fluvane/domain/model/mbodymesh.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/input.h"
#include "fluvane/input/keywords.h"
#include "fluvane/mesh/nodegraph.h"
#include "ground/base/clock.h"
#include "ground/base/error.h"

namespace fluvane {

// The base gets 0 whatever read is, and the reading is done in the body. Virtual calls made from a
// constructor stop at this class, so an override in a further derived class would not run here;
// the qualified names make that visible.
SolidDomain::SolidDomain(Plex<Node>* geometryNodes, Input* input, IntVec* localToGlobal, IntVec* globalToLocal,
                         int domainNumber, int read, RunState& state)
    : FluidDomain(geometryNodes, input, localToGlobal, globalToLocal, domainNumber, 0, state)
{
  FluidMeshes.SetName("Solid Meshes");
  PhiProblems.SetName("Solid User Defined (Phi) Problems");
  SpeciesProblems.SetName("Solid Species Advection Problems");
  CustomisedResultNames.SetName("Solid Customised Results Names");
  CustomisedResults.SetName("Solid Customised Results");
  // Without read or input the object keeps its titles but has no sizes, structure or matrices from
  // InitData.
  if (!read || !input)
    return;
  Name = "Solid Domain";
  ReadProblemData(*input);
  SolidDomain::ReadElementSets(*input);
  // Numbering needs the sets just read, and InitData needs the resulting NodeCount.
  NumberNodes(*input);
  SolidDomain::InitData();
  SolidDomain::PrepareBoundaries();
}

ReaVec* SolidDomain::GiveVariable(const std::string& name)
{
  // Kxz, Kyz and Kzz are listed in two dimensions too, although InitData sizes them only in three.
  return FindVariable(name, {{"SDn", &SDn}},
                      {{"Kxx", &Kxx}, {"Kxy", &Kxy}, {"Kyy", &Kyy}, {"Kxz", &Kxz}, {"Kyz", &Kyz}, {"Kzz", &Kzz}},
                      false);
}

void SolidDomain::ReadElementSets(Input& input)
{
  input.ExpectCard("ElmSets");
  // One header line per turn; ReadElementData takes the lines of the set's own block, so NextLine
  // then reaches the next header or the end card.
  for (input.NextLine(); !input.HasWord("EndElmSets"); input.NextLine()) {
    const int n = input.GiveInt("Set");
    const std::string type = input.GiveWord("Type");
    if (SameWord(type, "WBody")) {
      auto body = std::make_unique<MBodyMesh>(this, n, input, 2);
      // Meshes owns the set and BodyMeshes holds a plain pointer to it. The pointer is entered
      // first because the unique_ptr is given away by the move below.
      BodyMeshes.Put(n, body.get());
      Meshes.Put(n, std::move(body))->ReadElementData(input, *GeometryNodes);
      continue;
    }
    if (!SameWord(type, "Solid"))
      FatalError("ElmSet ", type, " not implemented");
    auto set = std::make_unique<SolidMesh>(this, n, input, 4, 4, 2, 1);
    FluidMeshes.Put(n, set.get());
    Meshes.Put(n, std::move(set))->ReadElementData(input, *GeometryNodes);
  }
  // At least one Solid set is required; missing body sets only give a message and reading goes on.
  if (FluidMeshes.Count() == 0)
    FatalError(
        "Solid not defined.\nAssign Solid properties to the geometry.\nCheck problems definition in "
        "Data>Problem_Data>PROBLEM.");
  if (BodyMeshes.Count() == 0)
    Message("SolidBoundaries not defined. Is this right?");
}

// Valid only once NodeCount is known. Besides sizing, it serves to reset a vector to zero, as
// BuildMomentumSystem does with TauV. With no nodes the vectors are left empty and the fill is
// skipped.
void FluidDomain::SizeZero(std::initializer_list<ReaVec*> vectors)
{
  const auto n = static_cast<std::uint32_t>(NodeCount);
  for (ReaVec* v : vectors) {
    v->Resize(n);
    if (n > 0)
      *v = 0.0;
  }
}

void FluidDomain::SizeClear(std::initializer_list<BitVec*> marks)
{
  for (BitVec* b : marks) {
    b->Resize(static_cast<std::uint32_t>(NodeCount));
    *b = 0;
  }
}

void SolidDomain::InitData()
{
  const auto flag = [this](equation::Flag k) { return EquationFlags[k] != 0; };
  const RunState& run = State;
  const bool space3 = run.spaceDimension == 3;
  SizeZero({&SDn, &ElementSize, &WorkX, &WorkY, &WorkZ, &TauV, &Work1, &Work2, &Work3, &LumpedMass, &InvLumpedMass});
  // These marks are sized whatever is solved, the velocity ones included.
  SizeClear({&VelocityLineNodes, &CornerNodes, &FreeTurbulenceNodes, &BetaNodes, &WallNodes, &SymmetryNodes,
             &SymmetryPlaneNodes, &PsWork, &FixedVx, &FixedVy, &FixedVz, &FunctionVx, &FunctionVy, &FunctionVz});
  if (flag(equation::Velocity)) {
    SizeZero({&Vx, &Vy, &Vz, &Vx_, &Vy_, &Vz_, &Dn, &Vs, &KVs, &WallCoefficient, &WallShearX, &WallShearY, &WallShearZ,
              &MomentumRhsX, &MomentumRhsY, &MomentumRhsZ});
    SizeClear({&ConditionalV, &NormalVelocityNodes, &DeltNodes});
  }
  if (flag(equation::Pressure)) {
    SizeZero({&Pr, &PrFixed, &Prc});
    if (run.assemblingType == assembling::Elemental)
      SizeZero({&PressureProjectionX, &PressureProjectionY, &PressureProjectionZ});
    SizeClear({&FixedPr, &FunctionPr, &ConditionalPr});
  }
  // MaterialFields fills Cp and the tensor under this same flag and dimension test; the two places
  // must change together.
  if (flag(equation::Temperature)) {
    SizeZero({&Tm, &Tm_, &Cp, &Kxx, &Kxy, &Kyy});
    if (space3)
      SizeZero({&Kxz, &Kyz, &Kzz});
    SizeClear({&FixedTm, &FunctionTm, &ConditionalTm});
  }
  if (flag(equation::Pseudoconcentration)) {
    SizeZero({&Ps, &Ps_});
    SizeClear({&FixedPs, &FunctionPs});
  }
  if (flag(equation::Compressibility))
    SizeZero({&Cm, &Dn_});
  if (flag(equation::Energy)) {
    SizeZero({&EN, &EN_});
    SizeClear({&FixedEN, &FunctionEN});
  }
  if (flag(equation::Transpiration) || FreeSurfaceMeshes.Count() > 0)
    SizeZero({&Bt});
  if (run.writeResultsFlags[19] != 0)
    SizeZero({&Ds});
  if (flag(equation::MeshDeformation) || flag(equation::ShapeOptimisation)) {
    SizeZero({&Mx, &My, &Mz, &Mx_, &My_, &Mz_});
    SizeClear({&MeshFixField, &MeshFixNull, &MeshFix});
    if (MeshDeformationType == meshdeformation::ByFunctions) {
      Message("Fluid mesh deformation given by function");
      for (int i = 1; i <= NodeCount; ++i)
        MeshFixField.Set(i);
    }
  }
  Plex<Mesh> solidSets(5, "Solid Meshes");
  GiveFluidSets(solidSets);
  // Stored positions belong to the storage order of one structure, so the patterns are dropped
  // before Structure is replaced.
  ElementPatterns.Clear();
  Structure = CalcNodeElements(Nodes, solidSets, DomainNumber);
  if (!Structure)
    FatalError("No more memory available.");
  // The matrices take their pattern from Structure, which therefore has to be built and checked
  // first. They are filled by the assembly calls at the end.
  for (auto* m : {&SystemMatrix, &MomentumMatrix, &Dx, &Dy, &Dz})
    *m = std::make_unique<SystemSparseMatrix>(*Structure);
  MassMatrix = std::make_unique<SymmetricSparseMatrix>(*Structure);
  for (auto* m : {&LaplacianXX, &LaplacianXY, &LaplacianYY})
    *m = std::make_unique<SymmetricSparseMatrix>(*Structure);
  if (space3)
    for (auto* m : {&LaplacianXZ, &LaplacianYZ, &LaplacianZZ})
      *m = std::make_unique<SymmetricSparseMatrix>(*Structure);
  ResizeProblems();
  AssembleSystemMatrixes();
  AssembleSolidGeneral();
}

void SolidDomain::PrepareBoundaries()
{
  OrientAndNormalise();
  CalcDistanceField();
  FindNodesOffTheWalls();
}

void SolidDomain::WidenTemperatureRange()
{
  // Tm has no entries when temperature is not solved, so its minimum and maximum are not asked
  // for.
  if (EquationFlags[equation::Temperature] == 0)
    return;
  RunState& run = State;
  // Slot 3 holds the temperature. A running range of 1 to 5 and a field of 7 everywhere give 1 to
  // 7.
  run.minLimits[3] = std::min(run.minLimits[3], Tm.Min());
  run.maxLimits[3] = std::max(run.maxLimits[3], Tm.Max());
}

void SolidDomain::SetTurbulenceLimits()
{
  WidenTemperatureRange();
}

// With bySet the properties are evaluated set by set and checked; without it they are only
// evaluated, and a bad value passes unnoticed until a checked call.
void SolidDomain::MaterialFields(bool bySet)
{
  const auto property = [&](int code, ReaVec& out) {
    if (bySet)
      CalcNodalPropertyBySet(code, out);
    else
      CalcNodalProperty(code, out);
  };
  property(unknown::SolidDensity, SDn);
  // The limit is 1e-14, not zero: densities of 0 and 1e-15 both stop the run.
  if (bySet && SDn.Min() < 1e-14)
    FatalError("Wrong solid density field (SolidDensity < 0.0) found.\n\tCheck material data.");
  if (EquationFlags[equation::Velocity]) {
    property(unknown::Density, Dn);
    property(unknown::Viscosity, Vs);
    // The kinematic viscosity used by BuildMomentumSystem: Vs 0.1 and Dn 4 give 0.025.
    KVs.quotient(Vs, Dn, 1e-14);
    if (bySet && Dn.Min() < 1e-14)
      FatalError("Wrong fluid density field (Density < 0.0) found.\n\tCheck material data.");
    // Zero viscosity is accepted, unlike zero density.
    if (bySet && Vs.Min() < 0.0)
      FatalError("Wrong fluid viscosity field (Viscosity < 0.0) found.\n\tCheck material data.");
  }
  if (!EquationFlags[equation::Temperature])
    return;
  // A negative field is fatal, a null one a warning.
  const auto check = [bySet](const ReaVec& v, const char* wrong, const char* null) {
    if (!bySet)
      return;
    const double smallest = v.Min();
    if (smallest < 0.0)
      FatalError(wrong);
    if (smallest == 0.0)
      Warning(0, null);
  };
  property(unknown::SpecificHeat, Cp);
  property(unknown::ConductivityXX, Kxx);
  // The mixed components Kxy, Kxz and Kyz get no check, since they may be negative in a valid
  // tensor.
  property(unknown::ConductivityXY, Kxy);
  property(unknown::ConductivityYY, Kyy);
  check(Cp, "Wrong specific heat field (Cp < 0.0) found.\n\tCheck material data.",
        "Null specific heat found.\n\tCheck material data.");
  check(Kxx, "Wrong conductivity field (Kxx < 0.0) found.\n\tCheck material data.",
        "Null conductivity Kxx found.\n\tCheck material data.");
  check(Kyy, "Wrong conductivity field (Kyy < 0.0) found.\n\tCheck material data.",
        "Null conductivity Kyy found.\n\tCheck material data.");
  if (State.spaceDimension != 3)
    return;
  property(unknown::ConductivityXZ, Kxz);
  property(unknown::ConductivityYZ, Kyz);
  property(unknown::ConductivityZZ, Kzz);
  check(Kzz, "Wrong conductivity field (Kzz < 0.0) found.\n\tCheck material data.",
        "Null conductivity Kzz found.\n\tCheck material data.");
}

void SolidDomain::SetInitialValues()
{
  // The second pass evaluates the same functions with the first pass's unknowns and material
  // fields in place, so a function that depends on another field finds it filled.
  for (int pass = 0; pass < 2; ++pass) {
    if (EquationFlags[equation::Velocity]) {
      CalcInitialValue(unknown::VelocityX, Vx, FixedVx);
      CalcInitialValue(unknown::VelocityY, Vy, FixedVy);
      CalcInitialValue(unknown::VelocityZ, Vz, FixedVz);
    }
    if (EquationFlags[equation::Pressure])
      CalcInitialValue(unknown::Pressure, Pr, FixedPr);
    if (EquationFlags[equation::Temperature])
      CalcInitialValue(unknown::Temperature, Tm, FixedTm);
    MaterialFields(false);
    // Brings the previous-step copies level with the values just set, so Tm_ equals Tm at the
    // start.
    UpdateUnknowns(1.0);
    InitialiseProblems();
  }
}

}  // namespace fluvane

namespace fluvane {

void SolidDomain::UpdateUnknowns(double theta)
{
  // Conditional values are imposed first so that the base's update works on them and not on the
  // values they replace.
  ApplyConditionalFunctions();
  FluidDomain::UpdateUnknowns(theta);
}

}  // namespace fluvane

namespace fluvane {

void SolidDomain::BuildMomentumSystem()
{
  if (EquationFlags[equation::Velocity] == 0)
    return;
  const RunState& run = State;
  if (run.assemblingType == assembling::Elemental) {
    FluidDomain::BuildMomentumSystem();
    return;
  }
  // The directional diffusion matrices summed in MomentumMatrix, which the
  // velocity solves overwrite; div(nu grad u) in flux form on their sum, as
  // the fluid's.
  SystemMatrix->SetScaledMapped(*MassMatrix, InvDtTheta);
  // The copy discards what the last solve left in MomentumMatrix; the other directions are then
  // added. Adding here instead would carry old values into the new sum.
  MomentumMatrix->CopyValuesMapped(*LaplacianXX);
  MomentumMatrix->AddValuesMapped(*LaplacianYY);
  if (run.spaceDimension == 3)
    MomentumMatrix->AddValuesMapped(*LaplacianZZ);
  // A pair of nodes with viscosities 0.02 and 0.04 gets the mean, 0.03, as its factor.
  SystemMatrix->AddFluxMean(KVs, *MomentumMatrix);
  // Zeroed before the right-hand side is built, as the solid has no stabilisation.
  SizeZero({&TauV});
  BuildMomentumRhs();
  AddMomentumSources();
  AddTransposedViscousTerm();
}

// The velocity and the type are ignored, since the solid has neither convection nor stabilisation.
// The source s may be an empty vector, and then only the mass term remains.
void SolidDomain::BuildTransportRhs(const ReaVec&, const ReaVec& un, const ReaVec& s, ReaVec& b, int)
{
  BuildMassRhs(un, s, b);
}

int SolidDomain::InitUnknowns()
{
  TimeTable timer("Unknowns Initilisation");
  return 0;
}

void SolidDomain::WriteForces(std::ostream&) {}

}  // namespace fluvane
