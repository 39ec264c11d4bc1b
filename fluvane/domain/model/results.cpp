// Results of the fluid and the total domain in the open result file.
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>

#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/domain/model/totaldomain.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/units.h"
#include "ground/base/charplex.h"
#include "ground/base/error.h"
#include "postfile/postinterface.h"

namespace fluvane {

namespace {

using postfile::kPostMatrix;
using postfile::kPostScalar;
using postfile::kPostVector;

std::uint32_t U(int i)
{
  return static_cast<std::uint32_t>(i);
}

// Falls back on metre, second and kilogram when the run has no internal system. Output and
// Geometry end here when their own pointer is null, so a conversion always has a source and a
// target. The fallback is static because a reference to it is returned.
const Units& Internal(const RunState& run)
{
  static const Units fallback("[m]", "[s]", "[Kg]", "[rad]", "[Gt]");
  const Units* units = run.internalUnits;
  return units ? *units : fallback;
}

// The output or geometry system, the internal one until the driver sets it.
const Units& Output(const RunState& run)
{
  const Units* units = run.outputUnits;
  return units ? *units : Internal(run);
}

// Apart from Output because geometry lengths can be written in another system than the flow
// results. The mesh deformation uses it.
const Units& Geometry(const RunState& run)
{
  const Units* units = run.geometryUnits;
  return units ? *units : Internal(run);
}

// Conversion of magnitude k from the internal units into the target.
UnitConversion ToUnits(const RunState& run, const Units& target, int k)
{
  return target.GiveConversionTo(Internal(run), k);
}

// Opens a result block: the title with the label of magnitude k in the
// label's system appended (none for k < 0), at the current output time.
void BeginResult(const RunState& run, const char* title, int k, const Units& label, const char* analysis, int type,
                 std::initializer_list<const char*> components)
{
  CharString name(title);
  if (k >= 0)
    label.GiveUnitsLabel(name, k);
  const char* const* names = components.size() > 0 ? components.begin() : nullptr;
  postfile::PostBeginResult(name.Text(), analysis, run.outputTime, type, postfile::kPostOnNodes, nullptr, nullptr,
                            static_cast<int>(components.size()), names);
}

// Product of row i of d with v, where i is a node number counted from 1 and the matrix rows count
// from 0. A domain without the matrix gives 0, so its gradient gets a zero component and needs no
// case for the dimension.
double Row(const std::unique_ptr<SystemSparseMatrix>& d, int i, const ReaVec& v)
{
  return d ? d->RowProduct(i - 1, v) : 0.0;
}

// The nodal gradient ((Dx v)_i, (Dy v)_i, (Dz v)_i) / volume_i.
void Gradient(const FluidDomain& d, int i, const ReaVec& v, double g[3])
{
  const double w = d.InvLumpedMass[U(i)];
  g[0] = Row(d.Dx, i, v) * w;
  g[1] = Row(d.Dy, i, v) * w;
  g[2] = Row(d.Dz, i, v) * w;
}

// Every global node of one domain in ascending order, with its local number.
template <class Write>
void ForDomainNodes(const FluidDomain& d, Write write)
{
  const IntVec& map = *d.GlobalToLocal;
  // The map holds 0 for a node outside the domain. The entries 0, 1, 2, 0 give the calls write(2,
  // 1) and write(3, 2).
  for (int n = 1; n <= map.Length(); ++n)
    if (const int i = map[n])
      write(n, i);
}

// Writes v, held in internal units, which needs an entry for each local node of the domain. The
// same k and the same system choose the conversion and the label, so that the numbers agree with
// the unit in the title.
void ScalarResult(const FluidDomain& d, const char* title, const char* analysis, int k, const ReaVec& v)
{
  const UnitConversion c = ToUnits(d.State, Output(d.State), k);
  BeginResult(d.State, title, k, Output(d.State), analysis, kPostScalar, {});
  ForDomainNodes(d, [&](int n, int i) { postfile::PostWriteScalar(n, c.Apply(v[U(i)])); });
  postfile::PostEndResult();
}

// Scalar result computed per local node.
template <class Value>
void ComputedResult(const FluidDomain& d, const char* title, const char* analysis, int k, Value value)
{
  // No conversion here, unlike ScalarResult: value(i) has to return the number in the output
  // system, because the title carries its label.
  BeginResult(d.State, title, k, Output(d.State), analysis, kPostScalar, {});
  ForDomainNodes(d, [&](int n, int i) { postfile::PostWriteScalar(n, value(i)); });
  postfile::PostEndResult();
}

}  // namespace

void FluidDomain::WriteInitialData(std::ostream&)
{
  WriteInitialFields("F_");
}

// Writes the initial fields and node conditions, each block only when its condition finds data for
// it. Result flag 1 switches them all. Node sets and directions have no unit, hence the magnitude
// -1 for BeginResult.
void FluidDomain::WriteInitialFields(const std::string& prefix)
{
  const RunState& run = State;
  if (!run.writeResultsFlags[1])
    return;
  const auto title = [&prefix](const char* name) { return prefix + name; };
  constexpr const char* kInitial = "INITIAL DATA";
  if (Ds.Length() > 0)
    ScalarResult(*this, title("Distance ").c_str(), kInitial, magnitude::Length, Ds);
  if (!VelocityLineNodes.IsEmpty()) {
    BeginResult(State, title("FIX_LINE_VEL").c_str(), -1, Output(State), kInitial, kPostScalar, {});
    ForDomainNodes(*this, [&](int n, int i) { postfile::PostWriteScalar(n, VelocityLineNodes.Test(i) ? 1.0 : 0.0); });
    postfile::PostEndResult();
  }
  // A direction per node from a plex keyed by local number.
  const auto directions = [&](const std::string& name, std::initializer_list<const char*> components,
                              const OwningPlex<ReaVec>& plex) {
    BeginResult(State, name.c_str(), -1, Output(State), kInitial, kPostVector, components);
    ForDomainNodes(*this, [&](int n, int i) {
      if (plex.IsFree(i))
        return;
      // Absent entries of a direction are written as 0, so (0.6, 0.8) becomes (0.6, 0.8, 0).
      const ReaVec& v = *plex.Get(i);
      postfile::PostWriteVector(n, v[1], v.Length() > 1 ? v[2] : 0.0, v.Length() > 2 ? v[3] : 0.0);
    });
    postfile::PostEndResult();
  };
  if (!VelocityLineNodes.IsEmpty())
    directions(title("LINE_VELOCITY"), {"Lx", "Ly", "Lz", "|L|"}, FixedVelocityLine);
  if (!CornerNodes.IsEmpty() || !DeltNodes.IsEmpty()) {
    BeginResult(State, title("REMOVE_CONDITION").c_str(), -1, Output(State), kInitial, kPostScalar, {});
    ForDomainNodes(*this, [&](int n, int i) {
      // A node in one of the two sets gets 1 and a node in both gets 2. A sum of 0 fails the
      // condition and leaves the node out.
      if (const int sum = DeltNodes.Test(i) + CornerNodes.Test(i))
        postfile::PostWriteScalar(n, sum);
    });
    postfile::PostEndResult();
  }
  if (NormalToSurface.Count() > 0)
    directions(title("NORMAL_VECTOR"), {"Nx", "Ny", "Nz", "|N|"}, NormalToSurface);
  if (FixedGradientVariables.Count() > 0)
    directions(title("NULL_GRADIENT_VECTOR"), {"Sx", "Sy", "Sz", "|S|"}, FixedGradientVariables);
}

// Writes the results that are not merged with those of a solid, each under its own flag. WorkX,
// WorkY and Work1 are scratch vectors that later blocks overwrite, so a block has to fill its
// vector and write it before the next block that uses the same one. Their former contents are
// lost.
void FluidDomain::WriteResults(std::ostream&)
{
  const RunState& run = State;
  const auto flag = [&run](int k) { return run.writeResultsFlags[U(k)] != 0; };
  constexpr const char* kTurvex = "TURVEX";
  if (flag(10) && Bt.Length() > 0)
    ScalarResult(*this, "Wave Elevation ", "HULMAR", magnitude::Length, Bt);
  if (flag(11) && Bt.Length() > 0) {
    const UnitConversion c = ToUnits(State, Output(State), magnitude::Length);
    BeginResult(State, "Wave Elevation Vector ", magnitude::Length, Output(State), "HULMAR", kPostVector,
                {"Bx", "By", "Bz", "|B|"});
    ForDomainNodes(*this, [&](int n, int i) {
      if (!PsWork.Test(i))
        return;
      const double b = c.Apply(Bt[U(i)]);
      // The elevation points along y in two dimensions and along z otherwise: 0.2 is written as
      // (0, 0.2, 0) or (0, 0, 0.2).
      if (run.spaceDimension == 2)
        postfile::PostWriteVector(n, 0.0, b, 0.0);
      else
        postfile::PostWriteVector(n, 0.0, 0.0, b);
    });
    postfile::PostEndResult();
  }
  if (flag(16) && Cm.Length() > 0)
    ScalarResult(*this, "Compressibility ", kTurvex, magnitude::Compressibility, Cm);
  if (flag(17)) {
    // The divergence takes one derivative from each of three fields, whereas Gradient derives one
    // field in three directions. WorkY stays in internal units until ScalarResult converts it.
    for (std::uint32_t i = 1; i <= U(NodeCount); ++i)
      WorkY[i] =
          (Row(Dx, static_cast<int>(i), Vx) + Row(Dy, static_cast<int>(i), Vy) + Row(Dz, static_cast<int>(i), Vz)) *
          InvLumpedMass[i];
    ScalarResult(*this, "Divergence ", kTurvex, magnitude::Divergency, WorkY);
  }
  if (flag(18))
    ScalarResult(*this, "Tau Parameter ", kTurvex, magnitude::Time, Tau);
  if (flag(19) && Ds.Length() > 0)
    ScalarResult(*this, "Distance ", kTurvex, magnitude::Length, Ds);
  // Converted first factor times the second in internal units.
  const auto product = [&](const char* title, int k, const ReaVec& a, const ReaVec& b) {
    // The conversion belongs to the magnitude of the whole product, so it is applied to one
    // factor; on both it would count twice. With a factor of 10, a = 2 and b = 3 the result is 20
    // * 3 = 60. This needs a conversion without an offset.
    const UnitConversion c = ToUnits(State, Output(State), k);
    ComputedResult(*this, title, kTurvex, k, [&](int i) { return c.Apply(a[U(i)]) * b[U(i)]; });
  };
  if (flag(20) && Vt.Length() > 0)
    product("Eddy Viscosity ", magnitude::Viscosity, Vt, Dn);
  if (flag(21) && KE.Length() > 0)
    ScalarResult(*this, "Eddy Energy ", kTurvex, magnitude::Energy_per_Mass, KE);
  if (flag(22) && EP.Length() > 0)
    ScalarResult(*this, "Epsilon ", kTurvex, magnitude::Eddy_Epsilon, EP);
  if (flag(23) && OM.Length() > 0)
    ScalarResult(*this, "Omega ", kTurvex, magnitude::Eddy_Omega, OM);
  if (flag(24) && KT.Length() > 0 && KE.Length() > 0) {
    const UnitConversion c = ToUnits(State, Output(State), magnitude::Time);
    ComputedResult(*this, "Ktau ", kTurvex, magnitude::Time, [&](int i) { return c.Apply(KT[U(i)]) / KE[U(i)]; });
  }
  if (flag(26) && WallCoefficient.Length() > 0) {
    // WorkX has to be filled first, since WorkY takes its product with the coefficient; product
    // then multiplies by Dn and converts. The divergence held in WorkY has been written by now.
    CalcWallSpeed(WorkX);
    WorkY.SetProduct(WallCoefficient, WorkX);
    product("Wall Traction ", magnitude::Pressure, Dn, WorkY);
  }
  if (flag(27)) {
    // A stored vorticity is preferred, and Work1 is computed only without one. The unit is that of
    // the divergence, as both are velocity derivatives.
    if (Wc.Length() == 0)
      CalcVorticity(Work1);
    ScalarResult(*this, "Vorticity ", kTurvex, magnitude::Divergency, Wc.Length() > 0 ? Wc : Work1);
  }
  if (flag(25) && NormalToSurface.Count() > 0) {
    // Work1 now holds a modulus and no longer a vorticity computed above, so this block has to
    // stay behind that of flag 27.
    Work1.SetModule(Vx, Vy, Vz);
    const UnitConversion c = ToUnits(State, Output(State), magnitude::Divergency);
    BeginResult(State, "d|U|/dn ", magnitude::Divergency, Output(State), kTurvex, kPostScalar, {});
    ForDomainNodes(*this, [&](int n, int i) {
      if (NormalToSurface.IsFree(i))
        return;
      const ReaVec& normal = *NormalToSurface.Get(i);
      double g[3];
      Gradient(*this, i, Work1, g);
      double s = 0.0;
      // Projects the gradient on the normal over the entries the normal has, at most three; normal
      // counts from 1 and g from 0. With g = (4, 3, 0) and the normal (0.6, 0.8) the sum is 2.4 +
      // 2.4 = 4.8.
      for (std::uint32_t c3 = 1; c3 <= normal.Length() && c3 <= 3; ++c3)
        s += g[c3 - 1] * normal[c3];
      postfile::PostWriteScalar(n, c.Apply(s));
    });
    postfile::PostEndResult();
  }
  WriteCustomisedResults();
}

// Writes up to three user functions, as one vector when their names allow it and as scalars
// otherwise, then reports up to three integrals. The values go out as the functions give them,
// without conversion or unit label. Nothing is written at an output time of zero or below.
void FluidDomain::WriteCustomisedResults()
{
  const RunState& run = State;
  if (run.outputTime <= 0.0)
    return;
  const auto name = [this](int k) {
    return CustomisedResultNames.IsFree(k) ? std::string() : *CustomisedResultNames.Get(k);
  };
  const auto function = [this](int k) { return CustomisedResults.IsFree(k) ? nullptr : CustomisedResults.Get(k); };
  const auto values = [&](int k) {
    FluidFunction* f = function(k);
    return [f](int i) { return f->EvaluateFluid(i); };
  };
  bool vector = false;
  // The three results form a vector when all three flags are set and the names differ in the last
  // letter alone, X, Y and Z in this order. FlowX, FlowY and FlowZ give one block titled Fluid
  // Flow; in the order FlowX, FlowZ, FlowY they stay separate.
  if (run.writeResultsFlags[30] && run.writeResultsFlags[31] && run.writeResultsFlags[32]) {
    const std::string a = name(1), b = name(2), c = name(3);
    const std::size_t l = a.size();
    // Equal length is part of the test, so that the names can be compared over their first l - 1
    // characters. A lower-case x passes for X.
    const auto endsIn = [l](const std::string& s, char upper) {
      return s.size() == l && (s[l - 1] == upper || s[l - 1] == upper + ('a' - 'A'));
    };
    // The test for an empty name has to come first, because endsIn reads the character at l - 1.
    vector = !a.empty() && endsIn(a, 'X') && endsIn(b, 'Y') && endsIn(c, 'Z') &&
             b.compare(0, l - 1, a, 0, l - 1) == 0 && c.compare(0, l - 1, a, 0, l - 1) == 0;
    if (vector) {
      const std::string title = "Fluid " + a.substr(0, l - 1);
      BeginResult(State, title.c_str(), -1, Output(State), "FUNDEX", kPostVector, {"Ux", "Uy", "Uz", "|U|"});
      ForDomainNodes(*this,
                     [&](int n, int i) { postfile::PostWriteVector(n, values(1)(i), values(2)(i), values(3)(i)); });
      postfile::PostEndResult();
    }
  }
  // Flags 30, 31 and 32 belong to the slots 1, 2 and 3. After a vector block the loop does not
  // start, so no component is written twice.
  for (int k = 1; k <= 3 && !vector; ++k)
    if (run.writeResultsFlags[U(29 + k)] && function(k)) {
      const std::string title = "Fluid " + name(k);
      ComputedResult(*this, title.c_str(), "FUNDEX", -1, values(k));
    }
  for (int k = 1; k <= 3; ++k) {
    FluidFunction* f = CustomisedIntegrals.IsFree(k) ? nullptr : CustomisedIntegrals.Get(k);
    if (!f || (f->IsConstant() && f->EvaluateConstant() == 0.0))
      continue;
    // Sums nodal values times nodal volumes, whatever the result flags. A function of 2 at three
    // nodes with volumes 0.5, 1 and 0.5 gives 1 + 2 + 1 = 4.
    double integral = 0.0;
    for (int i = 1; i <= NodeCount; ++i)
      integral += f->EvaluateFluid(i) * LumpedMass[U(i)];
    Message(Name, " : User defined Integral#", k, " = ", integral);
  }
}

// Merges the results of fluid and solid into one block each over the geometry nodes. For each
// result a pointer per domain tells whether it takes part, and null leaves it out. The value
// functions read internal units, which vectorResult and scalarResult convert; the phi and species
// values go out unconverted.
void TotalDomain::WriteResults(std::ostream&)
{
  const RunState& run = State;
  const auto flag = [&run](int k) { return run.writeResultsFlags[U(k)] != 0; };
  const auto solves = [](const FluidDomain* d, equation::Flag k) { return d && d->EquationFlags[k] != 0; };
  FluidDomain* fluid = Fluid;
  FluidDomain* solid = Solid;
  // Over the geometry nodes: the fluid value where the fluid source gives
  // one, else the solid value.
  const auto overNodes = [&](FluidDomain* f, FluidDomain* s, auto write) {
    for (int n = 1; n <= NodeCount; ++n) {
      // A null domain counts as holding no node. A node of both domains gets one value: with i = 3
      // and j = 5 the fluid's node 3 is written.
      const int i = f ? (*f->GlobalToLocal)[n] : 0;
      const int j = s ? (*s->GlobalToLocal)[n] : 0;
      if (i)
        write(*f, n, i);
      else if (j)
        write(*s, n, j);
    }
  };
  // The value function fills v in internal units, and the given units choose both conversion and
  // label, so a result can use the geometry system instead of the output one.
  const auto vectorResult = [&](const char* title, int k, const Units& units, const char* analysis,
                                std::initializer_list<const char*> components, FluidDomain* f, FluidDomain* s,
                                auto value) {
    const UnitConversion c = ToUnits(State, units, k);
    BeginResult(State, title, k, units, analysis, kPostVector, components);
    overNodes(f, s, [&](FluidDomain& d, int n, int i) {
      double v[3];
      value(d, i, v);
      postfile::PostWriteVector(n, c.Apply(v[0]), c.Apply(v[1]), c.Apply(v[2]));
    });
    postfile::PostEndResult();
  };
  const auto scalarResult = [&](const char* title, int k, const char* analysis, FluidDomain* f, FluidDomain* s,
                                auto value) {
    const UnitConversion c = ToUnits(State, Output(State), k);
    BeginResult(State, title, k, Output(State), analysis, kPostScalar, {});
    overNodes(f, s, [&](FluidDomain& d, int n, int i) { postfile::PostWriteScalar(n, c.Apply(value(d, i))); });
    postfile::PostEndResult();
  };
  const auto velocity = [](FluidDomain& d, int i, double v[3]) {
    v[0] = d.Vx[U(i)], v[1] = d.Vy[U(i)], v[2] = d.Vz[U(i)];
  };
  constexpr const char* kTurvex = "TURVEX";
  // The solid takes part only when it solves for velocity, the fluid whenever it exists.
  FluidDomain* solidVelocity = solves(solid, equation::Velocity) ? solid : nullptr;
  if (fluid || solidVelocity) {
    if (flag(2))
      vectorResult("Velocity ", magnitude::Velocity, Output(State), kTurvex, {"Vx", "Vy", "Vz", "|V|"}, fluid,
                   solidVelocity, velocity);
    if (flag(3))
      WriteStressResult(fluid && fluid->Vs.Length() > 0 ? fluid : nullptr,
                        solidVelocity && solidVelocity->Vs.Length() > 0 ? solidVelocity : nullptr);
  }
  FluidDomain* solidDensity = solid && solid->Dn.Length() > 0 ? solid : nullptr;
  if (flag(14) && (fluid || solidDensity))
    scalarResult("Density ", magnitude::Density, kTurvex, fluid, solidDensity,
                 [](FluidDomain& d, int i) { return d.Dn[U(i)]; });
  if (flag(15) && (fluid || solid))
    scalarResult("Viscosity ", magnitude::Viscosity, kTurvex, fluid && fluid->Vs.Length() > 0 ? fluid : nullptr,
                 solid && solid->Vs.Length() > 0 ? solid : nullptr, [](FluidDomain& d, int i) { return d.Vs[U(i)]; });
  FluidDomain* fluidPressure = solves(fluid, equation::Pressure) ? fluid : nullptr;
  FluidDomain* solidPressure = solves(solid, equation::Pressure) ? solid : nullptr;
  if (PressureFlag && (fluidPressure || solidPressure)) {
    // Physical pressure into Work1: mode 2 for the pressure and its
    // gradient, mode 0 (with the hydrostatic part) for the total pressure.
    const auto physical = [&](int mode) {
      for (FluidDomain* d : {fluidPressure, solidPressure})
        if (d) {
          // Set from Pr again in each call, so that mode 0 does not start from the outcome of mode
          // 2.
          d->Work1 = d->Pr;
          CalcNodalPressures(d->Nodes, d->Work1, d->Dn, d->KE, d->DomainNumber, mode, State);
        }
    };
    const auto work = [](FluidDomain& d, int i) { return d.Work1[U(i)]; };
    physical(2);
    if (flag(4))
      scalarResult("Pressure ", magnitude::Pressure, kTurvex, fluidPressure, solidPressure, work);
    if (flag(6))
      vectorResult("Pressure Gradient ", magnitude::ForcePerVolume, Output(State), kTurvex,
                   {"DPx", "DPy", "DPz", "|DP|"}, fluidPressure, solidPressure,
                   [](FluidDomain& d, int i, double v[3]) { Gradient(d, i, d.Work1, v); });
    // The total pressure comes last, since physical(0) overwrites the Work1 that the pressure and
    // its gradient read.
    if (flag(5)) {
      physical(0);
      scalarResult("TotalPressure ", magnitude::Pressure, kTurvex, fluidPressure, solidPressure, work);
    }
  }
  FluidDomain* fluidTemperature = solves(fluid, equation::Temperature) ? fluid : nullptr;
  FluidDomain* solidTemperature = solves(solid, equation::Temperature) ? solid : nullptr;
  if (TemperatureFlag && (fluidTemperature || solidTemperature)) {
    if (flag(7))
      scalarResult("Temperature ", magnitude::Temperature, "KALDOR", fluidTemperature, solidTemperature,
                   [](FluidDomain& d, int i) { return d.Tm[U(i)]; });
    if (flag(8)) {
      // The solid's derivative matrices are built on demand. Without them Row would return 0 and
      // the solid's gradient would come out as zero. The cast relies on Solid being a SolidDomain.
      if (solidTemperature && !solidTemperature->Dx)
        static_cast<SolidDomain*>(solidTemperature)->AssembleNDNMatrixes();
      vectorResult("Temperature Gradient ", magnitude::TemperatureGradient, Output(State), "KALDOR",
                   {"Qx", "Qy", "Qz", "|Q|"}, fluidTemperature, solidTemperature,
                   [](FluidDomain& d, int i, double v[3]) { Gradient(d, i, d.Tm, v); });
    }
  }
  // Gives the domain back when its mesh moves for either reason, else null, ready to be passed on
  // as a participating domain.
  const auto moves = [&](FluidDomain* d) {
    return solves(d, equation::MeshDeformation) || solves(d, equation::ShapeOptimisation) ? d : nullptr;
  };
  if ((MeshDeformationFlag || ShapeOptimisationFlag) && (moves(fluid) || moves(solid))) {
    if (flag(36))
      vectorResult("Mesh Deformation ", magnitude::Length, Geometry(State), ShapeOptimisationFlag ? "SHAPRO" : "MOVANT",
                   {"Mx", "My", "Mz", "|M|"}, moves(fluid), moves(solid), [](FluidDomain& d, int i, double v[3]) {
                     v[0] = d.Mx_[U(i)], v[1] = d.My_[U(i)], v[2] = d.Mz_[U(i)];
                   });
    FluidDomain* fluidEuler = moves(fluid);
    // The difference below needs a velocity as well as a moving mesh, so a solid that only deforms
    // is left out.
    FluidDomain* solidEuler = solves(solid, equation::Velocity) ? moves(solid) : nullptr;
    if (flag(37) && (fluidEuler || solidEuler)) {
      const double dt = run.timeIncrement;
      vectorResult("Euler Velocity ", magnitude::Velocity, Output(State), "MOVANT", {"Vx", "Vy", "Vz", "|V|"},
                   fluidEuler, solidEuler, [dt](FluidDomain& d, int i, double v[3]) {
                     // With Vx = 2, Mx = 0.1 and dt = 0.5 the component is 2 - 0.2 = 1.8, formed
                     // in internal units and converted afterwards.
                     v[0] = d.Vx[U(i)] - d.Mx[U(i)] / dt;
                     v[1] = d.Vy[U(i)] - d.My[U(i)] / dt;
                     v[2] = d.Vz[U(i)] - d.Mz[U(i)] / dt;
                   });
    }
  }
  // Phi (result 29) and species (28) problems: every index either domain
  // holds, the fluid problem's values at fluid nodes, the solid's elsewhere.
  for (const int species : {0, 1}) {
    if (!(species ? SpeciesFlag : PhiFlag) || !flag(species ? 28 : 29))
      continue;
    const equation::Flag code = species ? equation::Species : equation::PhiProblems;
    // Null when the domain is absent, does not solve this kind of equation or has no problem at
    // index k.
    const auto problem = [&](FluidDomain* d, int k) -> PhiProblem* {
      if (!solves(d, code))
        return nullptr;
      if (species)
        return d->SpeciesProblems.IsFree(k) ? nullptr : d->SpeciesProblems.Get(k);
      return d->PhiProblems.IsFree(k) ? nullptr : d->PhiProblems.Get(k);
    };
    const auto last = [&](FluidDomain* d) {
      return !solves(d, code) ? 0 : species ? d->SpeciesProblems.Last() : d->PhiProblems.Last();
    };
    // The domains may hold different indices. With last indices 2 and 4 the loop runs to 4, where
    // 3 can exist in the solid alone; an index free in both writes no block.
    for (int k = 1; k <= std::max(last(fluid), last(solid)); ++k) {
      PhiProblem* f = problem(fluid, k);
      PhiProblem* s = problem(solid, k);
      if (!f && !s)
        continue;
      const std::string title = (f ? f : s)->GiveName() + (species ? " (C)" : " (U)");
      BeginResult(State, title.c_str(), -1, Output(State), species ? "SPECIX" : "FUNDEX", kPostScalar, {});
      for (int n = 1; n <= NodeCount; ++n) {
        // The values belong to the problems and not to the domains, so overNodes does not serve
        // here. A non-null f or s implies its domain, because problem returns null without one.
        const int i = f ? (*fluid->GlobalToLocal)[n] : 0;
        const int j = s ? (*solid->GlobalToLocal)[n] : 0;
        if (i)
          postfile::PostWriteScalar(n, f->GiveValues()[U(i)]);
        else if (j)
          postfile::PostWriteScalar(n, s->GiveValues()[U(j)]);
      }
      postfile::PostEndResult();
    }
  }
}

// Writes the symmetric tensor formed by the velocity gradient plus its transpose, times the
// coefficient Vs. A null argument leaves that domain out, and the fluid is taken at nodes of both.
void TotalDomain::WriteStressResult(FluidDomain* fluid, FluidDomain* solid)
{
  const UnitConversion c = ToUnits(State, Output(State), magnitude::Tension);
  BeginResult(State, "Fluid Stress ", magnitude::Pressure, Output(State), "TURVEX", kPostMatrix,
              {"Txx", "Tyy", "Tzz", "Txy", "Tyz", "Txz"});
  for (int n = 1; n <= NodeCount; ++n) {
    const int f = fluid ? (*fluid->GlobalToLocal)[n] : 0;
    const int s = solid ? (*solid->GlobalToLocal)[n] : 0;
    FluidDomain* d = f ? fluid : s ? solid : nullptr;
    if (!d)
      continue;
    const int i = f ? f : s;
    // The gradients carry the inverse volume of the stress factor.
    const double v = c.Apply(d->Vs[U(i)]);
    double gx[3], gy[3], gz[3];  // gradients of Vx, Vy, Vz
    Gradient(*d, i, d->Vx, gx);
    Gradient(*d, i, d->Vy, gy);
    Gradient(*d, i, d->Vz, gz);
    // The order is that of the component names. gx[1] is the y derivative of Vx and gy[0] the x
    // derivative of Vy: with v = 2, gx[1] = 3 and the rest 0, Txy is 6 and the diagonal 0. The
    // conversion is already in v.
    postfile::PostWrite6Components(n, 2 * v * gx[0], 2 * v * gy[1], 2 * v * gz[2], v * (gy[0] + gx[1]),
                                   v * (gz[1] + gy[2]), v * (gz[0] + gx[2]));
  }
  postfile::PostEndResult();
}

}  // namespace fluvane
