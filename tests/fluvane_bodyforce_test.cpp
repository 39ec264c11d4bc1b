// The force on a body end to end: the cylinder in a channel at Re = 20
// (examples/fluvane/bodychannel, coarsest gmsh mesh). The drag and lift that
// fluvane writes to ".for" are checked against the volume-integral force
// computed here from the velocity and pressure of ".res" (John 2004, after
// Babuska & Miller 1984), an independent evaluation of the same discrete
// field, as are the wall loads of ".skon.res", and the drag coefficient
// against the benchmark's reference value. The moment on a turning wall:
// circular Couette flow against its closed form, and a rigid rotation that
// loads its walls with nothing.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2erun.h"
#include "tests/fluvaneres.h"

namespace {

namespace fs = std::filesystem;

constexpr double kViscosity = 1e-3;  // kinematic: density 1 in bodychannel.dat
constexpr double kMeanInflow = 0.2, kDiameter = 0.1;
constexpr double kReferenceDrag = 5.57953523384;  // c_D, John (2004)

struct Mesh {
  std::map<int, std::array<double, 2>> nodes;
  std::vector<std::array<int, 3>> triangles;
  std::vector<std::array<int, 2>> segments;
  std::set<int> body;
};

// Nodes, the fluid set's triangles and the nodes of the body set.
Mesh ReadMesh(const std::string& text)
{
  Mesh mesh;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line) && line != "Nodes CoordinateUnits [m];") {
  }
  for (int n; std::getline(in, line) && !line.starts_with("FluidDefinition");) {
    std::array<double, 2> x{};
    std::istringstream(line) >> n >> x[0] >> x[1];
    mesh.nodes[n] = x;
  }
  for (int set = 0; set < 2 && std::getline(in, line);) {
    if (line != "Elements")
      continue;
    for (int e = 0; std::getline(in, line) && line != "End Elements";) {
      std::array<int, 3> t{};
      std::istringstream values(line);
      values >> e >> t[0] >> t[1];
      if (set == 0) {
        values >> t[2];
        mesh.triangles.push_back(t);
      } else {
        mesh.segments.push_back({t[0], t[1]});
        mesh.body.insert({t[0], t[1]});
      }
    }
    ++set;
  }
  return mesh;
}

// The last block of a result: node -> values.
std::map<int, std::vector<double>> LastBlock(const std::string& text, const std::string& result)
{
  std::map<int, std::vector<double>> values;
  for (const auto& row : e2e::BlockRows(text, text.rfind("Result \"" + result)))
    values[static_cast<int>(row.at(0))] = {row.begin() + 1, row.end()};
  return values;
}

// F = -[(nu (grad u + grad u^T), grad v) + (u . grad u, v) - (p, div v)] with
// v = phi e_c, phi the sum of the body nodes' shape functions; exact on
// linear triangles.
std::array<double, 2> VolumeForce(const Mesh& mesh, const std::map<int, std::vector<double>>& u,
                                  const std::map<int, std::vector<double>>& p)
{
  std::array<double, 2> force{};
  for (const auto& t : mesh.triangles) {
    double phi[3], x[3][2];
    for (int a = 0; a < 3; ++a) {
      phi[a] = mesh.body.count(t[a]) ? 1.0 : 0.0;
      x[a][0] = mesh.nodes.at(t[a])[0];
      x[a][1] = mesh.nodes.at(t[a])[1];
    }
    if (phi[0] + phi[1] + phi[2] == 0.0)
      continue;
    const double twice = (x[1][0] - x[0][0]) * (x[2][1] - x[0][1]) - (x[2][0] - x[0][0]) * (x[1][1] - x[0][1]);
    double dn[3][2];
    for (int a = 0; a < 3; ++a) {
      const int b = (a + 1) % 3, c = (a + 2) % 3;
      dn[a][0] = (x[b][1] - x[c][1]) / twice;
      dn[a][1] = (x[c][0] - x[b][0]) / twice;
    }
    const double area = twice / 2;
    double gphi[2] = {0, 0}, grad[2][2] = {{0, 0}, {0, 0}}, meanP = 0;
    for (int a = 0; a < 3; ++a) {
      meanP += p.at(t[a]).at(0) / 3;
      for (int d = 0; d < 2; ++d) {
        gphi[d] += phi[a] * dn[a][d];
        for (int c = 0; c < 2; ++c)
          grad[c][d] += u.at(t[a]).at(static_cast<std::size_t>(c)) * dn[a][d];
      }
    }
    for (int c = 0; c < 2; ++c) {
      // (u . grad u)_c phi: linear times linear, by the mass matrix area/12 (1 + delta).
      double convective = 0.0;
      for (int a = 0; a < 3; ++a) {
        const double uc = u.at(t[a]).at(0) * grad[c][0] + u.at(t[a]).at(1) * grad[c][1];
        for (int b = 0; b < 3; ++b)
          convective += area / 12 * uc * phi[b] * (a == b ? 2 : 1);
      }
      const double viscous =
          kViscosity * area * ((grad[c][0] + grad[0][c]) * gphi[0] + (grad[c][1] + grad[1][c]) * gphi[1]);
      force[static_cast<std::size_t>(c)] -= viscous + convective - meanP * area * gphi[c];
    }
  }
  return force;
}

