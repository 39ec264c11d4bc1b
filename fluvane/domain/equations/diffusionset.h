#pragma once

#include <vector>

#include "fluvane/assembly/diffusion.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/domain/model/setpattern.h"
#include "fluvane/mesh/mesh.h"
#include "ground/linalg/sparsematrix.h"
#include "ground/linalg/sparsematrixstruct.h"

namespace fluvane {

// What the elemental diffusion assembly reads and writes: the element
// positions of the sets in the domain's pattern (built on first use), the
// system matrix on that pattern, a buffer of element entries and the time
// factor. Nothing is owned.
struct DiffusionView {
  SetPatterns& patterns;
  int domainNumber;  // the key of the domain's patterns
  const SparseMatrixStruct& pattern;
  SystemSparseMatrix& system;  // written
  std::vector<double>& slots;  // the elements' entries before they are added
  double invDtTheta;           // 1 / (theta dt)
};

// (c/(theta dt) + r) phi - div(K grad phi) = c/(theta dt) phi_prev + f of
// every element of the set through the kernel, added into the system and
// the terms' right-hand side with the element means of c, r and K.
void AssembleDiffusionElements(const DiffusionView& v, const Mesh& set, DiffusionElement& kernel,
                               const FluidDomain::DiffusionTerms& t);

}  // namespace fluvane
