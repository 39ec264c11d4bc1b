/*
 * Checks the one-based matrix records with operands small enough to work out by hand, then the
 * messages with which bad sizes end a run. Operations that succeed run directly, and each test
 * releases the storage it has read. Operations that must fail go through EXPECT_FATAL with exit
 * code 1 and the complete text of the error stream. llena builds the operands from a list of
 * values, and enmarcado puts the expected message into the frame that merror writes.
 */
#include "panel/matrix/matriz.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "panel/matrix/merror.h"
#include "testing/fatal.h"

namespace panel {
namespace {

// Must match merror byte for byte, since the text is compared with testing::Eq: there is no
// newline after the closing dashes. The accented letters are single bytes; an escape such as \xa2
// ends only because the letter after it is no hexadecimal digit.
std::string enmarcado(const std::string& texto)
{
  return "\n\n-------------------------------\nError en la ejecuci\xa2n por ...\n" + texto +
         "\n...salimos al sistema...\n-------------------------------";
}

// Takes the values row by row and gives a new record that the caller releases. The list must hold
// at least nr * nc values, as the index is not checked: with nc = 3, element (2, 1) is valores[3].
MATRIZ llena(int nr, int nc, std::vector<double> valores)
{
  MATRIZ a = MCREA(nr, nc);
  for (int i = 1; i <= nr; ++i) {
    for (int j = 1; j <= nc; ++j)
      a.m[i][j] = valores[(i - 1) * nc + j - 1];
  }
  return a;
}

TEST(Matriz, NewStorageIsZeroAndEmptyRecordsWork)
{
  MATRIZ a = MCREA(4, 7);
  for (int i = 1; i <= 4; ++i) {
    for (int j = 1; j <= 7; ++j)
      EXPECT_EQ(a.m[i][j], 0.0);
  }
  MLIBERA(a);
  IMATRIZ b = MICREA(3, 2);
  // The far corner: with indexes from 1, [3][2] is the last element of a 3 x 2 record.
  EXPECT_EQ(b.m[3][2], 0);
  MILIBERA(b);
  // Zero rows are a valid size; only a negative one ends the run, as the size test below shows.
  MATRIZ vacia = MCREA(0, 5);
  MATRIZ otra = MCREA(0, 5);
  MIGUAL(vacia, otra);
  MSUM(vacia, otra, vacia);
  MLIBERA(vacia);
  MLIBERA(otra);
}

TEST(Matriz, RecordIsAHandleSharingStorage)
{
  MATRIZ a = MCREA(2, 2);
  // Copies the record, not the elements, so a write through copia shows in a. Only one of the two
  // may be released.
  MATRIZ copia = a;
  copia.m[2][1] = 5.0;
  EXPECT_EQ(a.m[2][1], 5.0);
  MLIBERA(a);
}

TEST(Matriz, ElementOperationsByHand)
{
  MATRIZ a = llena(2, 3, {1, 2, 3, 4, 5, 6});
  MATRIZ b = llena(2, 3, {6, 5, 4, 3, 2, 1});
  MATRIZ c = MCREA(2, 3);
  // Element (2, 3) is 6 + 1 = 7.
  MSUM(a, b, c);
  EXPECT_EQ(c.m[2][3], 7.0);
  // First minus second, 1 - 6 = -5 at (1, 1); the sums left in c are overwritten.
  MRESTA(a, b, c);
  EXPECT_EQ(c.m[1][1], -5.0);
  MPRODEXT(a, a, 2.0);  // in place
  EXPECT_EQ(a.m[2][2], 10.0);
  // The source comes first: c takes the values of b.
  MIGUAL(b, c);
  EXPECT_EQ(c.m[1][3], 4.0);

  MATRIZ sub = MCREA(2, 2);
  // The two numbers are the row and column of b where the block starts, so sub(1, 1) is b(1, 2) =
  // 5 and sub(2, 2) is b(2, 3) = 1.
  MSUBMATRIX(b, sub, 1, 2);
  EXPECT_EQ(sub.m[1][1], 5.0);
  EXPECT_EQ(sub.m[2][2], 1.0);
  // The reverse step: sub, now {5, 4; 2, 1}, lands on c from (1, 1). c(2, 1) changes from 3 to 2,
  // while c(2, 3) lies outside the block and keeps its 1.
  MINCRUSTAR(c, sub, 1, 1);
  EXPECT_EQ(c.m[2][1], 2.0);
  EXPECT_EQ(c.m[2][3], 1.0);

  MATRIZ media = MCREA(2, 1);
  // One mean per row: (6 + 5 + 4) / 3 = 5 and (3 + 2 + 1) / 3 = 2.
  MMEAN(b, media);
  EXPECT_EQ(media.m[1][1], 5.0);
  EXPECT_EQ(media.m[2][1], 2.0);
  for (MATRIZ m : {a, b, c, sub, media})
    MLIBERA(m);
}

TEST(Matriz, VectorOperationsByHand)
{
  MATRIZ u = llena(3, 1, {1, 2, 3});
  MATRIZ v = llena(3, 1, {4, 5, 6});
  MATRIZ w = MCREA(3, 1);
  // (2*6 - 3*5, 3*4 - 1*6, 1*5 - 2*4) = (-3, 6, -3).
  MPROVECT(u, v, w);
  EXPECT_EQ(w.m[1][1], -3.0);
  EXPECT_EQ(w.m[2][1], 6.0);
  EXPECT_EQ(w.m[3][1], -3.0);
  double s = 0.0;
  // 1*4 + 2*5 + 3*6 = 32.
  MPRODESC(u, v, &s);
  EXPECT_EQ(s, 32.0);
  MATRIZ t = llena(3, 1, {3, 0, 4});
  MNORMA(t, &s);
  EXPECT_EQ(s, 5.0);
  // Divides t in place by its norm 5. 0.6 and 0.8 have no exact binary form, hence the comparison
  // with a tolerance.
  MNORMALIZA(t);
  EXPECT_DOUBLE_EQ(t.m[1][1], 0.6);
  EXPECT_DOUBLE_EQ(t.m[3][1], 0.8);
  for (MATRIZ m : {u, v, w, t})
    MLIBERA(m);
}

TEST(Matriz, ProductAndTransposeRoundTrip)
{
  MATRIZ a = llena(2, 3, {1, 2, 3, 4, 5, 6});
  MATRIZ b = llena(3, 2, {7, 8, 9, 10, 11, 12});
  MATRIZ c = MCREA(2, 2);
  // Element (1, 1) is 1*7 + 2*9 + 3*11 = 58, and (2, 2) is 4*8 + 5*10 + 6*12 = 154.
  MPRODMAT(a, b, c);
  EXPECT_EQ(c.m[1][1], 58.0);
  EXPECT_EQ(c.m[1][2], 64.0);
  EXPECT_EQ(c.m[2][1], 139.0);
  EXPECT_EQ(c.m[2][2], 154.0);

  MATRIZ fila = llena(1, 4, {1, -2, 3.5, 4});
  MATRIZ columna = MCREA(4, 1);
  MATRIZ vuelta = MCREA(1, 4);
  MTRASP(fila, columna);
  EXPECT_EQ(columna.m[3][1], 3.5);
  MTRASP(columna, vuelta);
  // Transposing only moves values, so two passes must give back the row exactly.
  for (int j = 1; j <= 4; ++j)
    EXPECT_EQ(vuelta.m[1][j], fila.m[1][j]);
  for (MATRIZ m : {a, b, c, fila, columna, vuelta})
    MLIBERA(m);
}

TEST(Matriz, Inv3GivesTheInverseAtTheThreshold)
{
  MATRIZ a = llena(3, 3, {2, 1, 0, 1, 3, 1, 0, 1, 4});
  MATRIZ b = MCREA(3, 3);
  MATRIZ p = MCREA(3, 3);
  // The determinant is 2*(12 - 1) - 1*4 = 18, far from the limit. The inverse is checked through
  // the product a * b, which must be the unit matrix to within rounding.
  MINV3(a, b);
  MPRODMAT(a, b, p);
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j)
      EXPECT_NEAR(p.m[i][j], i == j ? 1.0 : 0.0, 1e-14);
  }
  // det = 1 * 1 * 0.001 = 0.001 exactly: passes.
  MATRIZ borde = llena(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 0.001});
  // Together with the 0.0009 matrix refused in the size test, this places the limit above 0.0009
  // and no higher than 0.001.
  MINV3(borde, b);
  EXPECT_DOUBLE_EQ(b.m[3][3], 1000.0);
  for (MATRIZ m : {a, b, p, borde})
    MLIBERA(m);
}

