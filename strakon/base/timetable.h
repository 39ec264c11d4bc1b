#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace strakon {

using ClockFunction = int64_t (*)();

// Clock of the time table and of the elapsed-time helpers, in milliseconds
// of process CPU time; null restores the process clock.
void SetClock(ClockFunction clock);
int64_t GiveClockTicks();
double GiveElapsedSeconds(int64_t startTicks);

struct TimeNode;

// Handle of one nested timer. The first timer started opens "<label>.tim";
// stopping it writes the table of every timer started inside it. Timers
// are told apart by the address of their label, which must outlive the table.
class TimeTable {
 public:
  void Start(const char* label);
  void Stop();

  static void OpenFile(const char* label);
  // Adds the "Number of" header and the items-per-minute column.
  static void SetCount(const char* itemName, int32_t count);
  // Writes the stack of running timers and abandons the open table.
  static void PrintStack(std::ostream& os);

 private:
  TimeNode* parent_ = nullptr;
  int64_t start_ = 0;
};

}  // namespace strakon
