// Hostile input and failing disks, program by program. Each case runs in a
// directory that holds the outputs of a good run, so a refused run is also
// checked for stale results: it must end with its message naming the file
// and the item (on standard error when the error channel itself is gone),
// with the program's exit code, without a sanitizer report, and with none
// of the listed outputs left under their final names.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "panel/tools/wigley.h"
#include "tests/strakonrun.h"

namespace {

using namespace strakonrun;

// One run that must be refused. The tables fill it by position, so the order of the fields is part
// of how every case is written; a new field belongs at the end or needs all the tables changed.
// Comprueba takes a case through copy, preparation, run and checks.
struct Caso {
  // Shown through SCOPED_TRACE with any failure, so it must tell the case from the others in its
  // table.
  const char* nombre;
  // Gets the case's own copy of the good run, never the shared base directory. A nullptr stands
  // for a case whose command line alone is what gets refused.
  std::function<void(const fs::path&)> prepara;  // changes made before the run
  std::string orden;                             // program and arguments
  // 2 in the strakon cases, 1 in those of fluvane and the panel programs.
  int codigo;                                    // expected exit code
  // Relative to the case's directory. "stdout.txt" and "stderr.txt" are the redirections made by
  // Ejecuta; other names are files written by the program itself.
  const char* canal;                             // file that must hold the message
  // Searched for as a substring, so text before and after it goes unchecked. Where a message ends
  // in "\n", the end of its line is checked as well.
  std::string mensaje;                           // part of the message
  // Usually the outputs the good run left behind, so their absence shows that the refused run
  // removed them. An option such as "-e" is listed to show that it did not end up as the name of a
  // file.
  std::vector<const char*> ausentes;             // outputs that must not exist afterwards
};

// The file of a case that names the output its run finds on a full disk.
const char* const kLleno = "disco_lleno.txt";

// Runs the program of a case; with the write hook when the case fills the
// disk for one output.
int Ejecuta(const fs::path& dir, const std::string& orden)
{
  // Stays empty when the marker file is absent, as in the good runs that build the base
  // directories: the program then runs without the hook.
  std::string gancho;
  // The assignments stand before the program on the shell line, so they hold for that program
  // alone. verify_asan_link_order=0 is needed because AddressSanitizer otherwise stops at startup
  // when another library is loaded ahead of its runtime; it is appended to the caller's
  // ASAN_OPTIONS so that those options stay in force. The output's name goes between single quotes
  // and must not contain one.
  if (fs::exists(dir / kLleno))
    gancho = std::string("LD_PRELOAD=") + KILLWRITE +
             " ASAN_OPTIONS=$ASAN_OPTIONS:verify_asan_link_order=0 FULL_WRITE_NAME='" + ReadText(dir / kLleno) + "' ";
  // With /dev/null as input, a program that tries to read from the terminal meets the end of the
  // file instead of hanging the test. Both streams are kept in files, since Comprueba looks for
  // messages and sanitizer reports there.
  return RunIn(dir, gancho + std::string(BIN_DIR) + "/" + orden + " </dev/null >stdout.txt 2>stderr.txt");
}

// Copies the good run in base into a fresh directory, applies the case and
// runs it.
void Comprueba(const fs::path& base, const std::string& grupo, const Caso& c)
{
  SCOPED_TRACE(c.nombre);
  // Base and cases share the group name but not the second one, so preparing a case leaves the
  // base directory as it was.
  const fs::path dir = ScratchDir(grupo, "caso");
  // Recursive, because some outputs lie in subdirectories, such as timages/section1.jpg. Links are
  // copied as links, not as the files they point to.
  fs::copy(base, dir, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
  // Must come after the copy, which supplies the files it edits, and before the run, which reads
  // the marker left by Lleno.
  if (c.prepara)
    c.prepara(dir);
  // EXPECT rather than ASSERT: after a wrong exit code the message, the sanitizer output and the
  // leftovers are still checked, and all of them help to find the cause.
  EXPECT_EQ(Ejecuta(dir, c.orden), c.codigo);
  EXPECT_NE(ReadText(dir / c.canal).find(c.mensaje), std::string::npos)
      << c.canal << ": " << ReadText(dir / c.canal) << "\nstderr: " << ReadText(dir / "stderr.txt");
  // A sanitizer report has to be looked for by its text. AddressSanitizer exits with 1 by default,
  // the very code expected of fluvane and the panel programs, and UBSan prints "runtime error" and
  // by default lets the program go on.
  const std::string err = ReadText(dir / "stderr.txt");
  EXPECT_EQ(err.find("runtime error"), std::string::npos) << err;
  EXPECT_EQ(err.find("Sanitizer"), std::string::npos) << err;
  // symlink_status looks at the link itself, so a link whose target is gone still counts as a
  // leftover; plain exists would follow it and report nothing there.
  for (const char* f : c.ausentes)
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir / f))) << f;
}

// A full disk for the output of that name, whatever name it is written
// under until it is complete.
void Lleno(const fs::path& dir, const char* nombre)
{
  // The disk is only marked as full here; Ejecuta reads the name back and turns on the hook. The
  // marker holds a single name, so a case fills the disk for one output.
  WriteText(dir / kLleno, nombre);
}

