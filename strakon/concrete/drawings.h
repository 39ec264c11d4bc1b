#pragma once

// Section and elevation drawings of the concrete design report:
// ConcreteSection::DrawSection and ConcreteDesign::DrawElevation.
#include "strakon/concrete/concretedesign.h"
