/*
 * Turns a material record into the numbers that elements need: moduli, widths, section constants
 * and the stiffness matrices of beams, shells and solids. Most methods switch on type_, take
 * values from the slots or from the concrete and steel catalogues, and end the run through
 * FatalMessage for a type they do not serve. Beam methods gather their input in GiveBeamSection
 * and shell methods in GiveShellConstants, so that the formulas need not know the source.
 * Catalogue values are converted from SI into the current units at each call, so these must be set
 * beforehand.
 */
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "strakon/base/matriu.h"
#include "strakon/base/messages.h"
#include "strakon/model/material.h"
#include "strakon/model/profiles.h"

namespace strakon {

namespace {

// An absolute limit, whatever the units: moduli, thicknesses and section values below it count as
// zero, and Poisson ratios or moduli closer than this count as equal.
constexpr double Tiny = 1e-15;
constexpr double Twelfth = 0.08333333333333333;
constexpr double FiveSixths = 0.8333333333333333;
// A laminate's coupling term B_ij at most this share of sqrt(A_ii D_jj)
// (the largest |B_ij| that a positive definite [[A, B], [B, D]] allows) is
// the roundoff of a symmetric lay-up, not a coupling.
constexpr double CouplingFloor = 1e-10;

// Ends the run unless the value is at least Tiny. The comparison is written so that NaN fails it
// too. NotGiven gets its own text, since printing the marker as a value would mislead the user.
void CheckPositive(double value, const char* message, int32_t elem)
{
  if (value >= Tiny)
    return;
  if (value == Material::NotGiven)
    FatalMessage(message, elem, "\n",
                 "error: no value was given (values below -1000 count as not given); a positive number is needed\n");
  FatalMessage(message, elem, "\n", "error: the value is ", value, "; a positive number is needed\n");
}

[[noreturn]] void ElementError(int32_t elem, const char* text)
{
  FatalMessage("error in element ", elem, text);
}

// Poisson ratios for which the plane-strain and solid matrices exist.
void CheckContinuumNu(double nu, int32_t elem)
{
  // The limits are the zeros of (1 + nu) and (1 - 2 nu), which the continuum matrices divide by.
  // The negated form also rejects NaN.
  if (!(nu > -1.0 && nu < 0.5))
    ElementError(elem, " nu must be greater than -1 and less than 0.5\n");
}

// Reads rows * cols numbers row by row from a flat array, while Matriu indices start at 1.
void FillMatrix(Matriu& m, int32_t rows, int32_t cols, const double* values)
{
  m.Resize(rows, cols);
  for (int32_t i = 1; i <= rows; ++i) {
    for (int32_t j = 1; j <= cols; ++j)
      m(i, j) = *values++;
  }
}

}  // namespace

double Material::GiveE() const
{
  switch (type_) {
    case Beam:
      return Field(BeamSlot::E);
    case Shell:
      return Field(ShellSlot::E);
    case OrthotropicShell:
      return Field(OrthotropicShellSlot::Ex);
    case ConcreteBeam:
      return GiveConcreteE(Field(ConcreteBeamSlot::Grade));
    case ConcreteShell:
      return GiveConcreteE(Field(ConcreteShellSlot::Grade));
    case SteelProfile:
    case SteelShell:
      // Structural steel has one modulus for all grades, kept in Pa and converted to the current
      // units.
      return StressFromSI(2.1e11);
    case Solid:
      return Field(SolidSlot::E);
    case Laminate:
      // A laminate has no single modulus; its stiffness is in the stored matrices. The 1.0 goes
      // with the thickness 1.0 from GiveShellThickness.
      return 1.0;
    default:
      FatalMessage("error in Material::GiveE\n");
  }
}

// The caller passes the message, so the error names the method that was asked. A laminate is
// refused here and handled by GiveShellThickness before the call.
double Material::GiveSectionThickness(const char* message) const
{
  switch (type_) {
    case Shell:
      return Field(ShellSlot::Thickness);
    case OrthotropicShell:
      return Field(OrthotropicShellSlot::Thickness);
    case ConcreteShell:
      return Field(ConcreteShellSlot::Thickness);
    case SteelShell:
      return Field(SteelShellSlot::Thickness);
    default:
      FatalMessage(message);
  }
}

double Material::GiveShellThickness() const
{
  return type_ == Laminate ? 1.0 : GiveSectionThickness("error in Material::GiveShellThickness\n");
}

// The width along local y (axis 0) or z (axis 1) of a concrete beam or a
// steel profile; other types end the run with the caller's text.
double Material::GiveSectionWidth(int32_t axis, const char* refusal) const
{
  double width[2], Iy, Iz, J, A, cy, cz, Aty, Atz;
  // Adding the axis to the slot needs WidthZ to stay directly behind WidthY in ConcreteBeamSlot.
  if (type_ == ConcreteBeam)
    return Field(ConcreteBeamSlot::WidthY + axis);
  if (type_ != SteelProfile)
    FatalMessage(refusal);
  GiveSteelProfileValues(width[0], width[1], Iy, Iz, J, A, cy, cz, Aty, Atz);
  return width[axis];
}

// The same, or for a general beam the side of the square of the same
// inertia about the other axis.
double Material::GiveSectionWidthAprox(int32_t axis, const char* refusal) const
{
  // A square of side a has inertia a^4 / 12, so a is the fourth root of 12 I. The width along y
  // follows from Iz, which grows with the cube of that width: Iz = 108 gives 1296^0.25 = 6.
  if (type_ == Beam)
    return std::pow(12.0 * Field(axis == 0 ? BeamSlot::Iz : BeamSlot::Iy), 0.25);
  if (type_ != ConcreteBeam && type_ != SteelProfile)
    FatalMessage(refusal);
  return GiveSectionWidth(axis, refusal);
}

double Material::GiveWidthY() const
{
  return GiveSectionWidth(0, "error in Material::GiveWidthY\n");
}

double Material::GiveWidthZ() const
{
  return GiveSectionWidth(1, "error in Material::GiveWidthZ\n");
}

double Material::GiveWidthYAprox() const
{
  return GiveSectionWidthAprox(0, "error in Material::GiveWidthYAprox\n");
}

double Material::GiveWidthZAprox() const
{
  return GiveSectionWidthAprox(1, "error in Material::GiveWidthZAprox\n");
}

// Brings the three beam types to the same six values. For concrete and steel, E and G follow from
// the grade and the rest from the rectangle or the catalogue row; outputs that the result has no
// place for are discarded.
Material::BeamSection Material::GiveBeamSection() const
{
  BeamSection s{};
  double nu, specificWeight, widthY, widthZ, cy, cz, Aty, Atz;
  switch (type_) {
    // The list is positional and must follow the order of the BeamSection members: E, G, Iy, Iz,
    // J, A.
    case Beam:
      s = {Field(BeamSlot::E),  Field(BeamSlot::G), Field(BeamSlot::Iy),
           Field(BeamSlot::Iz), Field(BeamSlot::J), Field(BeamSlot::A)};
      break;
    case ConcreteBeam:
      GiveConcreteProps(Field(ConcreteBeamSlot::Grade), s.E, nu, s.G);
      GiveRectangleSectionProps(Field(ConcreteBeamSlot::WidthY), Field(ConcreteBeamSlot::WidthZ), s.Iy, s.Iz, s.J, s.A);
      break;
    case SteelProfile:
      GiveSteelProps(Field(SteelProfileSlot::Grade), s.E, nu, s.G, specificWeight);
      GiveSteelProfileValues(widthY, widthZ, s.Iy, s.Iz, s.J, s.A, cy, cz, Aty, Atz);
      break;
    default:
      FatalMessage("error in Material::GiveAnyBeamProps\n");
  }
  return s;
}

// Every caller uses mode 11 with the model's problem type; the formulation
// below is that mode's.
void Material::GiveAnyBeamPropsByMode(int32_t elem, Matriu& K11, Matriu& K12, Matriu& K22, double squaredLength,
                                      int32_t, int32_t) const
{
  const BeamSection s = GiveBeamSection();
  // Checked before any matrix is touched; the first value that fails is the one reported. The
  // length is not among the checks, so the caller must pass a squaredLength above zero, as each
  // term divides by L.
  CheckPositive(s.E, "error: material parameter E is 0 for element ", elem);
  CheckPositive(s.A, "error: section parameter A is 0 for element ", elem);
  CheckPositive(s.Iz, "error: section parameter Iz is 0 for element ", elem);
  CheckPositive(s.Iy, "error: section parameter Iy is 0 for element ", elem);
  CheckPositive(s.G, "error: material parameter G is 0 for element ", elem);
  CheckPositive(s.J, "error: section parameter J is 0 for element ", elem);

  // Each block is 6 by 6 with three displacements, then three rotations, in local axes with x
  // along the beam. Shear areas do not enter, so the bending terms are those of a slender beam.
  // With E I = 1 and L = 2, 12/L^3 and 6/L^2 are both 1.5, 4/L is 2 and 2/L is 1.
  const double L = std::sqrt(squaredLength);
  const double L2 = squaredLength;
  const double L3 = std::pow(L, 3);
  const double axial = s.E * s.A / L;
  const double torsion = s.G * s.J / L;
  const double bendZ = s.E * s.Iz;
  const double bendY = s.E * s.Iy;

  // Only the nonzero terms are written below, so the blocks must be cleared of what the caller had
  // in them.
  for (Matriu* K : {&K11, &K12, &K22}) {
    K->Resize(6, 6);
    *K = 0.0;
  }
  K11(1, 1) = axial;
  K11(2, 2) = 12.0 * bendZ / L3;
  K11(3, 3) = 12.0 * bendY / L3;
  K11(4, 4) = torsion;
  K11(5, 5) = 4.0 * bendY / L;
  K11(6, 6) = 4.0 * bendZ / L;
  K11(2, 6) = K11(6, 2) = 6.0 * bendZ / L2;
  // The sign is opposite to that of the (2, 6) term because a positive rotation about y tilts the
  // beam towards negative z.
  K11(3, 5) = K11(5, 3) = -6.0 * bendY / L2;

  K12(1, 1) = -axial;
  K12(2, 2) = -12.0 * bendZ / L3;
  K12(3, 3) = -12.0 * bendY / L3;
  K12(4, 4) = -torsion;
  K12(5, 5) = 2.0 * bendY / L;
  K12(6, 6) = 2.0 * bendZ / L;
  // K12 couples the first node to the second and is not symmetric: (2, 6) and (6, 2) differ in
  // sign, so both are written. The block for the reverse coupling is its transpose and is not
  // returned.
  K12(2, 6) = 6.0 * bendZ / L2;
  K12(6, 2) = -6.0 * bendZ / L2;
  K12(3, 5) = -6.0 * bendY / L2;
  K12(5, 3) = 6.0 * bendY / L2;

  // Seen from the second node the beam runs the other way: the diagonal stays and the terms
  // between displacement and rotation change sign.
  K22 = K11;
  K22(2, 6) = K22(6, 2) = -K11(2, 6);
  K22(3, 5) = K22(5, 3) = -K11(3, 5);
}

void Material::GiveAnyBeamSectionProps(double& EIy, double& EIz, double& EA) const
{
  const BeamSection s = GiveBeamSection();
  EIy = s.E * s.Iy;
  EIz = s.E * s.Iz;
  EA = s.E * s.A;
}

// Gives the values that turn section forces into stresses. For a general beam they are the stored
// slots, so one that was left out arrives as NotGiven.
void Material::GiveAnyBeamStressProps(double& J, double& A, double& Iy, double& Iz, double& Wy, double& Wz, double& Aty,
                                      double& Atz) const
{
  switch (type_) {
    case Beam:
      Iy = Field(BeamSlot::Iy), Iz = Field(BeamSlot::Iz), J = Field(BeamSlot::J), A = Field(BeamSlot::A);
      Wy = Field(BeamSlot::Wy), Wz = Field(BeamSlot::Wz), Aty = Field(BeamSlot::Aty), Atz = Field(BeamSlot::Atz);
      return;
    case ConcreteBeam: {
      const double b = Field(ConcreteBeamSlot::WidthY), h = Field(ConcreteBeamSlot::WidthZ);
      GiveRectangleSectionProps(b, h, Iy, Iz, J, A);
      // The modulus is the inertia over half the depth. For b = 0.3 and h = 0.5, Iy is 0.003125
      // and Wy is 0.0125, the same as b h^2 / 6.
      Wy = 2.0 * Iy / h;
      Wz = 2.0 * Iz / b;
      Aty = Atz = A;
      return;
    }
    case SteelProfile: {
      double widthY, widthZ, cy, cz;
      GiveSteelProfileValues(widthY, widthZ, Iy, Iz, J, A, cy, cz, Aty, Atz);
      // Takes the distance from the centroid to the farther edge, which gives the smaller modulus
      // and so the larger stress. A width of 80 with cy = 20 gives dy = 60; a centroid at
      // mid-width gives half the width.
      const double dz = cz <= 0.5 * widthZ ? widthZ - cz : cz;
      const double dy = cy <= 0.5 * widthY ? widthY - cy : cy;
      Wy = Iy / dz;
      Wz = Iz / dy;
      return;
    }
    default:
      FatalMessage("error in Material::GiveAnyBeamStressProps\n");
  }
}

Material::ShellConstants Material::GiveShellConstants(const char* message) const
{
  // Asked first, so a type without a section thickness, a laminate included, ends the run here
  // with the caller's message.
  const double t = GiveSectionThickness(message);
  double E, nu, G, specificWeight;
  switch (type_) {
    case Shell:
      E = Field(ShellSlot::E), nu = Field(ShellSlot::Nu);
      // The isotropic relation between the moduli: E = 200 and nu = 0.25 give G = 80. The one G
      // then serves all three shear planes.
      G = E / (2.0 * (1.0 + nu));
      return {E, E, nu, nu, G, G, G, t};
    case OrthotropicShell: {
      using S = OrthotropicShellSlot;
      return {Field(S::Ex),  Field(S::Ey),  Field(S::NuXY), Field(S::NuYX),
              Field(S::Gxy), Field(S::Gxz), Field(S::Gyz),  t};
    }
    case ConcreteShell:
      GiveConcreteProps(Field(ConcreteShellSlot::Grade), E, nu, G);
      return {E, E, nu, nu, G, G, G, t};
    case SteelShell:
      GiveSteelProps(Field(SteelShellSlot::Grade), E, nu, G, specificWeight);
      return {E, E, nu, nu, G, G, G, t};
    default:
      FatalMessage(message);
  }
}

// Fills the membrane (Dm), bending (Db) and transverse shear (Ds) matrices. The element number
// serves only the error texts.
void Material::GiveAnyShellProps(int32_t elem, Matriu& Dm, Matriu& Db, Matriu& Ds) const
{
  if (type_ == Laminate) {
    // A laminate carries its matrices ready-made, row by row from each slot on, so the thickness
    // and modulus checks below do not apply to it.
    FillMatrix(Dm, 3, 3, &fields_[LaminateSlot::A]);
    FillMatrix(Db, 3, 3, &fields_[LaminateSlot::D]);
    FillMatrix(Ds, 2, 2, &fields_[LaminateSlot::H]);
    return;
  }
  const ShellConstants c = GiveShellConstants("error in Material::GiveAnyShellProps\n");
  if (c.t < Tiny)
    ElementError(elem, " Shell thickness is 0\n");
  if (c.Ex < Tiny)
    ElementError(elem, " Ex is 0\n");
  if (c.Ey < Tiny)
    ElementError(elem, " Ey is 0\n");
  if (c.Gxy < Tiny)
    ElementError(elem, " Gxy is 0\n");
  if (c.Gxz < Tiny)
    ElementError(elem, " Gxz is 0\n");
  if (c.Gyz < Tiny)
    ElementError(elem, " Gyz is 0\n");
  if (std::fabs(c.NuXY - 1.0) < Tiny)
    ElementError(elem, " nuXY is 1\n");
  if (std::fabs(c.NuYX - 1.0) < Tiny)
    ElementError(elem, " nuYX is 1\n");
  // The two off-diagonal membrane terms, Ex nuXY and Ey nuYX, must agree or the stiffness would
  // not be symmetric. With Ex = 200, Ey = 100 and nuYX = 0.3, n is 0.15, and nuXY may differ from
  // that by at most 1e-5.
  const double n = c.Ey * c.NuYX / c.Ex;
  if (std::fabs(n - c.NuXY) > 1e-5)
    ElementError(elem, " Ex*nuXY must be equal to Ey*nuYX\n");

  // The common factor of plane stress. The last membrane entry multiplies the denominator back in,
  // which leaves the shear term at t * Gxy.
  const double f = c.t / (1.0 - n * c.NuYX);
  const double membrane[9] = {f * c.Ex,
                              f * c.Ex * c.NuXY,
                              0.0,
                              f * c.Ey * c.NuYX,
                              f * c.Ey,
                              0.0,
                              0.0,
                              0.0,
                              (1.0 - c.NuXY * c.NuYX) * f * c.Gxy};
  FillMatrix(Dm, 3, 3, membrane);
  Db = Dm;
  // Dm already holds one factor t, so t^2 / 12 brings bending to the usual t^3 / 12.
  Db *= c.t * c.t * Twelfth;
  // The factor 5/6 allows for the uneven shear stress through the thickness of a homogeneous
  // plate.
  const double shear[4] = {c.Gxz * c.t * FiveSixths, 0.0, 0.0, c.Gyz * c.t * FiveSixths};
  FillMatrix(Ds, 2, 2, shear);
}

// Returns true and fills Dc only for a laminate whose membrane and bending actions interact. On
// false Dc is left as it was, so the caller must go by the result.
bool Material::GiveShellCoupling(Matriu& Dc) const
{
  if (type_ != Laminate)
    return false;
  const auto at = [this](int32_t slot, int32_t i, int32_t j) { return Field(slot + 3 * i + j); };
  bool coupled = false;
  for (int32_t i = 0; i < 3; ++i)
    for (int32_t j = 0; j < 3; ++j) {
      // Scaling by A and D makes the test independent of the units. With A_ii = 1e8 and D_jj = 1e2
      // the scale is 1e5, and a B term counts from above 1e-5. One such term is enough for the
      // whole matrix to be returned.
      const double scale = std::sqrt(std::fabs(at(LaminateSlot::A, i, i) * at(LaminateSlot::D, j, j)));
      coupled = coupled || std::fabs(at(LaminateSlot::B, i, j)) > CouplingFloor * scale;
    }
  if (!coupled)
    return false;
  // B is symmetric, as every layer's Qbar is: the mean with its transpose
  // drops the roundoff of the layer products, so that the element blocks
  // keep the symmetry of the stiffness.
  Dc.Resize(3, 3);
  for (int32_t i = 0; i < 3; ++i)
    for (int32_t j = 0; j < 3; ++j)
      Dc(i + 1, j + 1) = 0.5 * (at(LaminateSlot::B, i, j) + at(LaminateSlot::B, j, i));
  return true;
}

void Material::GiveAnyShellPropsPlaneStrain(int32_t elem, Matriu& D) const
{
  const ShellConstants c = GiveShellConstants("error in Material::GiveAnyShellProps\n");
  // The formulas below have a single nu, so an orthotropic shell passes only if its two directions
  // agree.
  if (std::fabs(c.Ex - c.Ey) > Tiny || std::fabs(c.NuXY - c.NuYX) > Tiny)
    ElementError(elem, " orthotropy is not supported for plane strain\n");
  const double nu = c.NuXY;
  CheckContinuumNu(nu, elem);
  const double a = 1.0 - nu * nu;
  const double b = (1.0 + nu) * nu;
  // Equals (1 + nu)^2 (1 - 2 nu), which is positive within the limits checked above. For nu =
  // 0.25, a is 0.9375, b is 0.3125 and d is 0.78125, so the diagonal is 1.2 E t and the
  // off-diagonal 0.4 E t.
  const double d = a * a - b * b;
  const double f = c.t / d;
  const double values[9] = {f * a * c.Ex, f * b * c.Ex, 0.0, f * b * c.Ey, f * a * c.Ey, 0.0, 0.0, 0.0, d * f * c.Gxy};
  FillMatrix(D, 3, 3, values);
}

void Material::GiveAnySolidProps(int32_t elem, Matriu& D) const
{
  if (type_ != Solid)
    FatalMessage("error in Material::GiveAnySolidProps\n");
  const double E = Field(SolidSlot::E);
  const double nu = Field(SolidSlot::Nu);
  if (E < Tiny)
    ElementError(elem, " E is 0\n");
  if (std::fabs(nu - 1.0) < Tiny)
    ElementError(elem, " nu is 1\n");
  CheckContinuumNu(nu, elem);
  // For E = 1 and nu = 0.25, c is 1.2, the off-diagonal terms are 0.4 and the shear terms are 0.4,
  // which is E / (2 (1 + nu)).
  const double c = E * (1.0 - nu) / ((1.0 + nu) * (1.0 - 2.0 * nu));
  D.Resize(6, 6);
  D = 0.0;
  for (int32_t i = 1; i <= 3; ++i) {
    for (int32_t j = 1; j <= 3; ++j)
      D(i, j) = i == j ? c : c * nu / (1.0 - nu);
    D(i + 3, i + 3) = c * (1.0 - 2.0 * nu) / (2.0 - 2.0 * nu);
  }
}

// Looks the section up by name and converts each value by its dimension, J like an inertia. It
// does not test type_; its callers do. A name that the catalogue lacks ends the run.
void Material::GiveSteelProfileValues(double& widthY, double& widthZ, double& Iy, double& Iz, double& J, double& A,
                                      double& cy, double& cz, double& Aty, double& Atz) const
{
  const SteelProfileRow* p = FindSteelProfile(sectionName_);
  if (!p)
    FatalMessage("error, Steel section ", sectionName_, " is not in the database\n");
  widthY = LengthFromSI(p->WidthY);
  widthZ = LengthFromSI(p->WidthZ);
  Iy = InertiaFromSI(p->Iy);
  Iz = InertiaFromSI(p->Iz);
  J = InertiaFromSI(p->J);
  A = AreaFromSI(p->A);
  cy = LengthFromSI(p->Cy);
  cz = LengthFromSI(p->Cz);
  Aty = AreaFromSI(p->Aty);
  Atz = AreaFromSI(p->Atz);
}

// Another type is an ordinary answer here: the result is -1 and no output is written. An unknown
// section name still ends the run.
int Material::GiveSteelSectionProps(double& widthY, double& widthZ, double& Iy, double& Iz, double& J, double& A,
                                    double& cy, double& cz, double& Aty, double& Atz, double& fy) const
{
  if (type_ != SteelProfile)
    return -1;
  GiveSteelProfileValues(widthY, widthZ, Iy, Iz, J, A, cy, cz, Aty, Atz);
  fy = GiveSteelYieldStress(Field(SteelProfileSlot::Grade));
  return 0;
}

int Material::GiveSteelSectionName(std::string& name, std::string& grade) const
{
  if (type_ != SteelProfile)
    return -1;
  name = sectionName_;
  char text[32];
  // Converting a double outside the range of int is undefined, so the grade is clamped first. The
  // cast then drops decimals: 42.0 becomes "A42".
  const double number = std::clamp(Field(SteelProfileSlot::Grade) + 1e-15, double(INT32_MIN), double(INT32_MAX));
  std::snprintf(text, sizeof text, "A%i", static_cast<int>(number));
  grade = text;
  return 0;
}

}  // namespace strakon