// Replaces value k (0: the line number) of line l of a text matrix file.
void CambiaValor(const fs::path& fichero, int l, int k, const std::string& valor)
{
  std::string texto = ReadText(fichero);
  const std::string inicio = "\n" + std::to_string(l) + "\t";
  // The search begins at offset 34, so a match that starts before it is passed over.
  std::size_t a = texto.find(inicio, 34);
  // ASSERT leaves this function only. The file stays unchanged, the case still runs, and the test
  // is reported as failed.
  ASSERT_NE(a, std::string::npos) << fichero;
  // Steps over the newline, onto the first digit of the line number, which is value 0.
  a += 1;
  for (int i = 0; i < k; ++i)
    a = texto.find('\t', a) + 1;
  // The value ends at the next tab, so it must be one that a tab follows on its own line;
  // otherwise the replacement would run on into the following line.
  const std::size_t b = texto.find('\t', a);
  texto.replace(a, b - a, valor);
  WriteText(fichero, texto);
}

// Puts off CambiaValor until the case has its own directory, which does not exist yet when the
// table is built.
std::function<void(const fs::path&)> Valor(const char* fichero, int l, int k, const std::string& valor)
{
  // Captures by copy, because the function runs long after the arguments of the table row are
  // gone. Of fichero only the pointer is copied, so it must be a string literal or something that
  // lives as long.
  return [=](const fs::path& dir) { CambiaValor(dir / fichero, l, k, valor); };
}

// The message for a count that was read as an integer but lies outside its limits. Rango(3, "-10",
// 0) gives " entrada 3 de datos.dat = -10 fuera del rango 0 a 1000000". The lower limit depends on
// the entry and on the program, the upper one is the same throughout.
std::string Rango(int entrada, const std::string& valor, int minimo)
{
  return " entrada " + std::to_string(entrada) + " de datos.dat = " + valor + " fuera del rango " +
         std::to_string(minimo) + " a 1000000";
}

// The message for a token that could not be read as the expected kind of number. Its l and k are
// the ones handed to Valor in the same case, so the program must point at the very place that was
// changed.
std::string Ilegible(const char* fichero, int l, int k, const std::string& token, const char* esperado)
{
  // The escapes are single bytes and the comparison is made byte by byte, so writing these letters
  // as UTF-8 would break the match. A hex escape takes in all hex digits that follow it; here the
  // letter n ends each one.
  return std::string(" fichero incompleto o err\xa2neo ") + fichero + ": l\xa1nea " + std::to_string(l) + ", valor " +
         std::to_string(k) + ": '" + token + "' no es " + esperado;
}

// Expected for nan, inf and values beyond the double range such as 1e400, as well as for "1,5",
// where the text goes on after a number.
const char* const kReal = "un n\xa3mero finito";
// Also expected for 99999999999: its digits are fine, but it is greater than 2147483647 and does
// not fit 32 bits.
const char* const kEntero = "un entero";

// --- strakon -------------------------------------------------------------

const std::string kNodo11 = "   11          2          0          0";
// The element line as it stands in the cantilever example, spacing included, since it serves as
// the text to be replaced.
const std::string kElemento10 = "   10    10    11     1";

// Writes the cantilever example over the case's m.dat with the given replacements. The results of
// the good run stay beside it, now stale, which is what the check for leftovers relies on.
std::function<void(const fs::path&)> Cantilever(const Edits& edits)
{
  // The edits are copied into the function because the braced list in the table row is a
  // temporary.
  return [=](const fs::path& dir) { CopyExample("cantilever", dir, "m.dat", edits); };
}

