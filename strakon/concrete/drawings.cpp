#include "strakon/concrete/drawings.h"

namespace strakon {

// Stand-ins until the drawings are built: nothing is drawn.
int ConcreteSection::DrawSection(FormatWriter&, const std::string&)
{
  return 0;
}

int ConcreteDesign::DrawElevation(FormatWriter&, const std::string&)
{
  return 0;
}

}  // namespace strakon
