#pragma once

namespace fluvane {

// Pressure stabilisation time of a node with convective time tau,
// viscosity nu, speed q and element size h (meanSpeed: the run's mean
// speed).
double CalcPressureTau(double tau, double nu, double q, double h, double meanSpeed);
// The purely viscous form 1 / (4 nu / h^2).
double CalcPressureTauDiffusive(double nu, double q, double h);

}  // namespace fluvane
