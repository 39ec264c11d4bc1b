/*
 * Sets up the joint problem over a fluid and a solid domain, and turns kinematic nodal pressures
 * into physical ones. Construction with a reader takes the iteration counts, tolerances and
 * interface sets from the input in that order, then merges the equation flags and mesh lists of
 * both domains and registers the object in the shared run state. The pressure routines depend on
 * that registration: when no origin is stored yet, they take it from the registered object's
 * domains and keep it in the run state for later calls.
 */
#include "fluvane/domain/model/totaldomain.h"

#include <algorithm>
#include <cstdint>
#include <memory>

#include "fluvane/domain/model/bodymesh.h"
#include "fluvane/domain/model/interfmesh.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/input.h"
#include "fluvane/input/number.h"
#include "ground/base/error.h"

namespace fluvane {

TotalDomain::TotalDomain(FluidDomain* fluid, SolidDomain* solid, Plex<Node>* geometryNodes, Input* input,
                         RunState& state)
    : Domain(geometryNodes, state), Fluid(fluid), Solid(solid)
{
  NodeCount = geometryNodes ? geometryNodes->Count() : 0;
  // Without a reader the object is not registered and its merged flags stay 0 until InitData is
  // called.
  if (!input)
    return;
  ReadProblemData(*input);
  ReadElementSets(*input);
  InitData();
}

TotalDomain::~TotalDomain()
{
  // Another total domain may have registered itself in the same run state since; its entry must
  // survive this destructor.
  if (State.globalInfo == this)
    State.globalInfo = nullptr;
}

void TotalDomain::ReadProblemData(Input& input)
{
  for (auto [word, count] :
       {std::pair{"VC_Inner_Iterations", &VCInnerIterations}, std::pair{"PR_Inner_Iterations", &PRInnerIterations},
        std::pair{"TB_Inner_Iterations", &TBInnerIterations}, std::pair{"TM_Inner_Iterations", &TMInnerIterations},
        std::pair{"AS_Inner_Iterations", &ASInnerIterations}, std::pair{"PH_Inner_Iterations", &PHInnerIterations}})
    *count = input.GiveIntMin(word, 1);
  input.ExpectCard("ToleranceData");
  RunState& run = State;
  for (auto [word, entry] : {std::pair{"VelConvergenceNorm", 1}, std::pair{"PreConvergenceNorm", 2},
                             std::pair{"TemConvergenceNorm", 3}, std::pair{"BetConvergenceNorm", 12}})
    run.convergenceNorms[static_cast<std::size_t>(entry)] = input.GiveRealMin(word, -1, 1e-10);
  // The cap covers all 23 entries, not just the four read above: 0.5 becomes 0.1, while 1e-4
  // stays.
  for (std::size_t i = 1; i <= 23; ++i)
    run.convergenceNorms[i] = std::min(run.convergenceNorms[i], 0.1);
  // The range starts inverted, with the minimum above the maximum, so no value lies inside it. The
  // fill replaces the whole array and therefore has to precede the domains' turbulence limits.
  run.minLimits = RunState::Filled(1e100);
  run.maxLimits = RunState::Filled(-1e100);
  if (Fluid)
    Fluid->SetTurbulenceLimits();
  if (Solid)
    Solid->SetTurbulenceLimits();
}

void TotalDomain::ReadElementSets(Input& input)
{
  input.ExpectCard("ElmSets");
  // Each pass starts on the header line of a set, and the loop leaves the reader on the
  // "EndElmSets" line.
  for (input.NextLine(); !input.HasWord("EndElmSets"); input.NextLine()) {
    const int n = input.GiveInt("Set");
    const std::string type = input.GiveWord("Type");
    if (!SameWord(type, "Interface"))
      FatalError("ElmSet ", type, " not implemented");
    InterfMesh* set = Meshes.Put(n, std::make_unique<InterfMesh>(this, n, input, 2, 3));
    // Both lists use the number n, but only Meshes owns the set; this pointer is valid only as
    // long as Meshes keeps it.
    InterfaceBoundaries.Put(n, set);
    set->ReadElementData(input, *GeometryNodes);
  }
}

void TotalDomain::InitData()
{
  // The two arrays are paired by position, so a new equation needs an entry at the same place in
  // both.
  static constexpr equation::Flag kFlags[] = {
      equation::Velocity,    equation::Pressure,        equation::Temperature,      equation::Species,
      equation::PhiProblems, equation::MeshDeformation, equation::ShapeOptimisation};
  int* const flags[] = {&VelocityFlag, &PressureFlag,        &TemperatureFlag,      &SpeciesFlag,
                        &PhiFlag,      &MeshDeformationFlag, &ShapeOptimisationFlag};
  for (std::size_t i = 0; i < std::size(kFlags); ++i) {
    const equation::Flag k = kFlags[i];
    *flags[i] = (Fluid && Fluid->EquationFlags[k] != 0) || (Solid && Solid->EquationFlags[k] != 0) ? 1 : 0;
  }
  // The casts give both pointers one type for the list. The fluid's sets are appended before the
  // solid's.
  for (FluidDomain* domain : {static_cast<FluidDomain*>(Fluid), static_cast<FluidDomain*>(Solid)}) {
    if (!domain)
      continue;
    int cursor = 0;
    while (FluidMesh* set = domain->NextFluidMesh(cursor))
      FluidAndSolidMeshes.Append(set);
  }
  State.globalInfo = this;
}

int TotalDomain::HasMaterial(const std::string& name) const
{
  return (Fluid && Fluid->GiveSetIndex(name)) || (Solid && Solid->GiveSetIndex(name)) ? 1 : 0;
}

BodyMesh* TotalDomain::GiveBody(const std::string& name) const
{
  // Index 0 means that the domain has no such body, and the search goes on to the solid.
  for (const FluidDomain* domain : {static_cast<const FluidDomain*>(Fluid), static_cast<const FluidDomain*>(Solid)})
    if (domain)
      if (const int index = domain->GiveBodyIndex(name))
        return domain->GiveBodyMesh(index);
  return nullptr;
}

const ReaVec& GivePressureOrigin(RunState& run)
{
  // A length of 3 marks the origin as set, so later changes of the domain's coordinates have no
  // effect on it. The zero fallback is stored too: a first call before registration fixes the
  // origin at zero.
  if (run.pressureOrigin.Length() == 3)
    return run.pressureOrigin;
  const TotalDomain* total = run.globalInfo;
  const FluidDomain* domain = !total ? nullptr : total->Fluid ? total->Fluid : total->Solid;
  if (domain)
    run.pressureOrigin = domain->MaxCoordinates;
  else
    run.pressureOrigin = ReaVec(3, 0.0);
  return run.pressureOrigin;
}

namespace {

// Calls part(i, rho, h) for every node of the plex, with i its number in
// domain k, rho its density and h the hydrostatic pressure of the mode
// (0 in mode 2).
template <class Part>
void PressureParts(RunState& run, const Plex<Node>& nodes, const ReaVec& density, int k, int mode, Part part)
{
  const ReaVec& origin = GivePressureOrigin(run);
  const double reference = run.floatabilityByDensity ? run.referenceDensity : 0.0;
  const bool ownDensity = !run.useTotalPressure && !run.floatabilityByDensity;
  int cursor = 0;
  while (const Node* node = nodes.Next(cursor)) {
    // The number is used as an index without a test, so the plex should hold only nodes that are
    // numbered in domain k.
    const auto i = static_cast<std::uint32_t>(node->number[k]);
    double h = 0.0;
    // Coordinates a node lacks count as 0. With gravity (0, -9.81, 0) and origin height 2, a node
    // at height 0.5 gets h = 14.715, one at height 3 gets -9.81, which mode 1 cuts to 0.
    for (std::uint32_t c = 1; c <= 3; ++c)
      h += run.gravity[c] * ((c <= node->Length() ? (*node)[c] : 0.0) - origin[c]);
    const double rho = density[i];
    // The factor is the reference density with floatabilityByDensity, else the node's own density,
    // or 0 when useTotalPressure is set.
    const double c = reference + (ownDensity ? rho : 0.0);
    const double hydrostatic = mode == 0 ? c * h : mode == 1 ? c * std::max(h, 0.0) : 0.0;
    part(i, rho, hydrostatic);
  }
}

}  // namespace

void CalcNodalPressures(const Plex<Node>& nodes, ReaVec& pressure, const ReaVec& density, const ReaVec& energy, int k,
                        int mode, RunState& run)
{
  PressureParts(run, nodes, density, k, mode, [&](std::uint32_t i, double rho, double hydrostatic) {
    // The array is overwritten, so a second call would multiply by the density again. In mode 2,
    // rho = 1.2, p = 10 and k = 0.3 give 12 - 0.24 = 11.76.
    pressure[i] = rho * pressure[i] + hydrostatic;
    if (mode == 2 && energy.Length() > 0)
      pressure[i] -= 2.0 / 3.0 * rho * energy[i];
  });
}

void CalcWallPressures(const Plex<Node>& nodes, ReaVec& pressure, ReaVec& hydrostatic, const ReaVec& density,
                       const ReaVec& energy, int k, int mode, RunState& run)
{
  PressureParts(run, nodes, density, k, mode, [&](std::uint32_t i, double rho, double part) {
    pressure[i] = rho * pressure[i];
    if (mode == 2 && energy.Length() > 0)
      pressure[i] -= 2.0 / 3.0 * rho * energy[i];
    // This part is assigned, not added, so old contents vanish; the two arrays together sum to
    // what CalcNodalPressures gives.
    hydrostatic[i] = part;
  });
}

}  // namespace fluvane
