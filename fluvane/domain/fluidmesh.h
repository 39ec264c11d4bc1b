#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "fluvane/base/plex.h"
#include "fluvane/base/reavec.h"
#include "fluvane/mesh/mesh.h"

namespace fluvane {

class FluidDomain;
class Input;
class Matrix;

// An element set of a fluid domain: its name, the numbering of its domain,
// its bounding box and its share of its nodes' volumes (nodalValues, in the
// order of the set's node container).
class FluidMesh : public Mesh {
 public:
  // The set of the input's current card. With read set the set's name and
  // blocks are read; the owner reads its element list afterwards.
  FluidMesh(FluidDomain* domain, int number, Input& input, int defaultType, int defaultNnode, int numberingIndex,
            int read);

  void Initialise() override;
  // also: KeepNodalVolumes
  void GatherNodalValues(const ReaVec& field) override;
  std::string GiveName() const override;
  int IsKindOf(const std::string& name) const override;

  virtual std::ostream& Print(std::ostream& stream) const;
  virtual int GiveNumberingIndex() const { return numberingIndex_; }
  virtual std::string ClassName() const { return "FluidMesh"; }

  FluidDomain* GiveDomain() const { return domain_; }
  const ReaVec& GiveNodalValues() const { return nodalValues_; }
  const ReaVec& GiveMaxCorner() const { return maxCorner_; }
  const ReaVec& GiveMinCorner() const { return minCorner_; }

 protected:
  std::ostream& PrintAs(std::ostream& stream, const char* title) const;

  FluidDomain* domain_;  // not owned
  std::string name_;
  std::int32_t numberingIndex_;
  ReaVec maxCorner_{3, 0.0};
  ReaVec minCorner_{3, 0.0};
  ReaVec nodalValues_;
};

// An element set of a solid domain.
class SolidMesh : public FluidMesh {
 public:
  SolidMesh(FluidDomain* domain, int number, Input& input, int defaultType, int defaultNnode, int numberingIndex,
            int read);

  std::ostream& Print(std::ostream& stream) const override;
  std::string ClassName() const override { return "SolidMesh"; }

  // Isotropic elastic matrix of the set's analysis type (E = 1e10, nu = 0.3).
  void GiveElasticMatrix(Matrix& d) const;
  // Strain-displacement matrix from the global derivatives g (one row per
  // direction, one column per node); b is sized when empty.
  void GiveStrainMatrix(Matrix& b, const Matrix& g) const;
  int GiveAnalysisType() const { return analysisType_; }

 private:
  std::int32_t analysisType_;
};

// "<base>_<number>", the name of a set without one.
std::string MakeSetName(const std::string& base, int number);

}  // namespace fluvane
