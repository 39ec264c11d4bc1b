#include "panel/tools/panelpost.h"

int main()
{
  return panel::panelpost();
}
