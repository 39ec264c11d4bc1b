// strakon's detailed results XML and text listing, run as a process on the
// cantilever example (P = 3000 N at the tip of L = 2 m): the requested
// nodes' values against the Vistrel text results, the file checked by a
// standard XML parser, the listing's end forces against hand values.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/strakonrun.h"

namespace {

using namespace strakonrun;

constexpr char Python[] = "/usr/bin/python3";

int Count(const std::string& text, const std::string& what)
{
  int n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1))
    ++n;
  return n;
}

// The values of a node's line in the first result block of that name.
std::vector<double> NodeValues(const std::string& xml, const std::string& result, int node)
{
  const std::size_t block = xml.find("name=\"" + result + "\"");
  if (block == std::string::npos)
    return {};
  const std::size_t end = xml.find("</result>", block);
  const std::size_t at = xml.find("<node id=\"" + std::to_string(node) + "\"", block);
  if (at == std::string::npos || at > end)
    return {};
  std::istringstream is(xml.substr(xml.find('>', at) + 1));
  std::vector<double> v;
  for (double x; is >> x;)
    v.push_back(x);
  return v;
}

constexpr char Requested[] =
    "detailed_results\n# the tip and the support\n11 tip\n1 a&b<c\"d\nend\ndetailed_results\n6 middle\nend\n";

TEST(StrakonDetailed, RequestedNodesOfTheCantilever)
{
  const fs::path dir = ScratchDir("strakon_detailed", "cantilever");
  CopyExample("cantilever", dir, "model.dat", {{"end coordinates", "end coordinates"}});
  WriteText(dir / "model.dat", ReadText(dir / "model.dat") + Requested);
  ASSERT_EQ(RunStrakon(dir, "-e model.err model.dat"), 0) << ReadText(dir / "model.err");
  const std::string xml = ReadText(dir / "model.detailed.xml");
  EXPECT_EQ(xml.rfind("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!DOCTYPE strakon_results>\n"
                      "<strakon_results>\n",
                      0),
            0u);
  EXPECT_NE(xml.find("<totalnumnodes>11</totalnumnodes>\n</strakon_results>\n"), std::string::npos);

  // One <result> per block of the results file, and the tip's displacement
  // as printed there.
  const std::vector<Block> blocks = ReadTextResults(dir / "model.moravel.res");
  EXPECT_EQ(Count(xml, "<result "), static_cast<int>(blocks.size()));
  for (const Block& b : blocks) {
    if (b.name.rfind("Displacements", 0) != 0)
      continue;
    for (const auto& [node, v] : b.rows) {
      if (node == 11) {
        EXPECT_EQ(NodeValues(xml, "Displacements", 11), std::vector<double>(v.begin(), v.begin() + 3));
      }
    }
  }
  EXPECT_NEAR(NodeValues(xml, "Displacements", 11).at(1), 0.004, 1e-9);
  // The second block's node is appended; at the support, the reaction.
  EXPECT_NEAR(NodeValues(xml, "Displacements", 6).at(1), 0.00125, 1e-9);
  EXPECT_NEAR(NodeValues(xml, "Reactions", 1).at(1), -3000.0, 1e-6);
  // The moment diagram on "Beams" at the support (the end point of the one
  // beam there) and at the joint of beams 5 and 6 (the mean of both ends).
  EXPECT_NEAR(NodeValues(xml, "Z&apos;_Momentus", 1).at(1), -6000.0, 1e-6);
  EXPECT_NEAR(NodeValues(xml, "Z&apos;_Momentus", 6).at(1), -3000.0, 1e-6);

  EXPECT_NE(xml.find("name=\"a&amp;b&lt;c&quot;d\""), std::string::npos);
  const std::string check = std::string(Python) + " -c 'import sys, xml.dom.minidom as m; m.parse(sys.argv[1])' '" +
                            (dir / "model.detailed.xml").string() + "'";
  EXPECT_EQ(std::system(check.c_str()), 0);
}

TEST(StrakonDetailed, NoBlockNoFile)
{
  const fs::path dir = ScratchDir("strakon_detailed", "none");
  CopyExample("cantilever", dir, "model.dat");
  WriteText(dir / "model.detailed.xml", "left by an earlier run");
  ASSERT_EQ(RunStrakon(dir, "model.dat"), 0);
  EXPECT_FALSE(fs::exists(dir / "model.detailed.xml"));
}

