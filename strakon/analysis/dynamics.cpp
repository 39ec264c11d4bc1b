// The dynamic analyses of a load case: the time step of the direct
// integration and the modal superposition.
//
// Direct integration, Newmark's method (Newmark, 1959) with gamma and beta
// of the input (average acceleration, 1/2 and 1/4, by default):
//
//   (K + a0 M + a1 C) u_{n+1} = f_{n+1} + M (a0 u_n + v_n / (beta h) + (1/(2 beta) - 1) a_n)
//                                      + C (a1 u_n + (gamma/beta - 1) v_n + (gamma/(2 beta) - 1) h a_n),
//   a0 = 1 / (beta h^2),  a1 = gamma / (beta h),
//
// then a_{n+1} = (u_{n+1} - u_n - h v_n) / (beta h^2) - (1/(2 beta) - 1) a_n and
// v_{n+1} = gamma/(beta h) (u_{n+1} - u_n) + (1 - gamma/beta) v_n + h (1 - gamma/(2 beta)) a_n.
// Step 0 is the initial state, u_0 and v_0 as given and a_0 from the
// equation of motion at t = 0, M a_0 = f_0 - C v_0 - K u_0, the degrees
// without mass in equilibrium with f_0: a load already on at the start
// moves the structure from the first step on, and a history started from
// a_0 = 0 would carry a free vibration of amplitude about (w h / 2) f_0 / k
// that no step removes.
// Rayleigh damping C = alphaM M + alphaK K, with consistent or lumped
// masses alike; with alphaK the system is divided by 1 + a1 alphaK so that
// one stiffness matrix serves both terms.
//
// Modal superposition: each mode's equation u'' + 2 xi w u' + w^2 u = phi^T f
// is integrated exactly for a load linear over the step (the Duhamel
// integral; Chopra, 2012), xi the modal ratio or alphaM / (2 w) + alphaK w / 2,
// and u = sum_m phi_m u_m.
#include <cmath>
#include <cstdio>
#include <iomanip>
#include <locale>
#include <ostream>
#include <vector>

#include "ground/base/outputfile.h"
#include "strakon/analysis/analysis.h"
#include "strakon/analysis/duhamel.h"
#include "strakon/base/messages.h"
#include "strakon/base/progress.h"
#include "strakon/elements/assambler.h"
#include "strakon/elements/massmatrix.h"
#include "strakon/elements/temperatureloads.h"
#include "strakon/model/analysiscodes.h"
#include "strakon/model/node.h"
#include "strakon/model/nodeconstraint.h"
#include "strakon/model/nodeload.h"
#include "strakon/solvers/scaledcg.h"
#include "strakon/solvers/skymatriu.h"
#include "strakon/solvers/sparsedirect.h"

