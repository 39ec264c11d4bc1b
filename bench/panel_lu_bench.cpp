// lu_decmp + lu_bcksb on a dense system, beside LAPACK's dgesv when available.
// Run with OPENBLAS_NUM_THREADS=1 for a one-thread comparison.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "panel/matrix/lu.h"

#ifdef HAVE_OPENBLAS
// Times the factorization and solution of a dense random system with a right-hand side of ones, by
// the panel routines and, if HAVE_OPENBLAS is defined, by dgesv_. Both start from the matrix that
// sistema returns and both overwrite their inputs, so each iteration restores these with the clock
// paused. contadores turns the operation count into a rate for either one.
extern "C" void dgesv_(const int* n, const int* nrhs, double* a, const int* lda, int* ipiv, double* b, const int* ldb,
                       int* info);
#endif

namespace {

std::vector<double> sistema(int n)
{
  // The fixed seed makes every call with the same n return the same entries, so both solvers get
  // the same numbers.
  std::mt19937 gen(42);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  std::vector<double> a(static_cast<std::size_t>(n) * n);
  for (double& x : a)
    x = u(gen);
  return a;
}

void contadores(benchmark::State& state, int n)
{
  // For n = 1000 this is about 0.669e9 operations. Starting the product with a double keeps n * n
  // * n out of int, which it would overflow at n = 3000.
  const double flops = 2.0 / 3.0 * n * n * n + 2.0 * n * n;
  state.counters["GFLOP/s"] = benchmark::Counter(flops * state.iterations() * 1e-9, benchmark::Counter::kIsRate);
}

void BM_panel_lu(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> origen = sistema(n);
  panel::MATRIZ a = panel::MCREA(n, n);
  panel::IMATRIZ indice = panel::MICREA(1, n);
  panel::MATRIZ r = panel::MCREA(1, n);
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 1; i <= n; ++i) {
      // The panel matrices count from 1 and origen from 0: with n = 1000, a.m[2][3] comes from
      // origen[1002].
      for (int j = 1; j <= n; ++j)
        a.m[i][j] = origen[static_cast<std::size_t>(i - 1) * n + j - 1];
      r.m[1][i] = 1.0;
    }
    state.ResumeTiming();
    double d = 0.0;
    // The factors stay in a and the row order in indice; lu_bcksb needs both and leaves the
    // solution in r.
    panel::lu_decmp(a, indice, &d, nullptr);
    panel::lu_bcksb(a, indice, r);
    benchmark::DoNotOptimize(r.m[1][1]);
  }
  contadores(state, n);
  panel::MLIBERA(a);
  panel::MILIBERA(indice);
  panel::MLIBERA(r);
}
BENCHMARK(BM_panel_lu)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef HAVE_OPENBLAS
void BM_openblas_dgesv(benchmark::State& state)
{
  const int n = static_cast<int>(state.range(0));
  const std::vector<double> origen = sistema(n);
  std::vector<double> a(origen.size()), b(n);
  std::vector<int> ipiv(n);
  for (auto _ : state) {
    state.PauseTiming();
    // dgesv_ reads columns first, so it sees the transpose of the panel matrix: the same size and
    // operation count, but other pivots.
    a = origen;
    std::fill(b.begin(), b.end(), 1.0);
    state.ResumeTiming();
    const int uno = 1;
    int info = 0;
    dgesv_(&n, &uno, a.data(), &n, ipiv.data(), b.data(), &n, &info);
    benchmark::DoNotOptimize(b[0]);
  }
  contadores(state, n);
}
BENCHMARK(BM_openblas_dgesv)->Arg(1000)->Arg(3000)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace

BENCHMARK_MAIN();
