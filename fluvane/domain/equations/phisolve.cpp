// Assembly and bounded solution of the Phi and species systems, and the
// domains' and total domain's operations over their problems.
//
// A user-defined Phi (or species) problem in the fluid is the general
// transport equation with the sets' coefficient functions F1t, F1c, F2, F3
// and F4,
//
//   F1t dphi/dt + F1c u . grad phi - div(F2 grad phi) + F3 phi = F4,
//
// discretised as the transport step: rows [F1t M/(theta dt) + F1c (C + tau
// S)] + K(F2) + M_L diag(F3), right-hand side F1t M phi^n/(theta dt) + M F4
// + F1c tau g, with tau from the effective diffusivity F2 / F1c. In the
// solid it is anisotropic diffusion,
//
//   F1 dphi/dt - div(F2 grad phi) + F3 phi = F4,   F2 the tensor F2xx..F2zz,
//
// each directional matrix in flux form in the nodal assembly (the mean of
// the two nodes' F2 component on each pair), as the fluid's diffusion.
//
// Body sets add their boundary flux and reaction, int N_a q_f and
// diag(int N_a q_r); the system is solved with phi clamped to the
// problem's bounds.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>

#include "fluvane/domain/equations/phisolve.h"
#include "fluvane/domain/model/bodymesh.h"
#include "fluvane/domain/model/phiproblem.h"
#include "fluvane/domain/model/soliddomain.h"
#include "fluvane/domain/model/totaldomain.h"
#include "fluvane/functions/runstate.h"
#include "ground/base/clock.h"

