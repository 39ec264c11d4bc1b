#pragma once

#include <string>

#include "strakon/model/steelprofiletable.h"

namespace strakon {

class Units;

// The units of the model whose materials were read last (SI until then):
// every built-in constant given in SI units is converted into them.
void SetCurrentUnits(const Units& units);
const Units& GiveCurrentUnits();

// SI values into the current model units.
double LengthFromSI(double metres);
double AreaFromSI(double squareMetres);
double InertiaFromSI(double metresToTheFourth);
double StressFromSI(double pascals);
double SpecificWeightFromSI(double newtonsPerCubicMetre);

// The profile of that name (byte-order bisection), or null.
const SteelProfileRow* FindSteelProfile(const std::string& name);

// Yield stress of a steel grade number in model units; 60 or more is fatal.
double GiveSteelYieldStress(double grade);
// Yield stresses of the grades A37, A42 and A52 in model units.
void GiveSteelGradeStrengths(double& fy37, double& fy42, double& fy52);
// Steel constants in model units (the grade does not matter); the first
// call of the run writes the steel block into the information stream.
void GiveSteelProps(double grade, double& E, double& nu, double& G, double& specificWeight);
// Concrete constants of the characteristic strength fck (MPa) in model
// units; the first call of the run writes the concrete block.
void GiveConcreteProps(double fck, double& E, double& nu, double& G);
// Young's modulus of concrete of strength fck (MPa), in model units.
double GiveConcreteE(double fck);

// Torsion factor of a full rectangle whose sides have the ratio r >= 1.
double RectangleTorsionFactor(double r);
// Section values of a full widthY x widthZ rectangle.
void GiveRectangleSectionProps(double widthY, double widthZ, double& Iy, double& Iz, double& J, double& A);

// The specific-weight lines of concrete and of steel shells, each written
// once per run.
void PrintConcreteSpecificWeight(double specificWeight);
void PrintSteelShellSpecificWeight(double specificWeight);

}  // namespace strakon