TEST(HostileInput, Strakon)
{
  const fs::path base = ScratchDir("hostile_strakon", "base");
  CopyExample("cantilever", base, "m.dat");
  // Run with -p as well, as the case of the mesh on a full disk is.
  ASSERT_EQ(RunStrakon(base, "-p -a m.dat"), 0) << ReadText(base / "m.err");
  // Without this check a run that left no results would make the later absence checks pass for
  // nothing.
  ASSERT_TRUE(fs::exists(base / "m.moravel.res"));
  // The temporary name is listed too: a refused run must not leave a half-written file under it
  // either.
  const std::vector<const char*> resultados = {"m.moravel.res", "m.moravel.res.tmp"};
  // Ends in an open quote; each case adds the text as the program read it and the closing quote,
  // giving for instance "read '2147483647'".
  const std::string divisiones = "error: NumOfDivisions must be a whole number from 1 to 10000, read '";
  // Several values are chosen to get past one check and fail at the next. As an element number
  // 2147483647 fits an integer but exceeds 99999999. The number 99999999 is itself allowed, but
  // with 10 elements the range may span at most 10 * 10 + 10000 = 10100.
  const Caso casos[] = {
      {"huge NumOfDivisions", Cantilever({{"NumOfDivisions 4", "NumOfDivisions 2147483647"}}), "strakon -a m.dat", 2,
       "m.err", divisiones + "2147483647'", resultados},
      {"NumOfDivisions beyond 32 bits", Cantilever({{"NumOfDivisions 4", "NumOfDivisions 99999999999"}}),
       "strakon -a m.dat", 2, "m.err", divisiones + "99999999999'", resultados},
      {"element number 2147483647", Cantilever({{kElemento10, "2147483647    10    11     1"}}), "strakon -a m.dat", 2,
       "m.err", "error: element number '2147483647' is not a whole number from 1 to 99999999\n", resultados},
      {"sparse element numbers", Cantilever({{kElemento10, "99999999    10    11     1"}}), "strakon -a m.dat", 2,
       "m.err",
       "error: element numbers run from 1 to 99999999 for 10 elements: the range may span at most 10 times the "
       "elements plus 10000\n",
       resultados},
      {"coordinate with a comma", Cantilever({{kNodo11, "   11          2        1,5          0"}}), "strakon -a m.dat",
       2, "m.err", "error: node 11: coordinate 2 could not be read from '1,5'", resultados},
      {"coordinate out of range", Cantilever({{kNodo11, "   11          1e400          0          0"}}),
       "strakon -a m.dat", 2, "m.err", "error: node 11: coordinate 1 could not be read from '1e400'", resultados},
      {"tip load nan", Cantilever({{"11 0 3000 0 0 0 0", "11 0 nan 0 0 0 0"}}), "strakon -a m.dat", 2, "m.err",
       "error: 'nan' is not a finite number\n", resultados},
      {"negative E",
       Cantilever(
           {{"1 E=2e11 Iy=1e-5 Iz=1e-5 G=8e10 J=2e-5 A=5e-3", "1 E=-2e11 Iy=1e-5 Iz=1e-5 G=8e10 J=2e-5 A=5e-3"}}),
       "strakon -a m.dat", 2, "m.err",
       "error: material parameter E is 0 for element 1\nerror: no value was given (values below -1000 count as not "
       "given); a positive number is needed\n",
       resultados},
      {"E nan",
       Cantilever({{"1 E=2e11 Iy=1e-5 Iz=1e-5 G=8e10 J=2e-5 A=5e-3", "1 E=NaN Iy=1e-5 Iz=1e-5 G=8e10 J=2e-5 A=5e-3"}}),
       "strakon -a m.dat", 2, "m.err", "error: material value 'NaN' is not a finite number\n", resultados},
      {"E out of range",
       Cantilever(
           {{"1 E=2e11 Iy=1e-5 Iz=1e-5 G=8e10 J=2e-5 A=5e-3", "1 E=2e400 Iy=1e-5 Iz=1e-5 G=8e10 J=2e-5 A=5e-3"}}),
       "strakon -a m.dat", 2, "m.err", "error: material value '2e400' is not a finite number\n", resultados},
      // A number followed by what is not part of it: not read as its start.
      {"E with a decimal comma",
       Cantilever(
           {{"1 E=2e11 Iy=1e-5 Iz=1e-5 G=8e10 J=2e-5 A=5e-3", "1 E=2,1e11 Iy=1e-5 Iz=1e-5 G=8e10 J=2e-5 A=5e-3"}}),
       "strakon -a m.dat", 2, "m.err",
       "error: material value '2,1e11' of E is not a number, in the line ' E=2,1e11 Iy=1e-5 Iz=1e-5 G=8e10 J=2e-5 "
       "A=5e-3'\n",
       resultados},
      {"E with two decimal points",
       Cantilever(
           {{"1 E=2e11 Iy=1e-5 Iz=1e-5 G=8e10 J=2e-5 A=5e-3", "1 E=2.1.1e11 Iy=1e-5 Iz=1e-5 G=8e10 J=2e-5 A=5e-3"}}),
       "strakon -a m.dat", 2, "m.err", "error: material value '2.1.1e11' of E is not a number", resultados},
      {"tip load with a decimal comma", Cantilever({{"11 0 3000 0 0 0 0", "11 0 3000,5 0 0 0 0"}}), "strakon -a m.dat",
       2, "m.err", "error: '3000,5' is not a number, in the line ' 0 3000,5 0 0 0 0'\n", resultados},
      {"negative Nnode",
       Cantilever(
           {{"MESH    dimension = 3 ElemType Linear  Nnode = 2", "MESH    dimension = 3 ElemType Linear  Nnode = -2"}}),
       "strakon -a m.dat", 2, "m.err", "error only the 2-noded beam element is implemented\nerror: read Nnode = -2\n",
       resultados},
      // The message of the error file reaches the terminal too.
      {"message on the terminal", Cantilever({{"NumOfDivisions 4", "NumOfDivisions x"}}), "strakon -a m.dat", 2,
       "stderr.txt", divisiones + "x'\n", resultados},
      {"a node missing", Cantilever({{"    5        0.8          0          0", ""}}), "strakon -a m.dat", 2, "m.err",
       "error: list of nodes does not contain all numbers\nerror: node 5 is missing\n", resultados},
      {"Euler angles alone on an element", Cantilever({{kElemento10, kElemento10 + " Euler1=0.5"}}), "strakon -a m.dat",
       2, "m.err", "error: element 10: the values on its line do not complete material 1", resultados},
      {"results on a full disk",
       [](const fs::path& d) { Lleno(d, "m.moravel.res"); },
       "strakon -a m.dat",
       2,
       "m.err",
       "error: could not write m.moravel.res\n",
       {"m.moravel.res"}},
      {"mesh on a full disk",
       [](const fs::path& d) { Lleno(d, "m.moravel.msh"); },
       "strakon -p -a m.dat",
       2,
       "m.err",
       "error: could not write m.moravel.msh\n",
       {"m.moravel.msh"}},
      {"steel report on a full disk",
       [](const fs::path& d) {
         // The cantilever gives way to a steel model under the same name, so that the run gets as
         // far as writing the steel report.
         CopyExample("steelframe", d, "m.dat");
         Lleno(d, "m_steel.html");
       },
       "strakon -a m.dat",
       2,
       "m.err",
       "error: could not write m_steel.html\n",
       {}},
      {"information file on a full disk",
       [](const fs::path& d) { Lleno(d, "m.info"); },
       "strakon -a m.dat",
       2,
       "stderr.txt",
       "error: could not write m.info\n",
       {}},
      {"error file on a full disk",
       [](const fs::path& d) {
         // The wrong value is there to give the program something to put in m.err. With that file
         // unwritable, both the message and the failed write must show up on standard error, in
         // that order.
         CopyExample("cantilever", d, "m.dat", {{"NumOfDivisions 4", "NumOfDivisions x"}});
         Lleno(d, "m.err");
       },
       "strakon -a m.dat", 2, "stderr.txt", divisiones + "x'\n\nerror: could not write m.err\n", resultados},
      {"coupling without its values",
       nullptr,
       "strakon -a m.dat -fluvanecoupling",
       2,
       "stdout.txt",
       "error. usage: ",
       {"-fluvanecoupling"}},
      {"coupling port not a number",
       nullptr,
       "strakon -fluvanecoupling port 300 m.dat",
       2,
       "stdout.txt",
       "error. usage: ",
       {}},
      {"error file without its name", nullptr, "strakon m.dat -e", 2, "stdout.txt", "error. usage: ", {"-e"}},
  };
  // Each case starts from its own copy of the base, so the cases don't depend on their order and
  // one that fails doesn't disturb the next.
  for (const Caso& c : casos)
    Comprueba(base, "hostile_strakon", c);
}

