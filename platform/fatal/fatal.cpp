#include "platform/fatal/fatal.h"

#include <cstdlib>

namespace platform {

namespace {

FatalAction action = FatalAction::Exit;

}  // namespace

void SetFatalAction(FatalAction a)
{
  action = a;
}

FatalAction GetFatalAction()
{
  return action;
}

void EndFatal(int code)
{
  if (action == FatalAction::Throw)
    throw FatalExit{code};
  std::exit(code);
}

}  // namespace platform
