/*
 * Turns text expressions into instruction lists that may use node coordinates, normals, solution
 * vectors, their gradients and coupling data, and evaluates them at a node of a fluid domain. The
 * readers compile each expression with FluidCompiler and wrap the list, a unit conversion and a
 * name in a FluidFunction. EvaluateFluid then runs the list through a FluidContext, which reads
 * the domain and run state and passes general instructions on to a TimeContext. The stored value
 * stays unconverted, and units are applied on the way out. Some instructions cache data per time
 * or step, so evaluation also changes the compiled list.
 */
#include "fluvane/domain/model/fluidfunction.h"

#include <cmath>
#include <cstddef>

#include "coupling/coupling.h"
#include "fluvane/domain/model/bodymesh.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/domain/model/totaldomain.h"
#include "fluvane/functions/evaluation.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/input.h"
#include "fluvane/input/keywords.h"
#include "fluvane/input/number.h"
#include "ground/base/error.h"
#include "ground/linalg/matrix.h"

namespace fluvane {

namespace {

// A null word counts as a mismatch, so running off the end of a line is reported like a wrong
// word.
bool IsText(const Word* word, const char* text)
{
  return word && word->Text() == text;
}

// Words that need no argument and compile to a bare opcode.
constexpr struct {
  const char* word;
  int op;
} kPlainWords[] = {{"X", opcode::X},
                   {"Y", opcode::Y},
                   {"Z", opcode::Z},
                   {"NX", opcode::NX},
                   {"NY", opcode::NY},
                   {"NZ", opcode::NZ},
                   {"IE1", opcode::Invariant1},
                   {"IE2", opcode::Invariant2},
                   {"IE3", opcode::Invariant3}};

// Words that take one variable name in brackets. GiveInstruction picks the instruction class from
// the opcode range, so a new row must have an opcode in the range of the class it needs.
constexpr struct {
  const char* word;
  int op;
} kOperatorWords[] = {{"Dx", opcode::Dx},     {"Dy", opcode::Dy},         {"Dz", opcode::Dz},
                      {"MaxS", opcode::MaxS}, {"MinS", opcode::MinS},     {"MedS", opcode::MedS},
                      {"Aver", opcode::Aver}, {"MaxVar", opcode::MaxVar}, {"MinVar", opcode::MinVar}};

// The position is the number used in the old "F(n)" format, counted from 1: F(5) is "Temp_Field".
// Reordering the entries would give existing input files other names, and a new entry also needs
// the limit in UnknownFieldName raised.
constexpr const char* kFieldNames[] = {"VelX_Field",
                                       "VelY_Field",
                                       "VelZ_Field",
                                       "Pres_Field",
                                       "Temp_Field",
                                       "Psed_Field",
                                       "Kenr_Field",
                                       "Epsl_Field",
                                       "Omeg_Field",
                                       "Ktau_Field",
                                       "Ener_Field",
                                       "VisT_Field",
                                       "Beta_Field",
                                       "AccX_Field",
                                       "AccY_Field",
                                       "AccZ_Field",
                                       "Heat_Source",
                                       "Viscosity",
                                       "TIL_Field",
                                       "Elen_Field",
                                       "Density",
                                       "Compressibility_factor",
                                       "Specific_Heat",
                                       "Thermal_Conductivity",
                                       "Boussinesq_floatability",
                                       "Heat_flux",
                                       "User_Defined_FluidFunction1",
                                       "User_Defined_FluidFunction2",
                                       "User_Defined_FluidFunction3",
                                       "User_Defined_SolidFunction1",
                                       "User_Defined_SolidFunction2",
                                       "User_Defined_SolidFunction3",
                                       "Mesh_deformation_X",
                                       "Mesh_deformation_Y",
                                       "Mesh_deformation_Z",
                                       "Heat_Source_reaction",
                                       "Heat_Flux_reaction",
                                       "Thermal_Conductivity_xx",
                                       "Thermal_Conductivity_xy",
                                       "Thermal_Conductivity_yy",
                                       "Thermal_Conductivity_xz",
                                       "Thermal_Conductivity_yz",
                                       "Thermal_Conductivity_zz",
                                       "Solid_Density",
                                       "Mechanical_Strain"};

// These are opcode numbers written out, so they must be kept in step with the opcode constants. If
// an instruction whose result changes is left out, IsVariable reports the function as fixed and
// GiveFluidValue goes on returning an old value.
bool MakesFluidVariable(int op)
{
  return op == 5 || op == 31 || op == 32 || (op >= 61 && op <= 63) || (op >= 70 && op <= 83) || op == 85 || op == 93 ||
         (op >= 100 && op <= 112);
}

// With a moving mesh the coordinates, normals and polar coordinates vary too.
bool MakesMovingVariable(int op)
{
  return MakesFluidVariable(op) || (op >= 64 && op <= 69) || (op >= 86 && op <= 90);
}

// Evaluation of a fluid function at local node a of its owner domain.
struct FluidContext {
  FluidFunction& function;
  FluidDomain& d;
  // Local node number, counted from 1. Vectors are indexed with it directly, while matrix rows
  // count from 0 and take a - 1.
  int a;

