/*
 * Builds numbered messages from domain, body and solid data, sends them to a coupled program
 * through the coupling library, and reads answers back. Fluid domains and bodies collect their
 * local node numbers and share one routine that evaluates, filters and sorts a table. Solids send
 * nodal vectors over the whole geometry numbering, either one way or as an exchange that then
 * waits for two answers. Outgoing messages carry the run's current time, and a library error or an
 * unexpected answer ends the run.
 */
#include "fluvane/domain/boundaries/couplingsends.h"

#include <cstdint>

#include "coupling/coupling.h"
#include "fluvane/domain/model/bodymesh.h"
#include "fluvane/domain/model/fluidfunction.h"
#include "fluvane/domain/model/soliddomain.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/keywords.h"
#include "ground/base/clock.h"
#include "ground/base/error.h"
#include "ground/base/reavec.h"
#include "ground/base/sort.h"

namespace fluvane {

namespace {

constexpr int kSolidField = 2;
constexpr int kHeatFlux = 3;
constexpr int kCoordinates = 4;
constexpr int kCouplingTable = 5;

void Send(int kind, int count, const double* values, const std::string& failure, const RunState& run)
{
  char error[kCouplingErrorSize] = "";
  if (SendCouplingData(kind, run.time, count, values, error) != 0)
    FatalError(failure, error);
}

// Whether the solid sends at this step: a positive coupling step dividing
// the step, at step 1 or later unless the run has a single step.
bool IsCouplingStep(int couplingStep, const RunState& run)
{
  // The sign test comes first because it keeps a zero coupling step away from the modulo. With a
  // coupling step of 2, steps 2, 4 and 6 of six pass; step 0 also divides evenly, so the last test
  // lets it through only in a single-step run.
  return couplingStep > 0 && run.step % couplingStep == 0 && (run.step >= 1 || run.numberOfSteps == 1);
}

bool IsRunningStep(const RunState& run)
{
  return run.step >= 1 || run.numberOfSteps == 1;
}

// Reads one answer of the expected kind: header, checks, then its data.
int RetrieveKorviAnswer(CouplingReceiver& receiver, int expectedKind, int n, const char* failure, const char* wrongKind,
                        std::vector<double>& values)
{
  char error[kCouplingErrorSize] = "";
  int kind = 0;
  int count = 0;
  double value = 0.0;
  if (receiver.Header(kind, value, count, error) != 0)
    FatalError(failure, error);
  // Kind and count are settled while only the header has been read, so a bad answer never reaches
  // the data call. For n = 6, counts 0 to 6 pass and 7 is fatal.
  if (kind != expectedKind)
    FatalError(wrongKind);
  if (count < 0 || count > n)
    FatalError("Not compatible information received from Korvi");
  if (receiver.Data(values, error) != 0)
    FatalError(failure, error);
  return count;
}

}  // namespace

int CouplingReceiver::Header(int& kind, double& value, int& count, char* error)
{
  return RetrieveCouplingHeader(&kind, &value, &count, error);
}

int CouplingReceiver::Data(std::vector<double>& values, char* error)
{
  return RetrieveCouplingValues(values, error);
}

void SendCouplingTable(const CouplingFunctions& functions, const std::vector<int>& nodes, const CouplingTexts& texts,
                       const RunState& run)
{
  if (!functions.Complete())
    return;
  Message(texts.sending);
  FluidFunction& condition = *functions.condition;
  const bool constant = condition.IsConstant() != 0;
  // Only a constant zero ends here. A varying condition that selects no node still sends two empty
  // messages, so the peer's two receives are met.
  if (constant && condition.EvaluateConstant() == 0.0)
    return;
  ReaVec abscissae(static_cast<std::uint32_t>(nodes.size()));
  ReaVec values(static_cast<std::uint32_t>(nodes.size()));
  std::uint32_t count = 0;
  for (int k : nodes)
    if (constant || condition.EvaluateFluid(k) != 0.0) {
      // Vector entries count from 1, so the counter is raised before it is used as an index.
      ++count;
      abscissae[count] = functions.x->EvaluateFluid(k);
      values[count] = functions.value->EvaluateFluid(k);
    }
  // Both vectors were sized for all nodes; cutting them to the selected ones keeps unfilled
  // entries out of the sort and the messages.
  abscissae.Resize(count);
  values.Resize(count);
  // Values move with their abscissae: abscissae 3, 1, 2 with values 30, 10, 20 become 1, 2, 3 with
  // 10, 20, 30. The receiver can pair the two messages only by position.
  SortReaVecWithValues(abscissae, values);
  Send(kCouplingTable, static_cast<int>(count), abscissae.Data(), texts.failure, run);
  Send(kCouplingTable, static_cast<int>(count), values.Data(), texts.failure, run);
  Message(texts.sent);
}

void RetrieveKorviAnswers(int n, CouplingReceiver& receiver)
{
  std::vector<double> fluxes, coordinates;
  const int first = RetrieveKorviAnswer(receiver, kHeatFlux, n, "Error found retrieving Heat Flux from Korvi: ",
                                        "Wrong Heat Flux information received from Korvi", fluxes);
  const int second = RetrieveKorviAnswer(receiver, kCoordinates, n, "",
                                         "Wrong Nodal Coordinates information received from Korvi", coordinates);
  // Each count was checked against n alone; this also makes the two answers agree with each other.
  if (first != second)
    FatalError("Not compatible information received from Korvi");
}

void FluidDomain::SendCouplingFunctions()
{
  const CouplingFunctions functions{CouplingFunctionX.get(), CouplingFunctionFx.get(), ConditionalCoupling.get()};
  if (!functions.Complete())
    return;
  std::vector<int> nodes;
  // Local node numbers start at 1, so the bound is inclusive.
  for (int k = 1; k <= NodeCount; ++k)
    nodes.push_back(k);
  SendCouplingTable(functions, nodes,
                    {"Sending Domain coupling information.", "Error found sending coupling information from Domain: ",
                     "Coupling information from Domain sent successfully !"},
                    State);
}

void BodyMesh::SendCouplingFunctions()
{
  const CouplingFunctions functions{couplingFunctionX_.get(), couplingFunctionF_.get(), couplingCondition_.get()};
  if (!functions.Complete())
    return;
  std::vector<int> locals;
  int cursor = 0;
  // The cursor must start at 0 and is advanced by each call until a null node ends the walk.
  while (const Node* node = nodes_.Next(cursor))
    locals.push_back(node->number[numberingIndex_]);
  const std::string name = GiveName();
  SendCouplingTable(functions, locals,
                    {"Sending information from BodyMesh " + name + ".",
                     "Error found sending information from BodyMesh " + name + ": ",
                     "Information from BodyMesh " + name + " sent successfully !"},
                    StateOf(domain_));
}

void SolidDomain::SendToBrickor()
{
  if (!EquationFlags[equation::BrickorCoupling])
    return;
  TimeTable timer("Sending information to Brickor");
  if (!IsCouplingStep(CouplingStep, State))
    return;
  const int n = GeometryNodes->Last();
  ReaVec field(static_cast<std::uint32_t>(n), 0.0);
  // The work vector is only ever enlarged here, so it may be longer than the node count; the loop
  // below reads just the entries of valid local numbers.
  if (WorkX.Length() < static_cast<std::uint32_t>(NodeCount))
    WorkX.Resize(static_cast<std::uint32_t>(NodeCount));
  CalcNodalProperty(unknown::MechanicalStrain, WorkX);
  // Translates local to geometry numbering. If geometry nodes 2 to 5 of 6 are locals 1 to 4, entry
  // 2 takes local 1, while entries 1 and 6 keep their initial zero.
  for (int i = 1; i <= n; ++i)
    if (const int k = (*GlobalToLocal)[i]; k > 0)
      field[static_cast<std::uint32_t>(i)] = WorkX[static_cast<std::uint32_t>(k)];
  Message("Sending information to Brickor !");
  Send(kSolidField, n, field.Data(), "Error found sending Information to Brickor: ", State);
  Message("Brickor information sent successfully !");
}

void SolidDomain::ExchangeWithKorvi()
{
  if (!EquationFlags[equation::KorviExchange])
    return;
  TimeTable timer("Sending information to Korvi");
  if (!IsRunningStep(State))
    return;
  const int n = GeometryNodes->Last();
  ReaVec fluxes(static_cast<std::uint32_t>(n)), coordinates(static_cast<std::uint32_t>(n));
  for (int i = 1; i <= n; ++i) {
    // Both ramps start at zero: node 3 gets 3.0 and 10.0.
    fluxes[static_cast<std::uint32_t>(i)] = 1.5 * (i - 1);
    coordinates[static_cast<std::uint32_t>(i)] = 5.0 * (i - 1);
  }
  Message("Sending information to Korvi !");
  // Both vectors go out before any answer is read; a peer that waits for the two before replying
  // would otherwise leave both sides blocked.
  Send(kHeatFlux, n, fluxes.Data(), "Error found sending Heat Flux to Korvi: ", State);
  Send(kCoordinates, n, coordinates.Data(), "Error found sending Coordinates to Korvi: ", State);
  Message("Korvi information sent successfully !");
  Message("Retrieving information from Korvi !");
  CouplingReceiver library;
  RetrieveKorviAnswers(n, library);
  Message("Korvi information retrieved successfully !");
}

}  // namespace fluvane
