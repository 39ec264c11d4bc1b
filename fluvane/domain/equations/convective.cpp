// Convection and streamline matrices of the current velocity, the nodal
// convective stabilisation time and the limits of the stabilisation times.
//
//   C(a, b) = int N_a (u . grad N_b) dV,   S(a, b) = int (u . grad N_a)(u . grad N_b) dV
//
// with u the velocity relative to the moving mesh, u - M/(theta dt), when the
// mesh deforms. The element time tau_e = h_u / (2 |u|) (halved for quadratic
// elements), h_u the extent along the largest nodal velocities, or theta dt/2
// where the flow is at rest; the nodal tau is its volume-weighted mean, and
// the limits of tauV and tauP are the Min/Max ratios times its mean over the
// domain (Codina, 2002).
#include <algorithm>
#include <cmath>
#include <memory>
#include <iostream>
#include <vector>

#include "fluvane/assembly/elementkernel.h"
#include "fluvane/base/clock.h"
#include "fluvane/base/reavec.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/domain/equations/momentum.h"
#include "fluvane/domain/model/integrate.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/keywords.h"

namespace fluvane {

namespace {

// Values of a node record: x, y, z, u_x, u_y, u_z.
constexpr std::size_t kRecord = 6;

// Elements ahead whose matrix rows and node records are fetched early.
constexpr std::size_t kPrefetchDistance = 8;

// The rows of a generated mesh's element lie far apart in its numbering:
// the cache lines that element e reads (its node records) and adds to (its
// rows of the matrices a and b, its entries of tau) are asked for early.
void Prefetch(const SetPatterns::Pattern& pattern, std::size_t e, const double* records, const double* a,
              const double* b, const double* tau)
{
  const int n = pattern.nodes;
  const int* const rows = pattern.Rows(e);
  const int* const positions = pattern.Positions(e);
  for (int k = 0; k < n; ++k) {
    __builtin_prefetch(records + static_cast<std::size_t>(rows[k]) * kRecord);
    __builtin_prefetch(a + positions[k * n + k], 1);
    __builtin_prefetch(b + positions[k * n + k], 1);
    __builtin_prefetch(tau + rows[k], 1);
  }
}

// Element time scale h / (2 |u|) from the largest nodal velocity per
// direction (starting at 1e-14) and the element's extent.
class ElementTau {
 public:
  // dimension directions visited, summed directions summed (an unvisited
  // one counts with 1e-14); reference is the run's reference velocity.
  ElementTau(int dimension, int summed, double dtTheta, bool quadratic, double reference)
      : dimension_(dimension), summed_(summed), dtTheta_(dtTheta), quadratic_(quadratic)
  {
    threshold_ = reference < 1e-6 ? 1e100 : reference * reference * 1e-6;
  }

  // u[a * 3 + c], x[a * 3 + c]: velocity and coordinate c of local node a.
  double Value(int nodes, const double* u, const double* x) const
  {
    double speed2 = 0.0, sum = 0.0;
    for (int c = 0; c < dimension_; ++c) {
      double largest = 1e-14, low = x[c], high = low;
      for (int a = 0; a < nodes; ++a) {
        const double v = u[a * 3 + c];
        if (std::fabs(v) > std::fabs(largest))
          largest = v;
        const double xa = x[a * 3 + c];
        low = std::min(low, xa);
        high = std::max(high, xa);
      }
      speed2 += largest * largest;
      sum += std::fabs(largest * (high - low));
    }
    speed2 += (summed_ - dimension_) * 1e-28;
    double tau = 0.5 * sum / speed2;
    if (quadratic_)
      tau *= 0.5;
    return speed2 < threshold_ ? 0.5 * dtTheta_ : tau;
  }

