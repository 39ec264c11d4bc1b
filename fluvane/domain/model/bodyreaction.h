#pragma once

#include <cstddef>
#include <vector>

#include "ground/base/reavec.h"

namespace fluvane {

class SparseMatrix;

// The reactions of the momentum equation at the nodes where a body prescribes
// the velocity: the residual
//   r_i = A_i u - b_i + (D p)_i + T_i u
// of the assembled momentum rows before the velocity conditions replace them.
// A (mass, convection, diffusion and stabilisation) and b (previous step,
// stabilisation, wall and volume terms) are kept as assembled; the pressure
// gradient D p, held fixed in the momentum step, is taken out of b and
// applied with the pressure given at evaluation. Summed with the test
// functions of the body's nodes, the Laplacian of A gives the boundary flux
// nu du/dn of the weak form that the discrete solution satisfies exactly:
// the consistent flux of Gresho, Lee, Sani, Maslanik & Eaton (1987), see
// also Gresho & Sani (1998) and Hughes, Engel, Mazzei & Larson (2000). T adds
// the rows of the transposed-gradient term, integral of nu (grad u)^T : grad v,
// which couples the velocity components: with div u = 0 it vanishes in the
// interior and gives the flux nu (grad u)^T n on the wall, so that r is the
// traction nu (grad u + grad u^T) n of the wall (Gresho & Sani 1998). The
// force so found converges at the order of the flow field; the nodal velocity
// gradient is first order.
class BodyReaction {
 public:
  // Keeps rows (0-based, ascending) of a and of the right-hand sides b[c],
  // c < components; when pressure is not null, b[c] holds -D[c] p, which is
  // taken out.
  void Record(const std::vector<int>& rows, const SparseMatrix& a, const ReaVec* const b[],
              const SparseMatrix* const d[], int components, const ReaVec* pressure);
  // Adds the block w to T at the kept row of the slot and column `column`
  // (0-based, a column of the row of a): w[c * components + e] weighs
  // component e of the velocity in the row of component c. T starts at 0
  // with each Record.
  void AddTransposed(int slot, int column, const double* w);
  void Clear();
  bool IsRecorded() const { return !start_.empty(); }
  // The slot of a row (0-based), -1 when the row was not kept.
  int Slot(int row) const;
  // r of component c at the kept row of the slot, with the velocity
  // components u[0 .. components-1] and pressure p (p empty: no pressure term).
  double Residual(int slot, int c, const ReaVec* const u[], const SparseMatrix& d, const ReaVec& p) const;

 private:
  std::vector<int> rows_, start_, columns_;
  std::vector<double> values_, rhs_;
  std::vector<double> transposed_;  // per entry of a row, components x components
  int components_ = 0;
};

}  // namespace fluvane
