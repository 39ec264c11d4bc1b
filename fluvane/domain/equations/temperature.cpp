// The temperature steps of the fluid and solid domains and the joint
// scheme of the two through their interfaces.
//
// Fluid, the convection-diffusion-reaction equation of the transport steps
// with the heat capacity rho c_p scaling its rows:
//
//   rho c_p [M/(theta dt) + C(u) + tau S(u)] T + K(k_e) T + M_L diag(r) T
//     = rho c_p [M T^n/(theta dt) + tau g] + M q
//
//   k_e   conductivity plus, with Temperature_Smoothing, a
//         discontinuity-capturing diffusivity f a |u . grad T| / |grad T| h
//         (Codina, 1993)
//   q, r  heat source and its reaction ("HeatSource", "HeatSourceReaction")
//   tau   1 / (4 (k_e / rho c_p) / h^2 + 1 / tau_c), the orthogonal-subscale
//         term g = C^T M_L^-1 C T as in the momentum step (TM_AdvecStab)
//
// Solid, pure conduction with the anisotropic conductivity tensor:
//
//   rho_s c_p M (T - T^n)/(theta dt) + sum_ij K(k_ij) T + M_L diag(r) T = M q
//
//   K(k_ij)  the directional matrix L_ij in flux form, the mean of the two
//            nodes' k_ij on each pair, so that the heat leaving a node
//            enters its neighbour where the conductivity varies (a second
//            material, k(T))
//
// Thermally coupled domains are solved in turn within the step: the fluid
// with a contact resistance towards the solid's interface temperature (a
// Robin condition), then the solid with the heat flow A T - b that the
// fluid's interface nodes took (a Neumann condition).
#include <array>
#include <cstdint>

#include "fluvane/domain/equations/temperature.h"
#include "fluvane/domain/model/bodymesh.h"
#include "fluvane/domain/model/interfmesh.h"
#include "fluvane/domain/model/soliddomain.h"
#include "fluvane/domain/model/totaldomain.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/keywords.h"
#include "ground/base/clock.h"
#include "ground/base/error.h"

