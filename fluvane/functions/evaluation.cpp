/*
 * Holds the arithmetic with rules of its own (factorial, rounded modulo, smoothed step, table
 * lookup) that the instruction loop calls, with fatal reports for arguments outside the domain.
 */
#include "fluvane/functions/evaluation.h"

#include <cmath>

namespace fluvane {

void DomainError(const char* text)
{
  FatalError("Function evaluation error: ", text);
}

double Factorial(double v)
{
  const int n = TruncateToInt(v);
  if (n < 0)
    DomainError("fact(x) with x<0 error");
  double f = 1.0;
  // Stops once f is infinite, as further factors cannot change it.
  for (int i = n; i > 1 && !std::isinf(f); --i)
    f *= i;
  return f;
}

double Modulo(double a, double b)
{
  // Adding 0.5 rounds positive operands: 7 mod 2.6 becomes 7 % 3 = 1.
  const std::int64_t m = TruncateToInt(a + 0.5);
  const std::int64_t n = TruncateToInt(b + 0.5);
  if (n == 0)
    DomainError("int(a) mod int(x) with int(x)==0 error");
  return static_cast<double>(m % n);
}

double Heaviside(double a, double b)
{
  constexpr double kPi = 3.141592653589793;
  if (a < -b)
    return 0.0;
  if (a > b)
    return 1.0;
  // Here q lies between -1 and 1, so the curve joins 0 and 1 smoothly.
  const double q = a / b;
  return 0.5 * (1.0 + q + std::sin(kPi * q) / kPi);
}

double InterpolateTable(const ReaVec& table, double v)
{
  // The entries are x, y pairs counted from 1, with x ascending.
  const std::uint32_t k = table.Length() / 2;
  const auto x = [&](std::uint32_t i) { return table[2 * i - 1]; };
  const auto y = [&](std::uint32_t i) { return table[2 * i]; };
  if (!(v > x(1)))  // also a value that compares with nothing
    return y(1);
  if (v >= x(k))
    return y(k);
  std::uint32_t i = 2;
  while (i < k && v > x(i))
    ++i;
  return y(i - 1) + (y(i) - y(i - 1)) / (x(i) - x(i - 1)) * (v - x(i - 1));
}

void SyntaxGuard(int op)
{
  FatalError("Wrong function syntaxis found evaluating instruction ", OpcodeName(op));
}

}  // namespace fluvane
