#pragma once

#include <array>
#include <ostream>
#include <string>

namespace fluvane {

class CharString;

// Magnitude codes: the index of each physical magnitude in a Units system.
// -1 stands for a plain number without units.
namespace magnitude {
enum : int {
  None = -1,
  Undimensional = 0,
  Length,
  Time,
  Mass,
  Angle,
  Temperature,
  TemperatureIncrement,
  Area,
  Volume,
  Inertia,
  MassInertia,
  Velocity,
  Acceleration,
  Density,
  Viscosity,
  KinematicViscosity,
  Force,
  ForcePerLength,
  ForcePerAngle,
  Tension,
  Pressure,
  ForcePerVolume,
  Moment,
  MomentPerLength,
  Energy,
  EnergyPerArea,
  EnergyPerVolume,
  Potency,
  PotencyPerArea,
  PotencyPerVolume,
  Frequency,
  Divergency,
  AngleFrequency,
  AngularVelocity,
  AngularAcceleration,
  VelocityDamping,
  RotVelocityDamping,
  ThermalDilatancy,
  TemperatureGradient,
  VolumeExpansion,
  ThermalTransmission,
  SpecificHeat,
  HeatConductivity,
  HeatConvection,
  Dynamic_Pressure,
  Energy_per_Mass,
  Eddy_Kt,
  Eddy_Omega,
  Eddy_Epsilon,
  Flow,
  Flow_Coefficient,
  Compressibility,
  HeatReaction,
  HeatFluxReaction,
  Phi_F1,
  Phi_F2,
  Phi_F3,
  Phi_Flux,
  Spc_F2,
  Spc_F3,
  Spc_F5,
  Spc_Flux,
  Count
};
}  // namespace magnitude

// Offset function of an absolute temperature scale: direction 1 maps a value
// of the scale to the "Gt" scale, any other direction maps it back.
using OffsetFunction = double (*)(double value, int direction);

double KelvinOffset(double x, int direction);
double FahrenheitOffset(double x, int direction);

// Conversion of a value into another unit system: a factor, an optional
// second factor (-1 means none) and optional offset functions.
struct UnitConversion {
  double factor = 1.0;
  double secondFactor = -1.0;
  OffsetFunction forward = nullptr;
  OffsetFunction backward = nullptr;

  double Apply(double value) const;
  UnitConversion& operator*=(const UnitConversion& other);
  UnitConversion& operator/=(const UnitConversion& other);
};

// Exponents of length, time, mass, angle and temperature, with a conversion.
struct UnitDims {
  std::array<int, 5> exponents{};
  UnitConversion conversion;
};

struct Magnitude {
  const char* name = "";
  UnitDims dims;
};

// One unit system: five base symbols and, for every magnitude, the conversion
// of the system's unit to the reference units.
class Units {
 public:
  // Symbols are tokens such as "[m]"; extra is a force symbol for labels,
  // kept only when it starts with '['.
  Units(const std::string& length, const std::string& time, const std::string& mass, const std::string& angle,
        const std::string& temperature, const std::string& extra = "");

  // Conversion of a value written in the token's units into this system.
  UnitConversion GiveConversion(const std::string& token, int k) const;
  // Conversion of a value of magnitude k expressed in source into this system.
  UnitConversion GiveConversionTo(const Units& source, int k) const;
  // The system's unit of magnitude k built from the base symbols.
  std::string GiveSymbolString(int k, bool brackets) const;
  // Appends the units label of magnitude k for result headers.
  void GiveUnitsLabel(CharString& label, int k) const;
  // 1 when the token fits magnitude k; otherwise a fatal report.
  int CheckUnits(const std::string& token, int k) const;

  const Magnitude& GiveMagnitude(int k) const { return magnitudes_[k]; }
  const std::string& GiveBaseSymbol(int i) const { return base_[i]; }

 private:
  std::array<Magnitude, magnitude::Count> magnitudes_;
  std::array<int, magnitude::Count> offset_{};
  std::array<std::string, 5> base_;  // length, time, mass, angle, temperature
  std::string extra_;

  std::string LabelUnit(int k) const;
};

// The prefix-only parse of an offset token: returns 1 and the prefix factor,
// and squeezes the prefix letters out of the token text.
int GiveBasicUnits(std::string& token, double& factor, int k);

// Conversion between two tokens of magnitude k (the tool "Convert_Units").
UnitConversion ConvertUnits(const std::string& from, const std::string& to, int k);

std::ostream& WriteMagnitudeName(std::ostream& stream, int k);

}  // namespace fluvane
