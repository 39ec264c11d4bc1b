#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "fluvane/base/plex.h"
#include "fluvane/base/reavec.h"
#include "fluvane/input/units.h"
#include "fluvane/mesh/node.h"

namespace fluvane {

// Wall pressure rho p (idempotent) and hydrostatic pressure rho_h (x - x0).g
// at the nodes of a body (entry k of their numbers); mode 1 clips the head
// at 0.
void CalcWallPressures(const Plex<Node>& nodes, ReaVec& wallPressure, ReaVec& hydrostatic, const ReaVec& pressure,
                       const ReaVec& density, int k, int mode);

// Undoes UnitConversion::Apply.
double InverseApply(const UnitConversion& c, double value);

// Opens the file, writes it and closes it; a failed write or close is fatal
// "Error writing file <name>".
void WriteCheckedFile(const std::string& name, const std::function<void(std::ostream&)>& write);

}  // namespace fluvane
