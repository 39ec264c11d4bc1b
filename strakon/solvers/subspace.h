#pragma once

#include <cstdint>
#include <cstdio>

#include "strakon/base/reavec.h"
#include "strakon/solvers/linearsolver.h"

namespace strakon {

// Up to this many equations natural modes are found densely by the
// generalised Jacobi method, above it by subspace iteration.
inline constexpr int32_t DenseEigenLimit = 100;

// The eigen problem of a model without any mass.
inline constexpr char NoMassMessage[] =
    "error: the model has no mass, so it has no natural modes: give the materials a Weight, or add "
    "nodal_point_mass or element_mass";

// Frequencies found + 1 .. requested (1-based) set to 0 with a warning,
// when fewer modes than requested could be found.
void SetModesLeftOut(ReaVec& frequencies, int32_t found, int32_t requested);

// What the subspace iteration needs of a stiffness matrix with LDLt
// factors; degrees are 1-based in the given numbering.
class SubspaceStiffness {
 public:
  virtual ~SubspaceStiffness() = default;
  virtual int32_t Equations() const = 0;
  // Not marked prescribed.
  virtual bool Free(int32_t d) const = 0;
  // The stored diagonal of degree d: K(d, d), or its pivot once factorised.
  virtual double StoredDiagonal(int32_t d) const = 0;
  virtual bool Factorised() const = 0;
  // 0 on success, else the degree whose pivot failed.
  virtual int Factorise(std::FILE* info) = 0;
  // x = K^-1 x for m vectors held degree by degree (entry v of degree d at
  // x[(d-1) m + v]), with the factors.
  virtual void SolveBlock(double* x, int32_t m) const = 0;
};

// The lowest p natural modes by subspace iteration (Bathe & Wilson 1972)
// with q = min(2p, p + 8) vectors, every pass solving and multiplying the
// q vectors as one block.
void EigenSubspace(SubspaceStiffness& k, LinearSolver* mass, const ReaVec& lumped, ReaVec& frequencies, ReaVec* modes,
                   int32_t p, std::FILE* info);

}  // namespace strakon
