#pragma once

#include "fluvane/functions/compiler.h"

namespace fluvane {

// Accepts the words of the fluid language without a domain, for checking
// the syntax of a function: its variables are unbound.
class CheckCompiler : public Compiler {
 public:
  std::unique_ptr<Instruction> GiveInstruction() override;
};

}  // namespace fluvane
