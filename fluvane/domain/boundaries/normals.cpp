#include <cmath>

#include "fluvane/domain/boundaries/normals.h"
#include "fluvane/domain/model/bodymesh.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "ground/base/error.h"

namespace fluvane {

namespace {

double Dot3(const double* a, const double* b)
{
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

void Cross(const double* a, const double* b, double* c)
{
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

double Length(const double* a)
{
  return std::sqrt(Dot3(a, a));
}

void Scale(double* a, double factor)
{
  for (int c = 0; c < 3; ++c)
    a[c] *= factor;
}

// The first three coordinates of node i of an element and the element's
// centroid over all its nodes.
struct FaceGeometry {
  explicit FaceGeometry(const Elem& e) : nodes(e.GiveNnode())
  {
    for (int i = 0; i < nodes; ++i)
      for (int c = 0; c < 3; ++c) {
        x[i][c] = e.Coordinate(i + 1, c + 1);
        centre[c] += x[i][c] / nodes;
      }
  }
  int nodes;
  double x[27][3] = {};
  double centre[3] = {0.0, 0.0, 0.0};
};

[[noreturn]] void NullNormal(const BodyMesh& body)
{
  FatalError("Null normal vector found. Check normal orientation in Body ", body.GiveName(), " geometry.");
}

void WrongNormal(const Node& node)
{
  Warning(2, "Wrong normal vector:", "\n\t Abnormal geometry definition for node ", node.number[0],
          "\n\t Check surfaces orientation and swap normals");
}

}  // namespace

NormalsView NormalsOf(FluidDomain& d)
{
  return {d.BodyMeshes,
          d.DomainNumber,
          d.Name,
          d.NormalToSurface,
          d.CornerNodes,
          {&d.FixedVx, &d.FixedVy, &d.FixedVz},
          {&d.Vx, &d.Vy, &d.Vz, &d.Vx_, &d.Vy_, &d.Vz_},
          d.VelocityLineNodes,
          d.FixedVelocityLine};
}

void ClearBodyNormals(const NormalsView& v)
{
  int cursor = 0;
  while (BodyMesh* body = v.bodies.Next(cursor)) {
    int inBody = 0;
    while (const Node* node = body->GiveNodes().Next(inBody))
      *v.normals.Get(node->number[v.domainNumber]) = 0.0;
  }
}

namespace {

// The normal entry of a body node, created as a zero vector when missing.
ReaVec& NodeNormal(OwningPlex<ReaVec>& normals, const Node& node, int k, const BodyMesh& body,
                   const std::string& domain)
{
  const int local = node.number[k];
  if (local < 1)
    FatalError("Node of Body ", body.GiveName(), " is out of ", domain, ".\n\t",
               "Do not define Boundaries on these nodes");
  if (normals.IsFree(local))
    normals.Put(local, std::make_unique<ReaVec>(3, 0.0));
  return *normals.Get(local);
}

// Every element of every body set with its geometry, in container order.
template <class Visitor>
void VisitBodyFaces(const Plex<BodyMesh>& bodies, Visitor visit)
{
  int cursor = 0;
  while (const BodyMesh* body = bodies.Next(cursor)) {
    int inBody = 0;
    while (const Elem* e = body->GiveElements().Next(inBody))
      visit(body, e, FaceGeometry(*e));
  }
}

// A corner of a wall with a law whose faces turn by more than 60 degrees
// (and fold back by less than the body's sharp angle) takes no penetration
// through both faces instead of through their mean normal, which would turn
// the flow leaving a convex corner (a step's lip) along the mean.
constexpr double kWallCornerCos = 0.5;

bool IsWallCorner(const BodyMesh& body, double cosine)
{
  return body.GivesWallValues() && cosine < kWallCornerCos;
}

// A node of a wall with a law on a line already (two faces met) whose new
// face's normal n leans out of the plane normal to the line t, |t . n| >
// 1/2 (more than 30 degrees): three faces with normals spanning 3D meet.
constexpr double kCornerSpanCos = 0.5;

bool MeetsThirdFace(const NormalsView& v, int local, const double* n)
{
  if (!v.lineNodes.Test(local) || v.lines.IsFree(local))
    return false;
  const ReaVec& t = *v.lines.Get(local);
  return std::fabs(t[1] * n[0] + t[2] * n[1] + t[3] * n[2]) > kCornerSpanCos;
}

// No penetration through two faces in 2D, or three spanning 3D: every
// component of the node's velocity held, at 0 here (a moving body imposes
// its own velocity on such a node).
void HoldAtRest(const NormalsView& v, int local)
{
  for (BitVec* fixed : v.fixed)
    fixed->Set(local);
  if (v.velocity[0]->Length() > 0)
    for (ReaVec* u : v.velocity)
      (*u)[static_cast<std::uint32_t>(local)] = 0.0;
}

// No penetration through two faces in 3D: the node's velocity along their
// edge t = f x d (f the normal summed so far, d the new face's), added to
// the node's line with the line's sense.
void FollowEdge(const NormalsView& v, int local, const double* f, const double* d)
{
  double t[3];
  Cross(f, d, t);
  if (const double lt = Length(t); lt > 0.0)
    Scale(t, 1.0 / lt);
  if (!v.lineNodes.Test(local)) {
    v.lineNodes.Set(local);
    if (v.lines.IsFree(local))
      v.lines.Put(local, std::make_unique<ReaVec>(3, 0.0));
    ReaVec& line = *v.lines.Get(local);
    for (std::uint32_t c = 1; c <= 3; ++c)
      line[c] = t[c - 1];
    return;
  }
  ReaVec& line = *v.lines.Get(local);
  const double sense = line[1] * t[0] + line[2] * t[1] + line[3] * t[2] < 0.0 ? -1.0 : 1.0;
  for (std::uint32_t c = 1; c <= 3; ++c)
    line[c] += sense * t[c - 1];
  line.normalise();
}

}  // namespace

void CalcNormals2D(const NormalsView& v)
{
  VisitBodyFaces(v.bodies, [&](const BodyMesh* body, const Elem* e, const FaceGeometry& face) {
    const double sharp = body->GiveSharpAngleCos();
    const double lineFix = body->GiveLineFixAngleCos();
    const int lineFixGiven = body->GiveLineFixGiven();
    double g[3] = {face.x[0][1] - face.x[1][1], -(face.x[0][0] - face.x[1][0]), 0.0};
    const double length = Length(g);
    if (length < 1e-14)
      NullNormal(*body);
    Scale(g, 1.0 / length);
    for (int k = 0; k < face.nodes; ++k) {
      const Node& node = *e->GiveNode(k + 1);
      ReaVec& n = NodeNormal(v.normals, node, v.domainNumber, *body, v.domainName);
      const int local = node.number[v.domainNumber];
      double sum[3] = {n[1], n[2], n[3]};
      const double norm = Length(sum);
      if (norm >= 1e-14) {
        const double f[3] = {sum[0] / norm, sum[1] / norm, sum[2] / norm};
        double s[3] = {face.x[k][0] - face.centre[0], face.x[k][1] - face.centre[1], face.x[k][2] - face.centre[2]};
        if (const double ls = Length(s); ls > 0.0)
          Scale(s, 1.0 / ls);
        const double fg[3] = {f[0] + g[0], f[1] + g[1], f[2] + g[2]};
        const double q = Dot3(f, g);
        if (Dot3(s, fg) > -1e-14) {
          const double sign = q >= sharp ? 1.0 : -1.0;
          for (int c = 0; c < 3; ++c)
            sum[c] += sign * g[c];
          if (q < sharp)
            v.corners.Set(local);
          else if (IsWallCorner(*body, q))
            HoldAtRest(v, local);
        } else if (q >= lineFix || !lineFixGiven) {
          for (int c = 0; c < 3; ++c)
            sum[c] += g[c];
        } else {
          HoldAtRest(v, local);
        }
      } else {
        for (int c = 0; c < 3; ++c)
          sum[c] = g[c];
      }
      if (Length(sum) < 1e-14) {
        WrongNormal(node);
        for (int c = 0; c < 3; ++c)
          sum[c] = g[c];
      }
      for (std::uint32_t c = 1; c <= 3; ++c)
        n[c] = sum[c - 1];
    }
  });
}

void CalcNormals3D(const NormalsView& v)
{
  VisitBodyFaces(v.bodies, [&](const BodyMesh* body, const Elem* e, const FaceGeometry& face) {
    const double sharp = body->GiveSharpAngleCos();
    const double lineFix = body->GiveLineFixAngleCos();
    const int lineFixGiven = body->GiveLineFixGiven();
    double s2[3], s3[3], d[3];
    for (int c = 0; c < 3; ++c) {
      s2[c] = face.x[1][c] - face.x[0][c];
      s3[c] = face.x[2][c] - face.x[0][c];
    }
    Cross(s2, s3, d);
    const double length = Length(d);
    if (length < 1e-14)
      NullNormal(*body);
    const double ne[3] = {d[0] / length, d[1] / length, d[2] / length};
    for (int k = 0; k < face.nodes; ++k) {
      const Node& node = *e->GiveNode(k + 1);
      ReaVec& n = NodeNormal(v.normals, node, v.domainNumber, *body, v.domainName);
      const int local = node.number[v.domainNumber];
      double sum[3] = {n[1], n[2], n[3]};
      double p[3] = {d[0], d[1], d[2]};
      const double norm = Length(sum);
      if (norm > 1e-14) {
        const double f[3] = {sum[0] / norm, sum[1] / norm, sum[2] / norm};
        double s[3] = {face.x[k][0] - face.centre[0], face.x[k][1] - face.centre[1], face.x[k][2] - face.centre[2]};
        double a[3];
        Cross(f, ne, a);
        if (const double la = Length(a); la > 1e-14)
          Scale(a, 1.0 / la);
        const double along = Dot3(s, a);
        for (int c = 0; c < 3; ++c)
          s[c] -= along * a[c];
        const double fn[3] = {f[0] + ne[0], f[1] + ne[1], f[2] + ne[2]};
        const double m = Dot3(f, ne);
        if (Dot3(s, fn) > -1e-14) {
          if (m == -1.0 && sharp == -1.0) {
            Scale(p, 0.0);
          } else if (m < sharp) {
            Scale(p, -1.0);
            v.corners.Set(local);
          } else if (body->GivesWallValues() && !v.corners.Test(local) && MeetsThirdFace(v, local, ne)) {
            HoldAtRest(v, local);
          } else if (IsWallCorner(*body, m) && !v.corners.Test(local)) {
            FollowEdge(v, local, f, d);
          }
        } else if (m < lineFix && !v.corners.Test(local) && lineFixGiven) {
          FollowEdge(v, local, f, d);
        }
      }
      for (int c = 0; c < 3; ++c)
        sum[c] += p[c];
      if (Length(sum) < 1e-14) {
        WrongNormal(node);
        for (int c = 0; c < 3; ++c)
          sum[c] = ne[c];
      }
      const double unit = Length(sum);
      for (std::uint32_t c = 1; c <= 3; ++c)
        n[c] = sum[c - 1] / unit;
    }
  });
}

void FluidDomain::ClearBodyNormals()
{
  fluvane::ClearBodyNormals(NormalsOf(*this));
}

void FluidDomain::CalcNormals2D()
{
  fluvane::CalcNormals2D(NormalsOf(*this));
}

void FluidDomain::CalcNormals3D()
{
  fluvane::CalcNormals3D(NormalsOf(*this));
}

}  // namespace fluvane
