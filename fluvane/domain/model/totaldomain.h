#pragma once

#include <ostream>
#include <string>

#include "fluvane/domain/model/domain.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/domain/model/soliddomain.h"
#include "ground/base/intvec.h"
#include "ground/base/plex.h"
#include "ground/base/reavec.h"

namespace fluvane {

class BodyMesh;
class Input;

// The whole problem: the fluid and the solid domain (either may be absent;
// neither owned).
// It holds the interface sets between them (owned through Meshes), the
// inner-iteration counts of the coupled iteration and the equation flags
// over both domains.
class TotalDomain : public Domain {
 public:
  // With a reader, reads the total definition from its current line (the
  // one holding "TotalDefinition") through the "EndElmSets" line.
  TotalDomain(FluidDomain* fluid, SolidDomain* solid, Plex<Node>* geometryNodes, Input* input, RunState& state);
  ~TotalDomain() override;

  // Inner-iteration counts, "ToleranceData" (convergence norms), the
  // variable limits and the domains' turbulence limits.
  void ReadProblemData(Input& input);
  // The interface sets of the "ElmSets" block.
  void ReadElementSets(Input& input);
  // The seven equation flags over both domains, the list of all element
  // sets, and the registration as the current total domain (GlobalInfo).
  void InitData();
  // 1 when a domain has an element set of that name.
  int HasMaterial(const std::string& name) const;
  // The body boundary of that name, the fluid domain's first; null when none.
  BodyMesh* GiveBody(const std::string& name) const;

  // Phases of a time step (driver)
  // Geometry box, interfaces, coupling switches and solver tolerances
  // after both domains initialised.
  void Initialise();
  virtual void WriteInitialData(std::ostream& stream);
  // Nodal fields over both domains (the fluid value where a node is in both).
  virtual void WriteResults(std::ostream& stream);
  // "Fluid Stress " from the domains that have a viscosity.
  void WriteStressResult(FluidDomain* fluid, FluidDomain* solid);
  virtual void NewTimeStep();
  virtual void BeginIteration();
  virtual void SolvePreUncoupled();
  virtual void SolveCoupled();
  virtual void SolvePostUncoupled();
  // 1 when the iteration converged; fatal on divergence.
  virtual int CheckConvergence();
  // Never true while SteadyStateMark1/2 stay 0.
  virtual int CheckSteadyState();
  // Steps of the coupled phase.
  virtual void SolveMomentum();
  virtual void SolvePressure();
  virtual void SolveTurbulence();
  virtual void SolveTemperature();
  virtual void SolvePhiProblems();
  virtual void SolveSpeciesProblems();

  // Heat, Phi and species over both domains
  // Interfaces that fail their contact check leave InterfaceBoundaries;
  // the others are prepared.
  void CheckInterfaces();
  // ThermallyCoupled, PhiCoupled[k], SpeciesCoupled[k]: both domains solve
  // it and an interface carries its resistance.
  void SetCouplingSwitches();
  // The solvers' tolerance after the reading (fluvane/input/solvercard.h):
  // the domains' two solvers meet at most 0.2 x the smallest convergence
  // norm, so that a converged solve leaves its unknown well inside the norm
  // of the nonlinear iteration.
  void CapSolverTolerances();
  // The joint temperature scheme of the two domains through the interfaces.
  void SolveCoupledTemperature();

  Plex<Mesh> FluidAndSolidMeshes{5, "Fluid and Solid meshes"};  // not owned
  Plex<Mesh> InterfaceBoundaries{5, "Interface Boundaries"};    // owned through Meshes
  FluidDomain* Fluid;
  SolidDomain* Solid;
  int VelocityFlag = 0, PressureFlag = 0, TemperatureFlag = 0, SpeciesFlag = 0, PhiFlag = 0, MeshDeformationFlag = 0,
      ShapeOptimisationFlag = 0;
  int ThermallyCoupled = 0;
  IntVec SpeciesCoupled, PhiCoupled;
  int VCInnerIterations = 1, PRInnerIterations = 1, TBInnerIterations = 1, TMInnerIterations = 1, ASInnerIterations = 1,
      PHInnerIterations = 1;
  int SteadyStateMark1 = 0, SteadyStateMark2 = 0;
};

// The run state's pressure origin as three values: when none was given, the
// fluid domain's largest coordinates (the solid domain's without a fluid
// domain) fill it on first use; the given-flag is left as it is.
const ReaVec& GivePressureOrigin(RunState& run);

// Physical pressure at the nodes of a plex from the kinematic pressure, in
// place: rho p plus the hydrostatic part c h (mode 0), c max(h, 0) (mode 1),
// or minus 2/3 rho k without hydrostatic part (mode 2). i is the node's
// number in domain k; h = g . (x - origin).
void CalcNodalPressures(const Plex<Node>& nodes, ReaVec& pressure, const ReaVec& density, const ReaVec& energy, int k,
                        int mode, RunState& run);
// The same split into the dynamic part (in place) and the hydrostatic part.
void CalcWallPressures(const Plex<Node>& nodes, ReaVec& pressure, ReaVec& hydrostatic, const ReaVec& density,
                       const ReaVec& energy, int k, int mode, RunState& run);

}  // namespace fluvane
