// Text matrix files as people edit them: the first two bytes choose the
// record's rows and columns (1..8), the rest is the file. Reading must either
// fill the record or report the file, never crash; a record read in full
// writes a file that reads back and writes again byte for byte.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/catchfatal.h"
#include "fuzz/scratchdir.h"
#include "panel/matrix/matriz.h"
#include "panel/matrix/mfichero.h"

namespace {

std::string Scratch(const char* name)
{
  return fuzzing::ScratchDir("panel_matrix_fuzz") + "/" + name;
}

void Write(const std::string& path, const uint8_t* data, size_t size)
{
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr)
    std::abort();
  if (size > 0)
    std::fwrite(data, 1, size, f);
  std::fclose(f);
}

std::string Read(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Reads the input into a record of the type, and on success checks that
// writing, reading and writing again gives the same file.
template <class T, class Create, class Free, class Reader, class Writer>
void Check(int nr, int nc, const std::string& input, Create create, Free release, Reader read, Writer write)
{
  panel::MatrizDe<T> a = create(nr, nc);
  panel::MatrizDe<T> b = create(nr, nc);
  bool whole = false;
  fuzzing::CatchFatal([&] {
    read(a, input.c_str());
    whole = true;
  });
  if (whole) {
    const std::string first = Scratch("first.txt");
    const std::string second = Scratch("second.txt");
    write(a, first.c_str());
    read(b, first.c_str());
    write(b, second.c_str());
    if (Read(first) != Read(second))
      std::abort();
  }
  release(a);
  release(b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 2)
    return 0;
  const int nr = 1 + data[0] % 8;
  const int nc = 1 + data[1] % 8;
  const std::string input = Scratch("input.txt");
  Write(input, data + 2, size - 2);
  Check<double>(nr, nc, input, panel::MCREA, panel::MLIBERA, panel::MLEE, panel::MESCRIBE);
  Check<int>(nr, nc, input, panel::MICREA, panel::MILIBERA, panel::MILEE, panel::MIESCRIBE);
  return 0;
}
