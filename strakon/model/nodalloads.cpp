#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "strakon/base/messages.h"
#include "strakon/model/inputwords.h"
#include "strakon/model/node.h"
#include "strakon/model/nodeload.h"
#include "strakon/model/project.h"
#include "strakon/model/supportwords.h"

namespace strakon {

namespace {

// One load line after its node number: values, unit ratios and name.
struct LoadLine {
  std::vector<double> values;
  double forceRatio;
  double lengthRatio;
  bool hasName = false;
  std::string name;
};

// The node number of the next load line, or false at the end of the list
// (the block is then closed).
bool ReadLoadNode(std::istream& is, Project& project, int32_t& number)
{
  if (!ReadListNumber(is, number))
    return false;
  if (!project.GiveNode(number))
    FatalMessage("error: Trying to assign Load to unknown node\n");
  return true;
}

// Reads the rest of the line and its values; gives the position of the keys.
std::size_t ReadLoadValues(std::istream& is, const Project& project, int32_t number, std::string& text, LoadLine& load)
{
  if (!ReadLine(is, text))
    FatalMessage("Not reading correctly the loads A. Number=", number, "\n");
  const Units& u = project.units;
  load.forceRatio = u.LoadForceFactor / u.ResForceFactor;
  load.lengthRatio = u.LoadLengthFactor / u.ResLengthFactor;
  const int32_t degrees = project.DofsPerNode;
  const int needed = degrees != 3 ? 6 : 3;
  load.values.assign(static_cast<std::size_t>(std::max(degrees, needed)), 0.0);
  std::size_t pos = 0;
  if (ReadReals(text, pos, load.values.data(), needed) != needed)
    FatalMessage(
        degrees != 3 ? "Not reading correctly the loads C. Number=" : "Not reading correctly the loads B. Number=",
        number, "\n");
  load.values.resize(static_cast<std::size_t>(degrees));
  return pos;
}

// The keys that both load readers know; false for any other key.
bool ReadCommonKey(const Project& project, const std::string& key, const std::string& value, LoadLine& load)
{
  if (StartsNoCase(key, "units")) {
    const UnitSystem& s = project.units.GiveUnits(value);
    load.forceRatio = s.ForceFactor / project.units.ResForceFactor;
    load.lengthRatio = s.LengthFactor / project.units.ResLengthFactor;
    return true;
  }
  if (StartsNoCase(key, "name")) {
    load.hasName = true;
    load.name = value;
    return true;
  }
  return false;
}

void RequireValue(const std::string& value, int32_t number)
{
  if (value.empty())
    FatalMessage("Not reading correctly the loads. -D- Number=", number, "\n");
}

// Forces take the force ratio, moments the product of both ratios.
void FillValues(NodeLoad& record, const LoadLine& load)
{
  const std::size_t degrees = load.values.size();
  for (std::size_t i = 0; i < degrees; ++i) {
    const bool force = i <= (degrees - 1) / 2;
    record.Values[i] = load.values[i] * (force ? load.forceRatio : load.lengthRatio * load.forceRatio);
  }
}

// The lines of a nodal loads block: the keys the common reader does not know
// go to otherKey(key, value), then each line to store(number, load).
template <class OtherKey, class Store>
void ReadLoadLines(std::istream& is, Project& p, OtherKey otherKey, Store store)
{
  int32_t number = 0;
  std::string text;
  while (ReadLoadNode(is, p, number)) {
    LoadLine load;
    KeyValueScanner keys(text, ReadLoadValues(is, p, number, text, load));
    std::string key, value;
    while (keys.Next(key, value)) {
      RequireValue(value, number);
      if (!ReadCommonKey(p, key, value, load))
        otherKey(key, value);
    }
    store(number, load);
  }
}

}  // namespace

void Project::ReadNodalLoads(std::istream& is)
{
  ReadLoadLines(
      is, *this, [](const std::string&, const std::string&) {},
      [&](int32_t number, const LoadLine& load) {
        auto record = std::make_unique<NodeLoad>(DofsPerNode, load.hasName ? load.name.c_str() : nullptr);
        FillValues(*record, load);
        AppendLoad(GiveNode(number)->Loads, std::move(record));
      });
}

void Project::ReadDynamicNodalLoads(std::istream& is)
{
  TimeFunction function;
  const auto functionKey = [&](const std::string& key, const std::string& value) {
    const double real = std::strtod(value.c_str(), nullptr);
    if (StartsNoCase(key, "function")) {
      if (EqualNoCase(value, "Armonic"))
        function.FunctionType = 0;
      else if (EqualNoCase(value, "Table"))
        function.FunctionType = 1;
    } else if (function.FunctionType == 0) {
      if (StartsNoCase(key, "freq"))
        function.Frequency = real;
      else if (StartsNoCase(key, "phi"))
        function.Phase = real;
      else if (StartsNoCase(key, "ti"))
        function.StartTime = real;
      else if (StartsNoCase(key, "tf"))
        function.EndTime = real;
    } else if (StartsNoCase(key, "tablename")) {
      function.TableName = value;
    } else if (EqualNoCase(key, "tablenum")) {
      function.TableNumber = static_cast<int32_t>(std::strtol(value.c_str(), nullptr, 10));
    }
  };
  ReadLoadLines(is, *this, functionKey, [&](int32_t number, const LoadLine& load) {
    auto record = std::make_unique<DynamicNodeLoad>(number, DofsPerNode, load.hasName ? load.name.c_str() : nullptr);
    FillValues(*record, load);
    record->Function = function;
    NodeLoad* first = DynamicNodalLoads.Get(number);
    if (first) {
      AppendLoad(first, std::move(record));
    } else {
      DynamicNodalLoads.Put(number, std::move(record));
    }
  });
}

}  // namespace strakon
