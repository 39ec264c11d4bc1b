#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "strakon/base/reavec.h"
#include "strakon/base/reavec3.h"
#include "strakon/base/voidplex.h"
#include "strakon/model/nodeload.h"

namespace strakon {

class Elem;
class Material;
class Project;
class PreassureLT;
class TemperatureLT;

// A load applied to one element. The loads of an element form a chain in
// input order; the chain owns its rest. The numerics that turn a load into
// nodal forces live with the elements and reach the pressure record through
// GivePressure.
class LoadType {
 public:
  LoadType() = default;
  virtual ~LoadType();
  LoadType(const LoadType&) = delete;
  LoadType& operator=(const LoadType&) = delete;

  // Fills the load from the text after the element number on its line.
  virtual void ReadYourLoad(int32_t elemNumber, int32_t problemType, const std::string& line, const Project& project,
                            int32_t elemType, const Material* material) = 0;
  // The pressure record of a pressure or self-weight load, else null.
  virtual const PreassureLT* GivePressure() const { return nullptr; }
  // The temperature record of a temperature load, else null.
  virtual const TemperatureLT* GiveTemperature() const { return nullptr; }
  // Adds the initial strains of the element's points (6 per point, times
  // Factor) and gives 1, or 0 for a load without initial strains.
  virtual int GiveInitialDeformation(const Elem& elem, std::vector<ReaVec>& strains) const;

  const char* GiveName() const { return HasName ? Name.c_str() : nullptr; }

  bool HasName = false;
  std::string Name;
  double Factor = 1.0;
  std::unique_ptr<TimeFunction> Function;  // dynamic loads only
  LoadType* Next = nullptr;                // owned rest of the chain
};

// A distributed load: local, global, projected, face, hydrostatic or
// triangular (see Kind), in result units.
class PreassureLT : public LoadType {
 public:
  enum KindCode : int32_t {
    Local = 0,
    Global = 1,
    GlobalProjected = 2,
    Face = 3,
    Hydrostatic = 4,
    TriangularGlobal = 5,
    TriangularFace = 6
  };

  PreassureLT(int32_t kind, const ReaVec3& gravity) : Kind(kind), Gravity(gravity) {}

  void ReadYourLoad(int32_t elemNumber, int32_t problemType, const std::string& line, const Project& project,
                    int32_t elemType, const Material* material) override;
  const PreassureLT* GivePressure() const override { return this; }

  int32_t Kind;
  ReaVec Values;
  int32_t FaceNumber = -1;  // 0-based face of a solid or edge of a shell; -1: the whole element
  ReaVec3 Gravity;          // gravity direction of the model when the load was made
};

// The element's own weight as a global load.
class SelfWeightLT : public PreassureLT {
 public:
  explicit SelfWeightLT(const ReaVec3& gravity) : PreassureLT(Global, gravity) {}

  void ReadYourLoad(int32_t elemNumber, int32_t problemType, const std::string& line, const Project& project,
                    int32_t elemType, const Material* material) override;
};

// A temperature load: Value1 times Value2 (times Factor) is the thermal
// strain of its element, equal in the three normal directions. A load of
// the flow solver (FromFluvane, its own keyword; a first number 0 is a zero
// strain) takes the nodal strains received over the coupling instead.
class TemperatureLT : public LoadType {
 public:
  explicit TemperatureLT(bool fromFluvane) : FromFluvane(fromFluvane) {}

  void ReadYourLoad(int32_t elemNumber, int32_t problemType, const std::string& line, const Project& project,
                    int32_t elemType, const Material* material) override;
  const TemperatureLT* GiveTemperature() const override { return this; }

  bool FromFluvane;
  double Value1 = 0.0;
  double Value2 = 0.0;
};

// The load of row index (0-based) of the static or dynamic keyword table,
// or null outside it.
std::unique_ptr<LoadType> NewElementLoad(int index, const ReaVec3& gravity);
std::unique_ptr<LoadType> NewDynamicLoad(int index, const ReaVec3& gravity);
// Row of the keyword (any letter case) in the static or dynamic table, or -1.
int ElementLoadIndex(const std::string& keyword);
int DynamicLoadIndex(const std::string& keyword);

// Releases a chain of loads without recursion.
void DeleteLoadChain(LoadType* first);

// Frees the chain of loads an entry of a load list heads.
template <class Load>
struct FreeLoadChain {
  void operator()(Load* first) const { DeleteLoadChain(first); }
};
// The first load of each loaded element (or node), by number; owns the chains.
using ElementLoadList = OwningTypedPlex<LoadType, FreeLoadChain<LoadType>>;
using DynamicNodeLoadList = OwningTypedPlex<DynamicNodeLoad, FreeLoadChain<NodeLoad>>;

}  // namespace strakon
