/*
 * Computes and writes the results of beam meshes: deflected shapes, internal force diagrams,
 * stresses, local axes and envelopes over successive calls. Each element is sampled at
 * NumOfDivisions + 1 points with DofsPerNode values per point, and these rows sit in one flat
 * table addressed by element number less the mesh's lowest. The Fill methods build an element's
 * rows from nodal displacements or end forces, then hand them to the load routines; the block
 * writers turn a filled table into result blocks. Load factors are stored in the shared load
 * objects, so they hold only for the case and time last asked for.
 */
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "strakon/analysis/analysis.h"
#include "strakon/base/matriu3.h"
#include "strakon/base/messages.h"
#include "strakon/elements/elementloads.h"
#include "strakon/elements/elemgeometry.h"
#include "strakon/model/elem.h"
#include "strakon/model/eulerangles.h"
#include "strakon/model/loadtype.h"
#include "strakon/model/material.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"

namespace strakon {

namespace {

struct Diagram {
  const char* name;
  const char* quantity;
};

// The order must follow k in DrawStrength, since WriteDiagramBlocks reads entry k - 1; six entries
// also bound DofsPerNode there. The hex escape ends before the m because m is not a hex digit.
constexpr Diagram Diagrams[6] = {{"B_Axial_Force", "N"}, {"Y'_Shear", "N"},         {"Z'_Shear", "N"},
                                 {"Torsor", "N\xB7m"},   {"Y'_Momentus", "N\xB7m"}, {"Z'_Momentus", "N\xB7m"}};

// Turns the element's material pointer into a reference for the callers. The dereference relies on
// FatalMessage not returning.
const Material& BeamMaterial(Project& project, const Elem& e)
{
  const Material* m = e.GiveMaterial(project.Materials);
  if (!m)
    FatalMessage("error: Material in element: ", e.Number, " doesn't exist\n");
  return *m;
}

double Length(const Elem& e)
{
  return std::sqrt(SquaredDistance(*e.Nodes[0], *e.Nodes[1]));
}

// Internal force k (1..n) at t of an element of length L from its end
// records E1, E2 (n values each): with f(t) = E1[k] (1 - t) - E2[k] t,
// N = -f, Qy, Qz, T = f, My = E1[5] + E1[3] t L, Mz = E1[2] t L - E1[6].
double DrawStrength(const double* ends, int32_t n, int k, double t, double L)
{
  // Components count from 1 as in the formulas; the record of the second end starts n values after
  // that of the first.
  const auto E1 = [&](int c) { return ends[c - 1]; };
  const auto E2 = [&](int c) { return ends[n + c - 1]; };
  // End forces in balance have opposite signs, so the minus makes f constant: with E1 = 100 and E2
  // = -100, f = 100 (1 - t) + 100 t = 100 everywhere and N = -100.
  const auto f = [&](int c) { return E1(c) * (1.0 - t) - E2(c) * t; };
  switch (k) {
    case 1:
      return -f(1);
    case 2:
    case 3:
    case 4:
      return f(k);
    case 5:
      // The moment comes from the first end alone, by its moment and shear. With E1(5) = -20,
      // E1(3) = 10 and L = 4 it is -20 at t = 0, 0 at t = 0.5 and 20 at t = 1.
      return E1(5) + E1(3) * t * L;
    case 6:
      return E1(2) * t * L - E1(6);
    default:
      return 0.0;
  }
}

}  // namespace

// Gives the force from the end records only; the part of loads within the span is added by
// FillDiagramRows. The table holds 2 n values per element, so with n = 6 the fourth element from
// the lowest starts at 2 * 3 * 6 = 36.
double Analysis::GiveBeamStrength(int meshIndex, const Elem& elem, int k, double t, double L) const
{
  const int32_t n = project.DofsPerNode;
  const int32_t e = elem.Number - project.Meshes[meshIndex]->GiveElems().Lowest();
  const std::size_t at = static_cast<std::size_t>(2 * e * n);
  const double* ends = &ElementStrengths[project.CurrentCase][meshIndex][at];
  const double sign = GiveSeismicSign();
  if (sign == 0.0)
    return DrawStrength(ends, n, k, t, L);
  // A spectrum case: its static end forces (the case's less the signed
  // combined ones) drawn as above, plus or minus the SRSS of the modal
  // values at t.
  double own[2 * MaxNodeDofs];
  // The stored end forces already contain sign times these values, so subtracting the same product
  // leaves the static part. Both tables must therefore share one layout.
  const double* seismic = &SpectralSquares[meshIndex][at];
  for (int32_t i = 0; i < 2 * n; ++i)
    own[i] = ends[i] - sign * seismic[i];
  return DrawStrength(own, n, k, t, L) + sign * GiveSpectrumDiagramValue(meshIndex, e, k, t);
}

// Fills the first three values of n rows with the displacement of points along the beam: a cubic
// over the deformed chord, less the undeformed position. The rows are assigned, so this must run
// before anything is added to them. It needs n >= 2, as n - 1 divides.
void Analysis::CalcBeamDeflection(const Elem& elem, const Matriu& rotation, int n, double* rows, int global,
                                  const ReaVec& displacements) const
{
  const int32_t width = project.DofsPerNode;
  const Node& P1 = *elem.Nodes[0];
  const Node& P2 = *elem.Nodes[1];
  double u1[MaxNodeDofs] = {}, u2[MaxNodeDofs] = {};
  // With the element given, a hinged end reads the element's own rotations.
  GiveNodeValues(P1, u1, displacements, &elem);
  GiveNodeValues(P2, u2, displacements, &elem);
  const double L = Length(elem);

  // The deformed end points; the line between them is the chord from which the bending is
  // measured, so rigid motion of the beam stays out of the slopes.
  ReaVec3 q1(P1[0] + u1[0], P1[1] + u1[1], P1[2] + u1[2]);
  ReaVec3 q2(P2[0] + u2[0], P2[1] + u2[1], P2[2] + u2[2]);
  ReaVec3 chord = q2 - q1;
  Matriu3 C;
  CalcArbitraryAxes(chord / chord.Norm(), C);

  // Slopes of the rotated end sections across the deformed chord.
  double slope[2][2];
  Matriu3 R;
  const double* rot[2] = {u1 + 3, u2 + 3};
  for (int end = 0; end < 2; ++end) {
    // The first column of the rotation is the undeformed beam axis in global components. Turning
    // it by the nodal rotation vector gives the direction of the end section's normal.
    ReaVec3 axis(rotation(1, 1), rotation(2, 1), rotation(3, 1));
    const ReaVec3 r(rot[end][0], rot[end][1], rot[end][2]);
    const double angle = r.Norm();
    // A vanishing rotation has no axis to normalise, so the division is skipped and the beam axis
    // keeps its direction.
    if (angle >= 1e-15) {
      CalcRotationAboutAxis(R, r / angle, angle);
      axis = R * axis;
    }
    double c[3];
    // Projects the turned axis on the columns of C: the first lies along the chord, the other two
    // across it. The ratios below are thus slopes against the chord in two planes.
    for (int i = 0; i < 3; ++i)
      c[i] = C(1, i + 1) * axis[0] + C(2, i + 1) * axis[1] + C(3, i + 1) * axis[2];
    slope[end][0] = c[1] / c[0];
    slope[end][1] = c[2] / c[0];
  }

  for (int j = 0; j < n; ++j) {
    const double x = L * j / (n - 1);
    const double s = static_cast<double>(j) / (n - 1);
    double w[2];
    for (int d = 0; d < 2; ++d) {
      const double s1 = slope[0][d], s2 = slope[1][d];
      // Coefficients of the cubic with w = 0 at both ends and slopes s1 and s2 there. With L = 2,
      // s1 = 0.1 and s2 = -0.1, a = 0 and b = -0.05, so w = 0.05 at midspan.
      const double a = (s1 + s2) / (L * L), b = -(2.0 * s1 + s2) / L;
      w[d] = ((a * x + b) * x + s1) * x;
    }
    double g[3];
    for (int i = 0; i < 3; ++i)
      g[i] = q1[i] + s * chord[i] + w[0] * C(i + 1, 2) + w[1] * C(i + 1, 3) - (P1[i] + s * (P2[i] - P1[i]));
    double* row = rows + j * width;
    // Without the global flag the displacement is projected on the columns of the rotation, which
    // gives its components in the beam's own axes.
    for (int i = 0; i < 3; ++i)
      row[i] = global ? g[i] : rotation(1, i + 1) * g[0] + rotation(2, i + 1) * g[1] + rotation(3, i + 1) * g[2];
  }
}

// Sets the factor of each load in the element's chain for the current case and returns the chain,
// null when there is none. The factors overwrite those of an earlier call, so a chain must be used
// before the case changes.
LoadType* Analysis::GiveFactoredLoads(int32_t elemNumber) const
{
  LoadType* first = project.StaticLoads.Get(elemNumber);
  for (LoadType* l = first; l; l = l->Next)
    l->Factor = project.CombinedLoadCases.GiveFactor(project.CurrentCase, l->GiveName());
  return first;
}

LoadType* Analysis::GiveFactoredDynamicLoads(int32_t elemNumber) const
{
  Project& p = project;
  // Dynamic loads count only in a time history that has begun its dynamic phase; otherwise the
  // null chain makes the callers' loops empty.
  if (!p.Dynamics || p.DynamicPhase == 0 || p.IsSpectrumAnalysis())
    return nullptr;
  LoadType* first = p.DynamicLoads.Get(elemNumber);
  const double time = WrittenStep * p.DeltaT;
  for (LoadType* l = first; l; l = l->Next) {
    l->Factor = p.CombinedLoadCases.GiveFactor(p.CurrentCase, l->GiveName());
    // The time function scales the case factor at the written step: step 50 with DeltaT = 0.01 is
    // evaluated at 0.5. A load without a function keeps its case factor.
    if (l->Function)
      l->Factor *= l->Function->GiveValue(time, p.Tables.GiveRows(l->Function->TableNumber));
  }
  return first;
}

// Returns the displacements from which shapes are drawn. Outside a spectrum case this is the
// project's own vector without a copy; otherwise it is scratch, which must outlive the returned
// reference.
const ReaVec& Analysis::GiveDrawnDisplacements(ReaVec& scratch) const
{
  const ReaVec& u = project.CaseDisplacements[project.CurrentCase];
  const double sign = GiveSeismicSign();
  if (sign == 0.0)
    return u;
  scratch = u;
  // Takes the signed seismic share out again, leaving the static displacements; FillDeflectionRows
  // adds the seismic shape point by point.
  for (int32_t i = 0; i < scratch.Length(); ++i)
    scratch[i] -= sign * SeismicDisplacements[i];
  return scratch;
}

// The deflected shape of u, in a spectrum case plus or minus the SRSS of
// the modal shapes, with the span parts of the element's static loads and,
// at a written step of a time history, of its dynamic loads at that step.
void Analysis::FillDeflectionRows(const Elem& elem, Matriu& axes, const ReaVec& u, double* rows) const
{
  // The axes must be set first: the deflection, spectrum and load steps below all use them.
  CalcTransfMatrixBeam(elem, axes, &BeamMaterial(project, elem), project.ProblemType);
  const int n = project.NumOfDivisions + 1;
  CalcBeamDeflection(elem, axes, n, rows, 1, u);
  const double sign = GiveSeismicSign();
  if (sign != 0.0)
    AddSpectrumDeflections(elem, axes, n, sign, rows);
  LoadType* const chains[2] = {GiveFactoredLoads(elem.Number), GiveFactoredDynamicLoads(elem.Number)};
  if (!chains[0] && !chains[1])
    return;
  double EIy, EIz, EA;
  GiveAnyBeamProps(elem, project.Materials, EIy, EIz, EA);
  for (const LoadType* loads : chains)
    for (const LoadType* l = loads; l; l = l->Next)
      GiveBeamDisplacement(*l, elem, EIy, EIz, EA, axes, n, rows, project.DofsPerNode, 1);
}

// Assigns all columns of a sampled point, column k - 1 holding force k, and then passes the rows
// to the load routine for the span loads.
void Analysis::FillDiagramRows(int meshIndex, const Elem& elem, double* rows) const
{
  const int32_t width = project.DofsPerNode;
  const double L = Length(elem);
  const double dt = 1.0 / project.NumOfDivisions;
  double t = 0.0;
  for (int j = 0; j <= project.NumOfDivisions && t <= 1.0 + 1e-15; ++j, t += dt) {
    for (int k = 1; k <= width; ++k)
      rows[j * width + k - 1] = GiveBeamStrength(meshIndex, elem, k, t, L);
  }
  LoadType* const chains[2] = {GiveFactoredLoads(elem.Number), GiveFactoredDynamicLoads(elem.Number)};
  if (!chains[0] && !chains[1])
    return;
  Matriu T;
  CalcTransfMatrixBeam(elem, T, &BeamMaterial(project, elem), project.ProblemType);
  for (const LoadType* loads : chains)
    for (const LoadType* l = loads; l; l = l->Next)
      ::strakon::GiveBeamStrength(*l, elem, T, project.NumOfDivisions + 1, rows, width);
}

void Analysis::WriteDeflectionBlock(int meshIndex, const std::string& name, const std::string& analysis,
                                    const std::vector<double>& table)
{
  const Mesh& mesh = *project.Meshes[meshIndex];
  const int32_t width = project.DofsPerNode;
  const int points = project.NumOfDivisions + 1;
  const double f = project.units.GiveResUnitsFactor("m");
  const int32_t lowest = mesh.GiveElems().Lowest();
  BeginVistrelResult(name, ResultTime, project.units.GiveUnitsNames("m"), analysis, 2, 2, "X\nY\nZ", "Beams", nullptr);
  ForEachElem(mesh, [&](const Elem& e) {
    // Widening before the multiplication keeps the offset in size_t, so a large mesh does not
    // overflow 32 bits.
    const double* rows = &table[static_cast<std::size_t>(e.Number - lowest) * points * width];
    for (int j = 0; j < points; ++j)
      WriteVector(e.Number, rows[j * width] * f, rows[j * width + 1] * f, rows[j * width + 2] * f);
  });
  EndVistrelResult();
}

void Analysis::WriteDiagramBlocks(int meshIndex, const std::string& analysis, const std::vector<double>& table,
                                  const char* suffix)
{
  const Mesh& mesh = *project.Meshes[meshIndex];
  const int32_t width = project.DofsPerNode;
  const int points = project.NumOfDivisions + 1;
  const int32_t lowest = mesh.GiveElems().Lowest();
  Matriu T;
  for (int k = 1; k <= width; ++k) {
    const Diagram& d = Diagrams[k - 1];
    const double f = project.units.GiveResUnitsFactor(d.quantity);
    BeginVistrelResult(std::string(d.name) + suffix, ResultTime, project.units.GiveUnitsNames(d.quantity), analysis, 2,
                       2, nullptr, "Beams", nullptr);
    // Force 3 and moment 5 belong to bending along the third local axis and are drawn along it;
    // the other diagrams use the second.
    const int column = (k == 3 || k == 5) ? 3 : 2;
    // Torsion and moments are drawn on the opposite side, while the fourth component keeps the
    // true sign. For k = 5, v = 5, f = 1 and a third axis of (0, 0, 1), the output is 0, 0, -5 and
    // 5.
    const double sign = k > 3 ? -1.0 : 1.0;
    ForEachElem(mesh, [&](const Elem& e) {
      CalcTransfMatrixBeam(e, T, &BeamMaterial(project, e), project.ProblemType);
      const double* rows = &table[static_cast<std::size_t>(e.Number - lowest) * points * width];
      for (int j = 0; j < points; ++j) {
        const double v = rows[j * width + k - 1];
        const double s = sign * v * f;
        Write4Components(e.Number, s * T(1, column), s * T(2, column), s * T(3, column), v * f);
      }
    });
    EndVistrelResult();
  }
}

void Analysis::WriteLocalAxes(int meshIndex, const std::string& analysis)
{
  BeginVistrelResult("Local_Axes_Beam", ResultTime, "", analysis, 6, 2, nullptr, "Beams1", nullptr);
  ForEachElem(*project.Meshes[meshIndex], [&](const Elem& e) {
    double angles[3];
    GiveBeamEulerAngles(e, angles, &BeamMaterial(project, e), project.ProblemType);
    Write3Components(e.Number, angles[0], angles[1], angles[2]);
  });
  EndVistrelResult();
}

// Writes the results of one case and time. One table serves first the deflections and then the
// diagrams, so each block must be written before the table is refilled, and the stresses must come
// after the diagrams.
void Analysis::WriteBeamResults(int meshIndex, const std::string& analysis)
{
  const Mesh& mesh = *project.Meshes[meshIndex];
  const int32_t width = project.DofsPerNode;
  const int points = project.NumOfDivisions + 1;
  const int32_t lowest = mesh.GiveElems().Lowest();
  // Sized by the range of element numbers, not their count, so gaps in the numbering leave unused
  // zero rows.
  const std::size_t span = static_cast<std::size_t>(mesh.GiveElems().Highest() - lowest + 1);
  std::vector<double> table(span * points * width, 0.0);
  const auto rowsOf = [&](const Elem& e) {
    return &table[static_cast<std::size_t>(e.Number - lowest) * points * width];
  };

  Matriu axes;
  ReaVec scratch;
  const ReaVec& drawn = GiveDrawnDisplacements(scratch);
  ForEachElem(mesh, [&](const Elem& e) { FillDeflectionRows(e, axes, drawn, rowsOf(e)); });
  WriteDeflectionBlock(meshIndex, "BDisplacements", analysis, table);

  bool faces = false;
  for (int i = 0; i < project.NumMeshes; ++i)
    faces = faces || project.Meshes[i]->ElemType == Triangle || project.Meshes[i]->ElemType == Quadrilateral;
  // Nodal displacements are written here only when no mesh of the project has triangles or
  // quadrilaterals.
  if (!faces) {
    const double f = project.units.GiveResUnitsFactor("m");
    BeginVistrelResult("Displacements", ResultTime, project.units.GiveUnitsNames("m"), analysis, 2, 1, "X\nY\nZ",
                       nullptr, nullptr);
    NodeList& nodes = project.Meshes[0]->GiveNodes();
    double u[6];
    int32_t cursor = 0;
    while (const Node* node = nodes.Next(cursor)) {
      if (!node)
        continue;
      // Stopping instead of skipping relies on the list giving its nodes in ascending number.
      if (node->Number > project.NumInputNodes)
        break;
      // These are the full displacements of the case, with the seismic share included, unlike the
      // vector drawn above.
      GiveNodeValues(*node, u, project.CaseDisplacements[project.CurrentCase], nullptr);
      WriteVector(node->Number, u[0] * f, u[1] * f, u[2] * f);
    }
    EndVistrelResult();
  }

  ForEachElem(mesh, [&](const Elem& e) { FillDiagramRows(meshIndex, e, rowsOf(e)); });
  WriteDiagramBlocks(meshIndex, analysis, table, "");

  if (project.GiveResultsStresses) {
    const double f = project.units.GiveResUnitsFactor("Pa");
    bool begun = false;
    ForEachElem(mesh, [&](const Elem& e) {
      double J, A, Iy, Iz, Wy, Wz, Aty, Atz;
      BeamMaterial(project, e).GiveAnyBeamStressProps(J, A, Iy, Iz, Wy, Wz, Aty, Atz);
      // Sections without a positive modulus have no stresses to report. The negated test also
      // leaves out a NaN.
      if (!(Wy > 0.0))
        return;
      // The block is opened at the first element with stresses, so a mesh without them writes no
      // empty block.
      if (!begun) {
        BeginVistrelResult("Max_Beam_Stresses", ResultTime, project.units.GiveUnitsNames("Pa"), analysis, 2, 2,
                           "Sx\nTxy\nTxz", "Beams", nullptr);
        begun = true;
      }
      const double* rows = rowsOf(e);
      for (int j = 0; j < points; ++j) {
        const double* r = rows + j * width;
        // Adds the magnitudes of axial and bending stress, an upper bound over the section. With N
        // = 1000, A = 0.01, My = 200, Wy = 0.001 and Mz = 0 it gives 100000 + 200000 = 300000.
        const double sx = std::fabs(r[0] / A) + std::fabs(r[4] / Wy) + std::fabs(r[5] / Wz);
        WriteVector(e.Number, sx * f, std::fabs(r[1] / Aty) * f, std::fabs(r[2] / Atz) * f);
      }
    });
    if (begun)
      EndVistrelResult();
  }

  // In a dynamic phase the axes are written only at time zero instead of at each result time.
  if (project.DynamicPhase == 0 || ResultTime == 0.0)
    WriteLocalAxes(meshIndex, analysis);
}

// Widens the stored extremes of the mesh by the present state and writes them only when the
// writing rule is met. The update comes before that test, so states that are not written still
// count.
void Analysis::WriteBeamEnvelopes(int meshIndex, const std::string& analysis)
{
  const Mesh& mesh = *project.Meshes[meshIndex];
  const int32_t width = project.DofsPerNode;
  const int points = project.NumOfDivisions + 1;
  const int32_t lowest = mesh.GiveElems().Lowest();
  const std::size_t perElem = static_cast<std::size_t>(points) * width;
  const std::size_t size = static_cast<std::size_t>(mesh.GiveElems().Highest() - lowest + 1) * perElem;
  Envelope& env = envelopes_[meshIndex];
  for (std::vector<double>* v : {&env.MinDeflection, &env.MaxDeflection, &env.MinDiagram, &env.MaxDiagram}) {
    // Extremes start from zero and persist between calls, so the minimum never exceeds zero and
    // the maximum never falls below it: values 3 and 5 give 0 and 5.
    if (v->empty())
      v->assign(size, 0.0);
  }

  std::vector<double> rows(perElem);
  // Compares value by value, so the components of one envelope point may stem from different
  // times.
  const auto update = [&](const Elem& e, std::vector<double>& lo, std::vector<double>& hi) {
    const std::size_t base = static_cast<std::size_t>(e.Number - lowest) * perElem;
    for (std::size_t i = 0; i < perElem; ++i) {
      lo[base + i] = std::min(lo[base + i], rows[i]);
      hi[base + i] = std::max(hi[base + i], rows[i]);
    }
  };
  Matriu axes;
  ReaVec scratch;
  const ReaVec& drawn = GiveDrawnDisplacements(scratch);
  ForEachElem(mesh, [&](const Elem& e) {
    // The buffer is shared by all elements; clearing it keeps values of the previous element out
    // of the extremes.
    std::fill(rows.begin(), rows.end(), 0.0);
    FillDeflectionRows(e, axes, drawn, rows.data());
    update(e, env.MinDeflection, env.MaxDeflection);
  });
  ForEachElem(mesh, [&](const Elem& e) {
    std::fill(rows.begin(), rows.end(), 0.0);
    FillDiagramRows(meshIndex, e, rows.data());
    update(e, env.MinDiagram, env.MaxDiagram);
  });

  if (!MeetsWritingRule())
    return;
  WriteDeflectionBlock(meshIndex, "BDisplacements_min", analysis, env.MinDeflection);
  WriteDeflectionBlock(meshIndex, "BDisplacements_max", analysis, env.MaxDeflection);
  WriteDiagramBlocks(meshIndex, analysis, env.MinDiagram, "_min");
  WriteDiagramBlocks(meshIndex, analysis, env.MaxDiagram, "_max");
  WriteLocalAxes(meshIndex, analysis);
}

}  // namespace strakon