// Drag of the wall loads per unit area of ".skon.res" over the body's
// segments, each node taking half of its segments' lengths; the loads are
// those of the body on the fluid.
double WallLoadDrag(const Mesh& mesh, const std::string& text)
{
  std::map<int, double> tx;
  std::istringstream in(text);
  std::string line;
  for (int k = 0; k < 4; ++k)
    std::getline(in, line);
  double t[3];
  for (int node; in >> node >> t[0] >> t[1] >> t[2];)
    tx[node] = t[0];
  double drag = 0.0;
  for (const auto& [a, b] : mesh.segments) {
    const auto& xa = mesh.nodes.at(a);
    const auto& xb = mesh.nodes.at(b);
    drag -= std::hypot(xb[0] - xa[0], xb[1] - xa[1]) / 2 * (tx.at(a) + tx.at(b));
  }
  return drag;
}

// Drag and lift of the last ".for" record: pressure plus viscous force.
std::array<double, 2> RecordedForce(const std::string& text)
{
  const std::vector<std::string> lines = e2e::Lines(text);
  std::istringstream fields(lines.back());
  std::vector<double> v;
  for (std::string field; std::getline(fields, field, '\t');)
    v.push_back(field.starts_with('"') ? 0.0 : std::stod(field));
  return {v.at(2) + v.at(8), v.at(3) + v.at(9)};
}

TEST(FluvaneBodyForce, CylinderForceIsTheConsistentReaction)
{
  const fs::path dir = e2e::ScratchDir("fluvane_bodyforce", "bodychannel");
  const std::string data = e2e::ReadText(fs::path(EXAMPLES_DIR) / "fluvane/bodychannel/bodychannel.dat");
  e2e::WriteText(dir / "bodychannel.dat", data);
  ASSERT_EQ(e2e::RunIn(dir, std::string(BIN_DIR) + "/fluvane -2D -name bodychannel.dat -no_timetable > out.txt 2>&1"),
            0)
      << e2e::ReadText(dir / "out.txt");
  const Mesh mesh = ReadMesh(data);
  ASSERT_EQ(mesh.body.size(), 32u);
  const std::string res = e2e::ReadText(dir / "bodychannel.dat.res");
  const std::array<double, 2> volume = VolumeForce(mesh, LastBlock(res, "Velocity"), LastBlock(res, "Pressure ("));
  const std::array<double, 2> recorded = RecordedForce(e2e::ReadText(dir / "bodychannel.dat.for"));
  // The nodal velocity gradient gave a drag 9 % low on this mesh.
  EXPECT_NEAR(recorded[0] / volume[0], 1.0, 2e-3) << "drag " << recorded[0] << " volume " << volume[0];
  EXPECT_NEAR(recorded[1], volume[1], 1e-3 * volume[0]) << "lift " << recorded[1] << " volume " << volume[1];
  // Their lumped pressure p n differs from the face integral at second order.
  const double loads = WallLoadDrag(mesh, e2e::ReadText(dir / "bodychannel.dat.skon.res"));
  EXPECT_NEAR(loads / volume[0], 1.0, 1e-2) << "wall loads " << loads;
  const double cd = 2 * recorded[0] / (kMeanInflow * kMeanInflow * kDiameter);
  EXPECT_NEAR(cd / kReferenceDrag, 1.0, 0.02) << "c_D " << cd;
}

// An annulus R1 = 0.5 < r < R2 = 1 of nr x nt cells, each cut into two
// triangles, density 1 and the given viscosity; the rings are the bodies
// "Inner" and "Outer", their nodes given "Velc" Omega x r (Omega = 1; the
// outer ring at rest unless both turn), the pressure held at one node.
// Backward Euler from rest, dt 1, 3 iterations a step, the systems
// assembled as "Assembling_Type" `assembling` gives. The inner ring
// turning alone: Re = Omega R1 (R2 - R1) / nu = 10.
constexpr double kInner = 0.5, kOuter = 1.0, kAnnulusViscosity = 0.025;

