#pragma once

#include <ostream>
#include <string>

namespace fluvane {

// Keywords of the data file and their codes. Names compare ignoring case;
// every unknown name or code is a fatal report. Writers append the name to
// a report stream and return it.

// Unknown and property codes: the unknowns and material properties that
// initial data, conditions and element-set functions are indexed by.
namespace unknown {
enum Code : int {
  VelocityX = 1,
  VelocityY,
  VelocityZ,
  Pressure,
  Temperature,
  Pseudoconcentration,
  EddyKineticEnergy,
  EddyEpsilon,
  EddyOmega,
  EddyKtau,
  KineticEnergy,
  EddyViscosity,
  WaveElevation,
  AccelerationX,
  AccelerationY,
  AccelerationZ,
  HeatSource,
  Viscosity,
  TurbulenceLevel,
  EddyLength,
  Density,
  Compressibility,
  SpecificHeat,
  Conductivity,
  Floatability,
  HeatFlux,
  FluidUserDefined1,
  FluidUserDefined2,
  FluidUserDefined3,
  SolidUserDefined1,
  SolidUserDefined2,
  SolidUserDefined3,
  MeshDeformationX,
  MeshDeformationY,
  MeshDeformationZ,
  HeatSourceReaction,
  HeatFluxReaction,
  ConductivityXX,
  ConductivityXY,
  ConductivityYY,
  ConductivityXZ,
  ConductivityYZ,
  ConductivityZZ,
  SolidDensity,
  MechanicalStrain,
  Count = 46  // length of a table indexed by code
};
}  // namespace unknown

int GiveUnkType(const std::string& name);  // an unknown::Code
int GiveUnkMagnitude(int unkType);         // magnitude code of Units
int GiveUnkIndex(int unkType);             // position in the solver's tables

int GiveElmType(const std::string& name);  // 0 Punctual to 6 Prisma
std::ostream& WriteElmType(std::ostream& stream, int type);
int GiveLinearNodes(int type);
int GiveElementKind(int type, int nnode);  // 0 to 16
std::ostream& WriteElementKind(std::ostream& stream, int kind);
int GiveElementOrder(int kind);
int IsQuadratic(int kind);

std::ostream& WriteAnalysisType(std::ostream& stream, int type);
std::ostream& WriteDimension(std::ostream& stream, int dimension);

// Time integration schemes, in the order of their names.
namespace timescheme {
enum Code : int {
  ForwardEuler = 0,
  BackwardEuler,
  CrankNicolson,
  StabilisedFic,
  AdamsBashforth2,
  AdamsBashforth3,
  AdamsMoulton3
};
}  // namespace timescheme

int GiveTimeScheme(const std::string& name);  // a timescheme::Code
std::ostream& WriteTimeScheme(std::ostream& stream, int scheme);
// One step of scheme from y(n-1), y(n) and the rates r(n-2) to r(n+1).
double TimeIntegrate(int scheme, double dt, double yPrev, double y, double rPrev2, double rPrev, double r,
                     double rNext);

int GiveToolType(const std::string& name);
int GiveStartUpControl(const std::string& name);
int IsSpeedStartUp(int control);

int GiveBackgroundMeshType(const std::string& name);
std::ostream& WriteBackgroundMeshType(std::ostream& stream, int type);

}  // namespace fluvane
