#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "strakon/base/voidplex.h"
#include "strakon/model/eulerangles.h"

namespace strakon {

class Laminate;
class Matriu;
class Units;

// The values a material line may give, in model units; a value below
// -1000 (the marker -10000 included) is not given.
struct MaterialValues {
  double E, Ey, NuXY, NuYX, Iy, Iz, Gxy, Gxz, Gyz, J, A, SpecificWeight, Thickness;
  double Euler[3];
  double WidthY, WidthZ, ConcreteGrade, SteelGrade, Wy, Wz, Aty, Atz;
  std::string SectionName;  // empty: not given

  MaterialValues();
};

// What an element is made of and, for beams, its section: a type code and
// the type's values (see the slot table below), in the model's units.
class Material {
 public:
  enum Type : int32_t {
    Noop = 0,
    Beam = 1,
    ConcreteBeam = 2,
    SteelProfile = 3,  // and the section name
    Shell = 4,
    OrthotropicShell = 5,
    ConcreteShell = 6,
    SteelShell = 7,
    Solid = 8,
    Laminate = 9,
  };

  // The slot table: where each type keeps its values, and how many it has.
  // Euler is the first of the three Euler angles; the types that carry a
  // specific weight keep it in slot WeightSlot; a laminate keeps the rows of
  // its 3x3 matrices A and D, its 2x2 matrix H and its 3x3 coupling B from
  // A, D, H and B on.
  static constexpr int32_t WeightSlot = 0;
  struct BeamSlot {
    enum : int32_t { Weight = WeightSlot, Euler, E = Euler + 3, Iy, Iz, G, J, A, Wy, Wz, Aty, Atz, Count };
  };
  struct ConcreteBeamSlot {
    enum : int32_t { Euler = 0, WidthY = Euler + 3, WidthZ, Grade, Count };
  };
  struct SteelProfileSlot {
    enum : int32_t { Euler = 0, Grade = Euler + 3, Count };
  };
  struct ShellSlot {
    enum : int32_t { Weight = WeightSlot, Euler, E = Euler + 3, Nu, Thickness, Count };
  };
  struct OrthotropicShellSlot {
    enum : int32_t { Weight = WeightSlot, Euler, Ex = Euler + 3, Ey, NuXY, NuYX, Gxy, Gxz, Gyz, Thickness, Count };
  };
  struct ConcreteShellSlot {
    enum : int32_t { Euler = 0, Thickness = Euler + 3, Grade, Count };
  };
  struct SteelShellSlot {
    enum : int32_t { Euler = 0, Thickness = Euler + 3, Grade, Count };
  };
  struct SolidSlot {
    enum : int32_t { Weight = WeightSlot, E, Nu, Count };
  };
  struct LaminateSlot {
    enum : int32_t { Weight = WeightSlot, Euler, A = Euler + 3, D = A + 9, H = D + 9, B = H + 4, Count = B + 9 };
  };

  static constexpr double NotGiven = -10000.0;
  static bool IsGiven(double value) { return value >= -1000.0; }

  Material() = default;
  Material(const Material&) = delete;
  Material& operator=(const Material&) = delete;

  // Reads the material number and the rest of its line, then Read; 0 (with
  // the stream's error state cleared) when either cannot be read.
  int ReadFromStream(std::istream& is, const Units& units);
  // Parses key and value pairs and enters the material: -1 when the text
  // holds no key, 0 when it ends with a key without value (other than
  // "noop"), else 1. Sets the current units.
  int Read(const std::string& text, const Units& units);
  // Chooses the type from the given values and stores them.
  void EnterMaterial(const MaterialValues& v);

  void SetType(int32_t type);
  int32_t NumFields() const;
  int32_t GiveType() const { return type_; }
  double GiveField(int32_t i) const { return fields_[i]; }
  const std::string& GiveSectionName() const { return sectionName_; }

  // Type field accessors: mode 1 stores the given values, 0 copies the
  // stored ones out, any other mode does nothing.
  void BeamFields(int mode, MaterialValues& v);
  void ShellFields(int mode, MaterialValues& v);
  void OrthoShellFields(int mode, MaterialValues& v);
  void SteelShellFields(int mode, MaterialValues& v);
  void SolidFields(int mode, MaterialValues& v);

  void EnterEulerAngles(const double angles[3]);
  void EnterWeight(double value);
  // 1 when the material has no Euler angles, else 0 with the angles.
  int GiveEulerAngles(double angles[3]) const;
  // 1 when the material has no Euler angles, else 0 with their matrix.
  int GiveEulerAnglesMatrix(Matriu& m) const;

