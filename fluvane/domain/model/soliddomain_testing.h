#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "fluvane/domain/model/domain_testing.h"
#include "fluvane/domain/model/soliddomain.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/input.h"
#include "fluvane/mesh/meshfile.h"
#include "ground/base/error_testing.h"
#include "ground/base/intvec.h"
#include "ground/base/owningplex.h"

namespace fluvane::test {

// Node lines and element lines of the rectangle [x0, x0 + nx h] x [0, ny h]
// cut into squares of side h, each split into two counter-clockwise
// triangles; nodes numbered from first, elements from 1.
struct RectangleMesh {
  RectangleMesh(int nx, int ny, double h, double x0 = 0.0, int first = 1)
  {
    const auto id = [&](int i, int j) { return first + i + (nx + 1) * j; };
    std::ostringstream out;
    out.precision(17);
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i)
        out << id(i, j) << ' ' << x0 + i * h << ' ' << j * h << " 0\n";
    nodes = out.str();
    out.str("");
    int e = 0;
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        out << ++e << ' ' << id(i, j) << ' ' << id(i + 1, j) << ' ' << id(i + 1, j + 1) << '\n';
        out << ++e << ' ' << id(i, j) << ' ' << id(i + 1, j + 1) << ' ' << id(i, j + 1) << '\n';
      }
    elements = out.str();
  }
  std::string nodes, elements;
};

// "Set n Type Solid ..." with its property functions (one "Function" line
// each) and its elements.
inline std::string SolidBlock(int number, const std::string& type, int nnode, const std::string& properties,
                              const std::string& elements)
{
  return "Set " + std::to_string(number) + " Type Solid ElmType " + type + " NNode " + std::to_string(nnode) +
         ";\nPhysicalPropertiesFunctions;\n" + properties + "EndPhysicalPropertiesFunctions;\nElements\n" + elements +
         "End Elements\n";
}

// A solid domain read from the text of its definition (from the
// "SolidDefinition" line through "EndElmSets") over the geometry's nodes.
// The domain runs on the fixture's own run state.
class SolidText {
 public:
  SolidText(const std::string& nodes, const std::string& definition, int dimension = 2)
  {
    run.spaceDimension = dimension;
    std::istringstream stream(nodes);
    ReadNodes(stream, geometry, 1.0, 3);
    globalToLocal.Resize(geometry.Last(), 0);
    Input input(WriteScratch("solid.dat", definition));
    input.SetUnits(std::make_unique<Units>("[m]", "[s]", "[Kg]", "[rad]", "[Gt]"));
    input.NextLine();
    input.HasWord("SolidDefinition");
    domain = std::make_unique<SolidDomain>(&geometry, &input, &localToGlobal, &globalToLocal, 2, 1, run);
  }
  SolidText(const SolidText&) = delete;
  SolidText& operator=(const SolidText&) = delete;

  SolidDomain* operator->() { return domain.get(); }
  SolidDomain& operator*() { return *domain; }

  RunState run;  // the domain's
  OwningPlex<Node> geometry{100, "All the Nodes of the geometry"};
  IntVec localToGlobal, globalToLocal;
  std::unique_ptr<SolidDomain> domain;
};

}  // namespace fluvane::test
