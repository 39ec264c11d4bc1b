#pragma once

#include <fstream>
#include <initializer_list>
#include <memory>
#include <sstream>
#include <string>

#include "fluvane/domain/model/bodymesh.h"
#include "fluvane/domain/model/domain_testing.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/input.h"
#include "fluvane/mesh/meshfile.h"
#include "ground/base/error_testing.h"
#include "ground/base/intvec.h"
#include "ground/base/owningplex.h"

namespace fluvane::test {

// "Set n Type Fluid ..." with empty property functions and its elements.
inline std::string FluidBlock(int number, const std::string& type, int nnode, const std::string& elements)
{
  return "Set " + std::to_string(number) + " Type Fluid ElmType " + type + " NNode " + std::to_string(nnode) +
         ";\nPhysicalPropertiesFunctions;\nEndPhysicalPropertiesFunctions;\nElements\n" + elements + "End Elements\n";
}

// "Set n Type Body <words> ..." with empty property functions and its elements.
inline std::string BodyBlock(int number, const std::string& words, const std::string& type, int nnode,
                             const std::string& elements)
{
  return "Set " + std::to_string(number) + " Type Body " + words + " ElmType " + type + " NNode " +
         std::to_string(nnode) + ";\nPhysicalPropertiesFunctions;\nEndPhysicalPropertiesFunctions;\nElements\n" +
         elements + "End Elements\n";
}

// The unit cube centred at the origin: corners 1-8, fluid tetrahedra
// inside for the numbering, its twelve outward triangles the body.
inline const char* const kCubeNodes =
    "1 -0.5 -0.5 -0.5\n2 0.5 -0.5 -0.5\n3 0.5 0.5 -0.5\n4 -0.5 0.5 -0.5\n"
    "5 -0.5 -0.5 0.5\n6 0.5 -0.5 0.5\n7 0.5 0.5 0.5\n8 -0.5 0.5 0.5\n";
inline const char* const kCubeTetrahedra = "1 1 2 3 7\n2 1 3 4 7\n3 1 4 8 7\n4 1 8 5 7\n5 1 5 6 7\n6 1 6 2 7\n";
inline const char* const kCubeFaces =
    "11 1 3 2\n12 1 4 3\n13 5 6 7\n14 5 7 8\n15 1 2 6\n16 1 6 5\n"
    "17 2 3 7\n18 2 7 6\n19 3 4 8\n20 3 8 7\n21 4 1 5\n22 4 5 8\n";

// [0, lx] x [0, ly] in nx x ny squares cut into triangles, nodes ("n x y
// 0" lines) numbered row by row from 1; the element lists of the fluid
// triangles, of the lines along y = 0 (normals out of the fluid) and along
// y = ly.
struct TriangleGrid {
  TriangleGrid(int columns, int rows, double lx, double ly) : nx(columns), ny(rows)
  {
    std::ostringstream n, f, b, t;
    for (int j = 0; j <= ny; ++j)
      for (int i = 0; i <= nx; ++i)
        n << Id(i, j) << ' ' << lx * i / nx << ' ' << ly * j / ny << " 0\n";
    int e = 0;
    for (int j = 0; j < ny; ++j)
      for (int i = 0; i < nx; ++i) {
        f << ++e << ' ' << Id(i, j) << ' ' << Id(i + 1, j) << ' ' << Id(i + 1, j + 1) << '\n';
        f << ++e << ' ' << Id(i, j) << ' ' << Id(i + 1, j + 1) << ' ' << Id(i, j + 1) << '\n';
      }
    for (int i = 0; i < nx; ++i) {
      b << i + 1 << ' ' << Id(i + 1, 0) << ' ' << Id(i, 0) << '\n';
      t << i + 1 << ' ' << Id(i, ny) << ' ' << Id(i + 1, ny) << '\n';
    }
    nodes = n.str();
    fluid = f.str();
    bottom = b.str();
    top = t.str();
  }
  int Id(int i, int j) const { return 1 + i + (nx + 1) * j; }

  int nx, ny;
  std::string nodes, fluid, bottom, top;
};

// A fluid domain of the space dimension over the geometry's nodes ("n x y z"
// lines) with the element sets of an "ElmSets" block, numbered and sized for
// the equation flags, its sets initialised (construction warnings
// suppressed). The domain runs on the fixture's own run state, which
// starts as the given one in the space dimension.
class BodyDomain {
 public:
  BodyDomain(const std::string& nodes, const std::string& sets, std::initializer_list<int> flags, int dimension = 3,
             const RunState& start = RunState{})
      : run(start)
  {
    run.spaceDimension = dimension;
    const VerbosityScope quiet(2);  // construction warnings are not under test
    std::istringstream stream(nodes);
    ReadNodes(stream, geometry, 1.0, 3);
    globalToLocal.Resize(geometry.Last(), 0);
    domain = std::make_unique<FluidDomain>(&geometry, nullptr, &localToGlobal, &globalToLocal, 1, 0, run);
    domain->Name = "Fluid Domain";
    for (int f : flags)
      domain->EquationFlags[f] = 1;
    Input input(WriteScratch("sets.dat", "Options;\nElmSets;\n" + sets + "EndElmSets;\n"));
    input.SetUnits(std::make_unique<Units>("[m]", "[s]", "[Kg]", "[rad]", "[Gt]"));
    input.NextLine();
    input.GiveFirstWord();
    domain->ReadElementSets(input);
    domain->NumberNodes(input);
    domain->InitData();
    int cursor = 0;
    while (BodyMesh* body = domain->NextBodyMesh(cursor))
      body->Initialise();
  }
  BodyDomain(const BodyDomain&) = delete;
  BodyDomain& operator=(const BodyDomain&) = delete;

  FluidDomain* operator->() { return domain.get(); }
  FluidDomain& operator*() { return *domain; }
  BodyMesh& Body(int set) { return *domain->GiveBodyMesh(set); }
  // Local number of a geometry node.
  int Local(int g) const { return globalToLocal[g]; }
  // Normals as the boundary preparation leaves them: unit vectors.
  void CalcNormals()
  {
    if (run.spaceDimension == 2)
      domain->CalcNormals2D();
    else
      domain->CalcNormals3D();
    int cursor = 0;
    while (ReaVec* n = domain->NormalToSurface.Next(cursor))
      n->normalise();
  }
  // Reads a boundary block ("Boundary;" ... "EndBoundary;").
  void ReadBoundaries(const std::string& block)
  {
    Input input(WriteScratch("boundary.dat", block));
    input.SetUnits(std::make_unique<Units>("[m]", "[s]", "[Kg]", "[rad]", "[Gt]"));
    domain->ReadBoundaries(input);
  }

  RunState run;  // the domain's
  OwningPlex<Node> geometry{100, "All the Nodes of the geometry"};
  IntVec localToGlobal, globalToLocal;
  std::unique_ptr<FluidDomain> domain;
};

}  // namespace fluvane::test
