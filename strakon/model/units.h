#pragma once

#include <istream>
#include <string>
#include <vector>

namespace strakon {

// One named unit system of a units_names block. A factor is the size of the
// unit in newtons, metres, pascals or kilograms.
struct UnitSystem {
  static constexpr int NameSize = 21;
  char Name[NameSize] = {};
  char ForceName[NameSize] = {};
  char LengthName[NameSize] = {};
  char PressureName[NameSize] = {};
  char MassName[NameSize] = {};
  double ForceFactor = 1.0;
  double LengthFactor = 1.0;
  double PressureFactor = 1.0;
  double MassFactor = 1.0;
};

// The unit systems of the model: the factors of mesh, material-and-load and
// result units, the result unit names and the table of named systems.
class Units {
 public:
  double MeshLengthFactor = 1.0;
  double LoadForceFactor = 1.0;
  double LoadLengthFactor = 1.0;
  double ResForceFactor = 1.0;
  double ResLengthFactor = 1.0;
  double ResPressureFactor = 1.0;
  double ResMassFactor = 1.0;
  std::string ResForceName = "N";
  std::string ResLengthName = "m";
  std::string ResPressureName = "Pa";
  std::string ResMassName = "kg";

  int NumUnitSystems() const { return static_cast<int>(UnitSystems.size()); }
  const std::vector<UnitSystem>& GiveUnitSystems() const { return UnitSystems; }

  // Adds the systems and keeps the table sorted by name (byte order).
  void AddUnitSystems(const UnitSystem* systems, int count);
  // The system of that name (exact); fatal when too long or undefined.
  const UnitSystem& GiveUnits(const std::string& name) const;
  // The system named after a units key anywhere in the line, or null.
  const UnitSystem* GiveUnitsInLine(const std::string& line) const;
  // The first system in table order with that length name; fatal otherwise.
  const UnitSystem& GiveLengthUnit(const std::string& name) const;
  // Name of a result quantity ("N", "m", "N\xB7m", "N\xB7m/m", "N/m", "Pa").
  std::string GiveUnitsNames(const std::string& quantity) const;
  // Factor from computed values to the result unit of the quantity.
  double GiveResUnitsFactor(const std::string& quantity) const;

  // Reads the lines of a units_names block up to its "end" line.
  void ReadUnitsNames(std::istream& is);

 private:
  std::vector<UnitSystem> UnitSystems;
};

}  // namespace strakon
