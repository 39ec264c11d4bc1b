#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace strakon {

// Rows of one user table: abscissas and values.
struct TableRows {
  int32_t Count = 0;
  const double* X = nullptr;
  const double* Y = nullptr;
};

// Time function of a dynamic load: harmonic (0, "Armonic") or tabulated
// (1, "Table").
class TimeFunction {
 public:
  void SetHarmonic(int type, double frequency, double phase, double start, double end);
  void SetTable(int type, int32_t tableNumber, const std::string& tableName);
  // Value at time t; a tabulated function reads the rows of its table.
  double GiveValue(double t, const TableRows& table) const;

  int FunctionType = 0;
  double Frequency = 0.0;
  double Phase = 0.0;
  double StartTime = 0.0;
  double EndTime = 0.0;
  int32_t TableNumber = 0;
  std::string TableName;  // empty when none was given
};

// Static load of one node in one load case; a chain from the node.
class NodeLoad {
 public:
  NodeLoad(int32_t degrees, const char* name);
  virtual ~NodeLoad();
  NodeLoad(const NodeLoad&) = delete;
  NodeLoad& operator=(const NodeLoad&) = delete;

  const char* GiveName() const { return HasName ? Name.c_str() : nullptr; }

  bool HasName;
  std::string Name;
  std::vector<double> Values;  // forces, then moments, result units
  NodeLoad* Next = nullptr;    // owned rest of the chain
};

// Dynamic load of one node, scaled by its time function.
class DynamicNodeLoad : public NodeLoad {
 public:
  DynamicNodeLoad(int32_t nodeNumber, int32_t degrees, const char* name)
      : NodeLoad(degrees, name), NodeNumber(nodeNumber)
  {}
  DynamicNodeLoad* GiveNext() const { return static_cast<DynamicNodeLoad*>(Next); }

  int32_t NodeNumber;
  TimeFunction Function;
};

// Releases a chain of loads without recursion.
void DeleteLoadChain(NodeLoad* first);
// Appends a load at the end of a chain, which takes it over.
void AppendLoad(NodeLoad*& first, std::unique_ptr<NodeLoad> load);

}  // namespace strakon
