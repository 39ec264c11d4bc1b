#include "strakon/elements/shellstiffness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <sstream>
#include <cmath>
#include <string>
#include <vector>

#include "strakon/elements/assambler_testing.h"
#include "strakon/elements/elemgeometry.h"
#include "strakon/elements/shellkernel.h"
#include "strakon/model/elem.h"
#include "strakon/model/node.h"

namespace strakon {
namespace {

// Eigenvalues of a symmetric matrix by cyclic Jacobi rotations.
std::vector<double> Eigenvalues(Matriu A)
{
  const int32_t n = A.Rows();
  for (int sweep = 0; sweep < 60; ++sweep) {
    double off = 0.0, all = 0.0;
    for (int32_t p = 1; p <= n; ++p)
      for (int32_t q = 1; q <= n; ++q)
        (p == q ? all : off) += A(p, q) * A(p, q);
    if (off <= 1e-30 * (all + off))
      break;
    for (int32_t p = 1; p < n; ++p) {
      for (int32_t q = p + 1; q <= n; ++q) {
        if (A(p, q) == 0.0)
          continue;
        const double theta = (A(q, q) - A(p, p)) / (2.0 * A(p, q));
        const double t = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
        const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
        for (int32_t k = 1; k <= n; ++k) {
          const double kp = A(k, p), kq = A(k, q);
          A(k, p) = c * kp - s * kq;
          A(k, q) = s * kp + c * kq;
        }
        for (int32_t k = 1; k <= n; ++k) {
          const double pk = A(p, k), qk = A(q, k);
          A(p, k) = c * pk - s * qk;
          A(q, k) = s * pk + c * qk;
        }
      }
    }
  }
  std::vector<double> values;
  for (int32_t i = 1; i <= n; ++i)
    values.push_back(A(i, i));
  std::sort(values.begin(), values.end());
  return values;
}

struct Family {
  const char* name;
  const char* type;
  int nnode;
  std::string coordinates, elements;
};

// One distorted element of each family in a plane tilted out of x-y, and
// the same elements warped: their nodes lifted off that plane by lift(x, y)
// (a twist for the corners, a bulge for the mid-side and centre nodes).
std::vector<Family> Families(double twist, double bulge)
{
  const double corner[4][2] = {{0.0, 0.0}, {2.1, 0.3}, {1.7, 1.9}, {-0.2, 1.4}};
  const auto point = [&](int n, double x, double y) {
    const double lift = twist * (x - 0.9) * (y - 0.9) + bulge * (x * (2.0 - x) + y * (1.8 - y));
    return std::to_string(n) + " " + std::to_string(x) + " " + std::to_string(0.6 * y - 0.8 * lift) + " " +
           std::to_string(0.8 * y + 0.6 * lift) + "\n";
  };
  std::string quad;
  for (int k = 0; k < 4; ++k)
    quad += point(k + 1, corner[k][0], corner[k][1]);
  std::string midsides = quad;
  for (int k = 0; k < 4; ++k)
    midsides +=
        point(k + 5, 0.5 * (corner[k][0] + corner[(k + 1) % 4][0]), 0.5 * (corner[k][1] + corner[(k + 1) % 4][1]));
  double centre[2] = {};
  for (const auto& c : corner)
    centre[0] += 0.25 * c[0], centre[1] += 0.25 * c[1];
  const std::string nine = midsides + point(9, centre[0], centre[1]);
  const std::string six = point(1, corner[0][0], corner[0][1]) + point(2, corner[1][0], corner[1][1]) +
                          point(3, corner[2][0], corner[2][1]) +
                          point(4, 0.5 * (corner[0][0] + corner[1][0]), 0.5 * (corner[0][1] + corner[1][1])) +
                          point(5, 0.5 * (corner[1][0] + corner[2][0]), 0.5 * (corner[1][1] + corner[2][1])) +
                          point(6, 0.5 * (corner[0][0] + corner[2][0]), 0.5 * (corner[0][1] + corner[2][1]));
  std::vector<Family> families = {{"Q4", "quadrilateral", 4, quad, "1 1 2 3 4 1\n"},
                                  {"Q8", "quadrilateral", 8, midsides, "1 1 2 3 4 5 6 7 8 1\n"},
                                  {"Q9", "quadrilateral", 9, nine, "1 1 2 3 4 5 6 7 8 9 1\n"},
                                  {"T6", "triangle", 6, six, "1 1 2 3 4 5 6 1\n"}};
  if (twist == 0.0 && bulge == 0.0)
    families.push_back({"T3", "triangle", 3, six, "1 1 2 3 1\n"});
  return families;
}

// The element's stiffness over the global (u, v, w, theta_x, theta_y,
// theta_z) of every node, the drilling penalty at every node; with lean,
// its nodes' directors leant from its own normals as a smooth surface's
// shared ones are.
Matriu ElementStiffness(const NumberedModel& m, ShellKernel& kernel, double lean = 0.0)
{
  const Elem& e = *m.GiveElem(1);
  double directors[9][3];
  EXPECT_TRUE(ShellNodeNormals(e, directors));
  for (int32_t a = 0; a < e.GiveNnode(); ++a) {
    double length = 0.0;
    for (int c = 0; c < 3; ++c) {
      directors[a][c] += lean * ((a + c) % 3 - 1.0);
      length += directors[a][c] * directors[a][c];
    }
    for (double& d : directors[a])
      d /= std::sqrt(length);
  }
  kernel.Form(e, GiveExistingMaterial(e, m.project->Materials), lean == 0.0 ? nullptr : directors);
  const int32_t n = kernel.nnode;
  const bool penalised[9] = {true, true, true, true, true, true, true, true, true};
  Matriu K(6 * n, 6 * n), block(6, 6);
  for (int32_t a = 1; a <= n; ++a) {
    for (int32_t b = 1; b <= n; ++b) {
      kernel.NodeBlock(a, b, penalised, block);
      for (int32_t r = 1; r <= 6; ++r)
        for (int32_t c = 1; c <= 6; ++c)
          K(6 * (a - 1) + r, 6 * (b - 1) + c) = block(r, c);
    }
  }
  return K;
}

// Flat, twisted (corners off one plane) and curved (mid-side nodes off it)
// elements, with their own normals as directors or leant ones: exactly six
// zero-energy modes, and they are the rigid motions (translations;
// rotations omega about the global axes: u = omega x X at every node,
// theta = omega).
TEST(ShellStiffness, OneElementHasExactlySixRigidBodyModes)
{
  const double shapes[4][3] = {{0.0, 0.0, 0.0}, {0.3, 0.0, 0.0}, {0.0, 0.25, 0.0}, {0.3, 0.25, 0.1}};
  for (const auto& shape : shapes) {
    for (const Family& f : Families(shape[0], shape[1])) {
      if (f.nnode == 3 && shape[2] != 0.0)
        continue;  // the flat DKT plate has no director of its own
      const std::string name = std::string(f.name) + " twist " + std::to_string(shape[0]) + " bulge " +
                               std::to_string(shape[1]) + " lean " + std::to_string(shape[2]);
      const NumberedModel m("problem type 3d\n" + MeshBlock(f.type, f.nnode, 3, f.coordinates, f.elements) +
                            "materials\n1 E=2e5 nu=0.3 t=0.1\nend\n");
      const Mesh& mesh = *m.project->Meshes[0];
      ShellKernel kernel(1, mesh.Nnode, mesh.NumGauss, f.nnode == 3);
      const Matriu K = ElementStiffness(m, kernel, shape[2]);
      const std::vector<double> values = Eigenvalues(K);
      const double largest = values.back();
      for (std::size_t k = 0; k < values.size(); ++k) {
        if (k < 6)
          EXPECT_LT(std::fabs(values[k]), 1e-10 * largest) << name << " " << k;
        else
          EXPECT_GT(values[k], 1e-9 * largest) << name << " " << k;
      }
      const Elem& e = *m.GiveElem(1);
      const int32_t n = kernel.nnode;
      for (int mode = 0; mode < 6; ++mode) {
        ReaVec r(6 * n);
        r = 0.0;
        for (int32_t a = 0; a < n; ++a) {
          const Node& X = *e.Nodes[a];
          double* v = &r[6 * a];
          if (mode < 3) {
            v[mode] = 1.0;
            continue;
          }
          const int c = mode - 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
          v[c1] = -X[c2];
          v[c2] = X[c1];
          v[mode] = 1.0;
        }
        double worst = 0.0;
        for (int32_t i = 1; i <= 6 * n; ++i) {
          double sum = 0.0;
          for (int32_t j = 1; j <= 6 * n; ++j)
            sum += K(i, j) * r[j - 1];
          worst = std::max(worst, std::fabs(sum));
        }
        EXPECT_LT(worst, 1e-9 * largest) << name << " mode " << mode;
      }
    }
  }
}

// The tied strains of the 6-noded triangle treat its three sides alike
// (the hypotenuse's tangential components mix e_rs, e_rt and e_st): the
// warped and curved element numbered from each of its corners in turn has
// the same stiffness, node for node.
TEST(ShellStiffness, SixNodedTriangleIsAlikeFromEveryCorner)
{
  for (const Family& f : Families(0.3, 0.25)) {
    if (f.nnode != 6)
      continue;
    // order[i]: the node that the renumbered element takes as its node i + 1.
    const int orders[3][6] = {{1, 2, 3, 4, 5, 6}, {2, 3, 1, 5, 6, 4}, {3, 1, 2, 6, 4, 5}};
    std::vector<Matriu> stiffness;
    for (const auto& order : orders) {
      std::string element = "1";
      for (const int node : order)
        element += " " + std::to_string(node);
      const NumberedModel m("problem type 3d\n" + MeshBlock(f.type, 6, 3, f.coordinates, element + " 1\n") +
                            "materials\n1 E=2e5 nu=0.3 t=0.1\nend\n");
      const Mesh& mesh = *m.project->Meshes[0];
      ShellKernel kernel(1, mesh.Nnode, mesh.NumGauss, 0);
      const Matriu K = ElementStiffness(m, kernel);
      // Back to the order of the node numbers.
      Matriu byNode(36, 36);
      for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b)
          for (int32_t r = 1; r <= 6; ++r)
            for (int32_t c = 1; c <= 6; ++c)
              byNode(6 * (order[a] - 1) + r, 6 * (order[b] - 1) + c) = K(6 * a + r, 6 * b + c);
      stiffness.push_back(byNode);
    }
    double largest = 0.0, worst = 0.0;
    for (int32_t i = 1; i <= 36; ++i)
      for (int32_t j = 1; j <= 36; ++j) {
        largest = std::max(largest, std::fabs(stiffness[0](i, j)));
        for (std::size_t k = 1; k < stiffness.size(); ++k)
          worst = std::max(worst, std::fabs(stiffness[k](i, j) - stiffness[0](i, j)));
      }
    EXPECT_LT(worst, 1e-9 * largest);
  }
}

// Cells of the pinched cylinder's mesh at 8 x 8 an octant (R = 300,
// 11.25 degrees by 37.5, t = 3), rows x cols of them, 8- or 9-noded, and
// the radial directors of their nodes.
struct CylinderCells {
  std::string coordinates, elements;
  std::vector<std::array<double, 3>> directors;

