#include "panel/tools/ondrix.h"

int main()
{
  return panel::ondrix();
}