// Replaces the first occurrence of de by a in the file.
std::function<void(const fs::path&)> Cambia(const char* fichero, const std::string& de, const std::string& a)
{
  // Texts are captured by copy, since the function outlives the arguments; fichero is kept as a
  // pointer and has to be a literal.
  return [=](const fs::path& dir) {
    std::string texto = ReadText(dir / fichero);
    const std::size_t at = texto.find(de);
    // Guards against an example that has changed: the case would otherwise run on unchanged input.
    // ASSERT needs a function returning void, which this lambda is, and it ends the lambda only.
    ASSERT_NE(at, std::string::npos) << fichero << ": " << de;
    texto.replace(at, de.size(), a);
    WriteText(dir / fichero, texto);
  };
}

// Both changes, in order.
std::function<void(const fs::path&)> Y(std::function<void(const fs::path&)> a, std::function<void(const fs::path&)> b)
{
  return [=](const fs::path& dir) {
    // The second change sees the files as the first one left them, so both may edit the same file:
    // the panel with opposite corners sets values 1 and 3 of one line this way. A failed ASSERT in
    // the first does not stop the second.
    a(dir);
    b(dir);
  };
}

// --- fluvane ---------------------------------------------------------------

// A refused tank run: exit 1 and the message in its error file (or in the
// channel given).
Caso Tanque(const char* nombre, std::function<void(const fs::path&)> prepara, const std::string& mensaje,
            const char* canal = "tank.dat.err", const std::string& orden = "fluvane -2D -name tank.dat")
{
  // Follows the field order of Caso, which differs from the order of the parameters. The list of
  // absent outputs is empty, so these cases check the exit code, the message and the sanitizers
  // but no leftovers.
  return {nombre, std::move(prepara), orden, 1, canal, mensaje, {}};
}

