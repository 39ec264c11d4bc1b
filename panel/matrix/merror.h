#pragma once

#include <string>

namespace panel {

// Error exit of the panel programs: framed message on the error stream, exit code 1.
[[noreturn]] void merror(const char* text);
[[noreturn]] void merror(const std::string& text);
// The error exit when memory runs out, installed first in every panel
// program's main (platform::InstallOutOfMemoryReport).
[[noreturn]] void SinMemoria();

// Takes the lock of the working directory, where the programs of one panel
// chain read and write their files under fixed names: a program of another
// chain working there holds it, and the run ends through merror with
// " otra cadena de paneles trabaja en este directorio (panel.lock)". The lock
// is released, and its file removed, when the program ends.
void BLOQUEA_DIRECTORIO();

// Writes the message of an input problem into the error file ("err.err",
// created or truncated) and gives the exit code of the refused run, 1.
// When the file cannot be written the message goes to the error stream
// with a line naming the file.
int INFORMA(const std::string& fichero, const std::string& texto);

}  // namespace panel