namespace strakon {

namespace {

constexpr double kInvTwoPi = 0.15915494309189535;  // 1 / (2 pi): frequency in Hz of w
// The conjugate gradients of the initial acceleration: the relative step
// that ends them, and the iterations beyond the system's size that roundoff
// may take.
constexpr double kMassTolerance = 1e-14;
constexpr int32_t kMassExtraIterations = 20;

// What a dynamic run with P-Delta takes of it: the static state of each
// case is solved with the geometric stiffness, the dynamic response about
// it with the linear stiffness.
constexpr char PDeltaStaticOnly[] =
    "P-Delta (ConsiderPDelta) is applied to the static state of every load case only: the natural modes, the "
    "response spectrum and the time histories use the linear stiffness, without second-order effects";

// A mass or damping matrix, assembled, constrained and multiplied: in
// skyline storage, or in sparse storage where the stiffness is.
std::unique_ptr<LinearSolver> MultiplyMatrix(int32_t n)
{
  if (n >= SparseDirectEquations)
    return std::make_unique<SparseDirectSolver>(n, SparseDirectSolver::Use::MultiplyOnly);
  return std::make_unique<SkyMatriu>(n, SkyMatriu::Ordering::ProfileReducing);
}

// y = M x with the consistent matrix, or the lumped entries that are
// positive (prescribed degrees carry negated ones).
void MatrixTimes(LinearSolver* mass, const ReaVec& lumped, const ReaVec& x, ReaVec& y)
{
  if (mass) {
    mass->MultiplyVector(y, x);
    return;
  }
  for (int32_t i = 0; i < x.Length(); ++i)
    y[i] = lumped[i] > 0.0 ? lumped[i] * x[i] : 0.0;
}

double Dot(const ReaVec& a, const ReaVec& b)
{
  double s = 0.0;
  for (int32_t i = 0; i < a.Length(); ++i)
    s += a[i] * b[i];
  return s;
}

}  // namespace

void Analysis::MassTimes(const ReaVec& x, ReaVec& y) const
{
  MatrixTimes(MassMatrix.get(), LumpedMass, x, y);
}

void Analysis::SolveDynamicStep(std::FILE* info, int step)
{
  Project& p = project;
  const int32_t n = p.NumEquations;
  if (!MatrixAllocated)
    AllocateStiffness(info);
  if (!DynamicStructureBuilt) {
    const bool damping = p.DynamicsType == dynamics::DirectIntegration && p.DampingType == damping::Rayleigh;
    if (p.MatrixStorage == storage::Consistent) {
      MassMatrix = MultiplyMatrix(n);
      CreateMatrixStructure(MassMatrix.get());
      MassMatrix->AllocMatrix();
      if (damping) {
        DampingMatrix = MultiplyMatrix(n);
        CreateMatrixStructure(DampingMatrix.get());
        DampingMatrix->AllocMatrix();
      }
    } else {
      for (ReaVec* v : {&LumpedMass, &LumpedDamping}) {
        v->Resize(n, 0.0);
        if (n)
          *v = 0.0;
      }
    }
    Eigenvalues.Resize(p.NumModes, 0.0);
    ModeMaxComponents.Resize(p.NumModes, 0.0);
    Eigenvectors.assign(static_cast<std::size_t>(p.NumModes), ReaVec(n));
    for (ReaVec& v : Eigenvectors)
      v = 0.0;
    DynamicStructureBuilt = 1;
  }
  if (!StiffnessFilled) {
    Progress(info, "Just before filling global stiffness matrix for dynamics analysis\n");
    FillStiffnessMatrix();
    StiffnessFilled = 1;
    Progress(info, "Stiffness matrix filled\n");
  }
  if (!MassFilled) {
    Progress(info, "Just before filling global mass matrix\n");
    MassTargets t;
    t.mass = MassMatrix.get();
    t.lumpedMass = &LumpedMass;
    if (p.DynamicsType == dynamics::DirectIntegration) {
      // The system matrix becomes K + a0 M + a1 C.
      t.effective = Solver.get();
      t.effectiveOn = 1;
      if (p.DampingType == damping::Rayleigh && p.AlphaK != 0.0) {
        EffectiveScale = 1.0 + NewmarkA1 * p.AlphaK;
        DampingStiffness = MultiplyMatrix(n);
        CreateMatrixStructure(DampingStiffness.get());
        DampingStiffness->AllocMatrix();
        FillStiffnessMatrix(DampingStiffness.get());
      }
      t.massCoefficient = NewmarkA0 / EffectiveScale;
      t.dampingCoefficient = NewmarkA1 / EffectiveScale;
      t.damping = DampingMatrix.get();
      t.lumpedDamping = &LumpedDamping;
      t.dampingFactor = p.AlphaM;
      t.dampingOn = p.DampingType == damping::Rayleigh;
    }
    FillMassMatrix(p, *TheAssambler, t);
    Progress(info, "Mass matrix filled\n");
    MassFilled = 1;
  }
  ReaVec& f = p.CaseDynamicVectors[p.CurrentCase];
  if (p.DynamicsType != dynamics::Spectrum) {
    Progress(info, "Begin to create Dynamic load vector for iteration %i constructed\n", step);
    CalcDynamicLoads(step);
    Progress(info, "Beginning to apply constraints\n");
  }
  ReaVec out(p.DofsPerNode);
  ForEachModelNode(p, [&](Node& node) {
    if (!node.Constraint)
      return;
    NodeConstraint& c = *node.Constraint;
    // The dynamic terms do not enter the reaction store: each written step
    // computes its reactions afresh.
    TheAssambler->ApplyNodeConstraintsDynamic(node, c.Flags.data(), c.Values.data(), *Solver, MassMatrix.get(),
                                              DampingMatrix.get(), p.AlphaK, f, out, ConstraintsApplied);
    if (DampingStiffness && !ConstraintsApplied) {
      // The springs' alpha_k k is on the consistent damping matrix; without
      // one (lumped masses) the stiffness copy carries the springs too.
      ReaVec scratch(n), unused(p.DofsPerNode);
      TheAssambler->ApplyNodeConstraintsDynamic(node, c.Flags.data(), c.Values.data(), *DampingStiffness, nullptr,
                                                nullptr, 0.0, scratch, unused, DampingMatrix ? 1 : 0);
    }
    if (!MassMatrix && !ConstraintsApplied) {
      TheAssambler->NegatePrescribed(node, c.Flags.data(), LumpedMass);
      if (p.DynamicsType == dynamics::DirectIntegration && p.DampingType == damping::Rayleigh)
        TheAssambler->NegatePrescribed(node, c.Flags.data(), LumpedDamping);
    }
  });
  ConstraintsApplied = 1;
  if (p.DynamicsType == dynamics::DirectIntegration) {
    // Step 0 is the initial state (CalcNewmarkHistory).
    if (step > 0)
      SolveNewmarkStep(info);
    return;
  }

  if (!EigenSolved) {
    Progress(info, "Just before EigenSolver\n");
    Phase modes("Natural modes");
    Solver->EigenSolve(MassMatrix.get(), LumpedMass, Eigenvalues, Eigenvectors.data(), p.NumModes, info);
    modes.SetDetail(std::to_string(p.NumModes) + (p.NumModes == 1 ? " mode" : " modes"));
    modes.End();
    EigenSolved = 1;
    Progress(info, "\nEigenSolver finished\n");
    Progress(info, " \nThe first %i natural frequencies are:\n", p.NumModes);
    for (int m = 0; m < p.NumModes; ++m)
      Progress(info, "Freq_%i [Hz]= %lf\n", m + 1, Eigenvalues[m] * kInvTwoPi);
    Progress(info, "\n");
    for (int m = 0; m < p.NumModes; ++m) {
      if (!(Eigenvalues[m] > 1e-12))
        FatalMessage("error: mode ", m + 1, " has a zero frequency (", Eigenvalues[m],
                     "): the model is a mechanism or lacks mass\n");
      double largest = 0.0;
      for (int32_t i = 0; i < n; ++i)
        if (std::fabs(Eigenvectors[m][i]) > std::fabs(largest))
          largest = Eigenvectors[m][i];
      ModeMaxComponents[m] = largest;
    }
  }
  if (p.DynamicsType != dynamics::Modal)
    return;
  std::vector<double>& loads = ModalLoads[static_cast<std::size_t>(step)];
  for (int m = 0; m < p.NumModes; ++m)
    loads[static_cast<std::size_t>(m)] += Dot(Eigenvectors[m], f);
  Progress(info, "Modals Dynamic load vector for iteration %i constructed\n", step);
}

void Analysis::SolveNewmarkStep(std::FILE* info)
{
  Project& p = project;
  const int32_t n = p.NumEquations;
  const double g = p.NewmarkGamma, b = p.NewmarkBeta, h = p.DeltaT;
  ReaVec& f = p.CaseDynamicVectors[p.CurrentCase];
  ReaVec x(n), y(n);
  for (int32_t i = 0; i < n; ++i)
    x[i] = PreviousDisplacement[i] * NewmarkA0 + PreviousVelocity[i] / (b * h) +
           (1.0 / (2.0 * b) - 1.0) * PreviousAcceleration[i];
  MassTimes(x, y);
  for (int32_t i = 0; i < n; ++i)
    f[i] += y[i];
  if (p.DampingType == damping::Rayleigh) {
    for (int32_t i = 0; i < n; ++i)
      x[i] = NewmarkA1 * PreviousDisplacement[i] + (g / b - 1.0) * PreviousVelocity[i] +
             (g / (2.0 * b) - 1.0) * h * PreviousAcceleration[i];
    MatrixTimes(DampingMatrix.get(), LumpedDamping, x, y);
    for (int32_t i = 0; i < n; ++i)
      f[i] += y[i];
    if (DampingStiffness) {
      DampingStiffness->MultiplyVector(y, x);
      for (int32_t i = 0; i < n; ++i)
        f[i] = (f[i] + p.AlphaK * y[i]) / EffectiveScale;
    }
  }
  if (info && p.SolverType == solver::SparseKelt && p.CurrentCase == 1)
    Solver->WriteInfo(info);
  if (p.ProblemType == problem::Space3d && p.SolverType == solver::SparseKelt && p.CurrentCase > 1)
    Solver->EnterInitialSolution(p.CaseDynamicVectors[p.CurrentCase - 1].Data());
  Progress(info, "Just before Solver\n");
  SolveInPlace(f, info, 0);
  Progress(info, "Solver finished\n");
}

void Analysis::CalcNewmarkHistory(std::FILE* info, int lastDynamicCase)
{
  Project& p = project;
  const int c = p.CurrentCase;
  const int32_t n = p.NumEquations;
  const double g = p.NewmarkGamma, b = p.NewmarkBeta, h = p.DeltaT;
  ResultTime = 0.0;
  const ReaVec staticPart = p.CaseDisplacements[c];
  ReaVec& u = p.CaseDynamicVectors[c];
  ReaVec& total = p.CaseDisplacements[c];
  for (int s = 0; s <= NumSteps; ++s) {
    if (n)
      u = 0.0;
    SolveDynamicStep(info, s);
    if (s == 0) {
      StartNewmarkHistory(info);
    } else {
      for (int32_t i = 0; i < n; ++i) {
        const double du = u[i] - PreviousDisplacement[i];
        CurrentAcceleration[i] =
            (du - h * PreviousVelocity[i]) / (b * std::pow(h, 2.0)) - (1.0 / (2.0 * b) - 1.0) * PreviousAcceleration[i];
        CurrentVelocity[i] = g / (b * h) * du + (1.0 - g / b) * PreviousVelocity[i] +
                             h * (1.0 - g / (2.0 * b)) * PreviousAcceleration[i];
      }
    }
    for (int32_t i = 0; i < n; ++i)
      total[i] = staticPart[i] + u[i];
    PreviousDisplacement = u;
    PreviousVelocity = CurrentVelocity;
    PreviousAcceleration = CurrentAcceleration;
    if (s % p.ResultCompression == 0)
      WriteDynamicStep(info, s, c == lastDynamicCase);
  }
}

// The degrees with mass keep u0 and v0 and take a0. A degree without mass
// has no inertia to hold it: it is in equilibrium with the load at t = 0,
// K_mm u_m = f_m - K_mf u_f, found by the effective system from the
// initial state (a step to t = 0; exact where the model has no mass, and
// within O(h^2) as u_f of that step is of u0). Its velocity and
// acceleration start at 0.
void Analysis::StartNewmarkHistory(std::FILE* info)
{
  Project& p = project;
  const int32_t n = p.NumEquations;
  ReaVec& u = p.CaseDynamicVectors[p.CurrentCase];
  if (InitialForce.Length() != n)
    CalcInitialForce();
  ReaVec r(n);
  for (int32_t i = 0; i < n; ++i)
    r[i] = u[i] - InitialForce[i];
  ReaVec mass;
  GiveMassDiagonal(mass);
  SolveMass(r, mass, InitialAcceleration);
  PreviousDisplacement = InitialDisplacement;
  PreviousVelocity = InitialVelocity;
  PreviousAcceleration = InitialAcceleration;
  SolveNewmarkStep(info);
  for (int32_t i = 0; i < n; ++i) {
    const bool massive = mass[i] > 0.0;
    if (massive)
      u[i] = InitialDisplacement[i];
    CurrentVelocity[i] = massive ? InitialVelocity[i] : 0.0;
  }
  CurrentAcceleration = InitialAcceleration;
}

// The lumped entries, or the consistent matrix's diagonal; the prescribed
// degrees' entries negated.
void Analysis::GiveMassDiagonal(ReaVec& d)
{
  Project& p = project;
  if (!MassMatrix) {
    d = LumpedMass;
    return;
  }
  d.Resize(p.NumEquations, 0.0);
  for (int32_t i = 0; i < p.NumEquations; ++i)
    d[i] = MassMatrix->GivePosition(i + 1, i + 1);
  ForEachModelNode(p, [&](Node& node) {
    if (node.Constraint)
      TheAssambler->NegatePrescribed(node, node.Constraint->Flags.data(), d);
  });
}

// The system matrix holds K + c M, c = (a0 + a1 alpha_m) / EffectiveScale
// (Rayleigh damping) or a0: K u0 = (K + c M) u0 - c M u0, taken before the
// first factorisation, and C v0 = alpha_m M v0 + alpha_k K v0 from the
// damping matrices of the steps.
void Analysis::CalcInitialForce()
{
  Project& p = project;
  const int32_t n = p.NumEquations;
  const bool rayleigh = p.DampingType == damping::Rayleigh;
  InitialForce.Resize(n, 0.0);
  if (n)
    InitialForce = 0.0;
  const auto nonzero = [n](const ReaVec& x) {
    for (int32_t i = 0; i < n; ++i)
      if (x[i] != 0.0)
        return true;
    return false;
  };
  ReaVec y(n);
  if (nonzero(InitialDisplacement)) {
    Solver->MultiplyVector(InitialForce, InitialDisplacement);
    MassTimes(InitialDisplacement, y);
    const double massCoefficient = (NewmarkA0 + (rayleigh ? NewmarkA1 * p.AlphaM : 0.0)) / EffectiveScale;
    for (int32_t i = 0; i < n; ++i)
      InitialForce[i] -= massCoefficient * y[i];
  }
  if (rayleigh && nonzero(InitialVelocity)) {
    MatrixTimes(DampingMatrix.get(), LumpedDamping, InitialVelocity, y);
    for (int32_t i = 0; i < n; ++i)
      InitialForce[i] += y[i];
    if (DampingStiffness) {
      DampingStiffness->MultiplyVector(y, InitialVelocity);
      for (int32_t i = 0; i < n; ++i)
        InitialForce[i] += p.AlphaK * y[i];
    }
  }
}

// a = M^-1 r on the degrees with mass (a positive diagonal entry); the
// massless ones (rotations without rotary inertia, the freed degrees of a
// hinge) and the prescribed ones get no acceleration. A consistent M is solved by conjugate gradients on
// D^-1/2 M D^-1/2, D its diagonal, whose condition number the element
// matrices bound whatever the mesh (Wathen, 1987).
void Analysis::SolveMass(const ReaVec& r, const ReaVec& diagonal, ReaVec& a)
{
  const int32_t n = project.NumEquations;
  a.Resize(n, 0.0);
  if (!MassMatrix) {
    for (int32_t i = 0; i < n; ++i)
      a[i] = diagonal[i] > 0.0 ? r[i] / diagonal[i] : 0.0;
    return;
  }
  ReaVec scale(n), x(n), mx(n);
  std::vector<double> rs(static_cast<std::size_t>(n)), y(static_cast<std::size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    scale[i] = diagonal[i] > 0.0 ? 1.0 / std::sqrt(diagonal[i]) : 0.0;
    rs[static_cast<std::size_t>(i)] = scale[i] * r[i];
  }
  const auto product = [&](const double* q, double* mq) {
    for (int32_t i = 0; i < n; ++i)
      x[i] = scale[i] * q[i];
    MassMatrix->MultiplyVector(mx, x);
    for (int32_t i = 0; i < n; ++i)
      mq[i] = scale[i] * mx[i];
  };
  double measure = 0.0;
  if (ScaledCGIterate(n, product, y.data(), rs.data(), kMassTolerance, n + kMassExtraIterations, measure, nullptr) < 0)
    WarningStream() << "warning: the mass matrix is singular on its degrees with mass: the initial accelerations of "
                       "the direct integration are approximate\n";
  for (int32_t i = 0; i < n; ++i)
    a[i] = scale[i] * y[static_cast<std::size_t>(i)];
}

void Analysis::CalcDynamicLoads(int step)
{
  Project& p = project;
  const double t = step * p.DeltaT;
  ReaVec& rhs = p.CaseDynamicVectors[p.CurrentCase];
  ReaVec load(p.DofsPerNode);
  int32_t cursor = 0;
  while (const DynamicNodeLoad* first = p.DynamicNodalLoads.Next(cursor)) {
    Node* node = p.GiveNode(cursor);
    for (const DynamicNodeLoad* l = first; l; l = l->GiveNext()) {
      const double factor = p.CombinedLoadCases.GiveFactor(p.CurrentCase, l->GiveName()) *
                            l->Function.GiveValue(t, p.Tables.GiveRows(l->Function.TableNumber));
      for (int32_t k = 0; k < p.DofsPerNode; ++k)
        load[k] = l->Values[k] * factor;
      if (node)
        TheAssambler->AddNodeLoad(*node, load, rhs, nullptr, 1, 0);
    }
  }
  AddElementLoads(p.DynamicLoads, rhs, t);
}

void Analysis::CalcDuhamelIntegral()
{
  const Project& p = project;
  const int32_t n = p.NumEquations;
  ReaVec Mu(n), Mv(n);
  MassTimes(InitialDisplacement, Mu);
  MassTimes(InitialVelocity, Mv);
  for (int m = 0; m < p.NumModes; ++m) {
    const double w = Eigenvalues[m];
    const double xi = p.DampingType == damping::Modal ? p.DampingRatio : p.AlphaM / (2.0 * w) + p.AlphaK * w / 2.0;
    const ModalStep stepper(w, xi, p.DeltaT);
    double u = Dot(Eigenvectors[m], Mu);
    double v = Dot(Eigenvectors[m], Mv);
    const auto M = static_cast<std::size_t>(m);
    double p0 = ModalLoads[0][M];
    ModalDisplacements[0][M] = u;
    ModalVelocities[0][M] = v;
    ModalAccelerations[0][M] = p0 - 2.0 * xi * w * v - w * w * u;
    for (int s = 1; s <= NumSteps; ++s) {
      const auto S = static_cast<std::size_t>(s);
      const double p1 = ModalLoads[S][M];
      stepper.Advance(u, v, p0, p1);
      ModalDisplacements[S][M] = u;
      ModalVelocities[S][M] = v;
      ModalAccelerations[S][M] = p1 - 2.0 * xi * w * v - w * w * u;
      p0 = p1;
    }
  }
}

void Analysis::CalcModalHistory(std::FILE* info, int lastDynamicCase)
{
  Project& p = project;
  const int c = p.CurrentCase;
  const int32_t n = p.NumEquations;
  ResultTime = 0.0;
  for (auto* table : {&ModalLoads, &ModalDisplacements, &ModalVelocities, &ModalAccelerations})
    table->assign(static_cast<std::size_t>(NumSteps) + 1, std::vector<double>(static_cast<std::size_t>(p.NumModes)));
  ReaVec& dynamic = p.CaseDynamicVectors[c];
  for (int s = 0; s <= NumSteps; ++s) {
    if (n)
      dynamic = 0.0;
    SolveDynamicStep(info, s);
  }
  Progress(info, "Beginning calc the Duhamel integral\n");
  CalcDuhamelIntegral();
  const ReaVec staticPart = p.CaseDisplacements[c];
  ReaVec& total = p.CaseDisplacements[c];
  for (int s = 0; s <= NumSteps; ++s) {
    if (s % p.ResultCompression != 0)
      continue;
    const auto S = static_cast<std::size_t>(s);
    for (int32_t i = 0; i < n; ++i) {
      double u = 0.0, v = 0.0, a = 0.0;
      for (int m = 0; m < p.NumModes; ++m) {
        const double phi = Eigenvectors[m][i];
        const auto M = static_cast<std::size_t>(m);
        u += phi * ModalDisplacements[S][M];
        v += phi * ModalVelocities[S][M];
        a += phi * ModalAccelerations[S][M];
      }
      dynamic[i] = u;
      CurrentVelocity[i] = v;
      CurrentAcceleration[i] = a;
      total[i] = staticPart[i] + u;
    }
    WriteDynamicStep(info, s, c == lastDynamicCase);
  }
}

void Analysis::WriteDynamicStep(std::FILE* info, int step, int lastCase)
{
  Project& p = project;
  Progress(info, "Beginning calc strengths and reactions for step %.3g \n", ResultTime);
  // Reactions of the step alone, from its total displacements.
  ForEachModelNode(p, [&](Node& node) {
    if (node.Constraint)
      std::fill_n(node.Constraint->GiveReactions(p.CurrentCase), node.Constraint->NumDegrees(), 0.0);
  });
  WrittenStep = step;
  CalcReactions();
  AddDynamicReactionTerms();
  AddGeometricStaticReactions();
  CalcStrengths();
  AddGeometricStaticStrengths(ElementStrengths[p.CurrentCase]);
  if (p.Smoothing == 1 || p.Smoothing == 2)
    Smooth(true);
  const int lastWritten = NumSteps / p.ResultCompression * p.ResultCompression;
  if (lastCase && step == lastWritten)
    CloseResultsAfterBlock = 1;
  WriteVistrelResults(1);
  ResultTime += p.ResultCompression * p.DeltaT;
}

// The supports of a time history also carry the inertia and damping forces
// of the step: with a consistent mass the rows of M and C at the prescribed
// degrees times the step's acceleration and velocity. In a direct
// integration the system matrix holds K + a0 M + a1 C, whose rows times the
// displacements CalcReactions has added: a0 M u + a1 C u come off again.
// Lumped masses at prescribed degrees meet no acceleration; in a direct
// integration their a0 m + a1 c on the system diagonal times a nonzero
// prescribed displacement comes off again. The stiffness part of Rayleigh
// damping, alpha_k K v, reaches the supports with either mass: from the
// system matrix K of a modal superposition, from the stiffness copy of a
// direct integration. The modes vanish at the prescribed degrees, so a
// lumped support mass adds no alpha_m m v there either.
void Analysis::AddDynamicReactionTerms()
{
  Project& p = project;
  const int32_t n = p.NumEquations;
  const ReaVec& u = p.CaseDisplacements[p.CurrentCase];
  const bool newmark = p.DynamicsType == dynamics::DirectIntegration;
  if (!MassMatrix && newmark)
    RemoveLumpedEffectiveReactions(u);
  LinearSolver* stiffness = newmark ? DampingStiffness.get() : Solver.get();
  if (!MassMatrix && (!stiffness || p.AlphaK == 0.0))
    return;
  ReaVec inertia, damping;
  if (MassMatrix) {
    inertia.Resize(n, 0.0);
    damping.Resize(n, 0.0);
    for (int32_t i = 0; i < n; ++i) {
      inertia[i] = CurrentAcceleration[i] - (newmark ? NewmarkA0 / EffectiveScale * u[i] : 0.0);
      damping[i] = CurrentVelocity[i] - (newmark ? NewmarkA1 / EffectiveScale * u[i] : 0.0);
    }
  }
  ReaVec r(p.DofsPerNode);
  ForEachModelNode(p, [&](Node& node) {
    if (!node.Constraint)
      return;
    NodeConstraint& c = *node.Constraint;
    double* store = c.GiveReactions(p.CurrentCase);
    const auto add = [&](LinearSolver& matrix, const ReaVec& x, double factor) {
      if (factor == 0.0)
        return;
      TheAssambler->CalcNodeReactions(node, c.Flags.data(), c.Values.data(), matrix, x, r, 1);
      for (int32_t d = 0; d < p.DofsPerNode; ++d)
        if (c.HasLocalAxes || c.Flags[d] != 0)
          store[d] += factor * r[d];
    };
    if (MassMatrix) {
      add(*MassMatrix, inertia, 1.0);
      if (!newmark)
        add(*MassMatrix, damping, p.AlphaM);
      else if (DampingMatrix)
        add(*DampingMatrix, damping, 1.0);
    }
    if (stiffness)
      add(*stiffness, CurrentVelocity, p.AlphaK);
  });
}

void Analysis::RemoveLumpedEffectiveReactions(const ReaVec& u)
{
  Project& p = project;
  const int32_t n = p.NumEquations;
  // The prescribed degrees carry negated lumped entries.
  ReaVec terms(n);
  bool any = false;
  for (int32_t i = 0; i < n; ++i) {
    terms[i] = 0.0;
    if (LumpedMass[i] >= 0.0 || u[i] == 0.0)
      continue;
    const double c = p.DampingType == damping::Rayleigh ? std::fabs(LumpedDamping[i]) : 0.0;
    terms[i] = (NewmarkA0 * -LumpedMass[i] + NewmarkA1 * c) / EffectiveScale * u[i];
    any = true;
  }
  if (!any)
    return;
  ReaVec r(p.DofsPerNode);
  ForEachModelNode(p, [&](Node& node) {
    if (!node.Constraint)
      return;
    NodeConstraint& c = *node.Constraint;
    TheAssambler->GiveNodeValues(node, r, terms, nullptr);
    double* store = c.GiveReactions(p.CurrentCase);
    for (int32_t d = 0; d < p.DofsPerNode; ++d)
      if (c.Flags[d] == 1)
        store[d] -= r[d];
  });
}

void Analysis::CalcDynamicCases(std::FILE* info)
{
  Project& p = project;
  const int cases = p.CombinedLoadCases.GiveNumCL();
  if (p.ConsiderPDelta) {
    WarningStream() << PDeltaStaticOnly << "\n";
    TheMessages().FlushWarning();
    ProgressLine(PDeltaStaticOnly);
    KeepGeometricStaticTerms(info);
  }
  if (p.InitialConditions == 1) {
    InitialDisplacement = p.CaseDisplacements[1];
    p.CaseDisplacements[1] = 0.0;
  }
  bool anyDynamic = false;
  for (int c = 1; c <= cases; ++c)
    anyDynamic = anyDynamic || CaseHasDynamicLoads[c];
  const std::vector<int> reported = ReportedCases();
  DynamicStrengths = 0;
  std::vector<int> solved(static_cast<std::size_t>(cases) + 1, 0);
  int last = 0;
  for (int c = 1; c <= cases; ++c) {
    solved[c] = CaseHasDynamicLoads[c] || p.InitialConditions == 1 || p.DynamicsType == dynamics::Spectrum ||
                (c == 1 && !anyDynamic && p.DynamicsType == dynamics::Modal);
    if (solved[c])
      last = c;
  }
  if ((p.DynamicsType == dynamics::DirectIntegration || p.NumEquations <= 100) && MatrixAllocated && StiffnessFilled) {
    Solver->SetZero();
    StiffnessFilled = 0;
  }
  for (int c = 1; c <= cases; ++c) {
    p.CurrentCase = c;
    // The case's strains from the flow solver are those its static solution used.
    RestoreFluvaneValues(c);
    for (ReaVec* v : {&p.CaseDynamicVectors[c], &CurrentVelocity, &CurrentAcceleration}) {
      v->Resize(p.NumEquations, 0.0);
      if (p.NumEquations)
        *v = 0.0;
    }
    p.CaseDisplacements[c].Resize(p.NumEquations, 0.0);
    if (!solved[c])
      continue;
    if (p.CombinedLoadCases.Active && !p.CombinedLoadCases.GiveCL1(c).Name.empty())
      Progress(info, "COMBINED LOAD CASE: %s\n", p.CombinedLoadCases.GiveCL1(c).Name.c_str());
    Phase history(p.DynamicsType == dynamics::DirectIntegration ? "Newmark time history"
                  : p.DynamicsType == dynamics::Modal           ? "Modal time history"
                                                                : "Response spectrum");
    if (p.DynamicsType != dynamics::Spectrum)
      history.SetDetail(std::to_string(NumSteps) + " steps");
    if (p.DynamicsType == dynamics::DirectIntegration)
      CalcNewmarkHistory(info, last);
    else if (p.DynamicsType == dynamics::Modal)
      CalcModalHistory(info, last);
    else
      CalcSpectrumCase(info, !reported[c]);
  }
  if (p.DynamicsType == dynamics::Spectrum)
    WriteSpectrumResults(info);
}

namespace {

// The modes' frequencies beside the results, for the converter to viewers:
// the results' name with ".freq" for its ".res", one line "<block name> <Hz>"
// per mode.
void WriteModeFrequencies(const std::string& results, const ReaVec& eigenvalues, int modes)
{
  const std::string name = (results.ends_with(".res") ? results.substr(0, results.size() - 4) : results) + ".freq";
  const bool written = fluvane::CommitFile(name, [&](std::ostream& out) {
    out.imbue(std::locale::classic());
    out << std::setprecision(17);
    for (int m = 0; m < modes; ++m)
      out << "Vibration_Mode_" << m + 1 << ' ' << eigenvalues[m] * kInvTwoPi << '\n';
  });
  if (!written)
    FatalMessage("error: could not write ", name, "\n");
}

}  // namespace

void Analysis::WriteVibrationModes()
{
  Project& p = project;
  if (VibrationModesWritten || !EigenSolved)
    return;
  const double factor = p.units.GiveResUnitsFactor("m");
  double values[6];
  for (int m = 0; m < p.NumModes; ++m) {
    ReaVec mode = Eigenvectors[m];
    for (int32_t i = 0; i < mode.Length(); ++i)
      mode[i] /= ModeMaxComponents[m];
    char name[40];
    std::snprintf(name, sizeof name, "Vibration_Mode_%d", m + 1);
    BeginVistrelResult(name, 0.0, p.units.GiveUnitsNames("m"), "_Vibration_modes", 2, 1, "X\nY\nZ", nullptr, nullptr);
    ForEachModelNode(p, [&](Node& node) {
      if (node.Number > p.NumInputNodes)
        return;
      GiveNodeValues(node, values, mode, nullptr);
      WriteVector(node.Number, values[0] * factor, values[1] * factor, values[2] * factor);
    });
    EndVistrelResult();
  }
  WriteModeFrequencies(p.ResultFileName, Eigenvalues, p.NumModes);
  VibrationModesWritten = 1;
}

}  // namespace strakon
