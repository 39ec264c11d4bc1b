#include "panel/matrix/merror.h"
#include "panel/tools/panelpost.h"
#include "platform/fatal/fatal.h"

int main()
{
  platform::InstallOutOfMemoryReport(&panel::SinMemoria);
  return panel::panelpost();
}
