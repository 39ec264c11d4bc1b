// panelsolver's five stages on Wigley meshes of about 500, 1500 and 3000
// panels (hull blocks and free-surface halves together). The benchmark time
// is the whole run; the counters give the seconds of each stage.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "panel/solver/panelsolver.h"
#include "panel/tools/panelprep.h"
#include "panel/tools/wigley.h"

namespace {

namespace fs = std::filesystem;

struct Malla {
  int casco_x, casco_z, fs_x, fs_y;
};

constexpr Malla kMallas[] = {
    {10, 4, 24, 7},   // 160 + 336 = 496 panels
    {20, 6, 40, 12},  // 480 + 960 = 1440 panels
    {30, 8, 60, 17},  // 960 + 2040 = 3000 panels
};

// The model files of a mesh in a directory of its own, which becomes the
// working directory (panelsolver reads Vinfinit.dat from there).
void prepara(const Malla& m)
{
  const fs::path dir =
      fs::temp_directory_path() / ("panelsolver_bench_" + std::to_string(getpid()) + "_" + std::to_string(m.casco_x));
  fs::create_directories(dir);
  fs::current_path(dir);
  panel::Wigley w;
  w.casco_x = m.casco_x;
  w.casco_z = m.casco_z;
  w.fs_x = m.fs_x;
  w.fs_y = m.fs_y;
  panel::ESCRIBE_WIGLEY(dir, w);
  if (panel::panelprep() != 0)
    std::abort();
}

void BM_panelsolver(benchmark::State& state)
{
  const Malla& m = kMallas[state.range(0)];
  const fs::path antes = fs::current_path();
  prepara(m);
  using Reloj = std::chrono::steady_clock;
  using Etapa = void (*)(panel::Corrida&);
  const Etapa etapas[5] = {panel::ETAPA_GEOMETRIA, panel::ETAPA_DOBLE_MODELO, panel::ETAPA_SUPERFICIE_LIBRE,
                           panel::ETAPA_VELOCIDADES, panel::ETAPA_OLA};
  const char* const nombres[5] = {"1_geometry_s", "2_double_body_s", "3_free_surface_s", "4_velocity_s", "5_wave_s"};
  double tiempos[5] = {};
  int paneles = 0, incognitas = 0;
  for (auto _ : state) {
    panel::Corrida c = panel::CREA_CORRIDA("datos.dat", "X.dat", "Xflot.dat", "PANELES.dat", "");
    for (int k = 0; k < 5; ++k) {
      const auto t0 = Reloj::now();
      etapas[k](c);
      tiempos[k] += std::chrono::duration<double>(Reloj::now() - t0).count();
    }
    paneles = c.pr.panels;
    incognitas = c.s.unknowns;
    panel::LIBERA_CORRIDA(c);
  }
  for (int k = 0; k < 5; ++k)
    state.counters[nombres[k]] = tiempos[k] / static_cast<double>(state.iterations());
  state.counters["panels"] = paneles;
  state.counters["unknowns"] = incognitas;
  const fs::path dir = fs::current_path();
  fs::current_path(antes);
  fs::remove_all(dir);
}

BENCHMARK(BM_panelsolver)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