namespace fluvane {

namespace {

using Coefficient = FluidMesh::Coefficient;
using Role = std::pair<Coefficient, ReaVec*>;

// The roles' vectors over every set that has all of them for the index:
// weighted, the sum of value times the node's share, times the inverse
// nodal volume; otherwise the value of the last set at each node.
void Collect(const PhiCoefficientView& v, std::span<const Role> roles, bool weighted)
{
  for (const Role& role : roles)
    *role.second = 0.0;
  int cursor = 0;
  while (FluidMesh* set = v.sets.Next(cursor)) {
    bool all = true;
    for (const Role& role : roles) {
      const FluidFunctionList* list = set->GiveCoefficients(v.species, role.first);
      all = all && list && !list->IsFree(v.index);
    }
    if (!all)
      continue;
    const ReaVec& share = set->GiveNodalValues();
    for (const Role& role : roles) {
      FluidFunction* f = set->GiveCoefficients(v.species, role.first)->Get(v.index);
      ReaVec& values = *role.second;
      std::uint32_t k = 0;
      int inSet = 0;
      while (const Node* node = set->GiveNodes().Next(inSet)) {
        const int e = node->number[v.domainNumber];
        const double x = f->EvaluateFluid(e);
        ++k;
        if (weighted)
          values[static_cast<std::uint32_t>(e)] += x * share[k];
        else
          values[static_cast<std::uint32_t>(e)] = x;
      }
    }
  }
  if (weighted)
    for (const Role& role : roles)
      *role.second *= v.invLumpedMass;
}

// The roles' functions of one set at its nodes; a missing one is fatal.
void Bind(const PhiCoefficientView& v, FluidMesh& set, std::span<const Role> roles)
{
  for (const Role& role : roles)
    set.EvaluateFunction(set.GiveCoefficients(v.species, role.first)->Get(v.index), *role.second);
}

// The fluid roles; the first five without F5 (Phi).
std::array<Role, 6> FluidRoles(ReaVec& f1t, ReaVec& f1c, ReaVec& f2, ReaVec& f3, ReaVec& f4, ReaVec& f5)
{
  return {{{Coefficient::F1t, &f1t},
           {Coefficient::F1c, &f1c},
           {Coefficient::F2, &f2},
           {Coefficient::F3, &f3},
           {Coefficient::F4, &f4},
           {Coefficient::F5, &f5}}};
}

// The solid roles; the first six without the z components (2D).
std::array<Role, 9> SolidRoles(ReaVec& f1, ReaVec& f2xx, ReaVec& f2xy, ReaVec& f2xz, ReaVec& f2yy, ReaVec& f2yz,
                               ReaVec& f2zz, ReaVec& f3, ReaVec& f4)
{
  return {{{Coefficient::F1, &f1},
           {Coefficient::F2xx, &f2xx},
           {Coefficient::F2xy, &f2xy},
           {Coefficient::F2yy, &f2yy},
           {Coefficient::F3, &f3},
           {Coefficient::F4, &f4},
           {Coefficient::F2xz, &f2xz},
           {Coefficient::F2yz, &f2yz},
           {Coefficient::F2zz, &f2zz}}};
}

std::size_t SolidRoleCount(const PhiCoefficientView& v)
{
  return v.space3 ? 9 : 6;
}

// The view of problem index (a species or Phi) in the domain.
PhiCoefficientView CoefficientsOf(const FluidDomain& d, int index, bool species)
{
  return {d.FluidMeshes, d.DomainNumber, d.InvLumpedMass, index, species, StateOf(&d).spaceDimension == 3};
}

}  // namespace

void BuildPhiDiffusionSystem(const NodalSystemView& v, const ReaVec& previous, ReaVec& f1, const ReaVec* const (&f2)[6],
                             const ReaVec& f3, const ReaVec& f4)
{
  f1 *= v.invDtTheta;
  v.system->SetScaledRowsMapped(f1, *v.mass);
  AddTensorDiffusion(v, f2);
  v.system->AddDiagonalProduct(f3, v.lumpedMass);
  v.mass->Multiply(previous, v.rhs);
  v.rhs *= f1;
  v.mass->MultiplyAddTo(f4, v.rhs);
}

void CollectFluidCoefficients(const PhiCoefficientView& v, ReaVec& f1t, ReaVec& f1c, ReaVec& f2, ReaVec& f3, ReaVec& f4,
                              ReaVec& f5)
{
  const auto roles = FluidRoles(f1t, f1c, f2, f3, f4, f5);
  Collect(v, std::span(roles).first(v.species ? 6 : 5), true);
}

void CollectSolidCoefficients(const PhiCoefficientView& v, ReaVec& f1, ReaVec& f2xx, ReaVec& f2xy, ReaVec& f2xz,
                              ReaVec& f2yy, ReaVec& f2yz, ReaVec& f2zz, ReaVec& f3, ReaVec& f4)
{
  const auto roles = SolidRoles(f1, f2xx, f2xy, f2xz, f2yy, f2yz, f2zz, f3, f4);
  Collect(v, std::span(roles).first(SolidRoleCount(v)), !v.species);
}

void BindFluidSetFunctions(const PhiCoefficientView& v, FluidMesh& set, ReaVec& f1t, ReaVec& f1c, ReaVec& f2,
                           ReaVec& f3, ReaVec& f4, ReaVec& f5)
{
  const auto roles = FluidRoles(f1t, f1c, f2, f3, f4, f5);
  Bind(v, set, std::span(roles).first(v.species ? 6 : 5));
}

void BindSolidSetFunctions(const PhiCoefficientView& v, FluidMesh& set, ReaVec& f1, ReaVec& f2xx, ReaVec& f2xy,
                           ReaVec& f2xz, ReaVec& f2yy, ReaVec& f2yz, ReaVec& f2zz, ReaVec& f3, ReaVec& f4)
{
  const auto roles = SolidRoles(f1, f2xx, f2xy, f2xz, f2yy, f2yz, f2zz, f3, f4);
  Bind(v, set, std::span(roles).first(SolidRoleCount(v)));
}

void PhiProblem::CollectFluidCoefficients(ReaVec& f1t, ReaVec& f1c, ReaVec& f2, ReaVec& f3, ReaVec& f4, ReaVec& f5)
{
  fluvane::CollectFluidCoefficients(CoefficientsOf(*domain_, index_, IsSpecies()), f1t, f1c, f2, f3, f4, f5);
}

void PhiProblem::CollectSolidCoefficients(ReaVec& f1, ReaVec& f2xx, ReaVec& f2xy, ReaVec& f2xz, ReaVec& f2yy,
                                          ReaVec& f2yz, ReaVec& f2zz, ReaVec& f3, ReaVec& f4)
{
  fluvane::CollectSolidCoefficients(CoefficientsOf(*domain_, index_, IsSpecies()), f1, f2xx, f2xy, f2xz, f2yy, f2yz,
                                    f2zz, f3, f4);
}

void PhiProblem::BindFluidSetFunctions(FluidMesh& set, ReaVec& f1t, ReaVec& f1c, ReaVec& f2, ReaVec& f3, ReaVec& f4,
                                       ReaVec& f5)
{
  fluvane::BindFluidSetFunctions(CoefficientsOf(*domain_, index_, IsSpecies()), set, f1t, f1c, f2, f3, f4, f5);
}

void PhiProblem::BindSolidSetFunctions(FluidMesh& set, ReaVec& f1, ReaVec& f2xx, ReaVec& f2xy, ReaVec& f2xz,
                                       ReaVec& f2yy, ReaVec& f2yz, ReaVec& f2zz, ReaVec& f3, ReaVec& f4)
{
  fluvane::BindSolidSetFunctions(CoefficientsOf(*domain_, index_, IsSpecies()), set, f1, f2xx, f2xy, f2xz, f2yy, f2yz,
                                 f2zz, f3, f4);
}

void PhiProblem::AddBoundaryTerms(ReaVec& f, ReaVec& r, ReaVec& qf, ReaVec& qr)
{
  const bool species = IsSpecies();
  int cursor = 0;
  while (BodyMesh* body = domain_->NextBodyMesh(cursor)) {
    FluidFunction* flux = species ? body->GiveSpeciesFlux(index_) : body->GivePhiFlux(index_);
    FluidFunction* reaction = species ? body->GiveSpeciesReaction(index_) : body->GivePhiReaction(index_);
    if (!flux || !reaction)
      continue;
    int inSet = 0;
    while (const Node* node = body->GiveNodes().Next(inSet)) {
      const int e = node->number[domain_->DomainNumber];
      f[static_cast<std::uint32_t>(e)] = flux->EvaluateFluid(e);
      r[static_cast<std::uint32_t>(e)] = reaction->EvaluateFluid(e);
    }
    body->AddBoundaryProduct(f, qf);
    body->AddBoundaryProduct(r, qr);
  }
}

void PhiProblem::FinishAssembly(ReaVec& f, ReaVec& r)
{
  FluidDomain& d = *domain_;
  const auto n = static_cast<std::uint32_t>(nodeCount_);
  if (d.BodyMeshes.Count() > 0) {
    PoolReaVec qf(n, 0.0), qr(n, 0.0);
    AddBoundaryTerms(f, r, qf, qr);
    if (d.CalcRatioRange(qf, qr, values_, recordedMaximum_, recordedMinimum_))
      hasSources_ = 1;
    d.Work1 += qf;
    d.SystemMatrix->AddDiagonal(qr);
  }
  HoldPrescribedValues(NodalSystemOf(d), prescribed_, values_, nodeCount_);
}

void PhiProblem::AssembleFluid()
{
  FluidDomain& d = *domain_;
  const auto n = static_cast<std::uint32_t>(nodeCount_);
  PoolReaVec f1t(n, 0.0), f1c(n, 0.0), f2(n, 0.0), f3(n, 0.0), f4(n, 0.0), f5(n, 0.0);
  if (StateOf(domain_).assemblingType == assembling::Elemental) {
    d.SystemMatrix->Zero();
    d.Work1 = 0.0;
    int cursor = 0;
    while (FluidMesh* set = d.NextFluidMesh(cursor)) {
      BindFluidSetFunctions(*set, f1t, f1c, f2, f3, f4, f5);
      d.ImproveResult(values_, f2, f3, f2, smoothingLevel_);
      d.AssembleConvectionDiffusionSet(*set, previous_, f1t, f1c, f4, f2, f3, d.Work1);
    }
    hasSources_ = d.CalcRatioRange(f4, f3, values_, recordedMaximum_, recordedMinimum_) ? 1 : 0;
  } else {
    CollectFluidCoefficients(f1t, f1c, f2, f3, f4, f5);
    hasSources_ = d.CalcRatioRange(f4, f3, values_, recordedMaximum_, recordedMinimum_) ? 1 : 0;
    d.ImproveResult(values_, f2, f3, f2, smoothingLevel_);
    d.SetupTransportGeneral(values_, previous_, f1t, f1c, f4, f2, f3, d.Work1, stabilisationOrder_);
  }
  f3 = 0.0;
  f4 = 0.0;
  FinishAssembly(f3, f4);
}

void PhiProblem::AssembleSolid()
{
  FluidDomain& d = *domain_;
  const auto n = static_cast<std::uint32_t>(nodeCount_);
  const bool space3 = StateOf(domain_).spaceDimension == 3;
  const std::uint32_t n3 = space3 ? n : 0;
  PoolReaVec f1(n, 0.0), f2xx(n, 0.0), f2xy(n, 0.0), f2yy(n, 0.0), f2xz(n3, 0.0), f2yz(n3, 0.0), f2zz(n3, 0.0),
      f3(n, 0.0), f4(n, 0.0);
  if (StateOf(domain_).assemblingType == assembling::Elemental) {
    d.SystemMatrix->Zero();
    d.Work1 = 0.0;
    hasSources_ = 0;
    int cursor = 0;
    while (FluidMesh* set = d.NextFluidMesh(cursor)) {
      BindSolidSetFunctions(*set, f1, f2xx, f2xy, f2xz, f2yy, f2yz, f2zz, f3, f4);
      d.AssembleDiffusionSet(*set, previous_, f1, f2xx, f2xy, f2yy, f2xz, f2yz, f2zz, f3, f4, d.Work1);
      if (d.CalcRatioRange(f4, f3, values_, recordedMaximum_, recordedMinimum_))
        hasSources_ = 1;
    }
  } else {
    CollectSolidCoefficients(f1, f2xx, f2xy, f2xz, f2yy, f2yz, f2zz, f3, f4);
    hasSources_ = d.CalcRatioRange(f4, f3, values_, recordedMaximum_, recordedMinimum_) ? 1 : 0;
    BuildPhiDiffusionSystem(NodalSystemOf(d), previous_, f1, {&f2xx, &f2xy, &f2yy, &f2xz, &f2yz, &f2zz}, f3, f4);
  }
  f3 = 0.0;
  f4 = 0.0;
  FinishAssembly(f3, f4);
}

void PhiProblem::SolveFluidSystem()
{
  FluidDomain& d = *domain_;
  increment_ = d.ConvectionDiffusionSolver->SolveClamped(d.Work1, values_, *d.SystemMatrix, prescribed_, Upper(),
                                                         Lower(), ReaVec(), 1, GiveName());
}

void PhiProblem::SolveSolidSystem()
{
  FluidDomain& d = *domain_;
  increment_ = d.DiffusionSolver->SolveClamped(d.Work1, values_, *d.SystemMatrix, prescribed_, Upper(), Lower(),
                                               ReaVec(), 1, GiveName());
}

void PhiProblem::SolveFluid()
{
  TimeTable timer(solvingLabel_.c_str());
  AssembleFluid();
  SolveFluidSystem();
  Limit();
}

void PhiProblem::SolveSolid()
{
  TimeTable timer(solvingLabel_.c_str());
  AssembleSolid();
  SolveSolidSystem();
  Limit();
}

void FluidDomain::CheckProblemsInitialData()
{
  const auto check = [](auto& problems) {
    int cursor = 0;
    while (PhiProblem* p = problems.Next(cursor))
      p->NewTimeStep();
  };
  if (EquationFlags[equation::PhiProblems])
    check(PhiProblems);
  if (EquationFlags[equation::Species])
    check(SpeciesProblems);
}

void FluidDomain::UpdateProblems(double theta)
{
  const auto update = [theta](auto& problems) {
    int cursor = 0;
    while (PhiProblem* p = problems.Next(cursor))
      p->UpdateValues(theta);
  };
  if (EquationFlags[equation::PhiProblems])
    update(PhiProblems);
  if (EquationFlags[equation::Species])
    update(SpeciesProblems);
}

int FluidDomain::ProblemsConverged()
{
  int converged = 1;
  const auto test = [&converged](auto& problems) {
    int cursor = 0;
    while (PhiProblem* p = problems.Next(cursor))
      if (!p->CheckConvergence())
        converged = 0;
  };
  if (EquationFlags[equation::PhiProblems])
    test(PhiProblems);
  if (EquationFlags[equation::Species])
    test(SpeciesProblems);
  return converged;
}

int FluidDomain::ProblemsSteady()
{
  const auto steady = [](auto& problems) {
    int cursor = 0;
    while (PhiProblem* p = problems.Next(cursor))
      if (!p->IsSteady())
        return false;
    return true;
  };
  return steady(PhiProblems) && steady(SpeciesProblems) ? 1 : 0;
}

ReaVec* FluidDomain::GiveProblemValues(int species, int index, int previous)
{
  PhiProblem* p = nullptr;
  if (species && index >= 1 && !SpeciesProblems.IsFree(index))
    p = SpeciesProblems.Get(index);
  else if (!species && index >= 1 && !PhiProblems.IsFree(index))
    p = PhiProblems.Get(index);
  if (!p)
    return nullptr;
  return previous ? &p->GivePreviousValues() : &p->GiveValues();
}

namespace {

// Problem k of both domains for k up to the larger last index: the fluid's
// solved in the fluid, then the solid's in the solid, each under the flag.
template <class Problems>
void SolveProblems(FluidDomain* fluid, FluidDomain* solid, equation::Flag flag, Problems FluidDomain::*problems)
{
  const auto last = [problems](const FluidDomain* d) { return d ? (d->*problems).Last() : 0; };
  const int n = std::max(last(fluid), last(solid));
  for (int k = 1; k <= n; ++k) {
    if (fluid && fluid->EquationFlags[flag] && !(fluid->*problems).IsFree(k))
      (fluid->*problems).Get(k)->SolveFluid();
    if (solid && solid->EquationFlags[flag] && !(solid->*problems).IsFree(k))
      (solid->*problems).Get(k)->SolveSolid();
  }
}

}  // namespace

void TotalDomain::SolvePhiProblems()
{
  if (PhiFlag)
    SolveProblems(Fluid, Solid, equation::PhiProblems, &FluidDomain::PhiProblems);
}

void TotalDomain::SolveSpeciesProblems()
{
  if (SpeciesFlag)
    SolveProblems(Fluid, Solid, equation::Species, &FluidDomain::SpeciesProblems);
}

}  // namespace fluvane