namespace fluvane {

namespace {

std::uint32_t At(int i)
{
  return static_cast<std::uint32_t>(i);
}

}  // namespace

void ImposeTemperatureConditions(const TemperatureView& v, const ReaVec& T, int n)
{
  HoldPrescribedValues(v.nodal, v.fixed, T, n);
  for (int i = 1; i <= n; ++i)
    if (!v.fixed.Test(i) && v.symmetry.Test(i)) {
      v.nodal.rhs[At(i)] = 0.0;
      v.nodal.system->SetDirectionalRow(i - 1, *v.directions.Get(i), *v.gradient[0], *v.gradient[1], *v.gradient[2]);
    }
}

void BuildConductionSystem(const TemperatureView& v, const ReaVec& previous, const ReaVec& capacity,
                           const ReaVec& source, const ReaVec& reaction)
{
  const NodalSystemView& s = v.nodal;
  s.mass->Multiply(previous, s.rhs);
  s.rhs *= s.invDtTheta;
  s.rhs *= capacity;
  s.mass->MultiplyAddTo(source, s.rhs);
  PoolReaVec rate(capacity.Length());
  rate.SetScaled(capacity, s.invDtTheta);
  s.system->SetScaledRowsMapped(rate, *s.mass);
  AddTensorDiffusion(s, v.conductivity);
  s.system->AddDiagonalProduct(reaction, s.lumpedMass);
}

namespace {

// The domain's view; a solid adds its conductivity tensor.
TemperatureView TemperatureOf(FluidDomain& d, const std::array<const ReaVec*, 6>& k = {})
{
  return {NodalSystemOf(d), {d.Dx.get(), d.Dy.get(), d.Dz.get()}, d.FixedGradientVariables, d.FixedTm,
          d.SymmetryNodes,  {k[0], k[1], k[2], k[3], k[4], k[5]}};
}

}  // namespace

void FluidDomain::AddTemperatureBoundaries()
{
  RunState& run = State;
  const auto n = static_cast<std::uint32_t>(NodeCount);
  if (BodyMeshes.Count() > 0) {
    PoolReaVec work(n, 0.0), flux(n, 0.0), reaction(n, 0.0);
    int cursor = 0;
    while (BodyMesh* body = NextBodyMesh(cursor)) {
      body->AddHeatFlux(work, flux);
      body->AddHeatFluxReaction(work, reaction);
    }
    CalcRatioRange(flux, reaction, Tm, run.maxLimits[3], run.minLimits[3]);
    Work1 += flux;
    SystemMatrix->AddDiagonal(reaction);
  }
  ImposeTemperatureConditions(TemperatureOf(*this), Tm, NodeCount);
}

void FluidDomain::AssembleTemperature()
{
  if (EquationFlags[equation::Temperature] == 0)
    return;
  RunState& run = State;
  const auto n = static_cast<std::uint32_t>(NodeCount);
  if (run.assemblingType == assembling::Elemental) {
    // Per set: its own property functions at its nodes, then its elements.
    SystemMatrix->Zero();
    Work1 = 0.0;
    PoolReaVec density(n, 0.0), heat(n, 0.0), conductivity(n, 0.0), source(n, 0.0), reaction(n, 0.0), capacity(n),
        diffusivity(n, 0.0);
    int cursor = 0;
    while (FluidMesh* set = NextFluidMesh(cursor)) {
      set->EvaluateProperty(unknown::Density, density);
      set->EvaluateProperty(unknown::SpecificHeat, heat);
      set->EvaluateProperty(unknown::Conductivity, conductivity);
      set->EvaluateProperty(unknown::HeatSource, source);
      set->EvaluateProperty(unknown::HeatSourceReaction, reaction);
      CalcRatioRange(source, reaction, Tm, run.maxLimits[3], run.minLimits[3]);
      capacity.SetProduct(density, heat);
      ImproveResultWeighted(Tm, capacity, conductivity, source, diffusivity, TemperatureSmoothing);
      AssembleConvectionDiffusionSet(*set, Tm_, capacity, capacity, source, diffusivity, reaction, Work1);
    }
  } else {
    PoolReaVec source(n, 0.0), reaction(n, 0.0), capacity(n), diffusivity(n, 0.0);
    CalcNodalProperty(unknown::HeatSource, source);
    CalcNodalProperty(unknown::HeatSourceReaction, reaction);
    CalcRatioRange(source, reaction, Tm, run.maxLimits[3], run.minLimits[3]);
    capacity.SetProduct(Dn, Cp);
    ImproveResultWeighted(Tm, capacity, Kis, source, diffusivity, TemperatureSmoothing);
    SetupTransportDiffusive(Tm, Tm_, capacity, source, diffusivity, reaction, Work1, TMAdvecStab);
  }
  AddTemperatureBoundaries();
}

void FluidDomain::SolveTemperature()
{
  if (EquationFlags[equation::Temperature] != 0)
    SolveUnknown(unknown::Temperature, Tm, *SystemMatrix, Work1, FixedTm, "Temperature in Fluid Domain");
}

void SolidDomain::AssembleTemperature()
{
  if (EquationFlags[equation::Temperature] == 0)
    return;
  RunState& run = State;
  const auto n = static_cast<std::uint32_t>(NodeCount);
  const bool space3 = run.spaceDimension == 3;
  {
    PoolReaVec source(n, 0.0), reaction(n, 0.0), capacity(n);
    if (run.assemblingType == assembling::Elemental) {
      // Per set: its own property functions at its nodes.
      SystemMatrix->Zero();
      Work1 = 0.0;
      PoolReaVec density(n, 0.0), heat(n, 0.0), empty(0);
      ReaVec* const tensor[6] = {&Kxx, &Kxy, &Kyy, &Kxz, &Kyz, &Kzz};
      int cursor = 0;
      while (FluidMesh* set = NextFluidMesh(cursor)) {
        set->EvaluateProperty(unknown::SolidDensity, density);
        set->EvaluateProperty(unknown::SpecificHeat, heat);
        for (int c = 0; c < (space3 ? 6 : 3); ++c)
          set->EvaluateProperty(unknown::ConductivityXX + c, *tensor[c]);
        set->EvaluateProperty(unknown::HeatSource, source);
        set->EvaluateProperty(unknown::HeatSourceReaction, reaction);
        CalcRatioRange(source, reaction, Tm, run.maxLimits[3], run.minLimits[3]);
        capacity.SetProduct(density, heat);
        AssembleDiffusionSet(*set, Tm_, capacity, Kxx, Kxy, Kyy, space3 ? Kxz : empty, space3 ? Kyz : empty,
                             space3 ? Kzz : empty, reaction, source, Work1);
      }
    } else {
      CalcNodalProperty(unknown::HeatSource, source);
      CalcNodalProperty(unknown::HeatSourceReaction, reaction);
      CalcRatioRange(source, reaction, Tm, run.maxLimits[3], run.minLimits[3]);
      capacity.SetProduct(SDn, Cp);
      BuildConductionSystem(TemperatureOf(*this, {&Kxx, &Kxy, &Kyy, &Kxz, &Kyz, &Kzz}), Tm_, capacity, source,
                            reaction);
    }
  }
  AddTemperatureBoundaries();
}

void SolidDomain::SolveTemperature()
{
  if (EquationFlags[equation::Temperature] != 0)
    SolveUnknown(unknown::Temperature, Tm, *SystemMatrix, Work1, FixedTm, "Temperature in Solid Domain");
}

void TotalDomain::SolveTemperature()
{
  if (TemperatureFlag == 0)
    return;
  TimeTable timer("Solving Temperature");
  if (Fluid)
    Fluid->AssembleTemperature();
  if (Solid)
    Solid->AssembleTemperature();
  if (ThermallyCoupled) {
    SolveCoupledTemperature();
    return;
  }
  if (Fluid)
    Fluid->SolveTemperature();
  if (Solid)
    Solid->SolveTemperature();
}

void TotalDomain::SolveCoupledTemperature()
{
  FluidDomain& f = *Fluid;
  SolidDomain& s = *Solid;
  if (f.DtTheta != s.DtTheta)
    FatalError("Fluid->dt != Solid->dt found solving temperature");
  // Kept copies: the fluid matrix in MomentumMatrix, its right-hand side in
  // Work2; C in WorkX, G in WorkY, the resistance weights in WorkZ.
  f.MomentumMatrix->CopyValues(*f.SystemMatrix);
  f.Work2 = f.Work1;
  f.WorkX = 0.0;
  f.WorkY = 0.0;
  int cursor = 0;
  while (Mesh* mesh = InterfaceBoundaries.Next(cursor)) {
    auto* interface = static_cast<InterfMesh*>(mesh);
    if (interface->HasFluidResistance(1, 0))
      interface->AddFluidResistance(f.WorkZ, f.WorkX, 1, 0);
  }
  f.SystemMatrix->AddDiagonal(f.WorkX);
  cursor = 0;
  while (Mesh* mesh = InterfaceBoundaries.Next(cursor)) {
    auto* interface = static_cast<InterfMesh*>(mesh);
    if (interface->HasFluidResistance(1, 0))
      interface->SolidToFluid(f.WorkY, s.Tm, 1.0);
  }
  f.Work1.AddProduct(f.WorkX, f.WorkY);
  f.SolveTemperature();
  // G = A T - b: the heat flow the interface brought into each fluid node.
  f.MomentumMatrix->Multiply(f.Tm, f.WorkY);
  f.WorkY -= f.Work2;
  s.WorkX = 0.0;
  cursor = 0;
  while (Mesh* mesh = InterfaceBoundaries.Next(cursor)) {
    auto* interface = static_cast<InterfMesh*>(mesh);
    if (interface->HasFluidResistance(1, 0))
      interface->FluidToSolid(f.WorkY, s.WorkX, 1.0);
  }
  s.Work1 -= s.WorkX;
  s.WorkY = s.Tm;
  s.SolveTemperature();
  s.Tm *= 0.5;
  s.Tm.AddScaled(s.WorkY, 0.5);
}

}  // namespace fluvane

