// panelprep on the examples in examples/panel and on small generated meshes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "panel/matrix/mfichero.h"
#include "tests/e2erun.h"

namespace {

using namespace e2e;

// Runs panelprep inside `dir`, since it reads and writes its files by bare name in the working
// directory. The quotes keep a BIN_DIR with spaces in one word, and standard input is empty so the
// run cannot wait for a key. The tests compare the result with the exit code, 0 or 1.
int ejecuta(const fs::path& dir)
{
  return RunIn(dir, "'" + std::string(BIN_DIR) + "/panelprep' </dev/null 2>stderr.txt");
}

// Without copy options `copy_file` reports an error when the target exists, so the scratch
// directory must not already hold these two files.
fs::path copia_ejemplo(const std::string& ejemplo, const std::string& nombre)
{
  const fs::path dir = ScratchDir("panelprep", nombre);
  for (const char* f : {"pre.txt", "pre-1.txt"}) {
    fs::copy_file(fs::path(EXAMPLES_DIR) / "panel" / ejemplo / f, dir / f);
  }
  return dir;
}

// Line `n` (1-based, after the header) of a text matrix file.
std::string linea(const std::string& texto, int n)
{
  // The header takes three lines (empty, dashes, empty), so row n is line n + 3: n = 1 reads four
  // lines and returns the fourth. If the text is too short, the last row stays in `l` because
  // these files have no final newline. Its row number then makes the comparison fail.
  std::istringstream s(texto);
  std::string l;
  for (int k = 0; k < n + 3 && std::getline(s, l);)
    ++k;
  return l;
}

// Each row is written as a newline followed by its text, so the expected strings add "\n1\t..."
// after this header and end without a newline.
const std::string kCabecera = "\n--------------------------------\n";

TEST(Panelprep, HandMadeSymmetricCase)
{
  const fs::path dir = copia_ejemplo("simple", "simple");
  ASSERT_EQ(ejecuta(dir), 0);
  EXPECT_FALSE(fs::exists(dir / "err.err"));
  // 5.144444 m/s is 10 knots (10 x 1852 / 3600). The sign is negative because the stream runs
  // towards the stern, at negative x.
  EXPECT_EQ(ReadText(dir / "Vinfinit.dat"), kCabecera + "\n1\t-5.144444\t\n2\t0.000000\t\n3\t0.000000\t");
  // The first row is the length of the hull; rows 4 to 35 have to be present and zero.
  std::string resultados = kCabecera + "\n1\t2.000000\t\n2\t0.500000\t\n3\t0.500000\t";
  for (int i = 4; i <= 35; ++i)
    resultados += "\n" + std::to_string(i) + "\t0.000000\t";
  EXPECT_EQ(ReadText(dir / "resultados.dat"), resultados);

  // 6 hull nodes and 2 hull panels, a 4 x 8 starboard grid of 21 panels, no port side.
  const int datos[20] = {24, 64, 8, 42, 0, 0, 8, 0, 0, 2, 1, 0, 0, 1, 8, 8, 0, 0, 0, 0};
  // With no port side in the input, the hull is stored four times and the free surface twice: 4 x
  // 6 = 24 and 2 x 32 = 64 nodes, 4 x 2 = 8 and 2 x 21 = 42 panels.
  std::string esperado = kCabecera;
  for (int i = 1; i <= 20; ++i)
    esperado += "\n" + std::to_string(i) + "\t" + std::to_string(datos[i - 1]) + "\t";
  EXPECT_EQ(ReadText(dir / "datos.dat"), esperado);

  const std::string paneles = ReadText(dir / "PANELES.dat");
  // The four hull copies add 0, 6, 12 and 18 to the node numbers. Copies 2 and 3 are each mirrored
  // once, which would turn the normal round, so their corners run backwards: 4 1 2 5 becomes 4 5 2
  // 1, plus 6 gives 10 11 8 7. Copy 4 is mirrored twice and keeps the original order, plus 18.
  const char* const filas[] = {
      "1\t4\t1\t2\t5\t",
      "2\t5\t2\t3\t6\t",
      "3\t10\t11\t8\t7\t",
      "4\t11\t12\t9\t8\t",
      "5\t16\t17\t14\t13\t",
      "6\t17\t18\t15\t14\t",
      "7\t22\t19\t20\t23\t",
      "8\t23\t20\t21\t24\t",
      // first rebuilt starboard panel: g(2,1), g(1,1), g(1,2), g(2,2) with g(r,c) = 24 + 8(r-1) + c
      "9\t33\t25\t26\t34\t",
  };
  for (int i = 1; i <= 9; ++i)
    EXPECT_EQ(linea(paneles, i), filas[i - 1]);
  // first rebuilt port panel: g(1,1), g(2,1), g(2,2), g(1,2) with g(r,c) = 56 + 8(r-1) + c
  EXPECT_EQ(linea(paneles, 30), "30\t57\t65\t66\t58\t");
  // The last port panel, 8 + 42 = 50, joins g(3,7), g(4,7), g(4,8) and g(3,8), for example 56 + 8
  // x 2 + 7 = 79.
  EXPECT_EQ(linea(paneles, 50), "50\t79\t87\t88\t80\t");

  const std::string X = ReadText(dir / "X.dat");
  // Node 2 is followed through its copies: node 8 has y negated, node 14 has z negated, which
  // prints a zero as -0.000000. The starboard grid takes nodes 25 to 56 and the port grid 57 to
  // 88, so the checks below hit both ends of each.
  EXPECT_EQ(linea(X, 2), "2\t0.000000\t-0.250000\t0.000000\t");
  EXPECT_EQ(linea(X, 8), "8\t0.000000\t0.250000\t0.000000\t");
  EXPECT_EQ(linea(X, 14), "14\t0.000000\t-0.250000\t-0.000000\t");
  EXPECT_EQ(linea(X, 25), "25\t-2.000000\t-0.300000\t0.000000\t");
  EXPECT_EQ(linea(X, 33), "33\t-2.000000\t-0.600000\t0.000000\t");
  EXPECT_EQ(linea(X, 56), "56\t1.500000\t-2.000000\t0.000000\t");
  EXPECT_EQ(linea(X, 57), "57\t-2.000000\t0.300000\t0.000000\t");
  EXPECT_EQ(linea(X, 88), "88\t1.500000\t2.000000\t0.000000\t");

  // Xflot.dat holds the grid row next to the hull, eight starboard points and then their port
  // images. The modulo restarts x at -2.0 for point 9; points 8 and 16 lie at 1.5.
  std::string flot = kCabecera;
  for (int i = 1; i <= 16; ++i) {
    char l[64];
    std::snprintf(l, sizeof l, "\n%d\t%f\t%f\t0.000000\t", i, -2.0 + 0.5 * ((i - 1) % 8), i <= 8 ? -0.3 : 0.3);
    flot += l;
  }
  EXPECT_EQ(ReadText(dir / "Xflot.dat"), flot);
}

// Particulars and coordinates are read into single precision: 123456.7 is
// stored as 123456.703125 and -1000.1 as -1000.0999755859375.
TEST(Panelprep, ParticularsAndCoordinatesPassThroughSinglePrecision)
{
  const fs::path dir = copia_ejemplo("simple", "precision");
  WriteText(dir / "pre-1.txt",
            "Length(m):         123456.7\nBeam(m):           0.5\n"
            "Draft(m):          0.5\nSpeed(knots):      10\n");
  std::string pre = ReadText(dir / "pre.txt");
  // The newlines at both ends make the match a whole line, node 2 of the hull. The assertion below
  // stops the test if the example is laid out differently, because `replace` throws on `npos`.
  const std::string nudo = "\n     2 0 -0.25 0\n";
  ASSERT_NE(pre.find(nudo), std::string::npos);
  pre.replace(pre.find(nudo), nudo.size(), "\n     2 0 -1000.1 0\n");
  WriteText(dir / "pre.txt", pre);
  ASSERT_EQ(ejecuta(dir), 0);
  EXPECT_FALSE(fs::exists(dir / "err.err"));
  // Had the value stayed in double precision, this row would read 123456.700000.
  EXPECT_EQ(linea(ReadText(dir / "resultados.dat"), 1), "1\t123456.703125\t");
  const std::string X = ReadText(dir / "X.dat");
  EXPECT_EQ(linea(X, 2), "2\t0.000000\t-1000.099976\t0.000000\t");
  EXPECT_EQ(linea(X, 8), "8\t0.000000\t1000.099976\t0.000000\t");  // the port mirror
}

// Reads a text matrix file written by panelprep as nr x nc.
panel::MATRIZ matriz(const fs::path& f, int nr, int nc)
{
  // The caller owns the matrix and frees it with `MLIBERA`. Indices start at 1.
  panel::MATRIZ a = panel::MCREA(nr, nc);
  panel::MLEE(a, f.c_str());
  return a;
}

// This mesh is too large to list, so the test checks properties instead: the counts, the side each
// normal points to, and the shape of the waterline.
TEST(Panelprep, WigleyHullGivesAConsistentModel)
{
  const fs::path dir = copia_ejemplo("wigley-coarse", "wigley");
  ASSERT_EQ(ejecuta(dir), 0);
  EXPECT_FALSE(fs::exists(dir / "err.err"));
  panel::IMATRIZ datos = panel::MICREA(20, 1);
  panel::MILEE(datos, (dir / "datos.dat").c_str());
  // 11 x 5 hull nodes, 10 x 4 hull panels, 26 x 5 free-surface nodes, 25 x 4 panels.
  const int esperado[20] = {220, 260, 160, 200, 0, 0, 26, 0, 0, 3, 1, 0, 0, 1, 26, 26, 0, 0, 0, 0};
  for (int i = 1; i <= 20; ++i)
    EXPECT_EQ(datos.m[i][1], esperado[i - 1]) << "entry " << i;
  // The totals follow from the first four entries of datos.dat: 220 + 260 nodes and 160 + 200
  // panels.
  const int nodos = 480, paneles = 360;
  panel::MATRIZ X = matriz(dir / "X.dat", 3, nodos);
  panel::IMATRIZ P = panel::MICREA(4, paneles);
  panel::MILEE(P, (dir / "PANELES.dat").c_str());

  // Normals from the corners as panelsolver forms them: (P4 - P2) x (P3 - P1).
  auto normal = [&](int p) {
    // d[0] and d[1] are the two diagonals of the panel. The cross product is left unnormalised
    // because only the signs of its components are tested.
    double d[2][3];
    for (int f = 0; f < 3; ++f) {
      d[0][f] = X.m[f + 1][P.m[4][p]] - X.m[f + 1][P.m[2][p]];
      d[1][f] = X.m[f + 1][P.m[3][p]] - X.m[f + 1][P.m[1][p]];
    }
    return std::vector<double>{d[0][1] * d[1][2] - d[0][2] * d[1][1], d[0][2] * d[1][0] - d[0][0] * d[1][2],
                               d[0][0] * d[1][1] - d[0][1] * d[1][0]};
  };
  // The 4 x 40 = 160 hull panels come first, so the free surface starts at 161. Both its sides
  // must point up, although one is the mirror of the other.
  for (int p = 161; p <= 360; ++p)
    EXPECT_GT(normal(p)[2], 0.0) << "free-surface panel " << p;
  for (int p = 1; p <= 40; ++p)
    EXPECT_LT(normal(p)[1], 0.0) << "hull panel " << p;  // starboard, outward
  for (int p = 41; p <= 80; ++p)
    EXPECT_GT(normal(p)[1], 0.0) << "hull panel " << p;  // port image

  // Row 1 of the starboard grid follows the waterline y = -(B/2)(1 - (2x/L)^2), 0 beyond the ends.
  panel::MATRIZ flot = matriz(dir / "Xflot.dat", 3, 52);
  // The 26 points run from x = -150 to 100 in steps of 10. At k = 11, x = -50 is the stern and y =
  // 0; at k = 16, x = 0 and y = -5, half the beam of 10.
  for (int k = 1; k <= 26; ++k) {
    const double x = flot.m[1][k];
    EXPECT_NEAR(x, -150.0 + 10.0 * (k - 1), 1e-4);
    const double y = std::fabs(x) <= 50.0 ? -5.0 * (1.0 - (x / 50.0) * (x / 50.0)) : 0.0;
    EXPECT_NEAR(flot.m[2][k], y, 1e-5);
    // The port image is an exact negation, so no tolerance is needed; beyond the hull ends 0.0 and
    // -0.0 compare equal.
    EXPECT_EQ(flot.m[2][26 + k], -flot.m[2][k]);
    EXPECT_EQ(flot.m[1][26 + k], x);
  }
  // Only EXPECT checks follow the first allocation. An ASSERT there would return early and skip
  // these calls.
  panel::MILIBERA(datos);
  panel::MLIBERA(X);
  panel::MILIBERA(P);
  panel::MLIBERA(flot);
}

// pre.txt with two hull panels and an nx x ny starboard grid (and its port mirror when asked),
// elements listed column by column.
struct Malla {
  // Grid points along x and across it, not panels: 8 x 4 points give 7 x 3 = 21 starboard panels,
  // the fewest that panelprep accepts.
  int nx = 8, ny = 4;
  bool babor = false;
  // The panels are dropped from the end of the list, while their nodes stay in the file.
  int quita = 0;               // starboard panels left out
  int nudo_compartido = 0;     // hull node put into the first starboard panel
  // -1 writes the true count. 0 is a real override, used for the cases without a condition.
  int H = -1, S = -1, E = -1;  // header overrides
};

// Builds the node and element lists in separate streams while counting, because the header with
// the totals has to come before them.
std::string pre(const Malla& m)
{
  std::ostringstream nodos, casco, estribor, babor;
  const char* const hull[6] = {"-1 0 0", "0 -0.25 0", "1 0 0", "-1 0 -0.5", "0 -0.125 -0.5", "1 0 -0.5"};
  int n = 0;
  for (const char* h : hull)
    nodos << ++n << " " << h << "\n";
  casco << "1 4 1 2 5\n2 5 2 3 6\n";
  int S = 0, P = 0;
  for (int lado = 0; lado < (m.babor ? 2 : 1); ++lado) {
    // Node numbers run on from the six hull nodes: the starboard grid starts at 7 and, at the
    // default size, the port grid at 39.
    const int primero = n + 1;
    for (int c = 0; c < m.nx; ++c) {
      for (int r = 0; r < m.ny; ++r) {
        nodos << ++n << " " << -2 + 0.5 * c << " " << (lado ? 1 : -1) * (0.3 + 0.4 * r) << " 0\n";
      }
    }
    // Here c and r start at 0 and neighbouring numbers run across the grid: g(1,0) = 7 + 4 = 11.
    // The output numbers its nodes along x instead, so the tests also show that panelprep reorders
    // them.
    auto g = [&](int c, int r) { return primero + c * m.ny + r; };
    for (int c = 0; c + 1 < m.nx; ++c) {
      for (int r = 0; r + 1 < m.ny; ++r) {
        // S stops growing once the limit is reached, so every later starboard panel is skipped
        // too.
        if (lado == 0 && S + m.quita == (m.nx - 1) * (m.ny - 1))
          continue;
        std::ostringstream& e = lado ? babor : estribor;
        // Only the first corner of the first starboard panel is replaced; giving it a hull node
        // makes the two conditions share that node.
        const int primero_e = lado == 0 && S == 0 && m.nudo_compartido ? m.nudo_compartido : g(c, r);
        // Elements are numbered through hull, starboard and port, so the first one here is 3. Both
        // sides list their corners in the same index order, which makes mirrored panels wind in
        // opposite senses.
        e << 3 + S + P << " " << primero_e << " " << g(c, r + 1) << " " << g(c + 1, r + 1) << " " << g(c + 1, r)
          << "\n";
        ++(lado ? P : S);
      }
    }
  }
  const int H = m.H >= 0 ? m.H : 2;
  const int Sc = m.S >= 0 ? m.S : S;
  // The default mesh has 2 + 21 = 23 elements, the number the error cases below build on.
  const int E = m.E >= 0 ? m.E : 2 + S + P;
  std::ostringstream t;
  t << "Nodes number: " << n << "\nNumber of elements: " << E << "\nHull condition elements: " << H
    << "\nStarboard free surface elements: " << Sc << "\nPort free surface elements: " << P << "\nCoordinates:\n"
    << nodos.str() << "Hull condition elements:\n"
    << casco.str() << "Starboard free surface elements:\n"
    << estribor.str() << "Port free surface elements:\n"
    << babor.str();
  return t.str();
}

// The values are passed as text so that a case can choose the exact spelling, such as "0" or
// "0.0".
std::string pre1(const char* eslora, const char* manga, const char* calado, const char* velocidad)
{
  return std::string("Length(m):         ") + eslora + "\nBeam(m):           " + manga +
         "\nDraft(m):          " + calado + "\nSpeed(knots):      " + velocidad + "\n";
}

// With port panels in the input the hull is stored twice instead of four times, giving 12 nodes
// and 4 panels, while the free-surface totals stay as in the symmetric case.
TEST(Panelprep, TwoSidedCaseKeepsItsPortSide)
{
  const fs::path dir = ScratchDir("panelprep", "two_sided");
  Malla m;
  m.babor = true;
  WriteText(dir / "pre.txt", pre(m));
  WriteText(dir / "pre-1.txt", pre1("2", "0.5", "0.5", "10"));
  ASSERT_EQ(ejecuta(dir), 0);
  EXPECT_FALSE(fs::exists(dir / "err.err"));
  const std::string datos = ReadText(dir / "datos.dat");
  // 2 nH = 12, nS + nP = 64, 2 H = 4, S + P = 42, symmetry type 2.
  for (auto [i, v] : {std::pair{1, 12}, {2, 64}, {3, 4}, {4, 42}, {7, 8}, {10, 2}, {14, 2}, {15, 8}}) {
    EXPECT_EQ(linea(datos, i), std::to_string(i) + "\t" + std::to_string(v) + "\t");
  }
  const std::string paneles = ReadText(dir / "PANELES.dat");
  EXPECT_EQ(linea(paneles, 5), "5\t21\t13\t14\t22\t");  // B = 12: g(2,1), g(1,1), g(1,2), g(2,2)
  // Port nodes start after 12 + 32 = 44 and port panels after 4 + 21 = 25, so panel 26 joins
  // g(1,1) = 45, g(2,1) = 53, g(2,2) = 54 and g(1,2) = 46.
  EXPECT_EQ(linea(paneles, 26), "26\t45\t53\t54\t46\t");
}

const char* const kMalaAsignacion =
    "\n\n\tBad Assignment of conditions.\n\n Unassign all conditions and assign again\n\n";
const char* const kNoRejilla =
    "\n\n\tThe free surface mesh is not a structured grid of quadrilaterals.\n\n"
    " Check the free surface mesh and run again\n\n";

std::string sin_dato(const char* nombre)
{
  return std::string("\n\n\tNo -") + nombre + "- Data.\n\n Check -Problem Data Menu- and run again\n\n";
}

TEST(Panelprep, InputProblemsGoToErrErrWithExitCodeOne)
{
  struct Caso {
    const char* nombre;
    std::string pre1;  // empty: no file
    std::string pre;   // empty: no file
    std::string mensaje;
  };
  // `bien1` and `bien` are accepted as they stand, so a refusal comes from what the case changes.
  const std::string bien1 = pre1("2", "0.5", "0.5", "10");
  const std::string bien = pre(Malla{});
  // Applies a change to a default mesh and returns its text, so each row of the table states only
  // what differs.
  auto con = [](auto cambio) {
    Malla m;
    cambio(m);
    return pre(m);
  };
  // The numbers are chosen to reach one particular check. E = 22 is one less than 2 + 21
  // conditions. 8 x 3 points give 14 panels, below 21, whereas 9 x 4 points less one panel leave
  // 23, enough for the minimum but not a full grid. Node 99 lies beyond the 38 nodes of the mesh.
  const Caso casos[] = {
      {"no pre-1.txt", "", bien, "\nCould not open file: pre-1.txt\n\n"},
      {"length 0", pre1("0", "0.5", "0.5", "10"), bien, sin_dato("length")},
      {"beam 0", pre1("2", "0.0", "0.5", "10"), bien, sin_dato("Beam")},
      {"draft 0", pre1("2", "0.5", "0", "10"), bien, sin_dato("Draft")},
      {"speed 0", pre1("2", "0.5", "0.5", "0"), bien, sin_dato("Speed")},
      {"speed missing", "Length(m): 2\nBeam(m): 0.5\nDraft(m): 0.5\nSpeed(knots):\n", bien,
       "\n\n\tUnreadable data in file: pre-1.txt\n\n Check the file and run again\n\n"},
      {"label too long", "Length_of_the_hull_between_perpendiculars(m): 2\n" + bien1.substr(bien1.find('\n') + 1), bien,
       "\n\n\tA word longer than 36 characters in file: pre-1.txt\n\n Check the file and run again\n\n"},
      {"no pre.txt", bien1, "", "\nCould not open file: pre.txt\n\n"},
      {"no hull", bien1, con([](Malla& m) { m.H = 0; }),
       "\n\n\tNo -Hull Condition- Assignment.\n\n Check -Condition Menu- and run again\n\n"},
      {"hull = elements", bien1, con([](Malla& m) { m.H = 23; }), kMalaAsignacion},
      {"hull = elements without free surface", bien1, con([](Malla& m) {
         m.H = 0 + 23;
         m.S = 0;
       }),
       kMalaAsignacion},
      {"no starboard", bien1, con([](Malla& m) { m.S = 0; }),
       "\n\n\tNo -Starboard Condition- Assignment.\n\n Check -Condition Menu- and run again\n\n"},
      {"starboard = elements", bien1, con([](Malla& m) { m.S = 23; }), kMalaAsignacion},
      {"conditions exceed elements", bien1, con([](Malla& m) { m.E = 22; }), kMalaAsignacion},
      {"shared nodes", bien1, con([](Malla& m) { m.nudo_compartido = 2; }),
       "\n\n\tConditions share nodes.\n\n Unassign all conditions and assign again\n\n"},
      {"fewer than 21 starboard panels", bien1, con([](Malla& m) {
         m.ny = 3;
         m.nx = 8;
       }),
       "\n\n\tLess than 21 -Starboard Condition- elements.\n\n Check the free surface mesh and run again\n\n"},
      {"a starboard panel missing", bien1, con([](Malla& m) {
         m.nx = 9;
         m.quita = 1;
       }),
       kNoRejilla},
      {"truncated mesh", bien1, bien.substr(0, bien.size() / 2),
       "\n\n\tUnreadable data in file: pre.txt\n\n Check the file and run again\n\n"},
      {"node number out of range", bien1, std::string(bien).replace(bien.find("1 4 1 2 5"), 9, "1 4 1 2 99"),
       "\n\n\tUnreadable data in file: pre.txt\n\n Check the file and run again\n\n"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // All cases use the same directory name, so it has to come back empty: a file left by the
    // previous case would hide a missing one.
    const fs::path dir = ScratchDir("panelprep", "error");
    if (!c.pre1.empty())
      WriteText(dir / "pre-1.txt", c.pre1);
    if (!c.pre.empty())
      WriteText(dir / "pre.txt", c.pre);
    EXPECT_EQ(ejecuta(dir), 1);
    EXPECT_EQ(ReadText(dir / "err.err"), c.mensaje);
    // A refused run writes none of its outputs.
    for (const char* f : {"Vinfinit.dat", "resultados.dat", "X.dat", "PANELES.dat", "Xflot.dat", "datos.dat"})
      EXPECT_FALSE(fs::exists(dir / f)) << f;
  }
}

TEST(Panelprep, AnOutputThatCannotBeWrittenEndsThroughTheMatrixLibrary)
{
  const fs::path dir = ScratchDir("panelprep", "read_only");
  WriteText(dir / "pre.txt", pre(Malla{}));
  WriteText(dir / "pre-1.txt", pre1("2", "0.5", "0.5", "10"));
  // The entry inside keeps the directory from being empty, so a plain remove of X.dat fails as
  // well.
  fs::create_directories(dir / "X.dat" / "x");  // a directory cannot be replaced by a file
  EXPECT_EQ(ejecuta(dir), 1);
  EXPECT_THAT(ReadText(dir / "stderr.txt"), testing::HasSubstr("\n no poder abrir X.dat\n...salimos al sistema...\n"));
  EXPECT_TRUE(Temporaries(dir / "X.dat").empty());
  // The directory has to go first, or the second run would stop at opening X.dat again and not
  // reach the write error.
  fs::remove_all(dir / "X.dat");
  EXPECT_EQ(RunIn(dir, FullDisk("X.dat") + BIN_DIR + "/panelprep </dev/null >stdout.txt 2>stderr.txt"), 1);
  EXPECT_THAT(ReadText(dir / "stderr.txt"),
              testing::HasSubstr("\n no poder escribir X.dat (No space left on device)\n...salimos al sistema...\n"));
  // A failed write must not leave a partial X.dat that a later step could read.
  EXPECT_FALSE(fs::exists(dir / "X.dat"));
}

// A run killed while it writes leaves its temporary; the next run removes it
// and writes every output.
TEST(Panelprep, TheNextRunRemovesTheTemporaryOfAKilledOne)
{
  const fs::path dir = copia_ejemplo("simple", "killed");
  EXPECT_NE(RunIn(dir, KillWrite("X.dat", 100) + BIN_DIR + "/panelprep </dev/null >stdout.txt 2>stderr.txt"), 0);
  // The killed run leaves its partial data under the temporary name alone, so X.dat is absent
  // rather than cut short.
  ASSERT_EQ(Temporaries(dir / "X.dat").size(), 1u);
  EXPECT_FALSE(fs::exists(dir / "X.dat"));
  ASSERT_EQ(ejecuta(dir), 0);
  EXPECT_TRUE(Temporaries(dir / "X.dat").empty());
  EXPECT_TRUE(fs::exists(dir / "X.dat"));
}

// A rerun removes the earlier outputs first, yet keeps the modes the user
// gave them.
TEST(Panelprep, RerunKeepsTheOutputsModes)
{
  const fs::path dir = copia_ejemplo("simple", "modes");
  ASSERT_EQ(ejecuta(dir), 0);
  // Read and write for the owner alone differs from the mode new files get under a common umask
  // such as 022, so a rerun that recreated the files with default modes would be noticed.
  const fs::perms owner = fs::perms::owner_read | fs::perms::owner_write;
  for (const char* name : {"X.dat", "PANELES.dat"})
    fs::permissions(dir / name, owner);
  ASSERT_EQ(ejecuta(dir), 0);
  for (const char* name : {"X.dat", "PANELES.dat"})
    EXPECT_EQ(fs::status(dir / name).permissions() & fs::perms::all, owner) << name;
}

}  // namespace
