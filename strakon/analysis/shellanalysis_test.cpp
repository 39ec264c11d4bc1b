#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "strakon/analysis/analysis.h"
#include "strakon/model/mesh.h"
#include "strakon/model/model_testing.h"
#include "strakon/model/node.h"
#include "strakon/model/nodeconstraint.h"
#include "strakon/model/nodeload.h"

namespace strakon {
namespace {

void Solve(Project& p, Analysis& a, const std::string& name)
{
  p.ResultFileName = ::testing::TempDir() + name + "_" + std::to_string(getpid()) + ".moravel.res";
  a.InitAnalysis(1, nullptr);
  a.CalcLoadCases(nullptr);
}

std::array<double, 6> Values(Project& p, const Analysis& a, int32_t node)
{
  std::array<double, 6> u{};
  a.GiveNodeValues(*p.GiveNode(node), u.data(), p.CaseDisplacements[1], nullptr);
  return u;
}

// Sum of the reactions and nodal loads of case 1: forces and moments about
// the origin.
std::array<double, 6> Unbalance(Project& p)
{
  std::array<double, 6> s{};
  const auto add = [&](const Node& n, const double* f) {
    for (int i = 0; i < 3; ++i)
      s[i] += f[i];
    s[3] += n[1] * f[2] - n[2] * f[1] + f[3];
    s[4] += n[2] * f[0] - n[0] * f[2] + f[4];
    s[5] += n[0] * f[1] - n[1] * f[0] + f[5];
  };
  NodeList& nodes = p.Meshes[0]->GiveNodes();
  int32_t cursor = 0;
  while (const Node* n = nodes.Next(cursor)) {
    if (n->Constraint)
      add(*n, n->Constraint->GiveReactions(1));
    for (const NodeLoad* l = n->Loads; l; l = l->Next)
      add(*n, l->Values.data());
  }
  return s;
}

// A folded plate (shells 1 and 2 at 90 degrees along nodes 2-3) with two
// beams at node 2: beam 3 hinged there, beam 4 tied to the shells through
// the link node 3. Shell edges away from the fold are held.
std::string FoldWithBeams(const std::string& load)
{
  return "problem type 3d\n"
         "mesh dimension 3 elemtype quadrilateral nnode 4\ncoordinates\n1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\n5 1 0 1\n"
         "6 1 1 1\n7 1 0 -1\n8 1 -1 -1\nend coordinates\nelements\n1 1 2 3 4 1\n2 2 5 6 3 1\nend elements\n"
         "mesh dimension 3 elemtype linear nnode 2\ncoordinates\nend coordinates\nelements\n3 2 7 2\n4 2 8 2\nend "
         "elements\n"
         "materials\n1 E=2e11 nu=0.3 t=0.02\n2 E=2e11 Iy=1e-6 Iz=1e-6 G=8e10 J=2e-6 A=1e-3 widthY=0.1 widthZ=0.1\nend\n"
         "constraints\n1 111111 0 0 0 0 0 0\n4 111111 0 0 0 0 0 0\n5 111111 0 0 0 0 0 0\n6 111111 0 0 0 0 0 0\n"
         "7 111111 0 0 0 0 0 0\nend\n"
         "rotules\n2 000110 name=H\nend\nelem_rotules\n3 name=H\nend\n"
         "nodal_point_loads\n" +
         load + "end\n";
}

TEST(ShellAnalysis, LinkedBeamKeepsTheLinkRelationAndBalances)
{
  for (const std::string& load : {std::string("8 0 0 0 0 0 500\n"), std::string("8 300 0 200 0 0 0\n")}) {
    const auto p = ReadModel(FoldWithBeams(load));
    Analysis a(*p);
    Solve(*p, a, "fold");
    // Node 2's rotation about shell 1's normal (z) follows node 3 at a
    // distance of 1 along y: the transverse direction is -x.
    const std::array<double, 6> P = Values(*p, a, 2), Q = Values(*p, a, 3);
    EXPECT_NEAR(P[5], -(Q[0] - P[0]), 1e-9 * std::fabs(P[5]) + 1e-18) << load;
    EXPECT_GT(std::fabs(P[5]) + std::fabs(P[0]), 0.0) << load;
    // The reactions are the rows of the system times the solution, in which
    // node 2's rotation has been reset from its link after the solve; the
    // shells' stiffness of that rotation (their bending, the drilling
    // values at the fold) leaves a little of the load unbalanced: below
    // 1e-4 of it.
    for (double v : Unbalance(*p))
      EXPECT_NEAR(v, 0.0, 0.05) << load;
  }
}

// The mesh block of a 2 x 2 square of 4 x 4 quadrilaterals of material 1 in
// the x-y plane: nodes 1 to 25 and elements 1 to 16, row by row.
std::string QuadGrid()
{
  std::string t = "mesh dimension 3 elemtype quadrilateral nnode 4\ncoordinates\n";
  for (int j = 0; j <= 4; ++j)
    for (int i = 0; i <= 4; ++i)
      t += std::to_string(j * 5 + i + 1) + " " + std::to_string(0.5 * i) + " " + std::to_string(0.5 * j) + " 0\n";
  t += "end coordinates\nelements\n";
  for (int j = 0; j < 4; ++j)
    for (int i = 0; i < 4; ++i) {
      const int n = j * 5 + i + 1;
      t += std::to_string(j * 4 + i + 1) + " " + std::to_string(n) + " " + std::to_string(n + 1) + " " +
           std::to_string(n + 6) + " " + std::to_string(n + 5) + " 1\n";
    }
  return t + "end elements\n";
}

// A square plate of 4 x 4 quadrilaterals with two beams along its middle
// lines (shared nodes), simply held at the corners and loaded downwards.
// Loads across the plane only: an in-plane load would turn the beam nodes
// about the normal against the shells' drilling value, which is a
// stiffness to the ground.
std::string PlateWithBeams(const std::string& solver, const std::string& problem = "3d")
{
  std::string t = "problem type " + problem + "\n" + solver + "\n" + QuadGrid();
  t += "mesh dimension 3 elemtype linear nnode 2\ncoordinates\nend coordinates\nelements\n";
  for (int i = 0; i < 4; ++i) {
    t += std::to_string(17 + i) + " " + std::to_string(11 + i) + " " + std::to_string(12 + i) + " 2\n";
    t += std::to_string(21 + i) + " " + std::to_string(3 + 5 * i) + " " + std::to_string(8 + 5 * i) + " 2\n";
  }
  t += "end elements\nmaterials\n1 E=3e10 nu=0.2 t=0.15 Weight=25000\n"
       "2 E=2e11 Iy=2e-5 Iz=1e-5 G=8e10 J=1e-6 A=4e-3 Weight=78500\nend\n"
       "constraints\n1 111000 0 0 0 0 0 0\n5 011000 0 0 0 0 0 0\n21 001000 0 0 0 0 0 0\n25 101000 0 0 0 0 0 0\nend\n"
       "GravityDirection 0 0 -1\nstatic_load\nself_weight_loads\n";
  for (int e = 1; e <= 24; ++e)
    t += std::to_string(e) + "\n";
  t += "end\nend\nstatic_load\nglobal_pressure_loads\n6 0 0 -2000\n7 0 0 -2000\n17 0 0 -500\nend\nend\n"
       "nodal_point_loads\n13 0 0 -10000 0 0 0\nend\n";
  return t;
}

TEST(ShellAnalysis, PlateWithBeamsBalancesAndTheSolversAgree)
{
  std::vector<std::array<double, 6>> centre;
  for (const char* solver :
       {"Solver SkyLine", "Solver Sparse 1e-12 1e-9 20000", "Solver SparseKelt 1e-12 1e-9 20000"}) {
    const auto p = ReadModel(PlateWithBeams(solver));
    Analysis a(*p);
    Solve(*p, a, "platebeams");
    centre.push_back(Values(*p, a, 13));
    // Against the element loads, each as its resultant at its centroid:
    // self weight of plate and beams, two pressures and a beam load.
    const struct {
      double x, y, fx, fz;
    } loads[] = {{1.0, 1.0, 0.0, -(25000 * 0.15 * 4.0 + 78500 * 4e-3 * 4.0)},
                 {0.75, 0.75, 0.0, -2000 * 0.25},
                 {1.25, 0.75, 0.0, -2000 * 0.25},
                 {0.25, 1.0, 0.0, -500 * 0.5}};
    std::array<double, 6> s = Unbalance(*p);
    for (const auto& l : loads) {
      s[0] += l.fx;
      s[2] += l.fz;
      s[3] += l.y * l.fz;
      s[4] -= l.x * l.fz;
      s[5] -= l.y * l.fx;
    }
    for (int i = 0; i < 6; ++i)
      EXPECT_NEAR(s[i], 0.0, 1e-6) << solver << " " << i;
  }
  ASSERT_GT(std::fabs(centre[0][2]), 0.0);
  for (std::size_t k = 1; k < centre.size(); ++k)
    for (int i = 0; i < 6; ++i)
      EXPECT_NEAR(centre[k][i], centre[0][i], 1e-6 * std::fabs(centre[0][2])) << k << " " << i;
}

// A square plate of 4 x 4 quadrilaterals held at its corners under a
// uniform pressure; with a hinge, the two elements right of the centre node
// 13 (7 and 11) turn freely about y there.
std::string CornerHeldPlate(const std::string& problem, bool hinge)
{
  std::string t = "problem type " + problem + "\n" + QuadGrid();
  t += "materials\n1 E=3e10 nu=0.2 t=0.15\nend\n"
       "constraints\n1 111000 0 0 0 0 0 0\n5 011000 0 0 0 0 0 0\n21 001000 0 0 0 0 0 0\n25 101000 0 0 0 0 0 0\nend\n"
       "static_load\nglobal_pressure_loads\n";
  for (int e = 1; e <= 16; ++e)
    t += std::to_string(e) + " 0 0 -1000\n";
  t += "end\nend\n";
  if (hinge)
    t += "rotules\n13 000010 name=H\nend\nelem_rotules\n7 name=H\n11 name=H\nend\n";
  return t;
}

// A hinge in a plates problem gives its node equations for all six degrees
// of freedom, three more than the plates problem has. Every face element
// carries membrane and drilling stiffness in every problem type, so the
// extra translations and the drilling rotation are stiffened and the model
// solves: the plates run equals the 3d run across the plane, the extra
// degrees stay at rest, and the hinge lets the centre go down further.
TEST(ShellAnalysis, HingedNodeOfAPlatesProblemSolvesAsIn3d)
{
  std::vector<std::vector<std::array<double, 6>>> runs;
  std::vector<int32_t> equations;
  for (const char* problem : {"plates", "3d"}) {
    for (bool hinge : {true, false}) {
      const auto p = ReadModel(CornerHeldPlate(problem, hinge));
      Analysis a(*p);
      Solve(*p, a, std::string("hingedplate_") + problem);
      equations.push_back(p->NumEquations);
      runs.emplace_back();
      for (int32_t node = 1; node <= 25; ++node)
        runs.back().push_back(Values(*p, a, node));
      // With the pressure's resultant, 4000 down at (1, 1).
      std::array<double, 6> s = Unbalance(*p);
      s[2] -= 4000, s[3] -= 4000, s[4] += 4000;
      for (double v : s)
        EXPECT_NEAR(v, 0.0, 1e-6) << problem;
    }
  }
  // Node 13: x, y and the drilling rotation, and the run of the freed
  // rotation of elements 7 and 11.
  EXPECT_EQ(equations[0], equations[1] + 4);
  const double w = std::fabs(runs[0][12][2]);
  ASSERT_GT(w, 0.0);
  EXPECT_GT(w, 1.001 * std::fabs(runs[1][12][2]));
  for (int32_t node = 1; node <= 25; ++node) {
    for (int i : {2, 3, 4})
      EXPECT_NEAR(runs[0][node - 1][i], runs[2][node - 1][i], 1e-9 * w) << node << " " << i;
    for (int i : {0, 1, 5})
      EXPECT_NEAR(runs[0][node - 1][i], 0.0, 1e-9 * w) << node << " " << i;
  }
}

// A grid of quadratic quadrilaterals, 8- or 9-noded, on 2 rows x 2 cols
// points a cell: the node number of every grid point (the 8-noded mesh
// lacks the cell middles) and the mesh block. point(i, j) places grid
// point (i, j); closed: the last row of points is the first (a tube).
struct QuadraticGrid {
  std::map<std::pair<int, int>, int32_t> number;
  std::string text;
};

template <class Place>
QuadraticGrid Quadratic(int nnode, int rows, int cols, Place point, bool closed = false)
{
  QuadraticGrid g;
  g.text = "mesh dimension 3 elemtype quadrilateral nnode " + std::to_string(nnode) + "\ncoordinates\n";
  for (int i = 0; i <= 2 * rows; ++i)
    for (int j = 0; j <= 2 * cols; ++j) {
      if (nnode == 8 && i % 2 == 1 && j % 2 == 1)
        continue;
      if (closed && i == 2 * rows) {
        g.number[{i, j}] = g.number.at({0, j});
        continue;
      }
      const int32_t k = static_cast<int32_t>(g.number.size()) + 1;
      g.number[{i, j}] = k;
      const std::array<double, 3> x = point(i, j);
      char line[128];
      std::snprintf(line, sizeof line, "%d %.17g %.17g %.17g\n", k, x[0], x[1], x[2]);
      g.text += line;
    }
  g.text += "end coordinates\nelements\n";
  int32_t e = 0;
  const int order[9][2] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 0}, {2, 1}, {1, 2}, {0, 1}, {1, 1}};
  for (int i = 0; i < 2 * rows; i += 2)
    for (int j = 0; j < 2 * cols; j += 2) {
      g.text += std::to_string(++e);
      for (int k = 0; k < nnode; ++k)
        g.text += " " + std::to_string(g.number.at({i + order[k][0], j + order[k][1]}));
      g.text += " 1\n";
    }
  g.text += "end elements\n";
  return g;
}

