/*
 * Evaluates the time functions of dynamic loads and manages the linked chains in which the loads
 * of a node are kept. Each load owns the rest of its chain, so AppendLoad takes over the new load
 * and deleting the first one releases them all.
 */
#include "strakon/model/nodeload.h"

#include <cmath>

namespace strakon {

void TimeFunction::SetHarmonic(int type, double frequency, double phase, double start, double end)
{
  FunctionType = type;
  Frequency = frequency;
  Phase = phase;
  StartTime = start;
  EndTime = end;
}

void TimeFunction::SetTable(int type, int32_t tableNumber, const std::string& tableName)
{
  FunctionType = type;
  TableNumber = tableNumber;
  TableName = tableName;
}

// Outside the harmonic interval or the range of the table the factor is 1, not 0, so the load acts
// unscaled. The rows must be in rising order of X.
double TimeFunction::GiveValue(double t, const TableRows& table) const
{
  if (FunctionType == 0) {
    if (t < StartTime || t > EndTime)
      return 1.0;
    return std::sin((t - StartTime) * Frequency + Phase);
  }
  const int32_t n = table.Count;
  if (n < 1 || t < table.X[0] || t > table.X[n - 1])
    return 1.0;
  for (int32_t i = 1; i < n; ++i) {
    if (t <= table.X[i])
      return table.Y[i - 1] + (table.Y[i] - table.Y[i - 1]) / (table.X[i] - table.X[i - 1]) * (t - table.X[i - 1]);
  }
  // Reached with a single row, when t equals its abscissa.
  return table.Y[n - 1];
}

NodeLoad::NodeLoad(int32_t degrees, const char* name)
    : HasName(name != nullptr), Name(name ? name : ""), Values(degrees, 0.0)
{}

NodeLoad::~NodeLoad()
{
  DeleteLoadChain(Next);
}

void DeleteLoadChain(NodeLoad* first)
{
  while (first) {
    NodeLoad* next = first->Next;
    // Detaching the rest first leaves the destructor an empty chain to release, which keeps long
    // chains from recursing.
    first->Next = nullptr;
    delete first;
    first = next;
  }
}

void AppendLoad(NodeLoad*& first, std::unique_ptr<NodeLoad> load)
{
  // Pointing at the link instead of the load makes an empty chain the same case as a filled one.
  NodeLoad** slot = &first;
  while (*slot)
    slot = &(*slot)->Next;
  *slot = load.release();
}

}  // namespace strakon
