#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace fluvane {

// CPU time of the process in milliseconds.
std::int64_t ProcessClock();

using ClockFunction = std::int64_t (*)();

// One timed phase under a given parent; identified by its label pointer and
// text. The text is kept: a label may die before the table is written.
struct TimerNode {
  TimerNode* parent;
  TimerNode* next;
  TimerNode* first;
  TimerNode* last;
  const char* label;
  std::int64_t ticks;   // accumulated milliseconds
  double childSeconds;  // filled by the output
  std::int32_t uses;
  std::string text;
};

// Scope timer: the constructor starts the phase, the destructor stops it.
// The first timer opened names the table file "<label>.tim" and becomes the
// root "Total Time"; closing the root writes the table. Phases are told apart
// by the label pointer, so one call site entered repeatedly is one line (a
// pointer reused for another text is another phase).
class TimeTable {
 public:
  explicit TimeTable(const char* label);
  ~TimeTable();
  TimeTable(const TimeTable&) = delete;
  TimeTable& operator=(const TimeTable&) = delete;

  // Off switch of the whole facility ("-no_timetable").
  static void SetOff(bool off);
  // Clock of every timer; null restores ProcessClock.
  static void SetClock(ClockFunction clock);

 private:
  void Start(const char* label);
  void Stop();
  static void OpenFile(const char* label);
  static void WriteNode(TimerNode* node);
  static void WriteLine(std::ostream& out, int level, const char* label, double seconds, double percent,
                        std::int32_t uses);

  bool running_ = false;
  TimerNode* parent_ = nullptr;
  std::int64_t start_ = 0;
};

}  // namespace fluvane