// The largest entry of a's over the largest of b's difference: a and b of
// equal length.
double RelativeDifference(const std::vector<double>& a, const std::vector<double>& b)
{
  double largest = 0.0, difference = 0.0;
  for (std::size_t k = 0; k < a.size(); ++k) {
    largest = std::max(largest, std::fabs(b[k]));
    difference = std::max(difference, std::fabs(a[k] - b[k]));
  }
  return difference / largest;
}

// The displacements at the grid points both meshes share, and the moments
// and shear forces at every point of every element, of a square plate
// (a = 2, E 2.1e11, nu 0.3) of n x n 8- or 9-noded elements with hard
// simple supports under a uniform pressure or its own weight.
struct PlateAnswers {
  std::vector<double> displacements, moments, shears;
};

PlateAnswers QuadraticPlate(int nnode, int n, double t, bool weight)
{
  const double h = 2.0 / (2 * n);
  const QuadraticGrid g = Quadratic(nnode, n, n, [&](int i, int j) { return std::array<double, 3>{i * h, j * h, 0}; });
  std::string text = "problem type Plates\nGravityDirection 0 0 -1\n" + g.text +
                     "materials\n1 E=2.1e11 nu=0.3 t=" + std::to_string(t) + " Weight=78500\nend\nconstraints\n";
  for (const auto& [ij, k] : g.number) {
    const bool x = ij.first == 0 || ij.first == 2 * n, y = ij.second == 0 || ij.second == 2 * n;
    if (x || y)
      text += std::to_string(k) + " 001" + (x ? "1" : "0") + (y ? "1" : "0") + "0 0 0 0 0 0 0\n";
  }
  text += std::string("end\nstatic_load\n") + (weight ? "self_weight_loads\n" : "global_pressure_loads\n");
  for (int e = 1; e <= n * n; ++e)
    text += std::to_string(e) + (weight ? "\n" : " 0 0 -1000\n");
  text += "end\nend\n";
  const auto p = ReadModel(text);
  Analysis a(*p);
  Solve(*p, a, "plate" + std::to_string(nnode));
  PlateAnswers answers;
  for (int i = 0; i <= 2 * n; ++i)
    for (int j = 0; j <= 2 * n; ++j)
      if (i % 2 == 0 || j % 2 == 0)
        for (double v : Values(*p, a, g.number.at({i, j})))
          answers.displacements.push_back(v);
  const ReaVec& s = a.GiveElementStrengths(1, 0);
  // Per point: Nx, Ny, Nxy, Mx, My, Mxy, Qx, Qy.
  for (int32_t k = 0; k < s.Length(); ++k) {
    if (k % 8 >= 6)
      answers.shears.push_back(s[k]);
    else if (k % 8 >= 3)
      answers.moments.push_back(s[k]);
  }
  return answers;
}

