// Test harness: reads a data file's top level and domains as the program
// does ("-2D"/"-3D", "-name", "-verbose") and prints what they set up, one
// item per line, for the tests to compare.
#include <strings.h>

#include <array>
#include <cstdint>
#include <initializer_list>
#include <iostream>
#include <string>
#include <utility>

#include "fluvane/domain/model/bodymesh.h"
#include "fluvane/driver/problem.h"
#include "fluvane/functions/runstate.h"
#include "ground/base/alloc.h"
#include "ground/base/clock.h"
#include "ground/base/error.h"

namespace {

using namespace fluvane;

// One line per vector: the word vector, the name, the length and the entries. An empty vector
// still gets its line, such as "vector Vz 0:", so the number of lines does not depend on which
// vectors are in use.
void Values(std::ostream& out, const char* name, const ReaVec& v)
{
  out << "vector " << name << ' ' << v.Length() << ':';
  for (double x : v)
    out << ' ' << x;
  out << '\n';
}

// The integer overload leaves out the leading word, so its lines open with the name, as in
// "NodeOrder 3: 2 1 3". Entries count from 1 and the last index is Length() itself.
void Values(std::ostream& out, const char* name, const IntVec& v)
{
  out << name << ' ' << v.Length() << ':';
  for (int i = 1; i <= v.Length(); ++i)
    out << ' ' << v[i];
  out << '\n';
}

// Entry 0 is left out because the tables are read from 1: an array of N = 4 prints three values. N
// comes from the argument, so a table of another size needs no change here.
template <std::size_t N>
void Table(std::ostream& out, const char* name, const std::array<double, N>& t)
{
  out << "table " << name << ':';
  for (std::size_t i = 1; i < N; ++i)
    out << ' ' << t[i];
  out << '\n';
}

// The body sets, the boundary block's marks (local numbers), the plex
// entries, and, with velocity and pressure, the wall vectors of the nodal
// forces.
void DumpBoundaries(std::ostream& out, FluidDomain& f)
{
  // NextBodyMesh moves the cursor to the body it returns, so after the call the cursor is that
  // body's number. The search has to start from 0 and ends at null.
  int cursor = 0;
  while (const BodyMesh* body = f.NextBodyMesh(cursor))
    out << "body " << cursor << ' ' << body->GiveName() << " WallType " << body->GiveWallType() << " Elements "
        << body->GiveElements().Count() << " Nodes " << body->GiveNodes().Count() << '\n';
  // The list's type is spelled out because a bare braced list of pairs gives the compiler nothing
  // to deduce from. The order of the entries is the order of the output lines.
  for (auto [name, b] :
       std::initializer_list<std::pair<const char*, const BitVec*>>{{"FixedVx", &f.FixedVx},
                                                                    {"FixedVy", &f.FixedVy},
                                                                    {"FixedVz", &f.FixedVz},
                                                                    {"FunctionVx", &f.FunctionVx},
                                                                    {"NormalVelocityNodes", &f.NormalVelocityNodes},
                                                                    {"VelocityLineNodes", &f.VelocityLineNodes},
                                                                    {"DeltNodes", &f.DeltNodes},
                                                                    {"FixedPr", &f.FixedPr},
                                                                    {"FunctionPr", &f.FunctionPr},
                                                                    {"FixedTm", &f.FixedTm},
                                                                    {"FixedKE", &f.FixedKE},
                                                                    {"FixedTurbulence", &f.FixedTurbulence},
                                                                    {"SymmetryNodes", &f.SymmetryNodes},
                                                                    {"SymmetryPlaneNodes", &f.SymmetryPlaneNodes},
                                                                    {"WallNodes", &f.WallNodes},
                                                                    {"CornerNodes", &f.CornerNodes}}) {
    // The label is printed before the bits are tested, so a set without marks still shows, as in
    // "marked FixedVz:". Bits count from 1 to Bits() inclusive.
    out << "marked " << name << ':';
    for (int i = 1; i <= static_cast<int>(b->Bits()); ++i)
      if (b->Test(i))
        out << ' ' << i;
    out << '\n';
  }
  for (auto [name, plex] : std::initializer_list<std::pair<const char*, const Plex<ReaVec>*>>{
           {"NormalToSurface", &f.NormalToSurface},
           {"FixedVelocityLine", &f.FixedVelocityLine},
           {"FixedGradientVariables", &f.FixedGradientVariables}}) {
    out << "plex " << name << ' ' << plex->Count() << ':';
    // The cursor is left over from the previous loop and must return to 0, or Next would not start
    // from the first entry.
    cursor = 0;
    while (const ReaVec* v = plex->Next(cursor))
      out << ' ' << cursor << ' ' << (*v)[1] << ' ' << (*v)[2] << ' ' << (*v)[3];
    out << '\n';
  }
  // This plex holds single numbers, not vectors, so it cannot join the list above and prints index
  // and value in pairs.
  out << "plex NormalVelocity " << f.NormalVelocity.Count() << ':';
  cursor = 0;
  while (const double* v = f.NormalVelocity.Next(cursor))
    out << ' ' << cursor << ' ' << *v;
  out << '\n';
  // Without both equations the output ends here, with no wall lines at all rather than empty ones.
  if (!f.EquationFlags[equation::Velocity] || !f.EquationFlags[equation::Pressure])
    return;
  // The forces are left in the domain's work vectors, which the list below prints under the names
  // of what they hold at this point. Anything that prints the work vectors as they were set up
  // must come before this call.
  f.CalcNodalForces();
  for (auto [name, v] : std::initializer_list<std::pair<const char*, const ReaVec*>>{{"WallShearX", &f.WorkX},
                                                                                     {"WallShearY", &f.WorkY},
                                                                                     {"WallShearZ", &f.WorkZ},
                                                                                     {"WallPressure", &f.Work1},
                                                                                     {"WallHydrostatic", &f.Work2}})
    Values(out, name, *v);
}

void Dump(std::ostream& out, Problem& problem)
{
  // 17 significant digits tell any two different doubles apart, so 0.1 appears as
  // 0.10000000000000001. The setting stays with the stream and also holds for the helpers called
  // below.
  out.precision(17);
  const RunState& run = problem.State;
  // GlobalInfo is the result of a comparison, 1 when the run state points at this problem's total
  // domain; the address itself could change from run to run and would be no use for comparing.
  out << "run Number_of_Steps " << run.numberOfSteps << " Current_Step " << run.step << " TimeIncrement "
      << run.timeIncrement << " PreviousIncrement " << run.previousIncrement << " StartUpFlag " << run.startUpFlag
      << " SpeedRampFlag " << run.speedRampFlag << " Max_Iterations " << run.maxIterations << " IterationCounter "
      << run.iteration << " Initial_Steps " << run.initialSteps << " Assembling_Type " << run.assemblingType
      << " OutPut_Step " << problem.OutPut_Step << " OutPut_Start " << problem.OutPut_Start << " Restart "
      << problem.RestartFlag << " Start_Up_Control " << run.startUpControl << " PostMode " << run.postMode
      << " UseTotalPressure " << run.useTotalPressure << " PressureOriginGiven " << run.pressureOriginGiven
      << " GravityNorm " << run.gravityNorm << " ShapeOptimisationInterval " << run.shapeOptimisationInterval
      << " TotalFluidVolume " << run.totalFluidVolume << " GlobalInfo " << (run.globalInfo == problem.Total.get())
      << '\n';
  Values(out, "Gravity", run.gravity);
  Values(out, "GravityDirection", run.gravityDirection);
  Values(out, "PressureOrigin", run.pressureOrigin);
  // Written by hand in the format of Values; this vector's components count from 0.
  out << "vector ReferenceVelocityVector 3: " << run.referenceVelocityVector[0] << ' ' << run.referenceVelocityVector[1]
      << ' ' << run.referenceVelocityVector[2] << '\n';
  out << "WriteResultsFlags:";
  for (std::size_t k = 1; k <= 39; ++k)
    out << ' ' << run.writeResultsFlags[k];
  out << '\n';
  Table(out, "IncrementSums", run.incrementSums);
  Table(out, "ConvergenceNorms", run.convergenceNorms);
  Table(out, "IncrementRatios", run.incrementRatios);
  Table(out, "ReferenceValues", run.referenceValues);
  Table(out, "MinLimits", run.minLimits);
  Table(out, "MaxLimits", run.maxLimits);
  PoolRecord* pool = AllocInit(0);
  // The size is the span of the pool's first block, or 0 when there is no pool or no block, so
  // neither pointer is followed while null.
  out << "pool " << (pool && pool->first ? pool->first->end - pool->first->start : 0) << '\n';
  out << "nodes " << problem.GeometryNodes.Count() << '\n';

  if (const TotalDomain* total = problem.Total.get())
    out << "total Flags " << total->VelocityFlag << ' ' << total->PressureFlag << ' ' << total->TemperatureFlag << ' '
        << total->SpeciesFlag << ' ' << total->PhiFlag << ' ' << total->MeshDeformationFlag << ' '
        << total->ShapeOptimisationFlag << " Inner " << total->VCInnerIterations << ' ' << total->PRInnerIterations
        << ' ' << total->TBInnerIterations << ' ' << total->TMInnerIterations << ' ' << total->ASInnerIterations << ' '
        << total->PHInnerIterations << " Sets " << total->FluidAndSolidMeshes.Count() << '\n';
  FluidDomain* f = problem.Fluid.get();
  // Everything below belongs to the fluid domain; a problem without one ends its output here.
  if (!f)
    return;
  out << "fluid Name " << f->Name << '\n' << "flags:";
  // Prints the numbers of the set flags only, from equation::Velocity up to but not including
  // equation::Count; the line is still written when none is set.
  for (int k = equation::Velocity; k < equation::Count; ++k)
    if (f->EquationFlags[k])
      out << ' ' << k;
  out << '\n';
  out << "options IntegrationScheme " << f->IntegrationScheme << " NSAdvecStab " << f->NSAdvecStab << " NSPressStab "
      << f->NSPressStab << " TBAdvecStab " << f->TBAdvecStab << " TMAdvecStab " << f->TMAdvecStab << " PSAdvecStab "
      << f->PSAdvecStab << " ENAdvecStab " << f->ENAdvecStab << " VelocitySmoothing " << f->VelocitySmoothing
      << " TurbulenceSmoothing " << f->TurbulenceSmoothing << " TemperatureSmoothing " << f->TemperatureSmoothing
      << " EnergySmoothing " << f->EnergySmoothing << " SplitPressure " << f->SplitPressure << " MeshDeformationType "
      << f->MeshDeformationType << " UpdateMeshEvery " << f->UpdateMeshEvery << " FixTurbulenceOnBodies "
      << f->FixTurbulenceOnBodies << " CouplingStep " << f->CouplingStep << " ControlIncrement " << f->ControlIncrement
      << " SteadyNorm " << f->SteadyNorm << " AdvectionNorm " << f->AdvectionNorm << " MinTauVRatio " << f->MinTauVRatio
      << " MaxTauVRatio " << f->MaxTauVRatio << " MinTauPRatio " << f->MinTauPRatio << " MaxTauPRatio "
      << f->MaxTauPRatio << '\n';
  out << "NodeCount " << f->NodeCount << '\n';
  Values(out, "LocalToGlobal", *f->LocalToGlobal);
  Values(out, "GlobalToLocal", *f->GlobalToLocal);
  Values(out, "NodeOrder", f->NodeOrder);
  Values(out, "LinkedNodes", f->LinkedNodes);
  // The coordinates are collected into vectors so that Values can print them like the rest. Nodes
  // are numbered from 1 to NodeCount, and u is the same number in the unsigned type the vectors
  // take.
  ReaVec x(static_cast<std::uint32_t>(f->NodeCount)), y(x.Length()), z(x.Length());
  for (int i = 1; i <= f->NodeCount; ++i) {
    const auto u = static_cast<std::uint32_t>(i);
    x[u] = *f->GiveNodeX(i, 1);
    y[u] = *f->GiveNodeY(i, 1);
    z[u] = *f->GiveNodeZ(i, 1);
  }
  Values(out, "x", x);
  Values(out, "y", y);
  Values(out, "z", z);
  // The result is dereferenced at once, so a name added here must be one that GiveVariable finds.
  // The vectors in the next list are reached through their members instead.
  for (const char* name :
       {"Vx",  "Vy",  "Vz",  "Vx_", "Vy_", "Vz_", "Vs", "KVs", "Vt", "Vc",  "Vc_", "Tau", "Wc",  "Ds",
        "Tm",  "Tm_", "Pr",  "Prc", "Ps",  "Ps_", "KE", "KE_", "PK", "EN",  "EN_", "EP",  "EP_", "OM",
        "OM_", "KT",  "KT_", "Dn",  "Cm",  "Bt",  "Mx", "My",  "Mz", "Mx_", "My_", "Mz_", "Cp",  "Kis"})
    Values(out, name, *f->GiveVariable(name));
  for (auto [name, v] :
       std::initializer_list<std::pair<const char*, const ReaVec*>>{{"TauV", &f->TauV},
                                                                    {"WallCoefficient", &f->WallCoefficient},
                                                                    {"ElementSize", &f->ElementSize},
                                                                    {"PrFixed", &f->PrFixed},
                                                                    {"PressureProjectionX", &f->PressureProjectionX},
                                                                    {"TurbulenceWork", &f->TurbulenceWork},
                                                                    {"Dn_", &f->Dn_},
                                                                    {"MomentumRhsX", &f->MomentumRhsX},
                                                                    {"WorkX", &f->WorkX},
                                                                    {"Work1", &f->Work1},
                                                                    {"LumpedMass", &f->LumpedMass},
                                                                    {"InvLumpedMass", &f->InvLumpedMass},
                                                                    {"ProblemValuesA", &f->ProblemValuesA},
                                                                    {"ProblemValuesB", &f->ProblemValuesB}})
    Values(out, name, *v);
  // Only the sizes of the mark sets are printed here. The marked node numbers come from
  // DumpBoundaries, whose lines begin with "marked" and not "mark"; ConditionalV, FixedPs,
  // FixedEN, PsWork and MeshFix appear by size alone.
  for (auto [name, b] :
       std::initializer_list<std::pair<const char*, const BitVec*>>{{"FixedVx", &f->FixedVx},
                                                                    {"FunctionVx", &f->FunctionVx},
                                                                    {"ConditionalV", &f->ConditionalV},
                                                                    {"NormalVelocityNodes", &f->NormalVelocityNodes},
                                                                    {"VelocityLineNodes", &f->VelocityLineNodes},
                                                                    {"DeltNodes", &f->DeltNodes},
                                                                    {"FixedPr", &f->FixedPr},
                                                                    {"FixedTm", &f->FixedTm},
                                                                    {"FixedPs", &f->FixedPs},
                                                                    {"FixedKE", &f->FixedKE},
                                                                    {"FixedTurbulence", &f->FixedTurbulence},
                                                                    {"WallNodes", &f->WallNodes},
                                                                    {"FixedEN", &f->FixedEN},
                                                                    {"PsWork", &f->PsWork},
                                                                    {"CornerNodes", &f->CornerNodes},
                                                                    {"MeshFix", &f->MeshFix}})
    out << "mark " << name << ' ' << b->Bits() << '\n';
  // -1 stands for a matrix that does not exist, which keeps it apart from one that exists with 0
  // stored entries.
  for (auto [name, m] :
       std::initializer_list<std::pair<const char*, const SparseMatrix*>>{{"SystemMatrix", f->SystemMatrix.get()},
                                                                          {"MomentumMatrix", f->MomentumMatrix.get()},
                                                                          {"Dx", f->Dx.get()},
                                                                          {"Dy", f->Dy.get()},
                                                                          {"Dz", f->Dz.get()},
                                                                          {"LaplacianMatrix", f->LaplacianMatrix.get()},
                                                                          {"MassMatrix", f->MassMatrix.get()},
                                                                          {"ConvectiveA", f->ConvectiveA.get()},
                                                                          {"ConvectiveB", f->ConvectiveB.get()}})
    out << "matrix " << name << ' ' << (m ? m->StoredCount() : -1) << '\n';
  // Has to stay last: with velocity and pressure it calls CalcNodalForces, which reuses WorkX and
  // Work1, and the list above prints these as the setup left them.
  DumpBoundaries(out, *f);
}

}  // namespace