// The end-force lines of an element in a listing.
std::vector<std::vector<double>> EndForces(const std::string& listing, int elem)
{
  const std::string head = "Element " + std::to_string(elem) + " local strength.";
  const std::size_t at = listing.find(head);
  if (at == std::string::npos)
    return {};
  std::istringstream is(listing.substr(listing.find('\n', at) + 1));
  std::vector<std::vector<double>> ends(2);
  for (auto& end : ends) {
    std::string line;
    std::getline(is, line);
    std::istringstream row(line);
    for (double x; row >> x;)
      end.push_back(x);
  }
  return ends;
}

TEST(StrakonListing, CantileverWithoutCombinedCases)
{
  const fs::path dir = ScratchDir("strakon_listing", "cantilever");
  CopyExample("cantilever", dir, "model.dat");
  ASSERT_EQ(RunStrakon(dir, "model.dat listing.txt"), 0);
  const std::string listing = ReadText(dir / "listing.txt");
  EXPECT_EQ(listing.find("COMBINED LOAD CASE"), std::string::npos);
  EXPECT_EQ(listing.rfind("\n\nNODAL DISPLACEMENTS (x y z thetax thetay thetaz)\n1 0 0 0 0 0 0 G\n", 0), 0u);
  EXPECT_NE(listing.find("\n11 0 0.004 0 0 0 0.003 G\n"), std::string::npos);
  const std::vector<std::vector<double>> f = EndForces(listing, 1);
  EXPECT_EQ(f[0], (std::vector<double>{0, -3000, 0, 0, 0, -6000}));
  EXPECT_NE(listing.find("\n\nREACTIONS (Px Py Pz Mx My Mz)\n1 0 -3000 0 0 0 -6000\n"), std::string::npos);
}

// A beam fixed at both ends under q = 1000 N/m over L = 2 m: no node moves,
// so its stored end forces are zero; the listing adds the fixed-end forces
// q L / 2 and q L^2 / 12 of the span load. Two named cases frame their lines.
TEST(StrakonListing, FixedEndForcesOfSpanLoads)
{
  const fs::path dir = ScratchDir("strakon_listing", "fixed");
  WriteText(dir / "model.dat",
            "problem type: 3d\nanalysis_type Static\nmesh\nMESH dimension = 3 ElemType Linear Nnode = 2\n"
            "Coordinates\n1 0 0 0\n2 2 0 0\nend coordinates\nElements\n1 1 2 1\nend elements\n"
            "materials\n1 E=2e11 Iy=1e-5 Iz=1e-5 G=8e10 J=2e-5 A=5e-3\nend\n"
            "constraints\n1 111111 0 0 0 0 0 0\n2 111111 0 0 0 0 0 0\nend\n"
            "combined_load_cases\nactive\ncombined_load name=Full\n1.0, Q\nend\n"
            "combined_load name=Half\n0.5, Q\nend\nend\n"
            "static_load\nglobal_pressure_loads\n1 0 -1000 0 name=Q\nend\nend\n");
  ASSERT_EQ(RunStrakon(dir, "-e model.err model.dat listing.txt"), 0) << ReadText(dir / "model.err");
  const std::string listing = ReadText(dir / "listing.txt");
  EXPECT_EQ(listing.rfind("COMBINED LOAD CASE: Full\n", 0), 0u);
  EXPECT_NE(listing.find("END COMBINED LOAD CASE: Full\nCOMBINED LOAD CASE: Half\n"), std::string::npos);
  const std::vector<std::vector<double>> f = EndForces(listing, 1);
  ASSERT_EQ(f[0].size(), 6u);
  EXPECT_NEAR(std::fabs(f[0][1]), 1000.0, 1e-6);
  EXPECT_NEAR(std::fabs(f[0][5]), 1000.0 * 4.0 / 12.0, 1e-3);  // six digits
  EXPECT_NEAR(std::fabs(f[1][1]), 1000.0, 1e-6);
  EXPECT_NEAR(std::fabs(f[1][5]), 1000.0 * 4.0 / 12.0, 1e-3);  // six digits
}

TEST(StrakonListing, FullDiskEndsTheRun)
{
  const fs::path dir = ScratchDir("strakon_listing", "full");
  CopyExample("cantilever", dir, "model.dat");
  EXPECT_EQ(RunStrakon(dir, "-e model.err model.dat /dev/full"), 2);
  EXPECT_EQ(ReadText(dir / "model.err"), "error: Failed writing to disk. Probably the disk is full\n");
}

}  // namespace
