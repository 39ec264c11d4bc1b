#pragma once

#include <vector>

namespace fluvane {

// One scalar nonlinear equation F(x) = 0 of a fixed family (types 0 to 3),
// solved by Newton, inverse Broyden or Whittaker iteration inside an
// interval. P and Q are the caller's parameter records of three values.
class RealSNL {
 public:
  enum Method { Newton = 0, BroydenInverse = 1, WhittakerMethod = 2 };
  using Equation = void (*)(double x, double* result, const RealSNL& snl);

  RealSNL(int type, double tolerance, int maxIterations);
  void SetEquation(int type, double tolerance, int maxIterations);

  void SetParameters(const double* p, const double* q)
  {
    P = p;
    Q = q;
  }
  void SetBounds(double lower, double upper)
  {
    lower_ = lower;
    upper_ = upper;
  }
  void SetBounded(int bounded) { bounded_ = bounded; }
  void SetMethod(int method) { method_ = method; }

  double ScanStart() const;
  // Codes: 0 converged, 1 residual not a number, -1 left the interval after
  // half the limit, -2 limit reached; with fatal != 0 the last three stop.
  int Solve(double& x, int fatal);
  int Newton_Rapson(double& x, int fatal);
  int Broyden_Inverse(double& x, int fatal);
  int Whittaker(double& x, int fatal);

  double Residual(double x) const;
  double Derivative(double x) const;

  const double* P = nullptr;
  const double* Q = nullptr;

 private:
  int Fail(int code, const char* method, int iterations, int fatal) const;
  bool Outside(double x) const { return bounded_ && (x <= lower_ || x >= upper_); }
  double Middle() const { return 0.5 * (lower_ + upper_); }

  int maxIterations_ = 0;
  double tolerance_ = 0.0;
  int method_ = Newton;
  Equation residual_ = nullptr;
  Equation derivative_ = nullptr;
  int bounded_ = 0;
  double lower_ = 0.0;
  double upper_ = 0.0;
  std::vector<double> steps_;
  std::vector<double> coefficients_;
};

using ScalarFunction = void (*)(double x, double* result, void* u1, void* u2);

// Plain Newton iteration on caller functions: 0.0 converged, 1.0 residual
// not a number, -2.0 iteration count reached.
double NewtonRaphsonScalar(ScalarFunction F, ScalarFunction dF, double& x, void* u1, void* u2, int count,
                           double tolerance);

}  // namespace fluvane
