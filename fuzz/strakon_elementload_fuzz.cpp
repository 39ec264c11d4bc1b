// Element-load blocks: a model with its static_load and dynamic_loads
// blocks is read, numbered, and its element loads are turned into nodal
// forces; every input ends in a load vector or in a fatal message, never in
// a crash.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>

#include "fuzz/catchfatal.h"
#include "strakon/base/matriu.h"
#include "strakon/base/messages.h"
#include "strakon/elements/assambler.h"
#include "strakon/elements/elementloads.h"
#include "strakon/elements/elemgeometry.h"
#include "strakon/elements/shellcentres.h"
#include "strakon/model/elem.h"
#include "strakon/model/loadtype.h"
#include "strakon/model/mesh.h"
#include "strakon/model/project.h"

namespace {

void AssembleElementLoads(strakon::Project& p, strakon::Assambler& assambler, strakon::ReaVec& rhs)
{
  using namespace strakon;
  Matriu A(3, 3), B(6, 6);
  std::unique_ptr<ShellCentres> centres;
  int32_t cursor = 0;
  while (p.StaticLoads.Next(cursor)) {
    const Elem* e = p.GiveElem(cursor);
    if (!e)
      continue;
    const Material* m = e->GiveMaterial(p.Materials);
    double centre[6] = {};
    for (const LoadType* l = static_cast<const LoadType*>(p.StaticLoads.Get(cursor)); l; l = l->Next) {
      switch (e->GiveElemType()) {
        case Linear:
          CalcTransfMatrixBeam(*e, B, m, p.ProblemType);
          AddToLoadVectorBeam(*l, *e, rhs, assambler, B);
          break;
        case Triangle:
        case Quadrilateral:
          CalcTransfMatrixShell(*e, A, B, m);
          if (e->GiveElemType() == Triangle)
            AddToLoadVectorTriangle(*l, *e, rhs, assambler, A, B);
          else
            AddToLoadVectorQuad(*l, *e, rhs, assambler, A, B, centre);
          break;
        default:
          AddToLoadVectorSolid(*l, *e, rhs, assambler);
      }
    }
    // The 8-noded shell's condensed centre hands its share to the nodes.
    if (std::any_of(centre, centre + 6, [](double f) { return f != 0.0; })) {
      if (!centres)
        centres = std::make_unique<ShellCentres>(p, assambler);
      centres->AddLoad(*e, centre, rhs, assambler);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static std::FILE* sink = std::fopen("/dev/null", "w");
  strakon::Messages& messages = strakon::TheMessages();
  messages.SetErrorFile(sink);
  messages.SetWarningFile(sink);
  std::istringstream model(std::string(reinterpret_cast<const char*>(data), size));
  fuzzing::CatchFatal([&] {
    strakon::Project project(100);
    project.Read(model);
    project.CalcNodeElems(0);
    strakon::Assambler assambler;
    const int32_t n =
        assambler.Create(project.NumNodes, *project.Meshes[0], 0, project.ProblemType, project.DofsPerNode,
                         project.NodeElems.get(), project.CoplanarityAngle, nullptr, &project.Materials);
    strakon::ReaVec rhs(n);
    rhs = 0.0;
    AssembleElementLoads(project, assambler, rhs);
  });
  messages.Error();
  return 0;
}
