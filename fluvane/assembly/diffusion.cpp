/*
 * Computes mass and conduction matrices for one element at a time. Evaluate sends kinds 3 and 8 to
 * the closed form and the others to the Gauss loop, and both paths build the conduction part
 * through AddConduction. The results stay in the object until the next evaluation, so they are
 * meaningful only after kOk.
 */
#include "fluvane/assembly/diffusion.h"

#include <algorithm>

namespace fluvane {

// rule_ stays null for the two simplex kinds, so other methods must test kind_ before they use it.
DiffusionElement::DiffusionElement(int kind) : kind_(kind)
{
  if (kind == 3 || kind == 8) {
    dimension_ = kind == 3 ? 2 : 3;
    nodes_ = dimension_ + 1;
  } else {
    rule_ = std::make_unique<GaussElement>(kind, 2);
    nodes_ = rule_->Nodes();
    dimension_ = rule_->Dimension();
  }
  const auto nn = static_cast<std::size_t>(nodes_ * nodes_);
  mass_.resize(nn);
  conduction_.resize(nn);
  kb_.resize(static_cast<std::size_t>(dimension_ * nodes_));
}

void DiffusionElement::SetCoordinate(int i, int c, double value)
{
  if (kind_ == 3)
    triangle_.x[i][c] = value;
  else if (kind_ == 8)
    tetrahedron_.x[i][c] = value;
  else
    rule_->SetCoordinate(i, c, value);
}

DiffusionElement::Status DiffusionElement::Evaluate(const double* k)
{
  if (kind_ == 3)
    return EvaluateSimplex(triangle_, k, true);
  if (kind_ == 8)
    return EvaluateSimplex(tetrahedron_, k, false);
  return EvaluateGauss(k);
}

// Adds to conduction_, so the caller clears it first. Forming k b once per call avoids a double
// sum over the tensor for every node pair.
void DiffusionElement::AddConduction(const double* b, const double* k, double dV)
{
  const int n = nodes_, d = dimension_;
  // kb = k b (d x n), then S(a, b) += dV sum_c b(c, a) kb(c, b).
  for (int c = 0; c < d; ++c)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int e = 0; e < d; ++e)
        s += k[c * d + e] * b[e * n + j];
      kb_[static_cast<std::size_t>(c * n + j)] = s;
    }
  for (int a = 0; a < n; ++a)
    for (int j = 0; j < n; ++j) {
      double s = 0.0;
      for (int c = 0; c < d; ++c)
        s += b[c * n + a] * kb_[static_cast<std::size_t>(c * n + j)];
      conduction_[static_cast<std::size_t>(a * n + j)] += dV * s;
    }
}

template <int D>
DiffusionElement::Status DiffusionElement::EvaluateSimplex(LinearSimplex<D>& s, const double* k, bool volumeFirst)
{
  const bool inverted = s.Evaluate();
  volume_ = s.measure;
  // A flat element has zero volume and a singular Jacobian at once; this flag decides which of the
  // two is reported.
  if (volumeFirst && volume_ <= 0.0)
    return kVolume;
  if (!inverted)
    return kShape;
  if (volume_ <= 0.0)
    return kVolume;
  double b[D * (D + 1)];
  for (int c = 0; c < D; ++c)
    for (int j = 0; j <= D; ++j)
      b[c * (D + 1) + j] = s.b[c][j];
  std::fill(conduction_.begin(), conduction_.end(), 0.0);
  AddConduction(b, k, volume_);
  // The entries add up to the volume: 3 V/6 + 6 V/12 for the triangle, 4 V/10 + 12 V/20 for the
  // tetrahedron.
  const double diagonal = D == 2 ? volume_ / 6.0 : volume_ / 10.0;
  const double offDiagonal = D == 2 ? volume_ / 12.0 : volume_ / 20.0;
  for (int a = 0; a <= D; ++a)
    for (int j = 0; j <= D; ++j)
      mass_[static_cast<std::size_t>(a * (D + 1) + j)] = a == j ? diagonal : offDiagonal;
  return kOk;
}

DiffusionElement::Status DiffusionElement::EvaluateGauss(const double* k)
{
  volume_ = 0.0;
  // Returns before k is read, so a kind without points accepts a null tensor.
  if (rule_->Points() <= 0)
    return kVolume;
  std::fill(conduction_.begin(), conduction_.end(), 0.0);
  std::fill(mass_.begin(), mass_.end(), 0.0);
  const int n = nodes_;
  for (int g = 0; g < rule_->Points(); ++g) {
    double dV;
    const double* b;
    // Stopping here leaves volume_ and both matrices with the sums of the earlier points.
    if (!rule_->Derivatives(g, dV, b))
      return kShape;
    volume_ += dV;
    AddConduction(b, k, dV);
    const double* shape = rule_->N(g).Data();
    for (int a = 0; a < n; ++a)
      for (int j = 0; j < n; ++j)
        mass_[static_cast<std::size_t>(a * n + j)] += dV * shape[a] * shape[j];
  }
  return volume_ <= 0.0 ? kVolume : kOk;
}

}  // namespace fluvane
