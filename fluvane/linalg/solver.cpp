#include "fluvane/linalg/solver.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fluvane/linalg/solvelog.h"
#include "fluvane/linalg/startspace.h"
#include "ground/base/alloc.h"
#include "ground/base/bitvec.h"
#include "ground/base/clock.h"
#include "ground/base/error.h"
#include "ground/base/reavec.h"
#include "ground/base/threads.h"
#include "ground/linalg/gen_solvers.h"
#include "ground/linalg/orderedsystem.h"
#include "ground/linalg/preconditioner.h"
#include "ground/linalg/sparsematrix.h"

namespace fluvane {

namespace {

bool Tiny(const ReaVec& b)
{
  return b.MaxAbs() < 1e-14;
}

bool NotConverged(SolveResult result)
{
  // A zero omega in BiCGSTAB has not converged either.
  return result == SolveResult::LimitPassed || result == SolveResult::ZeroOmega;
}

const double* WeightsOf(const ReaVec& weights)
{
  return weights.Length() > 0 ? weights.Data() : nullptr;
}

// Systems from this many equations are solved in the internal order.
constexpr int kOrderedMinimum = 1000;
// From this many equations the order is cut into parts for parallel sweeps,
// parts of at least 1500 equations, so that a part's sweep outweighs the
// start of its task (on the 21.7k-node channel the parts cost 7 % more
// pressure and 11 % more velocity iterations, and let the sweeps run on
// every thread). Their number is fixed, so that every thread count gets
// the same answer; more parts would put more separator rows last, where the
// no-fill factors couple them weakly (16 parts on 103k equations left the
// 300th iterate of the pressure solve with 5 to 7 times the residual of 8;
// on 17.7k equations 16 and 32 parts took 12 and 32 % more pressure and 5
// and 26 % more velocity iterations than 8, while 8 parts already give
// every one of 8 threads a part).
constexpr int kParts = 8;
constexpr int kPartedMinimum = 1500 * kParts;

double* Work(int n)
{
  return static_cast<double*>(Alloc(sizeof(double) * static_cast<std::size_t>(n)));
}

std::unique_ptr<Preconditioner> MakeOf(int type, const SparseMatrix& A, SweepRanges ranges)
{
  switch (type) {
    case Solver::Diagonal:
      return std::make_unique<DiagPreconditioner>(A);
    case Solver::IC:
      return std::make_unique<ICPreconditioner>(A);
    case Solver::ILU:
      return std::make_unique<ILUPreconditioner>(A, std::move(ranges));
    default:
      return std::make_unique<IdentityPreconditioner>(A);
  }
}

// The preconditioner of a Krylov method on a large system with a symmetric
// pattern: built on the system's copy in the solvers' internal order, on
// which the method then runs too, the vectors carried into the order and
// back around each solve. Its own solves, in the caller's order, carry
// their vectors the same way.
//
// One solver serves several equations in turn (the velocity components and
// the pressure of a flow step), each with a matrix of its own on the same
// pattern. Refreshed for an equation, the preconditioner keeps the factors
// of the values it was refreshed to, one set per equation up to kKept: the
// factors of values that one of them was made from are taken as they are,
// which factoring the values again would give bit for bit. So the
// pressure's Laplacian, whose values stay, is factored once, not after every
// velocity solve.
class OrderedPreconditioner : public Preconditioner {
 public:
  OrderedPreconditioner(std::unique_ptr<OrderedSystem> system, const SparseMatrix& A, int type,
                        const std::string& equation)
      : Preconditioner(A.Dimension()), system_(std::move(system)), type_(type)
  {
    system_->Load(A);
    active_ = Make(A, equation);
  }
  void Solve(const double* r, double* z) const override { Carried(r, z, &Preconditioner::Solve); }
  void TransSolve(const double* r, double* z) const override { Carried(r, z, &Preconditioner::TransSolve); }
  // The factors in use, recomputed from matrix's values.
  void New_Matrix(const SparseMatrix& matrix) override
  {
    Kept& kept = *kept_[active_];
    loadedFrom_ = -1;
    Load(matrix, active_);
    kept.factors->New_Matrix(system_->Matrix());
    AssignBlocks(kept.values, matrix.StoredValues(), matrix.StoredCount());
  }
  // The factors of matrix's values for the equation: kept ones made from
  // them, else the equation's own (or a new or the least recently used
  // set) refactored.
  void Refresh(const SparseMatrix& matrix, const std::string& equation)
  {
    int found = Holds(active_, matrix) ? active_ : -1;
    for (int k = 0; k < Count() && found < 0; ++k)
      found = Holds(k, matrix) ? k : -1;
    if (found >= 0) {
      Load(matrix, found);
      active_ = found;
    } else {
      active_ = Slot(equation);
      if (active_ == Count()) {
        Load(matrix, active_);
        Make(matrix, equation);
      } else {
        New_Matrix(matrix);
        kept_[active_]->equation = equation;
      }
    }
    kept_[active_]->lastUse = ++uses_;
  }
  bool Fits(const SparseMatrix& A) const { return system_->Fits(A); }
  // The caller's matrix may hold new values: the next Sync copies them.
  void Stale() { current_ = false; }
  // The copy in the internal order, with A's values copied once per solve.
  const OrderedSystem& Sync(const SparseMatrix& A)
  {
    if (!current_)
      Load(A, -1);
    return *system_;
  }
  const Preconditioner& Inner() const { return *kept_[active_]->factors; }

