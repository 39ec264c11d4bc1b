#pragma once

#include <string>
#include <utility>

namespace panel {

// Appends text to the log: open in append mode, write, flush, close, so the
// log is complete up to a failure. A log that cannot be written ends the run.
void ANOTA(const std::string& log, const char* texto);

// "Per Cent" lines of a long loop: after item `cuenta` (counted from 1 by the
// caller's own rule), a line is logged when cuenta - mark equals the step.
class Progreso {
 public:
  Progreso(std::string log, int paso) : log_(std::move(log)), paso_(paso) {}
  void tras(int cuenta);
  // The closing "100" line, unless the percentages already passed 100.
  void cierra();

 private:
  std::string log_;
  int paso_;
  int porcentaje_ = 0;
  int marca_ = 0;
};

}  // namespace panel
