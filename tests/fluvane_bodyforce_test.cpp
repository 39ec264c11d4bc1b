// The force on a body end to end: the cylinder in a channel at Re = 20
// (examples/fluvane/bodychannel, coarsest gmsh mesh). The drag and lift that
// fluvane writes to ".for" are checked against the volume-integral force
// computed here from the velocity and pressure of ".res" (John 2004, after
// Babuska & Miller 1984), an independent evaluation of the same discrete
// field, as are the wall loads of ".skon.res", and the drag coefficient
// against the benchmark's reference value.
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

// F = -[(nu grad u, grad v) + (u . grad u, v) - (p, div v)] with v = phi e_c,
// phi the sum of the body nodes' shape functions; exact on linear triangles.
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
      const double viscous = kViscosity * area * (grad[c][0] * gphi[0] + grad[c][1] * gphi[1]);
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

}  // namespace
