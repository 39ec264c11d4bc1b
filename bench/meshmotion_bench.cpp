// Mesh motion: propagation of the displacement of the bottom face of a
// tetrahedral box through its node graph, then the ten smoothing sweeps,
// and one whole mesh deformation by all data, in nodes per second.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/driver/problem.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/input.h"
#include "fluvane/mesh/mesh.h"
#include "fluvane/mesh/meshfile.h"
#include "fluvane/mesh/nodegraph.h"
#include "fluvane/mesh/propagate.h"
#include "ground/base/bitvec.h"
#include "ground/base/clock.h"
#include "ground/base/error.h"
#include "ground/base/intvec.h"
#include "ground/base/reavec.h"

namespace {

namespace fs = std::filesystem;
using fluvane::Node;
using fluvane::Plex;

// n^3 cubes of side 1, six tetrahedra each; (n + 1)^3 nodes, numbered row
// by row from the bottom face, as "id x y z" and "e a b c d" lines.
void BoxText(int n, std::ostringstream& nodeText, std::ostringstream& tetrahedra)
{
  const int m = n + 1;
  const auto id = [m](int i, int j, int k) { return (k * m + j) * m + i + 1; };
  for (int k = 0; k <= n; ++k)
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i)
        nodeText << id(i, j, k) << ' ' << i << ' ' << j << ' ' << k + 0.2 * std::sin(i + j) << '\n';
  // Paths from corner 0 to corner 6; the order of the middle nodes keeps
  // every volume positive.
  static constexpr int paths[6][2] = {{1, 2}, {5, 1}, {2, 3}, {3, 7}, {4, 5}, {7, 4}};
  int e = 0;
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        const int c[8] = {id(i, j, k),     id(i + 1, j, k),     id(i + 1, j + 1, k),     id(i, j + 1, k),
                          id(i, j, k + 1), id(i + 1, j, k + 1), id(i + 1, j + 1, k + 1), id(i, j + 1, k + 1)};
        for (const auto& p : paths)
          tetrahedra << ++e << ' ' << c[0] << ' ' << c[p[0]] << ' ' << c[p[1]] << ' ' << c[6] << '\n';
      }
}

// n^3 cubes, six tetrahedra each; (n + 1)^3 nodes.
struct TetraBox {
  explicit TetraBox(int n) : count((n + 1) * (n + 1) * (n + 1))
  {
    const int m = n + 1;
    std::ostringstream nodeText, tetrahedra;
    BoxText(n, nodeText, tetrahedra);
    std::istringstream nodeStream(nodeText.str());
    fluvane::ReadNodes(nodeStream, nodes, 1.0, 3);
    int cursor = 0;
    while (Node* node = nodes.Next(cursor))
      node->number[1] = node->number[0];
    std::istringstream volume("ElmType Tetrahedra NNode 4 Elements\n" + tetrahedra.str() + "End Elements");
    mesh = fluvane::Mesh::ReadMeshFile(1, volume, nodes);
    meshes.Put(1, mesh.get());
    graph = fluvane::CalcNodeElements(nodes, meshes, 1);
    map = fluvane::IntVec(count);
    for (int i = 1; i <= count; ++i)
      map[i] = i;
    seeds = fluvane::BitVec(static_cast<std::uint32_t>(count));
    for (int i = 1; i <= m * m; ++i)
      seeds.Set(i);
  }
  ~TetraBox()
  {
    int cursor = 0;
    while (Node* node = nodes.Next(cursor))
      delete node;
  }

  int count;
  Plex<Node> nodes{1000, "All the Nodes"};
  std::unique_ptr<fluvane::Mesh> mesh;
  Plex<fluvane::Mesh> meshes{5, "Fluid"};
  std::unique_ptr<fluvane::SparseMatrixStruct> graph;
  fluvane::IntVec map;
  fluvane::BitVec seeds;
};

