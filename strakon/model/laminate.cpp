/*
 * Computes the stiffness matrices of a layered shell from its layer data, then the strains,
 * stresses and failure ratios under given forces. Create fixes the order: the minor Poisson ratios
 * feed Qbar, CalcA sets the layer positions and h, and B, D and H use them. For a load,
 * SolveGeneralisedStrains stores the laminate's strains and curvatures, CalcLayerStresses turns
 * them into the values of one layer, and CalcStrengthRatio reads those. Results live in shared
 * members that later calls overwrite, so the order of calls matters.
 */
#include "strakon/model/laminate.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ground/base/outputfile.h"
#include "strakon/base/messages.h"
#include "strakon/base/realvector.h"
#include "strakon/model/inputwords.h"

namespace strakon {

namespace {

// Degrees to radians as the decimal 0.0174532925 (not pi/180).
constexpr double AngleFactor = 0.0174532925;
// The bending integral's 1/3, as the decimal 0.3333.
constexpr double DFactor = 0.3333;
constexpr double Twelfth = 0.08333333333333333;
constexpr int LayerNumbers = 13;

Matriu Zero(int32_t r, int32_t c)
{
  Matriu m(r, c);
  m = 0.0;
  return m;
}

// y = M x for 3 values.
void Multiply3(const Matriu& M, const double x[3], double y[3])
{
  for (int i = 1; i <= 3; ++i)
    y[i - 1] = M(i, 1) * x[0] + M(i, 2) * x[1] + M(i, 3) * x[2];
}

}  // namespace

int Laminate::Read(const std::string& text)
{
  char* end = nullptr;
  const long count = std::strtol(text.c_str(), &end, 10);
  // A count over 100000 is refused too, before any member changes; one too large for long is
  // caught here because strtol then returns the largest long.
  if (end == text.c_str() || count < 0 || count > 100000)
    return -1;
  NumLayers = static_cast<int32_t>(count);
  const std::size_t n = static_cast<std::size_t>(count);
  // Nu21 and AngleRad are not in the input but are sized here, because the later steps write them
  // by index.
  for (auto* v : {&E1, &E2, &Nu12, &G12, &G13, &G23, &Xt, &Xc, &Yt, &Yc, &S, &Angle, &Thickness, &Nu21, &AngleRad})
    v->assign(n, 0.0);
  std::size_t pos = static_cast<std::size_t>(end - text.c_str());
  // This is the column order of the input line, with G13 before G23; reordering it changes the
  // input format.
  std::vector<double>* order[LayerNumbers] = {&E1, &E2, &Nu12, &G12, &G13,   &G23,      &Xt,
                                              &Xc, &Yt, &Yc,   &S,   &Angle, &Thickness};
  for (std::size_t k = 0; k < n; ++k) {
    double values[LayerNumbers];
    // A short layer is dropped whole: it and the layers after it keep their zeros.
    if (ReadReals(text, pos, values, LayerNumbers) != LayerNumbers)
      return -1;
    for (int i = 0; i < LayerNumbers; ++i)
      (*order[i])[k] = values[i];
  }
  return 0;
}

// The matrices are computed even when Read gives -1, so they are meaningful only if the result is
// 0.
int Laminate::Create(const std::string& text)
{
  const int read = Read(text);
  CalcMinorPoisson();
  CalcQbar();
  CalcA();
  CalcB();
  CalcD();
  CalcH();
  return read;
}

void Laminate::CalcMinorPoisson()
{
  // This ratio makes the layer stiffness symmetric: 0.3 * 1e10 / 1.4e11 is about 0.0214. E1 must
  // not be zero.
  for (int32_t k = 0; k < NumLayers; ++k)
    Nu21[k] = Nu12[k] * E2[k] / E1[k];
}

// Needs Nu21 from CalcMinorPoisson, and fills T and AngleRad along with Qbar, as CalcLayerStresses
// uses T again.
void Laminate::CalcQbar()
{
  Qbar.assign(static_cast<std::size_t>(NumLayers), Matriu());
  T.assign(static_cast<std::size_t>(NumLayers), Matriu());
  Matriu R = Zero(3, 3), Rinv = Zero(3, 3);
  R(1, 1) = R(2, 2) = Rinv(1, 1) = Rinv(2, 2) = 1.0;
  R(3, 3) = 2.0;
  Rinv(3, 3) = 0.5;
  for (int32_t k = 0; k < NumLayers; ++k) {
    AngleRad[k] = Angle[k] * AngleFactor;
    const double c = std::cos(AngleRad[k]), s = std::sin(AngleRad[k]);
    const double c2 = std::pow(c, 2), s2 = std::pow(s, 2);
    const double d = 1.0 - Nu12[k] * Nu21[k];
    Matriu Q = Zero(3, 3);
    Q(1, 1) = E1[k] / d;
    Q(1, 2) = Q(2, 1) = E2[k] * Nu12[k] / d;
    Q(2, 2) = E2[k] / d;
    Q(3, 3) = G12[k];
    Matriu& Tk = T[k];
    Tk = Zero(3, 3);
    Tk(1, 1) = c2, Tk(1, 2) = s2, Tk(1, 3) = 2.0 * s * c;
    Tk(2, 1) = s2, Tk(2, 2) = c2, Tk(2, 3) = -2.0 * s * c;
    Tk(3, 1) = -s * c, Tk(3, 2) = s * c, Tk(3, 3) = c2 - s2;
    // Read from right to left: Rinv halves the engineering shear strain so that T can rotate the
    // strains into layer axes, R doubles it again, Q gives the layer's stresses, and the inverse
    // of T turns them back to laminate axes.
    Qbar[k] = Matriu(Tk.Inverse()) * Q * R * Tk * Rinv;
  }
}

void Laminate::CalcA()
{
  Z.assign(static_cast<std::size_t>(NumLayers) + 1, 0.0);
  Zmid.assign(static_cast<std::size_t>(NumLayers), 0.0);
  h = 0.0;
  for (int32_t k = 0; k < NumLayers; ++k) {
    h += Thickness[k];
    Z[k + 1] = Z[k] + Thickness[k];
    Zmid[k] = h - Thickness[k] / 2.0;
  }
  // Positions were summed from the bottom face and can move to the mid-surface only once h is
  // complete. Two layers of 0.001 give Z = -0.001, 0, 0.001 and Zmid = -0.0005, 0.0005.
  for (double& z : Z)
    z -= h / 2.0;
  for (double& z : Zmid)
    z -= h / 2.0;
  A = Zero(3, 3);
  for (int32_t k = 0; k < NumLayers; ++k)
    A += Qbar[k] * (Z[k + 1] - Z[k]);
}

// Layers mirrored about the mid-surface cancel: two of 0.001 have factors -5e-7 and 5e-7, so B
// vanishes when their Qbar are equal. Z must come from CalcA.
void Laminate::CalcB()
{
  B = Zero(3, 3);
  for (int32_t k = 0; k < NumLayers; ++k)
    B += Qbar[k] * ((Z[k + 1] * Z[k + 1] - Z[k] * Z[k]) * 0.5);
}

void Laminate::CalcD()
{
  D = Zero(3, 3);
  for (int32_t k = 0; k < NumLayers; ++k)
    D += Qbar[k] * ((std::pow(Z[k + 1], 3) - std::pow(Z[k], 3)) * DFactor);
}

// Takes k from 1 and overwrites the single Qstar, so the result must be used before the next call.
// At 90 degrees G13 and G23 change places on the diagonal, apart from rounding.
void Laminate::CalcQstar(int32_t k)
{
  const int32_t i = k - 1;
  AngleRad[i] = Angle[i] * AngleFactor;
  const double c = std::cos(AngleRad[i]), s = std::sin(AngleRad[i]);
  Qstar = Zero(2, 2);
  Qstar(1, 1) = G13[i] * c * c + G23[i] * s * s;
  Qstar(1, 2) = Qstar(2, 1) = (G23[i] - G13[i]) * s * c;
  Qstar(2, 2) = G13[i] * s * s + G23[i] * c * c;
}

void Laminate::CalcH()
{
  H = Zero(2, 2);
  for (int32_t k = 0; k < NumLayers; ++k) {
    CalcQstar(k + 1);
    const double t = Thickness[k];
    // Integrates the parabolic shear weight 1.25 (1 - 4 z^2 / h^2) over the layer; t Zmid^2 + t^3
    // / 12 is its integral of z^2. A single layer has Zmid = 0 and t = h, which gives 1.25 (h - h
    // / 3), the usual 5/6 h.
    H += Qstar * (1.25 * (t - (4.0 / (h * h)) * (t * Zmid[k] * Zmid[k] + t * t * t * Twelfth)));
  }
}

// Rebuilds A, B and D with the positions and h, but takes Qbar as it stands, so CalcQbar must have
// run before; H is not touched.
void Laminate::CalcK()
{
  CalcA();
  CalcB();
  CalcD();
  K = Zero(6, 6);
  for (int i = 1; i <= 3; ++i) {
    for (int j = 1; j <= 3; ++j) {
      K(i, j) = A(i, j);
      K(i, j + 3) = K(i + 3, j) = B(i, j);
      K(i + 3, j + 3) = D(i, j);
    }
  }
}

// Solves the whole laminate again on each call; for all layers under one load, GiveLayerStresses
// solves once.
void Laminate::CalcLayerStrains(int32_t k, const double N[6])
{
  SolveGeneralisedStrains(N);
  CalcLayerStresses(k);
}

// Inverts K, so the laminate needs at least one layer of non-zero thickness. The first three
// results are mid-surface strains, the last three curvatures.
void Laminate::SolveGeneralisedStrains(const double N[6])
{
  CalcK();
  const Matriu Kinv(K.Inverse());
  for (int i = 1; i <= 6; ++i) {
    GeneralisedStrains[i - 1] = 0.0;
    for (int j = 1; j <= 6; ++j)
      GeneralisedStrains[i - 1] += Kinv(i, j) * N[j - 1];
  }
  CalcQbar();
}

void Laminate::CalcLayerStresses(int32_t k)
{
  // The strains are those at the layer's lower interface, not its middle: for two layers of 0.001,
  // at z = -0.001 and z = 0.
  const double z = Z[k - 1];
  for (int i = 0; i < 3; ++i)
    StrainsLaminate[i] = GeneralisedStrains[i] + z * GeneralisedStrains[i + 3];
  Multiply3(Qbar[k - 1], StrainsLaminate, StressesLaminate);
  Multiply3(T[k - 1], StressesLaminate, StressesLayer);
  // T rotates tensor strains, so the engineering shear is halved before the product and doubled
  // after it.
  const double halved[3] = {StrainsLaminate[0], StrainsLaminate[1], 0.5 * StrainsLaminate[2]};
  Multiply3(T[k - 1], halved, StrainsLayer);
  StrainsLayer[2] *= 2.0;
}

void Laminate::FaceStresses(const double N[6], double sign, double stresses[3])
{
  SolveGeneralisedStrains(N);
  // sigma = Qbar (eps + z kappa) at z = sign h/2.
  double strains[3];
  for (int i = 0; i < 3; ++i)
    strains[i] = GeneralisedStrains[i] + sign * 0.5 * h * GeneralisedStrains[i + 3];
  // The sign picks the layer and also scales z above, so it must be exactly +1 or -1. Layers count
  // from the lower face, so the last one is uppermost.
  Multiply3(Qbar[sign > 0.0 ? NumLayers - 1 : 0], strains, stresses);
}

// a R^2 + b R = 1 at failure. Without quadratic term (zero stress, or a
// layer loaded only where the linear term acts) the root is 1/b; when the
// stresses never reach the surface, NoFailureRatio.
double Laminate::CalcStrengthRatio(int32_t k) const
{
  const int32_t i = k - 1;
  const double s1 = StressesLayer[0], s2 = StressesLayer[1], tau = StressesLayer[2];
  // Compressive strengths enter as positive numbers, and there is no term in s1 * s2. With Xt = Xc
  // = 1.5e9 and only s1 = 3e8, a is 0.04 and b is 0, so d is 0.4 and the ratio 0.4 / 0.08 = 5.
  const double a = s1 * s1 / (Xt[i] * Xc[i]) + s2 * s2 / (Yt[i] * Yc[i]) + tau * tau / (S[i] * S[i]);
  const double b = (1.0 / Xt[i] - 1.0 / Xc[i]) * s1 + (1.0 / Yt[i] - 1.0 / Yc[i]) * s2;
  if (a == 0.0)
    return b > 0.0 ? 1.0 / b : NoFailureRatio;
  const double d = std::sqrt(std::fabs(b * b + 4.0 * a));
  // With a positive the two roots have opposite signs, so the larger one is the load factor in the
  // direction of the given stresses.
  return std::max((d - b) / (2.0 * a), (-b - d) / (2.0 * a));
}

double Laminate::GiveLayerStresses(const double N[6])
{
  StrengthRatios.assign(static_cast<std::size_t>(NumLayers), 0.0);
  double smallest = NoFailureRatio;
  // The matrices do not change from layer to layer: solved once.
  SolveGeneralisedStrains(N);
  // Each pass overwrites the layer strains and stresses, so afterwards they belong to the last
  // layer; only the ratios are kept for every layer.
  for (int32_t k = 1; k <= NumLayers; ++k) {
    CalcLayerStresses(k);
    StrengthRatios[k - 1] = CalcStrengthRatio(k);
    smallest = std::min(smallest, StrengthRatios[k - 1]);
  }
  return smallest;
}

void Laminate::WriteListing() const
{
  fluvane::CommitFile("RES", [this](std::ostream& os) { WriteListing(os); });
}

void Laminate::WriteListing(std::ostream& os) const
{
  // The listing recomputes the matrices; a copy keeps this laminate as it is.
  Laminate l = *this;
  os << "E1_E2_nu12_G12_G13_G23_ang_t\n";
  for (int32_t k = 0; k < NumLayers; ++k)
    os << E1[k] << " ; " << E2[k] << " ; " << Nu12[k] << " ; " << G12[k] << " ; " << G13[k] << " ; " << G23[k] << " ; "
       << Angle[k] << " ; " << Thickness[k] << "\n";
  // Comes before CalcK, which builds A, B and D from Qbar.
  l.CalcQbar();
  for (int32_t k = 1; k <= NumLayers; ++k)
    os << "===========La matriz Qbar de La capa =========" << k << "=======\n" << l.Qbar[k - 1] << "\n";
  for (int32_t k = 1; k <= NumLayers; ++k) {
    l.CalcQstar(k);
    os << "===========La matriz Qstar de La capa =========" << k << "=======\n" << l.Qstar << "\n";
  }
  // CalcK leaves H alone, so the H listed below is the one copied from this laminate.
  l.CalcK();
  os << "============Matriz Extensional'A'=======\n" << l.A << "\n";
  os << "============Matriz de Acoplamiento 'B'=======\n" << l.B << "\n";
  os << "============Matriz de flexion 'D'=======\n" << l.D << "\n";
  os << "============Matriz interlaminar 'H'=======\n" << l.H << "\n";
  os << "============Matriz de rigidez 'K'=======\n" << l.K << "\n";
  const auto vector = [&](const double v[3]) { PrintReals(os, v, 3) << "\n"; };
  for (int32_t k = 1; k <= NumLayers; ++k) {
    os << "============Tensiones y deformaciones para la capa =======" << k << "\n";
    os << "Deformaciones en xyz   :   ";
    vector(StrainsLaminate);
    os << "tensiones en xyz       :   ";
    vector(StressesLaminate);
    os << "Deformaciones Principales: ";
    vector(StrainsLayer);
    os << "Tensiones principales :    ";
    vector(StressesLayer);
  }
}

}  // namespace strakon
