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
#include "fluvane/domain/equations/convective.h"
#include "fluvane/domain/equations/momentum.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/domain/model/integrate.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/keywords.h"
#include "ground/base/clock.h"
#include "ground/base/reavec.h"
#include "ground/base/threads.h"

namespace fluvane {

namespace {

// Values of a node record: x, y, z, u_x, u_y, u_z.
constexpr std::size_t kRecord = 6;

// Elements ahead whose node records are fetched early: the rows of a
// generated mesh's element lie far apart in its numbering.
constexpr std::size_t kPrefetchDistance = 8;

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

// C(a, b) = sum_g dV N_a (u_h . grad N_b), S(a, b) = sum_g dV (u_h . grad
// N_a)(u_h . grad N_b) and the element's tau times int N_a of one element;
// for linear simplices the exact integrals through the consistent element
// mass matrix. One kernel per thread: it holds the element's scratch.
template <int D>
class ConvectiveKernel {
 public:
  ConvectiveKernel(int kind, double dtTheta, double reference)
      : rule_(D == 0 ? std::make_unique<GaussElement>(kind, 2) : nullptr),
        n_(D > 0 ? D + 1 : rule_->Nodes()),
        d_(D > 0 ? D : rule_->Dimension()),
        timeScale_(d_, D > 0 ? D : 3, dtTheta, D == 0 && IsQuadratic(kind) != 0, reference),
        velocity_(static_cast<std::size_t>(n_) * 3, 0.0),
        x_(velocity_.size()),
        w_(static_cast<std::size_t>(n_)),
        p_(static_cast<std::size_t>(n_ * n_)),
        mp_(p_.size())
  {}

  int Nodes() const { return n_; }

  // The element of node rows `rows` into C, S (n^2 each, row-major) and
  // tauW (n); false when its shape functions fail.
  bool Compute(const int* rows, const double* records, double* C, double* S, double* tauW);

 private:
  void Gather(const int* rows, const double* records);
  // P(i, b) = u_i . grad N_b with the derivatives b (d x n) of one point;
  // then C += Mg P and S += P^T Mg P, Mg(a, i) the point's (or the
  // element's) mass entries.
  template <class Mass>
  void Accumulate(const double* b, const Mass& mass, double* C, double* S);