 private:
  int dimension_;
  int summed_;
  double dtTheta_;
  bool quadratic_;
  double threshold_;
};

}  // namespace

void FluidDomain::CalcConvectiveMatrixes(const ReaVec& vx, const ReaVec& vy, const ReaVec& vz)
{
  TimeTable timer("Assembling Convective Matrixes");
  const RunState& run = State;
  if (run.incrementRatios[1] < AdvectionNorm) {
    std::cout << "CalcConvectiveMatrixes jumped" << std::endl;
    return;
  }
  ConvectiveA->Zero();
  ConvectiveB->Zero();
  SizeTo(Tau, static_cast<std::uint32_t>(NodeCount));
  Tau = 0.0;
  const ReaVec* u[3] = {&vx, &vy, &vz};
  const auto n = static_cast<std::uint32_t>(NodeCount);
  PoolReaVec relative[3] = {PoolReaVec(0), PoolReaVec(0), PoolReaVec(0)};
  if (EquationFlags[equation::MeshDeformation] != 0) {
    const ReaVec* mesh[3] = {&Mx, &My, &Mz};
    for (int c = 0; c < 3; ++c) {
      relative[c].Resize(n);
      relative[c] = *u[c];
      relative[c].SubScaled(*mesh[c], InvDtTheta);
      u[c] = &relative[c];
    }
  }
  int cursor = 0;
  while (FluidMesh* set = NextFluidMesh(cursor)) {
    switch (set->GiveElementKind()) {
      case 3:
        AssembleConvectiveTriangle(*set, *u[0], *u[1], *u[2]);
        break;
      case 8:
        AssembleConvectiveTetrahedra(*set, *u[0], *u[1], *u[2]);
        break;
      default:
        AssembleConvectiveGeneral(*set, *u[0], *u[1], *u[2]);
    }
  }
  MeanTau = Tau.Sum() / LumpedMass.Sum();
  Tau *= InvLumpedMass;
  TauVMax = MaxTauVRatio * MeanTau;
  TauVMin = std::max(MinTauVRatio * MeanTau, 1e-14);
  TauPMax = MaxTauPRatio * MeanTau;
  TauPMin = std::max(MinTauPRatio * MeanTau, 1e-14);
  if (TauVMax < TauVMin)
    TauVMax = TauVMin = DtTheta;
  if (TauPMax < TauPMin)
    TauPMax = TauPMin = DtTheta;
}

void FluidDomain::AssembleConvectiveTriangle(FluidMesh& set, const ReaVec& ux, const ReaVec& uy, const ReaVec& uz)
{
  const ReaVec* const u[3] = {&ux, &uy, &uz};
  AssembleConvectiveSet<2>(set, u);
}

void FluidDomain::AssembleConvectiveTetrahedra(FluidMesh& set, const ReaVec& ux, const ReaVec& uy, const ReaVec& uz)
{
  const ReaVec* const u[3] = {&ux, &uy, &uz};
  AssembleConvectiveSet<3>(set, u);
}

void FluidDomain::AssembleConvectiveGeneral(FluidMesh& set, const ReaVec& ux, const ReaVec& uy, const ReaVec& uz)
{
  const ReaVec* const u[3] = {&ux, &uy, &uz};
  AssembleConvectiveSet<0>(set, u);
}

// Coordinates and velocity of the set's nodes into their records; a node's
// coordinates beyond its length and a velocity without values read 0.
const double* FluidDomain::PackNodeRecords(const FluidMesh& set, const ReaVec* const u[3])
{
  NodeRecords.resize(static_cast<std::size_t>(NodeCount) * kRecord);
  int cursor = 0;
  while (const Node* node = set.GiveNodes().Next(cursor)) {
    double* const record = NodeRecords.data() + static_cast<std::size_t>(node->number[DomainNumber] - 1) * kRecord;
    for (std::uint32_t c = 0; c < 3; ++c) {
      record[c] = c < node->Length() ? (*node)[c + 1] : 0.0;
      record[3 + c] = u[c]->Length() ? u[c]->Data()[node->number[DomainNumber] - 1] : 0.0;
    }
  }
  return NodeRecords.data();
}

// C(a, b) = sum_g dV N_a (u_h . grad N_b), S(a, b) = sum_g dV (u_h . grad
// N_a)(u_h . grad N_b); for linear simplices the exact integrals through
// the consistent element mass matrix.
template <int D>
void FluidDomain::AssembleConvectiveSet(FluidMesh& set, const ReaVec* const u[3])
{
  const int kind = set.GiveElementKind();
  std::unique_ptr<GaussElement> rule;
  if constexpr (D == 0)
    rule = std::make_unique<GaussElement>(kind, 2);
  const int n = D > 0 ? D + 1 : rule->Nodes();
  const int d = D > 0 ? D : rule->Dimension();
  const ElementTau timeScale(d, D > 0 ? D : 3, DtTheta, D == 0 && IsQuadratic(kind) != 0, State.referenceVelocity);
  const auto nn = static_cast<std::size_t>(n);
  std::vector<double> velocity(nn * 3, 0.0), x(nn * 3), C(nn * nn), S(nn * nn), w(nn), p(nn * nn), mp(nn * nn);
  LinearSimplex<D == 0 ? 2 : D> simplex;
  const SetPatterns::Pattern& pattern = ElementPatterns.Of(set, n, DomainNumber, *Structure);
  const double* const records = PackNodeRecords(set, u);
  // The system matrices store the structure's full pattern.
  double* const valuesA = ConvectiveA->StoredValues();
  double* const valuesB = ConvectiveB->StoredValues();
  for (std::size_t element = 0; element < pattern.Count(); ++element) {
    const Elem* const e = pattern.elements[element];
    const int* const rows = pattern.Rows(element);
    const int* const positions = pattern.Positions(element);
    if (element + kPrefetchDistance < pattern.Count())
      Prefetch(pattern, element + kPrefetchDistance, records, valuesA, valuesB, Tau.Data());
    for (int a = 0; a < n; ++a) {
      const double* const record = records + static_cast<std::size_t>(rows[a]) * kRecord;
      for (int c = 0; c < 3; ++c) {
        const auto local = static_cast<std::size_t>(a * 3 + c);
        velocity[local] = c < d ? record[3 + c] : 0.0;
        x[local] = record[c];
      }
      for (int c = 0; c < d; ++c) {
        if constexpr (D > 0)
          simplex.x[a][c] = record[c];
        else
          rule->SetCoordinate(a, c, record[c]);
      }
    }
    std::fill(C.begin(), C.end(), 0.0);
    std::fill(S.begin(), S.end(), 0.0);
    std::fill(w.begin(), w.end(), 0.0);
    // P(i, b) = u_i . grad N_b with the derivatives b (d x n) of one point;
    // then C += Mg P and S += P^T Mg P, Mg(a, i) the point's (or the
    // element's) mass entries.
    const auto accumulate = [&](const double* b, const auto& mass) {
      for (int i = 0; i < n; ++i)
        for (int k = 0; k < n; ++k) {
          double s = 0.0;
          for (int c = 0; c < d; ++c)
            s += velocity[static_cast<std::size_t>(i * 3 + c)] * b[c * n + k];
          p[static_cast<std::size_t>(i * n + k)] = s;
        }
      for (int a = 0; a < n; ++a)
        for (int k = 0; k < n; ++k) {
          double s = 0.0;
          for (int i = 0; i < n; ++i)
            s += mass(a, i) * p[static_cast<std::size_t>(i * n + k)];
          mp[static_cast<std::size_t>(a * n + k)] = s;
          C[static_cast<std::size_t>(a * n + k)] += s;
        }
      for (int a = 0; a < n; ++a)
        for (int k = 0; k < n; ++k) {
          double s = 0.0;
          for (int i = 0; i < n; ++i)
            s += p[static_cast<std::size_t>(i * n + a)] * mp[static_cast<std::size_t>(i * n + k)];
          S[static_cast<std::size_t>(a * n + k)] += s;
        }
    };
    if constexpr (D > 0) {
      if (!simplex.Evaluate())
        ShapeFunctionError(*e);
      const double v = simplex.measure, diagonal = D == 2 ? v / 6.0 : v / 10.0,
                   offDiagonal = D == 2 ? v / 12.0 : v / 20.0;
      double b[D * (D + 1)];
      for (int c = 0; c < D; ++c)
        for (int k = 0; k <= D; ++k)
          b[c * (D + 1) + k] = simplex.b[c][k];
      accumulate(b, [&](int a, int i) { return a == i ? diagonal : offDiagonal; });
      std::fill(w.begin(), w.end(), v / (D + 1));
    } else {
      for (int g = 0; g < rule->Points(); ++g) {
        double dV;
        const double* b;
        if (!rule->Derivatives(g, dV, b))
          ShapeFunctionError(*e);
        const double* shape = rule->N(g).Data();
        for (int a = 0; a < n; ++a)
          w[static_cast<std::size_t>(a)] += dV * shape[a];
        accumulate(b, [&](int a, int i) { return dV * shape[a] * shape[i]; });
      }
    }
    const double tau = timeScale.Value(n, velocity.data(), x.data());
    for (int a = 0; a < n; ++a) {
      Tau.Data()[rows[a]] += tau * w[static_cast<std::size_t>(a)];
      for (int k = 0; k < n; ++k) {
        const auto local = static_cast<std::size_t>(a * n + k);
        valuesA[positions[local]] += C[local];
        valuesB[positions[local]] += S[local];
      }
    }
  }
}

void FluidDomain::AssembleAuxiliaryMatrixes()
{
  TimeTable timer("Assembling System Matrixes");
  if (!LaplacianXX)
    for (auto* m : {&LaplacianXX, &LaplacianYY, &LaplacianZZ})
      *m = std::make_unique<SymmetricSparseMatrix>(*Structure);
  const auto n = static_cast<std::uint32_t>(NodeCount);
  for (ReaVec* v : {&AuxiliaryX, &AuxiliaryY, &AuxiliaryZ})
    v->Resize(n, 0.0);
  int cursor = 0;
  while (FluidMesh* set = NextFluidMesh(cursor))
    AssembleAuxiliaryGeneral(*set);
  for (ReaVec* v : {&AuxiliaryX, &AuxiliaryY, &AuxiliaryZ})
    *v *= InvLumpedMass;
}

void FluidDomain::AssembleAuxiliaryGeneral(FluidMesh& set)
{
  SymmetricSparseMatrix* const laplacian[3] = {LaplacianXX.get(), LaplacianYY.get(), LaplacianZZ.get()};
  ReaVec* const auxiliary[3] = {&AuxiliaryX, &AuxiliaryY, &AuxiliaryZ};
  IntegrateSet<0>(set, DomainNumber, "fluid", "\n\tCheck surface normal orientation and mesh data",
                  [&](const Elem& e, const int* rows, const ElementIntegrals& I) {
                    const int nodes = I.Nodes(), d = I.Dimension();
                    double extent[3] = {0.0, 0.0, 0.0};
                    for (int c = 0; c < d; ++c) {
                      double low = e.Coordinate(1, c + 1), high = low;
                      for (int a = 2; a <= nodes; ++a) {
                        low = std::min(low, e.Coordinate(a, c + 1));
                        high = std::max(high, e.Coordinate(a, c + 1));
                      }
                      extent[c] = high - low;
                    }
                    for (int a = 0; a < nodes; ++a) {
                      for (int c = 0; c < 3; ++c)
                        auxiliary[c]->Data()[rows[a]] += I.Weight(a) * extent[c];
                      for (int b = 0; b < nodes; ++b) {
                        Structure->Position(rows[a], rows[b]);
                        for (int c = 0; c < d; ++c)
                          laplacian[c]->AddAtLast(I.Product(c, c, a, b));
                      }
                    }
                  });
}

}  // namespace fluvane
