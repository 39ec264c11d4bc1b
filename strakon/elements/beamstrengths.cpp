/*
 * Recovers beam end forces as stiffness times displacement, in each beam's local axes. For each
 * block set that ForEachBeamBlocks hands over, the two nodes' values are fetched through the
 * assembler, turned by the transposed axes and multiplied. The results go straight into that
 * beam's slot of one flat vector.
 */
#include "strakon/elements/beamstrengths.h"

#include "strakon/elements/assambler.h"
#include "strakon/elements/beamstiffness.h"
#include "strakon/elements/elemgeometry.h"
#include "strakon/model/elem.h"
#include "strakon/model/material.h"
#include "strakon/model/mesh.h"
#include "strakon/model/project.h"

namespace strakon {

namespace {

// Tt u for a 6x6 axes matrix.
void ToLocal(const Matriu& T, const double* u, double* local)
{
  for (int32_t i = 1; i <= 6; ++i) {
    double sum = 0.0;
    for (int32_t m = 1; m <= 6; ++m)
      sum += T(m, i) * u[m - 1];
    local[i - 1] = sum;
  }
}

}  // namespace

void CalcBeamEndForces(const Matriu& K11, const Matriu& K12, const Matriu& K22, const Matriu& T, const double* u1,
                       const double* u2, double* f1, double* f2)
{
  double l1[6];
  double l2[6];
  ToLocal(T, u1, l1);
  ToLocal(T, u2, l2);
  for (int32_t i = 1; i <= 6; ++i) {
    double a = 0.0;
    double b = 0.0;
    for (int32_t m = 1; m <= 6; ++m) {
      a += K11(i, m) * l1[m - 1] + K12(i, m) * l2[m - 1];
      // K12 is read with its indices swapped, since the block below the diagonal is the transpose
      // of the one above.
      b += K12(m, i) * l1[m - 1] + K22(i, m) * l2[m - 1];
    }
    f1[i - 1] = a;
    f2[i - 1] = b;
  }
}

void CalcStrengthsBeams(Project& project, int meshIndex, const Assambler& assambler, const ReaVec& displacements,
                        ReaVec& strengths, const ReaVec* endForces)
{
  ElemList& elems = project.Meshes[meshIndex]->GiveElems();
  const int32_t lowest = elems.Lowest();
  const int32_t n = project.DofsPerNode;
  // Gaps in the numbering keep their slots: numbers 5 to 7 with 6 values per node give 3 * 2 * 6 =
  // 36.
  const int32_t size = (elems.Highest() - lowest + 1) * 2 * n;
  if (strengths.Length() != size)
    strengths.Resize(size, 0.0);
  ReaVec u1(n), u2(n);
  ForEachBeamBlocks(project, meshIndex, endForces, [&](const Elem& e, int32_t index, BeamBlocks& b) {
    assambler.GiveNodeValues(*e.Nodes[0], u1, displacements, &e);
    assambler.GiveNodeValues(*e.Nodes[1], u2, displacements, &e);
    // With n = 6, index 2 starts at offset 24 and its second end at 30. Six values are read and
    // written per end whatever n is, so n must be at least 6.
    double* f1 = &strengths[2 * index * n];
    CalcBeamEndForces(b.K11, b.K12, b.K22, b.T, u1.Data(), u2.Data(), f1, f1 + n);
  });
}

}  // namespace strakon
