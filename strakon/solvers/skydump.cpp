/*
 * Writes a matrix as text for inspection or for other programs: compressed rows, row blocks, a
 * dense table, a point drawing and a cell mesh. The file dumps open their target through OpenDump,
 * and the row formats share one magnitude test, so that their counts agree with the entries
 * written. The functions taking a LinearSolver need only its size and GivePosition, and SkyMatriu
 * forwards two of its own dumps to them. Positions are read one by one over the full square, so
 * the cost grows at least with the square of the size.
 */
#include <cmath>
#include <cstdio>

#include "ground/base/outputfile.h"
#include "strakon/base/messages.h"
#include "strakon/solvers/positiondump.h"
#include "strakon/solvers/skymatriu.h"

namespace strakon {

namespace {

// A file that cannot be opened ends the run with the caller's name in the message, so callers use
// the stream without a check.
std::FILE* OpenDump(const char* name, const char* what)
{
  std::FILE* f = fluvane::OpenFreshStream(name);
  if (!f)
    FatalMessage(what, " Error cannot open file ", name);
  return f;
}

// The dumps keep the positions above this magnitude.
bool Kept(double v)
{
  return std::fabs(v) > 1e-15;
}

// Has to apply the same test as the two writers below, or the counts in the file would not match
// the columns and values that follow.
int32_t KeptInRow(SkyMatriu& a, int32_t i)
{
  int32_t count = 0;
  for (int32_t j = 1; j <= a.GiveSize(); ++j)
    count += Kept(a.GivePosition(i, j));
  return count;
}

// The 0-based columns of the kept positions of row i.
void WriteKeptColumns(std::FILE* f, SkyMatriu& a, int32_t i)
{
  for (int32_t j = 1; j <= a.GiveSize(); ++j)
    if (Kept(a.GivePosition(i, j)))
      std::fprintf(f, "%d ", j - 1);
}

// Visits the columns in the same order as WriteKeptColumns, so the k-th value belongs to the k-th
// column index.
void WriteKeptValues(std::FILE* f, SkyMatriu& a, int32_t i)
{
  for (int32_t j = 1; j <= a.GiveSize(); ++j) {
    const double v = a.GivePosition(i, j);
    if (Kept(v))
      std::fprintf(f, "%lg ", v);
  }
}

}  // namespace

void SkyMatriu::CopyFromYouToMat(Matriu& m)
{
  CopyPositions(*this, m);
}

void SkyMatriu::WriteForVistrel(std::ostream& mesh, std::ostream& result)
{
  WritePositionsForVistrel(*this, mesh, result);
}

void SkyMatriu::PrintDense(std::ostream& os)
{
  os << "\nprinting SkyLine Matrix\n";
  os << "   ";
  for (int32_t j = 1; j <= n_; ++j)
    StreamPrintf(os, "%7i ", j);
  for (int32_t i = 1; i <= n_; ++i) {
    os << "\n\n\n\n\n";
    StreamPrintf(os, "%2i ", i);
    for (int32_t j = 1; j <= n_; ++j)
      StreamPrintf(os, "%7g ", GivePosition(i, j));
  }
  os << "\n";
}

// Writes size and count, then 0-based row pointers, columns and values, covering both triangles.
// [[4, 1], [1, 3]] gives "2 4", pointers 0 2 4, columns 0 1 0 1 and values 4 1 1 3.
void SkyMatriu::Save(const char* name)
{
  std::FILE* f = OpenDump(name, "SkyMatriu::Save,");
  int64_t total = 0;
  // The total stands in the header, so the rows are counted once before anything is written and
  // again for the pointers.
  for (int32_t i = 1; i <= n_; ++i)
    total += KeptInRow(*this, i);
  std::fprintf(f, "%d %lld\n", n_, static_cast<long long>(total));
  std::fprintf(f, "%d ", 0);
  int64_t running = 0;
  for (int32_t i = 1; i <= n_; ++i) {
    running += KeptInRow(*this, i);
    std::fprintf(f, "%lld ", static_cast<long long>(running));
  }
  std::fprintf(f, "\n");
  for (int32_t i = 1; i <= n_; ++i)
    WriteKeptColumns(f, *this, i);
  std::fprintf(f, "\n");
  for (int32_t i = 1; i <= n_; ++i)
    WriteKeptValues(f, *this, i);
  std::fprintf(f, "\n");
  std::fclose(f);
}

// Each row carries its own count, columns and values, so a reader needs no row pointers: the first
// row of [[4, 1], [1, 3]] becomes "2 0 1" and then "4 1".
void SkyMatriu::SaveRowBlocks(const char* name)
{
  std::FILE* f = OpenDump(name, "SkyMatriu::Save,");
  std::fprintf(f, "%d %d %d\n", 0, 0, n_);
  for (int32_t i = 1; i <= n_; ++i) {
    std::fprintf(f, "%d ", KeptInRow(*this, i));
    WriteKeptColumns(f, *this, i);
    std::fprintf(f, "\n");
    WriteKeptValues(f, *this, i);
    std::fprintf(f, "\n");
  }
  std::fclose(f);
}

void SkyMatriu::WriteGeoVistrel(const char* name)
{
  std::FILE* f = OpenDump(name, "SkyMatriu::WriteGeoVistrel,");
  std::fprintf(f, "KORDEL-ASCII-vistrel-v2.24\nUNKNOWN 0\n0\n1 Points 0 1 0 255 0\n2 Lines 0 1 255 0 255\n0\n0\n");
  int32_t k = 1;
  // Rows run along x and columns down y, so with n = 3 position (1, 1) lands at (1, 3). k numbers
  // the points and is left at the first free number.
  auto point = [&](int32_t row, int32_t column) {
    std::fprintf(f, "1 %d 0 0 0 0 0 1 0\n", k++);
    std::fprintf(f, "%d %d 0\n", row, n_ + 1 - column);
  };
  for (int32_t j = 1; j <= n_; ++j) {
    // A marked column shows just its diagonal, and the marked rows are skipped in the other
    // columns below.
    if (Marked(j)) {
      point(j, j);
      continue;
    }
    const double* col = Column(j);
    // col[d] lies d rows above the diagonal, so counting d down goes from the top of the column to
    // the diagonal.
    for (int32_t d = Size(j) - 1; d >= 0; --d)
      if (!Marked(j - d) && std::fabs(col[d]) >= 1e-15)
        point(j - d, j);
  }
  // The frame lies one unit outside the positions 1 to n, so no point falls on it.
  const int32_t corners[4][2] = {{0, 0}, {n_ + 1, 0}, {n_ + 1, n_ + 1}, {0, n_ + 1}};
  for (int c = 0; c < 4; ++c) {
    std::fprintf(f, "1 %d 0 0 2 0 0 2 0\n", k + c);
    std::fprintf(f, "%d %d 0\n", corners[c][0], corners[c][1]);
  }
  for (int c = 0; c < 4; ++c) {
    std::fprintf(f, "2 %d 0 0 0 0 0 2 0\n", c + 1);
    // The modulus closes the frame: the fourth line joins point k + 3 back to k.
    std::fprintf(f, "%d %d\n", k + c, k + (c + 1) % 4);
  }
  std::fprintf(f, "0\n1\n");
  std::fclose(f);
}

void CopyPositions(LinearSolver& s, Matriu& m)
{
  const int32_t n = s.GiveSize();
  m.Resize(n, n);
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j)
      m(i, j) = s.GivePosition(i, j);
}

