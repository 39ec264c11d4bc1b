#pragma once

// Writes "pre.txt" and "pre-1.txt" of a Wigley hull in steady motion as the
// pre-processor would for the symmetric case: the starboard half of the hull
// y = -(B/2)(1 - (2x/L)^2)(1 - (z/T)^2) with the bow at x = L/2, and a
// structured starboard free surface ahead of the bow and behind the stern,
// out to one length from the centre plane. Used by the tests, the benchmarks
// and the harness program `wigley`, which writes the bundled examples.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

namespace panel {

struct Wigley {
  double eslora = 100.0;
  double manga = 10.0;
  double calado = 6.25;
  double nudos = 18.3;            // Froude number 0.3 for L = 100 m
  int casco_x = 10, casco_z = 3;  // hull panels along x and down
  int fs_x = 12, fs_y = 6;        // free-surface panels along x and across (strips)
  double fs_desde = -150.0;       // x of the free surface's downstream edge
  double fs_paso = 250.0 / 12.0;  // panel length of the free surface along x
  double razon = 1.0;             // width of a strip over that of the one inside it
};

// A hull of length `eslora` (L/B 10, B/T 1.6) at `nudos` knots, its free
// surface from `proa` panels of the hull's length ahead of the bow to
// `fs_x` panels downstream.
inline Wigley WIGLEY_CASCO(double eslora, double nudos, int casco_x, int casco_z, int proa, int fs_x)
{
  Wigley w;
  w.eslora = eslora;
  w.manga = eslora / 10.0;
  w.calado = w.manga / 1.6;
  w.nudos = nudos;
  w.casco_x = casco_x;
  w.casco_z = casco_z;
  w.fs_x = fs_x;
  w.fs_paso = eslora / casco_x;
  w.fs_desde = 0.5 * eslora + (proa - fs_x) * w.fs_paso;
  return w;
}

// The layout by density d: 10d x 4d hull panels, 25d x 4d free-surface
// panels from L/2 ahead of the bow to L behind the stern, strips widening
// by 1.4.
inline Wigley WIGLEY_POR_DENSIDAD(double eslora, double nudos, int d)
{
  Wigley w = WIGLEY_CASCO(eslora, nudos, 10 * d, 4 * d, 5 * d, 25 * d);
  w.fs_y = 4 * d;
  w.razon = 1.4;
  return w;
}

// A case at `nudos` knots sized by the transverse wavelength
// lambda = 2 pi U^2 / g: at least `ppw` panels per wavelength along x, so many
// that bow and stern fall on nodes of the hull and of the free surface; hull
// panels about 1.5 times as many down the draft as fit it; the free surface
// from about L/2 ahead of the bow to `detras` wavelengths behind the stern,
// strips widening by 1.2 from about one panel length at the hull.
inline Wigley WIGLEY_NUDOS_POR_ONDA(double eslora, double nudos, double ppw, double detras)
{
  constexpr double g = 9.80665, nudo = 1852.0 / 3600.0;
  const double U = nudos * nudo;
  const double lambda = 2.0 * M_PI * U * U / g;
  const int casco_x = std::max(10, static_cast<int>(std::ceil(eslora * ppw / lambda)));
  const double dx = eslora / casco_x;
  const int casco_z = std::max(4, static_cast<int>(std::lround(1.5 * (eslora / 16.0) / dx)));
  const int proa = static_cast<int>(std::lround(0.5 * eslora / dx));  // panels ahead of the bow
  const int fs_x = proa + casco_x + static_cast<int>(std::ceil(detras * lambda / dx));
  Wigley w = WIGLEY_CASCO(eslora, nudos, casco_x, casco_z, proa, fs_x);
  w.razon = 1.2;
  w.fs_y = std::max(6, static_cast<int>(std::ceil(std::log(1.0 + eslora * (w.razon - 1.0) / dx) / std::log(w.razon))));
  return w;
}

// The same for the 100 m hull at Froude number `froude`.
inline Wigley WIGLEY_POR_ONDA(double froude, double ppw, double detras)
{
  constexpr double g = 9.80665, nudo = 1852.0 / 3600.0;
  return WIGLEY_NUDOS_POR_ONDA(100.0, froude * std::sqrt(g * 100.0) / nudo, ppw, detras);
}

inline void ESCRIBE_WIGLEY(const std::filesystem::path& dir, const Wigley& w)
{
  const auto semimanga = [&](double x, double z) {
    return 0.5 * w.manga * (1.0 - std::pow(2.0 * x / w.eslora, 2)) * (1.0 - std::pow(z / w.calado, 2));
  };
  std::vector<std::array<double, 3>> nodos;
  std::vector<std::array<int, 4>> casco, fs;
  const auto id_casco = [&](int i, int k) { return k * (w.casco_x + 1) + i + 1; };
  for (int k = 0; k <= w.casco_z; ++k) {
    for (int i = 0; i <= w.casco_x; ++i) {
      const double x = -0.5 * w.eslora + i * (w.eslora / w.casco_x);
      const double z = -w.calado + w.calado * k / w.casco_z;
      nodos.push_back({x, 0.0 - semimanga(x, z), z});
    }
  }
  // Corners ordered so that the panel normal points out of the hull (-y).
  for (int k = 0; k < w.casco_z; ++k) {
    for (int i = 0; i < w.casco_x; ++i) {
      casco.push_back({id_casco(i, k), id_casco(i, k + 1), id_casco(i + 1, k + 1), id_casco(i + 1, k)});
    }
  }
  const int base = static_cast<int>(nodos.size());
  const auto id_fs = [&](int c, int r) { return base + c * (w.fs_y + 1) + r + 1; };
  // Strip edges as fractions of the width: partial sums of the widths.
  std::vector<double> anchos(w.fs_y), fraccion(w.fs_y + 1);
  double total = 0.0;
  for (int r = 0; r < w.fs_y; ++r)
    total += anchos[r] = std::pow(w.razon, r);
  for (int r = 0; r <= w.fs_y; ++r) {
    double parte = 0.0;
    for (int j = 0; j < r; ++j)
      parte += anchos[j];
    fraccion[r] = parte / total;
  }
  for (int c = 0; c <= w.fs_x; ++c) {
    const double x = w.fs_desde + c * w.fs_paso;
    const double dentro = std::fabs(x) <= 0.5 * w.eslora ? 0.0 - semimanga(x, 0.0) : 0.0;
    for (int r = 0; r <= w.fs_y; ++r)
      nodos.push_back({x, dentro + (-w.eslora - dentro) * fraccion[r], 0.0});
  }
  for (int c = 0; c < w.fs_x; ++c) {
    for (int r = 0; r < w.fs_y; ++r) {
      fs.push_back({id_fs(c, r), id_fs(c, r + 1), id_fs(c + 1, r + 1), id_fs(c + 1, r)});
    }
  }

  std::ofstream p1(dir / "pre-1.txt");
  char linea[128];
  const char* const etiquetas[4] = {"Length(m):", "Beam(m):", "Draft(m):", "Speed(knots):"};
  const double valores[4] = {w.eslora, w.manga, w.calado, w.nudos};
  for (int k = 0; k < 4; ++k) {
    std::snprintf(linea, sizeof linea, "%-19s%g\n", etiquetas[k], valores[k]);
    p1 << linea;
  }
  std::ofstream p(dir / "pre.txt");
  const char* const cuentas[5] = {"Nodes number", "Number of elements", "Hull condition elements",
                                  "Starboard free surface elements", "Port free surface elements"};
  const std::size_t valores_cuenta[5] = {nodos.size(), casco.size() + fs.size(), casco.size(), fs.size(), 0};
  for (int k = 0; k < 5; ++k) {
    std::snprintf(linea, sizeof linea, "%s: %6zu\n", cuentas[k], valores_cuenta[k]);
    p << linea;
  }
  p << "Coordinates:\n";
  for (std::size_t n = 0; n < nodos.size(); ++n) {
    std::snprintf(linea, sizeof linea, "%6zu %14.6f %14.6f %14.6f\n", n + 1, nodos[n][0], nodos[n][1], nodos[n][2]);
    p << linea;
  }
  int e = 1;
  const char* const titulos[2] = {"Hull condition elements:\n", "Starboard free surface elements:\n"};
  const std::vector<std::array<int, 4>>* grupos[2] = {&casco, &fs};
  for (int g = 0; g < 2; ++g) {
    p << titulos[g];
    for (const auto& c : *grupos[g]) {
      std::snprintf(linea, sizeof linea, "%6d %6d %6d %6d %6d\n", e++, c[0], c[1], c[2], c[3]);
      p << linea;
    }
  }
  p << "Port free surface elements:\n";
}

}  // namespace panel
