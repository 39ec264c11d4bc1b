/*
 * Measures nested stretches of processor time and writes them as an indented table. Starting a
 * timer moves down to a node for its label under the running one, and stopping it adds the elapsed
 * time and moves back up. All timers share one tree and one current node, so they must stop in the
 * reverse order of their starts. When the outermost timer stops, the table is written and the tree
 * released.
 */
#include "ground/base/clock.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <iomanip>
#include <locale>
#include <new>
#include <string>

#include "ground/base/error.h"
#include "ground/base/writefailure.h"
#include "ground/base/outputfile.h"

namespace fluvane {

namespace {

constexpr const char* kNoMemory = "No more memory available.";

OutputFile table;
std::string tableName;
// The node of the innermost running timer, or null when none runs.
TimerNode* current = nullptr;
bool off = false;
int level = 1;
ClockFunction readClock = ProcessClock;

// Searches direct children only, so the same label under two parents is timed in two nodes.
// Without a parent it finds nothing.
TimerNode* FindChild(TimerNode* parent, const char* label)
{
  for (TimerNode* node = parent ? parent->first : nullptr; node; node = node->next)
    if (node->label == label && node->text == label)
      return node;
  return nullptr;
}

TimerNode* NewChild(TimerNode* parent, const char* label)
{
  auto* node = new (std::nothrow) TimerNode{parent, nullptr, nullptr, nullptr, label, 0, 0.0, 0, label};
  if (!node)
    FatalError(kNoMemory);
  // Appending at the end lists siblings in the order of their first start. A root has no parent
  // and is linked to nothing.
  if (parent) {
    (parent->last ? parent->last->next : parent->first) = node;
    parent->last = node;
  }
  return node;
}

// The table from scratch, at the last stop.
void OpenTable()
{
  if (!table.Open(tableName))
    FatalError("Cannot open output file \"", tableName, "\"");
  table.Out().imbue(std::locale::classic());
  table.Out() << std::fixed << std::setprecision(1);
}

}  // namespace

std::int64_t ProcessClock()
{
  // Milliseconds. Widening and multiplying come before the division, so that neither overflow nor
  // whole-second rounding spoils the result.
  return static_cast<std::int64_t>(std::clock()) * 1000 / CLOCKS_PER_SEC;
}

TimeTable::TimeTable(const char* label)
{
  Start(label);
}

TimeTable::~TimeTable()
{
  Stop();
}

// Affects later starts only: a timer already running is still charged and written when it stops.
void TimeTable::SetOff(bool state)
{
  off = state;
}

void TimeTable::SetClock(ClockFunction function)
{
  readClock = function ? function : ProcessClock;
}

void TimeTable::Start(const char* label)
{
  if (off)
    return;
  // The outermost label names the file; its line in the table reads "Total Time" instead.
  if (!current) {
    OpenFile(label);
    label = "Total Time";
  }
  parent_ = current;
  TimerNode* node = FindChild(current, label);
  if (!node)
    node = NewChild(current, label);
  ++node->uses;
  current = node;
  running_ = true;
  // Read last, so that finding or creating the node is not charged to this timer.
  start_ = readClock();
}

void TimeTable::Stop()
{
  if (!running_)
    return;
  // The time goes to the current node, which is this timer's own only if the timers started inside
  // it have stopped.
  current->ticks += readClock() - start_;
  if (parent_) {
    current = parent_;
    return;
  }
  OpenTable();
  table.Out() << "\n Time Table: " << std::setfill('.') << std::setw(16) << " " << std::setfill(' ')
              << " cputime[s] (percent[%]) Uses\n\n";
  WriteNode(current);
  // WriteNode has deleted the tree, so the next start must begin a new one.
  current = nullptr;
  table.Out() << "\n\n";
  if (!table.Commit())
    FatalError(WriteFailure(tableName, errno));
}

// The table is checked at the first start but emptied only when written at
// the last stop, so that a run that stops keeps the previous run's table.
void TimeTable::OpenFile(const char* label)
{
  tableName = std::string(label) + ".tim";
  OutputFile check;
  if (!check.Open(tableName))
    FatalError("Cannot open output file \"", tableName, "\"");
}

// Writes the node, its subtree and its following siblings, releasing them.
void TimeTable::WriteNode(TimerNode* node)
{
  while (node) {
    const double seconds = node->ticks * 0.001;
    double percent = 100.0;
    if (TimerNode* parent = node->parent) {
      parent->childSeconds += seconds;
      // A parent with no measured time would divide by zero; its children then keep 100 percent.
      if (parent->ticks != 0)
        percent = seconds * 100 / (parent->ticks * 0.001);
    }
    WriteLine(table.Out(), level, node->text.c_str(), seconds, percent, node->uses);
    ++level;
    // The children add their seconds to this node as they are written, so the remainder below can
    // only be worked out afterwards.
    WriteNode(node->first);
    if (seconds > 1.0 && node->childSeconds != 0) {
      // With 10 s in the node and 8.5 s in its children, 1.5 s or 15 percent is listed at the
      // children's depth.
      const double rest = seconds - node->childSeconds;
      const double share = rest * 100 / seconds;
      if (rest > 0.1 && share > 0.1)
        WriteLine(table.Out(), level, "Other operations", rest, share, 0);
    }
    --level;
    TimerNode* next = node->next;
    delete node;
    node = next;
  }
}

void TimeTable::WriteLine(std::ostream& out, int depth, const char* label, double seconds, double percent,
                          std::int32_t uses)
{
  out << "   ";
  for (int i = 1; i < depth; ++i)
    out << " . ";
  // Pads the label to a fixed width: "Total Time" has 10 characters and gets a field of 25. The
  // indentation is not counted, so deeper lines shift right.
  const int dots = 35 - static_cast<int>(std::strlen(label));
  out << label << " " << std::setfill('.') << std::setw(dots) << " " << std::setfill(' ');
  out << std::setw(7) << seconds << "[s] (" << std::setw(4) << percent << "[%])";
  // The line for other operations passes 0 and shows no count.
  if (uses != 0)
    out << " " << uses;
  out << "\n" << std::flush;
}

}  // namespace fluvane
