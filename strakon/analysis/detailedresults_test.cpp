#include "strakon/analysis/detailedresults.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "strakon/base/fatal_testing.h"
#include "strakon/elements/gauss.h"
#include "strakon/elements/shape.h"
#include "strakon/model/detailedresults.h"
#include "strakon/model/elem.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"

namespace strakon {
namespace {

namespace fs = std::filesystem;

// An element whose nodes are numbered 1..n; node k sits at natural point k.
struct TestElem {
  std::vector<std::unique_ptr<Node>> nodes;
  std::unique_ptr<Elem> elem;

  TestElem(int n, int32_t first = 1)
  {
    elem = std::make_unique<Elem>(nullptr, n);
    for (int k = 0; k < n; ++k) {
      nodes.push_back(std::make_unique<Node>(3));
      nodes.back()->Number = first + k;
      elem->Nodes[k] = nodes.back().get();
    }
  }
  ~TestElem()
  {
    for (Node*& n : elem->Nodes)
      n = nullptr;
  }
};

// The writer on a scratch file, requesting the given nodes.
struct Writer {
  fs::path path;
  DetailedResultsNodes nodes;
  std::unique_ptr<OutputDetailedResults> out;

  explicit Writer(const std::string& block)
  {
    path = fs::temp_directory_path() / ("detailed_" + std::to_string(::getpid()) + ".xml");
    std::istringstream is(block);
    nodes.Read(is);
    out = std::make_unique<OutputDetailedResults>(nodes);
    out->Open(path.string());
  }
  std::string Close()
  {
    out->Close(0.5, 42);
    std::ifstream is(path, std::ios::binary);
    std::stringstream text;
    text << is.rdbuf();
    fs::remove(path);
    return text.str();
  }
};

// The first value of the node line of a node in the text, or nan.
double NodeValue(const std::string& text, int32_t id)
{
  const std::string key = "<node id=\"" + std::to_string(id) + "\"";
  const std::size_t at = text.find(key);
  if (at == std::string::npos)
    return std::nan("");
  return std::stod(text.substr(text.find('>', at) + 1));
}

double Field(const double p[3])
{
  return 1.0 + 2.0 * p[0] + 3.0 * p[1] + 4.0 * p[2];
}

struct Layout {
  const char* set;
  int family;
  int points;
  bool interior;
  int nodes;
};

// Natural coordinates of the corners of each family.
std::array<double, 3> Corner(int family, int k)
{
  static constexpr double tri[3][2] = {{0, 0}, {1, 0}, {0, 1}};
  static constexpr double tet[4][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  switch (family) {
    case Triangle:
      return {tri[k][0], tri[k][1], 0.0};
    case Quadrilateral:
      return {QuadNodePositions[k][0], QuadNodePositions[k][1], 0.0};
    case Tetrahedra:
      return {tet[k][0], tet[k][1], tet[k][2]};
    default:
      return {HexaNodePositions[k][0], HexaNodePositions[k][1], HexaNodePositions[k][2]};
  }
}

// A linear field given at the Gauss points of each layout comes back
// exactly at every corner, which the set's element type and points choose.
TEST(DetailedResults, LinearFieldAtEveryCorner)
{
  const Layout layouts[] = {{"Triangles", Triangle, 3, false, 3},           {"TrianglesB", Triangle, 3, true, 6},
                            {"Quadrilaterals", Quadrilateral, 4, false, 4}, {"Quad9", Quadrilateral, 9, false, 9},
                            {"Tetras", Tetrahedra, 4, false, 10},           {"Hexas", Hexahedra, 8, false, 8},
                            {"Hexas27", Hexahedra, 27, false, 27}};
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.set);
    const int corners = l.family == Triangle ? 3 : (l.family == Hexahedra ? 8 : 4);
    std::string block;
    for (int k = 1; k <= corners; ++k)
      block += std::to_string(k) + " c" + std::to_string(k) + "\n";
    Writer w(block + "end\n");
    w.out->EnterGaussName(l.set, l.points, 0, l.family, l.interior);
    w.out->BeginResult("S", "Pa", "case", 1, 2, "S", 1.0, l.set);
    TestElem e(l.nodes);
    static constexpr double interior[3][2] = {{0.2, 0.2}, {0.6, 0.2}, {0.2, 0.6}};
    for (int g = 1; g <= l.points; ++g) {
      double p[3] = {};
      if (l.interior) {
        p[0] = interior[g - 1][0];
        p[1] = interior[g - 1][1];
      } else {
        GiveGaussPoint(l.family, l.points, g, p[0], p[1], p[2]);
      }
      const double v = Field(p);
      w.out->ElemResult(*e.elem, 1, &v);
    }
    w.out->EndResult();
    const std::string text = w.Close();
    for (int k = 0; k < corners; ++k) {
      const std::array<double, 3> c = Corner(l.family, k);
      EXPECT_NEAR(NodeValue(text, k + 1), Field(c.data()), 1e-5) << "corner " << k + 1;
    }
  }
}

// A joint of two beams on a set with its end nodes included gets the mean
// of the last point of the first beam and the first point of the second;
// a requested node that no element touches has no line.
TEST(DetailedResults, BeamJointMeanAndUntouchedNode)
{
  Writer w("2 joint\n7 far\nend\n");
  w.out->EnterGaussName("Beams", 3, 1, Linear, false);
  w.out->BeginResult("N", "N", "case", 1, 2, nullptr, 1.0, "Beams");
  TestElem a(2, 1), b(2, 2);
  for (const double v : {10.0, 11.0, 12.0})
    w.out->ElemResult(*a.elem, 1, &v);
  for (const double v : {20.0, 21.0, 22.0})
    w.out->ElemResult(*b.elem, 1, &v);
  w.out->EndResult();
  const std::string text = w.Close();
  EXPECT_DOUBLE_EQ(NodeValue(text, 2), 16.0);
  EXPECT_EQ(text.find("id=\"7\""), std::string::npos);
  EXPECT_NE(text.find("<totaltime>0.5</totaltime><totalnumnodes>42</totalnumnodes>\n</strakon_results>\n"),
            std::string::npos);
}

// A set registered again at every call counts once; an eleventh distinct
// set is refused.
TEST(DetailedResults, SetsRegisteredOnce)
{
  Writer w("1 a\nend\n");
  for (int call = 0; call < 12; ++call)
    w.out->EnterGaussName("Hexas", 8, 0, Hexahedra, false);
  for (int k = 2; k <= 10; ++k)
    w.out->EnterGaussName("set" + std::to_string(k), 1, 0, Hexahedra, false);
  EXPECT_FATAL(w.out->EnterGaussName("set11", 1, 0, Hexahedra, false), 2,
               FatalOutput("error in OutputDetailedResults::EnterGaussName\n"));
  w.Close();
}

TEST(DetailedResults, BlockReading)
{
  std::istringstream is("# nodes\n12 tip rest of line\n  3 base\n\n7\nEND of block\n");
  DetailedResultsNodes nodes;
  nodes.Read(is);
  std::istringstream second("4 other\nend\n");
  nodes.Read(second);
  EXPECT_EQ(nodes.Ids, (std::vector<int32_t>{12, 3, 7, 4}));
  EXPECT_EQ(nodes.Names, (std::vector<std::string>{"tip", "base", "", "other"}));
  std::istringstream unended("1 a\n");
  EXPECT_FATAL(nodes.Read(unended), 2, FatalOutput("can't find word ***end*** in input file\n"));
}

}  // namespace
}  // namespace strakon
