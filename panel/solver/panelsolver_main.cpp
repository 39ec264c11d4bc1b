#include "panel/matrix/merror.h"
#include "panel/solver/panelsolver.h"
#include "platform/fatal/fatal.h"

int main(int argc, char** argv)
{
  platform::InstallOutOfMemoryReport(&panel::SinMemoria);
  return panel::panelsolver(argc, argv);
}
