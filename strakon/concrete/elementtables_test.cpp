#include "strakon/concrete/elementtables.h"

#include <gtest/gtest.h>

#include "strakon/concrete/report/reporttest.h"

namespace strakon {
namespace {

TEST(ElementTables, StandInSaysTheTablesAreMissing)
{
  ScratchDir dir;
  ConcreteDesign design;
  {
    FormatWriter report("", dir / "r", "");
    EXPECT_EQ(design.WriteForcesTable(report), 0);
    EXPECT_EQ(design.WritePropertiesTable(report), 0);
  }
  EXPECT_EQ(ReadFile(dir / "r.html"), "<p>Tablas y dibujos del elemento: no disponibles en esta versi&oacute;n</p>\n");
}

}  // namespace
}  // namespace strakon
