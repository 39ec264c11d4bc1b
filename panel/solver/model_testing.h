#pragma once

// Test fixture: a model built from node and panel lists in memory, with its
// field and source sets after stage 1.
#include <array>
#include <initializer_list>
#include <vector>

#include "panel/solver/geometria.h"
#include "panel/solver/panel.h"
#include "panel/solver/problema.h"

namespace panel {

using Punto = std::array<double, 3>;
using Esquinas = std::array<int, 4>;

class ModeloPrueba {
 public:
  ModeloPrueba(const std::vector<Punto>& nodos, const std::vector<Esquinas>& paneles, int hull_panels)
  {
    pr.nodes = static_cast<int>(nodos.size());
    pr.panels = static_cast<int>(paneles.size());
    pr.hull_panels = hull_panels;
    pr.fs_panels = pr.panels - hull_panels;
    pr.symmetry_type = 1;
    pr.X = MCREA(3, pr.nodes);
    pr.PANELES = MICREA(4, pr.panels);
    pr.wetted = MICREA(hull_panels, 1);
    for (IMATRIZ* l : {&pr.block1, &pr.block2, &pr.block3, &pr.block4, &pr.unknown_of_panel}) {
      *l = MICREA(pr.panels, 1);
    }
    for (int k = 1; k <= pr.nodes; ++k) {
      for (int f = 1; f <= 3; ++f)
        pr.X.m[f][k] = nodos[k - 1][f - 1];
    }
    for (int p = 1; p <= pr.panels; ++p) {
      for (int c = 1; c <= 4; ++c)
        pr.PANELES.m[c][p] = paneles[p - 1][c - 1];
    }
    campo.resize(paneles.size() + 1);
    fuentes.resize(paneles.size() + 1);
    for (int p = 1; p <= pr.panels; ++p) {
      campo[p] = CREA_PANEL();
      fuentes[p] = CREA_PANEL();
    }
    PROPIEDADES_PANELES(pr, 1, pr.panels, campo.data());
    PROPIEDADES_PANELES(pr, 1, pr.panels, fuentes.data());
  }
  // A waterline table of two points at height z over x0..x1.
  void flotacion(double x0, double x1, double z)
  {
    pr.table_points = 2;
    pr.side_points = 1;
    pr.Xflot = MCREA(3, 3);
    pr.Xflot.m[1][1] = x0;
    pr.Xflot.m[1][2] = x1;
    pr.Xflot.m[3][1] = pr.Xflot.m[3][2] = z;
  }
  ~ModeloPrueba()
  {
    for (std::size_t p = 1; p < campo.size(); ++p) {
      LIBERA_PANEL(campo[p]);
      LIBERA_PANEL(fuentes[p]);
    }
    MLIBERA(pr.X);
    MILIBERA(pr.PANELES);
    MILIBERA(pr.wetted);
    for (IMATRIZ l : {pr.block1, pr.block2, pr.block3, pr.block4, pr.unknown_of_panel})
      MILIBERA(l);
    if (pr.Xflot.m != nullptr)
      MLIBERA(pr.Xflot);
  }
  ModeloPrueba(const ModeloPrueba&) = delete;
  ModeloPrueba& operator=(const ModeloPrueba&) = delete;

  PROBLEMA pr;
  std::vector<PANEL> campo, fuentes;
};

// A flat free-surface half of `franjas` strips of `L` panels, spacing dx
// along x and dy across (strips stepping towards -y), and its mirror; no
// hull panels.
struct RejillaPrueba {
  std::vector<Punto> nodos;
  std::vector<Esquinas> paneles;

  RejillaPrueba(int L, int franjas, double dx, double dy)
  {
    for (double s : {1.0, -1.0}) {
      const int base = static_cast<int>(nodos.size());
      for (int q = 0; q <= franjas; ++q) {
        for (int r = 0; r <= L; ++r)
          nodos.push_back({r * dx, -s * q * dy, 0.0});
      }
      const auto n = [&](int q, int r) { return base + q * (L + 1) + r + 1; };
      for (int q = 0; q < franjas; ++q) {
        for (int r = 0; r < L; ++r)
          paneles.push_back({n(q + 1, r), n(q, r), n(q, r + 1), n(q + 1, r + 1)});
      }
    }
  }
};

}  // namespace panel
