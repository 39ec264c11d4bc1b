#include "strakon/elements/shellstiffness.h"

#include "strakon/base/matriu.h"
#include "strakon/base/messages.h"
#include "strakon/elements/assambler.h"
#include "strakon/elements/beamstiffness.h"
#include "strakon/elements/elemgeometry.h"
#include "strakon/elements/massmatrix.h"
#include "strakon/elements/jacobian.h"
#include "strakon/elements/shellkernel.h"
#include "strakon/model/elem.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"
#include "strakon/model/project.h"

namespace strakon {

void FillStiffnessShells(Project& project, int meshIndex, Assambler& assambler, LinearSolver& solver)
{
  const Mesh& mesh = *project.Meshes[meshIndex];
  ShellKernel kernel(project.ProblemType, mesh.Nnode, mesh.NumGauss, mesh.ElemType == Triangle && mesh.Nnode == 3);
  Matriu K5(5, 5), K(6, 6), W3(3, 5), W2(2, 5);
  VoidPlex& elems = mesh.GiveElems();
  int32_t cursor = 0;
  while (const Elem* e = static_cast<const Elem*>(elems.Next(cursor))) {
    kernel.Form(*e, GiveExistingMaterial(*e, project.Materials));
    const int32_t n = kernel.nnode;
    for (int32_t i = 1; i <= n; ++i) {
      for (int32_t j = i; j <= n; ++j) {
        // The block is assembled with the lower-numbered node first.
        const bool swap = e->Nodes[j - 1]->Number < e->Nodes[i - 1]->Number;
        const int32_t a = swap ? j : i, b = swap ? i : j;
        K5 = 0.0;
        for (int32_t g = 1; g <= kernel.points; ++g) {
          const double w = kernel.weight[g - 1];
          AddBtDB(K5, kernel.Bm(a, g), kernel.Dm, kernel.Bm(b, g), W3, w);
          AddBtDB(K5, kernel.Bb(a, g), kernel.Db, kernel.Bb(b, g), W3, w);
          if (!kernel.dkt)
            AddBtDB(K5, kernel.Bs(a, g), kernel.Ds, kernel.Bs(b, g), W2, w);
        }
        K = 0.0;
        for (int32_t r = 1; r <= 5; ++r)
          for (int32_t c = 1; c <= 5; ++c)
            K(r, c) = K5(r, c);
        const Node& A = *e->Nodes[a - 1];
        const Node& B = *e->Nodes[b - 1];
        if (i == j && assambler.IsDrillingGrouped(*e, A))
          K(6, 6) = kernel.drilling;
        RotateBeamBlock(kernel.M, K);
        assambler.AddNodeBlock(A, B, e, solver, K);
      }
    }
  }
}

}  // namespace strakon
