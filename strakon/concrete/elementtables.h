#pragma once

namespace strakon {

// The kind of reinforcement of an element use (0 to 7) as the properties
// table names it; use 0 is "A flexión" for the bending classes 1 and 2.
const char* ReinforcementKind(int elementUse, int bendingClass);

}  // namespace strakon
