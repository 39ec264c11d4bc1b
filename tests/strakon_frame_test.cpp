// strakon's static frame analysis run as a process on the cantilever and
// portal examples: displacements, reactions and diagrams in the Vistrel
// results, against closed forms, across solvers and across the text and
// binary forms.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/strakonrun.h"

namespace {

using namespace strakonrun;

// Both name and analysis must match exactly, and the first match wins, so a duplicated block goes
// unnoticed here. The result refers into the caller's vector, which must therefore outlive it and
// stay unchanged.
const Block& Find(const std::vector<Block>& blocks, const std::string& name, const std::string& analysis)
{
  for (const Block& b : blocks) {
    if (b.name == name && b.analysis == analysis)
      return b;
  }
  ADD_FAILURE() << "no block " << name << " of " << analysis;
  // Static, so that the reference outlives the call. ADD_FAILURE marks the test as failed but lets
  // it run on; the empty rows then stop a caller at its size ASSERT or make its row loop do
  // nothing.
  static const Block none;
  return none;
}

// The unit suffix of a beam block's title.
std::string Unit(const std::string& name)
{
  if (name == "BDisplacements")
    return " (m)";
  // The middle dot is written as the single byte B7, not as UTF-8. The hex escape ends at the m
  // only because m is no hex digit; a unit starting with a to f would be swallowed by it.
  return name == "Torsor" || name.find("Momentus") != std::string::npos ? " (N\xB7m)" : " (N)";
}

// Cantilever example: L = 2 m in ten elements along x, E I = 2e6 N m2, tip
// load P = 3000 N along y at node 11, NumOfDivisions 4.
constexpr double P = 3000.0, L = 2.0, EI = 2e11 * 1e-5;
// Points is NumOfDivisions + 1, both ends of the element included: 4 divisions of a 0.2 m element
// give 5 points, 0.05 m apart.
constexpr int Elements = 10, Points = 5;

// Cubic of a cantilever under a tip load, x measured from the support. At x = L it becomes P L^3 /
// (3 E I) = 3000 x 8 / 6e6 = 0.004 m; at mid-length it gives 0.00125 m.
double Deflection(double x)
{
  return P * x * x * (3 * L - x) / (6 * EI);
}

TEST(StrakonFrame, CantileverTextResultsMatchTheClosedForms)
{
  const fs::path dir = ScratchDir("strakon_frame", "cantilever");
  CopyExample("cantilever", dir, "cantilever.dat");
  // The -p is needed for the mesh file read at the end of this test.
  ASSERT_EQ(RunStrakon(dir, "-p -e cantilever.err -w cantilever.war cantilever.dat"), 0)
      << ReadText(dir / "cantilever.err");
  EXPECT_EQ(ReadText(dir / "cantilever.err"), "");
  EXPECT_EQ(ReadText(dir / "cantilever.war"), "");
  const std::string text = ReadText(dir / "cantilever.moravel.res");
  // A search from the end limited to position 0 can match only there, which makes it a prefix
  // test.
  ASSERT_EQ(text.rfind("Vistrel Post Results File 1.0\n", 0), 0u);
  const std::vector<Block> blocks = ReadTextResults(dir / "cantilever.moravel.res");

  // Nodal displacements: the tip P L^3/(3 E I) = 0.004 m and the cubic
  // between, all short decimals in the text form.
  const Block& u = Find(blocks, "Displacements (m)", "Estatic");
  ASSERT_EQ(u.rows.size(), 11u);
  for (const auto& [node, v] : u.rows) {
    const double x = 0.2 * (node - 1);
    EXPECT_NEAR(v[1], Deflection(x), 1e-9 * Deflection(L)) << node;
    // The load acts along y alone, so the x and z components are compared exactly, without a
    // tolerance.
    EXPECT_EQ(v[0], 0.0);
    EXPECT_EQ(v[2], 0.0);
  }
  // Takes node 11 to be the last row, so this also depends on the order in which the nodes are
  // written.
  EXPECT_NEAR(u.rows.back().second[1], P * L * L * L / (3 * EI), 1e-9 * 0.004);

  // The support: force (0, -P, 0) and moment -P L about z.
  const Block& r = Find(blocks, "Reactions (N)", "Estatic");
  ASSERT_EQ(r.rows.size(), 1u);
  EXPECT_EQ(r.rows[0].first, 1);
  EXPECT_NEAR(r.rows[0].second[0], 0.0, 1e-9 * P);
  EXPECT_NEAR(r.rows[0].second[1], -P, 1e-9 * P);
  EXPECT_NEAR(r.rows[0].second[2], 0.0, 1e-9 * P);
  const Block& m = Find(blocks, "M_Reactions (N\xB7m)", "Estatic");
  ASSERT_EQ(m.rows.size(), 1u);
  EXPECT_NEAR(m.rows[0].second[2], -P * L, 1e-9 * P * L);
  EXPECT_NEAR(m.rows[0].second[0], 0.0, 1e-9 * P * L);

  // Every beam block carries NumOfDivisions + 1 tuples per element.
  int beamBlocks = 0;
  for (const Block& b : blocks) {
    if (b.gaussSet != "Beams")
      continue;
    ++beamBlocks;
    ASSERT_EQ(b.rows.size(), static_cast<std::size_t>(Elements * Points)) << b.name;
    // Rows are grouped by element, five in a run: rows 0 to 4 belong to element 1, rows 5 to 9 to
    // element 2.
    for (std::size_t i = 0; i < b.rows.size(); ++i)
      EXPECT_EQ(b.rows[i].first, static_cast<int>(i / Points) + 1) << b.name;
  }
  // Seven equals BDisplacements plus the six diagrams whose envelopes the portal test checks. A
  // further result on the "Beams" set changes this count.
  EXPECT_EQ(beamBlocks, 7);

  // The bending moment about z falls linearly from P L at the support to 0
  // at the tip; its drawing vector is minus the value along local y = Y.
  const Block& mz = Find(blocks, "Z'_Momentus (N\xB7m)", "Estatic");
  const Block& qy = Find(blocks, "Y'_Shear (N)", "Estatic");
  for (std::size_t i = 0; i < mz.rows.size(); ++i) {
    // Row 7 is point 2 of element 2: x = 0.2 + 2 x 0.05 = 0.3 m, where the moment is 3000 x 1.7 =
    // 5100 N m. A node between two elements appears twice, as rows 4 and 5 do at x = 0.2 m.
    const double x = 0.2 * (mz.rows[i].first - 1) + 0.05 * static_cast<double>(i % Points);
    const std::vector<double>& v = mz.rows[i].second;
    // Components 0 to 2 are the drawing vector, component 3 the signed value. The tolerance is
    // scaled by the peak P L because the moment itself vanishes at the tip.
    EXPECT_NEAR(v[3], P * (L - x), 1e-9 * P * L) << i;
    EXPECT_NEAR(v[1], -v[3], 1e-9 * P * L) << i;
    // Only the size of the shear is checked, not its sign.
    EXPECT_NEAR(std::fabs(qy.rows[i].second[3]), P, 1e-9 * P) << i;
  }

  // Deflected shape at the division points: the end nodes exactly, the
  // points between on the cubic within the second-order terms of the
  // rotated end sections.
  const Block& bd = Find(blocks, "BDisplacements (m)", "Estatic");
  for (std::size_t i = 0; i < bd.rows.size(); ++i) {
    const double x = 0.2 * (bd.rows[i].first - 1) + 0.05 * static_cast<double>(i % Points);
    EXPECT_NEAR(bd.rows[i].second[1], Deflection(x), 1e-5 * Deflection(L)) << i;
  }

  // The mesh file: the ten elements on the eleven nodes with material 1.
  std::istringstream mesh(ReadText(dir / "cantilever.moravel.msh"));
  std::string line;
  std::getline(mesh, line);
  EXPECT_EQ(line, "MESH    dimension = 3 ElemType Linear  Nnode = 2");
  std::getline(mesh, line);
  EXPECT_EQ(line, "Coordinates");
  for (int n = 1; n <= 11; ++n) {
    std::getline(mesh, line);
    std::istringstream s(line);
    int number;
    double x, y, z;
    s >> number >> x >> y >> z;
    EXPECT_EQ(number, n);
    EXPECT_NEAR(x, 0.2 * (n - 1), 1e-12);
    EXPECT_EQ(y, 0.0);
    EXPECT_EQ(z, 0.0);
  }
  std::getline(mesh, line);
  EXPECT_EQ(line, "end coordinates");
  // Skips whatever stands between the two sections. Testing getline first also ends the loop at
  // the end of the file if the header never comes.
  while (std::getline(mesh, line) && line != "Elements") {
  }
  for (int e = 1; e <= Elements; ++e) {
    std::getline(mesh, line);
    std::istringstream s(line);
    int number, a, b, material;
    s >> number >> a >> b >> material;
    EXPECT_EQ(number, e);
    // Element e joins nodes e and e + 1, so ten elements use the eleven nodes in order.
    EXPECT_EQ(a, e);
    EXPECT_EQ(b, e + 1);
    EXPECT_EQ(material, 1);
  }
  std::getline(mesh, line);
  EXPECT_EQ(line, "end elements");
}

TEST(StrakonFrame, MaximumBeamStressesWhenAsked)
{
  // Wz = 1e-4 m3 and Aty = 2e-3 m2: Sx = |Mz| / Wz and Txy = P / Aty.
  const fs::path dir = ScratchDir("strakon_frame", "stresses");
  // Each pair holds a text of the example and what takes its place. The first asks for the stress
  // block, the second adds the section moduli and shear areas that the expected stresses divide
  // by.
  CopyExample("cantilever", dir, "stresses.dat",
              {{"NumOfDivisions 4", "NumOfDivisions 4\nGiveResultsStresses"},
               {"1 E=2e11 Iy=1e-5 Iz=1e-5 G=8e10 J=2e-5 A=5e-3",
                "1 E=2e11 Iy=1e-5 Iz=1e-5 G=8e10 J=2e-5 A=5e-3 Wy=1e-4 Wz=1e-4 Aty=2e-3 Atz=2e-3"}});
  ASSERT_EQ(RunStrakon(dir, "stresses.dat"), 0);
  const std::vector<Block> blocks = ReadTextResults(dir / "stresses.moravel.res");
  const Block& s = Find(blocks, "Max_Beam_Stresses (Pa)", "Estatic");
  ASSERT_EQ(s.rows.size(), static_cast<std::size_t>(Elements * Points));
  for (std::size_t i = 0; i < s.rows.size(); ++i) {
    const double x = 0.2 * (s.rows[i].first - 1) + 0.05 * static_cast<double>(i % Points);
    // At the support this is 6000 / 1e-4 = 6e7 Pa, falling to zero at the tip, hence a tolerance
    // taken from the peak. The shear stress stays at 3000 / 2e-3 = 1.5e6 Pa all along.
    EXPECT_NEAR(s.rows[i].second[0], P * (L - x) / 1e-4, 1e-6 * P * L / 1e-4) << i;
    EXPECT_NEAR(s.rows[i].second[1], P / 2e-3, 1e-6 * P / 2e-3) << i;
    EXPECT_NEAR(s.rows[i].second[2], 0.0, 1e-6 * P / 2e-3) << i;
  }
}

TEST(StrakonFrame, BinaryResultsHoldTheTextValues)
{
  const fs::path dir = ScratchDir("strakon_frame", "binary");
  CopyExample("cantilever", dir, "text.dat");
  // Taking WriteAsciiResults out of the input is the only difference between the two runs, and it
  // selects the binary form.
  CopyExample("cantilever", dir, "binary.dat", {{"WriteAsciiResults", ""}});
  ASSERT_EQ(RunStrakon(dir, "text.dat"), 0);
  ASSERT_EQ(RunStrakon(dir, "binary.dat"), 0);
  EXPECT_FALSE(fs::exists(dir / "binary.moravel.msh"));
  const std::vector<Block> text = ReadTextResults(dir / "text.moravel.res");
  const std::vector<Block> binary = ReadBinaryResults(dir / "binary.moravel.res");
  ASSERT_EQ(binary.size(), text.size());
  for (std::size_t b = 0; b < text.size(); ++b) {
    EXPECT_EQ(binary[b].name, text[b].name);
    EXPECT_EQ(binary[b].analysis, text[b].analysis);
    ASSERT_EQ(binary[b].rows.size(), text[b].rows.size()) << text[b].name;
    for (std::size_t i = 0; i < text[b].rows.size(); ++i) {
      EXPECT_EQ(binary[b].rows[i].first, text[b].rows[i].first);
      const std::vector<double>& t = text[b].rows[i].second;
      const std::vector<double>& v = binary[b].rows[i].second;
      // A binary row may carry more components than its text row; only those present in the text
      // are compared.
      ASSERT_GE(v.size(), t.size());
      for (std::size_t k = 0; k < t.size(); ++k)
        EXPECT_NEAR(v[k], t[k], 1e-5 * std::fabs(t[k]) + 1e-12) << text[b].name << " row " << i;
    }
  }
  // Checked against the closed form as well, since an error common to both forms would pass the
  // comparison above.
  const Block& u = Find(binary, "Displacements (m)", "Estatic");
  EXPECT_NEAR(u.rows.back().second[1], 0.004, 1e-7 * 0.004);
}

// Portal example, binary results: three combined cases Design = 1.35 Dead +
// 1.5 Wind, Dead and Wind; the last case is not the largest, so the
// envelopes show whether every case reached them.
struct NodalLoad {
  int node;
  // ExpectEquilibrium reads x, y, z and fx, fy, fz as two runs of three doubles starting at &l.x
  // and &l.fx, so the order and type of these members must stay as they are.
  double x, y, z, fx, fy, fz;
};
// Unfactored loads that must agree with the portal input; the case factors are applied in
// ExpectEquilibrium.
const NodalLoad DeadLoads[] = {{2, 0, 0, 3, 0, 0, -10000}, {3, 4, 0, 3, 0, 0, -10000}};
const NodalLoad WindLoads[] = {{2, 0, 0, 3, 5000, 0, 0}, {3, 4, 0, 3, 0, 1000, 0}};
// In the order of the rows of the reaction blocks, as one index serves both.
const double Feet[2][3] = {{0, 0, 0}, {4, 0, 0}};

// Looks at the first three components only and gives 0 for a block without rows. It sets the scale
// of the tolerances, so that components near zero are not held to a relative error of their own.
double MaxAbs(const Block& b)
{
  double m = 0.0;
  for (const auto& row : b.rows)
    for (int k = 0; k < 3; ++k)
      m = std::max(m, std::fabs(row.second[k]));
  return m;
}

// Sums reactions and factored loads, with moments taken about the origin; both sums must vanish.
// For Dead, the load at x = 4 m contributes -4 x -10000 = 40000 N m about y, which the feet have
// to cancel.
void ExpectEquilibrium(const std::vector<Block>& blocks, const std::string& analysis, double dead, double wind)
{
  const Block& f = Find(blocks, "Reactions (N)", analysis);
  const Block& m = Find(blocks, "M_Reactions (N\xB7m)", analysis);
  ASSERT_EQ(f.rows.size(), 2u);
  ASSERT_EQ(m.rows.size(), 2u);
  double force[3] = {}, moment[3] = {};
  // Adds a force and its moment at x F, written out component by component.
  const auto add = [&](const double* at, const double* F, double factor) {
    for (int k = 0; k < 3; ++k)
      force[k] += factor * F[k];
    moment[0] += factor * (at[1] * F[2] - at[2] * F[1]);
    moment[1] += factor * (at[2] * F[0] - at[0] * F[2]);
    moment[2] += factor * (at[0] * F[1] - at[1] * F[0]);
  };
  for (int i = 0; i < 2; ++i) {
    // Factor 1, because the reactions of a combined case already contain its load factors. The
    // support moments are added as they are, since a couple has no lever arm.
    add(Feet[i], f.rows[i].second.data(), 1.0);
    for (int k = 0; k < 3; ++k)
      moment[k] += m.rows[i].second[k];
  }
  for (const NodalLoad& l : DeadLoads)
    add(&l.x, &l.fx, dead);
  for (const NodalLoad& l : WindLoads)
    add(&l.x, &l.fx, wind);
  for (int k = 0; k < 3; ++k) {
    // Allows 0.2 N here and 0.8 N m for the moments.
    EXPECT_NEAR(force[k], 0.0, 1e-5 * 20000) << analysis << " force " << k;
    EXPECT_NEAR(moment[k], 0.0, 1e-5 * 80000) << analysis << " moment " << k;
  }
}

TEST(StrakonFrame, PortalGivesTheSameSolutionWithEverySolverAndBalancesItsLoads)
{
  const fs::path dir = ScratchDir("strakon_frame", "portal");
  // The first entry is the reference: runs[0] serves for the solver comparison and for all the
  // later checks.
  const char* const solvers[] = {"SkyLine", "Sparse 1e-12 1e-10 1000", "SparseKelt 1e-12 1e-10 1000"};
  std::vector<std::vector<Block>> runs;
  for (int s = 0; s < 3; ++s) {
    const std::string name = "portal" + std::to_string(s) + ".dat";
    CopyExample("portal", dir, name,
                {{"WriteAsciiResults", ""}, {"Solver Automatic", std::string("Solver ") + solvers[s]}});
    ASSERT_EQ(RunStrakon(dir, name), 0) << solvers[s];
    runs.push_back(ReadBinaryResults(dir / ("portal" + std::to_string(s) + ".moravel.res")));
  }
  for (const char* analysis : {"Dead", "Wind", "Design"}) {
    const Block& sky = Find(runs[0], "Displacements (m)", analysis);
    ASSERT_EQ(sky.rows.size(), 4u);
    const double scale = MaxAbs(sky);
    // Without this, solvers that all returned zero displacements would agree with each other and
    // pass.
    EXPECT_GT(scale, 1e-6);
    for (int s = 1; s < 3; ++s) {
      const Block& other = Find(runs[s], "Displacements (m)", analysis);
      ASSERT_EQ(other.rows.size(), 4u);
      for (std::size_t i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
          EXPECT_NEAR(other.rows[i].second[k], sky.rows[i].second[k], 1e-6 * scale) << solvers[s] << analysis;
    }
  }
  // Superposition: Design = 1.35 Dead + 1.5 Wind.
  const Block& dead = Find(runs[0], "Displacements (m)", "Dead");
  const Block& wind = Find(runs[0], "Displacements (m)", "Wind");
  const Block& design = Find(runs[0], "Displacements (m)", "Design");
  for (std::size_t i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(design.rows[i].second[k], 1.35 * dead.rows[i].second[k] + 1.5 * wind.rows[i].second[k],
                  1e-6 * MaxAbs(design));

  ExpectEquilibrium(runs[0], "Dead", 1.0, 0.0);
  ExpectEquilibrium(runs[0], "Wind", 0.0, 1.0);
  ExpectEquilibrium(runs[0], "Design", 1.35, 1.5);

  // The envelopes over the three cases, written once after the last: every
  // value the extreme of the three cases' values and of zero.
  EXPECT_EQ(runs[0].back().analysis, "Max_Min");
  const char* const cases[] = {"Design", "Dead", "Wind"};
  // k is the component compared: 0 to 2 for the displacement vector, 3 for the signed value of a
  // diagram. An ASSERT in here leaves only the lambda, and the remaining diagrams are still
  // checked.
  const auto expectEnvelope = [&](const std::string& name, int k) {
    const Block& max = Find(runs[0], name + "_max" + Unit(name), "Max_Min");
    const Block& min = Find(runs[0], name + "_min" + Unit(name), "Max_Min");
    std::vector<const Block*> each;
    for (const char* c : cases)
      each.push_back(&Find(runs[0], name + Unit(name), c));
    ASSERT_EQ(max.rows.size(), each[0]->rows.size()) << name;
    ASSERT_EQ(min.rows.size(), each[0]->rows.size()) << name;
    for (std::size_t i = 0; i < max.rows.size(); ++i) {
      // Starting from zero puts zero into the envelope: values 5, 3 and 2 give a maximum of 5 and
      // a minimum of 0, not 2.
      double hi = 0.0, lo = 0.0;
      for (const Block* b : each) {
        hi = std::max(hi, b->rows[i].second[k]);
        lo = std::min(lo, b->rows[i].second[k]);
      }
      EXPECT_EQ(max.rows[i].first, each[0]->rows[i].first) << name;
      EXPECT_NEAR(max.rows[i].second[k], hi, 1e-12 + 1e-9 * std::fabs(hi)) << name << " row " << i;
      EXPECT_NEAR(min.rows[i].second[k], lo, 1e-12 + 1e-9 * std::fabs(lo)) << name << " row " << i;
    }
  };
  for (int k = 0; k < 3; ++k)
    expectEnvelope("BDisplacements", k);
  for (const char* diagram : {"B_Axial_Force", "Y'_Shear", "Z'_Shear", "Torsor", "Y'_Momentus", "Z'_Momentus"})
    expectEnvelope(diagram, 3);
  // Find stops at the first match, so only a count shows whether the envelope was written again
  // after each case.
  int written = 0;
  for (const Block& b : runs[0])
    written += b.name == "BDisplacements_max (m)";
  EXPECT_EQ(written, 1);

  // Reaction maxima: at each support the force and the moment of the case
  // with the largest modulus.
  for (const char* name : {"Reactions (N)", "M_Reactions (N\xB7m)"}) {
    const Block& kept = Find(runs[0], name, "Max_Min");
    ASSERT_EQ(kept.rows.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      std::vector<double> largest(3, 0.0);
      double modulus = 0.0;
      for (const char* c : cases) {
        const std::vector<double>& v = Find(runs[0], name, c).rows[i].second;
        const double m2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        // Squares are compared, hence the root in the tolerance below. The vector is kept whole
        // from one case, not assembled per component: (3, 0, 4) replaces (4, 0, 0) although its x
        // is smaller. On a tie the earlier case stays.
        if (m2 > modulus) {
          modulus = m2;
          largest.assign(v.begin(), v.begin() + 3);
        }
      }
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(kept.rows[i].second[k], largest[k], 1e-9 * std::sqrt(modulus)) << name << " " << i;
    }
  }
}

TEST(StrakonFrame, FrameWithoutSupportsReportsTheSingularSystem)
{
  const fs::path dir = ScratchDir("strakon_frame", "free");
  // Without the support line the frame can move as a rigid body, which makes the stiffness matrix
  // singular.
  CopyExample("cantilever", dir, "free.dat", {{"1 111111 0 0 0 0 0 0", ""}});
  EXPECT_EQ(RunStrakon(dir, "-e free.err -w free.war free.dat"), 2);
  // Missing supports alone give just a warning; the run goes on and fails in the solver.
  EXPECT_EQ(ReadText(dir / "free.war"), "There are no prescribed nodes in the model!!!\n");
  const std::string error = ReadText(dir / "free.err");
  // Only the fixed parts of the message are compared, leaving the details between them open.
  EXPECT_EQ(error.rfind("error when solving system(", 0), 0u) << error;
  EXPECT_NE(error.find(").\nOne diagonal=0 in node="), std::string::npos) << error;
  EXPECT_NE(error.find(" (Use Meshing->Mesh View and Utilities->Signal).\nDegree of freedom "), std::string::npos);
  // 69 is the length of this last sentence with its newline; the two must change together.
  EXPECT_EQ(error.substr(error.size() - 69), "Could not solve system. Probably boundary conditions are not correct\n");
  EXPECT_FALSE(fs::exists(dir / "free.moravel.res"));
}

// Steel-profile sections are analysed like any other section; their bar
// check adds its own block.
TEST(StrakonFrame, SteelProfilesAreAnalysed)
{
  const fs::path dir = ScratchDir("strakon_frame", "steel");
  CopyExample("cantilever", dir, "steel.dat",
              {{"1 E=2e11 Iy=1e-5 Iz=1e-5 G=8e10 J=2e-5 A=5e-3", "1 Section=IPE-200 Steel=A42"}});
  EXPECT_EQ(RunStrakon(dir, "-p -e steel.err steel.dat"), 0);
  EXPECT_EQ(ReadText(dir / "steel.err"), "");
  const std::vector<Block> blocks = ReadTextResults(dir / "steel.moravel.res");
  const Block& r = Find(blocks, "Reactions (N)", "Estatic");
  ASSERT_EQ(r.rows.size(), 1u);
  // The cantilever is statically determinate, so its support force equals the tip load whatever
  // the stiffness of the section, and the value holds for the profile too.
  EXPECT_NEAR(r.rows[0].second[1], -P, 1e-9 * P);
  EXPECT_TRUE(fs::exists(dir / "steel.moravel.msh"));
}

}  // namespace
