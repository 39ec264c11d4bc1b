/*
 * Computes the section forces of shell elements from nodal displacements and turns them into
 * principal values with direction angles. CalcStrengthsShells gathers its input serially, sums the
 * contributions of the nodes at the Gauss points and, as MainStresses asks, hands each finished
 * element to CalcMainShellStrengths; CalcMainStrengthsShells runs that last step alone on stored
 * strengths. A point holds membrane forces at offsets 0 to 2, moments at 3 to 5 and shear at 6 and
 * 7; an element's slot follows from its number less the mesh's lowest. Principal values come last
 * because they may overwrite the components they are formed from.
 */
#include "strakon/elements/shellstrengths.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "ground/base/threads.h"
#include "strakon/elements/assambler.h"
#include "strakon/elements/elemgeometry.h"
#include "strakon/elements/jacobian.h"
#include "strakon/elements/shelldirectors.h"
#include "strakon/elements/shellkernel.h"
#include "strakon/model/elem.h"
#include "strakon/model/eulerangles.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"
#include "strakon/model/project.h"

namespace strakon {

namespace {

// An absolute bound, not scaled by the size of the forces compared with it.
constexpr double Tiny = 1e-15;
// Degrees of a shell node.
constexpr int32_t NodeDegrees = 6;
// Elements a task of the strengths.
constexpr int32_t StrengthBlock = 512;

// DKT shear forces from the moments at the three side midpoints: the
// derivatives of the moments interpolated linearly through them.
void DktShear(const ShellKernel& k, ReaVec& s, int32_t o)
{
  const ReaVec3* p = k.local;
  // Point g of the strengths must lie on side g, in the order 1-2, 2-3, 3-1, for the moments to
  // match these midpoints.
  const double mid[3][2] = {{0.5 * (p[0][0] + p[1][0]), 0.5 * (p[0][1] + p[1][1])},
                            {0.5 * (p[1][0] + p[2][0]), 0.5 * (p[1][1] + p[2][1])},
                            {0.5 * (p[2][0] + p[0][0]), 0.5 * (p[2][1] + p[0][1])}};
  // Twice the signed area of the midpoint triangle; b and c below carry the same orientation, so
  // its sign cancels in the quotient.
  const double twice =
      (mid[1][0] - mid[0][0]) * (mid[2][1] - mid[0][1]) - (mid[2][0] - mid[0][0]) * (mid[1][1] - mid[0][1]);
  double qx = 0.0, qy = 0.0;
  for (int k3 = 0; k3 < 3; ++k3) {
    const int j = (k3 + 1) % 3, l = (k3 + 2) % 3;
    const double b = mid[j][1] - mid[l][1], c = mid[l][0] - mid[j][0];
    const double* v = &s[o + k3 * ShellValues];
    // qx = dMx/dx + dMxy/dy and qy = dMy/dy + dMxy/dx. For corners (0,0), (1,0), (0,1) and Mx = x
    // the midpoint moments are 0.5, 0.5, 0, the sum is 0.25, twice is 0.25 and qx is 1.
    qx += v[3] * b + v[5] * c;
    qy += v[4] * c + v[5] * b;
  }
  // Linear moments have constant derivatives, so the three points share one shear force.
  for (int g = 0; g < 3; ++g) {
    s[o + g * ShellValues + 6] = qx / twice;
    s[o + g * ShellValues + 7] = qy / twice;
  }
}

// s[o..] += D e for a strain e of D's size.
void AddDStrain(ReaVec& s, int32_t o, const Matriu& D, const double* e)
{
  for (int32_t r = 1; r <= D.Rows(); ++r) {
    double sum = 0.0;
    for (int32_t c = 1; c <= D.Cols(); ++c)
      sum += D(r, c) * e[c - 1];
    s[o + r - 1] += sum;
  }
}

// The strengths at every point of the bubble that the centre's share f of
// an 8-noded element's loads sets (ShellKernel::CondenseCentre).
void AddCentreLoadStrengths(const ShellKernel& k, const double* f, ReaVec& s, int32_t o)
{
  if (std::none_of(f, f + 6, [](double v) { return v != 0.0; }))
    return;
  double e[ShellValues];
  for (int32_t g = 1; g <= k.points; ++g) {
    k.CentreLoadStrains(f, g, e);
    const int32_t p = o + (g - 1) * ShellValues;
    AddDStrain(s, p, k.Dm, e);
    AddDStrain(s, p + 3, k.Db, e + 3);
    AddDStrain(s, p + 6, k.Ds, e + 6);
    // Coupling crosses the parts: curvatures add to the membrane forces and membrane strains to
    // the moments.
    if (k.coupled) {
      AddDStrain(s, p, k.Dc, e + 3);
      AddDStrain(s, p + 3, k.Dc, e);
    }
  }
}

}  // namespace

// Mohr's circle, with s1 >= s2 and theta the angle from local x to the direction of s1. For sx =
// 3, sy = 0, txy = 2: m = 1.5, R = 2.5, s1 = 4, s2 = -1 and theta = atan(1/2), about 26.6 degrees.
void CalcPrincipal(double sx, double sy, double txy, double& s1, double& s2, double& theta)
{
  const double m = 0.5 * (sx + sy);
  const double R = std::sqrt(0.25 * (sx - sy) * (sx - sy) + txy * txy);
  s1 = m + R;
  s2 = m - R;
  // Without shear the quotient would divide by zero; the larger normal value then gives the axis,
  // and equal values take 90 degrees.
  if (std::fabs(txy) > Tiny)
    theta = std::atan((s1 - sx) / txy);
  else
    theta = sx > sy ? 0.0 : 0.5 * std::numbers::pi;
}

// Turns the in-plane angle into Euler angles of the triad d, n x d, n, where the columns of T are
// the local axes in global components and d lies at theta from the first.
void CalcMainDirectionAngles(const Matriu& T, double theta, double angles[3])
{
  const double c = std::cos(theta), s = std::sin(theta);
  const ReaVec3 d(T(1, 1) * c + T(1, 2) * s, T(2, 1) * c + T(2, 2) * s, T(3, 1) * c + T(3, 2) * s);
  const ReaVec3 n(T(1, 3), T(2, 3), T(3, 3));
  VectorsToEulerAngles(d, VectorProd(n, d), n, angles);
}

void CalcMainShellStrengths(ReaVec& values, int32_t offset, int32_t points, ReaVec& angles, int32_t angleOffset,
                            const Matriu& T, ReaVec* out)
{
  // Without out the local components are replaced, so a second pass over the same values would
  // find zero shear terms and lose the directions.
  ReaVec& target = out ? *out : values;
  for (int32_t g = 0; g < points; ++g) {
    const int32_t o = offset + g * ShellValues;
    double* a = &angles[angleOffset + g * ShellAngles];
    double n1, n2, theta, m1, m2, thetaB;
    CalcPrincipal(values[o], values[o + 1], values[o + 2], n1, n2, theta);
    CalcMainDirectionAngles(T, theta, a);
    CalcPrincipal(values[o + 3], values[o + 4], values[o + 5], m1, m2, thetaB);
    CalcMainDirectionAngles(T, thetaB, a + 3);
    // The shear forces are turned into the principal axes of the moments, not those of the
    // membrane forces; at thetaB = 90 degrees they become (qy, -qx).
    const double qx = values[o + 6], qy = values[o + 7];
    const double c = std::cos(thetaB), s = std::sin(thetaB);
    const double result[ShellValues] = {n1, n2, 0.0, m1, m2, 0.0, c * qx + s * qy, c * qy - s * qx};
    for (int32_t i = 0; i < ShellValues; ++i)
      target[o + i] = result[i];
  }
}

void CalcStrengthsShells(Project& project, int meshIndex, const Assambler& assambler, const ReaVec& displacements,
                         ReaVec& strengths, ReaVec& mainStrengths, ReaVec& mainAngles,
                         const CentreLoadSource& centreLoad)
{
  const Mesh& mesh = *project.Meshes[meshIndex];
  // Form overwrites the kernel's state, so each task builds its own instead of sharing one.
  const auto newKernel = [&] {
    return ShellKernel(project.ProblemType, mesh.Nnode, mesh.NumGauss, mesh.ElemType == Triangle && mesh.Nnode == 3);
  };
  const int32_t nnode = newKernel().nnode;
  const ShellDirectors directors(project, meshIndex, assambler);
  ElemList& elems = mesh.GiveElems();
  // Gaps in the element numbering leave unused slots, and the result vectors must already reach
  // the highest number.
  const int32_t lowest = elems.Lowest();
  // The lookups (materials, node equations) run here; the elements then
  // write their own slots only, in blocks as tasks.
  std::vector<const Elem*> list;
  std::vector<const Material*> materials;
  std::vector<double> nodal, centre;
  const bool condensed = centreLoad && newKernel().Condensed();
  ReaVec u(assambler.GiveNodeWidth());
  int32_t cursor = 0;
  while (const Elem* e = elems.Next(cursor)) {
    list.push_back(e);
    materials.push_back(&GiveExistingMaterial(*e, project.Materials));
    if (condensed) {
      // Zeros stand wherever the source writes nothing; the address is taken after the resize,
      // which may move the storage.
      centre.resize(centre.size() + 6, 0.0);
      centreLoad(*e, &centre[centre.size() - 6]);
    }
    for (int32_t a = 0; a < nnode; ++a) {
      assambler.GiveNodeValues(*e->Nodes[a], u, displacements, e);
      // Nodes with fewer than six degrees are padded with zeros, so the stride stays fixed for the
      // tasks.
      for (int32_t k = 0; k < NodeDegrees; ++k)
        nodal.push_back(k < u.Length() ? u[k] : 0.0);
    }
  }
  const int32_t count = static_cast<int32_t>(list.size());
  // Rounds up: 1300 elements give 3 blocks, the last with 276.
  const int32_t blocks = (count + StrengthBlock - 1) / StrengthBlock;
  fluvane::ForTasks(blocks, blocks > 1, [&](int block) {
    ShellKernel kernel = newKernel();
    const int32_t points = kernel.points;
    const int32_t slot = ShellValues * points;
    ReaVec ua(NodeDegrees), w(3);
    for (int32_t q = block * StrengthBlock; q < std::min(count, (block + 1) * StrengthBlock); ++q) {
      const Elem* e = list[q];
      kernel.Form(*e, *materials[q], directors.Of(*e));
      const int32_t o = (e->Number - lowest) * slot;
      // The contributions below are added, so values of an earlier run must be cleared first.
      std::fill_n(strengths.Data() + o, slot, 0.0);
      for (int32_t a = 1; a <= nnode; ++a) {
        const double* values = &nodal[(static_cast<std::size_t>(q) * nnode + a - 1) * NodeDegrees];
        std::copy_n(values, NodeDegrees, ua.Data());
        for (int32_t g = 1; g <= points; ++g) {
          const int32_t p = o + (g - 1) * ShellValues;
          // N = Dm eps + Dc kappa, M = Dc eps + Db kappa, Q = Ds gamma.
          AddDBu(strengths, p, kernel.Dm, kernel.Bm(a, g), ua, w);
          AddDBu(strengths, p + 3, kernel.Db, kernel.Bb(a, g), ua, w);
          if (kernel.coupled) {
            AddDBu(strengths, p, kernel.Dc, kernel.Bb(a, g), ua, w);
            AddDBu(strengths, p + 3, kernel.Dc, kernel.Bm(a, g), ua, w);
          }
          if (!kernel.dkt)
            AddDBu(strengths, p + 6, kernel.Ds, kernel.Bs(a, g), ua, w);
        }
      }
      if (condensed)
        AddCentreLoadStrengths(kernel, &centre[static_cast<std::size_t>(q) * 6], strengths, o);
      // Needs the complete moments of all three points, so it follows the loop over the nodes.
      if (kernel.dkt)
        DktShear(kernel, strengths, o);
      // At 2 the local components stay in strengths and the principal ones go to mainStrengths; at
      // 1 they replace them in place.
      if (project.MainStresses >= 1)
        CalcMainShellStrengths(strengths, o, points, mainAngles, (e->Number - lowest) * ShellAngles * points, kernel.T,
                               project.MainStresses == 2 ? &mainStrengths : nullptr);
    }
  });
}

// Expects strengths still in local axes; the transformation is rebuilt per element, as no kernel
// is formed here.
void CalcMainStrengthsShells(Project& project, int meshIndex, ReaVec& strengths, ReaVec& mainStrengths,
                             ReaVec& mainAngles)
{
  if (project.MainStresses < 1)
    return;
  const Mesh& mesh = *project.Meshes[meshIndex];
  const int32_t points = mesh.NumGauss;
  ElemList& elems = mesh.GiveElems();
  const int32_t lowest = elems.Lowest();
  Matriu T(3, 3), M(6, 6);
  int32_t cursor = 0;
  while (const Elem* e = elems.Next(cursor)) {
    CalcTransfMatrixShell(*e, T, M, &GiveExistingMaterial(*e, project.Materials));
    CalcMainShellStrengths(strengths, (e->Number - lowest) * ShellValues * points, points, mainAngles,
                           (e->Number - lowest) * ShellAngles * points, T,
                           project.MainStresses == 2 ? &mainStrengths : nullptr);
  }
}

// Components are interpolated first and principal values taken afterwards, since these do not vary
// linearly. first selects the three components, such as membrane forces or moments.
void CalcNodalMainStrengthsShell(const ReaVec& strengths, int32_t first, const Matriu& T, double values[3][3],
                                 double angles[3][3])
{
  // Corner values from the midpoint values (the inverse of the rows
  // (0.5, 0.5, 0), (0, 0.5, 0.5), (0.5, 0, 0.5)), then the interior points.
  double inner[3][3];
  for (int c = 0; c < 3; ++c) {
    const double g1 = strengths[first + c], g2 = strengths[first + ShellValues + c],
                 g3 = strengths[first + 2 * ShellValues + c];
    const double corner[3] = {g1 - g2 + g3, g1 + g2 - g3, -g1 + g2 + g3};
    // Point p has area coordinate 0.6 at corner p and 0.2 at the others. Midpoint values 1, 2, 3
    // give corners 2, 0, 4 and interior values 2, 1.2, 2.8.
    for (int p = 0; p < 3; ++p)
      inner[p][c] = 0.2 * (corner[0] + corner[1] + corner[2]) + 0.4 * corner[p];
  }
  for (int p = 0; p < 3; ++p) {
    double s1, s2, theta;
    CalcPrincipal(inner[p][0], inner[p][1], inner[p][2], s1, s2, theta);
    values[p][0] = s1;
    values[p][1] = s2;
    values[p][2] = 0.0;
    CalcMainDirectionAngles(T, theta, angles[p]);
  }
}

}  // namespace strakon
