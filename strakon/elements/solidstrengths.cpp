/*
 * Recovers solid stresses from nodal displacements as D (B u - e0), with e0 the initial strains of
 * the element's static loads. For each element the routines fetch D, clear the element's slot in
 * strengths, add the share of node after node and last subtract D e0. Slots follow the element
 * number, not the order of the loop, so strengths must reach up to the highest number. The load
 * factors are set on the way from the project's current case, which must be chosen before the
 * call.
 */
#include "strakon/elements/solidstrengths.h"

#include <algorithm>
#include <vector>

#include "strakon/base/matriu.h"
#include "strakon/elements/assambler.h"
#include "strakon/elements/elemgeometry.h"
#include "strakon/elements/gauss.h"
#include "strakon/elements/jacobian.h"
#include "strakon/elements/solidstiffness.h"
#include "strakon/elements/temperatureloads.h"
#include "strakon/model/elem.h"
#include "strakon/model/loadtype.h"
#include "strakon/model/material.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"
#include "strakon/model/project.h"

namespace strakon {

namespace {

// The initial strains of the element's static loads, each at its factor
// in the current case; false when none has any.
bool GiveInitialStrains(Project& p, const Elem& e, std::vector<ReaVec>& strains)
{
  // The caller reuses these vectors for the next element, and the loads add to them, so they start
  // from zero.
  for (ReaVec& s : strains)
    s = 0.0;
  bool any = false;
  for (LoadType* l = p.StaticLoads.Get(e.Number); l; l = l->Next) {
    // The factor is stored in the load itself because the strain routines read it from there; it
    // must be set before they run.
    l->Factor = p.CombinedLoadCases.GiveFactor(p.CurrentCase, l->GiveName());
    const TemperatureLT* t = l->GiveTemperature();
    // The call stands before "|| any" so that it still runs once an earlier load has given
    // strains.
    any = (t ? AddTemperatureInitialStrains(*t, e, strains) : l->GiveInitialDeformation(e, strains)) != 0 || any;
  }
  return any;
}

// s(o..o+5) -= D e0.
void SubtractInitial(ReaVec& s, int32_t o, const Matriu& D, const ReaVec& e0)
{
  for (int32_t i = 1; i <= 6; ++i) {
    double sum = 0.0;
    for (int32_t k = 1; k <= 6; ++k)
      sum += D(i, k) * e0[k - 1];
    s[o + i - 1] -= sum;
  }
}

}  // namespace

void CalcStrengthsSolids(Project& project, int meshIndex, const Assambler& assambler, const ReaVec& displacements,
                         ReaVec& strengths)
{
  const Mesh& mesh = *project.Meshes[meshIndex];
  const int32_t n = mesh.Nnode;
  const int32_t m = mesh.ElemType == Tetrahedra ? 4 : mesh.NumGauss;
  // The B blocks hold only their nonzero entries: the blocks start at zero.
  Matriu zero(6, 3);
  zero = 0.0;
  // Node a at point g has its block at (a - 1) * m + g - 1; with m = 8, node 2 at point 3 is block
  // 10. The start g - 1 and stride m passed to CalcBSolidPoint produce this layout.
  std::vector<Matriu> B(static_cast<std::size_t>(n * m), zero);
  std::vector<ReaVec> strains(static_cast<std::size_t>(m), ReaVec(6));
  Matriu D(6, 6);
  ReaVec u(assambler.GiveNodeWidth()), w(6);
  ElemList& elems = mesh.GiveElems();
  const int32_t lowest = elems.Lowest();
  int32_t cursor = 0;
  while (const Elem* e = elems.Next(cursor)) {
    GiveExistingMaterial(*e, project.Materials).GiveAnySolidProps(e->Number, D);
    for (int32_t g = 1; g <= m; ++g) {
      double xi, eta, zeta, detJ;
      // The weight is dropped, since stresses are evaluated at the points and not integrated.
      GiveGaussPoint(*e, m, g, xi, eta, zeta);
      CalcBSolidPoint(*e, xi, eta, zeta, &B[static_cast<std::size_t>(g - 1)], m, detJ);
    }
    const bool initial = GiveInitialStrains(project, *e, strains);
    // With lowest = 11 and m = 8, element 13 starts at (13 - 11) * 6 * 8 = 96.
    const int32_t o = (e->Number - lowest) * SolidValues * m;
    std::fill_n(strengths.Data() + o, SolidValues * m, 0.0);
    for (int32_t a = 1; a <= n; ++a) {
      assambler.GiveNodeValues(*e->Nodes[a - 1], u, displacements, e);
      for (int32_t g = 1; g <= m; ++g)
        AddDBu(strengths, o + (g - 1) * SolidValues, D, B[static_cast<std::size_t>((a - 1) * m + g - 1)], u, w);
    }
    if (initial) {
      for (int32_t g = 1; g <= m; ++g)
        SubtractInitial(strengths, o + (g - 1) * SolidValues, D, strains[static_cast<std::size_t>(g - 1)]);
    }
  }
}

void CalcStrengthsTetras4(Project& project, int meshIndex, const Assambler& assambler, const ReaVec& displacements,
                          ReaVec& strengths)
{
  const Mesh& mesh = *project.Meshes[meshIndex];
  // One vector means one stress point: the temperature strains take their point count from the
  // size of this list.
  std::vector<ReaVec> strains(1, ReaVec(6));
  Matriu D(6, 6), B(6, 3);
  ReaVec u(assambler.GiveNodeWidth()), w(6);
  ElemList& elems = mesh.GiveElems();
  const int32_t lowest = elems.Lowest();
  int32_t cursor = 0;
  while (const Elem* e = elems.Next(cursor)) {
    GiveExistingMaterial(*e, project.Materials).GiveAnySolidProps(e->Number, D);
    double b[4], c[4], d[4];
    const double sixV = CalcTetra4Coefficients(*e, b, c, d);
    const bool initial = GiveInitialStrains(project, *e, strains);
    const int32_t o = (e->Number - lowest) * SolidValues;
    std::fill_n(strengths.Data() + o, SolidValues, 0.0);
    for (int32_t a = 1; a <= 4; ++a) {
      CalcBTetra4Node(a, b, c, d, sixV, B);
      assambler.GiveNodeValues(*e->Nodes[a - 1], u, displacements, e);
      AddDBu(strengths, o, D, B, u, w);
    }
    if (initial)
      SubtractInitial(strengths, o, D, strains[0]);
  }
}

}  // namespace strakon