TEST(HostileInput, Fluvane)
{
  const fs::path base = ScratchDir("hostile_fluvane", "base");
  fs::copy_file(fs::path(EXAMPLES_DIR) / "fluvane/tank/tank.dat", base / "tank.dat");
  // This run also leaves tank.dat.rst, the file the restart cases edit.
  ASSERT_EQ(Ejecuta(base, "fluvane -2D -name tank.dat"), 0) << ReadText(base / "tank.dat.err");
  // Replaces the keyword together with its number, so the argument has to bring the keyword again
  // and may add words such as Restart.
  const auto pasos = [](const std::string& a) { return Cambia("tank.dat", "Number_of_Steps 3", a); };
  // Starts from the restart file of the good run, which ended at step 3. With 5 steps asked for,
  // such a restart would still have work to do, so the refusal comes from the edited value:
  // 2147483647 is greater than 5, and -5 is no valid step.
  const auto reinicio = [&](const std::string& de, const std::string& a) {
    return Y(pasos("Number_of_Steps 5 Restart"), Cambia("tank.dat.rst", de, a));
  };
  // The inner function keeps a copy of the pointer, which is enough for the literals passed here.
  const auto lleno = [](const char* nombre) { return [=](const fs::path& d) { Lleno(d, nombre); }; };
  const std::string fuera = "Number out of range after the word ";
  // Begins with the quote that closes the keyword: the cases put "The number after the word", an
  // opening quote and the keyword in front.
  const std::string entero = "\" does not fit an integer: 99999999999\n";
  // The argument brings its own quotes, as the density is a function text that the program
  // evaluates.
  const auto densidad = [](const std::string& a) { return Cambia("tank.dat", "Density \"1000\"", "Density " + a); };
  // Reached in two ways: 1e308*1e308 has finite factors but a product beyond the largest double,
  // about 1.8e308, while 1e999 is already too large as a constant.
  const std::string infinita = "Function Water Density evaluation error: value inf is not finite\n";
  // The two step counts fail at different checks: 99999999999 does not fit an integer, while
  // 2000000000 does and is refused by the limit of 100000000. In the case of the full error file,
  // Number_of_Steps 0 is there only to provoke a message that then has nowhere to go but standard
  // error.
  const Caso casos[] = {
      {"restart on a full disk",
       lleno("tank.dat.rst"),
       "fluvane -2D -name tank.dat",
       1,
       "tank.dat.err",
       "Failed writing to tank.dat.rst (No space left on device)\n",
       {}},
      Tanque("forces on a full disk", lleno("tank.dat.for"),
             "Failed writing to tank.dat.for (No space left on device)\n"),
      Tanque("motions on a full disk", lleno("tank.dat.mov"),
             "Failed writing to tank.dat.mov (No space left on device)\n"),
      Tanque("time table on a full disk", lleno("tank.dat.tim"),
             "Failed writing to tank.dat.tim (No space left on device)\n"),
      Tanque("warnings on a full disk", lleno("tank.dat.war"),
             "Failed writing to tank.dat.war (No space left on device)\n"),
      Tanque("steps beyond 32 bits", pasos("Number_of_Steps 99999999999"),
             "The number after the word \"Number_of_Steps" + entero),
      Tanque("steps that cannot end", pasos("Number_of_Steps 2000000000"),
             "Wrong Number_of_Steps 2000000000: at most 100000000\n"),
      Tanque("iterations beyond 32 bits", Cambia("tank.dat", "Max_Iterations 3", "Max_Iterations 99999999999"),
             "The number after the word \"Max_Iterations" + entero),
      Tanque("gravity out of range", Cambia("tank.dat", "Gravity 0 -9.81 0", "Gravity 0 1e400 0"),
             fuera + "\"Gravity\": 1e400\n"),
      Tanque("density overflowing", densidad("\"1e308*1e308\""), infinita),
      Tanque("density beyond the double range", densidad("\"1e999\""), infinita),
      Tanque("density with a semicolon", densidad("\"1000;\""), "Wrong function text \"1000;\": ';' found in it\n"),
      Tanque("restart at the largest step", reinicio("Current_Step = 3", "Current_Step = 2147483647"),
             "(Current_Step > Number_of_Steps) found in restart file. Increase Number_of_Steps to run a Restart.\n"),
      Tanque("restart at a negative step", reinicio("Current_Step = 3", "Current_Step = -5"),
             "Wrong Current_Step -5 found in restart file tank.dat.rst\n"),
      Tanque("restart time out of range", reinicio("Total_Time = 0.30000000000000004", "Total_Time = 1e400"),
             fuera + "\"Total_Time\": 1e400\n"),
      Tanque("an element repeating another's nodes", Cambia("tank.dat", "End Elements", "201 2 13 1\nEnd Elements"),
             "Mesh 1: elements 1 and 201 have the same nodes\n"),
      Tanque("boundary condition on an absent node",
             Cambia("tank.dat", "EndBoundary", "Node 99999 Velc 0 0 0;\nEndBoundary"),
             "Boundary Conditions Error: Node 99999: not a node of the geometry (1 to 121)\n"),
      Tanque("included device",
             Cambia("tank.dat", "Nodes CoordinateUnits [m];", "Include /dev/zero;\nNodes CoordinateUnits [m];"),
             "Input file \"/dev/zero\" is not a regular file\n"),
      // Without its error file the message goes to standard error, as for a
      // tool that has no data file.
      Tanque("error file on a full disk", Y(pasos("Number_of_Steps 0"), lleno("tank.dat.err")),
             "Wrong Number of Steps\nFailed writing to tank.dat.err (No space left on device)\n", "stderr.txt"),
      Tanque("conversion out of range", nullptr, "Fluvane Tool Convert_Units: value 1e400 out of range\n", "stderr.txt",
             "fluvane -tool Convert_Units 1e400 [m] [mm] Length"),
  };
  for (const Caso& c : casos)
    Comprueba(base, "hostile_fluvane", c);
}

// --- strakon's design run and comparison ---------------------------------------

