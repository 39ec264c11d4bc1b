#pragma once

namespace fluvane {

// A domain's equation flags: entry n of `EquationFlags` is 1 when the domain
// solves equation n (or uses scheme or model n), else 0. Entry 0 is unused.
namespace equation {
enum Flag : int {
  Velocity = 1,
  Pressure = 2,
  Temperature = 3,
  Pseudoconcentration = 4,
  Turbulence = 5,  // any turbulence model
  Energy = 6,
  Transpiration = 7,  // free surface by transpiration
  Species = 8,
  Compressibility = 9,
  SolidElasticity = 10,  // no option sets it
  PhiProblems = 11,
  MeshDeformation = 12,
  BrickorCoupling = 13,  // coupling with the structural solver's solid module
  ShapeOptimisation = 14,
  KorviExchange = 15,
  NavierStokes = 16,  // monolithic, or fractional with one iteration
  FractionalStep = 17,
  Stokes = 18,
  SimplifiedEuler = 19,  // no option sets it
  Smagorinsky = 20,
  MixingLength = 21,
  KEpsilon = 22,
  KEpsilonLB = 23,
  KEpsilonLS = 24,
  KEpsilon2L = 25,
  KOmega = 26,
  KOmegaSST = 27,
  KKt = 28,
  KineticEnergy = 29,
  KineticEnergy2L = 30,
  SpalartAllmaras = 31,
  BaldwinLomax = 32,
  Count = 33  // length of `EquationFlags`
};
}  // namespace equation

// Mesh-deformation types ("MeshDeformationType"); any other word gives -1.
namespace meshdeformation {
enum Type : int { Unknown = -1, ByFunctions = 1, ByAllData = 2, ByBodies = 3 };
}

}  // namespace fluvane
