/*
 * Writes one case's results for a mesh of tetrahedra or hexahedra: nodal displacements first, then
 * a stress block and a Von Mises block. The smoothing setting decides whether stresses are read
 * from the nodal array and written per node, or read from the element array and written per Gauss
 * point. Values are stored in solver units and scaled only as they are written.
 */
#include <cmath>
#include <string>

#include "postfile/postinterface.h"
#include "strakon/analysis/analysis.h"
#include "strakon/analysis/detailedresults.h"
#include "strakon/elements/solidstrengths.h"
#include "strakon/model/elem.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"

namespace strakon {

namespace {

// Stored sx, sy, sz, txy, txz, tyz written as Sx, Sy, Sz, Txy, Tyz, Txz.
void WrittenOrder(const double* s, double f, double out[6])
{
  // Entries are source indices: out[4] takes s[5] and out[5] takes s[4].
  const int order[6] = {0, 1, 2, 3, 5, 4};
  for (int i = 0; i < 6; ++i)
    out[i] = s[order[i]] * f;
}

// The three shears enter alike, so the stored order serves without going through WrittenOrder.
double VonMises(const double* s)
{
  return std::sqrt(0.5 * ((s[0] - s[1]) * (s[0] - s[1]) + (s[1] - s[2]) * (s[1] - s[2]) +
                          (s[2] - s[0]) * (s[2] - s[0]) + 6.0 * (s[3] * s[3] + s[4] * s[4] + s[5] * s[5])));
}

}  // namespace

// The stresses at the Gauss points without smoothing, else at the nodes.
void Analysis::WriteSolidResults(int meshIndex, const std::string& analysis, int points)
{
  Project& p = project;
  const Mesh& mesh = *p.Meshes[meshIndex];
  const Units& u = p.units;
  const bool tetras = mesh.ElemType == Tetrahedra;
  const char* set = tetras ? "Tetras" : "Hexas";
  const bool smoothed = p.Smoothing != 0;
  // The Gauss point set is declared ahead of the stress blocks that refer to it by name; nodal
  // output needs none.
  if (!smoothed) {
    postfile::PostBeginGaussPoints(set, tetras ? postfile::kPostTetrahedra : postfile::kPostHexahedra, nullptr, points,
                                   0, 1);
    postfile::PostEndGaussPoints();
    if (DetailedResults)
      DetailedResults->EnterGaussName(set, points, 0, mesh.ElemType, false);
  }
  // Nodes added by the 6-node conversion are not written; split nodes are.
  const auto written = [&](const Node& node) { return node.Number <= p.NumInputNodes || node.Number > p.NumNodes; };

  const double m = u.GiveResUnitsFactor("m");
  BeginVistrelResult("Displacements", ResultTime, u.GiveUnitsNames("m"), analysis, 2, 1, "X\nY\nZ", nullptr, nullptr);
  NodeList& nodes = p.Meshes[0]->GiveNodes();
  double d[6];
  int32_t cursor = 0;
  // Skips with continue, not break, because written numbers can resume: with NumInputNodes 8 and
  // NumNodes 20, nodes 9 to 20 are left out and 21 onwards are written.
  while (const Node* node = nodes.Next(cursor)) {
    if (!written(*node))
      continue;
    GiveNodeValues(*node, d, p.CaseDisplacements[p.CurrentCase], nullptr);
    WriteVector(node->Number, d[0] * m, d[1] * m, d[2] * m);
  }
  EndVistrelResult();

  const ReaVec& S = ElementStrengths[p.CurrentCase][meshIndex];
  const ReaVec& nodal = SolidNodalStresses[p.CurrentCase];
  const int32_t lowest = mesh.GiveElems().Lowest();
  const double f = u.GiveResUnitsFactor("Pa");
  for (const bool mises : {false, true}) {
    const auto write = [&](int32_t id, const double* s) {
      if (mises) {
        // Von Mises is linear in a common scale of the stresses, so the unit factor can be applied
        // to the result.
        WriteScalar(id, VonMises(s) * f);
        return;
      }
      double out[6];
      WrittenOrder(s, f, out);
      Write6Components(id, out);
    };
    BeginVistrelResult(mises ? "Von_Misses" : "Stresses", ResultTime, u.GiveUnitsNames("Pa"), analysis, mises ? 1 : 3,
                       smoothed ? 1 : 2, mises ? "Von_Misses" : "Sx\nSy\nSz\nTxy\nTyz\nTxz", smoothed ? nullptr : set,
                       nullptr);
    if (smoothed) {
      // The displacement loop left the cursor at the end of the list, and each pass needs a full
      // walk.
      cursor = 0;
      while (const Node* node = nodes.Next(cursor)) {
        if (written(*node))
          write(node->Number, &nodal[(node->Number - 1) * SolidValues]);
      }
    } else {
      ForEachElem(mesh, [&](const Elem& e) {
        // Tuples run by element, then by point: with lowest 11 and 4 points, element 12 at g = 2
        // reads tuple 6.
        for (int g = 0; g < points; ++g)
          write(e.Number, &S[((e.Number - lowest) * points + g) * SolidValues]);
      });
    }
    EndVistrelResult();
  }
}

}  // namespace strakon
