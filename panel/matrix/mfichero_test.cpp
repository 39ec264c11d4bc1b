/*
 * Fixes the exact text of the matrix files, what the readers accept or refuse, and what a write
 * leaves on disk. Round trips write one record and read into a second of the same size, because
 * the file holds no dimensions. Error cases compare the message and exit code, and where the disk
 * matters the test then lists the directory or reads the earlier file again.
 */
#include "panel/matrix/mfichero.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "panel/matrix/merror.h"
#include "testing/fatal.h"
#include "testing/scratch.h"
#include "testing/textfile.h"

namespace panel {
namespace {

std::string enmarcado(const std::string& texto)
{
  return "\n\n-------------------------------\nError en la ejecuci\xa2n por ...\n" + texto +
         "\n...salimos al sistema...\n-------------------------------";
}

// The dash line ends with a newline and each numbered line begins with one, so a blank line stands
// between them and the file ends without a newline.
const char* const kCabecera = "\n--------------------------------\n";

// The files of the directory, but for those named.
std::vector<std::string> otros(const std::string& dir, std::initializer_list<std::string> conocidos)
{
  // The order is whatever the directory gives, so only a comparison with an empty list is
  // dependable.
  std::vector<std::string> nombres;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    const std::string n = e.path().filename().string();
    if (std::find(conocidos.begin(), conocidos.end(), n) == conocidos.end())
      nombres.push_back(n);
  }
  return nombres;
}

TEST(TextMatrixFile, WideMatrixIsWrittenByColumnsAndReadBack)
{
  MATRIZ a = MCREA(2, 3);
  for (int j = 1; j <= 3; ++j) {
    a.m[1][j] = j;
    a.m[2][j] = j + 3;
  }
  const std::string f = testsupport::ScratchName("2x3.dat");
  MESCRIBE(a, f.c_str());
  EXPECT_EQ(testsupport::ReadText(f), std::string(kCabecera) +
                                          "\n1\t1.000000\t4.000000\t"
                                          "\n2\t2.000000\t5.000000\t"
                                          "\n3\t3.000000\t6.000000\t");
  MATRIZ b = MCREA(2, 3);
  MLEE(b, f.c_str());
  // Small whole numbers survive the six decimals unchanged, so equality can be asked for.
  for (int i = 1; i <= 2; ++i) {
    for (int j = 1; j <= 3; ++j)
      EXPECT_EQ(b.m[i][j], a.m[i][j]);
  }
  MLIBERA(a);
  MLIBERA(b);
}

TEST(TextMatrixFile, ColumnsAndSingleValues)
{
  struct Caso {
    int nr, nc;
    double valor;
    const char* esperado;
  };
  // A 3 x 1 and a 1 x 3 matrix both give three lines of one value, the first written by rows and
  // the second by columns. -5.144444444 also shows the cut to six decimals.
  const Caso casos[] = {
      {3, 1, -5.144444444, "\n1\t-5.144444\t\n2\t-5.144444\t\n3\t-5.144444\t"},
      {1, 1, 0.5, "\n1\t0.500000\t"},
      {1, 3, -12.25, "\n1\t-12.250000\t\n2\t-12.250000\t\n3\t-12.250000\t"},
  };
  for (const Caso& c : casos) {
    MATRIZ a = MCREA(c.nr, c.nc);
    for (int i = 1; i <= c.nr; ++i) {
      for (int j = 1; j <= c.nc; ++j)
        a.m[i][j] = c.valor;
    }
    const std::string f = testsupport::ScratchName("caso.dat");
    MESCRIBE(a, f.c_str());
    EXPECT_EQ(testsupport::ReadText(f), std::string(kCabecera) + c.esperado);
    MLIBERA(a);
  }
  // A square matrix is written by rows.
  MATRIZ c = MCREA(2, 2);
  c.m[1][1] = 1.0;
  c.m[1][2] = 2.0;
  c.m[2][1] = 3.0;
  c.m[2][2] = 4.0;
  const std::string f = testsupport::ScratchName("cuadrada.dat");
  MESCRIBE(c, f.c_str());
  EXPECT_EQ(testsupport::ReadText(f), std::string(kCabecera) + "\n1\t1.000000\t2.000000\t\n2\t3.000000\t4.000000\t");
  MLIBERA(c);
}

TEST(TextMatrixFile, RoundTripRoundsToSixDecimalsAndIntegersAreExact)
{
  MATRIZ a = MCREA(3, 5);
  IMATRIZ ia = MICREA(4, 6);
  // Mostly values with more than six decimals, such as 1/15 - 0.2 at (1, 2), so that the rounding
  // really takes place.
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 5; ++j)
      a.m[i][j] = 1.0 / (i + 7.0 * j) - 0.1 * j;
  }
  // Gives each element its own value, from -999 at (1, 1) to 2006 at (4, 6), so a swapped index or
  // a lost sign would show.
  for (int i = 1; i <= 4; ++i) {
    for (int j = 1; j <= 6; ++j)
      ia.m[i][j] = (i - 2) * 1000 + j;
  }
  const std::string f = testsupport::ScratchName("ida_vuelta.dat");
  const std::string fi = testsupport::ScratchName("ida_vuelta_i.dat");
  MESCRIBE(a, f.c_str());
  MIESCRIBE(ia, fi.c_str());
  MATRIZ b = MCREA(3, 5);
  IMATRIZ ib = MICREA(4, 6);
  MLEE(b, f.c_str());
  MILEE(ib, fi.c_str());
  // Six decimals leave an error of at most half a unit in the last place, 5e-7; the bound is
  // slightly wider to allow for binary rounding.
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 5; ++j)
      EXPECT_NEAR(b.m[i][j], a.m[i][j], 5.0000001e-7);
  }
  for (int i = 1; i <= 4; ++i) {
    for (int j = 1; j <= 6; ++j)
      EXPECT_EQ(ib.m[i][j], ia.m[i][j]);
  }
  MLIBERA(a);
  MLIBERA(b);
  MILIBERA(ia);
  MILIBERA(ib);
}

