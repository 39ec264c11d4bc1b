/*
 * Checks the LU factorisation, its substitution step and the Jacobi solver against residuals, an
 * independent unblocked factorisation and small systems worked by hand. The helpers build
 * reproducible random matrices, copy them before they are overwritten, and run factorisation and
 * substitution as one solve. Other tests compare the progress log, the error stream and the fatal
 * messages character by character, so a change of wording or spacing in the library shows up here.
 * Vectors follow the matrices in being 1-based, with element 0 as padding.
 */
#include "panel/matrix/lu.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "panel/matrix/jacobi.h"
#include "panel/matrix/utilidades.h"
#include "testing/fatal.h"
#include "testing/textfile.h"

namespace panel {
namespace {

// The library appends to its log, so a file left by an earlier run or an earlier loop pass has to
// go before the text can be compared whole.
std::string log_nuevo(const std::string& nombre)
{
  const std::string f = testing::TempDir() + "lu_" + nombre + ".out";
  std::remove(f.c_str());
  return f;
}

// A fixed seed makes each matrix repeatable. Entries lie in [-1, 1), so the off-diagonal
// magnitudes of a row add up to at most n - 1; adding 3n to the diagonal leaves it at 3n - 1 or
// more, which makes the row dominant.
MATRIZ aleatoria(int n, double diagonal, unsigned semilla)
{
  std::mt19937 gen(semilla);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  MATRIZ a = MCREA(n, n);
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j)
      a.m[i][j] = u(gen);
    a.m[i][i] += diagonal;
  }
  return a;
}

// Assigning a MATRIZ only copies the handle. Separate storage is needed here because lu_decmp
// replaces its argument by the factors.
MATRIZ copia(MATRIZ a)
{
  MATRIZ b = MCREA(a.nr, a.nc);
  MIGUAL(a, b);
  return b;
}

// |A x - b| / (|A| |x| + |b|) in the infinity norm.
double residuo_relativo(MATRIZ a, const std::vector<double>& x, const std::vector<double>& b)
{
  double r = 0.0, na = 0.0, nx = 0.0, nb = 0.0;
  for (int i = 1; i <= a.nr; ++i) {
    double s = 0.0, fila = 0.0;
    for (int j = 1; j <= a.nc; ++j) {
      s += a.m[i][j] * x[j];
      fila += std::fabs(a.m[i][j]);
    }
    r = std::max(r, std::fabs(s - b[i]));
    na = std::max(na, fila);
    nx = std::max(nx, std::fabs(x[i]));
    nb = std::max(nb, std::fabs(b[i]));
  }
  return r / (na * nx + nb);
}

// Textbook Crout with scaled partial pivoting, column by column, as the
// unblocked reference for the factors and the pivots.
void crout(std::vector<std::vector<double>>& a, std::vector<int>& indice)
{
  const int n = static_cast<int>(a.size()) - 1;
  std::vector<double> v(n + 1);
  for (int i = 1; i <= n; ++i) {
    double big = 0.0;
    for (int j = 1; j <= n; ++j)
      big = std::max(big, std::fabs(a[i][j]));
    v[i] = 1.0 / big;
  }
  for (int j = 1; j <= n; ++j) {
    // Rows above the diagonal go from top to bottom, since each entry uses the finished entries
    // a[k][j] above it.
    for (int i = 1; i < j; ++i) {
      for (int k = 1; k < i; ++k)
        a[i][j] -= a[i][k] * a[k][j];
    }
    double big = 0.0;
    int p = j;
    for (int i = j; i <= n; ++i) {
      for (int k = 1; k < j; ++k)
        a[i][j] -= a[i][k] * a[k][j];
      // With >= a later row of equal scaled size replaces the earlier one, the same tie rule as
      // lu_decmp; with > the pivots could differ.
      if (v[i] * std::fabs(a[i][j]) >= big) {
        big = v[i] * std::fabs(a[i][j]);
        p = i;
      }
    }
    if (p != j) {
      std::swap(a[p], a[j]);
      // Only row p needs its scale corrected: the old row j now sits there and is still a
      // candidate, while row j is finished.
      v[p] = v[j];
    }
    indice[j] = p;
    for (int i = j + 1; i <= n; ++i)
      a[i][j] /= a[j][j];
  }
}