  std::unique_ptr<GaussElement> rule_;
  int n_;
  int d_;
  ElementTau timeScale_;
  LinearSimplex<D == 0 ? 2 : D> simplex_;
  std::vector<double> velocity_, x_, w_, p_, mp_;
};

template <int D>
void ConvectiveKernel<D>::Gather(const int* rows, const double* records)
{
  for (int a = 0; a < n_; ++a) {
    const double* const record = records + static_cast<std::size_t>(rows[a]) * kRecord;
    for (int c = 0; c < 3; ++c) {
      const auto local = static_cast<std::size_t>(a * 3 + c);
      velocity_[local] = c < d_ ? record[3 + c] : 0.0;
      x_[local] = record[c];
    }
    for (int c = 0; c < d_; ++c) {
      if constexpr (D > 0)
        simplex_.x[a][c] = record[c];
      else
        rule_->SetCoordinate(a, c, record[c]);
    }
  }
}

template <int D>
template <class Mass>
void ConvectiveKernel<D>::Accumulate(const double* b, const Mass& mass, double* C, double* S)
{
  const int n = n_;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < n; ++k) {
      double s = 0.0;
      for (int c = 0; c < d_; ++c)
        s += velocity_[static_cast<std::size_t>(i * 3 + c)] * b[c * n + k];
      p_[static_cast<std::size_t>(i * n + k)] = s;
    }
  for (int a = 0; a < n; ++a)
    for (int k = 0; k < n; ++k) {
      double s = 0.0;
      for (int i = 0; i < n; ++i)
        s += mass(a, i) * p_[static_cast<std::size_t>(i * n + k)];
      mp_[static_cast<std::size_t>(a * n + k)] = s;
      C[a * n + k] += s;
    }
  for (int a = 0; a < n; ++a)
    for (int k = 0; k < n; ++k) {
      double s = 0.0;
      for (int i = 0; i < n; ++i)
        s += p_[static_cast<std::size_t>(i * n + a)] * mp_[static_cast<std::size_t>(i * n + k)];
      S[a * n + k] += s;
    }
}

template <int D>
bool ConvectiveKernel<D>::Compute(const int* rows, const double* records, double* C, double* S, double* tauW)
{
  const int n = n_;
  Gather(rows, records);
  std::fill(C, C + n * n, 0.0);
  std::fill(S, S + n * n, 0.0);
  std::fill(w_.begin(), w_.end(), 0.0);
  if constexpr (D > 0) {
    if (!simplex_.Evaluate())
      return false;
    const double v = simplex_.measure, diagonal = D == 2 ? v / 6.0 : v / 10.0,
                 offDiagonal = D == 2 ? v / 12.0 : v / 20.0;
    double b[D * (D + 1)];
    for (int c = 0; c < D; ++c)
      for (int k = 0; k <= D; ++k)
        b[c * (D + 1) + k] = simplex_.b[c][k];
    Accumulate(
        b, [&](int a, int i) { return a == i ? diagonal : offDiagonal; }, C, S);
    std::fill(w_.begin(), w_.end(), v / (D + 1));
  } else {
    for (int g = 0; g < rule_->Points(); ++g) {
      double dV;
      const double* b;
      if (!rule_->Derivatives(g, dV, b))
        return false;
      const double* shape = rule_->N(g).Data();
      for (int a = 0; a < n; ++a)
        w_[static_cast<std::size_t>(a)] += dV * shape[a];
      Accumulate(
          b, [&](int a, int i) { return dV * shape[a] * shape[i]; }, C, S);
    }
  }
  const double tau = timeScale_.Value(n, velocity_.data(), x_.data());
  for (int a = 0; a < n; ++a)
    tauW[a] = tau * w_[static_cast<std::size_t>(a)];
  return true;
}

// One set's elements into C, S and tau (D = 2, 3 closed forms, 0 the
// Gauss rule).
template <int D>
void AssembleConvectiveSet(const ConvectiveView& v, FluidMesh& set, const ReaVec* const u[3]);

}  // namespace

void CalcConvectiveMatrixes(const ConvectiveView& v, const ReaVec& vx, const ReaVec& vy, const ReaVec& vz)
{
  if (v.run.incrementRatios[1] < v.advectionNorm) {
    std::cout << "CalcConvectiveMatrixes jumped" << std::endl;
    return;
  }
  v.convectiveA->Zero();
  v.convectiveB->Zero();
  SizeTo(v.tau, static_cast<std::uint32_t>(v.nodeCount));
  v.tau = 0.0;
  const ReaVec* u[3] = {&vx, &vy, &vz};
  const auto n = static_cast<std::uint32_t>(v.nodeCount);
  PoolReaVec relative[3] = {PoolReaVec(0), PoolReaVec(0), PoolReaVec(0)};
  if (v.meshDeforms) {
    for (int c = 0; c < 3; ++c) {
      relative[c].Resize(n);
      relative[c] = *u[c];
      relative[c].SubScaled(*v.mesh[c], v.invDtTheta);
      u[c] = &relative[c];
    }
  }
  int cursor = 0;
  while (FluidMesh* set = v.sets.Next(cursor)) {
    switch (set->GiveElementKind()) {
      case 3:
        AssembleConvectiveTriangle(v, *set, u);
        break;
      case 8:
        AssembleConvectiveTetrahedra(v, *set, u);
        break;
      default:
        AssembleConvectiveGeneral(v, *set, u);
    }
  }
  SetTauLimits(v);
}

void SetTauLimits(const ConvectiveView& v)
{
  v.meanTau = v.tau.Sum() / v.lumpedMass.Sum();
  v.tau *= v.invLumpedMass;
  v.tauVMax = v.maxTauVRatio * v.meanTau;
  v.tauVMin = std::max(v.minTauVRatio * v.meanTau, 1e-14);
  v.tauPMax = v.maxTauPRatio * v.meanTau;
  v.tauPMin = std::max(v.minTauPRatio * v.meanTau, 1e-14);
  if (v.tauVMax < v.tauVMin)
    v.tauVMax = v.tauVMin = v.dtTheta;
  if (v.tauPMax < v.tauPMin)
    v.tauPMax = v.tauPMin = v.dtTheta;
}

