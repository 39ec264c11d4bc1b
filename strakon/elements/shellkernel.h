#pragma once

#include <cstdint>
#include <vector>

#include "strakon/base/matriu.h"
#include "strakon/base/reavec3.h"

namespace strakon {

class Elem;
class Material;

// Membrane, bending and shear blocks of a DKT element at (xi, eta): Bm and
// Bb 3x15 over (u, v, w, betax, betay) of node 1, 2, 3; sides k = 1, 2, 3
// are (1, 2), (2, 3), (1, 3) with lengths and direction cosines C, S; Jinv
// the 2x2 inverse Jacobian.
void CalcBDkt(int32_t elem, double xi, double eta, Matriu& Bm15, Matriu& Bb15, const double* lengths, const double* C,
              const double* S, const Matriu& Jinv);

// What the stiffness and strength routines of a face element need, formed
// once per element into storage allocated once per mesh: section matrices,
// axes, and the B blocks (3x6 membrane and bending, 2x6 shear) of every
// node at every point over the node's six global degrees of freedom (u, v,
// w, theta_x, theta_y, theta_z), with the point weights.
//
// The 6-noded triangle and the 4-, 8- and 9-noded quadrilaterals are
// continuum-based curved shells (Ahmad, Irons and Zienkiewicz 1970): the
// mid-surface X and a director V_k at each node, interpolated with the same
// functions, and the fibre motion u(z) = U + z sum_k N_k (theta_k x V_k).
// V_k is the node's director shared by the elements of a smooth surface
// (ShellDirectors), as degenerated shells take it (Bathe and Bolourchi
// 1980), so that neighbours turn their fibres alike and theta_k . V_k does
// not strain the shell; alone, the element's own unit normal there. The
// strains are the covariant components of the linearised Green strain,
// membrane at z = 0, bending their rate in z and transverse shear at z = 0,
// turned at each point to orthonormal axes of the tangent plane whose x is
// the element's local x projected on it, through the contravariant base of
// (g1, g2, V). So warped and curved elements carry the coupling of
// membrane and bending that a flat projection loses, and a flat element is
// the flat Reissner-Mindlin element. Locking is removed by mixed
// interpolation of the covariant strains: MITC4 (Dvorkin and Bathe 1984)
// ties the transverse shears of the 4-noded element, MITC9 (Bucalem and
// Bathe 1993) all in-plane and transverse components of the 9-noded one.
// The 8-noded element is the 9-noded MITC9 element whose centre node, not
// in the mesh, has the serendipity fields' values there plus a bubble
// (1 - r^2)(1 - s^2) in the displacement along its director and in its two
// rotations, condensed out of each element (the heterosis element of
// Hughes and Cohen 1978 adds the rotations' bubble alike), its stiffness,
// loads, strengths and mass condensed alike (static condensation, Wilson
// 1974; Guyan 1965), so that it answers as the 9-noded element would with
// that centre and its modes are no softer. The 6-noded triangle
// takes MITC6's transverse shears (Lee and Bathe 2004) and linear in-plane
// strains tied at its interior points, alike from every corner. The
// 3-noded triangle is a flat DKT plate with a constant-strain membrane
// (Batoz, Bathe and Ho 1980).
class ShellKernel {
 public:
  // problemType 2 (plane strain) takes the plane-strain membrane matrix.
  ShellKernel(int32_t problemType, int32_t nnode, int32_t numGauss, int dkt);

  // Forms everything for the element; the material must exist. directors:
  // the unit directors of the element's nodes (ShellDirectors::Of), or null
  // for the element's own normals.
  void Form(const Elem& elem, const Material& material, const double (*directors)[3] = nullptr);

  const Matriu& Bm(int32_t a, int32_t g) const { return bm_[Index(a, g)]; }
  const Matriu& Bb(int32_t a, int32_t g) const { return bb_[Index(a, g)]; }
  const Matriu& Bs(int32_t a, int32_t g) const { return bs_[Index(a, g)]; }

  // The global 6x6 stiffness block of the element's nodes a and b
  // (1-based): sum_g w_g (Bm_a^T Dm Bm_b + Bb_a^T Db Bb_b + Bs_a^T Ds Bs_b)
  // (DKT: no shear), a coupled section adding
  // sum_g w_g (Bm_a^T Dc Bb_b + Bb_a^T Dc Bm_b), and the drilling penalty of
  // the nodes penalised[i] (node i + 1; see AddDrillingPenalty).
  void NodeBlock(int32_t a, int32_t b, const bool* penalised, Matriu& K);

  // The 8-noded element's centre bubble, condensed: the displacement along
  // the director and the rotations about two axes normal to it.
  static constexpr int CentreDegrees = 3;

