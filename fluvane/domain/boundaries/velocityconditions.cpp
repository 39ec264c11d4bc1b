// Reconciliation of the velocity conditions met at one node, and the smooth
// initial velocity field.
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "fluvane/domain/model/bodymesh.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/functions/runstate.h"
#include "ground/base/error.h"

namespace fluvane {

namespace {

using Vec3 = std::array<double, 3>;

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
  const double tolerance = 0.05 * std::fabs(reference);
  return x < reference - tolerance || x > reference + tolerance;
}

// The rounds (i, j, k) of the two-component cases, 0-based.
constexpr std::array<std::array<int, 3>, 3> kRounds{{{0, 1, 2}, {1, 2, 0}, {2, 0, 1}}};

// One node's conditions during the reconciliation.
struct NodeConditions {
  std::array<int, 3> fixed;
  Vec3 v;
  bool hasNormal, hasDirection;
  Vec3 n, d;
  double vn;

  int FixedCount() const { return fixed[0] + fixed[1] + fixed[2]; }
};

enum ConflictList { kFunctionAndDirection, kComponentAndNormal, kDirectionAndVelocity, kDirectionAndComponent };

// The first case that applies to the node; conflicts go to the lists.
void Reconcile(NodeConditions& c, bool xByFunction, std::array<std::vector<int>, 4>& lists, int node)
{
  std::vector<int>& functionAndDirection = lists[kFunctionAndDirection];
  std::vector<int>& componentAndNormal = lists[kComponentAndNormal];
  std::vector<int>& directionAndVelocity = lists[kDirectionAndVelocity];
  std::vector<int>& directionAndComponent = lists[kDirectionAndComponent];
  if (xByFunction && (c.hasNormal || c.hasDirection)) {
    functionAndDirection.push_back(node);
    return;
  }
  if (c.FixedCount() == 3) {
    if (c.hasNormal) {
      c.hasNormal = false;
      if (OutsideBand(Dot(c.v, c.n), c.vn))
        componentAndNormal.push_back(node);
    }
    if (c.hasDirection) {
      c.hasDirection = false;
      const double t = Dot(c.v, c.d);
      if (OutsideBand(std::sqrt(Dot(c.v, c.v)), t))
        directionAndVelocity.push_back(node);
    }
    return;
  }
  if (c.hasNormal && c.hasDirection) {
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
      if (!c.fixed[i] || !c.fixed[j])
        continue;
      c.hasDirection = false;
      if (std::fabs(c.d[i]) > 0.05 && std::fabs(c.d[j]) > 0.05) {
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
      const bool matched = (std::fabs(c.n[i]) > 0.975 && std::fabs(c.v[i] - c.vn * c.n[i]) <= 1e-6) ||
                           (std::fabs(c.n[j]) > 0.975 && std::fabs(c.v[j] - c.vn * c.n[j]) <= 1e-6);
      if (matched)
        return;
      if (std::fabs(c.n[k]) > 0.05) {
        c.fixed[k] = 1;
        c.v[k] = c.vn * c.n[k];
      } else if (OutsideBand(c.v[i] * c.n[i] + c.v[j] * c.n[j], c.vn)) {
        componentAndNormal.push_back(node);
      }
      return;
    }
  }
  for (int k = 0; k < 3; ++k) {
    if (!c.fixed[k])
      continue;
    if (c.hasNormal) {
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
        c.fixed = {1, 1, 1};
        c.hasDirection = false;
        const double r = c.v[k] / c.d[k];
        for (int m = 0; m < 3; ++m)
          c.v[m] = r * c.d[m];
      } else if (std::fabs(c.v[k]) > 0.0) {
        directionAndVelocity.push_back(node);
        c.hasDirection = false;
      }
    }
  }
}

}  // namespace