TEST(HostileInput, StrakonDesignAndComparison)
{
  // The base holds two good runs: the concrete beam for the design cases and the cantilever for
  // the comparison, which needs a result file to read.
  const fs::path base = ScratchDir("hostile_design", "base");
  fs::copy_file(fs::path(EXAMPLES_DIR) / "strakon/concrete/beam.dat", base / "beam.dat");
  ASSERT_EQ(Ejecuta(base, "strakon -c beam.dat"), 0) << ReadText(base / "stderr.txt");
  CopyExample("cantilever", base, "m.dat");
  ASSERT_EQ(Ejecuta(base, "strakon -a m.dat"), 0) << ReadText(base / "m.err");
  const auto lleno = [](const char* nombre) { return [=](const fs::path& d) { Lleno(d, nombre); }; };
  // The comparison case sets m.moravel.res against itself, so no difference can be the cause of
  // its exit code; only the log can fail. The design cases on a full disk list no absent outputs.
  const Caso casos[] = {
      {"design file missing",
       nullptr,
       "strakon -c missing.dat",
       2,
       "stderr.txt",
       "can't open file missing.dat\n",
       {"missing.res"}},
      {"results on a full disk",
       lleno("beam.res"),
       "strakon -c beam.dat",
       2,
       "stderr.txt",
       "error: could not write beam.res\n",
       {}},
      {"report on a full disk",
       lleno("beam.html"),
       "strakon -c beam.dat",
       2,
       "stderr.txt",
       "error: could not write beam.html\n",
       {}},
      {"drawing on a full disk",
       lleno("tmp_concrete.dxf"),
       "strakon -c beam.dat",
       2,
       "stderr.txt",
       "error: could not write ./tmp_concrete.dxf\n",
       {}},
      {"image on a full disk",
       lleno("timages/section1.jpg"),
       "strakon -c beam.dat",
       2,
       "stderr.txt",
       "error: could not write timages/section1.jpg\n",
       {}},  // the earlier image stays
      // A design error whose report cannot be written: the message reaches
      // the terminal.
      {"design error with its report on a full disk",
       Y(Cambia("beam.dat", "NumResults 11", "NumResults -1"), lleno("beam.html")),
       "strakon -c beam.dat",
       2,
       "stderr.txt",
       "Error en la lectura del fichero. L\xEDnea no v\xE1lida: 'NumResults -1'\nerror: could not write beam.html\n",
       {}},
      // Points beyond any structure overflow the design: refused, naming them.
      {"shell point beyond any structure",
       [](const fs::path& d) {
         // The base does not hold this model, so the case brings it along. copy_file throws if the
         // target already exists, which it doesn't in a new copy of the base.
         fs::copy_file(fs::path(EXAMPLES_DIR) / "strakon/concrete/shell.dat", d / "shell.dat");
         // Cambia only builds the function; the (d) at the end runs it at once. 1e308 is still a
         // finite double, so it passes as a number and it is the limit of 1e100 that gets tested.
         Cambia("shell.dat", "PointInElement 0.5,0.5,0", "PointInElement 1e308,0.5,0")(d);
       },
       "strakon -c shell.dat",
       2,
       "shell.html",
       "PointInElement '1e308,0.5,0' fuera del rango de 1e100",
       {}},
      {"integration point beyond any structure",
       [](const fs::path& d) {
         fs::copy_file(fs::path(EXAMPLES_DIR) / "strakon/concrete/plates.dat", d / "plates.dat");
         // The leading 1 stays in place and only the first coordinate after it changes. For this
         // model the message is expected in the .res file, for the shell in the .html file.
         Cambia("plates.dat", "PointInElement 1 1,0,0", "PointInElement 1 1e308,0,0")(d);
       },
       "strakon -c plates.dat",
       2,
       "plates.res",
       "Error Error reading PointInElement: a coordinate beyond 1e100 in ' 1 1e308,0,0'",
       {}},
      {"comparison log on a full disk",
       lleno("r.log"),
       "strakon -d m.moravel.res m.moravel.res r.log",
       2,
       "stdout.txt",
       "error: could not write to file 'r.log'\n",
       {}},
  };
  for (const Caso& c : casos)
    Comprueba(base, "hostile_design", c);
}

// --- the panel chain ------------------------------------------------------

// A directory holding the Wigley chain after a good run of every program.
const fs::path& Cadena()
{
  // Built on the first call and then shared by the tests of all four panel programs, also when
  // only one of them is selected. The tests must not write to it: Comprueba works on copies.
  static const fs::path dir = [] {
    const fs::path d = ScratchDir("hostile_panel", "base");
    // The programs must run in this order: the solver reads the model files of panelprep, and
    // panelpost and ondrix read what the solver writes, such as XX.dat and centr_cp.dat.
    panel::ESCRIBE_WIGLEY(d, panel::Wigley{});
    // EXPECT, because ASSERT cannot be used in a function that returns a value. A failed step is
    // reported in the test that called first, and the directory is returned all the same.
    EXPECT_EQ(Ejecuta(d, "panelprep"), 0);
    EXPECT_EQ(Ejecuta(d, "panelsolver - datos.dat X.dat Vinfinit.dat Xflot.dat PANELES.dat resultados.dat ''"), 0);
    EXPECT_EQ(Ejecuta(d, "panelpost"), 0);
    EXPECT_EQ(Ejecuta(d, "ondrix"), 0);
    return d;
  }();
  return dir;
}

