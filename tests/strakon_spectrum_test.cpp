// strakon response spectrum runs as a process: a two-storey shear frame
// whose modes have closed forms (SRSS of the modal displacements, the
// "+Seismic" and "-Seismic" cases, a second case reusing the combination,
// "Max_Min" in the last slot), a cantilever column whose modal forces
// follow from its modes by statics (reactions and beam diagrams from the
// SRSS of the modal values), space frames against a static run of their
// modal inertia forces (every diagram, deflection and reaction), and a
// tetrahedron carried by a point mass
// (no element mass, its warning, the "-Seismic" stresses), and a
// quadrilateral likewise.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <fstream>
#include <iomanip>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/strakonrun.h"

namespace {

using namespace strakonrun;

constexpr double E = 2e11, I = 1e-5, H = 3.0, Mass = 1000.0;

std::string Spectrum(const std::string& storage)
{
  return "dynamics_analysis_type Spectrum_Analysis\nnumber_of_modes 2\nmatrix_storage " + storage +
         "\ndamping_type Modal_Damping\ndamping_ratio 0.05\nspectrum_analysis_type User_defined_spectrum\n"
         "begin_spectral_table\n0.05 2.0\n0.5 5.0\nend_table\njx 1 jy 0 jz 0\n";
}

// Columns fixed at the base, floors free to sway in x only; massless beams.
std::string ShearFrame(const std::string& storage, const std::string& cases)
{
  return "problem type 3d\nanalysis_type Dynamic\n" + Spectrum(storage) +
         "WriteAsciiResults\nmesh dimension 3 elemtype linear nnode 2\ncoordinates\n1 0 0 0\n2 0 0 3\n3 0 0 6\n"
         "end coordinates\nelements\n1 1 2 1\n2 2 3 1\nend elements\n"
         "materials\n1 E=2e11 G=8e10 A=0.01 Iy=1e-5 Iz=1e-5 J=2e-5 Weight=0\nend materials\n"
         "constraints\n1 111111 0 0 0 0 0 0\n2 011111 0 0 0 0 0 0\n3 011111 0 0 0 0 0 0\nend constraints\n"
         "nodal_point_mass\n2 1000 1000 1000 0 0 0\n3 1000 1000 1000 0 0 0\nend\n"
         "nodal_point_loads\n3 100 0 0 0 0 0 name=P\nend\n" +
         cases;
}

// The SRSS of the two modes of the storey stiffness k = 12 E I / H^3 under
// the table's spectrum: x displacements of the two floors.
std::vector<double> ShearFrameSrss()
{
  const double k = 12.0 * E * I / (H * H * H);
  std::vector<double> sum(2, 0.0);
  for (double lambda : {(3.0 - std::sqrt(5.0)) / 2.0, (3.0 + std::sqrt(5.0)) / 2.0}) {
    const double w = std::sqrt(k / Mass * lambda);
    const double norm = std::sqrt(Mass * (1.0 + (2.0 - lambda) * (2.0 - lambda)));
    const double phi[2] = {1.0 / norm, (2.0 - lambda) / norm};
    const double gamma = Mass * (phi[0] + phi[1]);
    const double T = 6.283185308 / w;
    const double S = 2.0 + (T - 0.05) * 3.0 / 0.45;
    for (int i = 0; i < 2; ++i)
      sum[i] += std::pow(S * gamma / (w * w) * phi[i], 2);
  }
  for (double& s : sum)
    s = std::sqrt(s);
  return sum;
}

// Blocks by analysis name and result name.
std::map<std::string, std::map<std::string, Block>> ByAnalysis(const std::vector<Block>& blocks)
{
  std::map<std::string, std::map<std::string, Block>> out;
  for (const Block& b : blocks)
    out[b.analysis][b.name] = b;
  return out;
}

std::map<std::string, std::map<std::string, Block>> ByAnalysis(const fs::path& file)
{
  return ByAnalysis(ReadTextResults(file));
}

// The input written into dir as <name>.dat and run there: the blocks of its
// binary results.
std::vector<Block> RunBinary(const fs::path& dir, const std::string& name, const std::string& input)
{
  WriteText(dir / (name + ".dat"), input);
  EXPECT_EQ(RunStrakon(dir, name + ".dat"), 0) << ReadText(dir / "stderr.txt");
  return ReadBinaryResults(dir / (name + ".moravel.res"));
}

double Row(const Block& b, int id, int k)
{
  for (const auto& [n, v] : b.rows)
    if (n == id)
      return v.at(static_cast<std::size_t>(k));
  ADD_FAILURE() << "no row " << id << " in " << b.name;
  return 0.0;
}

TEST(StrakonSpectrum, ShearFrameCombinesModesBySrss)
{
  const double k = 12.0 * E * I / (H * H * H);
  const std::vector<double> srss = ShearFrameSrss();
  const std::string cases =
      "combined_load_cases\nactive\ncombined_load name=One\n1.0, P\nend\ncombined_load name=Two\n2.0, P\nend\nend\n";
  for (const char* storage : {"Lumped", "Consistent"}) {
    const fs::path dir = ScratchDir("strakon_spectrum", std::string("frame_") + storage);
    WriteText(dir / "frame.dat", ShearFrame(storage, cases));
    ASSERT_EQ(RunStrakon(dir, "frame.dat"), 0) << ReadText(dir / "stderr.txt");
    const auto blocks = ByAnalysis(dir / "frame.moravel.res");
    for (int c = 1; c <= 2; ++c) {
      const std::string name = c == 1 ? "One" : "Two";
      // Static floor displacements P/k and 2P/k.
      const double u[2] = {100.0 * c / k, 200.0 * c / k};
      const Block& plus = blocks.at(name + "+Seismic_dynamic").at("Displacements (m)");
      const Block& minus = blocks.at(name + "-Seismic_dynamic").at("Displacements (m)");
      for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(Row(plus, i + 2, 0), u[i] + srss[i], 1e-6 * srss[i]) << storage << " " << name << " " << i;
        EXPECT_NEAR(Row(minus, i + 2, 0), u[i] - srss[i], 1e-6 * srss[i]) << storage << " " << name << " " << i;
      }
      // The base shear: the static -P and the storey spring on the first floor.
      const double base = -100.0 * c;
      EXPECT_NEAR(Row(blocks.at(name + "+Seismic_dynamic").at("Reactions (N)"), 1, 0), base - k * srss[0],
                  1e-6 * k * srss[0]);
      EXPECT_NEAR(Row(blocks.at(name + "-Seismic_dynamic").at("Reactions (N)"), 1, 0), base + k * srss[0],
                  1e-6 * k * srss[0]);
    }
    EXPECT_EQ(blocks.count("Max_Min"), 1u) << storage;
    EXPECT_EQ(blocks.at("Max_Min").count("Reactions (N)"), 1u);
    EXPECT_EQ(blocks.count("_Vibration_modes"), 1u);
  }
}

