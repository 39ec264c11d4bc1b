#pragma once

#include <memory>
#include <string>

#include "fluvane/functions/compiler.h"
#include "fluvane/functions/function.h"
#include "ground/base/owningplex.h"
#include "ground/base/reavec.h"

namespace fluvane {

class Input;

// A numbered table of user functions, F(n) = expression; the functions may
// refer to each other as F(n) and dF(n). The table owns its compiler and its
// functions.
class FuncTbl {
 public:
  FuncTbl(std::unique_ptr<Compiler> compiler, int chunkSize, const std::string& name);
  FuncTbl(const FuncTbl&) = delete;
  FuncTbl& operator=(const FuncTbl&) = delete;
  virtual ~FuncTbl();

  // Reads one definition "F ( n ) = expression" from the current card.
  virtual void Read(Input& input);
  // Evaluates every function in ascending number at a time. The
  // evaluations read MaxV and Autodt from the run state they are given.
  virtual void EvaluateAll(double t, double it, double dt, int step, const RunState& run);
  virtual Function* GiveFunction(int n);
  virtual int Exists(int n);
  virtual int IsConstant(int n);
  virtual int IsVariable(int n);
  virtual int UsesNodalValues(int n, int flag);
  // F(n): 1.0 for n = 0; fatal for a missing function.
  virtual double GiveValue(int n);
  // dF(n): 1.0 for n = 0; fatal for a missing function.
  virtual double GiveChange(int n);
  // Fills res with function n over a set of nodes (the default where a
  // coordinate vector is shorter than res, or everywhere when n is missing).
  virtual void value(int n, double t, double it, double dt, const ReaVec& x, const ReaVec& y, const ReaVec& z,
                     const ReaVec& w, ReaVec& res, double def, const RunState& run);
  virtual double EvaluateAt(int n, const EvaluationPoint& point, double def, const RunState& run);
  virtual void Clear();

  Compiler& GiveCompiler() { return *compiler_; }

 protected:
  std::unique_ptr<Compiler> compiler_;
  OwningPlex<Function> functions_;
};

}  // namespace fluvane
