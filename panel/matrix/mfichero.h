#pragma once

#include <cstdio>
#include <string>

#include "ground/base/outputfile.h"
#include "panel/matrix/matriz.h"

namespace panel {

// Text matrix files: a dash line, then one numbered line per row, or per
// column when the matrix has fewer rows than columns. No dimensions are
// stored: the reader passes a record of the right size. The readers refuse
// a short file, a token that is not a number and a value that is not finite
// or does not fit an int, naming the file, the line and the token.
void MESCRIBE(MATRIZ a, const char* fichero);
void MIESCRIBE(IMATRIZ a, const char* fichero);
void MLEE(MATRIZ a, const char* fichero);
void MILEE(IMATRIZ a, const char* fichero);
// MLEE without the error exit: false when the file is missing, short or holds
// an item that is not a finite number.
bool MLEE_SI_COMPLETO(MATRIZ a, const char* fichero);

// Text output file: written as an output file (a new temporary file in the
// same directory, renamed over the final name when complete), so a reader
// never finds a partial file under the final name and a link planted at
// either name is never followed. Opening first removes the temporaries that
// killed runs left for the name. Every step is checked: a file that cannot be
// created or put at its name ends through merror with " no poder abrir " and
// its name, a write that fails with " no poder escribir ", its name and the
// reason in brackets ("(No space left on device)" on a full disk). The
// open outputs are listed while they exist, so that a run ending through
// exit (merror, out of memory) removes their temporaries first.
class Salida {
 public:
  explicit Salida(std::string fichero);
  ~Salida();
  Salida(const Salida&) = delete;
  Salida& operator=(const Salida&) = delete;

  void escribe(const char* formato, ...) __attribute__((format(printf, 2, 3)));
  // Closes and renames to the final name.
  void cierra();
  // Discards every open output: the temporaries go, the final names stay as
  // they were. Called at exit.
  static void DESCARTA_TODAS();

 private:
  // Ends through merror with the text and the name, then the reason of the
  // errno value error in brackets when it is not 0.
  [[noreturn]] void falla(const char* texto, int error);

  std::string fichero_;
  fluvane::OutputFile salida_;
  Salida* anterior_ = nullptr;
  Salida* siguiente_ = nullptr;
};

// Ends the run through merror: value k of line l of the output file is not
// finite, so the file is not written.
[[noreturn]] void NO_FINITO(const std::string& fichero, int l, int k, double valor);

// Appends text to a log file (open, write, flush, close), so the log is
// complete up to a failure; a log that cannot be written ends through merror.
void ANADE(const std::string& log, const char* texto);

}  // namespace panel