const Block& Find(const std::vector<Block>& blocks, const std::string& name, const std::string& analysis)
{
  for (const Block& b : blocks)
    if (b.name == name && b.analysis == analysis)
      return b;
  ADD_FAILURE() << "no block " << name << " of " << analysis;
  static const Block none;
  return none;
}

// The values of a beam diagram block along one element, in order.
std::vector<double> Diagram(const Block& b, int element)
{
  std::vector<double> v;
  for (const auto& [e, row] : b.rows)
    if (e == element)
      v.push_back(row.at(3));
  return v;
}

// A cantilever column of 12 elements of h = 1 m along z, E I = 2e6 N m^2,
// fixed at its foot, bending in the x-z plane only, with the lumped masses
// of 100 kg/m (100 kg at the inner nodes, 50 kg at the top), under a table
// spectrum along x. Being statically determinate, each mode's forces follow
// from its shape phi (the x translations the run writes) and frequency (its
// ".freq" file) without the stiffness: inertia forces F_i = m_i S Gamma
// phi_i / mu with Gamma = sum m_i phi_i and mu = sum m_i phi_i^2, the shear
// at a section the sum of the forces above it, the moment the sum of their
// moments about it.
namespace cantilever {

constexpr int Elements = 12, Modes = 4;
constexpr double Height = 12.0, LineMass = 100.0, EI = 2e6;
// The eigen solution wants a mass on every free degree: rotary inertias
// whose moments stay below 1e-9 of the translations' in these modes.
constexpr double RotaryInertia = 1e-6;

// The table's acceleration, linear from 4 m/s^2 at 0.01 s to 1 m/s^2 at 5 s.
double Table(double T)
{
  return 4.0 + (T - 0.01) * (1.0 - 4.0) / (5.0 - 0.01);
}

double NodeMass(int node)
{
  return node == Elements + 1 ? LineMass * Height / Elements / 2.0 : LineMass * Height / Elements;
}

std::string Input()
{
  std::ostringstream s;
  s << "problem type 3d\nanalysis_type Dynamic\ndynamics_analysis_type Spectrum_Analysis\nnumber_of_modes " << Modes
    << "\nmatrix_storage Lumped\ndamping_type Modal_Damping\ndamping_ratio 0.05\n"
       "spectrum_analysis_type User_defined_spectrum\nbegin_spectral_table\n0.01 4.0\n5.0 1.0\nend_table\n"
       "jx 1 jy 0 jz 0\nmesh dimension 3 elemtype linear nnode 2\ncoordinates\n";
  for (int i = 1; i <= Elements + 1; ++i)
    s << i << " 0 0 " << (i - 1) * Height / Elements << "\n";
  s << "end coordinates\nelements\n";
  for (int e = 1; e <= Elements; ++e)
    s << e << " " << e << " " << e + 1 << " 1\n";
  s << "end elements\nmaterials\n1 E=2e11 G=8e10 A=0.01 Iy=1e-5 Iz=1e-5 J=2e-5 Weight=0\nend materials\n"
       "constraints\n1 111111 0 0 0 0 0 0\n";
  for (int i = 2; i <= Elements + 1; ++i)
    s << i << " 011101 0 0 0 0 0 0\n";
  s << "end constraints\nnodal_point_mass\n";
  for (int i = 2; i <= Elements + 1; ++i)
    s << i << " " << NodeMass(i) << " " << NodeMass(i) << " " << NodeMass(i) << " " << RotaryInertia << " "
      << RotaryInertia << " " << RotaryInertia << "\n";
  s << "end\n";
  return s.str();
}

// Shear and moment of every mode at the node heights z_k = (k - 1) h.
struct ModalForces {
  std::vector<std::vector<double>> shear, moment;  // [mode][node - 1]
};

ModalForces FromModes(const std::vector<Block>& blocks, const fs::path& frequencies)
{
  std::ifstream freq(frequencies);
  ModalForces out;
  for (int m = 1; m <= Modes; ++m) {
    std::string name;
    double hz = 0.0;
    freq >> name >> hz;
    EXPECT_EQ(name, "Vibration_Mode_" + std::to_string(m));
    const Block& shape = Find(blocks, name + " (m)", "_Vibration_modes");
    std::vector<double> phi(Elements + 2, 0.0);
    for (const auto& [node, v] : shape.rows)
      phi.at(static_cast<std::size_t>(node)) = v.at(0);
    double gamma = 0.0, mu = 0.0;
    for (int i = 2; i <= Elements + 1; ++i) {
      gamma += NodeMass(i) * phi[i];
      mu += NodeMass(i) * phi[i] * phi[i];
    }
    const double S = Table(6.283185308 / (2.0 * M_PI * hz));
    std::vector<double> shear(Elements + 1, 0.0), moment(Elements + 1, 0.0);
    for (int k = 1; k <= Elements + 1; ++k)
      for (int i = k + 1; i <= Elements + 1; ++i) {
        const double F = NodeMass(i) * S * gamma * phi[i] / mu;
        shear[k - 1] += F;
        moment[k - 1] += F * (i - k) * Height / Elements;
      }
    out.shear.push_back(shear);
    out.moment.push_back(moment);
  }
  return out;
}

double Srss(const std::vector<std::vector<double>>& modal, int k)
{
  double sum = 0.0;
  for (const std::vector<double>& v : modal)
    sum += v[static_cast<std::size_t>(k)] * v[static_cast<std::size_t>(k)];
  return std::sqrt(sum);
}

// Euler-Bernoulli's continuous cantilever: the roots beta_n H of
// 1 + cos x cosh x = 0, modal masses m H (2 sigma_n / beta_n H)^2 with
// sigma_n = (cosh x + cos x) / (sinh x + sin x), w_n = (beta_n H)^2
// sqrt(E I / (m H^4)) (Blevins 1979, table 8-1); the SRSS of the modal base
// shears over the same modes.
double EulerBernoulliBaseShear()
{
  double sum = 0.0;
  for (int n = 1; n <= Modes; ++n) {
    double x = (2 * n - 1) * M_PI / 2.0;
    for (int it = 0; it < 50; ++it)
      x -= (1.0 + std::cos(x) * std::cosh(x)) / (std::cos(x) * std::sinh(x) - std::sin(x) * std::cosh(x));
    const double sigma = (std::cosh(x) + std::cos(x)) / (std::sinh(x) + std::sin(x));
    const double modalMass = LineMass * Height * std::pow(2.0 * sigma / x, 2);
    const double w = x * x * std::sqrt(EI / (LineMass * std::pow(Height, 4)));
    sum += std::pow(modalMass * Table(2.0 * M_PI / w), 2);
  }
  return std::sqrt(sum);
}

// Of the two blocks named (the Y' and the Z' diagram) the one in the
// bending plane: the larger at element 1's near end.
const Block& InPlane(const std::map<std::string, Block>& blocks, const std::string& y, const std::string& z)
{
  const Block& a = blocks.at(y);
  const Block& b = blocks.at(z);
  return std::fabs(Diagram(a, 1).at(0)) > std::fabs(Diagram(b, 1).at(0)) ? a : b;
}

}  // namespace cantilever

