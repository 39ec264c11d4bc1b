// Background-mesh sizes: the size formula, the fill-in and the node-count
// control by hand, and the file of a small square.
#include "fluvane/domain/model/refinemesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <tuple>

#include "fluvane/domain/model/bodydomain_testing.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/functions/runstate.h"
#include "ground/base/error_testing.h"
#include "ground/base/reavec.h"

namespace fluvane {
namespace {

TEST(BackgroundMesh, SizeFromTheIndicator)
{
  // xi = 1 gives m eps^(-1/2); xi = (1/2)^(c+1) doubles it; xi = 0 gives 0.
  for (int c : {2, 3}) {
    EXPECT_DOUBLE_EQ(DesiredSize(0.3, 4.0, 1.0, c), 0.15);
    EXPECT_DOUBLE_EQ(DesiredSize(0.3, 4.0, std::pow(0.5, c + 1), c), 0.3);
    EXPECT_EQ(DesiredSize(0.3, 4.0, 0.0, c), 0.0);
  }
}

TEST(BackgroundMesh, NodeCountControlAddsToItsStart)
{
  // N = 10, V = 10, s = 1: the first pass adds 100 to A = T = 40, 140 div 40
  // = 3; the next adds the integer parts of 10 / 3 to 140.
  ReaVec volume(10, 10.0), s(10, 1.0);
  std::int64_t a = 40;
  ASSERT_TRUE(NodeCountPass(volume, 40, a, s));
  EXPECT_EQ(a, 140);
  for (double size : s)
    EXPECT_DOUBLE_EQ(size, std::sqrt(3.0));
  ASSERT_TRUE(NodeCountPass(volume, 40, a, s));
  EXPECT_EQ(a, 170);
  // Below the target, or below 2, the control stops.
  std::int64_t low = 0;
  EXPECT_FALSE(NodeCountPass(ReaVec(10, 0.0), 40, low, s));
  std::int64_t one = 1;
  EXPECT_FALSE(NodeCountPass(ReaVec(10, 0.0), 1, one, s));
}

// A 2D square of n x n cells, each cut into two triangles.
std::string SquareNodes(int n)
{
  std::ostringstream out;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      out << 1 + i + (n + 1) * j << ' ' << double(i) / n << ' ' << double(j) / n << " 0\n";
  return out.str();
}

std::string SquareTriangles(int n)
{
  std::ostringstream out;
  int e = 0;
  const auto id = [n](int i, int j) { return 1 + i + (n + 1) * j; };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      out << ++e << ' ' << id(i, j) << ' ' << id(i + 1, j) << ' ' << id(i + 1, j + 1) << '\n';
      out << ++e << ' ' << id(i, j) << ' ' << id(i + 1, j + 1) << ' ' << id(i, j + 1) << '\n';
    }
  return out.str();
}

struct Square {
  explicit Square(int n) : d(SquareNodes(n), test::FluidBlock(1, "Triangle", 3, SquareTriangles(n)), {1, 2}, 2) {}
  test::BodyDomain d;
};

TEST(BackgroundMesh, NeighbourMeanOverTheFullPattern)
{
  Square square(1);  // triangles 1 2 4 and 1 4 3: node 2 shares elements with 1 and 4 only
  FluidDomain& f = *square.d;
  ReaVec s(4, 0.0);
  s[1] = 1.0;
  s[2] = 100.0;
  s[3] = 3.0;
  s[4] = 5.0;
  double sum = 0.0, weights = 0.0;
  // Stored upper triangle: (1, 2) and (2, 4) in 1-based numbers.
  for (auto [row, column, j] : {std::tuple{0, 1, 1}, std::tuple{1, 3, 4}}) {
    sum += *(*f.MassMatrix)(row, column) * s[std::uint32_t(j)];
    weights += *(*f.MassMatrix)(row, column);
  }
  EXPECT_GT(weights, 0.0);
  EXPECT_DOUBLE_EQ(SymmetricNeighbourMean(*f.MassMatrix, 2, s), sum / weights);
}

TEST(BackgroundMesh, FillInTakesNeighbourMeansAndStopsWhenNothingChanges)
{
  Square square(2);
  FluidDomain& f = *square.d;
  ReaVec xi(9, 1.0), s(9, 2.0);
  xi[5] = 0.0;
  s[5] = 0.0;
  EXPECT_TRUE(FillInSizes(*f.MassMatrix, xi, s));
  EXPECT_DOUBLE_EQ(s[5], 2.0);
  // Every indicator 0: the sizes stay 0, the fill-in gives up.
  ReaVec none(9, 0.0), zero(9, 0.0);
  EXPECT_FALSE(FillInSizes(*f.MassMatrix, none, zero));
  EXPECT_EQ(zero.Max(), 0.0);
}

// The square after a step of a shear flow u = (y^2, 0) with p = x from rest.
struct ShearStep : Square {
  ShearStep() : Square(4)
  {
    FluidDomain& f = *d;
    for (int k = 1; k <= f.NodeCount; ++k) {
      const auto i = std::uint32_t(k);
      const double x = *f.GiveNodeX(k, 1), y = *f.GiveNodeY(k, 1);
      f.Vx[i] = y * y;
      f.Vy[i] = 0.0;
      f.Vx_[i] = f.Vy_[i] = 0.0;
      f.Pr[i] = x;
      f.Dn[i] = 1.0;
      f.Vs[i] = 0.01;
    }
    f.Dt = 0.1;
  }
  // The file for a background-mesh type.
  std::string File(int type, int assembling = 1)
  {
    d.run.backgroundMeshType = type;
    d.run.assemblingType = assembling;
    std::ostringstream out;
    d->CalcBackgroundMesh(out);
    return out.str();
  }
};

// Positive sizes of the nodes 1..n between "DesiredSize Nodes" and "End
// DesiredSize", after the fluid mesh.
void ExpectSizes(const std::string& file, int n)
{
  std::istringstream in(file);
  std::string line;
  std::getline(in, line);
  EXPECT_EQ(line, "BackgroundMesh V 1.0");
  std::getline(in, line);
  EXPECT_EQ(line, "MESH    dimension = 3 ElemType Triangle  Nnode = 3");
  while (std::getline(in, line) && line != "DesiredSize Nodes")
    continue;
  for (int i = 1; i <= n; ++i) {
    ASSERT_TRUE(std::getline(in, line));
    std::istringstream fields(line);
    int number = 0;
    char tab = 0;
    double size = 0.0;
    fields >> number >> std::noskipws >> tab >> std::skipws >> size;
    EXPECT_EQ(number, i);
    EXPECT_EQ(tab, '\t');
    EXPECT_GT(size, 0.0) << line;
  }
  std::getline(in, line);
  EXPECT_EQ(line, "End DesiredSize");
  std::getline(in, line);
  EXPECT_TRUE(line.starts_with("aumentan:")) << line;
  EXPECT_NE(file.find("\n dimesi\xF3n del problema:TwoD\n E divido por Uv+Up = 0.00000e+00\n epsilonG ="),
            std::string::npos);
  EXPECT_TRUE(file.ends_with("\n error buscado   5.00000e-02"));
}

TEST(BackgroundMesh, ResidualFileOfASquare)
{
  ShearStep step;
  const std::string file = step.File(5);
  ExpectSizes(file, 25);
  EXPECT_NE(file.find("nodos aprox: "), std::string::npos);
}

TEST(BackgroundMesh, EveryIndicatorZeroEndsTheFillInWithOneWarning)
{
  ShearStep step;
  for (int k = 1; k <= step.d->NodeCount; ++k)
    step.d->FixedPr.Set(k);
  const std::string log = test::ScratchName("refine");
  ErrorInit(log.c_str());
  const std::string file = step.File(5);
  ErrorInit(nullptr);
  ExpectSizes(file, 25);
  EXPECT_EQ(test::ReadText(log + ".war"),
            " -->\tCalculating Background Mesh\n"
            "\t***       WARNING!       ***\n -->\tBackground mesh: no size found for nodes without error "
            "indicator\n");
}

TEST(BackgroundMesh, NoneAndElementalWriteNothingDistanceIsRefused)
{
  ShearStep step;
  EXPECT_EQ(step.File(0), "");
  EXPECT_EQ(step.File(5, 2), "");
  EXPECT_FATAL(step.File(1), 1, test::FatalReport("Background mesh type Distance background mesh not implemented"));
  EXPECT_FATAL(step.File(2), 1, test::FatalReport("Background mesh type Velocity background mesh not implemented"));
}

}  // namespace
}  // namespace fluvane
