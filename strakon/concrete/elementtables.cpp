#include "strakon/concrete/elementtables.h"

namespace strakon {

// Stand-ins until the tables are built: the report says so.
int ConcreteDesign::WriteForcesTable(FormatWriter&)
{
  return 0;
}

int ConcreteDesign::WritePropertiesTable(FormatWriter& writer)
{
  writer.Write("p", "Tablas y dibujos del elemento: no disponibles en esta versi\xF3n");
  return 0;
}

}  // namespace strakon
