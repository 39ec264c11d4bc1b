// Supports, hinges and equation numbering: a model (with its constraints
// blocks), then after a line "%%" the rotules and elem_rotules blocks; every
// input ends in a numbering or in a fatal message, never in a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "fuzz/catchfatal.h"
#include "strakon/base/messages.h"
#include "strakon/elements/assambler.h"
#include "strakon/elements/numberingdump.h"
#include "strakon/model/project.h"
#include "strakon/model/rotules.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static std::FILE* sink = std::fopen("/dev/null", "w");
  strakon::Messages& messages = strakon::TheMessages();
  messages.SetErrorFile(sink);
  messages.SetWarningFile(sink);
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::size_t split = text.find("\n%%\n");
  std::istringstream model(text.substr(0, split));
  std::istringstream hinges(split == std::string::npos ? std::string() : text.substr(split + 4));
  fuzzing::CatchFatal([&] {
    strakon::Project project(100);
    project.Read(model);
    strakon::RotulesReader rotules;
    rotules.ReadHinges(hinges, project.NumMeshes, project.Meshes.data());
    project.CalcNodeElems(0);
    strakon::Assambler assambler;
    assambler.Create(project.NumNodes, *project.Meshes[0], 0, project.ProblemType, project.DofsPerNode,
                     project.NodeElems.get(), project.CoplanarityAngle, &rotules, &project.Materials);
    std::ostringstream dump;
    strakon::PrintNumbering(assambler, *project.Meshes[0], project.NodeElems.get(), dump);
  });
  messages.Error();
  return 0;
}
