#include "strakon/model/blockrefusal.h"

#include "strakon/base/messages.h"
#include "strakon/model/inputwords.h"

namespace strakon {

namespace {

bool InTable(const std::string& word, std::initializer_list<const char*> table)
{
  for (const char* k : table) {
    if (EqualNoCase(word, k))
      return true;
  }
  return false;
}

}  // namespace

void RefuseBlock(const std::string& block)
{
  FatalMessage("error: input block '", block, "' is not supported by this version of the program\n");
}

bool IsElementLoadKeyword(const std::string& word)
{
  return InTable(word, {"global_pressure_loads", "global_projected_pressure_loads", "local_pressure_loads",
                        "face_loads", "self_weight_loads", "temperature_loads", "fluvane_temperature_loads",
                        "hydrostatic_loads", "triangular_global_loads", "triangular_face_loads"});
}

bool IsDynamicLoadKeyword(const std::string& word)
{
  return InTable(word, {"dynamics_global_pressure_loads", "dyn_local_pressure_loads", "dynamics_local_pressure_loads"});
}

}  // namespace strakon