TEST(StrakonSpectrum, CantileverReactionsAndDiagramsCombineTheModalForces)
{
  using namespace cantilever;
  const fs::path dir = ScratchDir("strakon_spectrum", "cantilever");
  // A missing block fails the test where it is looked up.
  const std::vector<Block> all = RunBinary(dir, "column", Input());
  const auto blocks = ByAnalysis(all);
  const ModalForces modal = FromModes(all, dir / "column.moravel.freq");
  const auto& plus = blocks.at("Load_Case_1+Seismic_dynamic");
  const auto& minus = blocks.at("Load_Case_1-Seismic_dynamic");

  // The base shear: the SRSS of the modal base shears, Euler-Bernoulli's
  // within 0.5 %, and element 1's shear at its foot; no static part.
  const double base = Srss(modal.shear, 0);
  const double reaction = Row(plus.at("Reactions (N)"), 1, 0);
  EXPECT_NEAR(std::fabs(reaction), base, 1e-6 * base);
  EXPECT_NEAR(Row(minus.at("Reactions (N)"), 1, 0), -reaction, 1e-6 * base);
  EXPECT_NEAR(base / EulerBernoulliBaseShear(), 1.0, 0.005);
  const Block& shear = InPlane(plus, "Y'_Shear (N)", "Z'_Shear (N)");
  EXPECT_NEAR(std::fabs(Diagram(shear, 1).at(0)), base, 1e-6 * base);
  // The overturning moment at the foot likewise.
  const double overturning = Srss(modal.moment, 0);
  EXPECT_NEAR(std::fabs(Row(plus.at("M_Reactions (N\xB7m)"), 1, 1)), overturning, 1e-6 * overturning);

  // Every point of every element's diagrams is the SRSS of the modal
  // values there (each linear along the element), the "-Seismic" ones their
  // negatives: the ends hold the values at the nodes, continuous across
  // them for the moments.
  const std::string mn[2][2] = {{"Y'_Shear (N)", "Z'_Shear (N)"}, {"Y'_Momentus (N\xB7m)", "Z'_Momentus (N\xB7m)"}};
  for (int q = 0; q < 2; ++q) {
    const std::vector<std::vector<double>>& values = q == 0 ? modal.shear : modal.moment;
    const double scale = Srss(values, 0);
    const Block& p = InPlane(plus, mn[q][0], mn[q][1]);
    const Block& n = InPlane(minus, mn[q][0], mn[q][1]);
    for (int e = 1; e <= Elements; ++e) {
      const std::vector<double> dp = Diagram(p, e), dn = Diagram(n, e);
      ASSERT_GE(dp.size(), 3u);
      ASSERT_EQ(dn.size(), dp.size());
      // A shear is the element's modal shear all along it.
      const std::size_t near = static_cast<std::size_t>(e - 1), far = q == 0 ? near : near + 1;
      for (std::size_t j = 0; j < dp.size(); ++j) {
        const double t = static_cast<double>(j) / static_cast<double>(dp.size() - 1);
        double sum = 0.0;
        for (const std::vector<double>& v : values)
          sum += std::pow(v[near] * (1.0 - t) + v[far] * t, 2);
        EXPECT_NEAR(std::fabs(dp[j]), std::sqrt(sum), 1e-6 * scale) << mn[q][0] << " element " << e << " t " << t;
        EXPECT_NEAR(dn[j], -dp[j], 1e-6 * scale) << mn[q][0] << " element " << e << " t " << t;
      }
      if (q == 1 && e > 1) {
        EXPECT_NEAR(dp.front(), Diagram(p, e - 1).back(), 1e-6 * scale) << mn[q][0] << " element " << e;
      }
    }
  }
}

