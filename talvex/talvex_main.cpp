#include "talvex/talvex.h"

int main(int argc, char** argv)
{
  return talvex::Run(argc, argv);
}
