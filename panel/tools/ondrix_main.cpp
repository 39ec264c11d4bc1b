#include "panel/matrix/merror.h"
#include "panel/tools/ondrix.h"
#include "platform/fatal/fatal.h"

int main()
{
  platform::InstallOutOfMemoryReport(&panel::SinMemoria);
  return panel::ondrix();
}