// Space frames under a table spectrum, checked against a static run of the
// same frame: its case of the static load, and one case per mode whose
// nodal loads are the mode's inertia forces F_i = m_i S Gamma phi_i / mu
// (Gamma = sum m_i phi_i . j, mu = sum m_i |phi_i|^2, from the spectrum
// run's written modes and frequencies), which K turns into the modal
// displacements. Every value of every beam diagram (each modal one linear
// along its element) and every support reaction of the spectrum cases is
// then the static case's plus and minus the SRSS of the modal cases', and
// every deflection between the nodes the static one plus and minus the
// SRSS, component by component, of the modal cases' (which the writer
// draws with finite end rotations, a second-order difference).
namespace spaceframe {

constexpr double RotaryInertia = 1e-6;  // a positive mass on every free degree

double Table(double T)
{
  return 3.0 + (T - 0.001) * (1.0 - 3.0) / (10.0 - 0.001);
}

struct Model {
  std::string name;
  // The frame; analysis: the lines after "analysis_type"; loads: more lines
  // of its nodal_point_loads block.
  std::string (*frame)(const std::string& analysis, const std::string& loads);
  std::map<int, double> masses;
  double j[3];  // the direction of the ground motion
  int modes;
};

std::string MassBlock(const std::map<int, double>& masses)
{
  std::ostringstream s;
  s << "nodal_point_mass\n";
  for (const auto& [node, m] : masses)
    s << node << " " << m << " " << m << " " << m << " " << RotaryInertia << " " << RotaryInertia << " "
      << RotaryInertia << "\n";
  return s.str() + "end\n";
}

const std::map<int, double> TwoStoreyMasses = {{5, 1000}, {6, 2000}, {7, 1000},  {8, 1500},
                                               {9, 800},  {10, 800}, {11, 1600}, {12, 800}};

// A two-storey frame (4 m x 3 m, storeys of 3 m) with its floor masses off
// centre, a static load and a span load.
std::string TwoStorey(const std::string& analysis, const std::string& loads)
{
  std::ostringstream s;
  s << std::setprecision(17) << "problem type 3d\nanalysis_type " << analysis
    << "mesh dimension 3 elemtype linear nnode 2\ncoordinates\n";
  const double corner[4][2] = {{0, 0}, {4, 0}, {4, 3}, {0, 3}};
  for (int level = 0, n = 1; level < 3; ++level)
    for (const auto& c : corner)
      s << n++ << " " << c[0] << " " << c[1] << " " << 3.0 * level << "\n";
  s << "end coordinates\nelements\n";
  int e = 1;
  for (int level = 0; level < 2; ++level)
    for (int c = 1; c <= 4; ++c)
      s << e++ << " " << 4 * level + c << " " << 4 * level + c + 4 << " 1\n";
  for (int level = 1; level < 3; ++level)
    for (int c = 1; c <= 4; ++c)
      s << e++ << " " << 4 * level + c << " " << 4 * level + c % 4 + 1 << " 1\n";
  s << "end elements\nmaterials\n1 E=2e11 G=8e10 A=0.01 Iy=2e-5 Iz=1e-5 J=2e-5 Weight=0\nend materials\n"
       "constraints\n1 111111 0 0 0 0 0 0\n2 111111 0 0 0 0 0 0\n3 111111 0 0 0 0 0 0\n4 111111 0 0 0 0 0 0\n"
       "end constraints\n"
    << MassBlock(TwoStoreyMasses) << "nodal_point_loads\n7 1000 0 -5000 0 0 0 name=P\n"
    << loads << "end\nstatic_load\nglobal_pressure_loads\n10 0 0 -2000 name=P\nend\nend\n";
  return s.str();
}

const std::map<int, double> LMasses = {{2, 2000}, {3, 1000}};

// An L in the x-z plane: a column of 3 m fixed at its foot (node 1) and an
// arm of 4 m along x from its head (node 2) to the tip (node 3), point
// masses at the corner and the tip, 6 kN/m down the arm. Soft in torsion,
// it sways first out of its plane (y), a mode that carries none of the
// axial forces and in-plane shears.
std::string LFrame(const std::string& analysis, const std::string& loads)
{
  std::ostringstream s;
  s << std::setprecision(17) << "problem type 3d\nanalysis_type " << analysis
    << "mesh dimension 3 elemtype linear nnode 2\ncoordinates\n1 0 0 0\n2 0 0 3\n3 4 0 3\nend coordinates\n"
       "elements\n1 1 2 1\n2 2 3 1\nend elements\n"
       "materials\n1 E=2e11 G=8e10 A=0.01 Iy=2e-5 Iz=1e-5 J=5e-6 Weight=0\nend materials\n"
       "constraints\n1 111111 0 0 0 0 0 0\nend constraints\n"
    << MassBlock(LMasses) << "nodal_point_loads\n3 0 0 -2000 0 0 0 name=P\n"
    << loads << "end\nstatic_load\nglobal_pressure_loads\n2 0 0 -6000 name=P\nend\nend\n";
  return s.str();
}

const Model Models[] = {{"spaceframe", TwoStorey, TwoStoreyMasses, {1.0, 0.6, 0.3}, 6},
                        {"lframe", LFrame, LMasses, {1.0, 0.5, 0.3}, 6}};

std::string Spectrum(const Model& model)
{
  std::ostringstream s;
  s << "Dynamic\ndynamics_analysis_type Spectrum_Analysis\nnumber_of_modes " << model.modes
    << "\nmatrix_storage Lumped\ndamping_type Modal_Damping\ndamping_ratio 0.05\n"
       "spectrum_analysis_type User_defined_spectrum\nbegin_spectral_table\n0.001 3.0\n10 1.0\nend_table\njx "
    << model.j[0] << " jy " << model.j[1] << " jz " << model.j[2] << "\n";
  return model.frame(s.str(), "") + "combined_load_cases\nactive\ncombined_load name=Static\n1.0, P\nend\nend\n";
}

// The translations of each node in mode m's written shape.
std::map<int, std::vector<double>> Shape(const std::vector<Block>& blocks, const std::string& mode)
{
  std::map<int, std::vector<double>> phi;
  for (const auto& [node, v] : Find(blocks, mode + " (m)", "_Vibration_modes").rows)
    phi[node] = v;
  return phi;
}

// The static run: the case "Static" and a case "Mode<m>" per mode.
std::string Reference(const Model& model, const std::vector<Block>& blocks, const fs::path& frequencies)
{
  std::ifstream freq(frequencies);
  std::ostringstream loads, cases;
  loads << std::setprecision(17);
  cases << "combined_load_cases\nactive\ncombined_load name=Static\n1.0, P\nend\n";
  for (int m = 1; m <= model.modes; ++m) {
    std::string name;
    double hz = 0.0;
    freq >> name >> hz;
    const std::map<int, std::vector<double>> phi = Shape(blocks, name);
    double gamma = 0.0, mu = 0.0;
    for (const auto& [node, mass] : model.masses)
      for (int d = 0; d < 3; ++d) {
        gamma += mass * phi.at(node).at(d) * model.j[d];
        mu += mass * phi.at(node).at(d) * phi.at(node).at(d);
      }
    const double S = Table(6.283185308 / (2.0 * M_PI * hz));
    for (const auto& [node, mass] : model.masses) {
      loads << node;
      for (int d = 0; d < 3; ++d)
        loads << " " << mass * S * gamma * phi.at(node).at(d) / mu;
      loads << " 0 0 0 name=M" << m << "\n";
    }
    cases << "combined_load name=Mode" << m << "\n1.0, M" << m << "\nend\n";
  }
  return model.frame("Static\n", loads.str()) + cases.str() + "end\n";
}

// The values of a block: of a diagram, its value at every division point of
// every element; of a reaction or deflection block, the three components of
// every node or division point.
std::vector<double> Values(const Block& b, bool diagram)
{
  std::vector<double> v;
  for (const auto& [entity, row] : b.rows) {
    if (diagram)
      v.push_back(row.at(3));
    else
      v.insert(v.end(), row.begin(), row.begin() + 3);
  }
  return v;
}

struct Runs {
  std::vector<Block> spectrum;
  std::map<std::string, std::map<std::string, Block>> cases, reference;
};

Runs RunBoth(const Model& model)
{
  const fs::path dir = ScratchDir("strakon_spectrum", model.name);
  Runs r;
  r.spectrum = RunBinary(dir, "frame", Spectrum(model));
  r.cases = ByAnalysis(r.spectrum);
  if (!r.spectrum.empty())
    r.reference = ByAnalysis(RunBinary(dir, "modal", Reference(model, r.spectrum, dir / "frame.moravel.freq")));
  return r;
}

}  // namespace spaceframe

