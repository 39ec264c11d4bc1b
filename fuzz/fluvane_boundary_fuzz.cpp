// Reads any text as the body sets of a fluid domain over a fixed small
// geometry, after a fixed fluid set, and then as its boundary block: the
// body cards and their element lists, the body normals, the boundary
// cards, the body conditions, the nodal wall forces, the face integrals and
// the wall-load files.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "fluvane/domain/model/bodymesh.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/input.h"
#include "fluvane/mesh/meshfile.h"
#include "fuzz/catchfatal.h"
#include "ground/base/alloc.h"
#include "ground/base/error.h"
#include "ground/base/intvec.h"
#include "ground/base/plex.h"

namespace {

// The unit cube's corners and a point off it.
constexpr char kNodes[] = "1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n5 0 0 1\n6 1 0 1\n7 1 1 1\n8 0 1 1\n9 2 2 2\n";
constexpr char kFluid[] =
    "Options;\nElmSets;\nSet 1 Type Fluid ElmType Tetrahedra NNode 4;\nPhysicalPropertiesFunctions;\n"
    "EndPhysicalPropertiesFunctions;\nElements\n1 1 2 3 7\n2 1 3 4 7\n3 1 4 8 7\n4 1 8 5 7\n5 1 5 6 7\n"
    "6 1 6 2 7\nEnd Elements\n";

bool MentionsInclude(const std::string& text)
{
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find("include") != std::string::npos;
}

struct Geometry : fluvane::Plex<fluvane::Node> {
  Geometry() : Plex(100, "All the Nodes of the geometry") {}
  ~Geometry() { fluvane::DeleteEntries(*this); }
};

void Run(const std::string& file)
{
  Geometry geometry;
  std::istringstream nodes(kNodes);
  fluvane::ReadNodes(nodes, geometry, 1.0, 3);
  fluvane::IntVec localToGlobal, globalToLocal;
  globalToLocal.Resize(geometry.Last(), 0);
  fluvane::RunState run;
  run.gravity[3] = -9.81;
  fluvane::FluidDomain d(&geometry, nullptr, &localToGlobal, &globalToLocal, 1, 0, run);
  d.Name = "Fluid Domain";
  for (fluvane::equation::Flag flag : {fluvane::equation::Velocity, fluvane::equation::Pressure,
                                       fluvane::equation::Temperature, fluvane::equation::Turbulence})
    d.EquationFlags[flag] = 1;
  fluvane::Input input(file);
  input.SetUnits(std::make_unique<fluvane::Units>("[m]", "[s]", "[Kg]", "[rad]", "[Gt]"));
  input.NextLine();
  input.GiveFirstWord();
  d.ReadElementSets(input);
  d.NumberNodes(input);
  d.InitData();
  int cursor = 0;
  while (fluvane::BodyMesh* body = d.NextBodyMesh(cursor))
    body->Initialise();
  d.CalcNormals3D();
  while (fluvane::ReaVec* n = d.NormalToSurface.Next(cursor))
    n->normalise();
  d.ReadBoundaries(input);
  d.Dn = 1000.0;
  d.MoveBodies();
  std::ostringstream result, mesh, sat;
  d.WriteForStrakon(result, mesh);
  d.WriteSinkAndTrim(sat);
  d.WriteForces(result);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fluvane::SetFatalHook(fuzzing::Silent);
  platform::SetFatalAction(platform::FatalAction::Throw);
  fluvane::SetVerbosity(2);
  fluvane::AllocInit(1 << 20);
  const std::string text(reinterpret_cast<const char*>(data), size);
  if (MentionsInclude(text))
    return 0;  // includes may name any file
  const std::string file = "boundary_fuzz_" + std::to_string(getpid()) + ".dat";
  std::ofstream(file, std::ios::binary) << kFluid << text;
  try {
    Run(file);
  } catch (const platform::FatalExit&) {
  }
  fluvane::AllocReset();
  std::remove(file.c_str());
  return 0;
}
