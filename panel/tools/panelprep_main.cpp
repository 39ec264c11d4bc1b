#include "panel/matrix/merror.h"
#include "panel/tools/panelprep.h"
#include "platform/fatal/fatal.h"

int main()
{
  platform::InstallOutOfMemoryReport(&panel::SinMemoria);
  return panel::panelprep();
}
