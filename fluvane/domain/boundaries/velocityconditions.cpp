// Reconciliation of the velocity conditions met at one node, and the smooth
// initial velocity field.
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "fluvane/domain/boundaries/velocityconditions.h"
#include "fluvane/domain/model/bodymesh.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/functions/runstate.h"
#include "ground/base/error.h"

namespace fluvane {

namespace {

using Vec3 = std::array<double, 3>;

// Components beyond the vector's length stay 0, so a 2D vector can enter the three-component
// products below unchanged.
Vec3 ToVec3(const ReaVec& v)
{
  Vec3 a{};
  for (std::uint32_t c = 1; c <= v.Length() && c <= 3; ++c)
    a[c - 1] = v[c];
  return a;
}

double Dot(const Vec3& a, const Vec3& b)
{
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// x outside the 5 % band around the reference (its width from |reference|,
// so that inflow values keep an upright band).
bool OutsideBand(double x, double reference)
{
  // A reference of -2 accepts -2.1 to -1.9. A reference of 0 gives a band of no width, so any
  // nonzero x lies outside it.
  const double tolerance = 0.05 * std::fabs(reference);
  return x < reference - tolerance || x > reference + tolerance;
}

// The rounds (i, j, k) of the two-component cases, 0-based.
constexpr std::array<std::array<int, 3>, 3> kRounds{{{0, 1, 2}, {1, 2, 0}, {2, 0, 1}}};

// One node's conditions during the reconciliation.
struct NodeConditions {
  // Held as 0 or 1, so that their sum is the number of prescribed components.
  std::array<int, 3> fixed;
  Vec3 v;
  bool hasNormal, hasDirection;
  Vec3 n, d;
  // Loaded, like n, only when hasNormal is set, and 0 otherwise.
  double vn;

  int FixedCount() const { return fixed[0] + fixed[1] + fixed[2]; }
};

// The values index both the conflict lists and kTexts in WarnConflicts, so the order here and
// there must stay the same.
enum ConflictList { kFunctionAndDirection, kComponentAndNormal, kDirectionAndVelocity, kDirectionAndComponent };

// The first case that applies to the node; conflicts go to the lists.
void Reconcile(NodeConditions& c, bool xByFunction, std::array<std::vector<int>, 4>& lists, int node)
{
  std::vector<int>& functionAndDirection = lists[kFunctionAndDirection];
  std::vector<int>& componentAndNormal = lists[kComponentAndNormal];
  std::vector<int>& directionAndVelocity = lists[kDirectionAndVelocity];
  std::vector<int>& directionAndComponent = lists[kDirectionAndComponent];
  // The node is only reported. Both conditions survive, and ApplyRemainingConditions still acts on
  // the components that are not fixed.
  if (xByFunction && (c.hasNormal || c.hasDirection)) {
    functionAndDirection.push_back(node);
    return;
  }
  // A full velocity wins over both other conditions. The comparisons decide only whether the loss
  // is reported: v = (1, 0, 0) with n = (0, 1, 0) passes for v_n = 0 but is reported for v_n =
  // 0.5.
  if (c.FixedCount() == 3) {
    if (c.hasNormal) {
      c.hasNormal = false;
      if (OutsideBand(Dot(c.v, c.n), c.vn))
        componentAndNormal.push_back(node);
    }
    if (c.hasDirection) {
      c.hasDirection = false;
      // For a unit d the projection equals |v| only if v points along d. With v = (3, 4, 0) and d
      // = (1, 0, 0), |v| = 5 lies outside the band 2.85 to 3.15 around t = 3, and a v opposite to
      // d fails too.
      const double t = Dot(c.v, c.d);
      if (OutsideBand(std::sqrt(Dot(c.v, c.v)), t))
        directionAndVelocity.push_back(node);
    }
    return;
  }
  if (c.hasNormal && c.hasDirection) {
    // For unit vectors 0.975 is an angle of about 13 degrees. Within it the normal speed and the
    // direction together give the whole velocity v_n n, which also replaces a component prescribed
    // before.
    if (Dot(c.n, c.d) > 0.975) {
      c.hasNormal = c.hasDirection = false;
      c.fixed = {1, 1, 1};
      for (int k = 0; k < 3; ++k)
        c.v[k] = c.vn * c.n[k];
    } else {
      c.hasNormal = false;
      if (c.vn == 0.0)
        directionAndComponent.push_back(node);
    }
    return;
  }
  if (c.hasDirection && c.FixedCount() == 2) {
    // The free component follows the direction when the two given ones
    // agree with it; otherwise the direction is dropped and reported.
    for (const auto& [i, j, k] : kRounds) {
      // With two components fixed exactly one round passes this test, and k is then the free one:
      // u and w fixed select (2, 0, 1), so k = 1.
      if (!c.fixed[i] || !c.fixed[j])
        continue;
      c.hasDirection = false;
      // Small direction components would make the ratios below meaningless. In that case the
      // direction is dropped without a report and component k stays free.
      if (std::fabs(c.d[i]) > 0.05 && std::fabs(c.d[j]) > 0.05) {
        // Each ratio is the speed along d that one component implies. For d = (2/3, 2/3, 1/3) and
        // u = v = 2 both are 3, so w becomes 1. With v = 2.2 the second is 3.3, beyond the
        // tolerance of 0.1, and the node is reported.
        const double ri = c.v[i] / c.d[i], rj = c.v[j] / c.d[j], tolerance = 0.05 * std::fabs(c.v[i]);
        if (ri >= rj - tolerance && ri <= rj + tolerance) {
          c.fixed[k] = 1;
          c.v[k] = c.d[k] * ri;
        } else {
          directionAndVelocity.push_back(node);
        }
      }
      return;
    }
  }
  if (c.hasNormal && c.FixedCount() == 2) {
    for (const auto& [i, j, k] : kRounds) {
      if (!c.fixed[i] || !c.fixed[j])
        continue;
      c.hasNormal = false;
      // The normal lies almost along a prescribed axis and that component already has the normal
      // speed, so the condition is met and component k can stay free.
      const bool matched = (std::fabs(c.n[i]) > 0.975 && std::fabs(c.v[i] - c.vn * c.n[i]) <= 1e-6) ||
                           (std::fabs(c.n[j]) > 0.975 && std::fabs(c.v[j] - c.vn * c.n[j]) <= 1e-6);
      if (matched)
        return;
      if (std::fabs(c.n[k]) > 0.05) {
        c.fixed[k] = 1;
        c.v[k] = c.vn * c.n[k];
      } else if (OutsideBand(c.v[i] * c.n[i] + c.v[j] * c.n[j], c.vn)) {
        // The normal has almost no part along k, so the free component cannot make up the
        // difference and the two given ones must produce v_n by themselves.
        componentAndNormal.push_back(node);
      }
      return;
    }
  }
  // The cases above have returned for two conditions at once and for two fixed components with a
  // condition. What still matters here is a single fixed component with either a normal or a
  // direction.
  for (int k = 0; k < 3; ++k) {
    if (!c.fixed[k])
      continue;
    if (c.hasNormal) {
      // An oblique normal is kept, and ApplyRemainingConditions later adjusts the free components
      // with it.
      if (std::fabs(c.n[k]) > 0.975) {
        if (OutsideBand(c.v[k] * c.n[k], c.vn))
          componentAndNormal.push_back(node);
        c.hasNormal = false;
        c.v[k] = c.vn;
      }
    } else if (c.hasDirection) {
      const double a = std::fabs(c.d[k]);
      if (a > 0.975) {
        c.hasDirection = false;
      } else if (a > 0.05) {
        // One component sets the speed along an oblique direction: d = (0.6, 0.8, 0) with u = 3
        // gives r = 5 and the velocity (3, 4, 0). The lower bound on a keeps the division away
        // from 0.
        c.fixed = {1, 1, 1};
        c.hasDirection = false;
        const double r = c.v[k] / c.d[k];
        for (int m = 0; m < 3; ++m)
          c.v[m] = r * c.d[m];
      } else if (std::fabs(c.v[k]) > 0.0) {
        // The direction is almost perpendicular to axis k, so a nonzero component contradicts it.
        // A zero component agrees, and the direction then stays in force.
        directionAndVelocity.push_back(node);
        c.hasDirection = false;
      }
    }
  }
}

}  // namespace

namespace {

std::uint32_t At(int node)
{
  return static_cast<std::uint32_t>(node);
}

// The value of a velocity component at a node, 0 where it is not sized.
double Component(const ReaVec& w, int node)
{
  return w.Length() >= At(node) ? w[At(node)] : 0.0;
}

bool HasNormal(const VelocityConditionsView& v, int node)
{
  // The bit alone is not enough: a node without a stored normal or normal speed counts as having
  // no condition, and ReconcileNodes then clears its bit.
  return v.normalNodes.Test(node) && !v.normals.IsFree(node) && !v.normalVelocity.IsFree(node);
}

bool HasDirection(const VelocityConditionsView& v, int node)
{
  return v.lineNodes.Test(node) && !v.lines.IsFree(node);
}

// Reconciles each node's conditions in place; the conflicts go to lists.
void ReconcileNodes(const VelocityConditionsView& v, std::array<std::vector<int>, 4>& lists)
{
  for (int node = 1; node <= v.nodeCount; ++node) {
    NodeConditions c{};
    for (int k = 0; k < 3; ++k) {
      c.fixed[k] = v.fixed[k]->Test(node);
      c.v[k] = Component(*v.velocity[k], node);
    }
    c.hasNormal = HasNormal(v, node);
    c.hasDirection = HasDirection(v, node);
    if (c.hasNormal) {
      c.n = ToVec3(*v.normals.Get(node));
      c.vn = *v.normalVelocity.Get(node);
    }
    if (c.hasDirection)
      c.d = ToVec3(*v.lines.Get(node));
    Reconcile(c, v.functionX.Test(node) != 0, lists, node);
    // Clearing the bits is how a dropped condition is passed on to ApplyRemainingConditions and to
    // later readers of the view. The stored normals and directions themselves are left in place.
    if (!c.hasNormal)
      v.normalNodes.Clear(node);
    if (!c.hasDirection)
      v.lineNodes.Clear(node);
    for (int k = 0; k < 3; ++k)
      if (c.fixed[k]) {
        // Bits are only added here, for components that Reconcile derived; a prescribed component
        // never becomes free. The bit is set even where the velocity vector is too short to hold
        // the value.
        v.fixed[k]->Set(node);
        if (v.velocity[k]->Length() >= At(node))
          (*v.velocity[k])[At(node)] = c.v[k];
      }
  }
}

// The free components take the remaining direction or normal condition.
void ApplyRemainingConditions(const VelocityConditionsView& v)
{
  for (int node = 1; node <= v.nodeCount; ++node) {
    const bool direction = HasDirection(v, node);
    const bool normal = HasNormal(v, node);
    if (!direction && !normal)
      continue;
    Vec3 u{};
    for (int k = 0; k < 3; ++k)
      u[k] = Component(*v.velocity[k], node);
    Vec3 target{};
    // Both conditions can still be present only at a node whose u is a function; the direction
    // then takes precedence.
    if (direction) {
      const Vec3 line = ToVec3(*v.lines.Get(node));
      const double d[3] = {line[0], line[1], line[2]};
      double w[3] = {u[0], u[1], u[2]};
      KeepOnLine(v.wallVelocity, node, d, w);
      target = {w[0], w[1], w[2]};
    } else {
      const Vec3 n = ToVec3(*v.normals.Get(node));
      const double vn = *v.normalVelocity.Get(node);
      // For a unit n this replaces the normal part of u and keeps the tangential part: u = (1, 2,
      // 0), n = (0, 1, 0) and v_n = 0 give (1, 0, 0).
      for (int k = 0; k < 3; ++k)
        target[k] = u[k] + (vn - Dot(u, n)) * n[k];
    }
    // The start-of-step copy gets the same value as the current velocity, so both satisfy the
    // condition. Fixed components keep their own values.
    for (int k = 0; k < 3; ++k)
      if (!v.fixed[k]->Test(node))
        for (ReaVec* w : {v.velocity[k], v.previous[k]})
          if (w->Length() >= At(node))
            (*w)[At(node)] = target[k];
  }
}

void WarnConflicts(const VelocityConditionsView& v, const std::array<std::vector<int>, 4>& lists)
{
  static constexpr const char* kTexts[4] = {
      "Velocity Field and Fix Velocity Direction or Fix Velocity Component condition found."
      "\n\tThis combination may cause problems.\n\tList of nodes is:\n\t",
      "Not compatible Fix Velocity Component and Fix Velocity conditions found."
      "\n\tFirst condition will be ignored. Check boundary conditions.\n\tList of nodes is:\n\t",
      "Not compatible Fix Velocity Direction and Fix Velocity conditions found.\n\t"
      "First condition will be ignored. Check boundary conditions.\n\tList of nodes is:\n\t",
      "Not compatible Fix Velocity Direction and Fix Velocity Component conditions found.\n\t"
      "First condition will be ignored. Check boundary conditions.\n\tList of nodes is:\n\t"};
  // Only the messages are suppressed; the conditions have already been changed by now.
  if (Verbosity() >= 2)
    return;
  for (int l = 0; l < 4; ++l) {
    if (lists[l].empty())
      continue;
    LogStream warning = WarningStream(3);
    warning << kTexts[l];
    for (int node : lists[l])
      warning << v.localToGlobal[node] << ' ';
    warning << "\n";
  }
}

}  // namespace

VelocityConditionsView VelocityConditionsOf(FluidDomain& d)
{
  // The node count and the flag are copied at this call, while the other members refer into the
  // domain, which must outlive the view. LocalToGlobal must already exist, as it is dereferenced
  // here.
  return {d.NodeCount,
          d.HasNormalOrLineConditions != 0,
          {&d.Vx, &d.Vy, &d.Vz},
          {&d.Vx_, &d.Vy_, &d.Vz_},
          {&d.FixedVx, &d.FixedVy, &d.FixedVz},
          d.NormalVelocityNodes,
          d.VelocityLineNodes,
          d.NormalToSurface,
          d.NormalVelocity,
          d.FixedVelocityLine,
          d.WallVelocity,
          d.FunctionVx,
          *d.LocalToGlobal};
}

void KeepOnLine(const Plex<ReaVec>& wallVelocity, int node, const double (&d)[3], double (&u)[3])
{
  if (wallVelocity.IsFree(node)) {
    // The projection is finished before u is overwritten, since every component of u enters it.
    // The result lies on the line only if d has unit length.
    const double m = d[0] * u[0] + d[1] * u[1] + d[2] * u[2];
    for (int c = 0; c < 3; ++c)
      u[c] = m * d[c];
    return;
  }
  const Vec3 w = ToVec3(*wallVelocity.Get(node));
  // With u_w = (1, 0, 0), d = (0, 1, 0) and u = (3, 2, 0), m is 2 and u becomes (1, 2, 0): the
  // wall's motion is kept and only the relative velocity is projected.
  const double m = d[0] * (u[0] - w[0]) + d[1] * (u[1] - w[1]) + d[2] * (u[2] - w[2]);
  for (int c = 0; c < 3; ++c)
    u[c] = w[c] + m * d[c];
}

void CheckVelocityConditions(const VelocityConditionsView& v)
{
  std::array<std::vector<int>, 4> lists;
  // This must come first, because it settles which components are free and which conditions remain
  // for the next step.
  ReconcileNodes(v, lists);
  ApplyRemainingConditions(v);
  WarnConflicts(v, lists);
}

void FluidDomain::CheckVelocityConditions()
{
  // The qualification is needed because the member's own name hides the free function.
  fluvane::CheckVelocityConditions(VelocityConditionsOf(*this));
}

namespace {

// The nodes far from the bodies (or from the domain's centre without
// bodies), which keep their value.
BitVec FarNodes(const FluidDomain& d)
{
  ReaVec centre(3, 0.0);
  double radius = 0.0;
  if (d.BodyMeshes.Count() > 0) {
    // The extremes start reversed, so the first body's bounds replace them and the box then grows
    // over all bodies.
    ReaVec lowest(3, 1e100), highest(3, -1e100);
    int cursor = 0;
    while (BodyMesh* body = d.NextBodyMesh(cursor)) {
      ReaVec largest, smallest;
      CalcCoordinateBounds(body->GiveNodes(), largest, smallest);
      lowest.MinWith(smallest);
      highest.MaxWith(largest);
    }
    centre.SetSum(highest, lowest);
    centre *= 0.5;
    // The corners of the box lie at half its diagonal from the centre, so this sphere encloses all
    // bodies with a wide margin.
    radius = 1.25 * (highest - lowest).Norm();
  } else {
    centre.SetSum(d.MaxCoordinates, d.MinCoordinates);
    centre *= 0.5;
    // Less than half the diagonal, so the corners of the domain's box count as far.
    radius = 0.3 * (d.MaxCoordinates - d.MinCoordinates).Norm();
  }
  BitVec far(static_cast<std::uint32_t>(d.NodeCount));
  for (int j = 1; j <= d.NodeCount; ++j) {
    // Nodes are stored by global number, while the resulting set is indexed by the local number j.
    const Node& x = *d.Nodes.Get((*d.LocalToGlobal)[j]);
    double d2 = 0.0;
    for (std::uint32_t c = 1; c <= x.Length() && c <= 3; ++c)
      d2 += (x[c] - centre[c]) * (x[c] - centre[c]);
    if (std::sqrt(d2) > radius)
      far.Set(j);
  }
  return far;
}

}  // namespace

SmoothFieldView SmoothFieldOf(FluidDomain& d)
{
  return {d.NodeCount,
          {&d.Vx, &d.Vy, &d.Vz},
          {&d.FixedVx, &d.FixedVy, &d.FixedVz},
          d.NormalVelocityNodes,
          d.VelocityLineNodes,
          *d.LaplacianMatrix,
          d.SystemMatrix.get(),
          d.ConvectionDiffusionSolver.get(),
          d.Work1};
}

void SmoothVelocity(const SmoothFieldView& v, const BitVec& far)
{
  for (int k = 0; k < 3; ++k) {
    ReaVec& u = *v.velocity[k];
    // The matrix is copied afresh for each component, because the rows replaced below differ with
    // the fixed nodes and the previous pass has overwritten them.
    v.system->CopyValuesMapped(v.laplacian);
    v.rhs = 0.0;
    for (int j = 1; j <= v.nodeCount; ++j)
      if (v.fixed[k]->Test(j) || v.normalNodes.Test(j) || v.lineNodes.Test(j) || far.Test(j)) {
        const auto i = static_cast<std::uint32_t>(j);
        // The row becomes the identity with the present value on the right, so the solve returns
        // that value. Normal and direction nodes are held in all three components. Vectors count
        // from 1, matrix rows from 0.
        v.rhs[i] = u[i];
        v.system->ZeroRow(j - 1);
        *v.system->Diagonal(j - 1) = 1.0;
      }
    v.solver->SolveInPlace(v.rhs, u, *v.system, 1, "", EmptyReaVec);
  }
}

int FluidDomain::InitUnknowns()
{
  // Without this flag the velocity is left as it is.
  if (State.smoothField)
    SmoothVelocity(SmoothFieldOf(*this), FarNodes(*this));
  return 0;
}

}  // namespace fluvane