// Every diagram at every division point within 1e-6 of its block's largest
// value, the deflections within 2e-3; their envelopes follow.
TEST(StrakonSpectrum, SpaceFrameCombinesEveryModalDiagramAndReaction)
{
  using namespace spaceframe;
  for (const Model& model : Models) {
    const Runs runs = RunBoth(model);
    ASSERT_FALSE(runs.reference.empty()) << model.name;
    ASSERT_TRUE(runs.reference.count("Static")) << model.name;
    const auto& plus = runs.cases.at("Static+Seismic_dynamic");
    const auto& minus = runs.cases.at("Static-Seismic_dynamic");
    int checked = 0;
    for (const auto& [name, block] : plus) {
      const bool deflection = name.find("BDisplacements") != std::string::npos;
      const bool diagram = block.gaussSet == "Beams" && !deflection;
      if (!diagram && !deflection && name.find("Reactions") == std::string::npos)
        continue;
      ++checked;
      const std::vector<double> p = Values(block, diagram), n = Values(minus.at(name), diagram);
      const std::vector<double> s = Values(runs.reference.at("Static").at(name), diagram);
      std::vector<double> srss(p.size(), 0.0);
      for (int m = 1; m <= model.modes; ++m) {
        const std::vector<double> v = Values(runs.reference.at("Mode" + std::to_string(m)).at(name), diagram);
        ASSERT_EQ(v.size(), p.size()) << name;
        for (std::size_t i = 0; i < v.size(); ++i)
          srss[i] += v[i] * v[i];
      }
      double scale = 0.0;
      for (std::size_t i = 0; i < p.size(); ++i)
        scale = std::max({scale, srss[i] = std::sqrt(srss[i]), std::fabs(p[i])});
      const double tolerance = (deflection ? 2e-3 : 1e-6) * scale;
      ASSERT_EQ(s.size(), p.size());
      ASSERT_EQ(n.size(), p.size());
      for (std::size_t i = 0; i < p.size(); ++i) {
        EXPECT_NEAR(std::fabs(p[i] - s[i]), srss[i], tolerance) << model.name << " " << name << " value " << i;
        EXPECT_NEAR(p[i] + n[i], 2.0 * s[i], tolerance) << model.name << " " << name << " value " << i;
      }
      if (!diagram && !deflection)
        continue;
      // "Max_Min": value by value the extremes of the two cases and 0.
      const std::size_t space = name.find(' ');
      const auto envelope = [&](const char* end) {
        return Values(runs.cases.at("Max_Min").at(name.substr(0, space) + end + name.substr(space)), diagram);
      };
      const std::vector<double> lo = envelope("_min"), hi = envelope("_max");
      ASSERT_EQ(lo.size(), p.size()) << name;
      ASSERT_EQ(hi.size(), p.size()) << name;
      for (std::size_t i = 0; i < p.size(); ++i) {
        EXPECT_NEAR(lo[i], std::min({0.0, p[i], n[i]}), 1e-9 * scale) << model.name << " " << name << " value " << i;
        EXPECT_NEAR(hi[i], std::max({0.0, p[i], n[i]}), 1e-9 * scale) << model.name << " " << name << " value " << i;
      }
    }
    // six diagrams, forces and moments of the reactions, the deflections
    EXPECT_EQ(checked, 9) << model.name;
  }
}

