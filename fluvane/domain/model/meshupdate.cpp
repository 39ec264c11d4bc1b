// Mesh motion of the fluid domain: moving bodies, the initial deformation,
// the displacement of each step and the update of the nodes.
#include <algorithm>
#include <cstdint>
#include <iostream>
#include <utility>

#include "fluvane/domain/model/bodymesh.h"
#include "fluvane/domain/model/boundproblem.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/domain/model/fluidfunction.h"
#include "fluvane/domain/model/mbodymesh.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/mesh/propagate.h"
#include "ground/base/bitvec.h"
#include "ground/base/clock.h"
#include "ground/base/error.h"

namespace fluvane {

namespace {

constexpr int kSmoothingSweeps = 10;

}  // namespace

// An interval of 1 or less makes every step an update step, and testing it first keeps the modulo
// from dividing by zero. With an interval of 5 the mesh moves at steps 5, 10 and so on.
bool FluidDomain::IsMeshUpdateStep() const
{
  return UpdateMeshEvery <= 1 || State.step % UpdateMeshEvery == 0;
}

// The wall forces are integrated before UpdateMotion so that the motion can respond to them, and
// also when the bodies do not move. The new wall velocity is imposed right after each body's
// update.
void FluidDomain::MoveBodies()
{
  if (EquationFlags[equation::Velocity] && EquationFlags[equation::Pressure]) {
    CalcNodalForces();
    int cursor = 0;
    while (BodyMesh* body = NextBodyMesh(cursor))
      body->IntegrateWallForces(Dn, Work1, Work2, WorkX, WorkY, WorkZ);
  }
  if (!MovesBodies())
    return;
  int cursor = 0;
  while (BodyMesh* body = NextBodyMesh(cursor)) {
    body->UpdateMotion();
    body->ImposeBodyVelocity(Vx_, Vy_, Vz_, Vx, Vy, Vz, NormalVelocity, NormalToSurface);
  }
}

bool FluidDomain::MovesBodies() const
{
  return EquationFlags[equation::MeshDeformation] && IsMeshUpdateStep() &&
         MeshDeformationType != meshdeformation::ByFunctions;
}

// Puts the mesh where the bodies' predicted motion takes it, until MoveMeshBack returns it. The
// displacement is computed on the old coordinates, which are saved before any node moves.
void FluidDomain::MoveMeshAhead()
{
  if (State.startUpFlag != 0 || !MovesBodies())
    return;
  int cursor = 0;
  while (BodyMesh* body = NextBodyMesh(cursor))
    body->PredictMotion();
  SolveMeshDeformation(0);
  const auto n = static_cast<std::uint32_t>(NodeCount);
  ReaVec* start[3] = {&StartX, &StartY, &StartZ};
  for (ReaVec* x : start)
    x->Resize(n, 0.0);
  for (int i = 1; i <= NodeCount; ++i) {
    const Node& node = *GiveNode(i, 0);
    for (std::uint32_t c = 1; c <= node.Length() && c <= 3; ++c)
      (*start[c - 1])[static_cast<std::uint32_t>(i)] = node[c];
  }
  MoveDomainNodes(1.0);
  cursor = 0;
  // The centres shift with the nodes, since a wall velocity is taken from a node's arm about its
  // body's centre.
  while (BodyMesh* body = NextBodyMesh(cursor))
    body->ShiftCentre(true);
  // A displacement that is the same at all nodes only shifts the mesh, leaving element shapes,
  // normals and wall distances as they were, so the rebuild is skipped. The flag tells UpdateMesh
  // that the geometry was built for the mesh moved ahead.
  AheadRebuilt = !Mx.IsConstant() || !My.IsConstant() || !Mz.IsConstant();
  if (AheadRebuilt)
    RebuildGeometry();
  cursor = 0;
  while (BodyMesh* body = NextBodyMesh(cursor))
    body->ImposeBodyVelocity(Vx_, Vy_, Vz_, Vx, Vy, Vz, NormalVelocity, NormalToSurface);
}

void FluidDomain::MoveMeshBack()
{
  // Filled start vectors are the sign that the mesh is ahead; they are emptied below, so a second
  // call does nothing. Copying the saved coordinates back is exact, where subtracting the
  // displacement could leave rounding errors.
  if (StartX.Length() == 0)
    return;
  const ReaVec* start[3] = {&StartX, &StartY, &StartZ};
  for (int i = 1; i <= NodeCount; ++i) {
    Node& node = *GiveNode(i, 0);
    for (std::uint32_t c = 1; c <= node.Length() && c <= 3; ++c)
      node[c] = (*start[c - 1])[static_cast<std::uint32_t>(i)];
  }
  for (ReaVec* x : {&StartX, &StartY, &StartZ})
    x->Resize(0);
  int cursor = 0;
  while (BodyMesh* body = NextBodyMesh(cursor))
    body->ShiftCentre(false);
}

void FluidDomain::ImposeMovedBodyVelocities()
{
  if (State.startUpFlag != 0 || !MovesBodies())
    return;
  int cursor = 0;
  while (BodyMesh* body = NextBodyMesh(cursor))
    body->ImposeMovedBodyVelocity(Vx_, Vy_, Vz_, Vx, Vy, Vz, NormalVelocity, NormalToSurface);
}

void FluidDomain::MoveDomainNodes(double factor)
{
  for (int i = 1; i <= NodeCount; ++i) {
    Node& node = *GiveNode(i, 0);
    const auto k = static_cast<std::uint32_t>(i);
    const double d[3] = {Mx[k], My[k], Mz[k]};
    for (std::uint32_t c = 1; c <= node.Length() && c <= 3; ++c)
      node[c] += d[c - 1] * factor;
  }
}

// The results depend on the node coordinates, so this runs after the nodes have moved. The normals
// are cleared, computed anew and brought to unit length before the distance field is taken.
void FluidDomain::RebuildGeometry()
{
  AssembleSystemMatrixes();
  int cursor = 0;
  while (BodyMesh* body = NextBodyMesh(cursor))
    body->Initialise();
  ClearBodyNormals();
  if (State.spaceDimension == 2)
    CalcNormals2D();
  else
    CalcNormals3D();
  cursor = 0;
  while (ReaVec* n = NormalToSurface.Next(cursor))
    n->normalise();
  CalcDistanceField();
  FindNodesOffTheWalls();
}

void FluidDomain::ImposeMeshVelocities(double factor)
{
  int cursor = 0;
  while (BodyMesh* body = NextBodyMesh(cursor))
    body->ImposeMeshVelocity(Mx, My, Mz, factor, Vx_, Vy_, Vz_, Vx, Vy, Vz, NormalVelocity, NormalToSurface);
}

void FluidDomain::InitialMeshDeformation()
{
  if (State.step != 1 || !EquationFlags[equation::MeshDeformation])
    return;
  if (MeshDeformationType != meshdeformation::ByFunctions) {
    int applied = 0;
    int cursor = 0;
    while (BodyMesh* body = NextBodyMesh(cursor))
      applied += body->InitialDisplacement();
    // ByBodies has nothing to deform unless some body reports an initial displacement; ByAllData
    // may still have function values to apply, so it goes on.
    if (MeshDeformationType == meshdeformation::ByBodies && applied == 0)
      return;
  }
  SolveMeshDeformation(0);
  Mx_ = Mx;
  My_ = My;
  Mz_ = Mz;
  MoveDomainNodes(1.0);
  int cursor = 0;
  if (MeshDeformationType != meshdeformation::ByFunctions)
    while (BodyMesh* body = NextBodyMesh(cursor))
      body->MoveNodes();
  // The initial displacement is by now in the totals and the coordinates. Clearing the step
  // vectors keeps it from counting as a step's motion, whereas the other types still need it for
  // the wall velocities below.
  if (MeshDeformationType == meshdeformation::ByBodies) {
    Mx = 0.0;
    My = 0.0;
    Mz = 0.0;
  }
  RebuildGeometry();
  SetInitialValues();
  // A zero time increment gives a factor of 0 instead of a division by zero.
  const double dt = State.timeIncrement;
  if (MeshDeformationType != meshdeformation::ByBodies)
    ImposeMeshVelocities(dt > 0.0 ? 1.0 / dt : 0.0);
  std::cout << "Initial mesh deformation performed succesfully" << std::endl;
}

void FluidDomain::RestoreMeshDeformation()
{
  if (!EquationFlags[equation::MeshDeformation] || Mx_.Length() == 0)
    return;
  // MoveDomainNodes reads the step vectors, so the accumulated displacement is swapped in for one
  // call and out again, leaving both sets as they were.
  std::swap(Mx, Mx_);
  std::swap(My, My_);
  std::swap(Mz, Mz_);
  MoveDomainNodes(1.0);
  std::swap(Mx, Mx_);
  std::swap(My, My_);
  std::swap(Mz, Mz_);
  if (!Mx_.IsConstant() || !My_.IsConstant() || !Mz_.IsConstant())
    RebuildGeometry();
}

void FluidDomain::TakeFunctionDisplacements(int node)
{
  ReaVec* targets[3] = {&Mx, &My, &Mz};
  for (int c = 1; c <= 3; ++c)
    if (FluidFunction* f = MeshDeformationFunctions.IsFree(c) ? nullptr : MeshDeformationFunctions.Get(c))
      f->GiveFluidValue(node, &(*targets[c - 1])[static_cast<std::uint32_t>(node)], 1);
}

void FluidDomain::PropagateAndSmooth(const BitVec& seeds)
{
  const auto n = static_cast<std::uint32_t>(NodeCount);
  ReaVec distance(n, 0.0);
  PropagateDisplacements(*Structure, Nodes, seeds, distance, Mx, My, Mz, *LocalToGlobal, DomainNumber);
  if (!MeshFixNull.IsEmpty())
    DecayDisplacements(distance, MeshFixNull, Mx, My, Mz);
  // Smoothing is given the total displacement and not just the last change. With a total of 0.30
  // and a step of 0.05 a node enters as 0.35; if it comes out as 0.33, the step becomes 0.03.
  Mx += Mx_;
  My += My_;
  Mz += Mz_;
  BitVec kept(static_cast<std::uint32_t>(NodeCount));
  kept.Or3(WallNodes, MeshFixNull, MeshFixField);
  SmoothDisplacements(*Structure, kept, InvLumpedMass, Mx, My, Mz, kSmoothingSweeps);
  Mx -= Mx_;
  My -= My_;
  Mz -= Mz_;
}

void FluidDomain::SolveMeshDeformation(int type)
{
  if (!EquationFlags[equation::MeshDeformation])
    return;
  // Between update steps the displacement is zeroed, or the last one would still stand in the
  // vectors.
  if (!IsMeshUpdateStep()) {
    Mx = 0.0;
    My = 0.0;
    Mz = 0.0;
    return;
  }
  TimeTable timer("Solve Mesh Deformation");
  if (type == 0)
    type = MeshDeformationType;
  ReaVec* targets[3] = {&Mx, &My, &Mz};
  for (int c = 1; c <= 3; ++c) {
    FluidFunction* f = MeshDeformationFunctions.IsFree(c) ? nullptr : MeshDeformationFunctions.Get(c);
    // A function that does not vary is evaluated again: a step that is not
    // an update step zeroed the values it keeps in place.
    if (!f || (f->IsAnalysed() && f->IsVariable() != 0))
      continue;
    for (int i = 1; i <= NodeCount; ++i)
      (*targets[c - 1])[static_cast<std::uint32_t>(i)] = f->EvaluateFluid(i);
  }
  switch (type) {
    case meshdeformation::ByFunctions:
      for (int i = 1; i <= NodeCount; ++i)
        TakeFunctionDisplacements(i);
      return;
    case meshdeformation::ByAllData:
      DeformByAllData();
      return;
    case meshdeformation::ByBodies:
      DeformByBodies();
      return;
    default:
      FatalError("Wrong mesh deformation algorithm type selected");
  }
}

void FluidDomain::DeformByAllData()
{
  bool zero = true;
  for (int c = 1; c <= 3; ++c)
    zero = zero && MeshDeformationFunctions.Get(c)->IsZero();
  if (MeshFix.IsFull() || (zero && (WallNodes.IsEmpty() || MeshFixNull.IsFull())))
    return;
  BitVec seeds(static_cast<std::uint32_t>(NodeCount));
  seeds.Or(WallNodes, MeshFixField);
  seeds -= MeshFix;
  if (seeds.IsEmpty())
    return;
  for (int i = 1; i <= NodeCount; ++i) {
    const auto k = static_cast<std::uint32_t>(i);
    // A node in both sets takes its function values, because the field is tested first. The bodies
    // write after this loop, so at their nodes the rigid motion replaces what was set here.
    if (MeshFixField.Test(i))
      TakeFunctionDisplacements(i);
    else if (MeshFixNull.Test(i))
      Mx[k] = My[k] = Mz[k] = 0.0;
  }
  int cursor = 0;
  while (BodyMesh* body = NextBodyMesh(cursor))
    body->GiveNodeDisplacements(Mx, My, Mz);
  if (!seeds.IsFull())
    PropagateAndSmooth(seeds);
}

void FluidDomain::DeformByBodies()
{
  Plex<BodyMesh> moving(5, "Moving bodies");
  int cursor = 0;
  while (BodyMesh* body = NextBodyMesh(cursor))
    if (body->IsKindOf("MBodyMesh"))
      moving.Append(body);
  if (moving.Count() == 0)
    return;
  // Several bodies share no single rigid motion, so each gives the displacement of its own nodes
  // and the rest is propagated from the walls and the fixed nodes.
  if (moving.Count() > 1) {
    BitVec seeds(static_cast<std::uint32_t>(NodeCount));
    seeds.Or(WallNodes, MeshFixNull);
    if (seeds.IsEmpty())
      return;
    cursor = 0;
    while (BodyMesh* body = NextBodyMesh(cursor))
      body->GiveNodeDisplacements(Mx, My, Mz);
    PropagateAndSmooth(seeds);
    return;
  }
  const auto n = static_cast<std::uint32_t>(NodeCount);
  // The frozen wall distance weights this deformation; it is never renewed.
  if (MeshDeformationWork.Length() == 0) {
    if (Ds.Length() == 0) {
      Ds.Resize(n, 0.0);
      CalcDistanceField();
    }
    MeshDeformationWork = Ds;
  }
  cursor = 0;
  const BodyMesh& body = *moving.Next(cursor);
  const ReaVec& c = body.GiveCentre();
  const ReaVec& t = body.GiveTranslationIncrement();
  const Matrix r = RotationMatrix(body.GiveRotationIncrement());
  // With one moving body the mesh is first carried along as a rigid block, d = R p - p + t with p
  // measured from the centre; the decay below then fits it to the fixed nodes skipped here. A half
  // turn about z with t = 0 takes p = (1, 0, 0) to (-1, 0, 0), so d = (-2, 0, 0).
  for (int i = 1; i <= NodeCount; ++i) {
    const auto k = static_cast<std::uint32_t>(i);
    if (MeshFixNull.Test(i))
      continue;
    const Node& node = *GiveNode(i, 0);
    double p[3];
    for (std::uint32_t a = 1; a <= 3; ++a)
      p[a - 1] = (a <= node.Length() ? node[a] : 0.0) - c[a];
    ReaVec* targets[3] = {&Mx, &My, &Mz};
    for (int a = 1; a <= 3; ++a)
      (*targets[a - 1])[k] =
          r(a, 1) * p[0] + r(a, 2) * p[1] + r(a, 3) * p[2] - p[a - 1] + t[static_cast<std::uint32_t>(a)];
  }
  if (!MeshFixNull.IsEmpty())
    DecayDisplacements(MeshDeformationWork, MeshFixNull, Mx, My, Mz);
}

void FluidDomain::UpdateMesh(double theta)
{
  if (!EquationFlags[equation::MeshDeformation] || !IsMeshUpdateStep())
    return;
  int cursor = 0;
  // The increments are scaled first because the displacements below are computed from them.
  while (BodyMesh* body = NextBodyMesh(cursor))
    body->ScaleIncrements(theta);
  // The step's displacement from the one to its weighted point theta: a
  // body's rigid motion taken anew with the whole step's increments (a turn
  // by 2a is not twice the chord of a turn by a), the functions' values and
  // what the propagation gave divided by theta.
  const bool rigid = MeshDeformationType == meshdeformation::ByBodies && theta < 1.0;
  const auto scale = [this](double f) {
    for (ReaVec* m : {&Mx, &My, &Mz})
      *m *= f;
  };
  if (rigid) {
    DeformByBodies();
  } else {
    // At theta = 0.5 a displacement of 0.01 becomes 0.02. For ByAllData the bodies then overwrite
    // their own nodes with the exact rigid motion, which the division cannot give for a turn.
    scale(1.0 / theta);
    cursor = 0;
    while (BodyMesh* body = MeshDeformationType == meshdeformation::ByAllData ? NextBodyMesh(cursor) : nullptr)
      body->GiveNodeDisplacements(Mx, My, Mz);
  }
  // The totals must keep level with the coordinates, since smoothing and RestoreMeshDeformation
  // take them as the displacement from the undeformed mesh.
  Mx_ += Mx;
  My_ += My;
  Mz_ += Mz;
  MoveDomainNodes(1.0);
  cursor = 0;
  while (BodyMesh* body = NextBodyMesh(cursor))
    body->MoveNodes();
  // A geometry rebuilt ahead of the solve is rebuilt here even when the
  // step's own displacement is a translation.
  if (std::exchange(AheadRebuilt, false) || !Mx.IsConstant() || !My.IsConstant() || !Mz.IsConstant())
    RebuildGeometry();
  // InvDt turns the whole step's displacement into a velocity, so this has to come before the
  // vectors are scaled back by theta.
  if (UpdateMeshEvery == 1 && MeshDeformationType == meshdeformation::ByFunctions)
    ImposeMeshVelocities(InvDt);
  // The next step starts from the values the functions and the propagation
  // gave (a node that no function reaches keeps its value).
  if (!rigid)
    scale(theta);
  std::cout << "Mesh deformation performed succesfully" << std::endl;
}

void FluidDomain::SolveShapeOptimisation()
{
  if (!EquationFlags[equation::ShapeOptimisation])
    return;
  // Both processes write the same step and total vectors and move the same nodes.
  if (EquationFlags[equation::MeshDeformation])
    FatalError("Cannot run optimisation process with MOVANT problem.");
  const RunState& run = State;
  const int period = std::max(run.shapeOptimisationInterval, 1);
  if (run.step % period != 0)
    return;
  int cursor = 0;
  BodyMesh* body = NextBodyMesh(cursor);
  if (!body)
    return;
  const double amplitude = 0.025 * body->GiveExtent();
  BoundProblem bump(1, body, DomainNumber, amplitude, "New Shape");
  bump.FindBoundary();
  const Plex<Node>& nodes = body->GiveNodes();
  const int first = nodes.First();
  // The draw is scaled to an offset from the first node, and the cursor is set one short because
  // Next advances before it returns. For nodes 1 to 11 a draw of 16384 gives k = 5 and cursor 5,
  // so entry 6 is chosen.
  const int k = static_cast<int>(static_cast<double>(ProgramRandom().Next()) * (nodes.Last() - first) / 32767.0);
  cursor = first + k - 1;
  const Node* focus = nodes.Next(cursor);
  std::cout << "=============================" << std::endl;
  std::cout << "Focus inode = " << focus->number[0] << std::endl;
  std::cout << "=============================" << std::endl;
  bump.SetFrontSource(focus->number[DomainNumber]);
  bump.SolveScaled();
  const auto n = static_cast<std::uint32_t>(NodeCount);
  ReaVec q(n, 0.0);
  bump.ScatterValues(q);
  BitVec seeds = MeshFixNull;
  cursor = 0;
  while (const ReaVec* normal = NormalToSurface.Next(cursor)) {
    const auto u = static_cast<std::uint32_t>(cursor);
    seeds.Set(cursor);
    // The bump is measured from the undeformed mesh, so the total so far is taken off: with q =
    // 0.02, a normal component of 1 and a total of 0.015 the step is 0.005. On the body's surface
    // a new shape thus replaces the earlier one instead of adding to it.
    Mx[u] = q[u] * (*normal)[1] - Mx_[u];
    My[u] = q[u] * (*normal)[2] - My_[u];
    Mz[u] = q[u] * (normal->Length() >= 3 ? (*normal)[3] : 0.0) - Mz_[u];
  }
  ReaVec distance(n, 0.0);
  PropagateDisplacements(*Structure, Nodes, seeds, distance, Mx, My, Mz, *LocalToGlobal, DomainNumber);
  Mx_ += Mx;
  My_ += My;
  Mz_ += Mz;
  MoveDomainNodes(1.0);
  std::cout << "Body Mesh deformation performed succesfully" << std::endl;
}

}  // namespace fluvane