// Both ways of assembling the flow systems: from nodal operators (1) and
// element by element (2).
struct Assembly {
  const char* name;
  int type;
};
constexpr Assembly kAssemblies[] = {{"nodal", 1}, {"elemental", 2}};

std::string AnnulusData(int nr, int nt, const std::string& viscosity, bool bothTurn, int steps, int assembling)
{
  const auto id = [nt](int i, int j) { return i * nt + (j % nt) + 1; };
  const auto radius = [nr](int i) { return kInner + (kOuter - kInner) * i / nr; };
  const auto angle = [nt](int j) { return 2.0 * M_PI * j / nt; };
  std::ostringstream d;
  d.precision(15);
  d << "FLUVANE_2D;\nOutputUnits Length [m] Time [s] Mass [Kg];\nInternalUnits Length [m] Time [s] Mass [Kg];\n"
    << "ProblemDefinition;\nGeneralData Number_of_Steps " << steps << " Time_Increment \"1\" [s] OutPut_Step " << steps
    << " Max_Iterations 3 Assembling_Type " << assembling
    << ";\nPhysicalData Gravity 0 0 0 [m/s2];\nNodes CoordinateUnits [m];\n";
  for (int i = 0; i <= nr; ++i)
    for (int j = 0; j < nt; ++j)
      d << id(i, j) << ' ' << radius(i) * std::cos(angle(j)) << ' ' << radius(i) * std::sin(angle(j)) << " 0\n";
  d << "FluidDefinition Solve_NavierStokes Integration_Scheme Backward_Euler;\nInitialDataFunctions;\n"
    << "EndInitialDataFunctions;\nElmSets;\nSet 1 Type Fluid Name Fluid ElmType Triangle NNode 3;\n"
    << "PhysicalPropertiesFunctions;\nFunction Density \"1\" [Kg/m3];\nFunction Viscosity \"" << viscosity
    << "\" [Kg/m.s];\nEndPhysicalPropertiesFunctions;\nElements\n";
  int e = 0;
  for (int i = 0; i < nr; ++i)
    for (int j = 0; j < nt; ++j) {
      d << ++e << ' ' << id(i, j) << ' ' << id(i + 1, j + 1) << ' ' << id(i, j + 1) << '\n';
      d << ++e << ' ' << id(i, j) << ' ' << id(i + 1, j) << ' ' << id(i + 1, j + 1) << '\n';
    }
  d << "End Elements\n";
  for (const int ring : {0, nr}) {
    d << "Set " << (ring == 0 ? 2 : 3) << " Type Body Name " << (ring == 0 ? "Inner" : "Outer")
      << " None_Wall Sharp_Angle 0.5 [rad] ElmType Linear NNode 2;\nPhysicalPropertiesFunctions;\n"
      << "EndPhysicalPropertiesFunctions;\nElements\n";
    for (int j = 0; j < nt; ++j)
      d << j + 1 << ' ' << id(ring, ring == 0 ? j + 1 : j) << ' ' << id(ring, ring == 0 ? j : j + 1) << '\n';
    d << "End Elements\n";
  }
  d << "EndElmSets;\nBoundary;\nBoundaryUnits Length [m] Time [s] Mass [Kg];\n";
  for (const int ring : {0, nr})
    for (int j = 0; j < nt; ++j) {
      const double speed = ring == 0 || bothTurn ? radius(ring) : 0.0;
      d << "Node " << id(ring, j) << " Velc " << -speed * std::sin(angle(j)) << ' ' << speed * std::cos(angle(j))
        << " 0;\n";
    }
  d << "Node " << id(nr / 2, 0) << " Pres 0;\nEndBoundary;\nTotalDefinition;\n"
    << "ToleranceData VelConvergenceNorm 1e-6 PreConvergenceNorm 1e-6;\nElmSets;\nEndElmSets;\n";
  return d.str();
}

// The moments about z of the bodies of the last ".for" record, pressure
// plus viscous, in the order of the record.
std::vector<double> RecordedMoments(const std::string& text)
{
  std::istringstream fields(e2e::Lines(text).back());
  std::vector<std::string> v;
  for (std::string field; std::getline(fields, field, '\t');)
    v.push_back(field);
  // Per body: its name, then force and moment of the pressure and of the viscosity.
  constexpr std::size_t kPerBody = 13, kPressureMomentZ = 6, kViscousMomentZ = 12;
  std::vector<double> moments;
  for (std::size_t at = 1; at + kPerBody <= v.size(); at += kPerBody)
    moments.push_back(std::stod(v.at(at + kPressureMomentZ)) + std::stod(v.at(at + kViscousMomentZ)));
  return moments;
}