// The 8-noded element is the 9-noded one with its centre condensed: under a
// uniform pressure and under its own weight, both thick and thin, the two
// meshes give the same displacements, moments and shear forces to
// round-off.
TEST(ShellAnalysis, EightNodedPlateAnswersAsTheNineNoded)
{
  for (const bool weight : {false, true})
    for (const double t : {0.2, 0.002})
      for (const int n : {2, 4, 8}) {
        const PlateAnswers q8 = QuadraticPlate(8, n, t, weight);
        const PlateAnswers q9 = QuadraticPlate(9, n, t, weight);
        const std::string what = (weight ? "weight t=" : "pressure t=") + std::to_string(t) + " n=" + std::to_string(n);
        ASSERT_EQ(q8.displacements.size(), q9.displacements.size()) << what;
        EXPECT_LT(RelativeDifference(q8.displacements, q9.displacements), 1e-7) << what;
        EXPECT_LT(RelativeDifference(q8.moments, q9.moments), 1e-7) << what;
        EXPECT_LT(RelativeDifference(q8.shears, q9.shears), 1e-7) << what;
      }
}

// A closed cylinder (R 1, L 2, t 0.01, E 1e6, nu 0.3) under an internal
// pressure p = 1 with free ends, 16 x 8 elements: the membrane solution
// w = p R^2 / (E t) everywhere and no bending; the moments against
// M0 = p R t / (2 sqrt(3 (1 - nu^2))), the moment at a clamped edge.
// Held only against rigid motion: the middle ring along the axis, the
// points at 0 and 90 degrees of it across. (The direct factors find this
// thin closed shell's last pivot too small; the conjugate gradients solve
// it.)
TEST(ShellAnalysis, PressurisedCylinderStretchesWithoutBending)
{
  const double R = 1.0, L = 2.0, t = 0.01, E = 1e6, nu = 0.3, pressure = 1.0;
  const int around = 16, along = 8;
  for (const int nnode : {8, 9}) {
    const auto point = [&](int i, int j) {
      const double angle = 2 * M_PI * i / (2 * around);
      return std::array<double, 3>{R * std::cos(angle), R * std::sin(angle), L * j / (2 * along)};
    };
    const QuadraticGrid g = Quadratic(nnode, around, along, point, true);
    std::string text = "problem type 3d\nSolver SparseKelt 1e-12 1e-9 20000\n" + g.text +
                       "materials\n1 E=1e6 nu=0.3 t=0.01\nend\nconstraints\n";
    for (int i = 0; i < 2 * around; ++i) {
      std::string flags = "001000";
      if (i == 0)
        flags[1] = '1';
      if (4 * i == 2 * around)
        flags[0] = '1';
      text += std::to_string(g.number.at({i, along})) + " " + flags + " 0 0 0 0 0 0\n";
    }
    text += "end\nstatic_load\nlocal_pressure_loads\n";
    for (int e = 1; e <= around * along; ++e)
      text += std::to_string(e) + " 0 0 1\n";
    text += "end\nend\n";
    const auto p = ReadModel(text);
    Analysis a(*p);
    Solve(*p, a, "cylinder" + std::to_string(nnode));
    const double w0 = pressure * R * R / (E * t);
    double low = 1e30, high = -1e30;
    for (const auto& [ij, k] : g.number) {
      const std::array<double, 3> x = point(ij.first, ij.second);
      const std::array<double, 6> u = Values(*p, a, k);
      const double w = (u[0] * x[0] + u[1] * x[1]) / R;
      low = std::min(low, w / w0);
      high = std::max(high, w / w0);
    }
    EXPECT_NEAR(low, 1.0, 0.025) << nnode;
    EXPECT_NEAR(high, 1.0, 0.025) << nnode;
    EXPECT_LT(high - low, 0.01) << nnode;
    const double M0 = pressure * R * t / (2 * std::sqrt(3 * (1 - nu * nu)));
    const ReaVec& s = a.GiveElementStrengths(1, 0);
    double moment = 0.0;
    for (int32_t k = 0; k < s.Length(); ++k)
      if (k % 8 >= 3 && k % 8 < 6)
        moment = std::max(moment, std::fabs(s[k]));
    EXPECT_LT(moment, 0.01 * M0) << nnode;
  }
}

}  // namespace
}  // namespace strakon