TEST(TextMatrixFile, ReaderAcceptsCrLfAndAnyBlanks)
{
  const std::string f = testsupport::ScratchName("crlf.dat");
  // The reader counts tokens, not text lines: the carriage returns are blanks to it, and the
  // second value of row 3 may stand two lines further down.
  testsupport::WriteText(f, "\r\n-----\r\n\r\n1\t1.5\t2e1\t\r\n2 -3   4.25\r\n3\t\t1E-3\r\n\r\n-1e300\r\n");
  MATRIZ a = MCREA(3, 2);
  MLEE(a, f.c_str());
  EXPECT_EQ(a.m[1][1], 1.5);
  EXPECT_EQ(a.m[1][2], 20.0);
  EXPECT_EQ(a.m[2][1], -3.0);
  EXPECT_EQ(a.m[2][2], 4.25);
  EXPECT_EQ(a.m[3][1], 0.001);
  EXPECT_EQ(a.m[3][2], -1e300);
  MLIBERA(a);
}

TEST(TextMatrixFileFatal, MissingFilesEndNamingTheFile)
{
  const std::string falta = testsupport::ScratchName("no_existe.dat");
  MATRIZ a = MCREA(2, 3);
  IMATRIZ ia = MICREA(2, 3);
  EXPECT_FATAL(MLEE(a, falta.c_str()), 1, testing::Eq(enmarcado(" no poder abrir " + falta)));
  EXPECT_FATAL(MILEE(ia, falta.c_str()), 1, testing::Eq(enmarcado(" no poder abrir " + falta)));
  // The folder itself is missing, so the writers fail on opening and give the same message as the
  // readers.
  const std::string sin_dir = testing::TempDir() + "no/existe/x.dat";
  EXPECT_FATAL(MESCRIBE(a, sin_dir.c_str()), 1, testing::Eq(enmarcado(" no poder abrir " + sin_dir)));
  EXPECT_FATAL(MIESCRIBE(ia, sin_dir.c_str()), 1, testing::Eq(enmarcado(" no poder abrir " + sin_dir)));
  MLIBERA(a);
  MILIBERA(ia);
}

// Each bad file ends naming the file, the line, the value and the token.
TEST(TextMatrixFileFatal, ShortOrMalformedFilesNameTheLineAndToken)
{
  // entero selects the integer reader, and detalle is the part of the message after the file name.
  struct Caso {
    const char* texto;
    bool entero;
    const char* detalle;
  };
  const Caso casos[] = {
      {"\n-----\n\n1\t1.0\t2.0\t\n2\t3.0\t4.0\t\n3\t5.0\t", false, ": l\xa1nea 3, valor 2: falta un n\xa3mero finito"},
      {"\n-----\n\n1\t1.0\tx\t\n2\t3.0\t4.0\t\n3\t5.0\t6.0\t", false,
       ": l\xa1nea 1, valor 2: 'x' no es un n\xa3mero finito"},
      {"\n-----\n\n1\t1,5\t2\t\n", false, ": l\xa1nea 1, valor 1: '1,5' no es un n\xa3mero finito"},
      {"\n-----\n\n1\tnan\t2\t\n", false, ": l\xa1nea 1, valor 1: 'nan' no es un n\xa3mero finito"},
      {"\n-----\n\n1\t1e400\t2\t\n", false, ": l\xa1nea 1, valor 1: '1e400' no es un n\xa3mero finito"},
      {"", false, ": l\xa1nea 0: falta la l\xa1nea de guiones"},
      {"\n-----\n\nuno\t1\t2\t\n", true, ": l\xa1nea 1: 'uno' no es un n\xa3mero de l\xa1nea"},
      {"\n-----\n\n1\t2147483648\t2\t\n", true, ": l\xa1nea 1, valor 1: '2147483648' no es un entero"},
      {"\n-----\n\n1\t1.5\t2\t\n", true, ": l\xa1nea 1, valor 1: '1.5' no es un entero"},
  };
  const std::string f = testsupport::ScratchName("malo.dat");
  MATRIZ a = MCREA(3, 2);
  IMATRIZ ia = MICREA(3, 2);
  for (const Caso& c : casos) {
    // Each case overwrites the same file, so it must be written before its reader runs.
    testsupport::WriteText(f, c.texto);
    const std::string esperado = enmarcado(" fichero incompleto o err\xa2neo " + f + c.detalle);
    if (c.entero)
      EXPECT_FATAL(MILEE(ia, f.c_str()), 1, testing::Eq(esperado)) << c.texto;
    else
      EXPECT_FATAL(MLEE(a, f.c_str()), 1, testing::Eq(esperado)) << c.texto;
  }
  MLIBERA(a);
  MILIBERA(ia);
}

