// The viscous stress where the viscosity varies, end to end: the momentum's
// viscous term is div(nu (grad u + grad u^T)), whose part
// div(nu grad u^T) = grad nu . du/dx_k (for div u = 0) vanishes only for a
// uniform viscosity or a parallel flow. The unit square on triangles and on
// quadrilaterals, nodal and elemental assembly, the viscosity a function of
// position or of the solved temperature (held at T = x) or an eddy
// viscosity: a shear box whose pressure carries that part alone, and a
// manufactured flow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2erun.h"
#include "tests/fluvaneres.h"

namespace {

namespace fs = std::filesystem;

// A way to reach the viscosity: element kind, assembly and whether it reads
// the temperature.
struct Path {
  const char* name;
  bool quadrilaterals, elemental, temperature;
};

const Path kPaths[] = {{"triangles_nodal", false, false, false},
                       {"quadrilaterals_nodal", true, false, false},
                       {"triangles_elemental", false, true, false},
                       {"quadrilaterals_elemental", true, true, false},
                       {"triangles_nodal_temperature", false, false, true},
                       {"quadrilaterals_elemental_temperature", true, true, true}};

// The flow in the box: the viscosity as a function of x (written with Tm for
// the temperature path), the accelerations, whether the boundary and the
// start take u = (y, 0) (else u = 0), and the length L of the mixing-length
// model, nu_t = |S| L, where it adds an eddy viscosity (its limit raised
// far above the start's).
struct Flow {
  std::string viscosity;
  std::string accelerations[2];
  bool shear;
  std::string eddyLength;
};

// n x n cells of the unit square, density 1; the velocity prescribed on the
// whole boundary, the pressure 0 at the middle of the bottom. Backward
// Euler from rest (or from the shear), 100 steps of 0.1 s to a steady flow.
std::string BoxData(int n, const Path& path, const Flow& flow)
{
  const auto node = [n](int i, int j) { return 1 + i + (n + 1) * j; };
  std::ostringstream d;
  d.precision(15);
  d << "FLUVANE_2D;\nOutputUnits Length [m] Time [s] Mass [Kg];\nInternalUnits Length [m] Time [s] Mass [Kg];\n"
    << "ProblemDefinition;\nGeneralData Number_of_Steps 100 Time_Increment \"0.1\" [s] OutPut_Step 100 "
    << "Max_Iterations 3 Assembling_Type " << (path.elemental ? 2 : 1) << ";\n"
    << "PhysicalData Gravity 0 0 0 [m/s2] Pres_Origin 1 1 0 [m];\nNodes CoordinateUnits [m];\n";
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i)
      d << node(i, j) << ' ' << static_cast<double>(i) / n << ' ' << static_cast<double>(j) / n << " 0\n";
  const bool eddy = !flow.eddyLength.empty();
  d << "FluidDefinition Solve_NavierStokes " << (path.temperature ? "Solve_Temperature " : "")
    << (eddy ? "Solve_Mixing_Length TVscMaximum 1e12 " : "")
    << "Integration_Scheme Backward_Euler;\nInitialDataFunctions;\n"
    << (flow.shear ? "Function VelocityX \"y\" [m/s];\n" : "")
    << (eddy ? "Function EddyLength \"" + flow.eddyLength + "\" [m];\n" : "")
    << (path.temperature ? "Function Temperature \"x\" [Gt];\n" : "") << "EndInitialDataFunctions;\nElmSets;\n"
    << "Set 1 Type Fluid Name Box ElmType " << (path.quadrilaterals ? "Quadrilateral NNode 4" : "Triangle NNode 3")
    << ";\nPhysicalPropertiesFunctions;\nFunction Density \"1\" [Kg/m3];\n";
  std::string viscosity = flow.viscosity;
  if (path.temperature) {
    d << "Function Conductivity \"1\" [W/m.Gt];\nFunction SpecificHeat \"1\" [J/Kg.Gt];\n";
    for (std::size_t at; (at = viscosity.find('x')) != std::string::npos;)
      viscosity.replace(at, 1, "Tm");
  }
  d << "Function Viscosity \"" << viscosity << "\" [Kg/m.s];\n";
  for (int c = 0; c < 2; ++c)
    if (!flow.accelerations[c].empty())
      d << "Function Acceleration" << (c == 0 ? 'X' : 'Y') << " \"" << flow.accelerations[c] << "\" [m/s2];\n";
  d << "EndPhysicalPropertiesFunctions;\nElements\n";
  int e = 0;
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      const int a = node(i, j), b = node(i + 1, j), c = node(i + 1, j + 1), q = node(i, j + 1);
      if (path.quadrilaterals) {
        d << ++e << ' ' << a << ' ' << b << ' ' << c << ' ' << q << '\n';
      } else {
        d << ++e << ' ' << a << ' ' << b << ' ' << c << '\n';
        d << ++e << ' ' << a << ' ' << c << ' ' << q << '\n';
      }
    }
  d << "End Elements\nEndElmSets;\nBoundary;\nBoundaryUnits Length [m] Time [s] Mass [Kg];\n";
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      if (i == 0 || i == n || j == 0 || j == n)
        d << "Node " << node(i, j) << " Velc " << (flow.shear ? static_cast<double>(j) / n : 0.0) << " 0 0;\n";
      if (path.temperature)
        d << "Node " << node(i, j) << " Temp " << static_cast<double>(i) / n << ";\n";
    }
  d << "Node " << node(n / 2, 0) << " Pres 0;\nEndBoundary;\nTotalDefinition;\n"
    << "ToleranceData VelConvergenceNorm 1e-8 PreConvergenceNorm 1e-8;\nElmSets;\nEndElmSets;\n";
  return d.str();
}

