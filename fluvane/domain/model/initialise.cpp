// Initialisation of a fluid domain before the time loop.
#include <algorithm>
#include <cstdint>

#include "fluvane/domain/model/bodymesh.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/domain/model/freesmesh.h"
#include "fluvane/functions/runstate.h"
#include "ground/base/error.h"

namespace fluvane {

// The sets are initialised first and prepared last, when the unknowns, the reference speed and the
// surface marks are in place.
void FluidDomain::Initialise()
{
  RunState& run = State;
  int cursor = 0;
  while (Mesh* set = Meshes.Next(cursor))
    set->Initialise();
  if (Bt.Length() > 0) {
    cursor = 0;
    while (Mesh* set = NextFreeSurfaceMesh(cursor))
      static_cast<FreeSMesh*>(set)->GiveElevation(Bt, 0);
  }
  if (run.pressureOrigin.Length() == 0 && EquationFlags[equation::Pressure] != 0) {
    if (Verbosity() < 2) {
      LogStream warning = WarningStream(3);
      warning << "Giving a reference for the total pressure is recommended"
              << "\n\tNow taken in " << MaxCoordinates << "\n";
    }
    run.pressureOrigin = MaxCoordinates;
  }
  InitialiseBodyBox();
  if (EquationFlags[equation::Velocity] != 0) {
    // Delt nodes lose every velocity condition before the conditions are checked. In two
    // dimensions Vz is fixed afterwards, so that these nodes keep that one.
    for (int i = 1; i <= NodeCount; ++i)
      if (DeltNodes.Test(i))
        for (BitVec* marks : {&FixedVx, &FunctionVx, &FixedVy, &FunctionVy, &FixedVz, &FunctionVz, &NormalVelocityNodes,
                              &VelocityLineNodes})
          marks->Clear(i);
    if (run.spaceDimension == 2)
      FixedVz.SetAll();
    CheckVelocityConditions();
  }
  InitUnknowns();
  // With theta = 1 nothing is extrapolated; the initial values are copied to the start-of-step
  // vectors.
  UpdateUnknowns(1.0);
  // A prescribed velocity that no equation solves is the reference speed
  // of the scalars it carries.
  WorkY.SetModule(Vx, Vy, Vz);
  run.referenceVelocity = WorkY.Max() + 1e-14;
  if (EquationFlags[equation::Velocity] != 0) {
    // The largest KVs gives the lowest ratio: speed 2, length 1 and 1e-4 make 2e4, above the
    // limit. The length comes from InitialiseBodyBox, which must run earlier.
    const double m = KVs.MaxAbs();
    if (m > 0 && run.referenceVelocity * run.referenceLength / m > 1e4 && EquationFlags[equation::Turbulence] == 0)
      Warning(2, "Turbulence effects may appear but they won't be simulated.\n\t",
              "You should select a turbulence model from Data->Modules Data->TURVEX.");
  }
  SolveInitialPressure();
  HasNormalOrLineConditions = NormalVelocityNodes.IsEmpty() && VelocityLineNodes.IsEmpty() ? 0 : 1;
  cursor = 0;
  // The surface nodes are fixed in pressure only after SolveInitialPressure, which therefore runs
  // without these marks.
  while (Mesh* set = NextFreeSurfaceMesh(cursor)) {
    int node = 0;
    while (Node* n = set->GiveNodes().Next(node)) {
      const int i = n->number[DomainNumber];
      PsWork.Set(i);
      FixedPr.Set(i);
    }
  }
  if (Vs.MaxAbs() < 1e-14 && EquationFlags[equation::Turbulence] != 0)
    Warning(0, "Turbulence has been defined will null viscosity");
  cursor = 0;
  while (Mesh* set = Meshes.Next(cursor))
    set->Prepare();
}

// The reference length is the largest diagonal of a single active body, while the extent spans
// them all: two distant unit cubes give 1.73 but a long box.
void FluidDomain::InitialiseBodyBox()
{
  RunState& run = State;
  double& length = run.referenceLength;
  length = 0.0;
  MaxBodyLength = 0.0;
  BodyExtent = ReaVec(3, 0.0);
  if (BodyMeshes.Count() == 0) {
    BodyMinCoordinates = MinCoordinates;
    BodyMaxCoordinates = MaxCoordinates;
    MaxBodyLength = 1e-14;
    BodyExtent = ReaVec(3, 1e-14);
  } else {
    // The bounds start inverted so that the first active body replaces them.
    BodyMinCoordinates = ReaVec(3, 1e100);
    BodyMaxCoordinates = ReaVec(3, -1e100);
    int cursor = 0;
    while (BodyMesh* body = NextBodyMesh(cursor)) {
      if (!body->IsActiveBoundary())
        continue;
      ReaVec largest(3), smallest(3);
      CalcCoordinateBounds(body->GiveNodes(), largest, smallest);
      BodyMinCoordinates.MinWith(smallest);
      BodyMaxCoordinates.MaxWith(largest);
      const double d = (largest - smallest).Norm();
      length = std::max(length, d);
      MaxBodyLength = std::max(MaxBodyLength, d);
    }
    BodyExtent = BodyMaxCoordinates - BodyMinCoordinates;
  }
  // Without a body size the length is a tenth of the domain's diagonal, 0.5 for a 3 x 4 domain;
  // the small term keeps it above zero.
  if (length == 0.0)
    length = 0.1 * (MaxCoordinates - MinCoordinates).Norm() + 1e-14;
}

}  // namespace fluvane
