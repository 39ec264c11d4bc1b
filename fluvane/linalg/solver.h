#pragma once

#include <algorithm>
#include <memory>
#include <string>

#include "ground/linalg/solveresult.h"

namespace fluvane {

class BitVec;
class Preconditioner;
class ReaVec;
class SparseMatrix;
class StartSpace;

// The equation step's update between the passes of Solver::Solve3.
class SolveCoupler {
 public:
  virtual ~SolveCoupler() = default;
  virtual void Update(ReaVec& x1, ReaVec& x2, ReaVec& x3) = 0;
};

// Choice of iterative method, preconditioner, tolerances and iteration
// limit for the sparse systems of an equation step. Every solve resets the
// memory pool before and after it, so nothing it hands back lives there.
class Solver {
 public:
  enum Type {
    ConjugateGradient = 0,
    BiConjugateGradient = 1,
    Explicit = 2,
    StabBiConjugateGradient = 3,
    GMRes = 4,
    SquaredConjugateGradient = 5,
    GaussSeidel = 6,
    Jacobi = 7
  };
  enum PreconditionerType { Diagonal = 0, IC = 1, ILU = 2, None = 3 };

  // What a solver card sets (fluvane/input/solvercard.h reads one).
  struct Settings {
    int type;
    int preconditioner;
    int maxIterations;
    int krylovDimension;
    double tolerance;
    double tolerance2;
  };

  // The second tolerance of a card that gives none.
  static double DefaultTolerance2(double tolerance);

  Solver(const Settings& settings, const std::string& name);
  Solver(int type, double tolerance, int maxIterations, const std::string& name);
  Solver(const Solver&) = delete;
  Solver& operator=(const Solver&) = delete;
  virtual ~Solver();

  virtual void SetMatrixPointer(SparseMatrix* A);
  // Runs the method on the value arrays; t: tolerance in, achieved norm out.
  virtual SolveResult Iterate(const double* b, double* x, int count, double& t, double tolerance2,
                              const double* weights);
  // starts, when given, improves the start x and learns from the solve.
  virtual void SolveInPlace(ReaVec& b, ReaVec& x, SparseMatrix& A, int refresh, const std::string& text,
                            const ReaVec& weights, StartSpace* starts = nullptr);
  virtual double SolveClamped(const ReaVec& b, ReaVec& x, SparseMatrix& A, const BitVec& fixed, double maximum,
                              double minimum, const ReaVec& weights, int refresh, const std::string& text);
  virtual double Solve(const ReaVec& b, ReaVec& x, SparseMatrix& A, const BitVec& fixed, const ReaVec& weights,
                       int refresh, const std::string& text);
  virtual SolveResult IterateFew(const ReaVec& b, ReaVec& x, SparseMatrix& A, int count);
  virtual void Solve3(const ReaVec& b1, const ReaVec& b2, const ReaVec& b3, ReaVec& x1, ReaVec& x2, ReaVec& x3,
                      SparseMatrix& A, SolveCoupler& coupler, int steps, int refresh, const std::string& text);
  virtual void Normalise(ReaVec& v, SparseMatrix& A);
  virtual Preconditioner* MakePreconditioner(int refresh);
  virtual void SetMatrix(SparseMatrix* A);

  int MaxIterations() const { return maxIterations_; }
  int KrylovDimension() const { return krylovDimension_; }
  double Tolerance() const { return tolerance_; }
  // The tolerance's one later writer: the total domain's initialisation
  // (TotalDomain::CapSolverTolerances) lowers it to the ceiling when above.
  void CapTolerance(double ceiling) { tolerance_ = std::min(tolerance_, ceiling); }
  double Tolerance2() const { return tolerance2_; }
  int SolverType() const { return solverType_; }
  int PreconditionerKind() const { return preconditionerType_; }
  const std::string& Name() const { return name_; }

 private:
  // Shared body of Solve and SolveClamped.
  double SolveMasked(const ReaVec& b, ReaVec& x, SparseMatrix& A, const BitVec& fixed, const double* limits,
                     const ReaVec& weights, int refresh, const std::string& text);
  void RequirePreconditioner(int refresh);
  void ReportResult(SolveResult result, double norm, const std::string& text) const;
  // Iterate, from the start that starts gives when it is not null.
  // count: limit in, iterations out.
  SolveResult IterateFrom(const double* b, double* x, int& count, double& t, double tolerance2, const double* weights,
                          StartSpace* starts);
  // x := A^-1 b within the iteration limit (zero for a negligible b), failures reported.
  void SolveFull(const ReaVec& b, ReaVec& x, int refresh, const double* weights, const std::string& text,
                 StartSpace* starts = nullptr);
  // True when the preconditioner was built for the current matrix's pattern.
  bool PreconditionerFits() const;

  int maxIterations_;
  int krylovDimension_ = 20;
  int dimension_ = 0;
  std::string name_;
  // Written in two phases only: at construction (the solver card, or the
  // owner's default), then by CapTolerance when the run is initialised.
  double tolerance_;
  double tolerance2_;
  SparseMatrix* matrix_ = nullptr;
  // The caller's name of the equation solved (the text of the solve), for
  // which the preconditioner is refreshed.
  std::string equation_;
  std::unique_ptr<Preconditioner> preconditioner_;
  int solverType_;
  int preconditionerType_;
  // Pattern the preconditioner was built for.
  const int* builtRowPointers_ = nullptr;
  int builtStoredCount_ = 0;
  int builtDimension_ = 0;
};

}  // namespace fluvane