 private:
  static constexpr int kKept = 4;
  struct Kept {
    std::unique_ptr<Preconditioner> factors;
    // The caller's stored values the factors were made from.
    std::vector<double> values;
    std::string equation;
    long lastUse = 0;
  };

  int Count() const { return static_cast<int>(kept_.size()); }
  bool Holds(int k, const SparseMatrix& A) const
  {
    const std::vector<double>& v = kept_[k]->values;
    return static_cast<int>(v.size()) == A.StoredCount() && EqualBlocks(v.data(), A.StoredValues(), A.StoredCount());
  }
  // The copy takes A's values, which are kept set k's (-1: others), unless
  // it holds them already.
  void Load(const SparseMatrix& A, int k)
  {
    if (k < 0 || k != loadedFrom_)
      system_->Load(A);
    loadedFrom_ = k;
    current_ = true;
  }
  // The set made for A's values (loaded), appended.
  int Make(const SparseMatrix& A, const std::string& equation)
  {
    auto kept = std::make_unique<Kept>();
    kept->factors = MakeOf(type_, system_->Matrix(), system_->Ranges());
    AssignBlocks(kept->values, A.StoredValues(), A.StoredCount());
    kept->equation = equation;
    kept_.push_back(std::move(kept));
    return Count() - 1;
  }
  // The set new values of the equation take: its own, a new one while
  // there are fewer than kKept (Count()), or the least recently used.
  int Slot(const std::string& equation) const
  {
    int slot = -1;
    for (int k = 0; k < Count(); ++k)
      if (kept_[k]->equation == equation && (slot < 0 || kept_[k]->lastUse > kept_[slot]->lastUse))
        slot = k;
    if (slot >= 0 || Count() < kKept)
      return slot >= 0 ? slot : Count();
    for (int k = 0; k < Count(); ++k)
      if (slot < 0 || kept_[k]->lastUse < kept_[slot]->lastUse)
        slot = k;
    return slot;
  }
  void Carried(const double* r, double* z, void (Preconditioner::*solve)(const double*, double*) const) const
  {
    double* a = Work(n_);
    double* c = Work(n_);
    system_->ToOrder(r, a);
    (Inner().*solve)(a, c);
    system_->FromOrder(c, z);
  }

