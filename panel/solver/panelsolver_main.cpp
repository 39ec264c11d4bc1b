#include "panel/solver/panelsolver.h"

int main(int argc, char** argv)
{
  return panel::panelsolver(argc, argv);
}
