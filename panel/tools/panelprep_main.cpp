#include "panel/tools/panelprep.h"

int main()
{
  return panel::panelprep();
}