TEST(HostileInput, Panelprep)
{
  // All six are there after the good chain, so a refused panelprep has to remove them; otherwise
  // the solver could go on with the model of an earlier run.
  const std::vector<const char*> modelo = {"Vinfinit.dat", "resultados.dat", "X.dat",
                                           "PANELES.dat",  "Xflot.dat",      "datos.dat"};
  // Rewrites the whole file with a good length and draft, so only the beam or the speed can be at
  // fault. The speed 1e39 is a finite double but lies above the largest float, about 3.4e38.
  const auto particulares = [](const char* manga, const char* velocidad) {
    return [=](const fs::path& d) {
      WriteText(d / "pre-1.txt", std::string("Length(m): 100\nBeam(m): ") + manga +
                                     "\nDraft(m): 6.25\nSpeed(knots): " + velocidad + "\n");
    };
  };
  // Edits the mesh file. A text that isn't found makes replace throw std::out_of_range, so an
  // outdated case fails instead of running on an unchanged mesh. For the element count, 999999 is
  // more than twice the 135 nodes, 270, while the original 102 is well within it.
  const auto malla = [](const std::string& de, const std::string& a) {
    return [=](const fs::path& d) {
      std::string texto = ReadText(d / "pre.txt");
      texto.replace(texto.find(de), de.size(), a);
      WriteText(d / "pre.txt", texto);
    };
  };
  // The counterpart of particulares for the length, with the other three values good. Both -100
  // and 1e-30 are finite numbers and are refused for being below 0.001 m.
  const auto eslora = [](const char* valor) {
    return [=](const fs::path& d) {
      WriteText(d / "pre-1.txt",
                std::string("Length(m): ") + valor + "\nBeam(m): 10\nDraft(m): 6.25\nSpeed(knots): 18.3\n");
    };
  };
  const std::string ilegible = "\n\n\tUnreadable data in file: ";
  const std::string fuera = " is below 0.001 m.\n\n Check -Problem Data Menu- and run again\n\n";
  // A refused run keeps its message in err.err and exits 1.
  const Caso casos[] = {
      {"negative length", eslora("-100"), "panelprep", 1, "err.err", "\n\n\t-length- = -100" + fuera, modelo},
      {"vanishing length", eslora("1e-30"), "panelprep", 1, "err.err", "\n\n\t-length- = 1e-30" + fuera, modelo},
      {"elements beyond the nodes", malla("Number of elements:    102", "Number of elements: 999999"), "panelprep", 1,
       "err.err", "\n\n\tNumber of elements 999999 is more than twice the number of nodes 135.\n\n", modelo},
      {"beam nan", particulares("nan", "18.3"), "panelprep", 1, "err.err",
       ilegible + "pre-1.txt (Beam is not a finite number)", modelo},
      {"speed beyond single precision", particulares("10", "1e39"), "panelprep", 1, "err.err",
       ilegible + "pre-1.txt (Speed is not a finite number)", modelo},
      {"coordinate inf", malla("     -40.000000", "     inf"), "panelprep", 1, "err.err",
       ilegible + "pre.txt (coordinate 1 of node 2 is not a finite number)", modelo},
      {"node count beyond the file", malla("Nodes number:    135", "Nodes number: 999999"), "panelprep", 1, "err.err",
       ilegible + "pre.txt", modelo},
      {"negative element count", malla("Number of elements:    102", "Number of elements:   -102"), "panelprep", 1,
       "err.err", ilegible + "pre.txt", modelo},
      {"err.err on a full disk",
       [=](const fs::path& d) {
         // The unreadable beam gives the program a message for err.err; as that file can't be
         // written, the message must appear on standard error instead.
         particulares("nan", "18.3")(d);
         Lleno(d, "err.err");
       },
       "panelprep", 1, "stderr.txt", "Beam is not a finite number", modelo},
      {"X.dat on a full disk",
       [](const fs::path& d) { Lleno(d, "X.dat"); },
       "panelprep",
       1,
       "stderr.txt",
       " no poder escribir X.dat (No space left on device)\n",
       {"X.dat"}},
  };
  for (const Caso& c : casos)
    Comprueba(Cadena(), "hostile_panelprep", c);
}

TEST(HostileInput, Panelsolver)
{
  // The same command as in the good chain, so a refusal can only come from what the case changed.
  const std::string orden = "panelsolver - datos.dat X.dat Vinfinit.dat Xflot.dat PANELES.dat resultados.dat ''";
  const std::vector<const char*> resultados = {"XX.dat", "centr_cp.dat", "perfilv.dat", "mq_a.dat"};
  // As a node count 2147483647 is a readable integer and gets the range message, while 99999999999
  // already fails as an integer and gets the one for unreadable data. For the vanishing free
  // stream, 1e-300 squared would be 1e-600, far below the smallest double, and becomes 0.
  const Caso casos[] = {
      {"huge node count", Valor("datos.dat", 1, 1, "2147483647"), orden, 1, "stderr.txt", Rango(1, "2147483647", 0),
       resultados},
      {"count beyond 32 bits", Valor("datos.dat", 2, 1, "99999999999"), orden, 1, "stderr.txt",
       Ilegible("datos.dat", 2, 1, "99999999999", kEntero), resultados},
      {"negative panel count", Valor("datos.dat", 3, 1, "-10"), orden, 1, "stderr.txt", Rango(3, "-10", 0), resultados},
      {"coordinate nan", Valor("X.dat", 5, 2, "nan"), orden, 1, "stderr.txt", Ilegible("X.dat", 5, 2, "nan", kReal),
       resultados},
      {"coordinate with a comma", Valor("Xflot.dat", 2, 1, "1,5"), orden, 1, "stderr.txt",
       Ilegible("Xflot.dat", 2, 1, "1,5", kReal), resultados},
      {"no free stream", Valor("Vinfinit.dat", 1, 1, "0"), orden, 1, "stderr.txt", " velocidad nula en Vinfinit.dat",
       resultados},
      // V^2 underflows: the pressure coefficients would be nan.
      {"vanishing free stream", Valor("Vinfinit.dat", 1, 1, "-1e-300"), orden, 1, "stderr.txt",
       " velocidad de flujo libre (-1e-300, 0, 0) fuera de rango en Vinfinit.dat", resultados},
      // A triangle repeats one node at neighbouring corners; a node at
      // opposite corners leaves no area.
      {"panel with opposite corners on one node", Y(Valor("PANELES.dat", 1, 1, "5"), Valor("PANELES.dat", 1, 3, "5")),
       orden, 1, "stderr.txt", "ERR TRI_CUAD:PANEL C/ VERTICES OPUESTOS COINCIDENTES: panel 1, nudos 5 ", resultados},
      {"missing input", [](const fs::path& d) { fs::remove(d / "Xflot.dat"); }, orden, 1, "err.err",
       "\nCould not open file: Xflot.dat.dat\n\n", resultados},
      {"err.err on a full disk",
       [](const fs::path& d) {
         // Removing an input provokes the message meant for err.err. Both that message and the
         // failure to write the file are expected on standard error.
         fs::remove(d / "datos.dat");
         Lleno(d, "err.err");
       },
       orden, 1, "stderr.txt",
       "\nCould not open file: datos.dat\n\n\n no poder escribir err.err (No space left on device)\n", resultados},
      {"XX.dat on a full disk",
       [](const fs::path& d) { Lleno(d, "XX.dat"); },
       orden,
       1,
       "stderr.txt",
       " no poder escribir XX.dat (No space left on device)\n",
       {"XX.dat"}},
      {"arguments missing", nullptr, "panelsolver - datos.dat X.dat", 1, "stderr.txt", "uso: panelsolver", {}},
  };
  for (const Caso& c : casos)
    Comprueba(Cadena(), "hostile_panelsolver", c);
}

