/*
 * Places node-sized matrix blocks and load vectors of elements in the global equations. Blocks are
 * turned into the nodes' local axes, cut into runs of consecutive equations and added to the
 * solver; a beam's blocks first pass through BeamBlocks, which spreads them over link nodes.
 * ConnectNodes declares such couplings to the solver. Equations and degrees count from 1, and
 * equation 0 means that there is none. The members turned_ and transposed_ are scratch stores that
 * later calls overwrite, so one Assambler must not assemble from two threads at once.
 */
#include "strakon/elements/assambler.h"

#include <cmath>

#include "strakon/base/messages.h"
#include "strakon/model/elem.h"
#include "strakon/model/node.h"
#include "strakon/solvers/linearsolver.h"

namespace strakon {

namespace {

constexpr int ListedWarnings = 10;
constexpr double LostLoadShare = 1e-5;

// The run-wide list of nodes whose loads reach no equation.
void WarnLostLoad(int32_t node)
{
  // The count lasts for the whole run and spans all Assambler objects: calls 1 to 10 name their
  // node, call 11 writes the closing line and later calls add nothing.
  static int count = 0;
  std::ostream& w = WarningStream();
  if (count == 0)
    w << "WARNING: Some nodes have loads applied to incorrect degrees of freedom. Check rotules and coplanarity "
         "in these nodes (Use Mesh->Meshview).A list of nodes is provided:\n";
  if (count < ListedWarnings)
    w << "  Node: " << node << "\n";
  else if (count == ListedWarnings)
    w << "  More nodes are skipped...\n";
  ++count;
  TheMessages().FlushWarning();
}

void TransposeInto(const Matriu& k, Matriu& t)
{
  t.Resize(k.Cols(), k.Rows());
  for (int32_t i = 1; i <= k.Rows(); ++i)
    for (int32_t j = 1; j <= k.Cols(); ++j)
      t(j, i) = k(i, j);
}

}  // namespace

void Assambler::ConnectNodes(const Node& a, const Node& b, LinearSolver& solver, int withLinks)
{
  int32_t firstA, lastA, firstB, lastB;
  GiveNodeEquationRange(a.Number, firstA, lastA);
  GiveNodeEquationRange(b.Number, firstB, lastB);
  for (int32_t i = firstA; i <= lastA; ++i)
    for (int32_t j = firstB; j <= lastB; ++j)
      solver.ConnectDegrees(i, j);
  // The nested calls below pass withLinks = 0, so links are followed one step only and the
  // recursion ends.
  if (!withLinks || !nodeLinks_)
    return;
  const Node* qa = GiveLinkNode(a.Number);
  const Node* qb = GiveLinkNode(b.Number);
  if (qa) {
    ConnectNodes(a, *qa, solver, 0);
    if (&b != qa)
      ConnectNodes(b, *qa, solver, 0);
  }
  if (qb) {
    ConnectNodes(b, *qb, solver, 0);
    if (&a != qb)
      ConnectNodes(a, *qb, solver, 0);
  }
  if (qa && qb && qa != qb)
    ConnectNodes(*qa, *qb, solver, 0);
}

void Assambler::AddRunBlock(LinearSolver& solver, const EquationRun& a, const EquationRun& b, const Matriu& k)
{
  if (b.First >= a.First) {
    solver.AddSubMatriu(a.First, b.First, k, a.FirstDegree, b.FirstDegree, a.LastDegree, b.LastDegree);
    return;
  }
  TransposeInto(k, transposed_);
  solver.AddSubMatriu(b.First, a.First, transposed_, b.FirstDegree, a.FirstDegree, b.LastDegree, a.LastDegree);
}

const double* Assambler::GiveRotation(const Node& node) const
{
  const NodeAssambler* na = simple_ ? nullptr : Locate(node.Number).complex;
  return na ? na->GiveRotation() : nullptr;
}

// The result refers to k itself or to store, so both must outlive its use. The dimensions of k
// must be multiples of 3.
const Matriu& Assambler::Turned(const Node& a, const Node& b, const Matriu& k, Matriu& store) const
{
  const double* ra = GiveRotation(a);
  const double* rb = GiveRotation(b);
  if (!ra && !rb)
    return k;
  store.Resize(k.Rows(), k.Cols());
  // Each 3x3 block becomes Ra' K Rb (an absent rotation is the identity).
  for (int32_t bi = 0; bi < k.Rows(); bi += 3) {
    for (int32_t bj = 0; bj < k.Cols(); bj += 3) {
      double left[3][3];
      for (int i = 0; i < 3; ++i)
        for (int q = 0; q < 3; ++q) {
          double s = 0.0;
          for (int p = 0; p < 3; ++p)
            s += (ra ? ra[3 * p + i] : (p == i)) * k(bi + p + 1, bj + q + 1);
          left[i][q] = s;
        }
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
          double s = 0.0;
          for (int q = 0; q < 3; ++q)
            s += left[i][q] * (rb ? rb[3 * q + j] : (q == j));
          store(bi + i + 1, bj + j + 1) = s;
        }
    }
  }
  return store;
}

