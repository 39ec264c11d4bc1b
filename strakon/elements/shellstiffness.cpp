// Face-element stiffness: per node pair (a, b) the sum over the Gauss points
// of the element's rule,
//
//   K_ab = sum_g w_g |J| (Bm_a^T Dm Bm_b + Bb_a^T Db Bb_b + Bs_a^T Ds Bs_b),
//
// membrane, bending and transverse shear with the section matrices of the
// material (Dm in its plane-strain form in plane strain), over the global
// degrees of the nodes (ShellKernel: curved MITC shells, DKT plates); an
// unsymmetric laminate adds its coupling B of stretching and bending,
// w_g |J| (Bm_a^T B Bb_b + Bb_a^T B Bm_b).
// Shells in space get a stiffness for the rotation about their director:
// a penalty k sum_i (theta_i . V_i - omega_i)^2 / 2 tying each node's
// drilling rotation to the element's rotation about V_i there (after
// Hughes and Brezzi, 1989), wherever that rotation has an equation: where a
// coplanar group keeps it (constraints in other axes, hinges) the tie holds
// it as at any other node, since a fixed spring on the rotation about a
// facet's normal would also hold the bending rotations of a curved element,
// whose directors are not that normal, and of any node whose other
// rotations are constrained (the symmetry planes of a doubly curved
// shell). Where the group's plane axes take that rotation out, the shared
// director leaves the other two rotations the whole bending, and nothing
// is added (a spring about a facet's normal would hold them); other
// coplanar groups without the penalty take a fixed stiffness.
#include "strakon/elements/shellstiffness.h"

#include "strakon/base/matriu.h"
#include "strakon/base/messages.h"
#include "strakon/elements/assambler.h"
#include "strakon/elements/elemgeometry.h"
#include "strakon/elements/massmatrix.h"
#include "strakon/elements/shellcentres.h"
#include "strakon/elements/shelldirectors.h"
#include "strakon/elements/shellkernel.h"
#include "strakon/model/analysiscodes.h"
#include "strakon/model/elem.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"
#include "strakon/model/project.h"

namespace strakon {

void FillStiffnessShells(Project& project, int meshIndex, Assambler& assambler, LinearSolver& solver,
                         ShellCentres* centres)
{
  const Mesh& mesh = *project.Meshes[meshIndex];
  ShellKernel kernel(project.ProblemType, mesh.Nnode, mesh.NumGauss, mesh.ElemType == Triangle && mesh.Nnode == 3);
  Matriu K(6, 6);
  ElemList& elems = mesh.GiveElems();
  int32_t cursor = 0;
  // Shells in space carry a rotation about their normal; the drilling
  // penalty goes to the nodes where it has an equation and no beam link
  // sets it (a linked node takes it from its link node).
  const bool drills = project.ProblemType == problem::Space3d && assambler.GiveNodeWidth() == 6;
  const ShellDirectors directors(project, meshIndex, assambler);
  bool penalised[9], dropped[9];
  while (const Elem* e = elems.Next(cursor)) {
    kernel.Form(*e, GiveExistingMaterial(*e, project.Materials), directors.Of(*e));
    if (centres && kernel.Condensed())
      centres->Keep(*e, kernel);
    const int32_t n = kernel.nnode;
    for (int32_t i = 0; i < n; ++i) {
      const Node& node = *e->Nodes[i];
      dropped[i] = assambler.DropsDrilling(node) != 0;
      penalised[i] = drills && !dropped[i] && !assambler.GiveLinkNode(node.Number);
    }
    for (int32_t i = 1; i <= n; ++i) {
      for (int32_t j = i; j <= n; ++j) {
        // The block is assembled with the lower-numbered node first.
        const bool swap = e->Nodes[j - 1]->Number < e->Nodes[i - 1]->Number;
        const int32_t a = swap ? j : i, b = swap ? i : j;
        kernel.NodeBlock(a, b, penalised, K);
        const Node& A = *e->Nodes[a - 1];
        const Node& B = *e->Nodes[b - 1];
        // Without the penalty (plates, hinges of a plates problem, a node
        // linked to a beam) a coplanar group whose rotation about the
        // normal has an equation: its fixed drilling value on that rotation.
        if (i == j && !penalised[a - 1] && !dropped[a - 1] && assambler.IsDrillingGrouped(*e, A))
          for (int32_t r = 1; r <= 3; ++r)
            for (int32_t c = 1; c <= 3; ++c)
              K(r + 3, c + 3) += kernel.drilling * kernel.T(r, 3) * kernel.T(c, 3);
        assambler.AddNodeBlock(A, B, e, solver, K);
      }
    }
  }
}

}  // namespace strakon
