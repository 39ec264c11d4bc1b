/*
 * Exercises Matriu with its MatriuT results and MatriuTransp views on matrices small enough to
 * work out by hand, or against plain loop versions of product and transpose. Misuse is covered by
 * one table of calls that must end fatally with exit code 2 and an exact message; the remaining
 * tests compare values, shapes, buffer addresses and ownership. Matrix comparisons return int,
 * hence the expected 1 or 0, and they are exact, so inputs are chosen to avoid rounding.
 */
#include "strakon/base/matriu.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <vector>

#include "strakon/base/fatal_testing.h"

namespace strakon {
namespace {

// Values are given row by row. Their count must be r * c, because the copy runs for the length of
// the vector and not for the size of the matrix.
Matriu Make(int32_t r, int32_t c, std::vector<double> values)
{
  Matriu m(r, c);
  std::copy(values.begin(), values.end(), m.Data());
  return m;
}

// A matrix with distinct, non-symmetric entries.
Matriu Sample(int32_t r, int32_t c)
{
  // Since i * j is symmetric, m(i, j) - m(j, i) is 9 * (i - j), which is nonzero off the diagonal;
  // a mix-up of row and column therefore changes the values. Row 1 with three columns is 12, 14,
  // 13.
  Matriu m(r, c);
  for (int32_t i = 1; i <= r; i++)
    for (int32_t j = 1; j <= c; j++)
      m(i, j) = 10 * i + j + (i * j) % 3;
  return m;
}

// Reference product by the definition.
Matriu Naive(const Matriu& a, const Matriu& b)
{
  // Requires a.Cols() == b.Rows(), which is not checked here; the loop over k takes its limit from
  // a alone.
  Matriu r(a.Rows(), b.Cols());
  for (int32_t i = 1; i <= a.Rows(); i++)
    for (int32_t j = 1; j <= b.Cols(); j++) {
      double s = 0;
      for (int32_t k = 1; k <= a.Cols(); k++)
        s += a(i, k) * b(k, j);
      r(i, j) = s;
    }
  return r;
}

// Copies element by element without using Transposed or TransposeCopy, so it can serve as the
// reference for both.
Matriu Transpose(const Matriu& a)
{
  Matriu t(a.Cols(), a.Rows());
  for (int32_t i = 1; i <= a.Rows(); i++)
    for (int32_t j = 1; j <= a.Cols(); j++)
      t(j, i) = a(i, j);
  return t;
}

TEST(Matriu, FatalChecksWriteTheirMessageAndExit2)
{
  // Shared by the four product cases. For a view the message gives the transposed shape: Sample(3,
  // 2).Transposed() is reported as 2 by 3.
  const std::string dims23 = "\tMatriu 1 : nrows=2, ncols=3\n\tMatriu 2 : nrows=2, ncols=3";
  // The call is wrapped in a function so that it runs inside EXPECT_FATAL and not while the table
  // is built. Some rows also pin the order of checks: an empty matrix divided by 0.0 reports the
  // zero divisor, and an empty one plus a 2 x 2 reports the differing sizes, not the emptiness.
  struct Case {
    std::function<void()> run;
    std::string message;
  } cases[] = {
      {[] { Matriu m(-1, 2); }, "Can't create a Matriu of size -1,2"},
      {[] { Matriu m(70000, 70000); }, "Can't create a Matriu of size 70000,70000"},
      {[] {
         Matriu m(2, 2);
         m.Resize(-1, 1);
       },
       "Can't redimension to a negative values"},
      {[] {
         // 70000 * 70000 is 4,900,000,000, beyond the int32_t maximum of 2,147,483,647. The
         // constructor rejects the same size with a different message.
         Matriu m;
         m.Resize(70000, 70000);
       },
       "Not space available on heap"},
      {[] {
         Matriu m;
         m = 1.5;
       },
       "Can't fill with 1.5 a zero size Matriu"},
      {[] { Matriu::Identity(0); }, "Can't construct an identity Matriu of size 0"},
      {[] { Sample(2, 3) * Sample(2, 3); }, "Incompatible dimensions for multiply -A-\n" + dims23},
      {[] { Sample(3, 2).Transposed() * Sample(2, 3); }, "Incompatible dimensions for multiply -B-\n" + dims23},
      {[] { Sample(2, 3) * Sample(3, 2).Transposed(); }, "Incompatible dimensions for multiply -C-\n" + dims23},
      {[] { Sample(3, 2).Transposed() * Sample(3, 2).Transposed(); },
       "Incompatible dimensions for multiply -D-\n" + dims23},
      {[] { Matriu() * Matriu(); }, "Can't multiply zero sized matrices"},
      {[] { Matriu() + Matriu(); }, "Can't add zero sized matrices"},
      {[] { Matriu() + Sample(2, 2); },
       "Can't add two Matriu with diferent sizes\n\tMatriu 1 : nrows=0, ncols=0\n\tMatriu 2 : nrows=2, ncols=2"},
      {[] { Sample(2, 2) - Sample(2, 3); },
       "Can't subtract two Matriu with diferent sizes\n\tMatriu 1 : nrows=2, ncols=2\n\tMatriu 2 : nrows=2, ncols=3"},
      {[] { Matriu() / 0.0; }, "Matriu division by zero scalar error"},
      {[] { Matriu() / 2.0; }, "Can't divide by 2 a zero size Matriu"},
      {[] { Matriu() + 2.0; }, "Can't add 2 to a zero size Matriu"},
      {[] { Matriu() - 2.0; }, "Can't subtract 2 from a zero size Matriu"},
      {[] { Matriu().Transposed() - 2.0; }, "Can't substract 2 to a zero size Matriu"},
      {[] { Matriu() * 2.0; }, "Can't multiply by 2 a zero size Matriu"},
      {[] { -Matriu(); }, "Can't change sign a zero size Matriu"},
      {[] { Matriu().scorn(1e-9); }, "Can't scorn a zero size Matriu"},
      {[] { Matriu().trace(); }, "Can't compute the trace of a zero size Matriu"},
      {[] { Sample(2, 3).trace(); }, "Can't compute the trace of a non square Matriu"},
      {[] { Matriu().rowNorm(); }, "Can't compute the rowNorm of a zero size Matriu"},
      {[] { Matriu().colNorm(); }, "Can't compute the colNorm of a zero size Matriu"},
      {[] { Matriu().sumSquare(); }, "Can't compute the sumSquare of a zero size Matriu"},
      {[] { Matriu().sumAbsVal(); }, "Can't compute the sumAbsVal of a zero size Matriu"},
      {[] { Matriu().maxAbsVal(); }, "Can't compute the maxAbsVal of a zero size Matriu"},
      {[] { Sample(3, 3).subMatriu(2, 1, 1, 1); },
       "subMatriu incorrect size :\n\tMatriu size nrows=3, ncols=3\n\tsubMatriu start: row=2, col=1, end: row=1, "
       "col=1"},
      {[] { Matriu::ConcatHorizontal(Sample(2, 2), Matriu()); }, "Can't concatenate a zero size Matriu"},
      {[] { Matriu::ConcatVertical(Sample(2, 2), Matriu()); }, "Can't concatenate a zero size Matriu"},
      {[] { Matriu::ConcatHorizontal(Sample(2, 2), Sample(3, 2)); },
       "Horizontal concatenation with diferent number of rows\n\tMatriu 1 : nrows=2, ncols=2\n\tMatriu 2 : nrows=3, "
       "ncols=2"},
      {[] { Matriu::ConcatVertical(Sample(2, 2), Sample(2, 3)); },
       "Vertical concatenation with diferent number of columns\n\tMatriu 1 : nrows=2, ncols=2\n\tMatriu 2 : nrows=2, "
       "ncols=3"},
      {[] { Sample(2, 2).EnterSubMatriu(0, 1, Sample(1, 1)); },
       "subMatriu incorrect size :\n\tMatriu size nrows=2, ncols=2\n\tsubMatriu start: row=0, col=1, end: row=0, "
       "col=1"},
      {[] { Sample(4, 2).Column(1); }, "Can't give column 1 of a Matriu of size 4,2 as a ReaVec3"},
      {[] { ReaVec3 v(Sample(4, 1)); }, "error: Assigning ReaVec3=Matrix where M(num rows)=4\n"},
      {[] { ReaVec3 v(Matriu(2, 0)); }, "error: Assigning ReaVec3=Matrix where M(num cols)=0\n"},
      {[] { ReaVec v(Sample(2, 2)); }, "error: Assigning Vector=Matrix where M(num cols)=2\n"},
      {[] { Sample(3, 2) * ReaVec3(1, 2, 3); }, "error in ReaVecT  operator *. No correct size (file Matriu.cc A)\n"},
      {[] { Sample(4, 2) * ReaVec3(1, 2); }, "error in ReaVecT  operator *. No correct size (file Matriu.cc A)\n"},
      {[] { Sample(3, 2) * ReaVec(3); }, "error in ReaVecT  operator *. No correct size(file Matriu.cc B)\n"},
      {[] { Matriu().WriteBinary(stdout); }, "error: can't write 0x0 matrix\n"},
      {[] { Sample(1, 1).ReadBinary(stdin); }, "error: Function 'ReadBinary' should not be used\n"},
      {[] { Matriu().WriteAscii(stdout); }, "error: can't ascii write 0x0 matrix\n"},
      {[] { Matriu().ReadAscii(stdin); }, "error: can't ascii read 0x0 matrix\n"},
  };
  // The rows share one assertion, so the message is streamed to tell which of them failed.
  for (const Case& c : cases)
    EXPECT_FATAL(c.run(), 2, FatalOutput(c.message)) << c.message;
}

TEST(Matriu, ProductsOfMatricesAndViewsMatchTheDefinition)
{
  // The inner dimension is 4 throughout and the four products below all come out 3 x 2, whichever
  // operands are transposed.
  Matriu a = Sample(3, 4), b = Sample(4, 2), s = Sample(4, 3), r = Sample(2, 4);
  MatriuT t = a * b;
  // Remembered before the move, to show that x takes over the same buffer instead of a copy and
  // that t is left as 0 x 0 with a null pointer.
  const double* buffer = t.Data();
  Matriu x(std::move(t));
  EXPECT_EQ(t.Rows() + t.Cols() + t.Size(), 0);
  EXPECT_EQ(t.Data(), nullptr);
  EXPECT_EQ(x.Data(), buffer);
  EXPECT_EQ(x == Naive(a, b), 1);
  EXPECT_EQ(Matriu(s.Transposed() * b) == Naive(Transpose(s), b), 1);
  EXPECT_EQ(Matriu(a * r.Transposed()) == Naive(a, Transpose(r)), 1);
  // The product of two views is again a view. Since VtWt = (WV)t, what it stores is the 2 x 3
  // matrix r * s, a new matrix that the view itself must own.
  MatriuTransp vw = s.Transposed() * r.Transposed();
  EXPECT_EQ(vw.Owner(), 1);
  EXPECT_EQ(Matriu(vw.Evaluate()) == Naive(Transpose(s), Transpose(r)), 1);
  EXPECT_EQ(Matriu(r.Transposed().Evaluate()) == Transpose(r), 1);
  EXPECT_EQ(r.TransposeCopy() == Transpose(r), 1);
}

TEST(Matriu, ElementWiseOperationsAndViews)
{
  Matriu a = Make(2, 2, {1, 2, 3, 4}), b = Make(2, 2, {10, 20, 30, 40});
  EXPECT_EQ(Matriu(a + b) == Make(2, 2, {11, 22, 33, 44}), 1);
  EXPECT_EQ(Matriu(b - a) == Make(2, 2, {9, 18, 27, 36}), 1);
  EXPECT_EQ(Matriu(a + b.Transposed()) == Make(2, 2, {11, 32, 23, 44}), 1);
  EXPECT_EQ(Matriu(a.Transposed() - b) == Make(2, 2, {-9, -17, -28, -36}), 1);
  // The right operand is a temporary, which selects the MatriuT&& overload of the subtraction.
  EXPECT_EQ(Matriu(a - b * 2.0) == Make(2, 2, {-19, -38, -57, -76}), 1);
  EXPECT_EQ(Matriu(a.Transposed() - 2.0 * b) == Make(2, 2, {-19, -37, -58, -76}), 1);
  EXPECT_EQ(Matriu(-(a * 1.0)) == Make(2, 2, {-1, -2, -3, -4}), 1);
  EXPECT_EQ(Matriu((a / 2.0 + 1.0) - 1.0) == Make(2, 2, {0.5, 1, 1.5, 2}), 1);
  // Views: Vt + Wt = (V + W)t, and scalar operations on the stored elements.
  MatriuTransp sum = a.Transposed() + b.Transposed();
  EXPECT_EQ(Matriu(sum.Evaluate()) == Make(2, 2, {11, 33, 22, 44}), 1);
  // Scaling an rvalue view must work in the buffer it already owns, so the address has to survive
  // the move into scaled.
  const double* owned = sum.Data();
  MatriuTransp scaled = std::move(sum) * 2.0;
  EXPECT_EQ(scaled.Data(), owned);
  EXPECT_EQ(Matriu(((std::move(scaled) / 2.0 - 1.0) + 1.0 - a.Transposed()).Evaluate()) == b.TransposeCopy(), 1);
  // Unary minus changes the view object itself, so its result can be dropped. The view then owns a
  // negated matrix while a keeps its values: neg(1, 2) is -a(2, 1) = -3.
  MatriuTransp neg = a.Transposed();
  -neg;
  EXPECT_EQ(neg.Owner(), 1);
  EXPECT_EQ(a(1, 2), 2);
  EXPECT_EQ(neg(1, 2), -3);
  // The stored matrix of an owning view changes hands exactly once.
  MatriuT stored = neg.Transpose();
  // Transposing the view back hands over its stored matrix, -a in the original orientation, and
  // the view gives up ownership.
  EXPECT_EQ(neg.Owner(), 0);
  EXPECT_EQ(Matriu(std::move(stored)) == Make(2, 2, {-1, -2, -3, -4}), 1);

  // Adding to an empty matrix with += takes on the operand's shape and values, whereas binary +
  // with an empty left side is fatal. The steps after that cancel out: a, a + at, a, 0, 1, 3, 1,
  // 0.
  Matriu c;
  c += a;
  EXPECT_EQ(c == a, 1);
  c += a.Transposed();
  c -= a.Transposed();
  c -= a;
  c += 1.0;
  c *= 3.0;
  c /= 3.0;
  c -= 1.0;
  EXPECT_EQ(c.IsZero(), 1);
  // An empty matrix does not count as zero, although it holds no nonzero element.
  EXPECT_EQ(Matriu().IsZero(), 0);
  // Elements smaller in magnitude than the threshold become exactly 0, whatever their sign.
  Matriu d = Make(2, 2, {1e-12, 1, -1e-12, 2});
  d.scorn(1e-9);
  EXPECT_EQ(d == Make(2, 2, {0, 1, 0, 2}), 1);
  EXPECT_EQ(Matriu::IsEqual(a, a + 1e-10, 1e-9), 1);
  // Same four values in the same order, but 2 x 2 against 1 x 4: the shape takes part in equality.
  EXPECT_EQ(a == Make(1, 4, {1, 2, 3, 4}), 0);
  EXPECT_EQ(Matriu() == Matriu(), 1);
}

TEST(Matriu, ReductionsShapesAndParts)
{
  // Row sums are -3 and -3, column sums -4 and -2. None is positive, so both norms stay at 0.
  Matriu m = Make(2, 2, {-1, -2, -3, 0});
  EXPECT_EQ(m.rowNorm(), 0);
  EXPECT_EQ(m.colNorm(), 0);
  // Largest signed row sum (6, 1) and column sum (-3, 7, 3) of a 2 x 3.
  EXPECT_EQ(Make(2, 3, {1, 2, 3, -4, 5, 0}).rowNorm(), 6);
  EXPECT_EQ(Make(2, 3, {1, 2, 3, -4, 5, 0}).colNorm(), 7);
  EXPECT_EQ(m.maxAbsVal(), 3);
  EXPECT_EQ(m.sumAbsVal(), 6);
  EXPECT_EQ(m.sumSquare(), 14);
  EXPECT_EQ(m.trace(), -1);

  Matriu r = Sample(2, 3);
  const double* buffer = r.Data();
  // 2 x 3 and 3 x 2 both hold six elements, so the buffer is kept and only the dimensions change.
  r.Resize(3, 2);
  EXPECT_EQ(r.Data(), buffer);
  r.Resize(2, 2);
  EXPECT_EQ(r.Size(), 4);

  Matriu s = Sample(3, 3);
  EXPECT_EQ(Matriu(s.subMatriu(1, 3, 1, 3)) == s, 1);
  EXPECT_EQ(Matriu(s.subMatriu(2, 3, 2, 2)) == Make(2, 1, {s(2, 2), s(3, 2)}), 1);
  ReaVec3 col = s.Column(2);
  EXPECT_EQ(col == ReaVec3(s(1, 2), s(2, 2), s(3, 2)), 1);

  Matriu e = Make(2, 2, {1, 2, 3, 4});
  // A 2 x 2 block placed at (3, 3) ends at row and column 3 + 2 - 1 = 4, so e grows to 4 x 4. The
  // old elements keep their row and column, and the two uncovered corners are zero.
  e.EnterSubMatriu(3, 3, Make(2, 2, {5, 6, 7, 8}));
  EXPECT_EQ(e == Make(4, 4, {1, 2, 0, 0, 3, 4, 0, 0, 0, 0, 5, 6, 0, 0, 7, 8}), 1);
  Matriu self = Make(1, 2, {1, 2});
  // The block is the matrix being enlarged, so its values must still be readable after the growth
  // to 2 x 3.
  self.EnterSubMatriu(2, 2, self);
  EXPECT_EQ(self == Make(2, 3, {1, 2, 0, 0, 1, 2}), 1);

  EXPECT_EQ(Matriu(Matriu::ConcatHorizontal(Make(1, 1, {1}), Make(1, 2, {2, 3}))) == Make(1, 3, {1, 2, 3}), 1);
  EXPECT_EQ(Matriu(Matriu::ConcatVertical(Make(1, 2, {1, 2}), Make(1, 2, {3, 4}))) == Make(2, 2, {1, 2, 3, 4}), 1);
  // An operand with columns but no rows contributes zero columns, and reads nothing.
  Matriu noRows(0, 2);
  EXPECT_EQ(Matriu(Matriu::ConcatHorizontal(noRows, Make(1, 1, {7}))) == Make(1, 3, {0, 0, 7}), 1);
  // The counterpart for stacking: two rows without columns on top of a 1 x 1 give a 3 x 1 whose
  // first two elements are zero. A 0 x 0 operand is fatal instead.
  Matriu noCols(2, 0);
  EXPECT_EQ(Matriu(Matriu::ConcatVertical(noCols, Make(1, 1, {7}))) == Make(3, 1, {0, 0, 7}), 1);
  EXPECT_EQ(Matriu(Matriu::Identity(2)) == Make(2, 2, {1, 0, 0, 1}), 1);
}

TEST(Matriu, ProductsWithVectorsAndConversions)
{
  // Acts as a translation by (10, 20, 30) on a 3-vector: 1 + 10, 2 + 20, 3 + 30. The row of nines
  // would give 63 if it were used, so it shows that the last row is ignored.
  Matriu h = Make(4, 4, {1, 0, 0, 10, 0, 1, 0, 20, 0, 0, 1, 30, 9, 9, 9, 9});
  EXPECT_EQ(h * ReaVec3(1, 2, 3) == ReaVec3(11, 22, 33), 1);
  ReaVec v3(ReaVec3(1, 2, 3));
  ReaVec hv = h * v3;
  EXPECT_EQ(hv.Length(), 3);
  EXPECT_EQ(hv[2], 33);
  // With four components the same matrix multiplies in the ordinary way, and the last row does
  // count: 9 * 4 = 36. ReaVec is indexed from 0, unlike Matriu.
  ReaVec v4(4);
  v4 = 1.0;
  ReaVec ordinary = h * v4;
  EXPECT_EQ(ordinary[3], 36);
  EXPECT_EQ(Make(2, 2, {1, 2, 3, 4}) * ReaVec3(1, 1) == ReaVec3(3, 7), 1);

  // A vector converts to a single column, and a matrix must have that shape to convert back.
  Matriu column(ReaVec3(1, 2, 3));
  EXPECT_EQ(column.Cols(), 1);
  ReaVec fromTemp(column * 2.0);
  EXPECT_EQ(fromTemp[2], 6);
  ReaVec3 small(column);
  EXPECT_EQ(small == ReaVec3(1, 2, 3), 1);
  EXPECT_EQ(Matriu(fromTemp).Rows(), 3);
}

TEST(Matriu, PrintAndFiles)
{
  std::ostringstream os;
  os << Matriu::Identity(2);
  // Output starts with an empty line and a heading of column numbers. Row numbers take two
  // characters and values eleven, with a space closing the line.
  EXPECT_EQ(os.str(), "\n            1          2 \n 1          1          0 \n 2          0          1 \n");
  std::ostringstream empty;
  empty << Matriu();
  EXPECT_EQ(empty.str(), "\n\t(Zero size Matriu)\n");

  Matriu m = Make(2, 2, {1.5, -2, 3, 4});
  std::FILE* f = std::tmpfile();
  // The return value counts elements, not bytes.
  EXPECT_EQ(m.WriteBinary(f), 4);
  m.WriteAscii(f);
  std::rewind(f);
  double raw[4];
  // The binary part is four bare doubles with no header. Reading exactly those leaves the file
  // position at the start of the text that WriteAscii added.
  ASSERT_EQ(std::fread(raw, sizeof(double), 4, f), 4u);
  EXPECT_EQ(raw[1], -2);
  // The dimensions must be set beforehand, since ReadAscii on a 0 x 0 matrix is fatal.
  Matriu back(2, 2);
  back.ReadAscii(f);
  EXPECT_EQ(back == m, 1);
  std::fclose(f);
}

}  // namespace
}  // namespace strakon