TEST(HostileInput, Panelpost)
{
  const std::vector<const char*> salidas = {"dawson.moravel.bon", "dawson.moravel.res"};
  // Entry 3 has a lower limit of 2 here, where the solver's message names 0. The value 7 lies
  // within the range and so reaches the check for an even number.
  const Caso casos[] = {
      {"10^9 free-surface nodes", Valor("datos.dat", 2, 1, "1000000000"), "panelpost", 1, "stderr.txt",
       Rango(2, "1000000000", 0), salidas},
      {"negative hull count", Valor("datos.dat", 1, 1, "-10"), "panelpost", 1, "stderr.txt", Rango(1, "-10", 0),
       salidas},
      {"velocity inf", Valor("perfilv.dat", 7, 3, "inf"), "panelpost", 1, "stderr.txt",
       Ilegible("perfilv.dat", 7, 3, "inf", kReal), salidas},
      {"coordinate out of range", Valor("XX.dat", 3, 1, "-1e999"), "panelpost", 1, "stderr.txt",
       Ilegible("XX.dat", 3, 1, "-1e999", kReal), salidas},
      {"zero length", Valor("resultados.dat", 1, 1, "0"), "panelpost", 1, "stderr.txt",
       " eslora no positiva en resultados.dat", salidas},
      // The counts as panelprep writes them.
      {"no hull panels", Valor("datos.dat", 3, 1, "0"), "panelpost", 1, "stderr.txt", Rango(3, "0", 2), salidas},
      {"odd hull panels", Valor("datos.dat", 3, 1, "7"), "panelpost", 1, "stderr.txt",
       " entrada 3 de datos.dat = 7 no es par", salidas},
      {"symmetry type 5", Valor("datos.dat", 14, 1, "5"), "panelpost", 1, "stderr.txt",
       " entrada 14 de datos.dat = 5 no es 1 ni 2", salidas},
      {"XX.dat missing", [](const fs::path& d) { fs::remove(d / "XX.dat"); }, "panelpost", 1, "err.err",
       "\nCould not open file: XX.dat\n\n", salidas},
      {"results on a full disk",
       [](const fs::path& d) { Lleno(d, "dawson.moravel.res"); },
       "panelpost",
       1,
       "stderr.txt",
       " no poder escribir dawson.moravel.res (No space left on device)\n",
       {"dawson.moravel.res"}},
      {"err.err on a full disk",
       [](const fs::path& d) {
         // XX.dat is an output of the solver, so this is the state panelpost would find after a
         // solver run that was refused.
         fs::remove(d / "XX.dat");
         Lleno(d, "err.err");
       },
       "panelpost", 1, "stderr.txt",
       "\nCould not open file: XX.dat\n\n\n no poder escribir err.err (No space left on device)\n", salidas},
  };
  for (const Caso& c : casos)
    Comprueba(Cadena(), "hostile_panelpost", c);
}

TEST(HostileInput, Ondrix)
{
  // Each cut goes to a file of its own, so a run that fails midway could leave new cuts beside old
  // ones.
  const std::vector<const char*> cortes = {"long_cut_0.5665B.dat", "long_cut_1.0587B.dat", "long_cut_1.5508B.dat"};
  // Entry 2 must be at least 1 here, while panelpost's message gives 0 as its lower limit. When
  // the second cut meets the full disk, only it and the third must be absent; the first is left
  // out of the list because it comes before the failure.
  const Caso casos[] = {
      {"negative first count", Valor("datos.dat", 1, 1, "-10"), "ondrix", 1, "stderr.txt", Rango(1, "-10", 0), cortes},
      {"no free-surface nodes", Valor("datos.dat", 2, 1, "0"), "ondrix", 1, "stderr.txt", Rango(2, "0", 1), cortes},
      {"huge panel count", Valor("datos.dat", 4, 1, "2000000"), "ondrix", 1, "stderr.txt", Rango(4, "2000000", 0),
       cortes},
      {"centroid out of range", Valor("centr_cp.dat", 130, 2, "1e400"), "ondrix", 1, "stderr.txt",
       Ilegible("centr_cp.dat", 130, 2, "1e400", kReal), cortes},
      {"beam nan", Valor("resultados.dat", 2, 1, "nan"), "ondrix", 1, "stderr.txt",
       Ilegible("resultados.dat", 2, 1, "nan", kReal), cortes},
      {"tiempo.txt on a full disk", [](const fs::path& d) { Lleno(d, "tiempo.txt"); }, "ondrix", 1, "stderr.txt",
       "\n No puedo escribir 'tiempo.txt'\n", cortes},
      {"a cut on a full disk",
       [](const fs::path& d) { Lleno(d, "long_cut_1.0587B.dat"); },
       "ondrix",
       1,
       "stderr.txt",
       " no poder escribir long_cut_1.0587B.dat (No space left on device)\n",
       {"long_cut_1.0587B.dat", "long_cut_1.5508B.dat"}},
  };
  for (const Caso& c : casos)
    Comprueba(Cadena(), "hostile_ondrix", c);
}

}  // namespace
