#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "strakon/base/matriu.h"

namespace strakon {

// A shell material of orthotropic layers: each layer's plane-stress
// stiffness in laminate axes and the classical laminate matrices through
// the thickness (extensional A, coupling B, bending D, transverse shear H,
// and K = [[A, B], [B, D]]); from the generalised forces of a shell point,
// each layer's strains, stresses and Tsai-Wu strength ratio. Layer values
// are taken as given, in the units of the line.
class Laminate {
 public:
  // The ratio given when a layer's stresses are zero or never reach its
  // failure surface.
  static constexpr double NoFailureRatio = 1e30;

  // Reads the layer count and 13 numbers per layer (E1, E2, nu12, G12, G13,
  // G23, Xt, Xc, Yt, Yc, S, angle in degrees, thickness), the first layer
  // at -h/2. -1 when the count cannot be read or is negative, or a layer
  // does not give 13 numbers; else 0.
  int Read(const std::string& text);
  // Read, then the minor Poisson ratios, Qbar, the positions with A, B, D
  // and H; the result of Read.
  int Create(const std::string& text);
  void CalcMinorPoisson();
  void CalcQbar();
  void CalcA();
  void CalcB();
  void CalcD();
  void CalcH();
  void CalcQstar(int32_t k);
  void CalcK();
  // Strains and stresses of layer k (1-based) under the generalised forces
  // N = (Nx, Ny, Nxy, Mx, My, Mxy).
  void CalcLayerStrains(int32_t k, const double N[6]);
  // Its two halves: the generalised strains of N (with K and every Qbar
  // recomputed), then the strains and stresses of layer k from them.
  void SolveGeneralisedStrains(const double N[6]);
  void CalcLayerStresses(int32_t k);
  // Tsai-Wu ratio of the layer from its stresses in layer axes.
  double CalcStrengthRatio(int32_t k) const;
  // The stresses (sx, sy, txy) in laminate axes at the upper (sign +1) or
  // lower (-1) face z = sign h/2, in the outer layer there, under N.
  void FaceStresses(const double N[6], double sign, double stresses[3]);
  // The smallest Tsai-Wu ratio over the layers (the first layer to fail);
  // every layer's ratio stays in StrengthRatios.
  double GiveLayerStresses(const double N[6]);
  double GiveSpecificWeight() const { return 1.0; }
  // The listing file "RES" in the working directory.
  void WriteListing() const;
  void WriteListing(std::ostream& os) const;

  int32_t NumLayers = 0;
  std::vector<double> E1, E2, G12, G23, G13, Nu12, Nu21, Angle, AngleRad, Thickness;
  std::vector<double> Xt, Xc, Yt, Yc, S;
  std::vector<double> Z, Zmid;  // Z: n + 1 interfaces
  std::vector<Matriu> Qbar, T;  // per layer
  Matriu Qstar, A, B, D, H, K;
  double h = 0.0;
  double GeneralisedStrains[6] = {};
  double StrainsLaminate[3] = {}, StrainsLayer[3] = {}, StressesLaminate[3] = {}, StressesLayer[3] = {};
  std::vector<double> StrengthRatios;
};

}  // namespace strakon
