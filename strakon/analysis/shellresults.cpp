#include <algorithm>
#include <cmath>
#include <string>

#include "strakon/analysis/analysis.h"
#include "strakon/base/messages.h"
#include "strakon/elements/elemgeometry.h"
#include "strakon/elements/shellstrengths.h"
#include "strakon/model/elem.h"
#include "strakon/model/eulerangles.h"
#include "strakon/model/laminate.h"
#include "strakon/model/material.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"

namespace strakon {

namespace {

enum ResultType { Scalar = 1, Vector = 2, MatrixType = 3, MainMatrix = 5, LocalAxes = 6 };
constexpr int OnGauss = 2;

const Material& ShellMaterial(Project& p, const Elem& e)
{
  return GiveExistingMaterial(e, p.Materials);
}

// Upper-face (sign +1) or lower-face (-1) stresses Sx, Sy, Sz, Txy, Tyz,
// Txz of one point of material m from its forces, moments and shears. A
// section of thickness t: the twisting moment gives 6 Mxy / t^2 at the
// faces, as the bending moments do. A laminate: its outer layer's at the
// face, Qbar (eps +- h/2 kappa) with (eps, kappa) = K^-1 (N, M), whatever
// the coupling. The shears spread over the thickness alike.
void FaceStresses(const Material& m, const double* v, double sign, double S[6])
{
  Laminate* laminate = m.GiveLaminate();
  const double t = laminate ? laminate->h : m.GiveShellThickness();
  if (laminate) {
    double s[3];
    laminate->FaceStresses(v, sign, s);
    S[0] = s[0], S[1] = s[1], S[3] = s[2];
  } else {
    const double k = sign / (t * t / 6.0);
    S[0] = v[0] / t + v[3] * k;
    S[1] = v[1] / t + v[4] * k;
    S[3] = v[2] / t + v[5] * k;
  }
  S[2] = 0.0;
  S[4] = v[7] / t;
  S[5] = v[6] / t;
}

double VonMises(const double S[6])
{
  return std::sqrt(0.5 * ((S[0] - S[1]) * (S[0] - S[1]) + S[0] * S[0] + S[1] * S[1] +
                          6.0 * (S[3] * S[3] + S[4] * S[4] + S[5] * S[5])));
}

// The 12 components of a principal membrane tuple: the values times f and
// the rotation matrix of the angles, column by column.
void MainMatrixTuple(const double values[3], const double angles[3], double f, double out[12])
{
  Matriu R;
  EulerAnglesToMatrix(angles, R);
  for (int i = 0; i < 3; ++i)
    out[i] = values[i] * f;
  for (int c = 1; c <= 3; ++c)
    for (int r = 1; r <= 3; ++r)
      out[3 + 3 * (c - 1) + (r - 1)] = R(r, c);
}

// The local forces and moments (Nx, Ny, Nxy, Mx, My, Mxy) of a point that
// keeps only its principal values v (N1, N2, 0, M1, M2, 0) and the Euler
// angles of their axes, the first axis d = T (cos a, sin a, 0):
// Nx = N1 c^2 + N2 s^2, Ny = N1 s^2 + N2 c^2, Nxy = (N1 - N2) s c, and the
// moments alike with their own angle.
void LocalFromPrincipal(const double* v, const double* angles, const Matriu& T, double local[6])
{
  Matriu R;
  for (int part = 0; part < 2; ++part) {
    EulerAnglesToMatrix(angles + 3 * part, R);
    const double c = R(1, 1) * T(1, 1) + R(2, 1) * T(2, 1) + R(3, 1) * T(3, 1);
    const double s = R(1, 1) * T(1, 2) + R(2, 1) * T(2, 2) + R(3, 1) * T(3, 2);
    const double a = v[3 * part], b = v[3 * part + 1];
    local[3 * part] = a * c * c + b * s * s;
    local[3 * part + 1] = a * s * s + b * c * c;
    local[3 * part + 2] = (a - b) * s * c;
  }
}

}  // namespace

void Analysis::WriteShellResults(int meshIndex, const std::string& analysis, int points)
{
  Project& p = project;
  const Mesh& mesh = *p.Meshes[meshIndex];
  const Units& u = p.units;
  const bool quads = mesh.ElemType == Quadrilateral;
  const char* set = quads ? "Quadrilaterals" : "Triangles";
  const char* single = quads ? "Quadrilaterals1" : "Triangles1";
  const bool local = p.MainStresses == 0 || p.MainStresses == 2;
  const bool principal = p.MainStresses == 1 || p.MainStresses == 2;
  const int c = p.CurrentCase;
  const ReaVec& S = ElementStrengths[c][meshIndex];
  const ReaVec& P = p.MainStresses == 2 ? ElementMainStrengths[c][meshIndex] : S;
  const ReaVec& angles = ElementMainAngles[c][meshIndex];
  const int32_t lowest = mesh.GiveElems().Lowest();
  const int32_t slot = ShellValues * points;

  {
    const double f = u.GiveResUnitsFactor("m");
    BeginVistrelResult("Displacements", ResultTime, u.GiveUnitsNames("m"), analysis, Vector, 1, "X\nY\nZ", nullptr,
                       nullptr);
    double d[6];
    NodeList& nodes = p.Meshes[0]->GiveNodes();
    int32_t cursor = 0;
    while (const Node* node = nodes.Next(cursor)) {
      if (node->Number > p.NumInputNodes)
        break;
      GiveNodeValues(*node, d, p.CaseDisplacements[c], nullptr);
      WriteVector(node->Number, d[0] * f, d[1] * f, d[2] * f);
    }
    EndVistrelResult();
  }

  // Vector blocks of three consecutive values (the third 0.0 when only two)
  // of every Gauss point.
  const auto pointBlock = [&](const char* name, const char* quantity, const char* components, const ReaVec& values,
                              int first, int count) {
    const double f = u.GiveResUnitsFactor(quantity);
    BeginVistrelResult(name, ResultTime, u.GiveUnitsNames(quantity), analysis, Vector, OnGauss, components, set,
                       nullptr);
    ForEachElem(mesh, [&](const Elem& e) {
      const int32_t o = (e.Number - lowest) * slot;
      for (int g = 0; g < points; ++g) {
        const double* v = &values[o + g * ShellValues + first];
        WriteVector(e.Number, v[0] * f, v[1] * f, count == 3 ? v[2] * f : 0.0);
      }
    });
    EndVistrelResult();
  };
  struct PointBlock {
    const char* name;
    const char* quantity;
    const char* components;
    bool principal;
    int first, count;
  };
  static constexpr PointBlock pointBlocks[] = {
      {"Axial_Force", "N/m", "Nx'\nNy'\nNxy'", false, 0, 3},
      {"Main_Ax._Force", "N/m", "N11\nN22\n0", true, 0, 3},
      {"Momentus", "N\xB7m/m", "Mx'\nMy'\nMxy'", false, 3, 3},
      {"Main_Momentus", "N\xB7m/m", "M11\nM22\n0", true, 3, 3},
      {"Shear", "N/m", "Qx'\nQy'\n0", false, 6, 2},
      {"Shear_in_Main", "N/m", "Qm1\nQm2\n0", true, 6, 2},
  };
  for (const PointBlock& b : pointBlocks) {
    if (b.principal ? principal : local)
      pointBlock(b.name, b.quantity, b.components, b.principal ? P : S, b.first, b.count);
  }

  // Mean Euler angles of the element's points, membrane (0) or bending (3).
  const auto meanAngles = [&](const Elem& e, int part, double mean[3]) {
    double triples[9][3];
    const int32_t o = (e.Number - lowest) * ShellAngles * points;
    for (int g = 0; g < points; ++g)
      for (int k = 0; k < 3; ++k)
        triples[g][k] = angles[o + g * ShellAngles + part + k];
    MeanEulerAngles(points, triples, mean);
  };

  if (local && ResultTime == 1.0) {
    BeginVistrelResult("Local_Axes", ResultTime, "", analysis, LocalAxes, OnGauss, nullptr, single, nullptr);
    ForEachElem(mesh, [&](const Elem& e) {
      double a[3];
      GiveShellEulerAngles(e, a, &ShellMaterial(p, e));
      Write3Components(e.Number, a[0], a[1], a[2]);
    });
    EndVistrelResult();
  }
  if (principal) {
    BeginVistrelResult("L_Axes_Momentus", ResultTime, "", analysis, LocalAxes, OnGauss, nullptr, single, nullptr);
    ForEachElem(mesh, [&](const Elem& e) {
      double a[3];
      meanAngles(e, 3, a);
      Write3Components(e.Number, a[0], a[1], a[2]);
    });
    EndVistrelResult();

    const double f = u.GiveResUnitsFactor("N/m");
    BeginVistrelResult("Mat_Ax._Force", ResultTime, u.GiveUnitsNames("N/m"), analysis, MainMatrix, OnGauss, nullptr,
                       points == 3 ? "TrianglesB" : single, nullptr);
    Matriu T(3, 3), M(6, 6);
    ForEachElem(mesh, [&](const Elem& e) {
      double tuple[12];
      const int32_t o = (e.Number - lowest) * slot;
      if (points == 3) {
        CalcTransfMatrixShell(e, T, M, &ShellMaterial(p, e));
        double values[3][3], a[3][3];
        CalcNodalMainStrengthsShell(S, o, T, values, a);
        for (int k = 0; k < 3; ++k) {
          MainMatrixTuple(values[k], a[k], f, tuple);
          Write12Components(e.Number, tuple);
        }
        return;
      }
      double mean[3] = {}, a[3];
      for (int g = 0; g < points; ++g)
        for (int k = 0; k < 3; ++k)
          mean[k] += P[o + g * ShellValues + k] / points;
      meanAngles(e, 0, a);
      MainMatrixTuple(mean, a, f, tuple);
      Write12Components(e.Number, tuple);
    });
    EndVistrelResult();
  }

  if (p.GiveResultsStresses) {
    if (p.MainStresses == 1)
      FatalMessage(
          "Error: In order to output Stresses in shells, it is necessary to change 'Shell Res axes' to 'none', "
          "'both' or 'Local axes'\n");
    const double f = u.GiveResUnitsFactor("Pa");
    // The two face blocks of the stresses, then the two of their Von Mises
    // values.
    for (const bool mises : {false, true}) {
      for (const double sign : {1.0, -1.0}) {
        const char* name =
            mises ? (sign > 0 ? "Von_Misses_Up" : "Von_Misses_Down") : (sign > 0 ? "Stresses_Up" : "Stresses_Down");
        BeginVistrelResult(name, ResultTime, u.GiveUnitsNames("Pa"), analysis, mises ? Scalar : MatrixType, OnGauss,
                           mises ? name : "Sx\nSy\nSz\nTxy\nTyz\nTxz", set, nullptr);
        ForEachElem(mesh, [&](const Elem& e) {
          const Material& m = ShellMaterial(p, e);
          for (int g = 0; g < points; ++g) {
            double F[6];
            FaceStresses(m, &S[(e.Number - lowest) * slot + g * ShellValues], sign, F);
            if (mises) {
              WriteScalar(e.Number, VonMises(F) * f);
              continue;
            }
            for (double& x : F)
              x *= f;
            Write6Components(e.Number, F);
          }
        });
        EndVistrelResult();
      }
    }
  }

  // The laminate security factor of every laminate element, at its Gauss
  // points, from the forces and moments in local axes (rebuilt from the
  // principal ones where only those are kept); a mesh without laminates
  // writes no block.
  bool begun = false;
  const bool principalOnly = p.MainStresses == 1;
  Matriu T(3, 3), M(6, 6);
  ForEachElem(mesh, [&](const Elem& e) {
    const Material& m = ShellMaterial(p, e);
    if (m.GiveType() != Material::Laminate)
      return;
    if (!begun)
      BeginVistrelResult("Laminate Security factor", ResultTime, "", analysis, Scalar, OnGauss, "SF", set, nullptr);
    begun = true;
    if (principalOnly)
      CalcTransfMatrixShell(e, T, M, &m);
    for (int g = 0; g < points; ++g) {
      const double* v = &S[(e.Number - lowest) * slot + g * ShellValues];
      double forces[6];
      if (!principalOnly)
        std::copy_n(v, 6, forces);
      else
        LocalFromPrincipal(v, &angles[((e.Number - lowest) * points + g) * ShellAngles], T, forces);
      WriteScalar(e.Number, m.GiveLaminateStresses(forces));
    }
  });
  if (begun)
    EndVistrelResult();
}

}  // namespace strakon
