/*
 * Turns the specific weight of a material into density, weight per length or area, and the mass
 * matrices of shells and beams. GiveSpecificWeight picks the weight by material type, GiveDensity
 * divides it by gravity in the current units, and both mass methods build on that density. Beam
 * mass is delivered as three 6x6 blocks, either consistent or lumped; the lower left block is not
 * returned, as it is the transpose of M12.
 */
#include <cmath>

#include "strakon/base/matriu.h"
#include "strakon/base/messages.h"
#include "strakon/model/analysiscodes.h"
#include "strakon/model/material.h"
#include "strakon/model/profiles.h"
#include "strakon/model/units.h"

namespace strakon {

namespace {

constexpr double ConcreteSpecificWeight = 25000.0;
constexpr double SteelShellSpecificWeight = 78000.0;
constexpr double Gravity = 9.8;
constexpr double Twelfth = 0.08333333333333333;
// Coefficients of the consistent mass of a beam (Archer, 1963; Przemieniecki,
// 1968) as they stand, the fractions rounded to doubles: 1/3, 13/35, 1/105,
// 1/210, 1/6, 9/70, 1/420, and 2/15 for the rotary inertia, one unit in the
// last place above the nearest double and kept so that modes keep their bits.
constexpr double Third = 0.3333333333333333;
constexpr double ThirteenThirtyFifths = 0.37142857142857144;
constexpr double OneHundredFifth = 0.009523809523809525;
constexpr double TwoFifteenths = 0.13333333333333336;
constexpr double TwoHundredTenth = 0.004761904761904762;
constexpr double Sixth = 0.16666666666666666;
constexpr double NineSeventieths = 0.12857142857142856;
constexpr double FourHundredTwentieth = 0.002380952380952381;

// Resizing first lets callers pass blocks of any size, and clearing means that the mass code has
// to write only the nonzero entries.
void ZeroBlocks(Matriu& M11, Matriu& M12, Matriu& M22)
{
  for (Matriu* M : {&M11, &M12, &M22}) {
    M->Resize(6, 6);
    *M = 0.0;
  }
}

}  // namespace

double Material::GiveSpecificWeight() const
{
  double E, nu, G, specificWeight;
  switch (type_) {
    case ConcreteBeam:
    case ConcreteShell:
      specificWeight = SpecificWeightFromSI(ConcreteSpecificWeight);
      PrintConcreteSpecificWeight(specificWeight);
      return specificWeight;
    case SteelProfile:
      // The call fills four values at once; only the specific weight is used here.
      GiveSteelProps(Field(SteelProfileSlot::Grade), E, nu, G, specificWeight);
      return specificWeight;
    case SteelShell:
      specificWeight = SpecificWeightFromSI(SteelShellSpecificWeight);
      PrintSteelShellSpecificWeight(specificWeight);
      return specificWeight;
    case Noop:
      // FatalMessage does not return, so control never falls through to the default case.
      FatalMessage("error in Material::GiveSpecificWeight\n");
    default:
      // This may be the not-given marker itself, so callers that compute with the weight have to
      // test it first, as GiveDensity does.
      return Field(WeightSlot);
  }
}

// A material whose line gives no specific weight carries no mass: its
// weight is the not-given marker -10000, which would make the mass negative
// (and, lumped through absolute row sums, large and positive).
double Material::GiveDensity() const
{
  const double weight = GiveSpecificWeight();
  // Gravity is brought to the current length unit: a ResLengthFactor of 1 keeps 9.8, and 0.001
  // makes it 9800.
  return IsGiven(weight) ? weight / (Gravity / GiveCurrentUnits().ResLengthFactor) : 0.0;
}

double Material::GiveShellWeight() const
{
  return GiveShellThickness() * GiveSpecificWeight();
}

double Material::GiveBeamWeight() const
{
  // The section is asked for before the weight, so a material without a beam section stops with
  // the section's message.
  const double A = GiveBeamSection().A;
  return GiveSpecificWeight() * A;
}

void Material::GiveAnyShellMassProps(int32_t elem, double addedMass, Matriu& M) const
{
  const double t = GiveSectionThickness("error in Material::GiveAnyShellProps\n");
  // The comparison also catches negative thicknesses, not just zero.
  if (t < 1e-15)
    FatalMessage("error in element ", elem, " Shell thickness is 0\n");
  const double rho = GiveDensity();
  // addedMass is per unit area. Only five diagonal entries are assigned, so the caller must size M
  // and clear the rest beforehand.
  M(1, 1) = M(2, 2) = M(3, 3) = rho * t + addedMass;
  // The rotary inertia is that of mass spread evenly through the thickness, and the added mass is
  // treated the same way: t = 0.1, rho = 1 and 0.5 added give (0.001 + 0.005) / 12 = 0.0005.
  M(4, 4) = M(5, 5) = (t * t * t * rho + t * t * addedMass) * Twelfth;
}

void Material::GiveAnyBeamMassProps(int32_t, Matriu& M11, Matriu& M12, Matriu& M22, double squaredLength, int32_t,
                                    const double* addedMass, int32_t massKind) const
{
  const BeamSection s = GiveBeamSection();
  const double L = std::sqrt(squaredLength);
  const double L2 = squaredLength;
  const double L3 = std::pow(L, 3);
  const double rho = GiveDensity();
  double m = rho * s.A;
  double mIy = rho * s.Iy;
  double mIz = rho * s.Iz;
  double mJ = rho * (s.Iy + s.Iz);
  // Null means no added mass; otherwise four values per unit length are read, with the polar
  // inertia ahead of Iy and Iz.
  if (addedMass) {
    m += addedMass[0];
    mJ += addedMass[1];
    mIy += addedMass[2];
    mIz += addedMass[3];
  }

  // The blocks are resized and cleared inside the two branches, so that a kind matching neither
  // leaves them untouched.
  if (massKind == storage::Consistent) {
    ZeroBlocks(M11, M12, M22);
    M11(1, 1) = m * L * Third;
    // 42 / 35 is the 6/5 of the rotary inertia term. M12(2, 2) subtracts 84 / 70, the same 6/5, so
    // the term cancels in a rigid translation and only m * L remains.
    M11(2, 2) = ThirteenThirtyFifths * m * L + 42.0 * mIz / (35.0 * L);
    M11(3, 3) = ThirteenThirtyFifths * m * L + 42.0 * mIy / (35.0 * L);
    M11(4, 4) = mJ * L * Third;
    M11(5, 5) = m * L3 * OneHundredFifth + TwoFifteenths * mIy * L;
    M11(6, 6) = m * L3 * OneHundredFifth + TwoFifteenths * mIz * L;
    M11(2, 6) = M11(6, 2) = (11.0 * m * L2 + 21.0 * mIz) * TwoHundredTenth;
    M11(3, 5) = M11(5, 3) = -(11.0 * m * L2 + 21.0 * mIy) * TwoHundredTenth;

    M12(1, 1) = m * L * Sixth;
    M12(2, 2) = NineSeventieths * m * L - 84.0 * mIz / (70.0 * L);
    M12(3, 3) = NineSeventieths * m * L - 84.0 * mIy / (70.0 * L);
    M12(4, 4) = mJ * L * Sixth;
    M12(5, 5) = (-3.0 * m * L3 - 14.0 * mIy * L) * FourHundredTwentieth;
    M12(6, 6) = (-3.0 * m * L3 - 14.0 * mIz * L) * FourHundredTwentieth;
    M12(2, 6) = (42.0 * mIz - 13.0 * m * L2) * FourHundredTwentieth;
    // The coupling of displacement and rotation changes sign across the diagonal of M12, unlike in
    // M11, which is symmetric.
    M12(6, 2) = -M12(2, 6);
    M12(3, 5) = (13.0 * m * L2 - 42.0 * mIy) * FourHundredTwentieth;
    M12(5, 3) = -M12(3, 5);

    // The second node mirrors the first: the diagonal is equal and only the displacement-rotation
    // couplings change sign.
    M22 = M11;
    M22(2, 6) = M22(6, 2) = -M11(2, 6);
    M22(3, 5) = M22(5, 3) = -M11(3, 5);
  } else if (massKind == storage::Lumped) {
    ZeroBlocks(M11, M12, M22);
    const double translation = 0.5 * m * L;
    // The rotational entries are the sums of the consistent M11 and M12 diagonals: 1/105 - 3/420 =
    // 1/420 for the mass term and 2/15 - 14/420 = 1/10 for the rotary inertia.
    const double diagonal[6] = {translation,
                                translation,
                                translation,
                                0.5 * mJ * L,
                                m * L3 * 0.002380952380952381 + mIy * L / 10.0,
                                m * L3 * 0.002380952380952381 + mIz * L / 10.0};
    for (int32_t i = 1; i <= 6; ++i)
      M11(i, i) = M22(i, i) = diagonal[i - 1];
  }
}

}  // namespace strakon
