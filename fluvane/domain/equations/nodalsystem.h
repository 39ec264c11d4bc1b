#pragma once

#include "fluvane/domain/model/fluiddomain.h"
#include "ground/base/bitvec.h"
#include "ground/base/reavec.h"
#include "ground/linalg/sparsematrix.h"

namespace fluvane {

// What a scalar step's nodal system writes and reads: the system matrix
// and right-hand side, the mass matrix with the nodal volumes, the
// Laplacian of each pair of directions (for anisotropic diffusion) and the
// time factor. Rows of the system run 0..n-1 for nodes 1..n. Nothing is
// owned.
struct NodalSystemView {
  SystemSparseMatrix* system;                 // written: A
  ReaVec& rhs;                                // written: b
  const SymmetricSparseMatrix* mass;          // M
  const SymmetricSparseMatrix* laplacian[6];  // L_xx, L_xy, L_yy, L_xz, L_yz, L_zz
  const ReaVec& lumpedMass;                   // M_L
  int components;                             // of the tensor: 3 in 2D, 6 in 3D
  double invDtTheta;                          // 1 / (theta dt)
};
// The domain's view: its system matrix, Work1 as the right-hand side.
NodalSystemView NodalSystemOf(FluidDomain& d);

// A += the anisotropic diffusion of the nodal tensor k (xx, xy, yy, xz, yz,
// zz; the view's components) in flux form: each directional matrix L_ab
// with the mean 0.5 (k_ab,i + k_ab,j) of its two nodes on each pair, the
// cross terms symmetric, so that what leaves a node enters its neighbour;
// a uniform k adds sum_ab k_ab L_ab to the last bit.
void AddTensorDiffusion(const NodalSystemView& v, const ReaVec* const (&k)[6]);

// Row r of A becomes the identity row.
void FixRow(SystemSparseMatrix& system, int r);
// The prescribed nodes of 1..n: row the identity, b the value.
void HoldPrescribedValues(const NodalSystemView& v, const BitVec& prescribed, const ReaVec& values, int n);

}  // namespace fluvane
