#pragma once

namespace strakon {

class Project;

// Turns every mesh of 3-noded triangles into 6-noded triangles, all
// together, so that triangles of two meshes that share an edge share its
// new node. A mid-side node is numbered from the highest node number
// upward in element order, takes the constraint that its two corners have
// in common and their common hinges. Gives the number of meshes converted.
int ConvertTo6Nodes(Project& project);

}  // namespace strakon