// The L frame's first mode sways it out of its plane: in the middle of the
// column its axial force and in-plane shear, and in the middle of the arm
// its axial force and vertical shear, are nothing in that mode, and the
// spectrum cases hold there the SRSS of the other modes' (the reference
// run's modal cases).
TEST(StrakonSpectrum, LFrameCombinesTheAxialForcesAndShearsTheFirstModeDoesNotCarry)
{
  using namespace spaceframe;
  const Model& model = Models[1];
  const Runs runs = RunBoth(model);
  ASSERT_FALSE(runs.reference.empty());
  for (const auto& [node, phi] : Shape(runs.spectrum, "Vibration_Mode_1")) {
    EXPECT_NEAR(phi.at(0), 0.0, 1e-9) << node;
    EXPECT_NEAR(phi.at(2), 0.0, 1e-9) << node;
  }
  EXPECT_GT(std::fabs(Shape(runs.spectrum, "Vibration_Mode_1").at(3).at(1)), 1e-3);

  const auto& plus = runs.cases.at("Static+Seismic_dynamic");
  const auto& minus = runs.cases.at("Static-Seismic_dynamic");
  const auto& stat = runs.reference.at("Static");
  int checked = 0;
  for (const char* name : {"B_Axial_Force (N)", "Y'_Shear (N)", "Z'_Shear (N)"})
    for (int element : {1, 2}) {
      const std::size_t middle = Diagram(plus.at(name), element).size() / 2;
      ASSERT_EQ(middle, 10u);
      double sum = 0.0, first = 0.0;
      for (int m = 1; m <= model.modes; ++m) {
        const double v = Diagram(runs.reference.at("Mode" + std::to_string(m)).at(name), element).at(middle);
        sum += v * v;
        if (m == 1)
          first = v;
      }
      const double srss = std::sqrt(sum), s = Diagram(stat.at(name), element).at(middle);
      if (std::fabs(first) > 1e-9 * srss)
        continue;  // out of the plane, carried by the first mode
      ++checked;
      EXPECT_GT(srss, 100.0) << name << " element " << element;
      EXPECT_NEAR(std::fabs(Diagram(plus.at(name), element).at(middle) - s), srss, 1e-6 * srss)
          << name << " element " << element;
      EXPECT_NEAR(std::fabs(Diagram(minus.at(name), element).at(middle) - s), srss, 1e-6 * srss)
          << name << " element " << element;
    }
  EXPECT_EQ(checked, 4);  // N of both, the column's and the arm's in-plane shear
}

