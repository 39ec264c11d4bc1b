/*
 * Moves values between the numbered equations of the global system and per-node vectors of
 * nodeWidth_ degrees, to apply supports and springs, recover reactions, and read, write or print
 * node values. Locate first resolves a node to a plain run of consecutive equations, to a
 * NodeAssambler, or to nothing. Equation numbers start at 1, so 0 can mean none and vector access
 * subtracts 1. The constraint and reaction methods share ForTakenDegrees, which clears the output,
 * calls a functor for each taken degree and applies ToGlobal last.
 */
#include "strakon/elements/assambler.h"

#include <span>

#include "strakon/model/elem.h"
#include "strakon/model/node.h"
#include "strakon/solvers/linearsolver.h"
#include "strakon/solvers/negateprescribed.h"

namespace strakon {

namespace {

void ZeroedNodeVector(ReaVec& out, int32_t width)
{
  out.Resize(width, 0.0);
  out = 0.0;
}

}  // namespace

// Returns how many entries it wrote, 0 for a node without equations. Only the node's own equations
// are listed, not the separate runs held in Rotules. The arrays need room for nodeWidth_ entries.
int Assambler::TakenDegrees(int32_t node, int32_t* degrees, int32_t* equations, const NodeAssambler*& complex) const
{
  const NodeEquations where = Locate(node);
  complex = where.complex;
  int n = 0;
  if (complex) {
    int32_t main = complex->FirstEquation;
    for (int32_t k = 1; k <= nodeWidth_; ++k) {
      // Equations are packed over the set bits: degrees 1, 3 and 6 with FirstEquation 10 get 10,
      // 11 and 12, so main may advance only on a taken degree.
      if (complex->Mask & MaskBit(k)) {
        degrees[n] = k;
        equations[n++] = main++;
      }
    }
  } else if (where.first) {
    for (int32_t k = firstActive_; k <= lastActive_; ++k) {
      degrees[n] = k;
      equations[n++] = where.first + k - firstActive_;
    }
  }
  return n;
}

void Assambler::ToGlobal(const NodeAssambler* complex, ReaVec& out) const
{
  if (complex)
    complex->ToGlobal(out.Data(), nodeWidth_);
}

// f receives the degree counted from 0 and the equation counted from 1. out is cleared before f
// runs, so it must not be a vector that f reads, and degrees f skips stay zero.
template <class F>
void Assambler::ForTakenDegrees(const Node& node, ReaVec& out, F f) const
{
  ZeroedNodeVector(out, nodeWidth_);
  int32_t degrees[6], equations[6];
  const NodeAssambler* complex = nullptr;
  const int n = TakenDegrees(node.Number, degrees, equations, complex);
  for (int i = 0; i < n; ++i)
    f(degrees[i] - 1, equations[i]);
  ToGlobal(complex, out);
}

void Assambler::ApplyNodeConstraints(const Node& node, const int32_t* flags, const double* values, LinearSolver& solver,
                                     ReaVec& rhs, ReaVec& out)
{
  ForTakenDegrees(node, out, [&](int32_t k, int32_t e) {
    if (flags[k] == 1) {
      // Read before the solver call, which is handed rhs to work on; afterwards the original load
      // may be gone.
      out[k] = -rhs[e - 1];
      solver.EnterPrescribedValue(e, values[k], rhs);
    } else if (flags[k] == 2) {
      solver.AddToDiagonal(e, values[k]);
    }
  });
}

// Prescribed degrees are held at zero here, whatever values contains. With prescribedOnly, mass,
// damping and the springs of flag 2 are left out; otherwise springs enter damping scaled by
// dampingFactor and never enter mass.
void Assambler::ApplyNodeConstraintsDynamic(const Node& node, const int32_t* flags, const double* values,
                                            LinearSolver& stiffness, LinearSolver* mass, LinearSolver* damping,
                                            double dampingFactor, ReaVec& rhs, ReaVec& out, int prescribedOnly)
{
  ForTakenDegrees(node, out, [&](int32_t k, int32_t e) {
    if (flags[k] == 1) {
      out[k] = -rhs[e - 1];
      stiffness.EnterPrescribedValue(e, 0.0, rhs);
      if (!prescribedOnly && mass)
        mass->EnterPrescribedValue(e, 0.0, rhs);
      if (!prescribedOnly && damping)
        damping->EnterPrescribedValue(e, 0.0, rhs);
    } else if (flags[k] == 2 && !prescribedOnly) {
      stiffness.AddToDiagonal(e, values[k]);
      if (damping)
        damping->AddToDiagonal(e, dampingFactor * values[k]);
    }
  });
}

// A prescribed degree takes its matrix row times the solution; a spring takes minus stiffness
// times displacement, unless noSupports is set.
void Assambler::CalcNodeReactions(const Node& node, const int32_t* flags, const double* values, LinearSolver& solver,
                                  const ReaVec& solution, ReaVec& out, int noSupports)
{
  ForTakenDegrees(node, out, [&](int32_t k, int32_t e) {
    if (flags[k] == 1)
      out[k] = solver.RowTimesVector(e, solution);
    else if (flags[k] == 2 && !noSupports)
      out[k] = -(solution[e - 1] * values[k]);
  });
}

void Assambler::NegatePrescribed(const Node& node, const int32_t* flags, ReaVec& v) const
{
  int32_t degrees[6], equations[6], taken[6];
  const NodeAssambler* complex = nullptr;
  const int n = TakenDegrees(node.Number, degrees, equations, complex);
  // Packs the flags in step with equations, since flags is indexed by degree and the callee pairs
  // the two spans by position.
  for (int i = 0; i < n; ++i)
    taken[i] = flags[degrees[i] - 1];
  const auto count = static_cast<std::size_t>(n);
  ::strakon::NegatePrescribed(std::span<const int32_t>(equations, count), std::span<const int32_t>(taken, count), v);
}

void Assambler::GiveNodeValues(const Node& node, ReaVec& out, const ReaVec& v, const Elem* e) const
{
  GiveNodeValuesByNumber(node.Number, out, v, e);
}

void Assambler::GiveNodeValuesByNumber(int32_t node, ReaVec& out, const ReaVec& v, const Elem* e) const
{
  ZeroedNodeVector(out, nodeWidth_);
  const NodeEquations where = Locate(node);
  if (!where.complex) {
    // With firstActive_ 3 and first equation 7, degree 4 reads equation 8, which is v[7].
    if (where.first)
      for (int32_t k = firstActive_; k <= lastActive_; ++k)
        out[k - 1] = v[where.first + k - firstActive_ - 1];
    return;
  }
  int32_t equations[6];
  where.complex->GiveDegreeEquations(e, nodeWidth_, equations);
  // A zero equation marks a degree without one; its output keeps the zero set above.
  for (int32_t k = 1; k <= nodeWidth_; ++k)
    if (equations[k - 1])
      out[k - 1] = v[equations[k - 1] - 1];
  ToGlobal(where.complex, out);
}

void Assambler::EnterNodeTranslations(const Node& node, ReaVec values, ReaVec& v) const
{
  const NodeEquations where = Locate(node.Number);
  if (!where.complex) {
    if (where.first)
      for (int32_t i = 0; i < 3 && firstActive_ + i <= lastActive_; ++i)
        v[where.first + i - 1] = values[firstActive_ + i - 1];
    return;
  }
  const NodeAssambler& na = *where.complex;
  // Rewrites values in place, so it must precede the copy into v, and values needs nodeWidth_
  // entries here, not just three.
  na.ToLocal(values.Data(), nodeWidth_);
  int32_t main = na.FirstEquation;
  for (int32_t k = 1; k <= 3; ++k)
    if (na.Mask & MaskBit(k))
      v[main++ - 1] = values[k - 1];
}

void Assambler::PrintNodeValues(const Node& node, const ReaVec& v, std::ostream& os) const
{
  os << node.Number;
  const NodeEquations where = Locate(node.Number);
  if (!where.complex) {
    if (where.first)
      for (int32_t i = 0; i < activeCount_; ++i)
        os << " " << v[where.first + i - 1];
    os << " G\n";
    return;
  }
  const NodeAssambler& na = *where.complex;
  const int32_t mainCount = CountDegrees(na.Mask);
  for (int32_t i = 0; i < mainCount; ++i)
    os << " " << v[na.FirstEquation + i - 1];
  std::vector<int32_t> printed;
  for (const RotuleEquations& r : na.Rotules) {
    // Hinge entries with the same FirstEquation share one run of values, so it is printed once,
    // under the first element found.
    if (!(r.Mask & DegreesMask) || std::find(printed.begin(), printed.end(), r.FirstEquation) != printed.end())
      continue;
    printed.push_back(r.FirstEquation);
    os << " (elm=" << r.Element->Number << ")";
    for (int32_t i = 0; i < CountDegrees(r.Mask); ++i)
      os << " " << v[r.FirstEquation + i - 1];
  }
  // Values are printed as stored, without ToGlobal, so the suffix tells whether they refer to the
  // node's own axes (L) or to global ones (G).
  os << (na.HasAxes() ? " L\n" : " G\n");
}

}  // namespace strakon
