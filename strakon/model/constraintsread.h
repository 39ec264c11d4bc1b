#pragma once

#include <istream>

namespace strakon {

class Project;

// Block constraints: one line per node with its flags, values and keys.
void ReadConstraints(Project& project, std::istream& is);
// Block elem_constraints: elastic supports per length or area of elements
// and element faces, spread to their corner nodes.
void ReadElemConstraints(Project& project, std::istream& is);

}  // namespace strakon
