// Element-load blocks: a model with its static_load and dynamic_loads
// blocks is read and set up as the analysis sets it up, and its element
// loads are turned into nodal forces by the analysis's own element-load
// path (the dynamic loads at time 0); every input ends in a load vector or
// in a fatal message, never in a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "fuzz/catchfatal.h"
#include "strakon/analysis/analysis.h"
#include "strakon/base/messages.h"
#include "strakon/model/project.h"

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
    strakon::Analysis analysis(project);
    analysis.InitAnalysis(0, nullptr);
    project.CurrentCase = 1;
    strakon::ReaVec rhs(project.NumEquations);
    rhs = 0.0;
    analysis.AddElementLoads(project.StaticLoads, rhs, -1.0);
    analysis.AddElementLoads(project.DynamicLoads, rhs, 0.0);
  });
  messages.Error();
  return 0;
}
