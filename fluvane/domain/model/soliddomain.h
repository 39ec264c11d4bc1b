#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/linalg/solver.h"

namespace fluvane {

// The solid region: solid sets, solid density and conductivity tensor per
// node, directional diffusion and gradient (N_DN) matrices.
class SolidDomain : public FluidDomain {
 public:
  // With read set: the problem options, the solid sets, their numbering,
  // the sized vectors and assembled matrices, and the boundary preparation.
  SolidDomain(Plex<Node>* geometryNodes, Input* input, IntVec* localToGlobal, IntVec* globalToLocal, int domainNumber,
              int read, RunState& state);

  ReaVec* GiveVariable(const std::string& name) override;

  // "Solid" sets (and moving bodies) of the "ElmSets" block.
  void ReadElementSets(Input& input) override;
  // The solid unknowns, tensor and matrices, assembled.
  void InitData() override;
  // Orientation, normals and distance field; no wall marks.
  void PrepareBoundaries() override;
  // Only the running temperature range (widened, never narrowed).
  void SetTurbulenceLimits() override;
  // Unknowns, solid density and conductivity tensor, twice, then the
  // previous-step copies and the Phi and species initial data.
  void SetInitialValues() override;
  // Time factors, function-valued boundary values, material checks, the
  // Phi and species new steps and the temperature range.
  void NewTimeStep() override;
  void UpdateUnknowns(double theta) override;
  // Mass rows times rho cp / (theta dt) plus the directional matrices in
  // flux form with the conductivity tensor and the reaction (nodal), or the
  // diffusion sets (elemental); the boundaries and conditions as in the
  // fluid.
  void AssembleTemperature() override;
  void SolveTemperature() override;
  // Without stabilisation: b = M un / (theta dt) + M s.
  void BuildTransportRhs(const ReaVec& a, const ReaVec& un, const ReaVec& s, ReaVec& b, int type) override;
  // Only its timer: the solid has no initial field to smooth.
  int InitUnknowns() override;
  // The solid has no body forces to write.
  void WriteForces(std::ostream& stream) override;

  void AssembleSystemMatrixes() override;
  void AssembleSystemTetrahedra(FluidMesh& set) override;
  void AssembleSystemTriangle(FluidMesh& set) override;
  void AssembleSystemGeneral(FluidMesh& set) override;
  // Nodal: A = M / (theta dt) + K(nu) without convection or stabilisation,
  // K(nu) the sum Kxx + Kyy [+ Kzz] in flux form (the mean of the two
  // nodes' nu on each pair), b = M u_ / (theta dt) and the fluid's sources;
  // elemental as the fluid.
  void BuildMomentumSystem() override;
  // Elemental momentum system without convection.
  void AssembleMomentumSystem(const ReaVec& nu, const ReaVec& fx, const ReaVec& fy, const ReaVec& fz,
                              const ReaVec& p) override;
  // The gradient matrices alone.
  virtual void AssembleNDNMatrixes();
  virtual void AssembleNDNTriangle(FluidMesh& set);
  virtual void AssembleNDNTetrahedra(FluidMesh& set);
  virtual void AssembleNDNGeneral(FluidMesh& set);
  // The elastic structure of equation flag 10, which no option sets.
  virtual void AssembleSolidGeneral();

  // Steps of the solid domain in a time step (driver phases)
  void CalcReferenceValues() override;
  void WriteInitialData(std::ostream& stream) override;
  void WriteResults(std::ostream& stream) override;
  virtual void SolveSolidStructure();
  // Coupling exchanges of the post-coupled phase, each under its own switch
  // (equation flags 13 and 15): the nodal strains to the structural solver
  // (kind 2) and the exchange with Korvi (kinds 3 and 4).
  virtual void SendToBrickor();
  virtual void ExchangeWithKorvi();

  std::unique_ptr<Solver> StructureSolver;
  ReaVec SDn;
  ReaVec Kxx, Kxy, Kyy, Kxz, Kyz, Kzz;  // nodal conductivity tensor
  ReaVec StructureDisplacement, PreviousStructureDisplacement, StructureLoad;
  std::unique_ptr<SystemSparseMatrix> StructureMatrix;
  BitVec FixedDisplacements;

 private:
  template <int D>
  void AssembleSolidSet(FluidMesh& set, const char* hint);
  // The material fields from the sets' properties (per set when bySet).
  void MaterialFields(bool bySet);
  void WidenTemperatureRange();
};

}  // namespace fluvane