void AssembleConvectiveTriangle(const ConvectiveView& v, FluidMesh& set, const ReaVec* const u[3])
{
  AssembleConvectiveSet<2>(v, set, u);
}

void AssembleConvectiveTetrahedra(const ConvectiveView& v, FluidMesh& set, const ReaVec* const u[3])
{
  AssembleConvectiveSet<3>(v, set, u);
}

void AssembleConvectiveGeneral(const ConvectiveView& v, FluidMesh& set, const ReaVec* const u[3])
{
  AssembleConvectiveSet<0>(v, set, u);
}

namespace {

// Coordinates and velocity of the set's nodes into their records; a node's
// coordinates beyond its length and a velocity without values read 0.
const double* PackNodeRecords(const ConvectiveView& v, const SetPatterns::Pattern& pattern, const ReaVec* const u[3])
{
  v.records.resize(static_cast<std::size_t>(v.nodeCount) * kRecord);
  const double* velocity[3];
  for (int c = 0; c < 3; ++c)
    velocity[c] = u[c]->Length() ? u[c]->Data() : nullptr;
  double* const records = v.records.data();
  const Node* const* const nodes = pattern.setNodes.data();
  ForBlocks(static_cast<int>(pattern.setNodes.size()), [&](int begin, int end) {
    for (int i = begin; i < end; ++i) {
      const Node& node = *nodes[i];
      const auto row = static_cast<std::size_t>(node.number[v.domainNumber] - 1);
      double* const record = records + row * kRecord;
      for (std::uint32_t c = 0; c < 3; ++c) {
        record[c] = c < node.Length() ? node[c + 1] : 0.0;
        record[3 + c] = velocity[c] ? velocity[c][row] : 0.0;
      }
    }
  });
  return records;
}

// The elements' entries added to the matrices and to tau as one pass over
// the elements in element order adds them, on any thread count. Of several
// failing elements the first is reported.
template <int D>
void AssembleConvectiveSet(const ConvectiveView& v, FluidMesh& set, const ReaVec* const u[3])
{
  const int kind = set.GiveElementKind();
  const double reference = v.run.referenceVelocity;
  const int n = ConvectiveKernel<D>(kind, v.dtTheta, reference).Nodes();
  const SetPatterns::Pattern& pattern = v.patterns.Of(set, n, v.domainNumber, *v.structure);
  const double* const records = PackNodeRecords(v, pattern, u);
  const std::size_t count = pattern.Count();
  // The system matrices store the structure's full pattern.
  double* const values[2] = {v.convectiveA->StoredValues(), v.convectiveB->StoredValues()};
  const std::size_t first = pattern.Assemble({2, values, v.tau.Data()}, v.slots, [&] {
    return [&, kernel = ConvectiveKernel<D>(kind, v.dtTheta, reference)](std::size_t e, double* const* at) mutable {
      if (e + kPrefetchDistance < count) {
        const int* const ahead = pattern.Rows(e + kPrefetchDistance);
        for (int a = 0; a < n; ++a)
          __builtin_prefetch(records + static_cast<std::size_t>(ahead[a]) * kRecord);
      }
      return kernel.Compute(pattern.Rows(e), records, at[0], at[1], at[2]);
    };
  });
  if (first < count)
    ShapeFunctionError(*pattern.elements[first]);
}

}  // namespace

void AssembleAuxiliaryMatrixes(const AuxiliaryView& v)
{
  const auto n = static_cast<std::uint32_t>(v.nodeCount);
  for (ReaVec* x : v.auxiliary)
    x->Resize(n, 0.0);
  int cursor = 0;
  while (FluidMesh* set = v.sets.Next(cursor))
    AssembleAuxiliaryGeneral(v, *set);
  for (ReaVec* x : v.auxiliary)
    *x *= v.invLumpedMass;
}