  // Completes the values not given from the other material (null: none).
  void ComposeMaterial(const Material* other);
  static int IsEqual(const Material& a, const Material& b);
  void ResetAndCompose(const Material& other);

  // Section and elastic properties.
  double GiveE() const;
  double GiveShellThickness() const;
  double GiveWidthY() const;
  double GiveWidthZ() const;
  double GiveWidthYAprox() const;
  double GiveWidthZAprox() const;
  void GiveAnyBeamPropsByMode(int32_t elem, Matriu& K11, Matriu& K12, Matriu& K22, double squaredLength,
                              int32_t problemType, int32_t mode) const;
  void GiveAnyBeamSectionProps(double& EIy, double& EIz, double& EA) const;
  void GiveAnyBeamStressProps(double& J, double& A, double& Iy, double& Iz, double& Wy, double& Wz, double& Aty,
                              double& Atz) const;
  void GiveAnyShellProps(int32_t elem, Matriu& Dm, Matriu& Db, Matriu& Ds) const;
  // The coupling Dc of stretching and bending about the mid-surface, N =
  // Dm eps + Dc kappa and M = Dc eps + Db kappa: a laminate's B (3x3,
  // symmetric). False, with Dc untouched, for every other type and for a
  // laminate whose B is nothing but the roundoff of a symmetric lay-up.
  bool GiveShellCoupling(Matriu& Dc) const;
  void GiveAnyShellPropsPlaneStrain(int32_t elem, Matriu& D) const;
  void GiveAnySolidProps(int32_t elem, Matriu& D) const;
  // The security factor of a laminate (type 9) under the generalised forces
  // (Nx, Ny, Nxy, Mx, My, Mxy) of a shell point: its smallest layer
  // strength ratio.
  double GiveLaminateStresses(const double forces[6]) const;
  // The laminate of a type-9 material, else null.
  ::strakon::Laminate* GiveLaminate() const { return laminate_.get(); }

  // Catalogue values of a steel profile (type 3), in model units.
  void GiveSteelProfileValues(double& widthY, double& widthZ, double& Iy, double& Iz, double& J, double& A, double& cy,
                              double& cz, double& Aty, double& Atz) const;
  int GiveSteelSectionProps(double& widthY, double& widthZ, double& Iy, double& Iz, double& J, double& A, double& cy,
                            double& cz, double& Aty, double& Atz, double& fy) const;
  int GiveSteelSectionName(std::string& name, std::string& grade) const;

  // Weights and masses.
  double GiveSpecificWeight() const;
  double GiveDensity() const;
  double GiveShellWeight() const;
  double GiveBeamWeight() const;
  void GiveAnyShellMassProps(int32_t elem, double addedMass, Matriu& M) const;
  // Beam mass blocks; addedMass, when not null, holds the sums over the
  // element's beam-mass records of the added mass, polar inertia and
  // inertias about y and z per unit length. Kind 1 consistent, 0 lumped.
  void GiveAnyBeamMassProps(int32_t elem, Matriu& M11, Matriu& M12, Matriu& M22, double squaredLength,
                            int32_t problemType, const double* addedMass, int32_t massKind) const;

  // A material has no printed form: a line end stands for it.
  void Print(std::ostream& os) const;

  int32_t Number = 0;

 private:
  struct BeamSection {
    double E, G, Iy, Iz, J, A;
  };
  struct ShellConstants {
    double Ex, Ey, NuXY, NuYX, Gxy, Gxz, Gyz, t;
  };

  double Field(int32_t i) const { return fields_[static_cast<std::size_t>(i)]; }
  double& Field(int32_t i) { return fields_[static_cast<std::size_t>(i)]; }
  void StoreIfGiven(int32_t i, double value);
  int32_t EulerSlot() const;
  BeamSection GiveBeamSection() const;
  double GiveSectionWidth(int32_t axis, const char* refusal) const;
  double GiveSectionWidthAprox(int32_t axis, const char* refusal) const;
  ShellConstants GiveShellConstants(const char* message) const;
  // The thickness of the shell types' section (plain, orthotropic, concrete,
  // steel); any other type ends the run with the message.
  double GiveSectionThickness(const char* message) const;
  // The rest of a line from the key "laminate": a type-9 material.
  void ReadLaminate(std::string text);

  int32_t type_ = Noop;
  std::vector<double> fields_;
  std::string sectionName_;
  // Shared by the materials composed from this one.
  std::shared_ptr<::strakon::Laminate> laminate_;
};

inline std::ostream& operator<<(std::ostream& os, const Material& m)
{
  m.Print(os);
  return os;
}

// Material records by number.
using MaterialList = OwningTypedPlex<Material>;

}  // namespace strakon