  std::unique_ptr<OrderedSystem> system_;
  int type_;
  std::vector<std::unique_ptr<Kept>> kept_;
  int active_ = 0;
  long uses_ = 0;
  // The copy holds the values of the matrix last named (after a refresh,
  // or the ones of the last Sync); loadedFrom_: the kept set whose values
  // it holds, -1 when none is known to.
  bool current_ = true;
  int loadedFrom_ = 0;
};

// The method of the solver's type on A with M.
SolveResult RunMethod(const Solver& solver, const SparseMatrix& A, const Preconditioner& M, const double* b, double* x,
                      int& count, double& t, double tolerance2, const double* weights)
{
  switch (solver.SolverType()) {
    case Solver::ConjugateGradient:
      return SolveCG(A, x, b, M, count, t, tolerance2, weights);
    case Solver::BiConjugateGradient:
      return SolveBiCG(A, x, b, M, count, t, tolerance2, weights);
    case Solver::StabBiConjugateGradient:
      return SolveBiCGSTAB(A, x, b, M, count, t, tolerance2, weights);
    case Solver::SquaredConjugateGradient:
      return SolveCGS(A, x, b, M, count, t, tolerance2, weights);
    case Solver::GMRes: {
      hmatrix H(solver.KrylovDimension());
      return SolveGMRES(A, x, b, M, H, solver.KrylovDimension(), count, t);
    }
    case Solver::GaussSeidel:
      return SolveGaussSeidel(A, x, b, M, count, t);
    case Solver::Jacobi:
      return SolveJacobi(A, x, b, M, count, t);
    default:
      FatalError("Wrong Solver Type " + solver.Name());
  }
}

// RunMethod from the start the space gives, when there is one, which then
// keeps the change the method made.
SolveResult RunStarted(const Solver& solver, const SparseMatrix& A, const Preconditioner& M, const double* b, double* x,
                       int& count, double& t, double tolerance2, const double* weights, StartSpace* starts)
{
  if (!starts)
    return RunMethod(solver, A, M, b, x, count, t, tolerance2, weights);
  const int n = A.Dimension();
  double* start = Work(n);
  CopyBlocks(x, start, n);
  starts->Improve(A, b, x);
  const SolveResult result = RunMethod(solver, A, M, b, x, count, t, tolerance2, weights);
  starts->Keep(A, start, x);
  return result;
}

}  // namespace

double Solver::DefaultTolerance2(double tolerance)
{
  return std::max(tolerance, 0.01);
}

Solver::Solver(const Settings& settings, const std::string& name)
    : maxIterations_(settings.maxIterations),
      krylovDimension_(settings.krylovDimension),
      name_(name),
      tolerance_(settings.tolerance),
      tolerance2_(settings.tolerance2),
      solverType_(settings.type),
      preconditionerType_(settings.type == GaussSeidel || settings.type == Jacobi ? None : settings.preconditioner)
{}

Solver::Solver(int type, double tolerance, int maxIterations, const std::string& name)
    : maxIterations_(maxIterations),
      name_(name),
      tolerance_(tolerance),
      tolerance2_(DefaultTolerance2(tolerance)),
      solverType_(type),
      preconditionerType_(type == GaussSeidel ? None : ILU)
{}

Solver::~Solver() = default;

void Solver::SetMatrixPointer(SparseMatrix* A)
{
  matrix_ = A;
  if (auto* ordered = dynamic_cast<OrderedPreconditioner*>(preconditioner_.get()))
    ordered->Stale();
}

void Solver::SetMatrix(SparseMatrix* A)
{
  SetMatrixPointer(A);
  dimension_ = A->Dimension();
}

bool Solver::PreconditionerFits() const
{
  if (!preconditioner_ || builtRowPointers_ != matrix_->StoredRowPointers() ||
      builtStoredCount_ != matrix_->StoredCount() || builtDimension_ != matrix_->Dimension())
    return false;
  const auto* ordered = dynamic_cast<const OrderedPreconditioner*>(preconditioner_.get());
  return !ordered || ordered->Fits(*matrix_);
}

// The Krylov methods run in the internal order on systems large enough for
// it to pay; the stationary sweeps keep the caller's order, which defines them.
Preconditioner* Solver::MakePreconditioner(int refresh)
{
  TimeTable timer("Preconditioning");
  // One solver serves several matrices: a matrix of another pattern gets a
  // preconditioner of its own instead of a stale one.
  if (preconditioner_ && !PreconditionerFits())
    preconditioner_.reset();
  if (!preconditioner_) {
    if (preconditionerType_ < Diagonal || preconditionerType_ > None)
      FatalError("Wrong Preconditioner Type " + name_);
    const int n = matrix_->Dimension();
    if (solverType_ != GaussSeidel && solverType_ != Jacobi && n >= kOrderedMinimum) {
      auto system = std::make_unique<OrderedSystem>(*matrix_, n >= kPartedMinimum ? kParts : 1);
      if (system->Usable())
        preconditioner_ =
            std::make_unique<OrderedPreconditioner>(std::move(system), *matrix_, preconditionerType_, equation_);
    }
    if (!preconditioner_)
      preconditioner_ = MakeOf(preconditionerType_, *matrix_, SweepRanges{});
    builtRowPointers_ = matrix_->StoredRowPointers();
    builtStoredCount_ = matrix_->StoredCount();
    builtDimension_ = matrix_->Dimension();
  } else if (refresh) {
    if (auto* ordered = dynamic_cast<OrderedPreconditioner*>(preconditioner_.get()))
      ordered->Refresh(*matrix_, equation_);
    else
      preconditioner_->New_Matrix(*matrix_);
  }
  return preconditioner_.get();
}

void Solver::RequirePreconditioner(int refresh)
{
  if (!MakePreconditioner(refresh))
    FatalError("Cannot preconditione system " + name_);
}

SolveResult Solver::Iterate(const double* b, double* x, int count, double& t, double tolerance2, const double* weights)
{
  return IterateFrom(b, x, count, t, tolerance2, weights, nullptr);
}

SolveResult Solver::IterateFrom(const double* b, double* x, int& count, double& t, double tolerance2,
                                const double* weights, StartSpace* starts)
{
  TimeTable timer("Solving");
  if (!PreconditionerFits())
    RequirePreconditioner(0);
  SolveResult result = SolveResult::Converged;
  if (auto* ordered = dynamic_cast<OrderedPreconditioner*>(preconditioner_.get())) {
    const OrderedSystem& system = ordered->Sync(*matrix_);
    const int n = matrix_->Dimension();
    double* ob = Work(n);
    double* ox = Work(n);
    double* ow = weights ? Work(n) : nullptr;
    system.ToOrder(b, ob);
    system.ToOrder(x, ox);
    if (weights)
      system.ToOrder(weights, ow);
    result = RunStarted(*this, system.Matrix(), ordered->Inner(), ob, ox, count, t, tolerance2, ow, starts);
    system.FromOrder(ox, x);
  } else {
    result = RunStarted(*this, *matrix_, *preconditioner_, b, x, count, t, tolerance2, weights, starts);
  }
  if (!std::isfinite(t))
    result = SolveResult::Breakdown;
  return result;
}

void Solver::ReportResult(SolveResult result, double norm, const std::string& text) const
{
  if (result == SolveResult::Breakdown)
    FatalError("Singular system found in " + name_ + " " + text);
  if (NotConverged(result) && Verbosity() < 2)
    WarningStream(0) << "Not Solved " << name_ << " " << text << " after " << maxIterations_
                     << " Iterations. Norm = " << norm << "\n";
}

void Solver::SolveFull(const ReaVec& b, ReaVec& x, int refresh, const double* weights, const std::string& text,
                       StartSpace* starts)
{
  const std::string& label = text.empty() ? name_ : text;
  if (Tiny(b)) {
    x = 0.0;
    TheSolveLog().Note(label, 0);
    TheSolveLog().Count(label, true);
    return;
  }
  equation_ = text;
  RequirePreconditioner(refresh);
  double t = tolerance_;
  int count = maxIterations_;
  const SolveResult result = IterateFrom(b.Data(), x.Data(), count, t, tolerance2_, weights, starts);
  TheSolveLog().Note(label, count);
  TheSolveLog().Count(label, !NotConverged(result));
  ReportResult(result, t, text);
}

double Solver::SolveMasked(const ReaVec& b, ReaVec& x, SparseMatrix& A, const BitVec& fixed, const double* limits,
                           const ReaVec& weights, int refresh, const std::string& text)
{
  SetMatrix(&A);
  AllocReset();
  double increment;
  {
    PoolReaVec y(x);
    SolveFull(b, y, refresh, nullptr, text);
    if (limits)
      y.limit(limits[0], limits[1]);
    increment = weights.Length() > 0 ? WeightedDifference(weights, x, y) : MaxDifference(x, y);
    double* xv = x.Data();
    const double* yv = y.Data();
    const int masked = std::min<int>(dimension_, static_cast<int>(fixed.Bits()));
    for (int i = 0; i < dimension_; ++i)
      if (i >= masked || !fixed.Test0(i))
        xv[i] = yv[i];
  }
  AllocReset();
  return increment;
}

double Solver::Solve(const ReaVec& b, ReaVec& x, SparseMatrix& A, const BitVec& fixed, const ReaVec& weights,
                     int refresh, const std::string& text)
{
  return SolveMasked(b, x, A, fixed, nullptr, weights, refresh, text);
}

double Solver::SolveClamped(const ReaVec& b, ReaVec& x, SparseMatrix& A, const BitVec& fixed, double maximum,
                            double minimum, const ReaVec& weights, int refresh, const std::string& text)
{
  const double limits[2] = {maximum, minimum};
  return SolveMasked(b, x, A, fixed, limits, weights, refresh, text);
}

void Solver::SolveInPlace(ReaVec& b, ReaVec& x, SparseMatrix& A, int refresh, const std::string& text,
                          const ReaVec& weights, StartSpace* starts)
{
  SetMatrix(&A);
  AllocReset();
  {
    PoolReaVec y(x);
    SolveFull(b, x, refresh, WeightsOf(weights), text, starts);
    b = y;
  }
  AllocReset();
}

SolveResult Solver::IterateFew(const ReaVec& b, ReaVec& x, SparseMatrix& A, int count)
{
  TimeTable timer("Solving");
  SetMatrix(&A);
  if (count <= 0)
    count = static_cast<int>(maxIterations_ * 0.1);
  if (Tiny(b)) {
    x = 0.0;
    return SolveResult::LimitPassed;
  }
  // Built on demand: no earlier solve may have made one.
  RequirePreconditioner(0);
  double t = tolerance_;
  return Iterate(b.Data(), x.Data(), count, t, tolerance2_, nullptr);
}

void Solver::Solve3(const ReaVec& b1, const ReaVec& b2, const ReaVec& b3, ReaVec& x1, ReaVec& x2, ReaVec& x3,
                    SparseMatrix& A, SolveCoupler& coupler, int steps, int refresh, const std::string& text)
{
  SetMatrix(&A);
  AllocReset();
  const ReaVec* b[3] = {&b1, &b2, &b3};
  ReaVec* x[3] = {&x1, &x2, &x3};
  for (int k = 0; k < 3; ++k)
    if (Tiny(*b[k]))
      *x[k] = 0.0;
  equation_ = text;
  RequirePreconditioner(refresh);
  const int passes = steps > 0 ? maxIterations_ / steps + 1 : 0;
  SolveResult r[3] = {SolveResult::Converged, SolveResult::Converged, SolveResult::Converged};
  double t[3] = {0.0, 0.0, 0.0};
  for (int pass = 0; pass < passes; ++pass) {
    for (int k = 0; k < 3; ++k) {
      t[k] = tolerance_;
      r[k] = Iterate(b[k]->Data(), x[k]->Data(), steps, t[k], tolerance2_, nullptr);
      if (r[k] == SolveResult::Breakdown) {
        std::ostringstream message;
        message << "Singular system found in system " << k + 1 << " " << name_ << " " << text;
        FatalError(message.str());
      }
    }
    coupler.Update(x1, x2, x3);
    if (std::all_of(r, r + 3, [](SolveResult result) { return result == SolveResult::Converged; }))
      break;
  }
  const bool notSolved = std::any_of(r, r + 3, NotConverged);
  TheSolveLog().Count(text.empty() ? name_ : text, passes == 0 || !notSolved);
  if (passes > 0 && notSolved && Verbosity() < 2)
    WarningStream(0) << "Not Solved " << name_ << " " << text << " after " << maxIterations_
                     << " Iterations. Norm = " << *std::max_element(t, t + 3) << "\n";
  AllocReset();
}

void Solver::Normalise(ReaVec& v, SparseMatrix& A)
{
  const double s = A.DiagonalScale();
  A.DivideValues(s);
  v /= s;
}

}  // namespace fluvane
