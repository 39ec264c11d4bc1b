#pragma once

#include <cstdint>
#include <string>

#include "strakon/base/capture_testing.h"
#include "strakon/base/matriu.h"
#include "strakon/solvers/linearsolver.h"

namespace strakon {

// A chain of springs of stiffness k between degrees i and i+1, i = 1..springs.
inline void AssembleChain(LinearSolver& s, int32_t springs, double k)
{
  for (int32_t i = 1; i <= springs; ++i)
    s.ConnectDegrees(i, i + 1);
  for (int32_t i = 1; i <= springs + 1; ++i)
    s.ConnectDegrees(i, i);
  s.AllocMatrix();
  Matriu e(2, 2);
  e(1, 1) = e(2, 2) = k;
  e(1, 2) = e(2, 1) = -k;
  for (int32_t i = 1; i <= springs; ++i)
    s.AddMatriu(i, i, e);
}

}  // namespace strakon
