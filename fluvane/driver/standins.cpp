// The tool mode, whose stage is not built yet.
#include "fluvane/base/error.h"
#include "fluvane/driver/problem.h"

namespace fluvane {

Problem::Problem(const std::string& name, const std::string&) : DataInput(nullptr), Name(name) {}

void Problem::RunTool(const std::string&, const std::vector<std::string>&)
{
  FatalError("Problem::RunTool: not implemented yet");
}

}  // namespace fluvane
