/*
 * Quotes the block name in one fatal message; FatalMessage must not return here.
 */
#include "strakon/model/blockrefusal.h"

#include "strakon/base/messages.h"

namespace strakon {

void RefuseBlock(const std::string& block)
{
  FatalMessage("error: input block '", block, "' is not supported by this version of the program\n");
}

}  // namespace strakon