void FluidDomain::CheckVelocityConditions()
{
  std::array<std::vector<int>, 4> lists;
  std::array<ReaVec*, 3> velocity{&Vx, &Vy, &Vz};
  std::array<BitVec*, 3> fixedMarks{&FixedVx, &FixedVy, &FixedVz};
  for (int node = 1; node <= NodeCount; ++node) {
    const auto u = static_cast<std::uint32_t>(node);
    NodeConditions c{};
    for (int k = 0; k < 3; ++k) {
      c.fixed[k] = fixedMarks[k]->Test(node);
      c.v[k] = velocity[k]->Length() >= u ? (*velocity[k])[u] : 0.0;
    }
    c.hasNormal = NormalVelocityNodes.Test(node) && !NormalToSurface.IsFree(node) && !NormalVelocity.IsFree(node);
    c.hasDirection = VelocityLineNodes.Test(node) && !FixedVelocityLine.IsFree(node);
    if (c.hasNormal) {
      c.n = ToVec3(*NormalToSurface.Get(node));
      c.vn = *NormalVelocity.Get(node);
    }
    if (c.hasDirection)
      c.d = ToVec3(*FixedVelocityLine.Get(node));
    Reconcile(c, FunctionVx.Test(node) != 0, lists, node);
    if (!c.hasNormal)
      NormalVelocityNodes.Clear(node);
    if (!c.hasDirection)
      VelocityLineNodes.Clear(node);
    for (int k = 0; k < 3; ++k)
      if (c.fixed[k]) {
        fixedMarks[k]->Set(node);
        if (velocity[k]->Length() >= u)
          (*velocity[k])[u] = c.v[k];
      }
  }
  // The free components take the remaining direction or normal condition.
  std::array<ReaVec*, 3> previous{&Vx_, &Vy_, &Vz_};
  for (int node = 1; node <= NodeCount; ++node) {
    const auto u = static_cast<std::uint32_t>(node);
    const bool direction = VelocityLineNodes.Test(node) && !FixedVelocityLine.IsFree(node);
    const bool normal = NormalVelocityNodes.Test(node) && !NormalToSurface.IsFree(node) && !NormalVelocity.IsFree(node);
    if (!direction && !normal)
      continue;
    Vec3 v{};
    for (int k = 0; k < 3; ++k)
      v[k] = velocity[k]->Length() >= u ? (*velocity[k])[u] : 0.0;
    Vec3 target{};
    if (direction) {
      const Vec3 d = ToVec3(*FixedVelocityLine.Get(node));
      for (int k = 0; k < 3; ++k)
        target[k] = Dot(v, d) * d[k];
    } else {
      const Vec3 n = ToVec3(*NormalToSurface.Get(node));
      const double vn = *NormalVelocity.Get(node);
      for (int k = 0; k < 3; ++k)
        target[k] = v[k] + (vn - Dot(v, n)) * n[k];
    }
    for (int k = 0; k < 3; ++k)
      if (!fixedMarks[k]->Test(node))
        for (ReaVec* w : {velocity[k], previous[k]})
          if (w->Length() >= u)
            (*w)[u] = target[k];
  }
  static constexpr const char* kTexts[4] = {
      "Velocity Field and Fix Velocity Direction or Fix Velocity Component condition found."
      "\n\tThis combination may cause problems.\n\tList of nodes is:\n\t",
      "Not compatible Fix Velocity Component and Fix Velocity conditions found."
      "\n\tFirst condition will be ignored. Check boundary conditions.\n\tList of nodes is:\n\t",
      "Not compatible Fix Velocity Direction and Fix Velocity conditions found.\n\t"
      "First condition will be ignored. Check boundary conditions.\n\tList of nodes is:\n\t",
      "Not compatible Fix Velocity Direction and Fix Velocity Component conditions found.\n\t"
      "First condition will be ignored. Check boundary conditions.\n\tList of nodes is:\n\t"};
  if (Verbosity() >= 2)
    return;
  for (int l = 0; l < 4; ++l) {
    if (lists[l].empty())
      continue;
    LogStream warning = WarningStream(3);
    warning << kTexts[l];
    for (int node : lists[l])
      warning << (*LocalToGlobal)[node] << ' ';
    warning << "\n";
  }
}

int FluidDomain::InitUnknowns()
{
  if (!State.smoothField)
    return 0;
  // Nodes far from the bodies (or from the domain's centre) keep their value.
  ReaVec centre(3, 0.0);
  double radius = 0.0;
  if (BodyMeshes.Count() > 0) {
    ReaVec lowest(3, 1e100), highest(3, -1e100);
    int cursor = 0;
    while (BodyMesh* body = NextBodyMesh(cursor)) {
      ReaVec largest, smallest;
      CalcCoordinateBounds(body->GiveNodes(), largest, smallest);
      lowest.MinWith(smallest);
      highest.MaxWith(largest);
    }
    centre.SetSum(highest, lowest);
    centre *= 0.5;
    radius = 1.25 * (highest - lowest).Norm();
  } else {
    centre.SetSum(MaxCoordinates, MinCoordinates);
    centre *= 0.5;
    radius = 0.3 * (MaxCoordinates - MinCoordinates).Norm();
  }
  BitVec far(static_cast<std::uint32_t>(NodeCount));
  for (int j = 1; j <= NodeCount; ++j) {
    const Node& x = *Nodes.Get((*LocalToGlobal)[j]);
    double d2 = 0.0;
    for (std::uint32_t c = 1; c <= x.Length() && c <= 3; ++c)
      d2 += (x[c] - centre[c]) * (x[c] - centre[c]);
    if (std::sqrt(d2) > radius)
      far.Set(j);
  }
  const std::array<std::pair<ReaVec*, const BitVec*>, 3> components{
      {{&Vx, &FixedVx}, {&Vy, &FixedVy}, {&Vz, &FixedVz}}};
  for (const auto& [v, fixed] : components) {
    SystemMatrix->CopyValuesMapped(*LaplacianMatrix);
    Work1 = 0.0;
    for (int j = 1; j <= NodeCount; ++j)
      if (fixed->Test(j) || NormalVelocityNodes.Test(j) || VelocityLineNodes.Test(j) || far.Test(j)) {
        const auto u = static_cast<std::uint32_t>(j);
        Work1[u] = (*v)[u];
        SystemMatrix->ZeroRow(j - 1);
        *SystemMatrix->Diagonal(j - 1) = 1.0;
      }
    ConvectionDiffusionSolver->SolveInPlace(Work1, *v, *SystemMatrix, 1, "", EmptyReaVec);
  }
  return 0;
}

}  // namespace fluvane
