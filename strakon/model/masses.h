#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace strakon {

class Project;

// Point mass of a node: one value per degree of freedom, result units.
struct NodalMass {
  std::vector<double> Values;
};

// Distributed mass on an element; the records of one element keep their
// input order.
enum ElementMassType { BeamMass = 0, FaceShellMass = 1, SurfaceShellMass = 2, SurfaceSolidMass = 3, FaceSolidMass = 4 };

struct ElementMass {
  int Type = BeamMass;
  int Face = 0;
  double Mass = 0.0;           // surface masses
  std::vector<double> Values;  // beam (4) and face (6) masses
};

using NodalMassMap = std::map<int32_t, NodalMass>;
using ElementMassMap = std::map<int32_t, std::vector<ElementMass>>;

// The type code of a keyword compared as a whole (any letter case), or -1.
int ElementMassTypeOf(const std::string& keyword);

// Reads a "nodal_point_mass" block into the project's nodal masses.
void ReadNodalMasses(Project& p, std::istream& is);
// Reads an "element_mass" block into the project's element masses.
void ReadElementMasses(Project& p, std::istream& is);
// Reads one mass line of the given type after its element number.
ElementMass ReadYourMass(const Project& p, int type, int32_t elem, const std::string& line);

}  // namespace strakon