  CylinderCells(int nnode, int cells)
  {
    const double R = 300.0, angle = std::acos(-1.0) / 16, length = 37.5;
    std::ostringstream points;
    points.precision(17);
    std::map<std::pair<int, int>, int> number;
    for (int i = 0; i <= 2 * cells; ++i)
      for (int j = 0; j <= 2 * cells; ++j) {
        if (nnode == 8 && i % 2 == 1 && j % 2 == 1)
          continue;
        const int k = static_cast<int>(number.size()) + 1;
        number[{i, j}] = k;
        const double phi = angle * j / 2.0;
        points << k << " " << R * std::cos(phi) << " " << R * std::sin(phi) << " " << length * i / 2.0 << "\n";
        directors.push_back({std::cos(phi), std::sin(phi), 0.0});
      }
    coordinates = points.str();
    const int corner[4][2] = {{0, 0}, {0, 2}, {2, 2}, {2, 0}}, middle[5][2] = {{0, 1}, {1, 2}, {2, 1}, {1, 0}, {1, 1}};
    for (int e = 0; e < cells * cells; ++e) {
      const int i = 2 * (e / cells), j = 2 * (e % cells);
      elements += std::to_string(e + 1);
      for (const auto& c : corner)
        elements += " " + std::to_string(number[{i + c[0], j + c[1]}]);
      for (int k = 0; k < nnode - 4; ++k)
        elements += " " + std::to_string(number[{i + middle[k][0], j + middle[k][1]}]);
      elements += " 1\n";
    }
  }