// Without combined load cases the run names its two slots after
// "Load_Case_1"; the last slot closes the file.
TEST(StrakonSpectrum, WithoutCombinedCases)
{
  const fs::path dir = ScratchDir("strakon_spectrum", "single");
  WriteText(dir / "frame.dat", ShearFrame("Lumped", ""));
  ASSERT_EQ(RunStrakon(dir, "frame.dat"), 0) << ReadText(dir / "stderr.txt");
  const auto blocks = ByAnalysis(dir / "frame.moravel.res");
  EXPECT_EQ(blocks.count("Load_Case_1+Seismic_dynamic"), 1u);
  EXPECT_EQ(blocks.count("Load_Case_1-Seismic_dynamic"), 1u);
  EXPECT_EQ(blocks.count("Max_Min"), 1u);
}

TEST(StrakonSpectrum, PeriodOutsideTheTable)
{
  const fs::path dir = ScratchDir("strakon_spectrum", "outside");
  std::string input = ShearFrame("Lumped", "");
  input.replace(input.find("0.05 2.0"), 8, "0.2 2.0");
  WriteText(dir / "frame.dat", input);
  EXPECT_EQ(RunStrakon(dir, "frame.dat"), 2);
  EXPECT_NE(ReadText(dir / "stderr.txt").find("error The least period don't enter in the table"), std::string::npos);
}