// Within one node the pair (j, i) would land on the place of (i, j) and count twice, so two runs
// give only (0, 0), (0, 1) and (1, 1).
void Assambler::AddRunPairs(LinearSolver& solver, const NodeRuns& a, const NodeRuns& b, bool same, const Matriu& k)
{
  for (int i = 0; i < a.count; ++i)
    for (int j = same ? i : 0; j < b.count; ++j)
      AddRunBlock(solver, a.runs[i], b.runs[j], k);
}

void Assambler::AddNodeBlock(const Node& a, const Node& b, const Elem* e, LinearSolver& solver, const Matriu& k)
{
  NodeRuns ra, rb;
  ra.count = GiveNodeRuns(a.Number, e, ra.runs);
  rb.count = GiveNodeRuns(b.Number, e, rb.runs);
  if (ra.count == 0 || rb.count == 0)
    return;
  AddRunPairs(solver, ra, rb, &a == &b, Turned(a, b, k, turned_));
}

void Assambler::AddBeamBlocks(const Elem& beam, LinearSolver& solver, const Matriu& k11, const Matriu& k12,
                              const Matriu& k22)
{
  BeamBlocks(beam, k11, k12, k22,
             [&](const Node& a, const Node& b, const Matriu& k) { AddNodeBlock(a, b, &beam, solver, k); });
}

// With a link, load is changed in place to the node's own share A' load, so callers must not reuse
// it as the original vector. A nonzero assign overwrites the equations instead of adding to them.
void Assambler::AddNodeLoad(const Node& node, ReaVec& load, ReaVec& rhs, const Elem* e, int withLinks, int assign,
                            bool warnLost)
{
  Matriu a, b;
  if (withLinks && nodeLinks_) {
    if (const Node* q = GiveLink(node, a, b)) {
      ReaVec shared(b.TransposeCopy() * load);
      AddNodeLoad(*q, shared, rhs, nullptr, 0, assign, warnLost);
      load = a.TransposeCopy() * load;
    }
  }
  auto put = [&](int32_t equation, double value) {
    double& slot = rhs[equation - 1];
    slot = assign ? value : slot + value;
  };
  // A node without a NodeAssambler has consecutive equations: with first = 7 and firstActive_ = 1,
  // degree 3 goes to equation 9.
  const NodeEquations where = Locate(node.Number);
  if (!where.complex) {
    if (where.first)
      for (int32_t k = firstActive_; k <= lastActive_; ++k)
        put(where.first + k - firstActive_, load[k - 1]);
    return;
  }
  const NodeAssambler& na = *where.complex;
  double values[6];
  std::copy(load.Data(), load.Data() + nodeWidth_, values);
  na.ToLocal(values, nodeWidth_);
  int32_t equations[6];
  na.GiveDegreeEquations(e, nodeWidth_, equations);
  bool lost = false;
  // Turning the axes keeps this length, so it also measures the local values. A zero load loses
  // nothing, since the comparison below is strict.
  const double norm = std::sqrt(load.SquaredNorm());
  for (int32_t k = 1; k <= nodeWidth_; ++k) {
    const double v = values[k - 1];
    if (equations[k - 1])
      put(equations[k - 1], v);
    else
      lost = lost || std::fabs(v) > LostLoadShare * norm;
  }
  if (lost && warnLost)
    WarnLostLoad(node.Number);
}

}  // namespace strakon