std::vector<double> AnnulusMoments(const std::string& name, const std::string& viscosity, bool bothTurn, int steps,
                                   const Assembly& assembly)
{
  const fs::path dir = e2e::ScratchDir("fluvane_bodyforce", name + "_" + assembly.name);
  e2e::WriteText(dir / "annulus.dat", AnnulusData(16, 96, viscosity, bothTurn, steps, assembly.type));
  EXPECT_EQ(e2e::RunIn(dir, std::string(BIN_DIR) + "/fluvane -2D -name annulus.dat -no_timetable > out.txt 2>&1"), 0)
      << e2e::ReadText(dir / "out.txt");
  return RecordedMoments(e2e::ReadText(dir / "annulus.dat.for"));
}

// The viscosity mu = mu0 (1 + k r^2) of the annulus, its text and the
// torque of circular Couette flow on each cylinder (density 1, Omega = 1):
// r^2 tau_r,theta = mu r^3 d omega/dr = C is the same on every circle, so
// omega(R2) - omega(R1) = (C / mu0) (F(R2) - F(R1)) with F' = 1 / (r^3 (1 + k r^2)),
//   F(r) = -1 / (2 r^2) - k ln r + (k / 2) ln(1 + k r^2),
// and T = 2 pi |C| = 2 pi Omega mu0 / (F(R2) - F(R1)); for k = 0 the familiar
// 4 pi mu0 Omega R1^2 R2^2 / (R2^2 - R1^2).
struct AnnulusViscosity {
  const char* name;
  double k;
  std::string Text() const
  {
    std::ostringstream t;
    t << kAnnulusViscosity << "*(1+" << k << "*(x^2+y^2))";
    return t.str();
  }
  double CouetteTorque() const
  {
    const auto F = [this](double r) { return -0.5 / (r * r) - k * std::log(r) + 0.5 * k * std::log(1 + k * r * r); };
    return 2 * M_PI * kAnnulusViscosity / (F(kOuter) - F(kInner));
  }
};

const AnnulusViscosity kAnnulusViscosities[] = {{"uniform", 0.0}, {"varying", 3.0}};

// The inner cylinder turning, the outer at rest: the fluid brakes the inner
// one with T and drags the outer one with T, in both assembly modes. The
// flux nu du/dn of the Laplacian alone gave the turning wall 0.626 T, short
// by nu u_theta / r; the elemental streamline term without its projection
// braked the fluid itself (1.029 T inner, 0.982 T outer); a viscosity that
// varies needs the transposed stress in the momentum as well.
TEST(FluvaneBodyForce, CouetteTorqueOfATurningCylinder)
{
  for (const Assembly& assembly : kAssemblies)
    for (const AnnulusViscosity& mu : kAnnulusViscosities) {
      SCOPED_TRACE(std::string(assembly.name) + " " + mu.name);
      const std::vector<double> moment =
          AnnulusMoments(std::string("couette_") + mu.name, mu.Text(), false, 40, assembly);
      ASSERT_EQ(moment.size(), 2u);
      EXPECT_NEAR(moment[0] / -mu.CouetteTorque(), 1.0, 0.01) << "inner " << moment[0];
      EXPECT_NEAR(moment[1] / mu.CouetteTorque(), 1.0, 0.01) << "outer " << moment[1];
    }
}

// Both rings turning: the fluid turns with them as a rigid body, without
// shear, and loads neither wall, in both assembly modes and whatever the
// viscosity; the Laplacian's flux braked them with 1.13 T, the elemental
// streamline term without its projection the inner with 0.10 T and the
// outer with 0.41 T (u . grad u = -Omega^2 r damped along the streamlines).
TEST(FluvaneBodyForce, RigidRotationLoadsItsWallsWithNothing)
{
  for (const Assembly& assembly : kAssemblies)
    for (const AnnulusViscosity& mu : kAnnulusViscosities) {
      SCOPED_TRACE(std::string(assembly.name) + " " + mu.name);
      const std::vector<double> moment =
          AnnulusMoments(std::string("rigid_") + mu.name, mu.Text(), true, 100, assembly);
      ASSERT_EQ(moment.size(), 2u);
      EXPECT_LT(std::fabs(moment[0]), 0.01 * mu.CouetteTorque()) << "inner " << moment[0];
      EXPECT_LT(std::fabs(moment[1]), 0.01 * mu.CouetteTorque()) << "outer " << moment[1];
    }
}

}  // namespace