// Solves on a copy, so the caller can still use a to measure the residual. b[0] is ignored, and
// element 0 of the result carries no meaning.
std::vector<double> resuelve(MATRIZ a, const std::vector<double>& b, const std::string& log)
{
  const int n = a.nr;
  MATRIZ f = copia(a);
  IMATRIZ indice = MICREA(1, n);
  MATRIZ r = MCREA(1, n);
  for (int i = 1; i <= n; ++i)
    r.m[1][i] = b[i];
  double d = 0.0;
  lu_decmp(f, indice, &d, log.c_str());
  lu_bcksb(f, indice, r);
  // The range starts at column 0 to keep the 1-based indexing. Reading r.m[1][0] stays inside the
  // block because MCREA allocates one spare entry in front.
  std::vector<double> x(r.m[1], r.m[1] + n + 1);
  MLIBERA(f);
  MILIBERA(indice);
  MLIBERA(r);
  return x;
}

TEST(Lu, SolvesGeneralAndDominantSystems)
{
  // Sizes around the block depth exercise the blocked update and its edges.
  for (int n : {1, 5, 97, 230}) {
    // With panels of 32 columns, 97 leaves a last panel of one column and 230 one of six. A zero
    // shift leaves the pivot choice to the random entries, while 3n gives dominant rows.
    for (double diagonal : {0.0, 3.0 * n}) {
      MATRIZ a = aleatoria(n, diagonal, 7 + n);
      std::vector<double> b(n + 1);
      for (int i = 1; i <= n; ++i)
        b[i] = std::sin(i);
      const std::vector<double> x = resuelve(a, b, log_nuevo("general"));
      EXPECT_LT(residuo_relativo(a, x, b), 1e-13) << "n = " << n;
      MLIBERA(a);
    }
  }
}

TEST(Lu, FactorsAndPivotsAgreeWithUnblockedCrout)
{
  // 211 is six panels of 32 and a remainder of 19, so full and partial panels are both compared
  // with the reference.
  const int n = 211;
  MATRIZ a = aleatoria(n, 0.0, 3);
  std::vector<std::vector<double>> ref(n + 1, std::vector<double>(n + 1));
  for (int i = 1; i <= n; ++i) {
    for (int j = 1; j <= n; ++j)
      ref[i][j] = a.m[i][j];
  }
  std::vector<int> indice_ref(n + 1);
  crout(ref, indice_ref);
  IMATRIZ indice = MICREA(1, n);
  double d = 0.0;
  lu_decmp(a, indice, &d, log_nuevo("crout").c_str());
  int cambios = 0;
  for (int j = 1; j <= n; ++j) {
    EXPECT_EQ(indice.m[1][j], indice_ref[j]) << "column " << j;
    // Each column whose pivot row is not its own stands for one interchange, and the parity of
    // that count must give the sign in d.
    cambios += indice.m[1][j] != j;
    for (int i = 1; i <= n; ++i)
      ASSERT_NEAR(a.m[i][j], ref[i][j], 1e-9 * (1.0 + std::fabs(ref[i][j])));
  }
  EXPECT_EQ(d, cambios % 2 == 0 ? 1.0 : -1.0);
  MLIBERA(a);
  MILIBERA(indice);
}

// With n = 1 the progress step is 10 * 1 / 100 = 0, so no tenth is reported and each phase logs
// just its closing 100 line. The solution is 10 / 4 = 2.5.
TEST(Lu, OneByOneIsADivisionAndLogsBothPhases)
{
  const std::string log = log_nuevo("uno");
  MATRIZ a = MCREA(1, 1);
  a.m[1][1] = 4.0;
  const std::vector<double> x = resuelve(a, {0.0, 10.0}, log);
  EXPECT_EQ(x[1], 2.5);
  EXPECT_EQ(testsupport::ReadText(log),
            "\t\tLU DECOMPOSITION\n\n\t\t100\tPer Cent\n\n\t\tBACK AND FWD SUSTITUTION\n\n\t\t100\tPer Cent");
  MLIBERA(a);
}

TEST(Lu, ProgressLinesFollowTheTenthsOfTheLoop)
{
  struct Caso {
    int n;
    std::string una_fase;
  };
  std::string cien;
  for (int p = 0; p <= 90; p += 10)
    cien += "\n\t\t" + std::to_string(p) + "\tPer Cent";
  cien += "\n\t\t100\tPer Cent";
  // For n = 12 the step is 120 / 100 = 1 in integers, so the twelve iterations print 0 to 110 and
  // the closing 100 line is left out. For n = 100 the step is 10, giving 0 to 90 and then the
  // closing line. For n = 9 the step is 0.
  std::string doce;
  for (int p = 0; p <= 110; p += 10)
    doce += "\n\t\t" + std::to_string(p) + "\tPer Cent";
  const Caso casos[] = {{100, cien}, {12, doce}, {9, "\n\t\t100\tPer Cent"}};
  for (const Caso& c : casos) {
    const std::string log = log_nuevo("avance");
    MATRIZ a = aleatoria(c.n, c.n, 11);
    std::vector<double> b(c.n + 1, 1.0);
    resuelve(a, b, log);
    EXPECT_EQ(testsupport::ReadText(log),
              "\t\tLU DECOMPOSITION\n" + c.una_fase + "\n\n\t\tBACK AND FWD SUSTITUTION\n" + c.una_fase)
        << "n = " << c.n;
    MLIBERA(a);
  }
}

