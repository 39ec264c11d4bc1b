#pragma once

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>

#include "fluvane/domain/model/fluidfunction.h"
#include "fluvane/mesh/mesh.h"
#include "ground/base/plex.h"
#include "ground/base/reavec.h"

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

  // vector[the node's domain number] = the function at each node of the
  // set; nothing for a null function.
  virtual void EvaluateFunction(FluidFunction* function, ReaVec& vector);
  // The same with the set's property function of an unknown type.
  virtual void EvaluateProperty(int code, ReaVec& vector);
  virtual std::ostream& Print(std::ostream& stream) const;
  virtual int GiveNumberingIndex() const { return numberingIndex_; }
  virtual std::string ClassName() const { return "FluidMesh"; }

  FluidFuncTbl& GiveProperties() { return properties_; }
  // Coefficient functions of the Phi (species false) or species problems,
  // by index, of one role; null for a role the set does not read (the
  // solid roles F1 and F2xx ... F2zz belong to solid sets).
  enum class Coefficient { F1t, F1c, F2, F3, F4, F5, F1, F2xx, F2xy, F2yy, F2xz, F2yz, F2zz };
  virtual const FluidFunctionList* GiveCoefficients(bool species, Coefficient role) const;

  FluidDomain* GiveDomain() const { return domain_; }
  const ReaVec& GiveNodalValues() const { return nodalValues_; }
  const ReaVec& GiveMaxCorner() const { return maxCorner_; }
  const ReaVec& GiveMinCorner() const { return minCorner_; }

 protected:
  // The words of a property line: each word's function is appended to its
  // container (every word required; three-dimensional words only in 3D).
  struct PropertyWord {
    const char* word;
    FluidFunctionList* functions;
    int magnitude;
    bool threeDimensional;
  };
  // The set's blocks after its card: species and variables property lines
  // (adding the domain's problems up to the line count), then the property
  // functions; first holds the functions that count the lines of a block.
  void ReadBlocks(Input& input, std::initializer_list<PropertyWord> species, const Plex<FluidFunction>& speciesFirst,
                  std::initializer_list<PropertyWord> variables, const Plex<FluidFunction>& variablesFirst);

  FluidDomain* domain_;  // not owned
  std::string name_;
  std::int32_t numberingIndex_;
  ReaVec maxCorner_{3, 0.0};
  ReaVec minCorner_{3, 0.0};
  ReaVec nodalValues_;
  FluidFuncTbl properties_;
  FluidFunctionList phiF1t_{1, "Phi_F1"}, phiF1c_{1, "Phi_F1"}, phiF2_{1, "Phi_F2"}, phiF3_{1, "Phi_F3"},
      phiF4_{1, "Phi_F4"};
  FluidFunctionList spcF1_{1, "Spc_F1"}, spcF2_{1, "Spc_F2"}, spcF3_{1, "Spc_F3"}, spcF4_{1, "Spc_F4"},
      spcF5_{1, "Spc_F5"};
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
  const FluidFunctionList* GiveCoefficients(bool species, Coefficient role) const override;

 private:
  std::int32_t analysisType_;
  FluidFunctionList phiF1_{1, "Phi_F1"}, phiF2xx_{1, "Phi_F2xx"}, phiF2xy_{1, "Phi_F2xy"}, phiF2xz_{1, "Phi_F2xz"},
      phiF2yy_{1, "Phi_F2yy"}, phiF2yz_{1, "Phi_F2yz"}, phiF2zz_{1, "Phi_F2zz"};
  FluidFunctionList spcF1s_{1, "Spc_F1"}, spcF2xx_{1, "Spc_F2xx"}, spcF2xy_{1, "Spc_F2xy"}, spcF2xz_{1, "Spc_F2xz"},
      spcF2yy_{1, "Spc_F2yy"}, spcF2yz_{1, "Spc_F2yz"}, spcF2zz_{1, "Spc_F2zz"};
};

// "<base>_<number>", the name of a set without one.
std::string MakeSetName(const std::string& base, int number);

}  // namespace fluvane
