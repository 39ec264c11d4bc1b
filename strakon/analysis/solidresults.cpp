#include <cmath>
#include <string>

#include "postfile/postinterface.h"
#include "strakon/analysis/analysis.h"
#include "strakon/elements/solidstrengths.h"
#include "strakon/model/elem.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"

namespace strakon {

namespace {

// Stored sx, sy, sz, txy, txz, tyz written as Sx, Sy, Sz, Txy, Tyz, Txz.
void WrittenOrder(const double* s, double f, double out[6])
{
  const int order[6] = {0, 1, 2, 3, 5, 4};
  for (int i = 0; i < 6; ++i)
    out[i] = s[order[i]] * f;
}

double VonMises(const double* s)
{
  return std::sqrt(0.5 * ((s[0] - s[1]) * (s[0] - s[1]) + (s[1] - s[2]) * (s[1] - s[2]) +
                          (s[2] - s[0]) * (s[2] - s[0]) + 6.0 * (s[3] * s[3] + s[4] * s[4] + s[5] * s[5])));
}

}  // namespace

// The stresses at the Gauss points; smoothed nodal stresses come with the
// smoothing, which the set-up refuses for now.
void Analysis::WriteSolidResults(int meshIndex, const std::string& analysis, int points)
{
  Project& p = project;
  const Mesh& mesh = *p.Meshes[meshIndex];
  const Units& u = p.units;
  const bool tetras = mesh.ElemType == Tetrahedra;
  const char* set = tetras ? "Tetras" : "Hexas";
  postfile::PostBeginGaussPoints(set, tetras ? postfile::kPostTetrahedra : postfile::kPostHexahedra, nullptr, points, 0,
                                 1);
  postfile::PostEndGaussPoints();

  const double m = u.GiveResUnitsFactor("m");
  BeginVistrelResult("Displacements", ResultTime, u.GiveUnitsNames("m"), analysis, 2, 1, "X\nY\nZ", nullptr, nullptr);
  VoidPlex& nodes = p.Meshes[0]->GiveNodes();
  double d[6];
  int32_t cursor = 0;
  while (const Node* node = static_cast<const Node*>(nodes.Next(cursor))) {
    if (node->Number > p.NumInputNodes && node->Number <= p.NumNodes)
      continue;
    GiveNodeValues(*node, d, p.CaseDisplacements[p.CurrentCase], nullptr);
    WriteVector(node->Number, d[0] * m, d[1] * m, d[2] * m);
  }
  EndVistrelResult();

  const ReaVec& S = ElementStrengths[p.CurrentCase][meshIndex];
  const int32_t lowest = mesh.GiveElems().Lowest();
  const double f = u.GiveResUnitsFactor("Pa");
  for (const bool mises : {false, true}) {
    BeginVistrelResult(mises ? "Von_Misses" : "Stresses", ResultTime, u.GiveUnitsNames("Pa"), analysis, mises ? 1 : 3,
                       2, mises ? "Von_Misses" : "Sx\nSy\nSz\nTxy\nTyz\nTxz", set, nullptr);
    ForEachElem(mesh, [&](const Elem& e) {
      for (int g = 0; g < points; ++g) {
        const double* s = &S[((e.Number - lowest) * points + g) * SolidValues];
        if (mises) {
          WriteScalar(e.Number, VonMises(s) * f);
          continue;
        }
        double out[6];
        WrittenOrder(s, f, out);
        Write6Components(e.Number, out);
      }
    });
    EndVistrelResult();
  }
}

}  // namespace strakon
