// panelsolver's stages on Wigley meshes at Froude number 0.3 of about 1500,
// 3000 and 6000 unknowns (the wetted hull panels of one block and the
// free-surface panels of one half), laid out by the transverse wavelength
// with three wavelengths of free surface behind the stern. The benchmark
// time is the whole run; the counters give the seconds of each stage, among
// them the free-surface rows, the solution of their system and the
// multiquadric wave surface.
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

// Panels per wavelength giving about 1500, 3000 and 6000 unknowns.
constexpr double kPpw[] = {20.0, 33.0, 54.0};

// The model files of a mesh in a directory of its own, which becomes the
// working directory (panelsolver reads Vinfinit.dat from there).
void prepara(double ppw)
{
  const fs::path dir = fs::temp_directory_path() /
                       ("panelsolver_bench_" + std::to_string(getpid()) + "_" + std::to_string(static_cast<int>(ppw)));
  fs::create_directories(dir);
  fs::current_path(dir);
  panel::ESCRIBE_WIGLEY(dir, panel::WIGLEY_POR_ONDA(0.3, ppw, 3.0));
  if (panel::panelprep() != 0)
    std::abort();
}

void BM_panelsolver(benchmark::State& state)
{
  const fs::path antes = fs::current_path();
  prepara(kPpw[state.range(0)]);
  using Reloj = std::chrono::steady_clock;
  using Etapa = void (*)(panel::Corrida&);
  constexpr int kEtapas = 6;
  const Etapa etapas[kEtapas] = {panel::ETAPA_GEOMETRIA, panel::ETAPA_DOBLE_MODELO, panel::ETAPA_SUPERFICIE_LIBRE,
                                 panel::ETAPA_SOLUCION,  panel::ETAPA_VELOCIDADES,  panel::ETAPA_OLA};
  const char* const nombres[kEtapas] = {"1_geometry_s", "2_double_body_s", "3_free_surface_rows_s",
                                        "3_solution_s", "4_velocity_s",    "5_wave_surface_s"};
  double tiempos[kEtapas] = {};
  int paneles = 0, incognitas = 0;
  for (auto _ : state) {
    panel::Corrida c = panel::CREA_CORRIDA("datos.dat", "X.dat", "Xflot.dat", "PANELES.dat", "");
    for (int k = 0; k < kEtapas; ++k) {
      const auto t0 = Reloj::now();
      etapas[k](c);
      tiempos[k] += std::chrono::duration<double>(Reloj::now() - t0).count();
    }
    paneles = c.pr.panels;
    incognitas = c.s.unknowns;
    panel::LIBERA_CORRIDA(c);
  }
  for (int k = 0; k < kEtapas; ++k)
    state.counters[nombres[k]] = tiempos[k] / static_cast<double>(state.iterations());
  state.counters["panels"] = paneles;
  state.counters["unknowns"] = incognitas;
  const fs::path dir = fs::current_path();
  fs::current_path(antes);
  fs::remove_all(dir);
}

BENCHMARK(BM_panelsolver)->DenseRange(0, 2)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