// Runs the box and gives the rows (node, values) of the last velocity and
// pressure blocks.
struct Fields {
  std::vector<std::vector<double>> velocity, pressure;
};

Fields RunBox(const std::string& name, int n, const Path& path, const Flow& flow)
{
  const fs::path dir = e2e::ScratchDir("fluvane_viscosity", name + "_" + path.name + "_" + std::to_string(n));
  e2e::WriteText(dir / "box.dat", BoxData(n, path, flow));
  EXPECT_EQ(e2e::RunIn(dir, std::string(BIN_DIR) + "/fluvane -2D -name box.dat -no_timetable > out.txt 2>&1"), 0)
      << e2e::ReadText(dir / "out.txt");
  const std::string res = e2e::ReadText(dir / "box.dat.res");
  return {e2e::BlockRows(res, res.rfind("Result \"Velocity")), e2e::BlockRows(res, res.rfind("Result \"Pressure ("))};
}

// The position (x, y) of node k (1-based) of the n x n box.
double At(int k, int n, int axis)
{
  return static_cast<double>(axis == 0 ? (k - 1) % (n + 1) : (k - 1) / (n + 1)) / n;
}

// u = (y, 0) with nu = 1 + 3 x: div(nu (grad u + grad u^T)) = (0, 3), so
// the pressure rises by 3 per unit of y; div(nu grad u) alone is 0 and left
// the pressure uniform. The viscosity is given, or read off the temperature,
// or is 1 plus the mixing-length model's eddy viscosity |S| L with L = 3 x
// (|S| = 1 in this shear), which the momentum once left out of that part
// (dp/dy 0). The least-squares slope of p over the nodes.
TEST(FluvaneViscosity, ShearBoxPressureCarriesTheTransposedStress)
{
  constexpr int n = 10;
  const Flow laminar{"1+3*x", {"", ""}, true, ""}, eddy{"1", {"", ""}, true, "3*x"};
  const auto slope = [&](const Path& path, const Flow& flow) {
    const Fields f = RunBox(flow.eddyLength.empty() ? "shear" : "eddy", n, path, flow);
    EXPECT_EQ(f.pressure.size(), static_cast<std::size_t>((n + 1) * (n + 1)));
    double sy = 0.0, yy = 0.0, sum = 0.0;
    for (const auto& row : f.pressure)
      sum += row.at(1);
    const double mean = sum / static_cast<double>(f.pressure.size());
    for (const auto& row : f.pressure) {
      const double y = At(static_cast<int>(row.at(0)), n, 1) - 0.5;
      sy += y * (row.at(1) - mean);
      yy += y * y;
    }
    return sy / yy;
  };
  for (const Path& path : kPaths) {
    SCOPED_TRACE(path.name);
    EXPECT_NEAR(slope(path, laminar) / 3.0, 1.0, 0.02);
    if (!path.temperature) {
      EXPECT_NEAR(slope(path, eddy) / 3.0, 1.0, 0.02) << "eddy viscosity";
    }
  }
}

// u = curl psi, psi = 0.1 sin^2(pi x) sin^2(pi y) / pi, p = 0, nu = 1 + 3 x^2:
// the accelerations are u . grad u - div(nu (grad u + grad u^T)), derived
// symbolically. The largest nodal error against u relative to max |u| at
// n = 10 and 20 falls at second order (by 3.9 to 4.2 measured; 0.45 % and
// below at n = 40); without the transposed part it stalled near 3.5 %.
TEST(FluvaneViscosity, ManufacturedFlowConvergesAtSecondOrder)
{
  const Flow manufactured{
      "1+3*x^2",
      {"pi*sin(pi*y)*(120*pi*x^2*sin(pi*x)^2*cos(pi*y) - 30*pi*x^2*cos(pi*y) - 120*x*sin(pi*x)*cos(pi*x)*cos(pi*y)"
       " + sin(pi*x)^3*sin(pi*y)*cos(pi*x) + 40*pi*sin(pi*x)^2*cos(pi*y) - 10*pi*cos(pi*y))/25",
       "pi*(30*pi*x^2*sin(pi*x)*cos(pi*x) - 120*pi*x^2*sin(pi*x)*sin(pi*y)^2*cos(pi*x) - 30*x*sin(pi*x)^2"
       " + 30*x*sin(pi*y)^2 + sin(pi*x)^2*sin(pi*y)^3*cos(pi*y) - 40*pi*sin(pi*x)*sin(pi*y)^2*cos(pi*x)"
       " + 10*pi*sin(pi*x)*cos(pi*x))/25"},
      false,
      ""};
  const auto error = [&](const Path& path, int n) {
    const Fields f = RunBox("manufactured", n, path, manufactured);
    double largest = 0.0, peak = 0.0;
    for (const auto& row : f.velocity) {
      const int k = static_cast<int>(row.at(0));
      const double x = M_PI * At(k, n, 0), y = M_PI * At(k, n, 1);
      const double u = 0.2 * std::sin(x) * std::sin(x) * std::sin(y) * std::cos(y);
      const double v = -0.2 * std::sin(x) * std::cos(x) * std::sin(y) * std::sin(y);
      largest = std::max(largest, std::hypot(row.at(1) - u, row.at(2) - v));
      peak = std::max(peak, std::hypot(u, v));
    }
    return largest / peak;
  };
  for (const Path& path : kPaths) {
    SCOPED_TRACE(path.name);
    const double coarse = error(path, 10), fine = error(path, 20);
    EXPECT_LT(fine, 0.022) << "n = 10: " << coarse;
    EXPECT_GT(coarse / fine, 3.4) << "n = 10: " << coarse << ", n = 20: " << fine;
  }
}

}  // namespace