// One tetrahedron on three fixed corners; its fourth corner, free in x
// only, carries a point mass. The material has no weight, so the element
// adds no mass; the frequency is that of the corner's stiffness k = V G with
// the mass.
TEST(StrakonSpectrum, TetrahedronWithPointMass)
{
  const double G = 1e6 / 2.5, k = G / 6.0, m = 1.0;
  const fs::path dir = ScratchDir("strakon_spectrum", "tetra");
  const std::string input =
      "problem type 3d\nanalysis_type Dynamic\n"
      "dynamics_analysis_type Spectrum_Analysis\nnumber_of_modes 1\nmatrix_storage Lumped\n"
      "damping_type Modal_Damping\ndamping_ratio 0.05\nspectrum_analysis_type User_defined_spectrum\n"
      "begin_spectral_table\n0.001 3.0\n1.0 3.0\nend_table\njx 1 jy 0 jz 0\n"
      "WriteAsciiResults\nmesh dimension 3 elemtype Tetrahedra nnode 4\ncoordinates\n"
      "1 0 0 0\n2 1 0 0\n3 0 1 0\n4 0 0 1\nend coordinates\nelements\n1 1 2 3 4 1\nend elements\n"
      "materials\n1 E=1e6 nu=0.25\nend materials\n"
      "constraints\n1 111 0 0 0\n2 111 0 0 0\n3 111 0 0 0\n4 011 0 0 0\nend constraints\n"
      "nodal_point_mass\n4 1 1 1\nend\nnodal_point_loads\n4 10 0 0\nend\n";
  WriteText(dir / "tetra.dat", input);
  ASSERT_EQ(RunStrakon(dir, "-i info.txt tetra.dat"), 0) << ReadText(dir / "stderr.txt");
  const std::string info = ReadText(dir / "info.txt");
  const std::size_t at = info.find("Freq_1 [Hz]=");
  ASSERT_NE(at, std::string::npos);
  EXPECT_NEAR(std::stod(info.substr(at + 12)), std::sqrt(k / m) / (2.0 * M_PI), 1e-5);

  // |u| = S Gamma / w^2 with Gamma = sqrt(m) and a unit-mass mode 1 / sqrt(m).
  const double seismic = 3.0 / (k / m), us = 10.0 / k;
  const auto blocks = ByAnalysis(dir / "tetra.moravel.res");
  const Block& plus = blocks.at("Load_Case_1+Seismic_dynamic").at("Stresses (Pa)");
  const Block& minus = blocks.at("Load_Case_1-Seismic_dynamic").at("Stresses (Pa)");
  EXPECT_NEAR(Row(blocks.at("Load_Case_1+Seismic_dynamic").at("Displacements (m)"), 4, 0), us + seismic, 1e-9);
  EXPECT_NEAR(Row(blocks.at("Load_Case_1-Seismic_dynamic").at("Displacements (m)"), 4, 0), us - seismic, 1e-9);
  // The smoothed shear txz of the static load plus and minus that of the
  // mode.
  ASSERT_FALSE(plus.rows.empty());
  ASSERT_FALSE(minus.rows.empty());
  std::ostringstream rows;
  for (double v : plus.rows[0].second)
    rows << v << " ";
  const double tp = plus.rows[0].second.at(5), tm = minus.rows[0].second.at(5);
  EXPECT_NEAR(tp + tm, 2.0 * G * us, 1e-6 * G * seismic) << rows.str();
  EXPECT_NEAR(std::fabs(tp - tm), 2.0 * G * seismic, 1e-6 * G * seismic) << rows.str();
}

// One quadrilateral shell with a single free degree (x at node 3) that
// carries a point mass and a static load: every value is proportional to
// that degree's displacement, so the "+Seismic" and "-Seismic" membrane
// forces are the static ones times (u_s + u_m) / u_s and (u_s - u_m) / u_s.
TEST(StrakonSpectrum, QuadrilateralStrengthsCombine)
{
  const fs::path dir = ScratchDir("strakon_spectrum", "quad");
  const std::string input =
      "problem type 3d\nanalysis_type Dynamic\n"
      "dynamics_analysis_type Spectrum_Analysis\nnumber_of_modes 1\nmatrix_storage Lumped\n"
      "damping_type Modal_Damping\ndamping_ratio 0.05\nspectrum_analysis_type User_defined_spectrum\n"
      "begin_spectral_table\n0.0001 3.0\n10 3.0\nend_table\njx 1 jy 0 jz 0\n"
      "WriteAsciiResults\nmesh dimension 3 elemtype Quadrilateral nnode 4\ncoordinates\n"
      "1 0 0 0\n2 1 0 0\n3 1 1 0\n4 0 1 0\nend coordinates\nelements\n1 1 2 3 4 1\nend elements\n"
      "materials\n1 E=1e6 nu=0.25 t=0.1 Weight=0\nend materials\n"
      "constraints\n1 111111 0 0 0 0 0 0\n2 111111 0 0 0 0 0 0\n3 011111 0 0 0 0 0 0\n"
      "4 111111 0 0 0 0 0 0\nend constraints\n"
      "nodal_point_mass\n3 1 1 1 0 0 0\nend\nnodal_point_loads\n3 10 0 0 0 0 0\nend\n";
  WriteText(dir / "quad.dat", input);
  ASSERT_EQ(RunStrakon(dir, "quad.dat"), 0) << ReadText(dir / "stderr.txt");
  const auto blocks = ByAnalysis(dir / "quad.moravel.res");
  const auto& plus = blocks.at("Load_Case_1+Seismic_dynamic");
  const auto& minus = blocks.at("Load_Case_1-Seismic_dynamic");
  const double up = Row(plus.at("Displacements (m)"), 3, 0), um = Row(minus.at("Displacements (m)"), 3, 0);
  const double us = 0.5 * (up + um), seismic = 0.5 * (up - um);
  ASSERT_GT(us, 0.0);
  ASSERT_GT(seismic, 0.0);
  const Block& np = plus.at("Axial_Force (N/m)");
  const Block& nm = minus.at("Axial_Force (N/m)");
  ASSERT_EQ(np.rows.size(), nm.rows.size());
  ASSERT_FALSE(np.rows.empty());
  for (std::size_t g = 0; g < np.rows.size(); ++g)
    for (std::size_t k = 0; k < 3; ++k) {
      const double a = np.rows[g].second.at(k), b = nm.rows[g].second.at(k);
      const double s = 0.5 * (a + b);
      EXPECT_NEAR(std::fabs(a - b) / 2.0, std::fabs(s) * seismic / us, 1e-5 * (std::fabs(s) + 1.0)) << g << " " << k;
    }
}

}  // namespace
