#pragma once

#include <functional>
#include <ostream>
#include <string>

#include "fluvane/input/units.h"

namespace fluvane {

// Undoes UnitConversion::Apply.
double InverseApply(const UnitConversion& c, double value);

// Opens the file, writes it and closes it; a failed write or close is fatal
// "Error writing file <name>".
void WriteCheckedFile(const std::string& name, const std::function<void(std::ostream&)>& write);

}  // namespace fluvane
