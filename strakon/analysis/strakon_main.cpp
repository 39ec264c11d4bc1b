#include "strakon/analysis/entry.h"

int main(int argc, char** argv)
{
  return strakon::RunStrakon(argc, argv);
}