void WritePositionsForVistrel(LinearSolver& s, std::ostream& mesh, std::ostream& result)
{
  const int32_t n = s.GiveSize();
  for (int k = 0; k < 5; ++k)
    mesh << "\n" << std::flush;
  // Widened before multiplying, since n = 50000 already gives 2.5e9 cells, beyond 32 bits.
  const int64_t cells = static_cast<int64_t>(n) * n;
  mesh << "NumElems NumNodes ElemType\n" << cells << " " << 4 * cells << " 4\n";
  mesh << "node x y z\n";
  int64_t node = 1;
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) {
      // Every cell has four nodes of its own, although neighbours touch; shared nodes could not
      // carry a different value for each cell.
      const int32_t xs[4] = {i, i + 1, i + 1, i};
      const double ys[4] = {static_cast<double>(-j), static_cast<double>(-j), static_cast<double>(-j - 1),
                            static_cast<double>(-j - 1)};
      for (int c = 0; c < 4; ++c)
        mesh << node++ << " " << xs[c] << " " << ys[c] << "\n" << std::flush;
    }
  mesh << "element node1 node2\n";
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) {
      // Must follow the node numbering of the loop above: for n = 3, i = 1, j = 2 the element is 6
      // and its first node is 21.
      const int64_t a = 4 * (static_cast<int64_t>(n) * i + j) + 1;
      mesh << (static_cast<int64_t>(n) * i + j + 1) << " " << a << " " << a + 1 << " " << a + 2 << " " << a + 3 << "\n"
           << std::flush;
    }
  result << "value          4 1.0 Estatic 1 1 0\n";
  // Nodes are counted again from 1 in the same row and column order, which ties each value to its
  // cell.
  node = 1;
  for (int32_t i = 1; i <= n; ++i)
    for (int32_t j = 1; j <= n; ++j) {
      const double v = s.GivePosition(i, j);
      for (int c = 0; c < 4; ++c)
        result << node++ << " " << v << "\n" << std::flush;
    }
}

void PrintPositions(LinearSolver& s, std::ostream& os)
{
  const int32_t n = s.GiveSize();
  os << "\nprinting SkyLine Matrix size=" << n << "x" << n << std::endl;
  for (int32_t i = 1; i <= n; ++i) {
    int32_t jf = 1;
    while (jf <= n && std::fabs(s.GivePosition(i, jf)) <= 1e-15)
      ++jf;
    if (jf > n) {
      os << "row=" << i << " NONE" << std::endl;
      continue;
    }
    int32_t jl = n;
    // No lower bound is needed, because the scan stops at jf at the latest.
    while (std::fabs(s.GivePosition(i, jl)) <= 1e-15)
      --jl;
    os << "row=" << i << " from " << jf << " to " << jl << std::endl;
    for (int32_t j = jf; j <= jl; ++j) {
      // The line break just before the diagonal makes it easy to find within the row.
      if (j == i)
        os << std::endl;
      StreamPrintf(os, "%7g ", s.GivePosition(i, j));
    }
    os << std::endl;
  }
  os << std::endl;
}

}  // namespace strakon
