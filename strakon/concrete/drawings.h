#pragma once

#include "strakon/concrete/barlayout.h"

namespace strakon {

// True when the bars of a layout provide at least the area As (m2).
bool ProvidesArea(const BarLayout& layout, double As);

}  // namespace strakon
