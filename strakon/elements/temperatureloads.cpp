#include "strakon/elements/temperatureloads.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "coupling/coupling.h"
#include "strakon/base/matriu.h"
#include "strakon/base/messages.h"
#include "strakon/elements/assambler.h"
#include "strakon/elements/elemgeometry.h"
#include "strakon/elements/gauss.h"
#include "strakon/elements/jacobian.h"
#include "strakon/elements/shape.h"
#include "strakon/elements/solidstiffness.h"
#include "strakon/model/elem.h"
#include "strakon/model/loadtype.h"
#include "strakon/model/material.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"

namespace strakon {

namespace {

// The kind of the messages that carry nodal strains.
constexpr int NodalStrainsKind = 2;

const Material& MaterialOf(const Elem& elem)
{
  const Material* m = GiveMaterialOfProject(elem);
  if (!m)
    FatalMessage("error: Material in element: ", elem.Number, " doesn't exist\n");
  return *m;
}

void Inform(const char* text)
{
  InfoStream() << text;
  TheMessages().FlushInfo();
}

// Notes a received message that carries no strains for this run.
void NoteSkipped(int kind)
{
  InfoStream() << "Skipped a message of kind " << kind << " from fluvane\n";
  TheMessages().FlushInfo();
}

// Largest node count of a solid (the 27-node hexahedron).
constexpr int32_t MaxSolidNodes = 27;

// The thermal strains of the load at the element's nodes.
void GiveNodalStrains(const TemperatureLT& load, const Elem& elem, double* nodal)
{
  for (int32_t i = 0; i < elem.GiveNnode(); ++i)
    nodal[i] = GiveTemperatureStrain(load, *elem.Nodes[static_cast<std::size_t>(i)]);
}

// The strain at the natural point (xi, eta, zeta) interpolated from the
// nodal strains by the element's shape functions N_i, about a reference r:
//   e = r + sum_i N_i (e_i - r),
// which is sum_i N_i e_i because the N_i sum to 1. The loads take r = e_1,
// which gives a uniform field back to the bit; the stresses keep the plain
// sum (r = 0), whose last bit may differ.
double InterpolateStrain(int32_t nnode, const double* nodal, double r, double xi, double eta, double zeta)
{
  double e = 0.0;
  for (int32_t i = 1; i <= nnode; ++i)
    e += ShapeSolid(nnode, i, xi, eta, zeta) * (nodal[i - 1] - r);
  return r + e;
}

}  // namespace

VarizorEuffer& TheVarizorEuffer()
{
  static VarizorEuffer buffer;
  return buffer;
}

void ClearFluvaneValues()
{
  VarizorEuffer& b = TheVarizorEuffer();
  b.NumValues = 0;
  b.NodalValues.clear();
}

void KeepFluvaneValues(int c)
{
  VarizorEuffer& b = TheVarizorEuffer();
  const auto k = static_cast<std::size_t>(c);
  if (b.CaseValues.size() <= k)
    b.CaseValues.resize(k + 1);
  const auto held = std::min(b.NodalValues.size(), static_cast<std::size_t>(std::max(b.NumValues, 0)));
  b.CaseValues[k].assign(b.NodalValues.begin(), b.NodalValues.begin() + static_cast<std::ptrdiff_t>(held));
}

void RestoreFluvaneValues(int c)
{
  VarizorEuffer& b = TheVarizorEuffer();
  ClearFluvaneValues();
  const auto k = static_cast<std::size_t>(c);
  if (k >= b.CaseValues.size() || b.CaseValues[k].empty())
    return;
  b.NodalValues = b.CaseValues[k];
  b.NumValues = static_cast<int32_t>(b.NodalValues.size());
}

void RetrieveFluvaneValues()
{
  VarizorEuffer& b = TheVarizorEuffer();
  if (b.NumValues)
    return;
  Inform("Retrieving data from fluvane...\n");
  char error[fluvane::kCouplingErrorSize] = {};
  for (;;) {
    int kind = 0, count = 0;
    double time = 0.0;
    if (RetrieveCouplingHeader(&kind, &time, &count, error) != 0)
      FatalMessage("error retrieving data from Fluvane (", error, ")\n");
    if (kind == NodalStrainsKind && count <= 0)
      FatalMessage("error retrieving data from Fluvane (message of ", count, " values)\n");
    if (fluvane::RetrieveCouplingValues(b.NodalValues, error) != 0)
      FatalMessage("error retrieving data from Fluvane -2- (", error, ")\n");
    if (kind == NodalStrainsKind) {
      for (std::size_t i = 0; i < b.NodalValues.size(); ++i) {
        if (!std::isfinite(b.NodalValues[i]))
          FatalMessage("error retrieving data from Fluvane (strain of node ", i + 1, " is not a finite number)\n");
      }
      b.NumValues = count;
      b.StepTimes.push_back(time);
      b.StepCount = static_cast<int32_t>(b.StepTimes.size());
      break;
    }
    // Other messages (tables of coupling functions) carry no strains.
    NoteSkipped(kind);
  }
  Inform("Retrieved data from fluvane OK\n");
}

void ReadFluvaneUntilClosed()
{
  Inform("Reading what fluvane still sends...\n");
  char error[fluvane::kCouplingErrorSize] = {};
  std::vector<double> values;
  int kind = 0, count = 0;
  double time = 0.0;
  while (RetrieveCouplingHeader(&kind, &time, &count, error) == 0 &&
         fluvane::RetrieveCouplingValues(values, error) == 0)
    NoteSkipped(kind);
  Inform("fluvane closed the connection\n");
}

double GiveFluvaneValue(int32_t n)
{
  VarizorEuffer& b = TheVarizorEuffer();
  RetrieveFluvaneValues();
  if (n > b.NumValues || n < 1)
    FatalMessage("Error: there is no value from Fluvane for node: ", n, "\n");
  return b.NodalValues[static_cast<std::size_t>(n - 1)];
}

double GiveFluvaneStepTime(long n)
{
  const VarizorEuffer& b = TheVarizorEuffer();
  if (n < 0 || n >= b.StepCount)
    return 0.0;
  const double t = b.StepTimes[static_cast<std::size_t>(n)];
  return t < 0.0 ? 1.0 : t;
}

double GiveTemperatureStrain(const TemperatureLT& load, const Node& node)
{
  // A flow-solver load outside the current case reads nothing.
  if (load.FromFluvane)
    return load.Factor == 0.0 ? 0.0 : GiveFluvaneValue(node.Number) * load.Factor;
  return load.Value2 * load.Factor * load.Value1;
}

double GiveTemperatureAxialForce(const TemperatureLT& load, const Elem& elem)
{
  if (load.FromFluvane)
    return 0.0;
  double EIy, EIz, EA;
  MaterialOf(elem).GiveAnyBeamSectionProps(EIy, EIz, EA);
  return EA * load.Value1 * load.Value2;
}

int AddTemperatureInitialStrains(const TemperatureLT& load, const Elem& elem, std::vector<ReaVec>& strains)
{
  const int32_t type = elem.GiveElemType();
  if (type != Tetrahedra && type != Hexahedra) {
    FatalMessage("error in TemperatureLT::GiveInitialDeformation\n");
    return 0;
  }
  for (ReaVec& s : strains) {
    if (s.Length() < 6)
      s.Resize(6, 0.0);
  }
  const int32_t points = static_cast<int32_t>(strains.size());
  if (points == 1 && !load.FromFluvane) {
    const double e = load.Value2 * load.Factor * load.Value1;
    for (int32_t c = 0; c < 3; ++c)
      strains[0][c] += e;
    return 1;
  }
  const int32_t nnode = elem.GiveNnode();
  double nodal[MaxSolidNodes];
  GiveNodalStrains(load, elem, nodal);
  for (int32_t g = 1; g <= points; ++g) {
    double xi, eta, zeta;
    GiveGaussPoint(type, points, g, xi, eta, zeta);
    const double e = InterpolateStrain(nnode, nodal, 0.0, xi, eta, zeta);
    for (int32_t c = 0; c < 3; ++c)
      strains[static_cast<std::size_t>(g - 1)][c] += e;
  }
  return 1;
}

void AddTemperatureLoadSolid(const TemperatureLT& load, const Elem& elem, ReaVec& rhs, Assambler& assambler)
{
  Matriu D(6, 6);
  MaterialOf(elem).GiveAnySolidProps(elem.Number, D);
  // D m: the stresses of a unit strain in the three normal directions.
  double Dm[6];
  for (int32_t i = 1; i <= 6; ++i)
    Dm[i - 1] = D(i, 1) + D(i, 2) + D(i, 3);
  const int32_t nnode = elem.GiveNnode();
  const int32_t type = elem.GiveElemType();
  double nodal[MaxSolidNodes];
  GiveNodalStrains(load, elem, nodal);
  ReaVec force(assambler.GiveNodeWidth());
  // Node a receives scale Ba^T D m.
  const auto add = [&](int32_t a, const Matriu& Ba, double scale) {
    force = 0.0;
    for (int32_t k = 1; k <= 3; ++k) {
      double sum = 0.0;
      for (int32_t i = 1; i <= 6; ++i)
        sum += Ba(i, k) * Dm[i - 1];
      force[k - 1] = scale * sum;
    }
    assambler.AddNodeLoad(*elem.Nodes[static_cast<std::size_t>(a - 1)], force, rhs, &elem, 1, 0);
  };
  // f_a = integral of B_a^T D m e dV with e interpolated from the nodal
  // strains, the strain that the stresses subtract; the forces balance
  // (sum_a B_a = 0 at every point) for any strain field.
  if (nnode == 4) {
    // B is constant and the integral of N_i is V/4: the strain at the
    // centroid, the one point of the stresses, times V.
    double b[4], c[4], d[4];
    Matriu B(6, 3);
    const double sixV = CalcTetra4Coefficients(elem, b, c, d);
    double xi, eta, zeta;
    GiveGaussPoint(type, 1, 1, xi, eta, zeta);
    const double e = InterpolateStrain(nnode, nodal, nodal[0], xi, eta, zeta);
    for (int32_t a = 1; a <= 4; ++a) {
      CalcBTetra4Node(a, b, c, d, sixV, B);
      add(a, B, sixV / 6.0 * e);
    }
    return;
  }
  const int32_t points = type == Tetrahedra ? 4 : elem.GiveNumGauss();
  Matriu zero(6, 3);
  zero = 0.0;
  std::vector<Matriu> blocks(static_cast<std::size_t>(nnode), zero);
  for (int32_t g = 1; g <= points; ++g) {
    double xi, eta, zeta, detJ;
    const double w = GiveGaussPoint(type, points, g, xi, eta, zeta);
    const double e = InterpolateStrain(nnode, nodal, nodal[0], xi, eta, zeta);
    CalcBSolidPoint(elem, xi, eta, zeta, blocks.data(), 1, detJ);
    for (int32_t a = 1; a <= nnode; ++a)
      add(a, blocks[static_cast<std::size_t>(a - 1)], w * detJ * e);
  }
}

}  // namespace strakon
