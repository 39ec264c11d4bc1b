/*
 * Checks the integration along a section line from input text to result text, and the tensor
 * rotation by itself. Plate writes the mesh, the cut and the Gauss values as input, Integrate runs
 * them through a scratch file and returns what was written, and Value reads the first number after
 * a quoted row name. The expected numbers follow by hand from the cut, which runs along y with
 * length 1.
 */
#include "strakon/concrete/integration/integration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include "strakon/concrete/report/report_testing.h"

namespace strakon {
namespace {

// Two flat triangles on (0,0)-(2,1): elements 1 2 3 and 1 3 4, cut from
// (1,0,0) to (1,1,0); the membrane force Nxx at the mid-side Gauss points.
std::string Plate(double (*nxx)(double x, double y), const std::string& p1 = "1,0,0")
{
  const double xy[4][2] = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
  const int elements[2][3] = {{1, 2, 3}, {1, 3, 4}};
  std::ostringstream s;
  s << "node 1 0 0 0\nnode 2 2 0 0\nnode 3 2 1 0\nnode 4 0 1 0\n";
  s << "PointInElement 1 " << p1 << "\nPointInElement 2 1,1,0\n";
  for (int e = 0; e < 2; ++e) {
    s << "element " << e + 1 << " " << elements[e][0] << " " << elements[e][1] << " " << elements[e][2] << "\n";
    s << "Local Axes 0 0 0\nAxial Force";
    for (int g = 0; g < 3; ++g) {
      // Gauss point g lies midway between node g and the next one, the third wrapping round to the
      // first. Element 2 (nodes 1 3 4) has them at (1, 0.5), (1, 1) and (0, 0.5).
      const double* a = xy[elements[e][g] - 1];
      const double* b = xy[elements[e][(g + 1) % 3] - 1];
      s << " GP " << g + 1 << " " << nxx((a[0] + b[0]) / 2, (a[1] + b[1]) / 2) << " 0 0 0";
    }
    s << "\n";
  }
  return s.str();
}

std::string Integrate(const std::string& input)
{
  ScratchDir dir;
  std::istringstream is(input);
  ResultStream out(std::fopen((dir / "out.res").c_str(), "w"));
  RunIntegration(is, out.get());
  // Closing the stream writes out its buffer; read before that, the file could lack its last rows.
  out.reset();
  return ReadText(dir / "out.res");
}

double Value(const std::string& out, const std::string& name)
{
  const std::size_t at = out.find("\"" + name + "\" ");
  EXPECT_NE(at, std::string::npos) << name;
  // The 3 stands for the two quotes and the blank around the name.
  return std::stod(out.substr(at + name.size() + 3));
}

TEST(Integration, UniformAndLinearMembraneForce)
{
  const std::string uniform = Integrate(Plate([](double, double) { return 5000.0; }));
  EXPECT_EQ(uniform.rfind("L 1\n", 0), 0u);
  EXPECT_NEAR(Value(uniform, "Int Axial force Nn'"), 5000.0, 1e-9);
  EXPECT_LT(std::fabs(Value(uniform, "Intz Axial force Nn'")), 1e-9 * 5000.0);
  EXPECT_NE(uniform.find("PointInElem1 1,0,0\nPointInElem2 1,1,0\n"), std::string::npos);
  std::istringstream lines(uniform);
  int rows = 0;
  for (std::string line; std::getline(lines, line);) {
    // Int and Intz rows have Int right behind the opening quote and are passed over, which leaves
    // the rows of values along the cut.
    if (line[0] == '"' && line.find("Int") != 1) {
      ++rows;
      std::istringstream values(line.substr(line.rfind('"') + 1));
      int n = 0;
      for (double v; values >> v;)
        ++n;
      // 41 stations make 40 steps of 0.025, the h of the end correction below.
      EXPECT_EQ(n, 41) << line;
    }
  }
  EXPECT_EQ(rows, 8);

  // Nxx = 1000 y: trapezoid exact for Int; Intz = 1000/12 plus the end
  // correction h^2/12 (f'(1) - f'(0)) of the quadratic 1000 y (y - 1/2).
  const std::string linear = Integrate(Plate([](double, double y) { return 1000.0 * y; }));
  EXPECT_NEAR(Value(linear, "Int Axial force Nn'"), 500.0, 1e-9);
  // 83.3333 + 0.1042 = 83.4375.
  EXPECT_NEAR(Value(linear, "Intz Axial force Nn'"), 1000.0 / 12 + 0.025 * 0.025 / 12 * 2000.0, 1e-9);
}

TEST(Integration, PointMovedOntoTheNearestElement)
{
  // A perpendicular drop would give x = 1. The area coordinates in element 1 are 0.5, 0.52 and
  // -0.02; with the last set to zero and the second kept, x = 2 * 0.52 = 1.04.
  const std::string out = Integrate(Plate([](double, double) { return 1.0; }, "1,-0.02,0"));
  EXPECT_NE(out.find("PointInElem1 1.04,0,0\n"), std::string::npos) << out;
}

TEST(Integration, ShearRotatedAsAVector)
{
  // The section direction is y (alpha = pi/2): Qt' = Qy, Qn' = -Qx.
  std::string input = Plate([](double, double) { return 0.0; });
  // Stepping over the 11 characters of the match keeps the search from finding the same element
  // again.
  for (std::size_t at = 0; (at = input.find("Axial Force", at)) != std::string::npos; at += 11)
    input.insert(input.find('\n', at) + 1, "Shear GP 1 3 4 9 9 GP 2 3 4 9 9 GP 3 3 4 9 9\n");
  const std::string out = Integrate(input);
  EXPECT_NE(out.find("\"Shear Qt'\" 4 4 "), std::string::npos) << out;
  EXPECT_NE(out.find("\"Shear Qn'\" -3 -3 "), std::string::npos) << out;
  EXPECT_NEAR(Value(out, "Int Shear Qn'"), -3.0, 1e-12);
}

TEST(Integration, RotationsKeepTheInvariants)
{
  for (double alpha : {0.3, 1.0, 2.5, 4.0}) {
    double t[3] = {3.0, -1.0, 2.0};
    RotateTensor2D(alpha, t);
    // The trace 3 - 1 = 2 and the determinant -3 - 4 = -7 hold for every angle.
    EXPECT_NEAR(t[0] + t[1], 2.0, 1e-12);
    EXPECT_NEAR(t[0] * t[1] - t[2] * t[2], -3.0 - 4.0, 1e-12);
  }
  double t[3] = {3.0, -1.0, 2.0};
  RotateTensor2D(M_PI / 2, t);  // t' along y: Nt' = yy, Nn' = xx, Ntn' = -xy
  EXPECT_NEAR(t[0], -1.0, 1e-12);
  EXPECT_NEAR(t[1], 3.0, 1e-12);
  EXPECT_NEAR(t[2], -2.0, 1e-12);
}

}  // namespace
}  // namespace strakon