// A write that fails (a full device) ends the run.
TEST(TextMatrixFileFatal, AFailedWriteEnds)
{
  MATRIZ a = MCREA(3, 2);
  // /dev/full can be opened but refuses data with ENOSPC, so the text must be that of a failed
  // write with its reason, not that of a failed open.
  EXPECT_FATAL(MESCRIBE(a, "/dev/full"), 1,
               testing::Eq(enmarcado(" no poder escribir /dev/full (No space left on device)")));
  MLIBERA(a);
}

// A final name that a file cannot take (a directory there) is a file that
// cannot be opened; nothing is left beside it.
TEST(TextMatrixFileFatal, AFinalNameTakenByADirectoryCannotBeOpened)
{
  testsupport::ScratchDir dir;
  const std::string f = dir / "X.dat";
  // The entry inside keeps the directory from being empty, so no rename can replace it.
  std::filesystem::create_directories(f + "/x");
  MATRIZ a = MCREA(3, 2);
  // No reason in brackets: the fault lies in the name, not in lost data.
  EXPECT_FATAL(MESCRIBE(a, f.c_str()), 1, testing::Eq(enmarcado(" no poder abrir " + f)));
  MLIBERA(a);
  // Only the directory may remain; a leftover temporary would appear in this list.
  EXPECT_EQ(otros(dir.Path(), {"X.dat"}), std::vector<std::string>{});
  EXPECT_TRUE(std::filesystem::is_directory(f + "/x"));
}

// A run that ends through merror (exit, no local object destroyed) while an
// output is open leaves no temporary of it, and the earlier file as it was.
TEST(TextMatrixFileDeathTest, AnErrorExitRemovesTheOpenOutputs)
{
  testsupport::ScratchDir dir;
  const std::string f = dir / "XX.dat";
  testsupport::WriteText(f, "anterior\n");
  // The block runs in a child process, whose exit calls the handler that Salida registered. Two
  // outputs are open and neither reaches cierra, so the handler has to go through the whole list
  // and not just discard the newest. The last argument is a pattern looked for within the error
  // text, so the frame is not needed.
  EXPECT_EXIT(
      {
        Salida abierta(f);
        abierta.escribe("%d\n", 1);
        Salida otra(dir / "mq_a.dat");
        merror(" entrada mala");
      },
      testing::ExitedWithCode(1), " entrada mala");
  EXPECT_EQ(otros(dir.Path(), {"XX.dat"}), std::vector<std::string>{});
  // The new text went only to the temporary, so the earlier contents must still be there.
  EXPECT_EQ(testsupport::ReadText(f), "anterior\n");
}

// A link planted at the old temporary name or at the final name is not
// followed: the file is written whole beside it.
TEST(TextMatrixFile, PlantedLinksAreNotFollowed)
{
  testsupport::ScratchDir dir;
  const std::string victima = dir / "victima";
  const std::string f = dir / "X.dat";
  testsupport::WriteText(victima, "victima\n");
  // Asserted, because without both links in place the checks below would prove nothing.
  ASSERT_EQ(symlink(victima.c_str(), f.c_str()), 0);
  ASSERT_EQ(symlink(victima.c_str(), (f + ".tmp").c_str()), 0);
  MATRIZ a = MCREA(2, 1);
  // The rename replaces the link at the final name and leaves its target alone.
  MESCRIBE(a, f.c_str());
  MLIBERA(a);
  EXPECT_EQ(testsupport::ReadText(victima), "victima\n");
  struct stat st;
  // lstat looks at the name itself; stat would follow a surviving link and report the regular file
  // behind it.
  ASSERT_EQ(lstat(f.c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
}

}  // namespace
}  // namespace panel