  // Whether the element carries a condensed centre (the 8-noded one).
  bool Condensed() const;
  // The centre's static shape of node a (1-based): S_a = P C_a, the motion
  // of the centre's six global degrees that the bubble q = sum C_a u_a
  // gives per displacement of node a (6x6, rows the centre's degrees).
  // The centre's share f of a load (its six global values, int N_9 p dA)
  // reaches node a as S_a^T f, and its mass through the fields
  // N_a + N_9 S_a.
  const double (*CentreShape(int32_t a) const)[6] { return centreShape_[a - 1]; }
  // The strains at point g of the bubble K_qq^-1 P^T f that the centre's
  // share f of the element's loads adds: membrane (3), bending (3) and
  // transverse shear (2), in the strength's order.
  void CentreLoadStrains(const double* f, int32_t g, double* strains) const;

  int32_t nnode, points;
  int dkt;
  Matriu T, M;        // 3x3 axes and 6x6 node transformation
  Matriu Dm, Db, Ds;  // section matrices
  ReaVec3 local[9];   // node points in the element's local axes
  double director[9][3];
  double weight[9];  // det J times the point's weight
  double drilling;   // E det J w of the first point, or E area (DKT)
  // The rotation of the element's mid-surface at node i about V_i,
  // omega_i = V_i . a with a the rotation that the translations give there
  // (a rigid rotation's vector; a . e3 = (dv/dx - du/dy)/2 in the tangent
  // axes), = sum_b spin[i][b] . u_b over the translations u_b of the nodes
  // b (0-based), and the stiffness k of the drilling penalty k (theta_i .
  // V_i - omega_i)^2 / 2 of one node.
  double spin[9][9][3];
  double drillingPenalty;
  // The section about the mid-surface: membrane forces N = Dm eps + Dc
  // kappa, moments M = Dc eps + Db kappa (kappa the rate in z of the
  // strains), shears Q = Ds gamma; Dc, an unsymmetric laminate's coupling B,
  // only where coupled.
  Matriu Dc;
  bool coupled;

 private:
  std::size_t Index(int32_t a, int32_t g) const { return static_cast<std::size_t>((a - 1) * points + (g - 1)); }
  void FormDkt(int32_t number);
  void FormCurved(const Elem& elem, const double (*shared)[3]);

  // Per point of a part, a row's values over the bubble's degrees: the rows
  // of G = B_centre P, and those of w D G (W, one row a strain).
  using CentreRows = double[9][3][CentreDegrees];
  void CondenseCentre();
  void CondenseNode(int32_t a, const CentreRows* W);
  // q = K_qq^-1 r through the Cholesky factor of K_qq; a dropped degree
  // (zero pivot) keeps q 0.
  void SolveCentre(const double* r, double* q) const;
  Matriu& Part(int p, int32_t a, int32_t g);  // p: 0 membrane, 1 bending, 2 shear
  const Matriu& PartD(int p) const;
  // The nodes of the element's fields: 9 for the 8-noded element.
  static int32_t FieldNodes(int32_t n);

  int32_t problemType_;
  std::vector<Matriu> bm_, bb_, bs_;
  std::vector<double> tied_;  // covariant rows at the tying points
  Matriu bm15_, bb15_, jinv_, w3_, w2_;
  // The condensed centre: G per part and point, the bubble's basis P over
  // the centre's degrees, the Cholesky factor L of K_qq and S_a = P C_a.
  CentreRows centreG_[3];
  double centreP_[6][CentreDegrees];
  double centreL_[CentreDegrees][CentreDegrees];
  double centreShape_[8][6][6];
};

// Drilling stiffness of shells in space: a penalty that ties the node's
// rotation about its director, theta_i . V_i, to the element's rotation
// omega_i about it there (Hughes and Brezzi 1989; Kanok-Nukulchai 1979).
// A rigid rotation has theta . V = omega at every point, so the penalty
// leaves the six rigid-body modes free; theta . V strains no shell whose
// director it is, and the penalty is small enough to move the shell by far
// less than the discretisation error, yet keeps that rotation from being
// singular. Nodes whose coplanar group has no equation for that rotation
// are left out of the sum.
//
// Adds to the global 6x6 block K of the element's nodes a and b (1-based)
// the penalty of the nodes penalised[i] (node i + 1): sum over those nodes
// i of k (theta_i . V_i - omega_i)^2 / 2.
void AddDrillingPenalty(const ShellKernel& kernel, const bool* penalised, int32_t a, int32_t b, Matriu& K);

// The element's own unit normal at each of its nodes: g1 x g2 there, the
// plane's on the 3-noded triangle; false where it vanishes.
bool ShellNodeNormals(const Elem& elem, double (*normal)[3]);

// The natural coordinates of the shell points of an element layout.
double GiveShellPoint(int32_t nnode, int32_t numGauss, int32_t g, double& xi, double& eta);

}  // namespace strakon
