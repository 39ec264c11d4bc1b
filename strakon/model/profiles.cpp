/*
 * Supplies built-in steel, concrete and rectangle section data in the units of the current model.
 * Constants are stored in SI and converted on each request with the units set by SetCurrentUnits,
 * so that call has to come first for a model not in SI. The first request for a set of constants
 * also writes it to the information stream; process-wide flags suppress later copies.
 */
#include "strakon/model/profiles.h"

#include <cmath>
#include <cstring>
#include <ostream>

#include "strakon/base/messages.h"
#include "strakon/model/units.h"

namespace strakon {

namespace {

constexpr double SteelE = 2.1e11;
constexpr double SteelG = 8.1e10;
constexpr double SteelNu = 0.3;
constexpr double SteelSpecificWeight = 76900.0;
constexpr double ConcreteNu = 0.2;
// The yield stresses of A37 and A42 are the doubles one unit in the last
// place above 235.2 MPa and 254.8 MPa.
constexpr double YieldA37 = 235200000.00000003;
constexpr double YieldA42 = 254800000.00000003;
constexpr double YieldA52 = 352.8e6;

// Not owned: the Units object given to SetCurrentUnits must outlive every later conversion.
const Units* currentUnits = nullptr;
// These flags are not reset when the units change, so a block shows the values and units of the
// first request in the process.
bool steelPrinted = false;
bool concretePrinted = false;
bool concreteWeightPrinted = false;
bool steelShellWeightPrinted = false;

// Writes one line of a constants block and flushes it to the information file.
template <typename... Pieces>
void InfoLine(const Pieces&... pieces)
{
  std::ostream& os = InfoStream();
  (os << ... << pieces) << "\n";
  TheMessages().FlushInfo();
}

// A modulus in model units, printed in the result pressure unit.
struct Modulus {
  // A type of its own, so that operator<< can convert the value and add the unit name.
  double value;
};

std::ostream& operator<<(std::ostream& os, Modulus m)
{
  const Units& u = GiveCurrentUnits();
  // Back to SI, then into the pressure unit: 21000 in kN and cm is 21000 * 1000 / 0.01^2 = 2.1e11
  // Pa, and a pressure factor of 1e7 prints 21000.
  return os << m.value * u.ResForceFactor / (u.ResLengthFactor * u.ResLengthFactor) / u.ResPressureFactor << " "
            << u.ResPressureName;
}

struct SpecificWeight {
  double value;
};

std::ostream& operator<<(std::ostream& os, SpecificWeight w)
{
  const Units& u = GiveCurrentUnits();
  // No conversion is needed, as the value is already in result force per cubic result length; the
  // 3 makes the name read kN/cm3.
  return os << w.value << " " << u.ResForceName << "/" << u.ResLengthName << "3";
}

}  // namespace

void SetCurrentUnits(const Units& units)
{
  currentUnits = &units;
}

const Units& GiveCurrentUnits()
{
  static const Units si;
  return currentUnits ? *currentUnits : si;
}

double LengthFromSI(double metres)
{
  return metres / GiveCurrentUnits().ResLengthFactor;
}

double AreaFromSI(double squareMetres)
{
  const double l = GiveCurrentUnits().ResLengthFactor;
  return squareMetres / (l * l);
}

double InertiaFromSI(double metresToTheFourth)
{
  // In cm the factor is 0.01, so 1.94e-5 m4 becomes 1.94e-5 / 1e-8 = 1940.
  const double l = GiveCurrentUnits().ResLengthFactor;
  return metresToTheFourth / (l * l * l * l);
}

double StressFromSI(double pascals)
{
  const Units& u = GiveCurrentUnits();
  // Dividing by force per area: 254.8e6 Pa in kN and cm is 254.8e6 / 1000 * 0.01 * 0.01 = 25.48.
  return pascals / u.ResForceFactor * u.ResLengthFactor * u.ResLengthFactor;
}

double SpecificWeightFromSI(double newtonsPerCubicMetre)
{
  const Units& u = GiveCurrentUnits();
  return newtonsPerCubicMetre / u.ResForceFactor * u.ResLengthFactor * u.ResLengthFactor * u.ResLengthFactor;
}

const SteelProfileRow* FindSteelProfile(const std::string& name)
{
  // Relies on SteelProfiles being sorted in strcmp order; a row out of order could make existing
  // names unfindable.
  int low = 0;
  int high = NumSteelProfiles - 1;
  while (low <= high) {
    const int mid = (low + high) / 2;
    const int c = std::strcmp(name.c_str(), SteelProfiles[mid].Name);
    if (c == 0)
      return &SteelProfiles[mid];
    if (c < 0)
      high = mid - 1;
    else
      low = mid + 1;
  }
  return nullptr;
}

double GiveSteelYieldStress(double grade)
{
  // Grades are taken by range, so 39.9 still counts as A37, as does any negative number.
  if (grade < 40.0)
    return StressFromSI(YieldA37);
  if (grade < 50.0)
    return StressFromSI(YieldA42);
  if (grade < 60.0)
    return StressFromSI(YieldA52);
  FatalMessage("error in Material::GiveSteelSectionProps\n");
}

void GiveSteelGradeStrengths(double& fy37, double& fy42, double& fy52)
{
  fy37 = StressFromSI(YieldA37);
  fy42 = StressFromSI(YieldA42);
  fy52 = StressFromSI(YieldA52);
}

void GiveSteelProps(double, double& E, double& nu, double& G, double& specificWeight)
{
  E = StressFromSI(SteelE);
  G = StressFromSI(SteelG);
  nu = SteelNu;
  specificWeight = SpecificWeightFromSI(SteelSpecificWeight);
  // Tested only after the results are set: later calls still return values and skip just the
  // printing.
  if (steelPrinted)
    return;
  steelPrinted = true;
  InfoLine("\nYoung module for Steel: E=", Modulus{E});
  InfoLine("Transversal elasticity module for Steel: G=", Modulus{G});
  InfoLine("Specific weight for Steel: SW=", SpecificWeight{specificWeight});
  InfoLine("Poisson coefficient for Steel: nu=", nu);
  InfoLine();
}

double GiveConcreteE(double fck)
{
  // The formula works in MPa, hence the factor 1e6 to Pa: fck = 25 gives 8500 * 33^(1/3), about
  // 27264 MPa.
  return StressFromSI(8500.0 * std::pow(fck + 8.0, 0.3333333333333333) * 1e6);
}

void GiveConcreteProps(double fck, double& E, double& nu, double& G)
{
  E = GiveConcreteE(fck);
  nu = ConcreteNu;
  // The factor is 1 / (2 * (1 + 0.2)), so it has to change together with ConcreteNu.
  G = E * 0.4166666666666667;
  if (concretePrinted)
    return;
  // One flag covers all strengths: a later call with another fck prints nothing.
  concretePrinted = true;
  InfoLine("\nConcrete HA-", fck);
  InfoLine("Young module for Concrete: E=", Modulus{E});
  InfoLine("Transversal elasticity module for Concrete: G=", Modulus{G});
  InfoLine("Poisson coefficient for Concrete: nu=", nu);
  InfoLine();
}

double RectangleTorsionFactor(double r)
{
  static constexpr double ratios[] = {1.0, 1.5, 2.0, 2.5, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0, 9.0, 10.0};
  static constexpr double betas[] = {0.141, 0.196, 0.229, 0.249, 0.263, 0.281, 0.291, 0.299, 0.303, 0.307, 0.31, 0.313};
  constexpr int n = sizeof(ratios) / sizeof(ratios[0]);
  for (int k = 0; k + 1 < n; ++k) {
    // Takes the nearest tabulated ratio without interpolation. The limit is the midpoint and a tie
    // goes up: 1.2 gives 0.141, 1.25 gives 0.196.
    if (0.5 * (ratios[k] + ratios[k + 1]) > r)
      return betas[k];
  }
  // Ratios from 9.5 to below 10 take the last entry; from 10 on the factor is 0.333.
  return r < ratios[n - 1] ? betas[n - 1] : 0.333;
}

void GiveRectangleSectionProps(double widthY, double widthZ, double& Iy, double& Iz, double& J, double& A)
{
  constexpr double Twelfth = 0.08333333333333333;
  const double b = widthY;
  const double h = widthZ;
  Iy = b * h * h * h * Twelfth;
  Iz = b * b * b * h * Twelfth;
  A = b * h;
  const double a = std::fmin(b, h);
  const double c = std::fmax(b, h);
  // The shorter side is cubed, whichever axis it lies along. For 0.2 x 0.5 the ratio is 2.5 and J
  // = 0.249 * 0.008 * 0.5 = 9.96e-4.
  J = RectangleTorsionFactor(c / a) * a * a * a * c;
}

void PrintConcreteSpecificWeight(double specificWeight)
{
  if (concreteWeightPrinted)
    return;
  concreteWeightPrinted = true;
  InfoLine("\nSpecific weight for Concrete: SW=", SpecificWeight{specificWeight});
}

void PrintSteelShellSpecificWeight(double specificWeight)
{
  if (steelShellWeightPrinted)
    return;
  // Has its own flag, apart from the steel block, so a run can print a specific weight for steel
  // from both.
  steelShellWeightPrinted = true;
  InfoLine("\nSpecific weight for Steel: SW=", SpecificWeight{specificWeight});
}

}  // namespace strakon
