/*
 * Checks each corner repair against hand-computed coordinates, the reach of the collinearity
 * tolerance, and the two kinds of panel that end the run.
 */
#include "panel/solver/tricuad.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "testing/fatal.h"

namespace panel {
namespace {

using Esquinas = std::array<std::array<double, 3>, 4>;

MATRIZ crea(const Esquinas& e)
{
  // Corners are listed one per row for reading and stored one per column, as TRI_CUAD expects; the
  // caller releases the matrix.
  MATRIZ q = MCREA(3, 4);
  for (int k = 1; k <= 4; ++k) {
    for (int f = 1; f <= 3; ++f)
      q.m[f][k] = e[k - 1][f - 1];
  }
  return q;
}

TEST(TriCuad, RepairsOneCornerOrNone)
{
  struct Caso {
    const char* nombre;
    Esquinas antes, despues;
    const char* error;
  };
  // In the first case corner 1 moves by 0.01 ((0, 1, 0) - (2, 0, 0)) = (-0.02, 0.01, 0). In the
  // collinear cases the corner goes 0.01 of the way to the opposite one, so (1, 0, 0) heading for
  // (2, 1, 0) becomes (1.01, 0.01, 0).
  const Caso casos[] = {
      {"corners 1 and 2",
       {{{0, 0, 0}, {0, 0, 0}, {2, 0, 0}, {0, 1, 0}}},
       {{{-0.02, 0.01, 0}, {0, 0, 0}, {2, 0, 0}, {0, 1, 0}}},
       "."},
      {"corners 2 and 3",
       {{{0, 0, 0}, {2, 0, 0}, {2, 0, 0}, {0, 1.5, 0}}},
       {{{0, 0, 0}, {2, -0.015, 0}, {2, 0, 0}, {0, 1.5, 0}}},
       "."},
      {"corners 3 and 4",
       {{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {2, 1, 0}}},
       {{{0, 0, 0}, {2, 0, 0}, {2.02, 1, 0}, {2, 1, 0}}},
       "."},
      {"corners 4 and 1",
       {{{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 0, 0}}},
       {{{0, -0.01, 0}, {2, 0, 0}, {2, 1, 0}, {0, 0, 0}}},
       "."},
      {"corner 2 between 1 and 3",
       {{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {1, 1, 0}}},
       {{{0, 0, 0}, {1, 0.01, 0}, {2, 0, 0}, {1, 1, 0}}},
       ""},
      {"corner 1 between 4 and 2",
       {{{1, 0, 0}, {2, 0, 0}, {2, 1, 0}, {0, 0, 0}}},
       {{{1.01, 0.01, 0}, {2, 0, 0}, {2, 1, 0}, {0, 0, 0}}},
       ""},
      {"far from the origin",
       {{{100, 0, 0}, {102, 0, 0}, {102, 1, 0}, {100, 1.5, 0}}},
       {{{100, 0, 0}, {102, 0, 0}, {102, 1, 0}, {100, 1.5, 0}}},
       ""},
      {"square", {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}, {{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}}, ""},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    MATRIZ q = crea(c.antes);
    testing::internal::CaptureStderr();
    TRI_CUAD(q, 0.01);
    // The stream tells the two repairs apart: a coincident pair writes one dot, while a collinear
    // corner or a sound panel writes nothing.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), c.error);
    for (int k = 1; k <= 4; ++k) {
      for (int f = 1; f <= 3; ++f)
        EXPECT_NEAR(q.m[f][k], c.despues[k - 1][f - 1], 1e-15);
    }
    MLIBERA(q);
  }
}

TEST(TriCuad, VerticeAlineadoUsesAToleranceRelativeToTheCoordinates)
{
  // The far panel's tolerance is 1.02e-3; a kink of area below it counts as straight.
  MATRIZ q = crea({{{100, 0, 0}, {101, 0.0004, 0}, {102, 0, 0}, {101, 1, 0}}});
  // The edges (1, 0.0004) and (1, -0.0004) have a cross product of length 8e-4, below 1.02e-3, so
  // corner 2 counts as aligned.
  EXPECT_EQ(VERTICE_ALINEADO(q), 2);
  MLIBERA(q);
  MATRIZ r = crea({{{0, 0, 0}, {1, 0.0004, 0}, {2, 0, 0}, {1, 1, 0}}});
  // The kink is the same 8e-4, but the largest coordinate is now 2 and the tolerance only 2e-5, so
  // no corner is reported.
  EXPECT_EQ(VERTICE_ALINEADO(r), 0);
  MLIBERA(r);
}

std::string enmarcado(const std::string& texto)
{
  return "\n\n-------------------------------\nError en la ejecuci\xa2n por ...\n" + texto +
         "\n...salimos al sistema...\n-------------------------------";
}

TEST(TriCuadFatal, UnrepairablePanels)
{
  // Corners 1 and 3 coincide, a diagonal pair, which ends the run as soon as it is met.
  MATRIZ opuestos = crea({{{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}}});
  EXPECT_FATAL(TRI_CUAD(opuestos, 0.01), 1,
               testing::Eq(enmarcado("ERR TRI_CUAD:PANEL C/ VERTICES OPUESTOS COINCIDENTES")));
  // Two coincident edges: the corners are shown, then the run ends.
  MATRIZ dos = crea({{{0, 0, 0}, {0, 0, 0}, {1, 1, 0}, {1, 1, 0}}});
  // Pairs 1-2 and 3-4 both match, so the count reaches 2; neither is a diagonal, and the failure
  // comes after the loop.
  EXPECT_FATAL(TRI_CUAD(dos, 0.01), 1, testing::Eq(enmarcado("ERROR TRI_CUAD:PANEL C/ MAS DE 2 VERT. IGUALES")));
  MLIBERA(opuestos);
  MLIBERA(dos);
}

}  // namespace
}  // namespace panel