void AssembleAuxiliaryGeneral(const AuxiliaryView& v, FluidMesh& set)
{
  IntegrateSet<0>(set, v.domainNumber, "fluid", "\n\tCheck surface normal orientation and mesh data",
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
                        v.auxiliary[c]->Data()[rows[a]] += I.Weight(a) * extent[c];
                      for (int b = 0; b < nodes; ++b) {
                        v.structure->Position(rows[a], rows[b]);
                        for (int c = 0; c < d; ++c)
                          v.laplacian[c]->AddAtLast(I.Product(c, c, a, b));
                      }
                    }
                  });
}

namespace {

// The domain's views.
ConvectiveView ConvectiveOf(FluidDomain& d)
{
  return {d.FluidMeshes,
          d.NodeCount,
          d.DomainNumber,
          d.Structure.get(),
          d.ElementPatterns,
          d.NodeRecords,
          d.ElementSlots,
          d.ConvectiveA.get(),
          d.ConvectiveB.get(),
          d.Tau,
          {&d.Mx, &d.My, &d.Mz},
          d.EquationFlags[equation::MeshDeformation] != 0,
          d.LumpedMass,
          d.InvLumpedMass,
          d.DtTheta,
          d.InvDtTheta,
          d.AdvectionNorm,
          d.MinTauVRatio,
          d.MaxTauVRatio,
          d.MinTauPRatio,
          d.MaxTauPRatio,
          d.MeanTau,
          d.TauVMin,
          d.TauVMax,
          d.TauPMin,
          d.TauPMax,
          d.State};
}

AuxiliaryView AuxiliaryOf(FluidDomain& d)
{
  return {d.FluidMeshes,
          d.NodeCount,
          d.DomainNumber,
          d.Structure.get(),
          {d.LaplacianXX.get(), d.LaplacianYY.get(), d.LaplacianZZ.get()},
          {&d.AuxiliaryX, &d.AuxiliaryY, &d.AuxiliaryZ},
          d.InvLumpedMass};
}

}  // namespace

void FluidDomain::CalcConvectiveMatrixes(const ReaVec& vx, const ReaVec& vy, const ReaVec& vz)
{
  TimeTable timer("Assembling Convective Matrixes");
  fluvane::CalcConvectiveMatrixes(ConvectiveOf(*this), vx, vy, vz);
}

void FluidDomain::AssembleConvectiveTriangle(FluidMesh& set, const ReaVec& ux, const ReaVec& uy, const ReaVec& uz)
{
  const ReaVec* const u[3] = {&ux, &uy, &uz};
  fluvane::AssembleConvectiveTriangle(ConvectiveOf(*this), set, u);
}

void FluidDomain::AssembleConvectiveTetrahedra(FluidMesh& set, const ReaVec& ux, const ReaVec& uy, const ReaVec& uz)
{
  const ReaVec* const u[3] = {&ux, &uy, &uz};
  fluvane::AssembleConvectiveTetrahedra(ConvectiveOf(*this), set, u);
}

void FluidDomain::AssembleConvectiveGeneral(FluidMesh& set, const ReaVec& ux, const ReaVec& uy, const ReaVec& uz)
{
  const ReaVec* const u[3] = {&ux, &uy, &uz};
  fluvane::AssembleConvectiveGeneral(ConvectiveOf(*this), set, u);
}

void FluidDomain::AssembleAuxiliaryMatrixes()
{
  TimeTable timer("Assembling System Matrixes");
  if (!LaplacianXX)
    for (auto* m : {&LaplacianXX, &LaplacianYY, &LaplacianZZ})
      *m = std::make_unique<SymmetricSparseMatrix>(*Structure);
  fluvane::AssembleAuxiliaryMatrixes(AuxiliaryOf(*this));
}

void FluidDomain::AssembleAuxiliaryGeneral(FluidMesh& set)
{
  fluvane::AssembleAuxiliaryGeneral(AuxiliaryOf(*this), set);
}

}  // namespace fluvane
