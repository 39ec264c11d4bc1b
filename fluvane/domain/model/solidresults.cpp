// Results of the solid domain alone: solid density, customised results and
// user-defined integrals; reference values of its iteration.
#include <strings.h>

#include <cstdint>
#include <string>

#include "fluvane/domain/model/soliddomain.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/units.h"
#include "ground/base/charplex.h"
#include "ground/base/error.h"
#include "postfile/postinterface.h"

namespace fluvane {

namespace {

// One nodal result over the geometry nodes in the domain: value(local).
template <class Value>
void WriteNodal(const FluidDomain& d, const std::string& name, const char* analysis, int type, Value value)
{
  static const char* const kScalar[] = {"Scalar"};
  static const char* const kVector[] = {"Ux", "Uy", "Uz", "|U|"};
  const RunState& run = d.State;
  // A vector result declares four column names, the last being "|U|", while the vector callback
  // below passes three component values per node.
  const bool vector = type == postfile::kPostVector;
  postfile::PostBeginResult(name.c_str(), analysis, run.outputTime, type, postfile::kPostOnNodes, nullptr, nullptr,
                            vector ? 4 : 1, vector ? kVector : kScalar);
  // A zero in GlobalToLocal means that the node is not in this domain, and it is skipped. The
  // callback gets both numbers: n names the node in the output, s indexes the domain's own arrays.
  for (int n = 1; n <= d.GlobalToLocal->Length(); ++n)
    if (const int s = (*d.GlobalToLocal)[n])
      value(n, s);
  postfile::PostEndResult();
}

FluidFunction* Entry(const FluidFunctionList& list, int k)
{
  // The range test has to come first: && stops there, so IsFree and Get see only slots from 1 to
  // Last(). A free or missing slot gives null.
  return k >= 1 && k <= list.Last() && !list.IsFree(k) ? list.Get(k) : nullptr;
}

// Three names of one stem ending in x, y, z (the ending without regard to
// case, the stem with it): the stem, else empty.
std::string VectorStem(const std::string* names[3])
{
  const std::size_t l = names[0]->size();
  // An empty first name returns here, before l - 1 could wrap around; equal lengths keep that
  // index valid in all three names.
  if (l == 0 || names[1]->size() != l || names[2]->size() != l)
    return "";
  for (int c = 0; c < 3; ++c) {
    const char last = static_cast<char>(std::tolower(static_cast<unsigned char>((*names[c])[l - 1])));
    // "VelX", "Vely", "VelZ" give "Vel", whereas "velX", "VelY", "VelZ" give nothing, since the
    // stems differ in case.
    if (last != "xyz"[c] || names[c]->compare(0, l - 1, *names[0], 0, l - 1) != 0)
      return "";
  }
  // The bare names "x", "y", "z" pass the test but have an empty stem, so the caller writes them
  // as scalars.
  return names[0]->substr(0, l - 1);
}

}  // namespace

void SolidDomain::WriteResults(std::ostream&)
{
  const RunState& run = State;
  const auto flag = [&run](int k) { return run.writeResultsFlags[static_cast<std::size_t>(k)] != 0; };
  if (flag(38)) {
    CharString label;
    run.outputUnits->GiveUnitsLabel(label, magnitude::Density);
    const UnitConversion density = run.outputUnits->GiveConversionTo(*run.internalUnits, magnitude::Density);
    WriteNodal(*this, std::string("Solid Density ") + label.Text(), "KALDOR", postfile::kPostScalar,
               [&](int n, int s) { postfile::PostWriteScalar(n, density.Apply(SDn[static_cast<std::uint32_t>(s)])); });
  }
  // The density above is written at any output time, the customised results and integrals only at
  // times above zero.
  if (run.outputTime <= 0.0)
    return;
  FluidFunction* f[3];
  const std::string empty;
  const std::string* names[3];
  for (int k = 1; k <= 3; ++k) {
    f[k - 1] = Entry(CustomisedResults, k);
    // A missing function gets the empty name, which makes VectorStem return empty. The vector
    // branch therefore never meets a null f.
    names[k - 1] = f[k - 1] ? CustomisedResultNames.Get(k) : &empty;
  }
  const std::string stem = flag(33) && flag(34) && flag(35) ? VectorStem(names) : "";
  if (!stem.empty()) {
    WriteNodal(*this, "Solid " + stem, "FUNDEX", postfile::kPostVector, [&](int n, int s) {
      postfile::PostWriteVector(n, f[0]->EvaluateFluid(s), f[1]->EvaluateFluid(s), f[2]->EvaluateFluid(s));
    });
  } else {
    for (int k = 0; k < 3; ++k)
      if (flag(33 + k) && f[k])
        WriteNodal(*this, "Solid " + *names[k], "FUNDEX", postfile::kPostScalar,
                   [&](int n, int s) { postfile::PostWriteScalar(n, f[k]->EvaluateFluid(s)); });
  }
  for (int k = 1; k <= 3; ++k) {
    FluidFunction* g = Entry(CustomisedIntegrals, k);
    if (!g || (g->IsConstant() && g->IsZero()))
      continue;
    // The integral is a nodal sum: values 2 and 3 with lumped masses 0.5 and 0.25 give 1.75.
    double integral = 0.0;
    for (int i = 1; i <= NodeCount; ++i)
      integral += g->EvaluateFluid(i) * LumpedMass[static_cast<std::uint32_t>(i)];
    Message(Name, " : User defined Integral#", k, " = ", integral);
  }
}

void SolidDomain::WriteInitialData(std::ostream&)
{
  WriteInitialFields("S_");
}

// The solid's velocity and pressure sizes add to the fluid's; its
// temperature size only when larger than the fluid's.
void SolidDomain::CalcReferenceValues()
{
  // The sums go into the shared run state, so a second call without a reset would count the solid
  // twice.
  RunState& run = State;
  const double volume = run.totalSolidVolume;
  if (EquationFlags[equation::Velocity] != 0)
    run.referenceValues[1] += VelocityReference(volume);
  if (EquationFlags[equation::Pressure] != 0)
    run.referenceValues[2] += PressureReference(volume);
  if (EquationFlags[equation::Temperature] == 0)
    return;
  const double t = 0.5 * Tm.MaxAbs() + 1e-14;
  if (t > run.referenceValues[3])
    run.referenceValues[3] += volume * t;
}

}  // namespace fluvane
