#pragma once

#include "strakon/model/profiles.h"
#include "strakon/model/units.h"

namespace strakon {

// Unit sets that live for the whole test run, so that they may stay the
// current units of the catalogue conversions.
inline const Units& SiUnits()
{
  static const Units u;
  return u;
}

// Results in kN and cm (pressures in kN/cm2); materials in kN and mm.
inline const Units& KilonewtonCentimetreUnits()
{
  static const Units u = [] {
    Units k;
    k.ResForceFactor = 1000.0;
    k.ResLengthFactor = 0.01;
    k.ResPressureFactor = 1e7;
    k.ResForceName = "kN";
    k.ResLengthName = "cm";
    k.ResPressureName = "kN/cm2";
    k.LoadForceFactor = 1000.0;
    k.LoadLengthFactor = 0.001;
    return k;
  }();
  return u;
}

// Makes SI the current units of the catalogue conversions.
inline void UseSiUnits()
{
  SetCurrentUnits(SiUnits());
}

}  // namespace strakon
