#pragma once

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/domain/model/soliddomain.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/input.h"
#include "fluvane/mesh/meshfile.h"
#include "fluvane/mesh/nodegraph.h"
#include "ground/base/intvec.h"
#include "ground/base/plex.h"

namespace fluvane::test {

// A fluid or solid domain filled by hand: the geometry's nodes ("n x y z"
// lines), element sets read from a data-file text ("ElmSet k ElmType T NNode
// n;" cards, each followed by its element list, ended by "End;"), the set
// nodes numbered in global order, the pattern and the operator matrices
// created empty.
class HandDomain {
 public:
  // With read set the sets' blocks follow their cards; the domain runs on
  // the fixture's own run state, or on the one given.
  HandDomain(const std::string& nodeLines, const std::string& sets, const std::string& file, bool solid = false,
             int read = 0)
      : HandDomain(nodeLines, sets, file, solid, read, own_)
  {}
  HandDomain(const std::string& nodeLines, const std::string& sets, const std::string& file, bool solid, int read,
             RunState& state)
      : run(state)
  {
    std::istringstream stream(nodeLines);
    ReadNodes(stream, geometry, 1.0, 3);
    const int k = solid ? 2 : 1;
    if (solid)
      domain = std::make_unique<SolidDomain>(&geometry, nullptr, &localToGlobal, &globalToLocal, 2, 0, run);
    else
      domain = std::make_unique<FluidDomain>(&geometry, nullptr, &localToGlobal, &globalToLocal, 1, 0, run);
    std::ofstream(file) << sets;
    Input input(file);
    input.SetUnits(std::make_unique<Units>("[m]", "[s]", "[Kg]", "[rad]", "[Gt]"));
    ReadSets(input, solid, k, read);
    Number(input);
    CreateMatrices(solid);
  }
  HandDomain(const HandDomain&) = delete;
  HandDomain& operator=(const HandDomain&) = delete;

  FluidDomain& operator*() { return *domain; }
  FluidDomain* operator->() { return domain.get(); }
  SolidDomain& Solid() { return static_cast<SolidDomain&>(*domain); }

  // The geometry's node list, which owns its nodes.
  struct NodeList : Plex<Node> {
    NodeList() : Plex(100, "All the Nodes of the geometry") {}
    ~NodeList() { DeleteEntries(*this); }
  };

 private:
  RunState own_;  // the domain's when none is given

 public:
  RunState& run;  // the domain's
  NodeList geometry;
  IntVec localToGlobal, globalToLocal;
  std::unique_ptr<FluidDomain> domain;

 private:
  void ReadSets(Input& input, bool solid, int k, int read)
  {
    for (input.NextLine(); !input.HasWord("End"); input.NextLine()) {
      const int number = input.GiveInt("ElmSet");
      std::unique_ptr<FluidMesh> owned(solid ? new SolidMesh(domain.get(), number, input, 4, 4, k, read)
                                             : new FluidMesh(domain.get(), number, input, 4, 4, k, read));
      FluidMesh* set = domain->Meshes.Put(number, std::move(owned));
      domain->FluidMeshes.Put(number, set);
      set->ReadElementData(input, geometry);
    }
  }

  void Number(Input& input)
  {
    globalToLocal.Resize(geometry.Last(), 0);
    domain->NumberNodes(input);
    int cursor = 0;
    while (FluidMesh* set = domain->NextFluidMesh(cursor))
      set->Initialise();
  }

  void CreateMatrices(bool solid)
  {
    FluidDomain& d = *domain;
    d.Structure = CalcNodeElements(d.Nodes, d.Meshes, d.DomainNumber);
    if (!d.Structure)
      FatalError("A domain without nodes");
    d.MassMatrix = std::make_unique<SymmetricSparseMatrix>(*d.Structure);
    for (auto* m : {&d.Dx, &d.Dy, &d.Dz})
      *m = std::make_unique<SystemSparseMatrix>(*d.Structure);
    if (solid)
      for (auto* m : {&d.LaplacianXX, &d.LaplacianXY, &d.LaplacianYY, &d.LaplacianXZ, &d.LaplacianYZ, &d.LaplacianZZ})
        *m = std::make_unique<SymmetricSparseMatrix>(*d.Structure);
    else
      d.LaplacianMatrix = std::make_unique<SymmetricSparseMatrix>(*d.Structure);
  }
};

// Node lines and one element set of the unit cube cut into n^3 cubes, each
// split into six positively oriented tetrahedra (hexahedra false) or kept as
// an 8-node hexahedron.
struct CubeGrid {
  CubeGrid(int n, bool tetrahedra)
  {
    const double h = 1.0 / n;
    const auto id = [n](int i, int j, int k) { return 1 + i + (n + 1) * (j + (n + 1) * k); };
    std::ostringstream out;
    out.precision(17);
    for (int k = 0; k <= n; ++k)
      for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
          out << id(i, j, k) << ' ' << i * h << ' ' << j * h << ' ' << k * h << '\n';
    nodes = out.str();
    out.str("");
    out << "ElmSet 1 ElmType " << (tetrahedra ? "Tetrahedra NNode 4;\nElements\n" : "Hexahedra NNode 8;\nElements\n");
    int element = 0;
    for (int k = 0; k < n; ++k)
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
          const int c[8] = {id(i, j, k),     id(i + 1, j, k),     id(i + 1, j + 1, k),     id(i, j + 1, k),
                            id(i, j, k + 1), id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)};
          if (!tetrahedra) {
            out << ++element;
            for (int v : c)
              out << ' ' << v;
            out << '\n';
            continue;
          }
          // Paths from corner 0 to corner 6 along the cube's edges; the sign
          // of each tetrahedron decides the order of its middle nodes.
          static constexpr int paths[6][2] = {{1, 2}, {1, 5}, {3, 2}, {3, 7}, {4, 5}, {4, 7}};
          static constexpr bool positive[6] = {true, false, false, true, true, false};
          for (int p = 0; p < 6; ++p) {
            const int a = paths[p][positive[p] ? 0 : 1], b = paths[p][positive[p] ? 1 : 0];
            out << ++element << ' ' << c[0] << ' ' << c[a] << ' ' << c[b] << ' ' << c[6] << '\n';
          }
        }
    out << "End Elements\nEnd;\n";
    sets = out.str();
    elements = element;
  }
  std::string nodes, sets;
  int elements;
};

}  // namespace fluvane::test