namespace fluvane {

void TotalDomain::CheckInterfaces()
{
  int cursor = 0;
  while (Mesh* mesh = InterfaceBoundaries.Next(cursor)) {
    auto* interface = static_cast<InterfMesh*>(mesh);
    if (interface->CheckContacts())
      interface->Initialise();
    else
      InterfaceBoundaries.Remove(cursor);
  }
}

void TotalDomain::SetCouplingSwitches()
{
  const auto anyInterface = [this](int kind, int index) {
    int cursor = 0;
    while (Mesh* mesh = InterfaceBoundaries.Next(cursor))
      if (static_cast<InterfMesh*>(mesh)->HasFluidResistance(kind, index))
        return true;
    return false;
  };
  if (!Fluid || !Solid)
    return;
  ThermallyCoupled =
      Fluid->EquationFlags[equation::Temperature] && Solid->EquationFlags[equation::Temperature] && anyInterface(1, 0)
          ? 1
          : 0;
  for (int k = 1; k <= PhiCoupled.Length(); ++k)
    PhiCoupled[k] = !Fluid->PhiProblems.IsFree(k) && !Solid->PhiProblems.IsFree(k) && anyInterface(3, k) ? 1 : 0;
  for (int k = 1; k <= SpeciesCoupled.Length(); ++k)
    SpeciesCoupled[k] =
        !Fluid->SpeciesProblems.IsFree(k) && !Solid->SpeciesProblems.IsFree(k) && anyInterface(2, k) ? 1 : 0;
}

}  // namespace fluvane
