#pragma once

#include <cstdint>
#include <vector>

#include "strakon/base/matriu.h"
#include "strakon/base/reavec3.h"

namespace strakon {

class Elem;
class Material;

// Membrane, bending and shear blocks of a DKT element at (xi, eta): Bm and
// Bb 3x15 over (u, v, w, betax, betay) of node 1, 2, 3; sides k = 1, 2, 3
// are (1, 2), (2, 3), (1, 3) with lengths and direction cosines C, S; Jinv
// the 2x2 inverse Jacobian.
void CalcBDkt(int32_t elem, double xi, double eta, Matriu& Bm15, Matriu& Bb15, const double* lengths, const double* C,
              const double* S, const Matriu& Jinv);

// The blocks of node a (1-based) of an isoparametric shell at (xi, eta)
// over the local node points; gives det J (fatal below 1e-15).
void CalcBShellTriangle6(int32_t elem, int32_t a, const ReaVec3* points, double xi, double eta, Matriu& Bm, Matriu& Bb,
                         Matriu& Bs, double& detJ);
void CalcBShellQuad(int32_t elem, int32_t a, const ReaVec3* points, int32_t nnode, double xi, double eta, Matriu& Bm,
                    Matriu& Bb, Matriu& Bs, double& detJ);

// What the stiffness and strength routines of a face element need, formed
// once per element into storage allocated once per mesh: section matrices,
// axes, local node points, and the B blocks (3x5 membrane and bending, 2x5
// shear) of every node at every point with the point weights (det J times
// the rule's weight). The 4-noded quadrilateral's shear blocks are those of
// MITC4 (Bathe and Dvorkin 1985): covariant shear strains tied at the side
// midpoints, free of shear locking and of spurious zero-energy modes.
class ShellKernel {
 public:
  // problemType 2 (plane strain) takes the plane-strain membrane matrix.
  ShellKernel(int32_t problemType, int32_t nnode, int32_t numGauss, int dkt);

  // Forms everything for the element; the material must exist.
  void Form(const Elem& elem, const Material& material);

  const Matriu& Bm(int32_t a, int32_t g) const { return bm_[Index(a, g)]; }
  const Matriu& Bb(int32_t a, int32_t g) const { return bb_[Index(a, g)]; }
  const Matriu& Bs(int32_t a, int32_t g) const { return bs_[Index(a, g)]; }

  // The local 6x6 stiffness block of the element's nodes a and b (1-based):
  // sum_g w_g (Bm_a^T Dm Bm_b + Bb_a^T Db Bb_b + Bs_a^T Ds Bs_b) (DKT: no
  // shear), and the drilling penalty of the nodes penalised[i] (node i + 1;
  // count of them, see AddDrillingPenalty).
  void NodeBlock(int32_t a, int32_t b, const bool* penalised, int32_t count, Matriu& K);

  int32_t nnode, points;
  int dkt;
  Matriu T, M;        // 3x3 axes and 6x6 node transformation
  Matriu Dm, Db, Ds;  // section matrices
  ReaVec3 local[9];   // local node points
  double weight[9];   // det J times the point's weight
  double drilling;    // E det J w of the first point, or E area (DKT)
  // The element's mean in-plane rotation omega = (1/A) int (dv/dx - du/dy)/2 dA
  // = sum_b (spin[b][0] u_b + spin[b][1] v_b) over its nodes b (0-based),
  // and the stiffness k of the drilling penalty k (theta_n - omega)^2 / 2
  // of one node (see AddDrillingPenalty).
  double spin[9][2];
  double drillingPenalty;

 private:
  std::size_t Index(int32_t a, int32_t g) const { return static_cast<std::size_t>((a - 1) * points + (g - 1)); }
  void FormDkt(int32_t number);
  void TieShear4();
  void FormSpin();

  int32_t problemType_;
  std::vector<Matriu> bm_, bb_, bs_;
  Matriu bm15_, bb15_, jinv_, jac_, k5_, w3_, w2_;
};

// Drilling stiffness of flat-facet shells: a penalty that ties the node's
// rotation about the element normal theta_i to the element's in-plane
// rotation omega (Hughes and Brezzi 1989; Kanok-Nukulchai 1979), with omega
// the element mean so that only the element's rigid in-plane rotation
// enters and a flat element keeps exactly six rigid-body modes. Where shells
// fold the rotation about one facet's normal is then held by that facet's
// membrane, so nearly coplanar facets neither decouple their bending
// rotations nor leave a singular rotation. Nodes whose rotation about the
// normal belongs to a coplanar group (no equation, or the group's drilling
// value) are left out of the sum: the exact condensation of their theta_i.
//
// Adds to the local 6x6 block K of the element's nodes a and b (1-based)
// the penalty of the nodes penalised[i] (node i + 1; count of them):
// sum over those nodes i of k (theta_i - omega)^2 / 2.
void AddDrillingPenalty(const ShellKernel& kernel, const bool* penalised, int32_t count, int32_t a, int32_t b,
                        Matriu& K);

// The natural coordinates of the shell points of an element layout.
double GiveShellPoint(int32_t nnode, int32_t numGauss, int32_t g, double& xi, double& eta);

}  // namespace strakon
