/*
 * Supplies default block assembly and block products, and the report texts for solvers. The
 * AddMatriu variants pass a chosen block to the solver's own AddSubMatriu, and MultiplyBlock goes
 * through its MultiplyVector. The free functions keep no state and write to the streams at once,
 * flushing each time.
 */
#include "strakon/solvers/linearsolver.h"

namespace strakon {

void LinearSolver::AddMatriu(int32_t row0, int32_t col0, const Matriu& m)
{
  AddSubMatriu(row0, col0, m, 1, 1, m.Rows(), m.Cols());
}

void LinearSolver::AddMatriu2(int32_t row0, int32_t col0, const Matriu& m)
{
  AddSubMatriu(row0, col0, m, 1, 1, 2, 2);
}

void LinearSolver::AddMatriu3(int32_t row0, int32_t col0, const Matriu& m)
{
  AddSubMatriu(row0, col0, m, 3, 3, 5, 5);
}

// The starting vector is ignored unless a solver overrides this.
void LinearSolver::EnterInitialSolution(const double*) {}

void LinearSolver::MultiplyBlock(double* y, const double* x, int32_t m)
{
  const int32_t n = GiveSize();
  ReaVec column(n);
  ReaVec product(n);
  for (int32_t v = 0; v < m; ++v) {
    // Vectors are interleaved by degree: with m = 3, entry i = 2 of vector v = 1 is x[7].
    for (int32_t i = 0; i < n; ++i)
      column[i] = x[static_cast<std::size_t>(i) * m + v];
    MultiplyVector(product, column);
    for (int32_t i = 0; i < n; ++i)
      y[static_cast<std::size_t>(i) * m + v] = product[i];
  }
}

void ConnectNodeDegrees(LinearSolver& s, int32_t a, int32_t b, int32_t m)
{
  // Rows come from the lower node, keeping distinct nodes above the diagonal: a = 3, b = 1, m = 2
  // pairs rows 1..2 with columns 5..6.
  const int32_t lo = std::min(a, b);
  const int32_t hi = std::max(a, b);
  for (int32_t r = 1; r <= m; ++r)
    for (int32_t c = 1; c <= m; ++c)
      s.ConnectDegrees((lo - 1) * m + r, (hi - 1) * m + c);
}

void WriteInfoBlock(std::FILE* info, const char* storage, int32_t n, const char* extraLine, int64_t positions,
                    double megabytes)
{
  std::fprintf(info, "\nINFORMATION ABOUT STIFFNESS MATRIX\n");
  // storage and extraLine must bring their own line ends.
  std::fprintf(info, "%s", storage);
  std::fprintf(info, "Degrees of freedom= %i\n", n);
  std::fprintf(info, "%s", extraLine);
  std::fprintf(info, "Total number of positions= %lli\n", static_cast<long long>(positions));
  std::fprintf(info, "Amount of memory= %.1lfMb\n\n", megabytes);
  std::fflush(info);
}

void WarnIterationLimit(std::FILE* info, int32_t iterations, double tolerance, double residual)
{
  char text[256];
  std::snprintf(text, sizeof text,
                "WARNING: the conjugate gradients stopped at their limit of %i iterations without reaching the "
                "tolerance %lg; relative residual |b - K u| / |b| = %lg\n",
                iterations, tolerance, residual);
  if (info) {
    std::fputs(text, info);
    std::fflush(info);
  }
  // Standard error gets the text even when info is null.
  std::fputs(text, stderr);
  std::fflush(stderr);
}

void NoteIndefinite(std::FILE* info)
{
  if (!info)
    return;
  std::fputs("Not Solved: the matrix is not positive definite (p.K p <= 0)\n", info);
  std::fflush(info);
}

}  // namespace strakon