// Both rows have scale 1, so column 1 is a tie and row 2 is taken, which flips d to -1.
// Elimination then leaves 1 - 1 = 0 in the last diagonal entry, which is replaced by 1.0e-20 and
// logged.
TEST(Lu, EqualScaledCandidatesTakeTheLastRowAndZeroPivotIsLogged)
{
  const std::string log = log_nuevo("empate");
  MATRIZ a = MCREA(2, 2);
  a.m[1][1] = 1.0;
  a.m[1][2] = 1.0;
  a.m[2][1] = 1.0;
  a.m[2][2] = 1.0;
  IMATRIZ indice = MICREA(1, 2);
  double d = 0.0;
  lu_decmp(a, indice, &d, log.c_str());
  EXPECT_EQ(indice.m[1][1], 2);
  EXPECT_EQ(d, -1.0);
  EXPECT_EQ(a.m[2][2], 1.0e-20);
  EXPECT_THAT(testsupport::ReadText(log), testing::HasSubstr("\n\t\tAVISO: pivote nulo en la columna 2 de lu_decmp\n"));
  MLIBERA(a);
  MILIBERA(indice);
}

TEST(Lu, OndrixFormMarksItsLoopsOnTheErrorStreamAndGivesTheSameFactors)
{
  MATRIZ a = aleatoria(40, 0.0, 9);
  MATRIZ b = copia(a);
  IMATRIZ ia = MICREA(1, 40), ib = MICREA(1, 40);
  double d = 0.0;
  lu_decmp(a, ia, &d, nullptr);
  testing::internal::CaptureStderr();
  lu_decmp_ondrix(b, ib, &d);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "\n lu_decmp antes bucle 1 i=1,a.nr\n lu_decmp antes bucle 2 j=1,a.nr");
  EXPECT_EQ(MCOMPARA(a, b), 1);
  for (int j = 1; j <= 40; ++j)
    EXPECT_EQ(ia.m[1][j], ib.m[1][j]);
  for (MATRIZ m : {a, b})
    MLIBERA(m);
  MILIBERA(ia);
  MILIBERA(ib);
}

// Builds the complete framed text around a message. It is matched with Eq, so line breaks and the
// escaped byte count too.
std::string enmarcado(const std::string& texto)
{
  return "\n\n-------------------------------\nError en la ejecuci\xa2n por ...\n" + texto +
         "\n...salimos al sistema...\n-------------------------------";
}

TEST(LuFatal, WrongSizesAndZeroRows)
{
  const std::string log = log_nuevo("muerte");
  MATRIZ a = MCREA(3, 3);
  MATRIZ rect = MCREA(3, 2);
  IMATRIZ indice = MICREA(1, 3);
  IMATRIZ corto = MICREA(1, 2);
  MATRIZ columna = MCREA(3, 1);
  double d = 0.0;
  // rect matches corto in columns, so only the test for a square matrix can reject it. The next
  // call passes a square matrix with an index that is too short, and the third a column where a
  // row of 3 is expected.
  EXPECT_FATAL(lu_decmp(rect, corto, &d, log.c_str()), 1, testing::Eq(enmarcado("Dimensiones erroneas en lu_decmp")));
  EXPECT_FATAL(lu_decmp(a, corto, &d, log.c_str()), 1, testing::Eq(enmarcado("Dimensiones erroneas en lu_decmp")));
  EXPECT_FATAL(lu_bcksb(a, indice, columna), 1, testing::Eq(enmarcado("Dimensiones erroneas en lu_bcksb")));
  // Row 2 keeps the zeros from MCREA, so the scaling loop passes row 1 and stops at row 2.
  a.m[1][1] = 1.0;
  a.m[3][3] = 1.0;
  EXPECT_FATAL(lu_decmp(a, indice, &d, log.c_str()), 1, testing::Eq(enmarcado("Matriz singular en descomp. LU")));
  for (MATRIZ m : {a, rect, columna})
    MLIBERA(m);
  MILIBERA(indice);
  MILIBERA(corto);
}

// ---- Jacobi ----