void BM_PropagateAndSmooth(benchmark::State& state)
{
  const TetraBox box(static_cast<int>(state.range(0)));
  const auto n = static_cast<std::uint32_t>(box.count);
  fluvane::ReaVec dx(n), dy(n), dz(n), distance(n), weight(n, 1.0);
  for (auto _ : state) {
    distance = 0.0;
    dx = 0.0;
    dy = 0.0;
    dz = 0.0;
    for (std::uint32_t i = 1; i <= n && box.seeds.Test(static_cast<int>(i)); ++i)
      dz[i] = 0.1;
    fluvane::PropagateDisplacements(*box.graph, box.nodes, box.seeds, distance, dx, dy, dz, box.map, 1);
    fluvane::SmoothDisplacements(*box.graph, box.seeds, weight, dx, dy, dz, 10);
    benchmark::DoNotOptimize(dz.Data());
  }
  state.SetItemsProcessed(state.iterations() * box.count);
}
// 46^3 = 97 336 nodes.
BENCHMARK(BM_PropagateAndSmooth)->Arg(20)->Arg(45)->Unit(benchmark::kMillisecond);

// One mesh deformation by all data (type 2) of the same box through the
// flow solver: the bottom face displaced by a function, the top face fixed,
// the rest propagated and smoothed; in nodes per second.
void BM_MeshDeformationByAllData(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0)), m = n + 1;
  std::ostringstream text, tetrahedra;
  text << "FLUVANE_3D;\nOutputUnits Length [m] Time [s] Mass [Kg];\nInternalUnits Length [m] Time [s] Mass [Kg];\n"
          "ProblemDefinition;\nGeneralData Number_of_Steps 1 Time_Increment \"0.1\" [s] OutPut_Step 1 "
          "Max_Iterations 1;\nPhysicalData Gravity 0 0 -9.81 [m/s2];\nNodes CoordinateUnits [m];\n";
  BoxText(n, text, tetrahedra);
  text << "FluidDefinition Solve_Mesh_Deformation MeshDeformationType ByAllData Integration_Scheme "
          "Backward_Euler;\nInitialDataFunctions;\nEndInitialDataFunctions;\nMeshDeformationFunctions "
          "MeshDeformationX \"0\" [m] MeshDeformationY \"0\" [m] MeshDeformationZ \"0.01*x\" [m];\nElmSets;\n"
          "Set 1 Type Fluid Name Water ElmType Tetrahedra NNode 4;\nPhysicalPropertiesFunctions;\n"
          "Function Density \"1000\" [Kg/m3];\nEndPhysicalPropertiesFunctions;\nElements\n"
       << tetrahedra.str() << "End Elements\nEndElmSets;\nBoundary;\n";
  for (int i = 1; i <= m * m; ++i)
    text << "Node " << i << " DMesh Fix_Field;\nNode " << m * m * n + i << " DMesh Fix_Null;\n";
  text << "EndBoundary;\nTotalDefinition;\nToleranceData;\nElmSets;\nEndElmSets;\n";
  const fs::path dir = fs::temp_directory_path() / "fluvane_meshmotion_bench";
  fs::create_directories(dir);
  fs::current_path(dir);
  std::ofstream("box.dat") << text.str();
  fluvane::SetVerbosity(2);
  fluvane::TimeTable::SetOff(true);
  fluvane::RunState run;
  run.spaceDimension = 3;
  {
    fluvane::Input input("box.dat");
    fluvane::Problem problem(&input, "box.dat", run);
    problem.ReadData();
    problem.ReadDomains();
    problem.InitDomains();
    run.step = 1;
    for (auto _ : state) {
      problem.Fluid->SolveMeshDeformation(2);
      benchmark::DoNotOptimize(problem.Fluid->Mz.Data());
    }
    state.SetItemsProcessed(state.iterations() * m * m * m);
  }
}
// 47^3 = 103 823 nodes.
BENCHMARK(BM_MeshDeformationByAllData)->Arg(46)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