  std::string Prefix() const { return "Function " + function.GiveName(); }
  std::string Name() const { return function.GiveName(); }
  [[noreturn]] void Fail(const std::string& text) const { FatalError(Prefix(), text); }

  double Coordinate(int c) const
  {
    return c == 0 ? *d.GiveNodeX(a, 1) : c == 1 ? *d.GiveNodeY(a, 1) : *d.GiveNodeZ(a, 1);
  }
  const ReaVec& Variable(const Instruction& ins, const char* where = "") const;
  // Row a of a gradient matrix (assembled when missing) times v, per volume.
  double Derivative(int c, const ReaVec& v) const;
  double Invariant(int op) const;
  double Comm(CommInstruction& comm, double a1) const;
  bool Execute(const Instruction& ins, EvaluationStack& s);
};

// Finds the vector an instruction refers to. The casts are unchecked, so each opcode must come
// with the class GiveInstruction creates for it.
const ReaVec& FluidContext::Variable(const Instruction& ins, const char* where) const
{
  const ReaVec* v = nullptr;
  switch (ins.opcode) {
    case opcode::Variable:
      v = static_cast<const VariableInstruction&>(ins).variable;
      break;
    case opcode::IndexedVariable:
      v = static_cast<const IndexedVariableInstruction&>(ins).variable;
      break;
    case opcode::Dx:
    case opcode::Dy:
    case opcode::Dz:
      v = static_cast<const GradientInstruction&>(ins).variable;
      break;
    case opcode::MaxVar:
    case opcode::MinVar:
      v = static_cast<const ExtremeInstruction&>(ins).variable;
      break;
    default:
      v = static_cast<const StatisticInstruction&>(ins).variable;
  }
  // An empty vector belongs to an unknown that is not in use. This can only be tested at
  // evaluation, because the instruction holds just a pointer to the domain's vector, which may be
  // sized after compiling.
  if (v->Length() == 0)
    Fail(std::string(" error: One (or more) function variables can not be used") + where);
  return *v;
}

double FluidContext::Derivative(int c, const ReaVec& v) const
{
  // The array points at the domain's owning pointers, not at the matrices, so the return line sees
  // a matrix that was assembled a moment before.
  std::unique_ptr<SystemSparseMatrix>* gradient[3] = {&d.Dx, &d.Dy, &d.Dz};
  if (!*gradient[c])
    d.AssembleGradientMatrixes();
  return (*gradient[c])->RowProduct(a - 1, v) * d.InvLumpedMass[static_cast<std::uint32_t>(a)];
}

// Strain-rate invariants of the node's velocity gradient.
double FluidContext::Invariant(int op) const
{
  // All three components are required, even for a plane flow, because each invariant uses the
  // whole gradient.
  const ReaVec* velocity[3] = {&d.Vx, &d.Vy, &d.Vz};
  for (const ReaVec* v : velocity)
    if (v->Length() == 0)
      Fail(" error: Ie1 cannot be evaluated. Velocity not initialised.");
  if (!d.Dx || !d.Dy || !d.Dz)
    d.AssembleGradientMatrixes();
  // The first invariant is the divergence. It needs only the diagonal, which symmetrising would
  // leave as it is, so the tensor is not built.
  if (op == opcode::Invariant1)
    return Derivative(0, d.Vx) + Derivative(1, d.Vy) + Derivative(2, d.Vz);
  Matrix e(3, 3);
  // Row i holds the derivatives of velocity component i along x, y and z.
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      e(i + 1, j + 1) = Derivative(j, *velocity[i]);
  e.Symmetrize();
  return op == opcode::Invariant2 ? e.SquaredNorm() : e.Determinant();
}

// The coupling table of the step, read once per step: abscissae, then
// ordinates, each one kind-5 message.
double FluidContext::Comm(CommInstruction& comm, double a1) const
{
  const int step = d.State.step;
  // The table is kept in the instruction, so two Comm calls in the expressions each fetch their
  // own pair of messages in every step they are evaluated in.
  if (comm.step != step) {
    for (ReaVec* v : {&comm.abscissae, &comm.ordinates}) {
      // Cleared for each message, so that a wrong kind, which sets no error text, does not print
      // garbage.
      char error[kCouplingErrorSize] = "";
      int kind = 0, count = 0;
      double value = 0.0;
      if (RetrieveCouplingHeader(&kind, &value, &count, error) != 0 || kind != 5)
        Fail(std::string(" :Error found retrieving coupling header: ") + error);
      // The first message fixes the size of the table. In later steps the count must be the same,
      // otherwise the check below stops the run; it tests for a negative count before the cast to
      // unsigned.
      if (v->Length() == 0 && count > 0)
        v->Resize(static_cast<std::uint32_t>(count));
      if (count < 0 || v->Length() != static_cast<std::uint32_t>(count))
        Fail(std::string(" :Error found retrieving coupling header: ") + error);
      if (RetrieveCouplingData(v->Data(), error) != 0)
        Fail(std::string(" :Error found retrieving coupling info: ") + error);
    }
    // Set only after both vectors have arrived, so the step is marked as read when the table is
    // complete.
    comm.step = step;
  }
  const ReaVec& x = comm.abscissae;
  const ReaVec& y = comm.ordinates;
  if (x.Length() == 0 || y.Length() == 0)
    Fail(" error: Coupling vectors not initialised.");
  // Outside the table the end values are held, and a table with one entry acts as a constant.
  const std::uint32_t n = std::min(x.Length(), y.Length());
  if (a1 <= x[1])
    return y[1];
  if (a1 >= x[n])
    return y[n];
  // Abscissae must be ascending. With x = 0, 10, 20 and y = 1, 3, 4, the argument 15 stops at i =
  // 3 and gives 3 + (4 - 3) / (20 - 10) * (15 - 10) = 3.5. The argument is above x[i - 1] and not
  // above x[i], so equal neighbours are never the divisor.
  std::uint32_t i = 2;
  while (i < n && a1 > x[i])
    ++i;
  return y[i - 1] + (y[i] - y[i - 1]) / (x[i] - x[i - 1]) * (a1 - x[i - 1]);
}

// Runs one instruction at node a, taking arguments from the stack and pushing the result. False
// means that the instruction is not one this context can run.
bool FluidContext::Execute(const Instruction& ins, EvaluationStack& s)
{
  const RunState& run = d.State;
  const std::uint32_t node = static_cast<std::uint32_t>(a);
  const int op = ins.opcode;
  switch (op) {
    case opcode::X:
    case opcode::Y:
    case opcode::Z:
      s.Push(Coordinate(op - opcode::X));
      return true;
    case opcode::NX:
    case opcode::NY:
    case opcode::NZ:
      // A node without a stored normal counts as having a zero one. The offset 66 ties this line
      // to the opcode values: NX, NY and NZ must land on components 1, 2 and 3.
      s.Push(d.NormalToSurface.IsFree(a) ? 0.0 : (*d.NormalToSurface.Get(a))[static_cast<std::uint32_t>(op - 66)]);
      return true;
    case opcode::Invariant1:
    case opcode::Invariant2:
    case opcode::Invariant3:
      s.Push(Invariant(op));
      return true;
    case opcode::Variable:
      s.Push(Variable(ins)[node]);
      return true;
    case opcode::IndexedVariable: {
      const ReaVec& v = Variable(ins);
      const int n = static_cast<const IndexedVariableInstruction&>(ins).index;
      // The index in the expression is a global node number, so the value is the same whichever
      // node is being evaluated. Numbers beyond the table are treated like the table's 0, a node
      // outside the domain.
      const int local = n <= d.GlobalToLocal->Length() ? (*d.GlobalToLocal)[n] : 0;
      if (local < 1 || static_cast<std::uint32_t>(local) > v.Length())
        Fail(Compose(" error: Node ", n, " does not belong to the domain"));
      s.Push(v[static_cast<std::uint32_t>(local)]);
      return true;
    }
    case opcode::Dx:
    case opcode::Dy:
    case opcode::Dz: {
      static constexpr const char* kWhere[] = {" in Dx()", " in Dy()", " in Dz()"};
      s.Push(Derivative(op - opcode::Dx, Variable(ins, kWhere[op - opcode::Dx])));
      return true;
    }
    case opcode::MaxVar:
    case opcode::MinVar: {
      // The instruction comes in as const, but its cache has to be written. The vector is scanned
      // once per time value and the result is reused for the other nodes, so changes to the vector
      // within the same time are not seen.
      auto& extreme = const_cast<ExtremeInstruction&>(static_cast<const ExtremeInstruction&>(ins));
      if (extreme.time != run.time) {
        const ReaVec& v = Variable(ins);
        extreme.cached = op == opcode::MaxVar ? v.Max() : v.Min();
        extreme.time = run.time;
      }
      s.Push(extreme.cached);
      return true;
    }
    case opcode::MaxS:
    case opcode::MinS:
    case opcode::MedS: {
      double minimum = 0.0, maximum = 0.0;
      // MedS is the midpoint of the neighbourhood's minimum and maximum, not a mean over its
      // nodes: values 0, 1 and 10 give 5. Structure has to exist already, as it is not built on
      // demand here.
      d.Structure->NeighbourMinMax(a - 1, Variable(ins), minimum, maximum);
      s.Push(op == opcode::MaxS ? maximum : op == opcode::MinS ? minimum : 0.5 * (minimum + maximum));
      return true;
    }
    case opcode::Aver:
      // A mass-weighted mean over the nodes linked to this one. Unlike the gradient matrices, the
      // mass matrix is not assembled on demand, so it must be there before evaluation.
      s.Push(d.MassMatrix->RowProduct(a - 1, Variable(ins)) * d.InvLumpedMass[node]);
      return true;
    case opcode::Material: {
      auto& material = const_cast<MaterialInstruction&>(static_cast<const MaterialInstruction&>(ins));
      // An index of -1 means that the name has not been looked up yet. The search runs at the
      // first evaluation, so the set need not exist when the expression is compiled.
      if (material.index == -1)
        material.index = d.GiveSetIndex(material.name);
      s.Push(d.IsNodeInSet(material.index, a));
      return true;
    }
    case opcode::Rhoc:
    case opcode::Rhos:
    case opcode::Thetac:
    case opcode::Thetas:
    case opcode::Phis: {
      // These functions use the position of the node alone, but the argument still has to come off
      // the stack to keep it balanced.
      s.Pop();  // the argument only marks the call
      const double x = Coordinate(0), y = Coordinate(1), z = Coordinate(2);
      // Distance from the z axis. At (3, 4, 0) Rhoc and Rhos both give 5, Thetac and Thetas give
      // atan2(4, 3), about 0.927, and Phis gives pi / 2.
      const double rho = std::sqrt(x * x + y * y);
      if (op == opcode::Rhoc)
        s.Push(rho);
      else if (op == opcode::Rhos)
        s.Push(std::sqrt(x * x + y * y + z * z));
      else if (op == opcode::Phis)
        s.Push(rho < 1e-14 ? 0.0 : std::atan2(rho, z));
      else
        s.Push(std::fabs(x) < 1e-14 && std::fabs(y) < 1e-14 ? 0.0 : std::atan2(y, x));
      return true;
    }
    case opcode::XRot:
    case opcode::YRot: {
      const double angle = s.Pop();
      const double x = Coordinate(0), y = Coordinate(1);
      // The result is the displacement caused by the rotation, not the new position, hence the "-
      // 1". A positive angle turns clockwise: for pi / 2 at (1, 0) both functions give -1, which
      // moves the point to (0, -1).
      s.Push(op == opcode::XRot ? (std::cos(angle) - 1) * x + std::sin(angle) * y
                                : (std::cos(angle) - 1) * y - std::sin(angle) * x);
      return true;
    }
    case opcode::Comm: {
      // Arguments come off in reverse order, the last one first.
      s.Pop();  // the identifier
      const double a1 = s.Pop();
      auto& comm = const_cast<CommInstruction&>(static_cast<const CommInstruction&>(ins));
      s.Push(Comm(comm, a1));
      return true;
    }
    default:
      // Body forces and moments do not depend on the node and come from the total domain.
      if (op >= opcode::Pfx && op <= opcode::Vmz) {
        s.Push(GlobalInfoFunction(ins, 0, 0, 0, 0, function.GiveName(), run));
        return true;
      }
      // These are refused before the hand-over. What is left goes to TimeContext, whose answer is
      // passed back.
      if (op == opcode::F || op == opcode::dF || op > opcode::Comm)
        return false;
      TimeContext time{run.time, static_cast<double>(run.iteration), d.Dt, run.step, nullptr, run};
      return time.Execute(ins, s);
  }
}

}  // namespace

const char* UnknownFieldName(int n)
{
  // Null tells the caller that the number has no field; ReadOldFunctions turns that into a fatal
  // error.
  return n >= 1 && n <= 45 ? kFieldNames[n - 1] : nullptr;
}

// Moves current_ on only when the next word matches, so the caller continues from the word that
// was accepted.
Word* FluidCompiler::Expect(const char* text, const std::string& message)
{
  Word* next = current_ ? current_->NextWord() : nullptr;
  if (!IsText(next, text))
    Fail(message);
  current_ = next;
  return next;
}

std::unique_ptr<Instruction> FluidCompiler::GiveInstruction()
{
  // The shared tokens are tried first. A null result with current_ still set means a word the base
  // did not recognise; with current_ null the expression has ended. Fluid words are then matched
  // before variable names, so a variable named like one of them could not be reached.
  std::unique_ptr<Instruction> instruction = NextToken();
  if (instruction || !current_)
    return instruction;
  const std::string word = current_->Text();
  for (const auto& row : kPlainWords)
    if (SameWord(word, row.word))
      return std::make_unique<Instruction>(row.op);
  if (SameWord(word, "Mat")) {
    Expect("(", "\"(\" expected after Mat");
    Word* name = current_->NextWord();
    if (!name)
      Fail("\")\" expected at the end of Mat().");
    current_ = name;
    Expect(")", "\")\" expected at the end of Mat().");
    // Only the name is stored; a misspelt material is not noticed at this point.
    return std::make_unique<MaterialInstruction>(name->Text());
  }
  for (const auto& row : kOperatorWords) {
    if (!SameWord(word, row.word))
      continue;
    Expect("(", std::string("\"(\" expected after ") + row.word);
    Word* name = current_->NextWord();
    const std::string variableName = name ? name->Text() : "";
    // The argument must be a variable of the domain, as these operators work on a whole nodal
    // vector and a function has none.
    ReaVec* v = name ? owner_->GiveVariable(variableName) : nullptr;
    if (!v)
      Fail("Only variables are allowed in Dx, Dy, Dz operators. Found ", variableName, ".");
    current_ = name;
    Expect(")", "\")\" expected at the end of " + variableName +
                    "\n\tOnly variables (not functions) are allowed in this operator.");
    // The ranges are tested from the highest down: opcodes from MaxS on are statistics, those from
    // MaxVar up to MaxS are extremes, the rest are gradients. In the other order the statistics
    // would pass the MaxVar test and get the wrong class.
    if (row.op >= opcode::MaxS)
      return std::make_unique<StatisticInstruction>(row.op, v);
    if (row.op >= opcode::MaxVar)
      return std::make_unique<ExtremeInstruction>(row.op, v);
    return std::make_unique<GradientInstruction>(row.op, v);
  }
  ReaVec* v = owner_->GiveVariable(word);
  if (!v)
    Fail("Unknown or not available instruction ", word, ".");
  // Peeking leaves current_ on the variable name, so a plain variable does not swallow the word
  // after it.
  if (!IsText(current_->PeekNext(), "("))
    return std::make_unique<VariableInstruction>(v);
  Word* open = current_->NextWord();
  current_ = open;
  // Numbers between the brackets are attached to the word "(", which is why the closing bracket is
  // expected as the very next word.
  if (open->GiveNumberCount() != 1)
    Fail("one integer expected after ", word);
  const int n = TruncateToInt(open->GiveNumber(1));
  if (n < 1)
    Fail("one integer >0 expected after ", word);
  Expect(")", "\"(.)\" expected after " + word);
  return std::make_unique<IndexedVariableInstruction>(n, v);
}

// The owner is kept as a plain pointer and not owned, so the domain must outlive the function.
FluidFunction::FluidFunction(std::unique_ptr<InstructionList> list, FluidDomain* owner,
                             const UnitConversion& conversion, std::string name)
    : Function(std::move(list)), owner_(owner), conversion_(conversion), name_(std::move(name))
{}

double FluidFunction::EvaluateConstant()
{
  // The base leaves the raw result in value_. It is kept unconverted, because EvaluateFluid
  // converts it again on each call for a constant function.
  Function::EvaluateConstant();
  return Converted(value_);
}

double FluidFunction::Converted(double raw) const
{
  const double value = conversion_.Apply(raw);
  // Checked after the conversion, so an infinite or undefined result of the expression, such as a
  // division by zero, and an overflow in the conversion both stop the run here.
  if (!std::isfinite(value))
    FatalError("Function ", name_, " evaluation error: value ", value, " is not finite");
  return value;
}

// Gives 1 for a function that has to be evaluated anew, 0 for a fixed one, and -1 just once, on
// the call that finds a function not known as constant to be fixed. GiveFluidValue uses that -1 to
// fill the cache one time; an earlier call from elsewhere would use it up.
int FluidFunction::IsVariable()
{
  if (variable_ != -1)
    return variable_;
  if (constant_ == 1) {
    variable_ = 0;
    return 0;
  }
  // The answer is remembered, so the mesh deformation flag must have its final value before the
  // first call.
  const bool moving = owner_->EquationFlags[equation::MeshDeformation] != 0;
  if (list_->Contains(moving ? MakesMovingVariable : MakesFluidVariable)) {
    variable_ = 1;
    return 1;
  }
  variable_ = 0;
  return -1;
}

double FluidFunction::EvaluateFluid(int node)
{
  if (IsConstant())
    return Converted(value_);
  FluidContext context{*this, *owner_, node};
  const double result = ExecuteList(*list_, context);
  Store(result);
  return Converted(result);
}

// Returns the cached value without evaluating when flag is 0 or the function is fixed. For a
// constant function this holds from the first call on, so the caller must have filled the cache
// beforehand.
double FluidFunction::GiveFluidValue(int node, double* cache, int flag)
{
  if (flag == 0 || IsVariable() == 0)
    return *cache;
  *cache = EvaluateFluid(node);
  return *cache;
}

// The label, if given, replaces the card's word in the function's name and in compile errors,
// while the expression and its units are still looked up under the word itself.
std::unique_ptr<FluidFunction> GiveFluidFunction(Input& input, const std::string& word, FluidDomain* owner, int k,
                                                 const std::string* label, const Units* units)
{
  Word* text = input.GiveFunctionWord(word);
  Line expression(text->Text(), 1);
  FluidCompiler compiler(owner);
  compiler.SetName(label ? *label : word);
  std::unique_ptr<InstructionList> list = compiler.Compile(expression.GiveFirstWord());
  return std::make_unique<FluidFunction>(std::move(list), owner, input.GiveFunctionUnits(text, word, k, units),
                                         label ? *label : word);
}

FluidFuncTbl::FluidFuncTbl(int chunkSize, const Units* units, FluidDomain* owner)
    : FuncTbl(std::make_unique<FluidCompiler>(owner), chunkSize, "Fluid domain functions"),
      owner_(owner),
      units_(units),
      names_(chunkSize, "Fluid domain functions names")
{}

// Names are stored under the same number as the functions, so one index serves both tables.
void FluidFuncTbl::PutName(int n, const std::string& name)
{
  names_.Put(n, std::make_unique<std::string>(name));
}

// Starts on the line after the current one and stops on the line with endWord, which stays
// current. Each line between must hold a "Function" card, whose word gives the code used both as
// slot and to find the expected unit.
void FluidFuncTbl::ReadVariableFunctions(Input& input, const std::string& endWord, const std::string& prefix)
{
  for (input.NextLine(); !input.HasWord(endWord); input.NextLine()) {
    const std::string unknown = input.GiveWord("Function");
    const int code = GiveUnkType(unknown);
    const std::string name = prefix.empty() ? unknown : prefix + " " + unknown;
    PutName(code, name);
    functions_.Put(code, fluvane::GiveFluidFunction(input, unknown, owner_, GiveUnkMagnitude(code), &name, units_));
  }
}

// Reads pairs of lines: "F(n) = expression", then a line with the required "Units" and an optional
// "Name". The end word clears its line and finishes the block. Any other start gives a warning and
// returns with the line left in place for the caller.
void FluidFuncTbl::ReadOldFunctions(Input& input, const std::string& endWord, const std::string& setName)
{
  // Gives an empty text at the end of the line, so that the messages below can be built from a
  // null word.
  const auto after = [](Word* w) { return w ? w->Text() : std::string(); };
  for (;;) {
    input.NextExpressionLine();
    Word* f = input.GiveLine().GiveFirstWord();
    if (!f || !SameWord(f->Text(), "F")) {
      if (f && SameWord(f->Text(), endWord)) {
        input.ClearLine();
        return;
      }
      Warning(0, "Wrong format found reading ", setName);
      return;
    }
    f->MarkUsed();
    Word* open = f->NextWord();
    if (!IsText(open, "("))
      FatalError("\"(\" missing in function definition. ", after(open), "?");
    if (open->GiveNumberCount() != 1)
      FatalError("Verify fluidfunction number");
    const int n = TruncateToInt(open->GiveNumber(1));
    Word* close = open->NextWord();
    if (!IsText(close, ")"))
      FatalError("\")\" missing in function definition. ", after(close), "?");
    Word* equals = close->NextWord();
    if (!IsText(equals, "="))
      FatalError("\"=\" missing in function definition. ", after(equals), "?");
    const char* field = UnknownFieldName(n);
    if (!field)
      FatalError("Function Type ", n, " undefined");
    std::string name = std::string(field) + " " + setName;
    // Stored before compiling, so that a compile error carries the default name, and so that an
    // entry exists when a "Name" on the next line overwrites it.
    PutName(n, name);
    compiler_->SetName(name);
    std::unique_ptr<InstructionList> list = compiler_->Compile(equals);
    input.NextLine();
    if (input.HasWord("Name")) {
      name = input.GiveWord("Name");
      *names_.Get(n) = name;
    }
    if (!input.HasWord("Units"))
      FatalError("Units not defined in function ", name);
    const UnitConversion conversion{input.GiveReal("Units", GiveUnkMagnitude(n), units_), -1.0, nullptr, nullptr};
    functions_.Put(n, std::make_unique<FluidFunction>(std::move(list), owner_, conversion, name));
  }
}

// Answers questions that need the total domain. For a material it checks the name only: 0 when
// known, -2 when there is no total domain to ask, and a fatal error otherwise. For a body it gives
// one component of a force or moment.
double GlobalInfoFunction(const Instruction& instruction, int, int, int, int, const std::string& functionName,
                          const RunState& run)
{
  const TotalDomain* total = run.globalInfo;
  const int op = instruction.opcode;
  if (op == opcode::Material) {
    if (!total)
      return -2.0;
    const std::string& name = static_cast<const MaterialInstruction&>(instruction).name;
    if (total->HasMaterial(name))
      return 0.0;
    FatalError("Function ", functionName, " error: Unknown material ", name, ".\n\tCheck spelling.");
  }
  if (op >= opcode::Pfx && op <= opcode::Vmz) {
    const std::string& name = static_cast<const BodyForceInstruction&>(instruction).name;
    // Without a total domain no body can be found, so this ends in the same error as an unknown
    // name.
    const BodyMesh* body = total ? total->GiveBody(name) : nullptr;
    if (!body)
      FatalError("Function ", functionName, " error: Unknown body ", name, ".\n\tCheck spelling.");
    const ReaVec* loads[] = {&body->GivePressureForce(), &body->GiveViscousForce(), &body->GivePressureMoment(),
                             &body->GiveViscousMoment()};
    // The twelve opcodes must follow the order of the array, with x, y and z within each load. For
    // k = 7, 7 / 3 = 2 picks the pressure moment and 7 % 3 + 1 = 2 its y component. The sign is
    // reversed from the stored load.
    const int k = op - opcode::Pfx;
    return -(*loads[k / 3])[static_cast<std::uint32_t>(k % 3 + 1)];
  }
  FatalError("Wrong call to GlobalInfoFunction with instruction ", OpcodeName(op));
}

}  // namespace fluvane