TEST(MatrizFatal, MerrorFramesTheTextAndExitsWithOne)
{
  EXPECT_FATAL(merror("texto"), 1, testing::Eq(enmarcado("texto")));
}

// One failing call: mensaje is the bare text, framed only when compared, and nombre serves the
// trace alone.
struct CasoError {
  const char* nombre;
  std::function<void()> operacion;
  std::string mensaje;
};

TEST(MatrizFatal, SizeChecksEndWithTheirMessage)
{
  const MATRIZ a23 = MCREA(2, 3);
  const MATRIZ a32 = MCREA(3, 2);
  const MATRIZ a22 = MCREA(2, 2);
  const MATRIZ v3 = MCREA(3, 1);
  const MATRIZ v2 = MCREA(2, 1);
  const MATRIZ a33 = MCREA(3, 3);
  const MATRIZ casi = llena(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 0.0009});
  // The lambdas hold the records by reference and run in the loop below, so the records are
  // released only after it. The numbered messages also fix the order of the checks: a23 times a32
  // into a33 breaks both conditions 2 and 3 of MPRODMAT, and 2 is the one reported. In MSUBMATRIX
  // a 2 x 2 block starting at row 3 of a33 would need a row 4.
  const std::vector<CasoError> casos = {
      {"MIGUAL", [&] { MIGUAL(a23, a32); }, "Error en MIGUAL. Ambas matrices deben ser de igual tama\xa4o "},
      {"MSUBMATRIX one row too many", [&] { MSUBMATRIX(a33, a22, 3, 1); },
       "Error en MSUBMATRIX\tpor incompatibilidad de tama\xa4os."},
      {"MSUBMATRIX one column too many", [&] { MSUBMATRIX(a33, a22, 1, 3); },
       "Error en MSUBMATRIX\tpor incompatibilidad de tama\xa4os."},
      {"MINCRUSTAR", [&] { MINCRUSTAR(a22, a33, 1, 1); }, "Error en MINCRUSTAR por incompatibilidad de tama\xa4os."},
      {"MSUM", [&] { MSUM(a23, a23, a32); }, "Error en MSUM. Las tres matrices deben ser de igual tama\xa4o "},
      {"MRESTA", [&] { MRESTA(a23, a32, a23); }, "Error en MRESTA. Las tres matrices deben ser de igual tama\xa4o "},
      {"MPRODEXT", [&] { MPRODEXT(a23, a32, 1.0); }, "Error en MPRODEXT. Ambas matrices deben ser de igual tama\xa4o "},
      {"MPRODESC 1",
       [&] {
         double s;
         MPRODESC(a23, v3, &s);
       },
       "Error 1 en MPRODESC. El n\xa3mero de columnnas de 'a' debe ser 1."},
      {"MPRODESC 2",
       [&] {
         double s;
         MPRODESC(v3, a23, &s);
       },
       "Error 2 en MPRODESC. El n\xa3mero de columnnas de 'b' debe ser 1."},
      {"MPRODESC 3",
       [&] {
         // Both operands are single columns, so checks 1 and 2 pass and only the row counts, 3 and
         // 2, differ.
         double s;
         MPRODESC(v3, v2, &s);
       },
       "Error 3 en MPRODESC. El n\xa3mero de filas debe ser el mismo en ambas matrices"},
      {"MPROVECT 1", [&] { MPROVECT(a33, v3, v3); },
       "Error 1 en MPROVECT. El n\xa3mero de columnnas de 'a' debe ser 1."},
      {"MPROVECT 2", [&] { MPROVECT(v3, a33, v3); },
       "Error 2 en MPROVECT. El n\xa3mero de columnnas de 'b' debe ser 1."},
      {"MPROVECT 3", [&] { MPROVECT(v3, v3, a33); },
       "Error 3 en MPROVECT. El n\xa3mero de columnnas de 'c' debe ser 1."},
      {"MNORMA",
       [&] {
         double s;
         MNORMA(a23, &s);
       },
       "Error 1 en MNORMA. El n\xa3mero de columnnas de 'a' debe ser 1."},
      {"MNORMALIZA", [&] { MNORMALIZA(a23); }, "Error 1 en MNORMALIZA. El n\xa3mero de columnnas de 'a' debe ser 1."},
      {"MTRASP 1", [&] { MTRASP(a23, a23); }, "Error 1 en MTRASP. 'a.nr'  debe ser = a 'b.nc' "},
      {"MTRASP 2", [&] { MTRASP(a23, a22); }, "Error 2 en MTRASP. 'a.nc'  debe ser = a 'b.nr' "},
      {"MPRODMAT 1", [&] { MPRODMAT(a23, a23, a23); }, "Error 1 en MPRODMAT. 'a.nc' debe ser = a 'b.nr'"},
      {"MPRODMAT 2", [&] { MPRODMAT(a23, a32, a33); }, "Error 2 en MPRODMAT. 'a.nr' debe ser = a 'c.nr'"},
      {"MPRODMAT 3", [&] { MPRODMAT(a23, a32, a23); }, "Error 3 en MPRODMAT. 'b.nc' debe ser = a 'c.nc'"},
      {"MMEAN", [&] { MMEAN(a23, v3); }, "Error 1 en MMEAN. Deben tener el mismo n\xa3mero de filas."},
      {"MINV3 1", [&] { MINV3(a23, a33); }, "Error 1 en MINV3. El n\xa3mero de filas de 'a' debe ser 3."},
      {"MINV3 2", [&] { MINV3(a32, a33); }, "Error 2 en MINV3. El n\xa3mero de columnas de 'a' debe ser 3."},
      {"MINV3 3", [&] { MINV3(a33, a23); }, "Error 3 en MINV3. El n\xa3mero de filas de 'b' debe ser 3."},
      {"MINV3 4", [&] { MINV3(a33, a32); }, "Error 4 en MINV3. El n\xa3mero de columnas de 'b' debe ser 3."},
      {"INV3 determinant 0.0009", [&] { MINV3(casi, a33); }, "Error en INV3()"},
      {"MATRIX negative rows", [] { MCREA(-3, 2); }, "Error de dimensionamiento 1 en MATRIX()"},
  };
  for (const CasoError& caso : casos) {
    // All cases share one EXPECT_FATAL, so without the trace a failure would not tell which one
    // broke.
    SCOPED_TRACE(caso.nombre);
    EXPECT_FATAL(caso.operacion(), 1, testing::Eq(enmarcado(caso.mensaje)));
  }
  EXPECT_FATAL(MCREA(2, -3), 1, testing::Eq(enmarcado("Error de dimensionamiento 2 en MATRIX()")));
  // Neither size is negative, but the product is 2^40 elements, beyond a 32-bit int. It must be
  // refused as a dimension error, not as a lack of memory.
  EXPECT_FATAL(MICREA(1 << 20, 1 << 20), 1, testing::Eq(enmarcado("Error de dimensionamiento 2 en IMATRIX()")));
  for (MATRIZ m : {a23, a32, a22, v3, v2, a33, casi})
    MLIBERA(m);
}

TEST(Matriz, MuestraPrintsByColumnsForWideMatricesWithoutWaiting)
{
  // Standard input of the test is not a terminal, so no key is awaited.
  MATRIZ a = llena(2, 3, {1, 2, 3, 4, 5, 6});
  testing::internal::CaptureStdout();
  MMUESTRA(a);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\n--------------------------------\n"
            "\n1\t1.000000\t4.000000\t\n2\t2.000000\t5.000000\t\n3\t3.000000\t6.000000\t");
  MLIBERA(a);
}

}  // namespace
}  // namespace panel