// Sets the run state from the options, then reads the top level, reads the domains, opens the
// outputs and dumps; Dump comes after ReadDomains because it prints what the domains hold. Returns
// 1 for a missing name and 0 after a dump.
int main(int argc, char** argv)
{
  const char* name = nullptr;
  RunState& run = ProgramRunState();
  run.spaceDimension = 2;
  // Options are matched without regard to case and unknown ones are passed over. A -name or
  // -verbose at the very end has no value to take and is passed over too, so a lone -name leads to
  // the usage text. Of repeated options the last one wins.
  for (int i = 1; i < argc; ++i) {
    if (strcasecmp(argv[i], "-2D") == 0) {
      run.spaceDimension = 2;
    } else if (strcasecmp(argv[i], "-3D") == 0) {
      run.spaceDimension = 3;
    } else if (strcasecmp(argv[i], "-name") == 0 && i + 1 < argc) {
      name = argv[++i];
    } else if (strcasecmp(argv[i], "-verbose") == 0 && i + 1 < argc) {
      const std::string level = argv[++i];
      // "none" sets 2 and "some" sets 1. Any other word is consumed but leaves the level as it
      // was.
      if (level == "none" || level == "some")
        SetVerbosity(level == "none" ? 2 : 1);
    }
  }
  if (!name) {
    std::cerr << "usage: fluvane_domaincheck [-2D|-3D] [-verbose none|some] -name <data file>\n";
    return 1;
  }
  TimeTable::SetOff(true);
  ErrorInit(name);
  {
    // The inner block destroys the problem first, then the input it was given a pointer to, both
    // before ErrorEnd is called.
    Input input(name);
    Problem problem(&input, name, run);
    problem.ReadData();
    problem.ReadDomains();
    problem.OpenOutputs();
    Dump(std::cout, problem);
  }
  ErrorEnd();
  return 0;
}
