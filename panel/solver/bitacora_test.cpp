#include "panel/solver/bitacora.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "testing/textfile.h"

namespace panel {
namespace {

// Progress of a loop of `puntos` items with step puntos / 10.
std::string progreso(int puntos)
{
  const std::string log = ::testing::TempDir() + "progreso.out";
  std::remove(log.c_str());
  Progreso p(log, puntos / 10);
  for (int k = 1; k <= puntos; ++k)
    p.tras(k);
  p.cierra();
  return testsupport::ReadText(log);
}

std::string lineas(std::initializer_list<int> porcentajes)
{
  std::string r;
  for (int p : porcentajes)
    r += "\n\t\t" + std::to_string(p) + "\tPer Cent";
  return r;
}

TEST(Progreso, PercentLinesAndTheClosingLine)
{
  // 25 items: step 2, twelve lines up to 110 and no closing line.
  EXPECT_EQ(progreso(25), lineas({0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110}));
  // 100 items: 0 to 90 at every tenth, then the closing line.
  EXPECT_EQ(progreso(100), lineas({0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
  // Fewer than ten items: step 0, only the closing line.
  EXPECT_EQ(progreso(9), lineas({100}));
  EXPECT_EQ(progreso(0), lineas({100}));
}

TEST(Anota, AppendsToTheLog)
{
  const std::string log = ::testing::TempDir() + "anota.out";
  std::remove(log.c_str());
  ANOTA(log, "uno\n");
  ANOTA(log, "dos");
  EXPECT_EQ(testsupport::ReadText(log), "uno\ndos");
}

}  // namespace
}  // namespace panel