  // The free-free stiffness of the cells, every drilling penalty on.
  Matriu Stiffness(int nnode) const
  {
    const NumberedModel m("problem type 3d\n" + MeshBlock("quadrilateral", nnode, 3, coordinates, elements) +
                          "materials\n1 E=3e6 nu=0.3 t=3\nend\n");
    const Mesh& mesh = *m.project->Meshes[0];
    ShellKernel kernel(1, mesh.Nnode, mesh.NumGauss, 0);
    const int32_t n = static_cast<int32_t>(directors.size());
    Matriu K(6 * n, 6 * n), block(6, 6);
    K = 0.0;
    const bool penalised[9] = {true, true, true, true, true, true, true, true, true};
    for (int32_t number = 1; number <= m.project->NumElems[0]; ++number) {
      const Elem& e = *m.GiveElem(number);
      double own[9][3];
      for (int a = 0; a < nnode; ++a)
        std::copy_n(directors[static_cast<std::size_t>(e.Nodes[a]->Number - 1)].data(), 3, own[a]);
      kernel.Form(e, GiveExistingMaterial(e, m.project->Materials), own);
      for (int32_t a = 1; a <= nnode; ++a)
        for (int32_t b = 1; b <= nnode; ++b) {
          kernel.NodeBlock(a, b, penalised, block);
          const int32_t A = 6 * (e.Nodes[a - 1]->Number - 1), B = 6 * (e.Nodes[b - 1]->Number - 1);
          for (int32_t r = 1; r <= 6; ++r)
            for (int32_t c = 1; c <= 6; ++c)
              K(A + r, B + c) += block(r, c);
        }
    }
    return K;
  }
};

// The 8-noded element's fields lie within the 9-noded element's, its
// centre minimised out, so none of its deformation modes may be softer
// than the 9-noded element's of the same index on the same cells (min-max:
// lambda_k of a restriction or a condensation is at least lambda_k of the
// whole). One curved cell and a 2 x 2 patch of the pinched cylinder, free:
// exactly six zero eigenvalues, and the next eight no lower than the
// 9-noded element's. Shear tied on the sides and at the centre broke this:
// its lowest deformation mode of one cell 1.788e4 against 1.849e4, its
// second 1.849e4 against 3.685e4 (condensed: 1.849e4, 4.382e4).
TEST(ShellStiffness, EightNodedCylinderCellsAreNoSofterThanNineNoded)
{
  for (const int cells : {1, 2}) {
    const std::vector<double> q8 = Eigenvalues(CylinderCells(8, cells).Stiffness(8));
    const std::vector<double> q9 = Eigenvalues(CylinderCells(9, cells).Stiffness(9));
    for (std::size_t k = 0; k < 14; ++k) {
      if (k < 6)
        EXPECT_LT(std::fabs(q8[k]), 1e-12 * q8.back()) << cells << " " << k;
      else
        EXPECT_GE(q8[k], (1.0 - 1e-6) * q9[k]) << cells << " " << k;
    }
  }
}

}  // namespace
}  // namespace strakon
