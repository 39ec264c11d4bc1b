/*
 * Checks model loading, system sizing and panel creation on small hand-made cases, and the exact
 * text of the fatal messages. The tests that read files work in a scratch directory, since the
 * code under test opens relative names. escribe_modelo writes a consistent four-file model whose
 * last corner number is chosen by the caller, which lets the same model serve both the successful
 * read and the refused one.
 */
#include "panel/solver/problema.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "panel/matrix/mfichero.h"
#include "panel/solver/panel.h"
#include "panel/solver/sistema.h"
#include "testing/fatal.h"
#include "testing/scratch.h"

namespace panel {
namespace {

using EnDirectorio = testsupport::InScratchDir;

// Two hull panels over 6 nodes and one free-surface panel over 4 more.
void escribe_modelo(int nudo_malo)
{
  IMATRIZ datos = MICREA(20, 1);
  // Entries 1 to 4 give 6 + 4 = 10 nodes and 2 + 1 = 3 panels; entries 15 and 16 are both 2, which
  // is why Xflot below has 4 rows.
  const int valores[20] = {6, 4, 2, 1, 0, 0, 7, 8, 9, 10, 1, 12, 0, 1, 2, 2, 0, 0, 0, 0};
  for (int i = 1; i <= 20; ++i)
    datos.m[i][1] = valores[i - 1];
  MIESCRIBE(datos, "datos.dat");
  MATRIZ X = MCREA(10, 3);
  for (int i = 1; i <= 10; ++i) {
    // Each coordinate is a different function of the node number, so a swapped row and column
    // shows up: node 7 must read back as (7, -7, 3.5).
    X.m[i][1] = i;
    X.m[i][2] = -i;
    X.m[i][3] = 0.5 * i;
  }
  MESCRIBE(X, "X.dat");
  MATRIZ Xflot = MCREA(4, 3);
  Xflot.m[4][2] = 7.25;
  MESCRIBE(Xflot, "Xflot.dat");
  IMATRIZ P = MICREA(3, 4);
  // With 10 nodes, a nudo_malo of 10 is the last valid number and 11 the first one refused.
  const int esquinas[3][4] = {{1, 2, 5, 4}, {2, 3, 6, 5}, {7, 8, 9, nudo_malo}};
  for (int p = 1; p <= 3; ++p) {
    for (int k = 1; k <= 4; ++k)
      P.m[p][k] = esquinas[p - 1][k - 1];
  }
  MIESCRIBE(P, "PANELES.dat");
  MILIBERA(datos);
  MLIBERA(X);
  MLIBERA(Xflot);
  MILIBERA(P);
}

TEST(Problema, ReadsTheModelWrittenInPanelprepsLayout)
{
  EnDirectorio dir("problema_lee");
  escribe_modelo(10);
  PROBLEMA p = LEE_PROBLEMA("datos.dat", "X.dat", "Xflot.dat", "PANELES.dat");
  EXPECT_EQ(p.hull_nodes, 6);
  EXPECT_EQ(p.fs_nodes, 4);
  EXPECT_EQ(p.hull_panels, 2);
  EXPECT_EQ(p.fs_panels, 1);
  EXPECT_EQ(p.nodes, 10);
  EXPECT_EQ(p.panels, 3);
  EXPECT_EQ(p.symmetry_type, 1);
  EXPECT_EQ(p.table_points, 2);
  EXPECT_EQ(p.side_points, 2);
  const int grid[5] = {7, 8, 9, 12, 10};
  for (int k = 0; k < 5; ++k)
    EXPECT_EQ(p.fs_grid[k], grid[k]);
  // Files of the rows-per-node layout come in as columns per node.
  EXPECT_EQ(p.X.nr, 3);
  EXPECT_EQ(p.X.m[1][7], 7.0);
  EXPECT_EQ(p.X.m[2][7], -7.0);
  EXPECT_EQ(p.X.m[3][7], 3.5);
  EXPECT_EQ(p.Xflot.m[2][4], 7.25);
  EXPECT_EQ(p.PANELES.m[3][2], 6);
  EXPECT_EQ(p.PANELES.m[4][3], 10);
  EXPECT_EQ(p.wetted.nr, 2);
  EXPECT_EQ(p.block4.nr, 3);
  LIBERA_PROBLEMA(p);
}

TEST(Sistema, SizeAndSymmetryCase)
{
  EnDirectorio dir("sistema");
  struct Caso {
    int tipo;
    double vy, vz;
    int caso, n;
  };
  // 6 wetted panels in the first block (12 unknowns) and 120 free-surface panels.
  const Caso casos[] = {{1, 0.0, 0.0, 1, 66}, {1, 0.1, 0.0, 2, 132}, {1, 0.0, -0.1, 2, 132}, {2, 0.0, 0.0, 2, 132}};
  for (const Caso& c : casos) {
    MATRIZ v = MCREA(3, 1);
    v.m[1][1] = -5.0;
    v.m[2][1] = c.vy;
    v.m[3][1] = c.vz;
    // Rewritten for each case because CREA_SISTEMA takes the free stream from this file and not
    // from an argument.
    MESCRIBE(v, "Vinfinit.dat");
    MLIBERA(v);
    PROBLEMA p;
    p.symmetry_type = c.tipo;
    p.wetted_unknowns = 12;
    p.fs_panels = 120;
    p.panels = 160;
    SISTEMA s = CREA_SISTEMA(p);
    EXPECT_EQ(s.symmetry_case, c.caso);
    EXPECT_EQ(s.unknowns, c.n);
    EXPECT_EQ(s.A.nr, c.n);
    EXPECT_EQ(s.A.nc, c.n);
    EXPECT_EQ(s.b.nr, c.n);
    EXPECT_EQ(s.velocity_table.nc, 160);
    EXPECT_EQ(s.v_inf.m[1][1], -5.0);
    // A needs its own release, since LIBERA_SISTEMA leaves it to its user.
    MLIBERA(s.A);
    LIBERA_SISTEMA(s);
  }
}

TEST(Panel, CreatedWithZeroMatricesOfTheirSizes)
{
  PANEL p = CREA_PANEL();
  EXPECT_EQ(p.kind, 0);
  EXPECT_EQ(p.rotation.nr * p.rotation.nc, 9);
  EXPECT_EQ(p.corners.nc, 4);
  EXPECT_EQ(p.local_corners.nc, 4);
  EXPECT_EQ(p.spare.nr, 1);
  EXPECT_EQ(p.velocity.m[3][1], 0.0);
  LIBERA_PANEL(p);
}

std::string enmarcado(const std::string& texto)
{
  // The fatal tests compare the whole output, so this frame must match merror's byte for byte. The
  // escape \xa2 ends before the n, which is not a hexadecimal digit.
  return "\n\n-------------------------------\nError en la ejecuci\xa2n por ...\n" + texto +
         "\n...salimos al sistema...\n-------------------------------";
}

TEST(ProblemaFatal, MissingFilesAndBadNodeNumbers)
{
  EnDirectorio dir("problema_muerte");
  escribe_modelo(11);
  EXPECT_FATAL(LEE_PROBLEMA("datos.dat", "X.dat", "Xflot.dat", "PANELES.dat"), 1,
               testing::Eq(enmarcado(" nudo 11 fuera de rango en PANELES.dat")));
  // The bad node 11 is still in PANELES.dat, but the missing waterline file is met first because
  // Xflot is read before the panels.
  EXPECT_FATAL(LEE_PROBLEMA("datos.dat", "X.dat", "falta.dat", "PANELES.dat"), 1,
               testing::Eq(enmarcado(" no poder abrir falta.dat")));
  // More waterline points on one side (d16 = 3) than in the table (d15 = 2).
  IMATRIZ datos = MICREA(20, 1);
  MILEE(datos, "datos.dat");
  datos.m[16][1] = 3;
  MIESCRIBE(datos, "datos.dat");
  MILIBERA(datos);
  EXPECT_FATAL(LEE_PROBLEMA("datos.dat", "X.dat", "Xflot.dat", "PANELES.dat"), 1,
               testing::Eq(enmarcado(" puntos de flotaci\xa2n incoherentes en datos.dat")));
  // A default model is enough: CREA_SISTEMA reads the free stream before it uses any count, and
  // this directory has no Vinfinit.dat.
  const PROBLEMA p;
  EXPECT_FATAL(CREA_SISTEMA(p), 1, testing::Eq(enmarcado(" no poder abrir Vinfinit.dat")));
}

}  // namespace
}  // namespace panel
