// Reactions of kept momentum rows on a hand-computed 1D case: two linear
// elements of length 1 on [0, 2], unit viscosity, the end x = 0 held.
#include "fluvane/domain/model/bodyreaction.h"

#include <gtest/gtest.h>

#include "ground/base/reavec.h"
#include "ground/linalg/sparsematrix.h"
#include "ground/linalg/sparsematrixstruct.h"
#include "testing/fatal.h"

namespace fluvane {
namespace {

struct TwoElements {
  SparseMatrixStruct pattern{3, 3, 1, 1, 0};
  std::unique_ptr<SystemSparseMatrix> stiffness, gradient;

  TwoElements()
  {
    for (int i = 0; i < 2; ++i) {
      pattern.AddPosition(i, i + 1);
      pattern.AddPosition(i + 1, i);
    }
    stiffness = std::make_unique<SystemSparseMatrix>(pattern);
    gradient = std::make_unique<SystemSparseMatrix>(pattern);
    // Stiffness: the 1D Laplacian; gradient: integral of N_i dN_j/dx.
    const double k[3][3] = {{1, -1, 0}, {-1, 2, -1}, {0, -1, 1}};
    const double g[3][3] = {{-0.5, 0.5, 0}, {-0.5, 0, 0.5}, {0, -0.5, 0.5}};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        if (k[i][j] != 0.0 || g[i][j] != 0.0) {
          stiffness->addValue(i, j, k[i][j]);
          gradient->addValue(i, j, g[i][j]);
        }
  }
};

ReaVec Values(double a, double b, double c)
{
  ReaVec v(3);
  v[1] = a, v[2] = b, v[3] = c;
  return v;
}

TEST(BodyReaction, ResidualOfTheKeptRowWithTheCurrentPressure)
{
  TwoElements e;
  // Linear u = x / 2: the flux at x = 0 into the boundary is -du/dx = -0.5.
  const ReaVec u = Values(0.0, 0.5, 1.0);
  const ReaVec recorded = Values(2.0, 1.0, 0.0);
  ReaVec b(3, 0.0);
  e.gradient->MultiplySubtractFrom(recorded, b);
  const ReaVec* rhs[] = {&b};
  const SparseMatrix* d[] = {e.gradient.get()};
  BodyReaction reaction;
  EXPECT_FALSE(reaction.IsRecorded());
  reaction.Record({0}, *e.stiffness, rhs, d, 1, &recorded);
  ASSERT_TRUE(reaction.IsRecorded());
  EXPECT_EQ(reaction.Slot(0), 0);
  EXPECT_EQ(reaction.Slot(1), -1);
  // The kept row does not follow later changes of the matrix or the rhs.
  e.stiffness->Zero();
  b = 7.0;
  const ReaVec* velocity[] = {&u};
  EXPECT_DOUBLE_EQ(reaction.Residual(0, 0, velocity, *e.gradient, recorded), -0.5 + (-1.0 + 0.5));
  // A new pressure (4, 2, 0) replaces the recorded one: (D p)_0 = -2 + 1.
  EXPECT_DOUBLE_EQ(reaction.Residual(0, 0, velocity, *e.gradient, Values(4.0, 2.0, 0.0)), -0.5 - 1.0);
  EXPECT_DOUBLE_EQ(reaction.Residual(0, 0, velocity, *e.gradient, ReaVec()), -0.5);
  // In 1D the transposed-gradient term int u' v' repeats the Laplacian's
  // row (1, -1): the flux becomes the traction 2 nu du/dx n = -1.
  const double one = 1.0, minusOne = -1.0;
  reaction.AddTransposed(0, 0, &one);
  reaction.AddTransposed(0, 1, &minusOne);
  EXPECT_DOUBLE_EQ(reaction.Residual(0, 0, velocity, *e.gradient, ReaVec()), -1.0);
  EXPECT_FATAL(reaction.AddTransposed(0, 2, &one), 1, "column 2 is not in row 0");
  // A new record (of the zeroed matrix and b = 7) starts T at 0.
  reaction.Record({0}, *e.stiffness, rhs, d, 1, nullptr);
  EXPECT_DOUBLE_EQ(reaction.Residual(0, 0, velocity, *e.gradient, ReaVec()), -7.0);
  reaction.Clear();
  EXPECT_FALSE(reaction.IsRecorded());
}

}  // namespace
}  // namespace fluvane
