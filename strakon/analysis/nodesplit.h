#pragma once

#include <cstdint>

namespace strakon {

class Assambler;
class Project;

// Gives a node shared by elements of different materials one copy per
// further material (Material::IsEqual), numbered after the highest node and
// joined to it through the equation numbering; the elements of the first
// material met keep the node. A node already split is not split again, so
// that later calls create nothing. Adds the copies to NumSplitNodes and
// gives their number.
int32_t SplitNodesByMaterial(Project& project, Assambler& assambler);

}  // namespace strakon
