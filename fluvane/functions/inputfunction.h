#pragma once

#include "fluvane/functions/function.h"
#include "fluvane/input/units.h"

namespace fluvane {

// The function that the data-file reader makes: its value and change are
// handed out through a units conversion.
class InputFunction : public Function {
 public:
  InputFunction(std::unique_ptr<InstructionList> list, const UnitConversion& conversion)
      : Function(std::move(list)), conversion_(conversion)
  {}

  double GiveValue() override { return conversion_.Apply(value_); }
  double GiveChange() override { return conversion_.Apply(change_); }
  // The time evaluation without a table, returning the converted value; the
  // function keeps the unconverted value and change.
  virtual double EvaluateTimeConverted(double t, double it, double dt, int step, const RunState& run);

  const UnitConversion& GiveConversion() const { return conversion_; }

 private:
  UnitConversion conversion_;
};

}  // namespace fluvane
