#pragma once

// Forces table with the strength diagrams and the element tables of the
// concrete design report: ConcreteDesign::WriteForcesTable and
// ConcreteDesign::WritePropertiesTable.
#include "strakon/concrete/concretedesign.h"
