/*
 * Prepares a fluid domain between reading its mesh and solving. PrepareBoundaries checks the
 * orientation of the boundary sets, computes unit normals, marks the nodes of active bodies in
 * WallNodes and from these derives the distance to the walls and the nearest wall nodes. The
 * marking has to come before the distance field, which takes an empty WallNodes to mean that there
 * is no wall. SetTurbulenceLimits is separate: it turns the starting fields and the factors in the
 * run state into bounds for the turbulence variables.
 */
#include <algorithm>
#include <cstdint>
#include <memory>

#include "fluvane/domain/model/bodymesh.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/mesh/distancefield.h"
#include "fluvane/mesh/orientation.h"
#include "ground/base/clock.h"
#include "ground/base/error.h"

namespace fluvane {

void FluidDomain::PrepareBoundaries()
{
  OrientAndNormalise();
  int cursor = 0;
  while (BodyMesh* body = NextBodyMesh(cursor))
    if (body->IsActiveBoundary())
      body->MarkNodes(WallNodes, DomainNumber);
  CalcDistanceField();
  FindNodesOffTheWalls();
}

void FluidDomain::FindNodesOffTheWalls()
{
  int cursor = 0;
  while (BodyMesh* body = NextBodyMesh(cursor))
    body->FindNodesOffTheWall();
}

void FluidDomain::OrientAndNormalise()
{
  {
    // The two lists are needed just for the orientation check, so they live in this inner block
    // and are gone before the normals are computed.
    Plex<Mesh> boundaries(5, "Boundaries");  // body sets, then free-surface sets; not owned
    int cursor = 0;
    while (Mesh* body = NextBodyMesh(cursor))
      boundaries.Append(body);
    // The cursor still holds the place where the body scan ended; without the reset the
    // free-surface scan would not start at its first set.
    cursor = 0;
    while (Mesh* surface = NextFreeSurfaceMesh(cursor))
      boundaries.Append(surface);
    Plex<Mesh> fluidSets(5, "Fluid Meshes");
    GiveFluidSets(fluidSets);
    CheckBodyOrientation(fluidSets, boundaries, GlobalToLocal->Length());
  }
  if (State.spaceDimension == 2)
    CalcNormals2D();
  else
    CalcNormals3D();
  int cursor = 0;
  while (ReaVec* normal = NormalToSurface.Next(cursor))
    normal->normalise();
}

void FluidDomain::CalcDistanceField()
{
  if (Ds.Length() == 0)
    return;
  TimeTable timer("Distance Field Calculation");
  // With no active wall the distance is set to a huge value, and LinkedNodes is left unsized
  // because there is nothing to link to.
  if (WallNodes.IsEmpty()) {
    Ds = 1e100;
    return;
  }
  Plex<Mesh> walls(10, "Type");  // not owned
  int cursor = 0;
  while (BodyMesh* body = NextBodyMesh(cursor)) {
    if (!body->IsActiveBoundary())
      continue;
    // Links are kept once an active body is a wall; other active bodies add to the distance alone.
    // The -1 marks a node with no nearest node yet.
    if (body->IsWall() && LinkedNodes.Length() == 0)
      LinkedNodes.Resize(static_cast<int>(Ds.Length()), -1);
    walls.Append(body);
  }
  const std::unique_ptr<Plex<Node>> nearest = DistanceField(Nodes, walls, *Structure, *LocalToGlobal, Ds, DomainNumber);
  if (LinkedNodes.Length() == 0)
    return;
  // Next leaves the cursor at the position of the entry it returned, which is the local number of
  // the node being linked. A position without an entry keeps its -1 and leads to the single
  // warning below.
  cursor = 0;
  while (const Node* node = nearest->Next(cursor))
    LinkedNodes[cursor] = node->number[DomainNumber];
  for (int i = 1; i <= LinkedNodes.Length(); ++i)
    if (LinkedNodes[i] == -1) {
      Warning(0, "Distance to bodies couldn't be calculated in some nodes");
      return;
    }
}

void FluidDomain::SetTurbulenceLimits()
{
  RunState& run = State;
  const auto flag = [this](equation::Flag k) { return EquationFlags[k] != 0; };
  // Entry e from the largest magnitude of v and the factors of variable f
  // (0 eddy viscosity, 1 k, 2 epsilon, 3 omega, 4 k-tau).
  const auto limits = [&run](int e, const ReaVec& v, int f) {
    // The 1e-14 keeps a bound above zero for a zero or empty field, which the divisions by these
    // limits below rely on. Largest magnitude 4 with factor 1e6 gives 4e6.
    const double m = v.MaxAbs();
    run.maxLimits[static_cast<std::size_t>(e)] = m * run.maximumFactors[static_cast<std::size_t>(f)] + 1e-14;
    run.minLimits[static_cast<std::size_t>(e)] = m * run.minimumFactors[static_cast<std::size_t>(f)] + 1e-14;
  };
  const auto needViscosity = [this] {
    if (Vs.MinAbs() < 1e-14)
      FatalError("Turbulence can not be solved if physical viscosity is zero somewhere");
  };
  limits(11, Vt, 0);
  // Temperature widens the range already recorded instead of replacing it: a range of 0 to 6 and a
  // field from 5 to 7 give 0 to 7.
  if (flag(equation::Temperature) && Tm.Length() > 0) {
    run.maxLimits[3] = std::max(run.maxLimits[3], Tm.Max());
    run.minLimits[3] = std::min(run.minLimits[3], Tm.Min());
  }
  if (flag(equation::KEpsilon) || flag(equation::KEpsilon2L)) {
    limits(7, EP, 2);
    needViscosity();
  }
  if (flag(equation::KOmega) || flag(equation::KOmegaSST)) {
    limits(8, OM, 3);
    needViscosity();
  }
  if (flag(equation::KKt)) {
    limits(9, KT, 4);
    needViscosity();
  }
  if (!flag(equation::Turbulence))
    return;
  limits(6, KE, 1);
  const double eddyMaximum = run.maxLimits[11];
  if (flag(equation::KEpsilon) || flag(equation::KEpsilon2L)) {
    // The eddy viscosity that the two minimum limits imply, as a share of its maximum. With both
    // minimums 1 and a maximum of 0.5 the factor is 0.18, above 0.1, so the warning is given.
    const double factor = 0.09 * run.minLimits[6] * run.minLimits[6] / run.minLimits[7] / eddyMaximum;
    if (factor > 0.1)
      Warning(3, "K and Epsilon minimum limits correspond to a high value ( Factor = ", factor,
              " ) of given Eddy Viscosity maximum limit.\n\tCheck data in PROBLEM->Turbulence.");
  }
  if (flag(equation::KOmega) || flag(equation::KOmegaSST)) {
    const double factor = run.minLimits[6] / run.minLimits[8] / eddyMaximum;
    if (factor > 0.1)
      Warning(3, "K and Omega minimum limits correspond to a high value ( Factor = ", factor,
              " ) of given Eddy Viscosity maximum limit.\n\tCheck data in PROBLEM->Turbulence.");
  }
  // Reached also by turbulence models with neither epsilon, omega nor k-tau, which have not met
  // this check above.
  needViscosity();
}

}  // namespace fluvane
