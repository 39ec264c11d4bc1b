/*
 * Reads the problem data of a fluid domain: which equations are solved, the numerical controls,
 * turbulence limits, coupling, initial and conditional functions, and the two linear solvers.
 * ReadProblemData runs the steps in a fixed order. The first four look up words on the reader's
 * current line; the last walks through the lines after it and steps back when an optional card is
 * not there. The equation flags steer the later steps, and several settings go to the RunState
 * instead of the domain.
 */
#include <algorithm>
#include <iterator>
#include <memory>
#include <string>

#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/input.h"
#include "fluvane/input/keywords.h"
#include "fluvane/input/number.h"
#include "fluvane/input/solvercard.h"
#include "fluvane/input/units.h"
#include "ground/base/error.h"

namespace fluvane {

namespace {

// A row naming one flag has its second entry filled with zero by aggregate initialisation. Flag 0
// therefore cannot be used in these tables.
struct FlagWord {
  const char* word;
  equation::Flag flags[2];  // a zero entry ends the list
};

// Independent equations, each its own flag.
constexpr FlagWord kEquations[] = {{"Solve_Compressibility", {equation::Compressibility}},
                                   {"Solve_Temperature", {equation::Temperature}},
                                   {"Solve_Concentration", {equation::Species}},
                                   {"Solve_PhiProblems", {equation::PhiProblems}},
                                   {"Solve_Mesh_Deformation", {equation::MeshDeformation}},
                                   {"Solve_Shape_Optimisation", {equation::ShapeOptimisation}},
                                   {"Solve_Energy", {equation::Energy}},
                                   {"Solve_Pseudoconcentration", {equation::Pseudoconcentration}},
                                   {"Solve_Transpiration", {equation::Transpiration}},
                                   {"Solve_Brickor", {equation::BrickorCoupling}},
                                   {"Solve_Korvi", {equation::KorviExchange}}};

// Turbulence models, first match wins; each also sets flag 5.
constexpr FlagWord kTurbulenceModels[] = {
    {"Solve_Kinetic_Energy", {equation::KineticEnergy}},
    {"Solve_Kinetic_Energy_2L", {equation::KineticEnergy, equation::KineticEnergy2L}},
    {"Solve_Smagorinsky", {equation::Smagorinsky}},
    {"Solve_Mixing_Length", {equation::MixingLength}},
    {"Solve_K_Omega", {equation::KOmega}},
    {"Solve_K_Omega_SST", {equation::KOmegaSST}},
    {"Solve_K_KT", {equation::KKt}},
    {"Solve_Spalart_Allmaras", {equation::SpalartAllmaras}},
    {"Solve_Baldwin_Lomax", {equation::BaldwinLomax}},
    {"Solve_K_Epsilon", {equation::KEpsilon}},
    {"Solve_K_Epsilon_2L", {equation::KEpsilon2L}},
    {"Solve_K_Epsilon_LS", {equation::KEpsilon, equation::KEpsilonLS}},
    {"Solve_K_Epsilon_LB", {equation::KEpsilon, equation::KEpsilonLB}}};

// A word's value as the first of a table of words; -1 for any other word.
int WordIndex(const std::string& word, std::initializer_list<const char*> words)
{
  // The position is the result, and callers add it to an enumerator or index an array with it, so
  // the order of the words in a call carries meaning.
  int i = 0;
  for (const char* w : words) {
    if (SameWord(word, w))
      return i;
    ++i;
  }
  return -1;
}

}  // namespace

// The flags come first because the later readers test them: the controls look at turbulence,
// transpiration and pseudoconcentration, the coupling at Brickor. The function blocks come last
// because they move the reader off the line that the other four search.
void FluidDomain::ReadProblemData(Input& input)
{
  ReadEquationFlags(input);
  ReadControls(input);
  ReadTurbulenceLimits(input);
  ReadCoupling(input);
  ReadFunctionBlocks(input);
}

void FluidDomain::ReadEquationFlags(Input& input)
{
  // Cleared first, since the code below sets flags but does not reset them; a second reading would
  // otherwise add to the first.
  EquationFlags = 0;
  SplitPressure = 0;
  const RunState& run = State;
  // Just a message: one iteration per step is announced as fractional step, but the flags stay
  // those of the scheme word.
  const auto scheme = [&](const char* solver) {
    if (run.maxIterations == 1)
      Message(solver, ": Using Implicit Fractional Step solver (Max_Iterations == 1)");
    else
      Message(solver, ": Using Implicit Monolithic Scheme solver (Max_Iterations == ", run.maxIterations, ")");
  };
  // Every scheme word is taken from the line; the first wins.
  const bool navierStokes = input.HasWord("Solve_NavierStokes");
  const bool fractional = input.HasWord("Solve_NStoFractionalStep");
  const bool stokes = input.HasWord("Solve_Stokes");
  // A scheme switches on velocity and pressure together with its own flag. With no scheme word the
  // three stay off, and the domain may still solve the equations below, such as temperature.
  if (navierStokes) {
    EquationFlags[equation::NavierStokes] = EquationFlags[equation::Velocity] = EquationFlags[equation::Pressure] = 1;
    scheme("Fluid");
  } else if (fractional) {
    EquationFlags[equation::FractionalStep] = EquationFlags[equation::Velocity] = EquationFlags[equation::Pressure] = 1;
    SplitPressure = input.HasWord("SplitPressure") ? 1 : 0;
    Message("Using Implicit Fractional Step solver");
  } else if (stokes) {
    EquationFlags[equation::Stokes] = EquationFlags[equation::Velocity] = EquationFlags[equation::Pressure] = 1;
    scheme("Solid");
  }
  // Unlike the schemes and turbulence models, these do not exclude one another: each word found
  // sets its flag.
  for (const FlagWord& e : kEquations)
    if (input.HasWord(e.word))
      EquationFlags[e.flags[0]] = 1;
  if (EquationFlags[equation::MeshDeformation]) {
    // Without a type word the deformation type is unknown, as for an unknown word.
    const int index = input.HasWord("MeshDeformationType")
                          ? WordIndex(input.GiveWord("MeshDeformationType"), {"ByFunctions", "ByAllData", "ByBodies"})
                          : -1;
    // Relies on the enumerators from ByFunctions on being consecutive and in the order of the
    // words above; "ByBodies" has index 2 and gives ByFunctions + 2.
    MeshDeformationType = index < 0 ? meshdeformation::Unknown : meshdeformation::ByFunctions + index;
  }
  RunState& state = State;
  // About a tenth of the steps, rounded down, plus one so that the interval cannot be zero: 25
  // steps give 1 + 2 = 3, 5 steps give 1.
  if (EquationFlags[equation::ShapeOptimisation])
    state.shapeOptimisationInterval = 1 + static_cast<int>(0.1 * state.numberOfSteps);
  // Every model word is taken from the line; the first in table order wins.
  const FlagWord* chosen = nullptr;
  // HasWord has to stand before the test of chosen. The other way round, short-circuit evaluation
  // would skip the lookup after the first match and leave later model words on the line.
  for (const FlagWord& model : kTurbulenceModels)
    if (input.HasWord(model.word) && !chosen)
      chosen = &model;
  if (chosen) {
    EquationFlags[equation::Turbulence] = 1;
    // The zero entry of a one-flag row is skipped, else it would set flag 0.
    for (int f : chosen->flags)
      if (f)
        EquationFlags[f] = 1;
  }
}

void FluidDomain::ReadControls(Input& input)
{
  IntegrationScheme = GiveTimeScheme(input.GiveWord("Integration_Scheme"));
  // Pairing each prefix with the address of its member lets one loop read all six settings in the
  // same way.
  for (auto [prefix, order] : {std::pair{"NS_AdvecStab", &NSAdvecStab}, std::pair{"NS_PressStab", &NSPressStab},
                               std::pair{"TB_AdvecStab", &TBAdvecStab}, std::pair{"TM_AdvecStab", &TMAdvecStab},
                               std::pair{"PS_AdvecStab", &PSAdvecStab}, std::pair{"EN_AdvecStab", &ENAdvecStab}}) {
    const std::string p = prefix;
    *order = 1;
    // The tests run one after another, so a later word overrides an earlier one:
    // "TM_AdvecStab_2nd_Order TM_AdvecStab_Auto" ends at 2, whatever the order on the line. With
    // no word the value stays 1.
    if (input.HasWord(p + "_2nd_Order"))
      *order = 0;
    if (input.HasWord(p + "_4th_Order"))
      *order = 1;
    if (input.HasWord(p + "_Auto"))
      *order = 2;
  }
  const auto level = [&](const char* word, int fallback) {
    return input.HasWord(word) ? input.GiveInt(word) : fallback;
  };
  VelocitySmoothing = level("Velocity_Smoothing", 0);
  // The fallback here is 1, not 0, so a turbulent problem that does not name a level also gets the
  // warning below. The level is kept as it is.
  TurbulenceSmoothing = level("Turbulence_Smoothing", 1);
  TemperatureSmoothing = level("Temperature_Smoothing", 0);
  EnergySmoothing = level("Energy_Smoothing", 0);
  if (EquationFlags[equation::Turbulence] && TurbulenceSmoothing < 2)
    Warning(3, "PROBLEM->Turbulence_Control >= 2 is recommended");
  RunState& run = State;
  // Entry 0 is left out of the search. Capping by the smallest norm keeps both norms below at
  // least as strict as the convergence norms held at this point: with a smallest norm of 1e-6, a
  // SteadyNorm of 1e-4 becomes 1e-6.
  const double smallestNorm = *std::min_element(run.convergenceNorms.begin() + 1, run.convergenceNorms.end());
  SteadyNorm = std::min(input.GiveRealMin("SteadyNorm", -1, 0.0), smallestNorm);
  AdvectionNorm = std::min(input.GiveRealMin("AdvectionNorm", -1, 0.0), smallestNorm);
  ProblemValuesA.Resize(9);
  ProblemValuesA = 0.0;
  ProblemValuesB.Resize(9);
  ProblemValuesB = 0.0;
  static constexpr double kControls[] = {0.01, 0.1, 0.5};
  const int control = input.HasWord("Control_Increment")
                          ? WordIndex(input.GiveWord("Control_Increment"), {"High", "Medium", "Low"})
                          : -1;
  // A stronger control means a smaller number: "High" gives 0.01, "Low" 0.5. A missing or unknown
  // word gives -1, which stands for no control and is assigned exactly, so the comparison below is
  // reliable.
  ControlIncrement = control < 0 ? -1.0 : kControls[control];
  if (ControlIncrement != -1.0)
    Message("Variable increment control will be applied");
  if (EquationFlags[equation::Transpiration] && run.useTotalPressure) {
    Warning(0,
            "Transpiration problem only works with Use_Total_Pressure \"Off\".\n\t Taking Use_Total_Pressure "
            "\"Off\".");
    run.useTotalPressure = 0;
  }
  // This problem forces total pressure on, and an origin given by the user is dropped. Both the
  // vector and its flag are reset, so that the origin counts as not given.
  if (EquationFlags[equation::Pseudoconcentration]) {
    run.useTotalPressure = 1;
    if (run.pressureOrigin.Length() > 0) {
      Warning(0, "Cannot fix Pressure_Origin in Pseudoconcentration problem");
      run.pressureOrigin.Resize(0);
      run.pressureOriginGiven = 0;
    }
  }
}

void FluidDomain::ReadTurbulenceLimits(Input& input)
{
  RunState& run = State;
  // The position of a word is the index of its entry in productionLimits, so the list must keep
  // this order.
  static constexpr const char* kLimits[] = {"EddyKEnergy_Production_Limit", "Epsilon_Production_Limit",
                                            "Epsilon_Reaction_Limit",       "Omega_Production_Limit",
                                            "Omega_Reaction_Limit",         "EddyViscoT_Production_Limit",
                                            "EddyViscoT_Reaction_Limit"};
  // Each limit named on the line; the others keep their defaults.
  for (std::size_t i = 0; i < std::size(kLimits); ++i)
    if (input.HasWord(kLimits[i]))
      run.productionLimits[i] = input.GiveRealMin(kLimits[i], -1, 1e-14);
  // Both lists follow the factor order used by SetTurbulenceLimits: eddy viscosity, k, epsilon,
  // omega, k-tau.
  static constexpr const char* kMinimum[] = {"TVscMinimum", "KenrMinimum", "EpslMinimum", "OmegMinimum", "KtauMinimum"};
  static constexpr const char* kMaximum[] = {"TVscMaximum", "KenrMaximum", "EpslMaximum", "OmegMaximum", "KtauMaximum"};
  for (std::size_t i = 0; i < 5; ++i) {
    run.minimumFactors[i] = input.GiveRealMin(kMinimum[i], -1, 1e-14);
    // The word is looked up first because a missing maximum takes kDefaultMaximumFactor, not the
    // 1.0 passed for a given one.
    run.maximumFactors[i] =
        input.HasWord(kMaximum[i]) ? input.GiveRealMin(kMaximum[i], -1, 1.0) : kDefaultMaximumFactor;
  }
  // The factors above are stored in any case; what follows is advice and changes nothing.
  if (!EquationFlags[equation::Turbulence])
    return;
  const auto flag = [this](equation::Flag k) { return EquationFlags[k] != 0; };
  // The factor multiplies the largest starting magnitude, so 1.0 puts the minimum limit at that
  // magnitude: with a largest K of 4, a factor of 0.5 gives a limit of 2 and this warning.
  if (run.minimumFactors[1] < 1.0 && (flag(equation::KineticEnergy) || flag(equation::KEpsilon) ||
                                      flag(equation::KOmega) || flag(equation::KOmegaSST) || flag(equation::KKt)))
    Warning(0, "Too low KEnergy_MinRatio found. Recommended value is 1.0");
  if (run.minimumFactors[2] < 1.0 && flag(equation::KEpsilon))
    Warning(0, "Too low Epsilon_MinRatio found. Recommended value is 1.0");
  if (run.minimumFactors[3] < 1.0 && (flag(equation::KOmega) || flag(equation::KOmegaSST)))
    Warning(0, "Too low Omega_MinRatio found. Recommended value is 1.0");
  if (run.minimumFactors[4] < 1.0 && flag(equation::KKt))
    Warning(0, "Too low Ktau_MinRatio found. Recommended value is 1.0");
}

void FluidDomain::ReadCoupling(Input& input)
{
  FixTurbulenceOnBodies = input.HasWord("FixTurbulenceOnBodies") ? 1 : 0;
  UpdateMeshEvery = input.GiveIntMin("UpdateMeshEvery", 1);
  // -1 means no coupling and remains when the type is missing or unknown.
  CouplingStep = -1;
  if (input.HasWord("Coupling_Type")) {
    const int type = WordIndex(input.GiveWord("Coupling_Type"), {"Steady_State", "Step_By_Step"});
    const int step = input.GiveInt("Coupling_Step");
    // A steady coupling is put at the last step: with 200 steps "Steady_State" gives 200, whatever
    // Coupling_Step says, while "Step_By_Step" takes the number read.
    CouplingStep = type == 0 ? State.numberOfSteps : type == 1 ? step : -1;
  }
  if (EquationFlags[equation::BrickorCoupling] && CouplingStep < 1)
    Warning(0, "Brickor coupling type set to None. Brickor won't be solved.");
  // A function is replaced just when its word is on the line; otherwise the member keeps what it
  // had.
  for (auto [word, function] :
       {std::pair{"Coupling_Function_x", &CouplingFunctionX}, std::pair{"Coupling_Function_Fx", &CouplingFunctionFx},
        std::pair{"Conditional_Coupling", &ConditionalCoupling}})
    if (input.HasWord(word))
      *function = GiveFluidFunction(input, word, this, magnitude::None, nullptr, nullptr);
  double minimum = input.GiveRealMin("MinTauV_Ratio", -1, 0.0);
  if (minimum > 0.5)
    Warning(0, "StabTauV_MinRatio: Too high values may cause unstabilities.");
  // Zero can mean a missing word or a given zero, so the line is searched again: a missing word
  // gives 0.025, a given zero 1e-14, which keeps the ratio positive, and 0.1 stays 0.1.
  MinTauVRatio = minimum == 0.0 && !input.GiveLine().FindWord("MinTauV_Ratio") ? 0.025 : minimum > 0 ? minimum : 1e-14;
  // The maximum is 25 unless the minimum is larger, so it cannot fall below the minimum: a minimum
  // of 30 makes both 30.
  MaxTauVRatio = std::max(25.0, MinTauVRatio);
  minimum = input.GiveRealMin("MinTauP_Ratio", -1, 0.0);
  if (minimum > 0.5)
    Warning(0, "StabTauP_MinRatio: Large values may cause significant compressibility effect.");
  // Same rule as for MinTauV_Ratio above.
  MinTauPRatio = minimum == 0.0 && !input.GiveLine().FindWord("MinTauP_Ratio") ? 0.025 : minimum > 0 ? minimum : 1e-14;
  MaxTauPRatio = std::max(25.0, MinTauPRatio);
}

// Reads an optional card whose functions stand on the same line. Results are appended in the order
// of the words, so the place in the list tells the component. If the card is missing the reader
// steps back, and the caller's NextLine then shows the same line again for the next card.
void FluidDomain::ReadFunctionLine(Input& input, const char* card, std::initializer_list<const char*> words,
                                   int magnitude, FluidFunctionList& list)
{
  if (!input.HasWord(card)) {
    input.BackLine();
    return;
  }
  for (const char* word : words)
    list.Append(GiveFluidFunction(input, word, this, magnitude, nullptr, nullptr));
}

void FluidDomain::ReadFunctionBlocks(Input& input)
{
  if (EquationFlags[equation::PhiProblems] || EquationFlags[equation::Species]) {
    // Definitions may come in any number and mix; the first other line ends the loop and is given
    // back for the next block. They must be read before the function lines below, which look the
    // problems up by index.
    for (input.NextLine();; input.NextLine()) {
      if (input.HasWord("NewPhiDefinition")) {
        auto problem = std::make_unique<PhiProblem>(input, this);
        // Taken before the move: inside the call the argument order is unspecified, and the
        // pointer could already be empty when its index is asked for.
        const int index = problem->GiveIndex();
        PhiProblems.Put(index, std::move(problem));
      } else if (input.HasWord("NewSpecDefinition")) {
        auto problem = std::make_unique<SpcProblem>(input, this);
        const int index = problem->GiveIndex();
        SpeciesProblems.Put(index, std::move(problem));
      } else {
        break;
      }
    }
    input.BackLine();
  }
  // Runs of "<word> i <expression>" lines: the value (initial) or the
  // conditional function of problem i; lines of problems that do not exist
  // are dropped unread.
  const auto functionLines = [&](const char* word, auto& problems, bool conditional) {
    // The loop stops on the first line with another word and leaves it current, so the next call
    // or card test looks at that same line. This lets the calls follow each other without
    // stepping.
    for (; input.HasWord(word); input.NextLine()) {
      const int i = input.GiveInt(word);
      if (i < 1 || problems.IsFree(i)) {
        input.ClearLine();
        continue;
      }
      if (conditional)
        problems.Get(i)->SetFunction1(word, input);
      else
        problems.Get(i)->SetFunction2(word, input);
    }
  };
  InitialDataFunctions = std::make_unique<FluidFuncTbl>(3, nullptr, this);
  input.ExpectCard("InitialDataFunctions");
  InitialDataFunctions->ReadVariableFunctions(input, "EndInitialDataFunctions", "Initial Data");
  input.NextLine();
  functionLines("SpeciesInitialData", SpeciesProblems, false);
  functionLines("VariableInitialData", PhiProblems, false);
  ConditionalFunctions = std::make_unique<FluidFuncTbl>(3, nullptr, this);
  // Optional, unlike the initial data block, which is demanded by ExpectCard. When it is missing,
  // the current line is tested against the following words as it stands.
  if (input.HasWord("ConditionalFunctions")) {
    ConditionalFunctions->ReadVariableFunctions(input, "EndConditionalFunctions", "Conditional");
    input.NextLine();
  }
  functionLines("SpeciesConditional", SpeciesProblems, true);
  functionLines("VariableConditional", PhiProblems, true);
  ReadFunctionLine(input, "MeshDeformationFunctions", {"MeshDeformationX", "MeshDeformationY", "MeshDeformationZ"},
                   magnitude::Length, MeshDeformationFunctions);
  // Needed in both cases: after a card that was read it moves on, and after a missing one it
  // returns to the line that was stepped back from.
  input.NextLine();
  ReadFunctionLine(input, "IntegralFunctions", {"Integral1", "Integral2", "Integral3"}, magnitude::None,
                   CustomisedIntegrals);
  input.NextLine();
  if (input.HasWord("CustomisedResultsFunctions")) {
    for (input.NextLine(); !input.HasWord("EndCustomisedResultsFunctions"); input.NextLine()) {
      std::unique_ptr<FluidFunction> f = GiveFluidFunction(input, "CustomRes", this, magnitude::None, nullptr, nullptr);
      auto name = std::make_unique<std::string>(input.GiveWord("Name"));
      // The name and the function are appended together, so that equal positions in the two lists
      // belong to the same result.
      CustomisedResults.Append(std::move(f));
      CustomisedResultNames.Append(std::move(name));
    }
  } else {
    input.BackLine();
  }
  // The card's solver, else the default; both tolerances are capped when the
  // run is initialised (TotalDomain::CapSolverTolerances).
  const auto solver = [&](const char* card, std::unique_ptr<Solver>& s, int type, const char* name) {
    // Looks at the next line alone. A missing card costs no input, because the reader steps back
    // before the default solver is made.
    input.NextLine();
    if (input.HasWord(card)) {
      s = ReadSolver(input, input.GiveWord(card));
      return;
    }
    input.BackLine();
    s = std::make_unique<Solver>(type, 1e-10, 300, name);
  };
  // The cards are expected in this order. If "Symmetric" came first, this call would step back and
  // take its default, the next would read the card, and a "NonSymmetric" line after it would not
  // be read here.
  solver("NonSymmetric", ConvectionDiffusionSolver, Solver::BiConjugateGradient, "Convection-Difussion solver");
  solver("Symmetric", DiffusionSolver, Solver::StabBiConjugateGradient, "Diffusion solver");
}

}  // namespace fluvane
