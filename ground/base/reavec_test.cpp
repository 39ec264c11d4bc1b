/*
 * Checks the real vector of the flow solver and its pool-backed variant against hand-computed
 * results, exact output text and expected fatal reports. Two helpers convert between plain lists
 * and vectors, so a test builds its operands, runs an operation and compares the whole result at
 * once. Large groups of similar cases are tables of captureless lambdas run by one loop. The last
 * group works on storage from the memory pool, which is process-wide state, so its fixture
 * releases the pool around each test.
 */
#include "ground/base/reavec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <utility>
#include <vector>

#include "ground/base/alloc.h"
#include "ground/base/bitvec.h"
#include "ground/base/error.h"
#include "ground/base/error_testing.h"

namespace fluvane {
namespace {

// Copies a 0-based list into a heap vector through the 1-based element access, hence the i - 1. An
// empty list gives length 0 and the loop does not run.
ReaVec Vec(const std::vector<double>& values)
{
  ReaVec v(static_cast<std::uint32_t>(values.size()));
  for (std::uint32_t i = 1; i <= v.Length(); ++i)
    v[i] = values[i - 1];
  return v;
}

// Copies the elements out through the iterators, so EXPECT_EQ compares length and elements
// together and prints both sides on a mismatch. The comparison is exact, with no tolerance, so
// expected values must be reachable without rounding differences.
std::vector<double> Values(const ReaVec& v)
{
  return {v.begin(), v.end()};
}

TEST(RealVector, ConstructionFillsAndOwnsItsArray)
{
  const ReaVec filled(3, 2.5);
  EXPECT_EQ(Values(filled), (std::vector<double>{2.5, 2.5, 2.5}));
  // A fill value with length 0 is accepted by the constructor and leaves a null array, whereas
  // assigning a number to an empty vector is fatal.
  const ReaVec empty(0, 5.0);
  EXPECT_EQ(empty.Length(), 0u);
  EXPECT_EQ(empty.Data(), nullptr);
  EXPECT_EQ(EmptyReaVec.Length(), 0u);
  EXPECT_EQ(EmptyReaVec.Data(), nullptr);

  // The copy must have its own array: writing 9 into it leaves the first element of the source at
  // 1.
  ReaVec a = Vec({1, 2, 3});
  ReaVec copy(a);
  copy[1] = 9;
  EXPECT_EQ(a(1), 1.0);
  // Self-assignment through a reference must keep the values; releasing the old array before
  // copying would destroy the source.
  ReaVec& alias = a;
  a = alias;
  EXPECT_EQ(Values(a), (std::vector<double>{1, 2, 3}));

  // A move from a heap vector hands over the array and leaves the source with length 0 and a null
  // pointer, so the two destructors cannot both free it.
  ReaVec moved(std::move(a));
  EXPECT_EQ(Values(moved), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(a.Length(), 0u);
  EXPECT_EQ(a.Data(), nullptr);

  // The target already owns an array of another length, so move assignment has to replace both the
  // length and the storage.
  ReaVec target = Vec({7});
  target = std::move(moved);
  EXPECT_EQ(Values(target), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(moved.Data(), nullptr);

  // Copy assignment takes the length of the source, here growing from 2 to 3 elements, while
  // assigning a number keeps the length and overwrites each element.
  ReaVec shorter = Vec({5, 6});
  shorter = target;
  EXPECT_EQ(Values(shorter), (std::vector<double>{1, 2, 3}));
  shorter = -1.0;
  EXPECT_EQ(Values(shorter), (std::vector<double>{-1, -1, -1}));
}

TEST(RealVector, ResizeKeepsTheHeadAndFillsTheTail)
{
  ReaVec v = Vec({1, 2, 3});
  v.Resize(5, 9);
  EXPECT_EQ(Values(v), (std::vector<double>{1, 2, 3, 9, 9}));
  // Shrinking ignores the fill value and keeps the first elements. Length 0 drops the array
  // altogether, so the later growth to 2 starts from old length 0 and sets both elements to 4.
  v.Resize(2);
  EXPECT_EQ(Values(v), (std::vector<double>{1, 2}));
  v.Resize(0);
  EXPECT_EQ(v.Length(), 0u);
  EXPECT_EQ(v.Data(), nullptr);
  v.Resize(2, 4);
  EXPECT_EQ(Values(v), (std::vector<double>{4, 4}));
}

TEST(RealVector, FillRangeCountsFromOne)
{
  ReaVec v(5, 0.0);
  // Start 2 with count 2 covers elements 2 and 3. In the second call, count 0 means up to the end,
  // so start 4 covers elements 4 and 5 rather than nothing.
  v.FillRange(7, 2, 2);
  EXPECT_EQ(Values(v), (std::vector<double>{0, 7, 7, 0, 0}));
  v.FillRange(1, 4, 0);
  EXPECT_EQ(Values(v), (std::vector<double>{0, 7, 7, 1, 1}));
}

TEST(RealVector, HeapArraysAreAccountedPoolStorageIsNot)
{
  // The count covers the whole process, so the test compares with a baseline instead of expecting
  // an absolute number.
  const std::int64_t before = HeapLive();
  {
    // Only v adds to the count. The pool vector is not a heap array, and the move transfers the
    // existing array without allocating a second one, so the total stays at one above the
    // baseline.
    ReaVec v(3);
    EXPECT_EQ(HeapLive(), before + 1);
    PoolReaVec p(3);
    ReaVec moved(std::move(v));
    EXPECT_EQ(HeapLive(), before + 1);
  }
  EXPECT_EQ(HeapLive(), before);
  // The pool vector went out of scope with the block, so no vector still refers to pool storage
  // when it is released.
  AllocRelease();
}

TEST(RealVector, ElementWiseOperations)
{
  // Divisors are powers of two and the other values short binary fractions, so the results in the
  // table are exact and can be compared with ==.
  const ReaVec a = Vec({1, 2, 4});
  const ReaVec b = Vec({4, 0.5, -2});
  // One signature serves all rows: t is modified in place, and a row that needs fewer operands
  // leaves a or b unnamed. The lambdas capture nothing, which is what lets them convert to plain
  // function pointers.
  const struct {
    const char* name;
    void (*op)(ReaVec& t, const ReaVec& a, const ReaVec& b);
    std::vector<double> expected;  // hand-computed from t = (2, -4, 8)
  } cases[] = {
      {"SetSum", [](ReaVec& t, const ReaVec& a, const ReaVec& b) { t.SetSum(a, b); }, {5, 2.5, 2}},
      {"AddSum", [](ReaVec& t, const ReaVec& a, const ReaVec& b) { t.AddSum(a, b); }, {7, -1.5, 10}},
      {"Add", [](ReaVec& t, const ReaVec& a, const ReaVec&) { t.Add(a); }, {3, -2, 12}},
      {"Sub", [](ReaVec& t, const ReaVec& a, const ReaVec&) { t.Sub(a); }, {1, -6, 4}},
      {"SetDifference", [](ReaVec& t, const ReaVec& a, const ReaVec& b) { t.SetDifference(a, b); }, {-3, 1.5, 6}},
      {"SetSquare", [](ReaVec& t, const ReaVec&, const ReaVec& b) { t.SetSquare(b); }, {16, 0.25, 4}},
      {"sqroot of",
       [](ReaVec& t, const ReaVec&, const ReaVec&) {
         t.sqroot(Vec({9, 0.25, 16}));
       },
       {3, 0.5, 4}},
      {"Square", [](ReaVec& t, const ReaVec&, const ReaVec&) { t.Square(); }, {4, 16, 64}},
      {"Abs", [](ReaVec& t, const ReaVec&, const ReaVec&) { t.Abs(); }, {2, 4, 8}},
      {"ChangeSign", [](ReaVec& t, const ReaVec&, const ReaVec&) { t.ChangeSign(); }, {-2, 4, -8}},
      {"Invert", [](ReaVec& t, const ReaVec&, const ReaVec&) { t.Invert(); }, {0.5, -0.25, 0.125}},
      {"SetInverse", [](ReaVec& t, const ReaVec&, const ReaVec& b) { t.SetInverse(b); }, {0.25, 2, -0.5}},
      {"*= vector", [](ReaVec& t, const ReaVec& a, const ReaVec&) { t *= a; }, {2, -8, 32}},
      {"/= vector", [](ReaVec& t, const ReaVec& a, const ReaVec&) { t /= a; }, {2, -2, 2}},
      {"SetProduct", [](ReaVec& t, const ReaVec& a, const ReaVec& b) { t.SetProduct(a, b); }, {4, 1, -8}},
      {"SetQuotient", [](ReaVec& t, const ReaVec& a, const ReaVec& b) { t.SetQuotient(a, b); }, {0.25, 4, -2}},
      {"SetScaled", [](ReaVec& t, const ReaVec& a, const ReaVec&) { t.SetScaled(a, 3); }, {3, 6, 12}},
      {"AddProduct", [](ReaVec& t, const ReaVec& a, const ReaVec& b) { t.AddProduct(a, b); }, {6, -3, 0}},
      {"SubProduct", [](ReaVec& t, const ReaVec& a, const ReaVec& b) { t.SubProduct(a, b); }, {-2, -5, 16}},
      {"AddScaled", [](ReaVec& t, const ReaVec& a, const ReaVec&) { t.AddScaled(a, 0.5); }, {2.5, -3, 10}},
      {"SubScaled", [](ReaVec& t, const ReaVec& a, const ReaVec&) { t.SubScaled(a, 0.5); }, {1.5, -5, 6}},
      {"DivideBounded", [](ReaVec& t, const ReaVec& a, const ReaVec&) { t.DivideBounded(a, 2); }, {1, -2, 2}},
      // |x| = 0.5 replaces b_i wherever b_i < 0.5, negative b_i included.
      {"quotient", [](ReaVec& t, const ReaVec& a, const ReaVec& b) { t.quotient(a, b, -0.5); }, {0.25, 4, 8}},
      {"LimitByQuotient", [](ReaVec& t, const ReaVec& a, const ReaVec&) { t.LimitByQuotient(a, 4); }, {2, -4, 1}},
      {"MinWith", [](ReaVec& t, const ReaVec& a, const ReaVec&) { t.MinWith(a); }, {1, -4, 4}},
      {"MaxWith", [](ReaVec& t, const ReaVec& a, const ReaVec&) { t.MaxWith(a); }, {2, 2, 8}},
      {"LimitMax", [](ReaVec& t, const ReaVec&, const ReaVec&) { t.LimitMax(1); }, {1, -4, 1}},
      {"LimitMin", [](ReaVec& t, const ReaVec&, const ReaVec&) { t.LimitMin(1); }, {2, 1, 8}},
      {"+= number", [](ReaVec& t, const ReaVec&, const ReaVec&) { t += 1; }, {3, -3, 9}},
      {"-= number", [](ReaVec& t, const ReaVec&, const ReaVec&) { t -= 1; }, {1, -5, 7}},
      {"*= number", [](ReaVec& t, const ReaVec&, const ReaVec&) { t *= 2; }, {4, -8, 16}},
      {"/= number", [](ReaVec& t, const ReaVec&, const ReaVec&) { t /= 2; }, {1, -2, 4}},
      {"+= vector", [](ReaVec& t, const ReaVec& a, const ReaVec&) { t += a; }, {3, -2, 12}},
      {"-= vector", [](ReaVec& t, const ReaVec& a, const ReaVec&) { t -= a; }, {1, -6, 4}},
      {"a + b", [](ReaVec& t, const ReaVec& a, const ReaVec& b) { t = a + b; }, {5, 2.5, 2}},
      {"a - b", [](ReaVec& t, const ReaVec& a, const ReaVec& b) { t = a - b; }, {-3, 1.5, 6}},
      {"v * x", [](ReaVec& t, const ReaVec& a, const ReaVec&) { t = a * 2; }, {2, 4, 8}},
      {"x * v", [](ReaVec& t, const ReaVec& a, const ReaVec&) { t = 2 * a; }, {2, 4, 8}},
      {"v / x", [](ReaVec& t, const ReaVec& a, const ReaVec&) { t = a / 4; }, {0.25, 0.5, 1}},
      {"-v", [](ReaVec& t, const ReaVec&, const ReaVec& b) { t = -b; }, {-4, -0.5, 2}},
      {"RemoveComponent",
       [](ReaVec& t, const ReaVec&, const ReaVec&) {
         // With v = (0, 0, 1) the dot product is 8, and subtracting 8 v clears the third element.
         // The product is not divided by the squared length of v, so v has to be a unit vector for
         // its direction to vanish.
         t.RemoveComponent(Vec({0, 0, 1}));
       },
       {2, -4, 0}},
      {"limit", [](ReaVec& t, const ReaVec&, const ReaVec&) { t.limit(5, -1); }, {2, -1, 5}},
      {"limit equal", [](ReaVec& t, const ReaVec&, const ReaVec&) { t.limit(2, 2); }, {2, 2, 2}},
      {"Apply",
       [](ReaVec& t, const ReaVec&, const ReaVec&) { t.Apply([](double x) { return 10 * x; }); },
       {20, -40, 80}},
      {"Apply1",
       [](ReaVec& t, const ReaVec& a, const ReaVec&) { t.Apply1([](double x) { return -x; }, a); },
       {-1, -2, -4}},
      {"Apply2",
       [](ReaVec& t, const ReaVec& a, const ReaVec& b) { t.Apply2([](double x, double y) { return x + y; }, a, b); },
       {5, 2.5, 2}},
      {"Apply3",
       [](ReaVec& t, const ReaVec& a, const ReaVec& b) {
         // Passing a twice gives 2 a_i + b_i, for example 1 + 4 + 1 = 6 for the first element.
         t.Apply3([](double x, double y, double z) { return x + y + z; }, a, b, a);
       },
       {6, 4.5, 6}},
      {"Apply4",
       [](ReaVec& t, const ReaVec& a, const ReaVec& b) {
         t.Apply4([](double x, double y, double z, double w) { return x * y + z * w; }, a, b, a, b);
       },
       {8, 2, -16}},
      {"Apply2Data",
       [](ReaVec& t, const ReaVec& a, const ReaVec& b) {
         // The two pointers reach the callback unchanged. The first carries the factor, a local
         // that outlives the call; the second is null and the callback does not read it.
         double factor = 2;
         t.Apply2Data([](double x, double y, void* p, void*) { return x * y * *static_cast<double*>(p); }, a, b,
                      &factor, nullptr);
       },
       {8, 2, -16}},
      {"Relax", [](ReaVec& t, const ReaVec& a, const ReaVec&) { t.Relax(a, 0.25); }, {1.25, 0.5, 5}},
      {"Relax 0 copies", [](ReaVec& t, const ReaVec& a, const ReaVec&) { t.Relax(a, 0); }, {1, 2, 4}},
      {"Relax 1 keeps", [](ReaVec& t, const ReaVec& a, const ReaVec&) { t.Relax(a, 1); }, {2, -4, 8}},
      {"Extrapolate", [](ReaVec& t, const ReaVec& a, const ReaVec&) { t.Extrapolate(a, 0.5); }, {3, -10, 12}},
      {"Extrapolate 1 keeps", [](ReaVec& t, const ReaVec& a, const ReaVec&) { t.Extrapolate(a, 1); }, {2, -4, 8}},
      {"AdamsBashforth2",
       [](ReaVec& t, const ReaVec& a, const ReaVec& b) { t.AdamsBashforth2(a, b, 0.5); },
       {4.75, -4.125, 5.5}},
  };
  // Relax gives w t + (1 - w) a, so 0.25 * 2 + 0.75 * 1 = 1.25. Extrapolate is its inverse, (t -
  // (1 - w) a) / w, so (2 - 0.5 * 1) / 0.5 = 3. AdamsBashforth2 adds dt (1.5 rate - 0.5 oldrate),
  // with a as the old rate: 2 + 0.5 * (1.5 * 4 - 0.5 * 1) = 4.75.
  for (const auto& c : cases) {
    // Each row needs a fresh t because the operations overwrite it; a and b are const and shared
    // by all rows.
    ReaVec t = Vec({2, -4, 8});
    c.op(t, a, b);
    EXPECT_EQ(Values(t), c.expected) << c.name;
  }
}

TEST(RealVector, LoopLengthComesFromTheNamedOperand)
{
  ReaVec t = Vec({1, 1, 1});
  // Add runs over its operand, so two elements grow and the third keeps its 1.
  t.Add(Vec({1, 1}));
  EXPECT_EQ(Values(t), (std::vector<double>{2, 2, 1}));
  // SetScaled runs over the receiver instead: the fourth element of the longer operand is ignored
  // and t stays at length 3.
  t.SetScaled(Vec({1, 1, 1, 1}), 5);
  EXPECT_EQ(Values(t), (std::vector<double>{5, 5, 5}));
  // Weight 0 makes Relax a plain copy that also takes over the length, growing the receiver from 2
  // to 3 elements.
  ReaVec copy = Vec({1, 2});
  copy.Relax(Vec({7, 8, 9}), 0);
  EXPECT_EQ(Values(copy), (std::vector<double>{7, 8, 9}));
  // The loop follows the first operand, so the extra elements of the other two are not used:
  // sqrt(9 + 16 + 144) = 13.
  ReaVec module(1);
  module.SetModule(Vec({3}), Vec({4, 1}), Vec({12, 1}));
  EXPECT_EQ(module(1), 13.0);
}

TEST(RealVector, RelaxedAdditionIntoATarget)
{
  // The receiver is the increment and stays const; the argument is what changes. Each element is
  // divided by the weight before it is added: 10 + 1 / 0.5 = 12 and 10 - 2 / 0.5 = 6. Weight 0
  // leaves the target as it is instead of dividing by zero.
  const ReaVec increment = Vec({1, -2});
  ReaVec target = Vec({10, 10});
  increment.AddRelaxed(target, 0.5);
  EXPECT_EQ(Values(target), (std::vector<double>{12, 6}));
  increment.AddRelaxed(target, 1);
  EXPECT_EQ(Values(target), (std::vector<double>{13, 4}));
  increment.AddRelaxed(target, 0);
  EXPECT_EQ(Values(target), (std::vector<double>{13, 4}));
}

TEST(RealVector, FixedEntriesAreLeftOut)
{
  // Bit numbers start at 1 like vector elements, so Set(2) holds the middle element.
  BitVec fixed(3);
  fixed.Set(2);
  ReaVec v = Vec({2, 2, 2});
  v.RelaxFree(Vec({1, 1, 1}), fixed, 0.5);
  // 2 / 0.5 + (-0.5 / 0.5) * 1 = 3 where the bit is clear.
  EXPECT_EQ(Values(v), (std::vector<double>{3, 2, 3}));
  // Weight 1 leaves the free elements unchanged too.
  v.RelaxFree(Vec({1, 1, 1}), fixed, 1);
  EXPECT_EQ(Values(v), (std::vector<double>{3, 2, 3}));
  // The absolute differences are 1, 10 and 2; the 10 sits on the fixed entry and is skipped. Empty
  // vectors give 0 even though the mask has three bits.
  EXPECT_EQ(MaxDifferenceFree(Vec({1, 10, 4}), Vec({0, 0, 6}), fixed), 2.0);
  EXPECT_EQ(MaxDifferenceFree(EmptyReaVec, EmptyReaVec, fixed), 0.0);
}

TEST(RealVector, SecondOrderBackwardStepShiftsTheOldValues)
{
  // v holds the current level and old the one before it. The second element shows why the order
  // matters: copying v into old before using old would give 4/3 * 6 - 1/3 * 6 = 6 instead of 8.
  ReaVec v = Vec({3, 6});
  ReaVec old = Vec({3, 0});
  v.BDF2Step(old, Vec({1, 0}), 1.5);
  // 4/3 * 3 - 1/3 * 3 + 2/3 * 1.5 * 1 = 4; 4/3 * 6 = 8.
  EXPECT_DOUBLE_EQ(v(1), 4.0);
  // The factors of one third are not exact in binary, so the new values are compared with a
  // tolerance. The shifted old values are plain copies and are compared exactly.
  EXPECT_DOUBLE_EQ(v(2), 8.0);
  EXPECT_EQ(Values(old), (std::vector<double>{3, 6}));
}

TEST(RealVector, CrossProducts)
{
  // First component 2 * 6 - 3 * 5 = -3. Two-component operands still give a three-component
  // result, with only the last one non-zero: 1 * 4 - 2 * 3 = -2.
  EXPECT_EQ(Values(Vec({1, 2, 3}) ^ Vec({4, 5, 6})), (std::vector<double>{-3, 6, -3}));
  EXPECT_EQ(Values(Vec({1, 2}) ^ Vec({3, 4})), (std::vector<double>{0, 0, -2}));
  // vectorial sizes an empty receiver to three components itself.
  ReaVec fresh;
  fresh.vectorial(Vec({1, 0, 0}), Vec({0, 1, 0}));
  EXPECT_EQ(Values(fresh), (std::vector<double>{0, 0, 1}));
  // A receiver that already has length 3 keeps its array, so a pointer taken before the call
  // remains valid, even with two-component operands.
  ReaVec held = Vec({9, 9, 9});
  double* storage = held.Data();
  held.vectorial(Vec({1, 2}), Vec({3, 4}));
  EXPECT_EQ(held.Data(), storage);
  EXPECT_EQ(Values(held), (std::vector<double>{0, 0, -2}));
}

TEST(RealVector, Reductions)
{
  const ReaVec v = Vec({-3, 3, 2});
  EXPECT_EQ(v.Sum(), 2.0);
  EXPECT_EQ(v.SquaredNorm(), 22.0);
  EXPECT_EQ(v.Norm(), std::sqrt(22.0));
  EXPECT_EQ(v.Max(), 3.0);
  EXPECT_EQ(v.Min(), -3.0);
  EXPECT_EQ(v.MaxAbs(), 3.0);
  EXPECT_EQ(v.MinAbs(), 2.0);
  // The result is the signed element of largest magnitude. Here -3 and 3 tie, and the earlier one
  // wins.
  EXPECT_EQ(v.MaxAbsValue(), -3.0);
  EXPECT_EQ(v.IsConstant(), 0);
  EXPECT_EQ(Vec({2, 2, 2}).IsConstant(), 1);
  EXPECT_EQ(ReaVec::Dot(Vec({1, 2, 4}), Vec({4, 0.5, -2})), -3.0);

  // Reductions over an empty vector return 0 instead of failing, and an empty vector counts as
  // constant. A caller cannot tell an empty vector from a zero extreme by the result alone.
  const ReaVec& e = EmptyReaVec;
  EXPECT_EQ(e.Max(), 0.0);
  EXPECT_EQ(e.Min(), 0.0);
  EXPECT_EQ(e.MaxAbs(), 0.0);
  EXPECT_EQ(e.MinAbs(), 0.0);
  EXPECT_EQ(e.MaxAbsValue(), 0.0);
  EXPECT_EQ(e.IsConstant(), 1);

  // The mean is divided by the sum of the weights: (1 * 1 + 3 * 3) / (1 + 3) = 2.5.
  EXPECT_EQ(WeightedMean(Vec({1, 3}), Vec({1, 3})), 2.5);
  // The weighted difference sums absolute values without dividing by the weights: 1 * |1 - 3| + 2
  // * |5 - 4| = 4.
  EXPECT_EQ(WeightedDifference(Vec({1, 2}), Vec({1, 5}), Vec({3, 4})), 4.0);
  EXPECT_EQ(MaxDifference(Vec({1, 5, 0}), Vec({3, 4, -4})), 4.0);
  EXPECT_EQ(MaxDifference(e, e), 0.0);

  ReaVec n = Vec({3, 4});
  n.normalise();
  EXPECT_DOUBLE_EQ(n(1), 0.6);
  EXPECT_DOUBLE_EQ(n(2), 0.8);
}

TEST(RealVector, TextWriters)
{
  // Every element is followed by a space, including the last. A null name drops both the name and
  // its tab.
  std::ostringstream ascii;
  Vec({1, -2}).WriteAscii(ascii, "V", 3);
  EXPECT_EQ(ascii.str(), "V\tlen = 2;\n  1.000E+00 -2.000E+00 \n");
  std::ostringstream unnamed;
  Vec({0.5}).WriteAscii(unnamed, nullptr, 2);
  EXPECT_EQ(unnamed.str(), "len = 1;\n  5.00E-01 \n");

  // Elements are written in fields of 13 characters with no separator, so a negative number
  // touches the one before it. The 0.5 afterwards prints in the default form, so the operator must
  // not leave its number format on the stream.
  std::ostringstream out;
  out << Vec({1, -2}) << " " << 0.5;
  EXPECT_EQ(out.str(), "  1.000000E+00-2.000000E+00 0.5");
  std::ostringstream wide;
  // A width set on the stream is added to each field, not only the first: 2 widens them from 13 to
  // 15 characters.
  wide.width(2);
  wide << Vec({1, -2});
  EXPECT_EQ(wide.str(), "    1.000000E+00  -2.000000E+00");
  std::ostringstream empty;
  // Writing an empty vector with << puts a message into the stream and carries on, whereas
  // WriteAscii treats it as fatal.
  empty << EmptyReaVec;
  EXPECT_EQ(empty.str(), "\t operator << (Zero size vector)\n");
}

TEST(RealVector, FatalErrors)
{
  // The texts must match the reports letter for letter. The FillRange rows show that the reported
  // index is 0-based: start 4 with count 3 reaches element 6, index 5, and start 0 wraps around in
  // unsigned arithmetic to 4294967295.
  const struct {
    const char* what;
    void (*call)();
    const char* text;
  } cases[] = {
      {"sum",
       [] {
         Vec({1, 2, 3}) + Vec({1, 2});
       },
       "Different lenght vectors 3 != 2"},
      {"difference",
       [] {
         Vec({1, 2, 3}) - Vec({1, 2});
       },
       "Different lenght vectors 3 != 2"},
      {"cross",
       [] {
         Vec({1, 2, 3}) ^ Vec({1, 2});
       },
       "Different lenght vectors 3 != 2"},
      {"+=",
       [] {
         Vec({1, 2}) += Vec({1, 2, 3});
       },
       "Different lenght vectors 2 != 3"},
      {"-=",
       [] {
         Vec({1, 2}) -= Vec({1, 2, 3});
       },
       "Different lenght vectors 2 != 3"},
      {"AddRelaxed",
       [] {
         // The target's length is reported first and the receiver's second, hence 0 != 3.
         Vec({1, 2, 3}).AddRelaxed(EmptyReaVec, 1);
       },
       "Different lenght vectors 0 != 3"},
      {"cross 4",
       [] {
         // Equal lengths pass the length check, so the call gets as far as the check on the number
         // of components.
         Vec({1, 2, 3, 4}) ^ Vec({1, 2, 3, 4});
       },
       "Operator ^ only works for two or three dimensions"},
      {"vectorial 4",
       [] {
         ReaVec().vectorial(Vec({1, 2, 3, 4}), Vec({1, 2, 3, 4}));
       },
       "ReaVec::vectorial only works for two or three dimensions"},
      {"fill empty", [] { ReaVec(0, 5.0) = 5; }, "Can't fill with 5 a zero lenght vector."},
      {"fill empty pool", [] { PoolReaVec(0) = 2.5; }, "Can't fill with 2.5 a zero lenght vector."},
      {"fill range", [] { ReaVec(5).FillRange(1, 4, 3); }, "Index 5 out of range."},
      {"fill range start 0", [] { ReaVec(5).FillRange(1, 0, 1); }, "Index 4294967295 out of range."},
      {"sqroot",
       [] {
         Vec({4, -1}).sqroot();
       },
       "Wrong input data in ReaVec::sqroot"},
      {"quotient", [] { ReaVec(1).quotient(Vec({1}), Vec({1}), 0); }, "Wrong input data in ReaVec::quotient"},
      {"divide", [] { Vec({1}) /= 0; }, "Division by zero."},
      {"normalise",
       [] {
         // A zero vector has norm 0 and therefore no direction to scale.
         Vec({0, 0}).normalise();
       },
       "ReaVec::normalise: Cannot normalise vector"},
      {"limit", [] { Vec({1}).limit(1, 2); }, "Wrong input in ReaVec::limit. Maximum 1, minimum 2"},
      {"limit empty", [] { ReaVec().limit(2, 2); }, "Can't fill with 2 a zero lenght vector."},
      {"WriteAscii empty",
       [] {
         std::ostringstream out;
         ReaVec().WriteAscii(out, "V", 3);
       },
       "Can not WriteAscii (Zero size vector)\n"},
  };
  for (const auto& c : cases) {
    // Names the row in a failure message, since every row fails at the same source line.
    SCOPED_TRACE(c.what);
    EXPECT_FATAL(c.call(), 1, test::FatalReport(c.text));
  }
}

// Releases the pool before and after each test, so a test starts without storage left by an
// earlier one and leaves none behind. Vectors local to a test body are destroyed before TearDown
// runs.
class PoolVector : public ::testing::Test {
 protected:
  void SetUp() override { AllocRelease(); }
  void TearDown() override { AllocRelease(); }
};

TEST_F(PoolVector, StorageComesFromThePool)
{
  // This has to be the first pool allocation after the release, because the next check expects its
  // array at the very start of the first block. The values are read after AllocInit(0), so that
  // call must not begin a new epoch; a guarded build would report p as expired.
  PoolReaVec p(4, 1.5);
  EXPECT_EQ(reinterpret_cast<char*>(p.Data()), AllocInit(0)->first->start);
  EXPECT_EQ(Values(p), (std::vector<double>{1.5, 1.5, 1.5, 1.5}));
  const PoolReaVec copy(Vec({1, 2}));
  EXPECT_EQ(Values(copy), (std::vector<double>{1, 2}));
  // Assignment between pool vectors of different lengths takes the source's length, here from 4
  // down to 2.
  p = copy;
  EXPECT_EQ(Values(p), (std::vector<double>{1, 2}));
}

TEST_F(PoolVector, ResizeKeepsTheHeadAndFillsTheTail)
{
  PoolReaVec p(PoolReaVec(Vec({1, 2, 3})));
  p.Resize(2);
  EXPECT_EQ(Values(p), (std::vector<double>{1, 2}));
  // Elements cut off by the earlier shrink do not come back: the third one is the fill value 7,
  // not the former 3.
  p.Resize(4, 7);
  EXPECT_EQ(Values(p), (std::vector<double>{1, 2, 7, 7}));
  p.Resize(0);
  EXPECT_EQ(p.Data(), nullptr);
}

TEST_F(PoolVector, HeapAndPoolStorageNeverMix)
{
  PoolReaVec p = Vec({1, 2});
  // Assignment is not virtual, so through this reference the base class operators run on a pool
  // vector. Only the virtual InPool and Resize can tell them which kind of storage they are
  // handling.
  ReaVec& base = p;
  base = Vec({4, 5, 6});  // another length: new pool storage through Resize
  EXPECT_EQ(Values(p), (std::vector<double>{4, 5, 6}));
  // Adopting this heap array would leave it with a class that does not give storage back, and it
  // would leak.
  ReaVec heap = Vec({8, 9});
  base = std::move(heap);  // copied, never adopted
  EXPECT_EQ(Values(p), (std::vector<double>{8, 9}));
  ReaVec taken(std::move(base));  // a heap copy of the pool values
  EXPECT_EQ(Values(taken), (std::vector<double>{8, 9}));
  EXPECT_NE(taken.Data(), p.Data());
  // The same rule holds for move assignment into a heap vector: taking over the pool pointer would
  // make the heap vector the owner of storage that is not its to free and that expires with the
  // pool. The differing addresses show that a copy was made.
  ReaVec assigned;
  assigned = std::move(p);
  EXPECT_EQ(Values(assigned), (std::vector<double>{8, 9}));
  EXPECT_NE(assigned.Data(), p.Data());
}

}  // namespace
}  // namespace fluvane