TEST(Jacobi, SolvesDominantSystemsBelowTheAbsoluteThreshold)
{
  const int n = 60;
  MATRIZ a = aleatoria(n, 2.0 * n, 5);
  // The stopping threshold is absolute, so the larger right-hand side needs more sweeps to get
  // below the same 0.01.
  for (double escala : {1.0, 1.0e9}) {
    MATRIZ b = MCREA(n, 1);
    std::vector<double> bv(n + 1);
    for (int i = 1; i <= n; ++i)
      bv[i] = b.m[i][1] = escala * std::cos(i);
    ASSERT_EQ(JACOBI(a, b, n), 1);
    std::vector<double> x(n + 1);
    double r2 = 0.0;
    for (int i = 1; i <= n; ++i) {
      x[i] = b.m[i][1];
      double s = -bv[i];
      for (int j = 1; j <= n; ++j)
        s += a.m[i][j] * b.m[j][1];
      r2 += s * s;
    }
    EXPECT_LT(std::sqrt(r2), 0.01);
    if (escala > 1.0) {
      // The bound follows from the scale: a residual under 0.01 against a right-hand side near 1e9
      // is about 1e-11 in relative terms. At scale 1 the threshold promises nothing that tight.
      EXPECT_LT(residuo_relativo(a, x, bv), 1e-10);
    }
    MLIBERA(b);
  }
  MLIBERA(a);
}

TEST(Jacobi, FailuresLeaveTheRightHandSideUnchanged)
{
  struct Caso {
    const char* nombre;
    double a11, a12, a21, a22;
  };
  // Each case leaves by a different exit. The first doubles its residual per sweep and stops at
  // the third; the second divides by zero, so its residual is not finite; the third shrinks by
  // 0.999 per sweep, from about 2.2 to 2.0 after 100, and runs out of sweeps.
  const Caso casos[] = {
      {"diverging", 1.0, 2.0, 2.0, 1.0},
      {"zero diagonal", 0.0, 1.0, 1.0, 1.0},
      {"too slow for 100 sweeps", 1.0, 0.999, 0.999, 1.0},
  };
  for (const Caso& c : casos) {
    MATRIZ a = MCREA(2, 2);
    a.m[1][1] = c.a11;
    a.m[1][2] = c.a12;
    a.m[2][1] = c.a21;
    a.m[2][2] = c.a22;
    MATRIZ b = MCREA(2, 1);
    b.m[1][1] = 1.0;
    b.m[2][1] = 2.0;
    EXPECT_EQ(JACOBI(a, b, 2), 0) << c.nombre;
    EXPECT_EQ(b.m[1][1], 1.0) << c.nombre;
    EXPECT_EQ(b.m[2][1], 2.0) << c.nombre;
    MLIBERA(a);
    MLIBERA(b);
  }
}

TEST(Jacobi, ReportsEverySweepAndStopsWhenTheResidualGrowsFromTheThirdSweep)
{
  MATRIZ a = MCREA(2, 2);
  a.m[1][1] = a.m[2][2] = 1.0;
  a.m[1][2] = a.m[2][1] = 2.0;
  MATRIZ b = MCREA(2, 1);
  b.m[1][1] = 1.0;
  b.m[2][1] = 1.0;
  std::vector<double> residuos;
  EXPECT_EQ(JACOBI(a, b, 2,
                   [&](int s, double r) {
                     // Sweep numbers must start at 1 and come without gaps, one call per sweep.
                     EXPECT_EQ(s, static_cast<int>(residuos.size()) + 1);
                     residuos.push_back(r);
                   }),
            0);
  // x = (-1, -1), (3, 3), (-5, -5): residuals 4, 8, 16 times sqrt 2. The growth from the
  // first to the second sweep does not stop it; the growth into the third does.
  ASSERT_EQ(residuos.size(), 3u);
  EXPECT_NEAR(residuos[0], 4.0 * std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(residuos[1], 8.0 * std::sqrt(2.0), 1e-12);
  EXPECT_NEAR(residuos[2], 16.0 * std::sqrt(2.0), 1e-12);
  EXPECT_EQ(b.m[1][1], 1.0);
  MLIBERA(a);
  MLIBERA(b);
}

// The off-diagonal zeros come from MCREA, so the first sweep already computes b / a[i][i], here
// 4/2, 4/4 and 4/6. Exact comparison works because the test does the same single division.
TEST(Jacobi, DiagonalSystemIsSolvedExactly)
{
  MATRIZ a = MCREA(3, 3);
  MATRIZ b = MCREA(3, 1);
  for (int i = 1; i <= 3; ++i) {
    a.m[i][i] = 2.0 * i;
    b.m[i][1] = 4.0;
  }
  EXPECT_EQ(JACOBI(a, b, 3), 1);
  EXPECT_EQ(b.m[1][1], 2.0);
  EXPECT_EQ(b.m[2][1], 1.0);
  EXPECT_EQ(b.m[3][1], 4.0 / 6.0);
  MLIBERA(a);
  MLIBERA(b);
}

}  // namespace
}  // namespace panel
