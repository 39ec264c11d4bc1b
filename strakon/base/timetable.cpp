/*
 * Measures nested stretches of work and writes them as an indented tree with shares of the
 * enclosing time. Start moves the shared current node down to a child, and Stop adds the elapsed
 * ticks and moves back up. Stopping the outermost timer prints the tree, then clears it and closes
 * the file. Because all handles work on one shared state, timers have to be stopped in the reverse
 * order of their starts.
 */
#include "strakon/base/timetable.h"

#include <iomanip>
#include <iostream>
#include <locale>
#include <memory>

#include "ground/base/clock.h"
#include "ground/base/outputfile.h"
#include "platform/fatal/fatal.h"

namespace strakon {

// A node owns its first child and its next sibling; parent and last are plain pointers into the
// same tree. The sum childSeconds is filled only while the table is written.
struct TimeNode {
  TimeNode* parent = nullptr;
  std::unique_ptr<TimeNode> next;
  std::unique_ptr<TimeNode> first;
  TimeNode* last = nullptr;
  const char* label = nullptr;
  int64_t ticks = 0;
  double childSeconds = 0.0;
  int32_t uses = 0;
};

namespace {

struct TableState {
  ClockFunction clock = nullptr;
  std::unique_ptr<TimeNode> root;
  TimeNode* current = nullptr;
  std::unique_ptr<fluvane::OutputFile> file;
  int32_t count = 0;
  std::string itemName;
  int level = 1;
};

TableState& State()
{
  static TableState state;
  return state;
}

void WriteLine(std::ostream& os, int level, const char* label, double seconds, double percent, int32_t uses)
{
  TableState& s = State();
  os << "   ";
  for (int i = 1; i < level; i++)
    os << " . ";
  const int length = static_cast<int>(std::char_traits<char>::length(label));
  // Dots fill the label up to a common column: a label of 3 characters gets 27 dots and a space.
  os << label << ' ' << std::setfill('.') << std::setw(31 - length) << ' ' << std::setfill(' ');
  os << std::fixed << std::setprecision(5) << std::setw(7) << seconds << "[s] (" << std::setw(4) << percent << "[%])";
  if (uses != 0)
    os << ' ' << uses;
  // The rate is per minute: 50 items in 2 seconds print as 1500. Zero seconds are left out to
  // avoid the division.
  if (s.count != 0 && seconds > 0)
    os << " -- " << std::setprecision(0) << s.count / seconds * 60;
  os << '\n';
  os.flush();
}

void WriteNode(std::ostream& os, TimeNode* node)
{
  for (; node; node = node->next.get()) {
    TableState& s = State();
    const double seconds = node->ticks * 0.001;
    // The share stays at 100 for the root and below a parent with zero ticks, where no ratio
    // exists.
    double percent = 100.0;
    if (node->parent) {
      node->parent->childSeconds += seconds;
      const double parentSeconds = node->parent->ticks * 0.001;
      if (parentSeconds != 0)
        percent = seconds * 100 / parentSeconds;
    }
    WriteLine(os, s.level, node->label, seconds, percent, node->uses);
    s.level++;
    WriteNode(os, node->first.get());
    // This must follow the recursion, in which the children add their seconds to this node. With 5
    // s in the node and 4 s in its children, the extra line shows 1 s and 20 %.
    if (seconds > 1.0 && node->childSeconds != 0) {
      const double rest = seconds - node->childSeconds;
      const double restPercent = rest * 100 / seconds;
      if (rest > 0.1 && restPercent > 0.1)
        WriteLine(os, s.level, "Other operations", rest, restPercent, 0);
    }
    s.level--;
  }
}

void WriteHeader(std::ostream& os)
{
  TableState& s = State();
  if (s.count != 0)
    os << "\n Number of " << s.itemName << "=" << s.count << "\n\n";
  os << "\n   Time Table: " << std::setfill('.') << std::setw(16) << ' ' << std::setfill(' ')
     << " cputime[s] (percent[%]) Uses";
  if (s.count != 0)
    os << " -- " << s.itemName << "/min";
  os << "\n\n";
}

}  // namespace

void SetClock(ClockFunction clock)
{
  State().clock = clock;
}

int64_t GiveClockTicks()
{
  ClockFunction clock = State().clock;
  return clock ? clock() : fluvane::ProcessClock();
}

double GiveElapsedSeconds(int64_t startTicks)
{
  return (GiveClockTicks() - startTicks) * 0.001;
}

void TimeTable::OpenFile(const char* label)
{
  TableState& s = State();
  std::string name = std::string(label) + ".tim";
  s.file = std::make_unique<fluvane::OutputFile>();
  if (!s.file->Open(name, fluvane::OutputFile::Mode::Fresh)) {
    std::cerr << "Cannot open output file \"" << name << "\"";
    platform::EndFatal(2);
  }
  // The classic locale keeps the decimal point independent of the global locale.
  s.file->Out().imbue(std::locale::classic());
}

void TimeTable::SetCount(const char* itemName, int32_t count)
{
  State().itemName = itemName;
  State().count = count;
}

void TimeTable::Start(const char* label)
{
  TableState& s = State();
  // A file opened beforehand through OpenFile is kept, so the first label does not rename it.
  if (!s.file)
    OpenFile(label);
  // The handle remembers where to return; null marks the outermost timer.
  parent_ = s.current;
  TimeNode* node = nullptr;
  if (!s.current) {
    s.root = std::make_unique<TimeNode>();
    node = s.root.get();
  } else {
    // A label started again under the same parent reuses its node, so time and uses add up in one
    // line.
    for (TimeNode* child = s.current->first.get(); child && !node; child = child->next.get())
      if (child->label == label)
        node = child;
    if (!node) {
      auto fresh = std::make_unique<TimeNode>();
      node = fresh.get();
      // The slot is whichever pointer will own the new node: next of the last child, or first when
      // there are none. This keeps children in the order of their first start.
      std::unique_ptr<TimeNode>& slot = s.current->last ? s.current->last->next : s.current->first;
      slot = std::move(fresh);
      s.current->last = node;
    }
  }
  node->parent = s.current;
  node->label = label;
  node->uses++;
  s.current = node;
  // The clock is read last so that the search and allocation above are not counted.
  start_ = GiveClockTicks();
}

void TimeTable::Stop()
{
  TableState& s = State();
  s.current->ticks += GiveClockTicks() - start_;
  if (parent_) {
    s.current = parent_;
    return;
  }
  // After PrintStack there is no file; the tree is then dropped without being written.
  if (s.file) {
    WriteHeader(s.file->Out());
    WriteNode(s.file->Out(), s.root.get());
    s.file->Out() << "\n\n";
  }
  s.root.reset();
  s.current = nullptr;
  s.file.reset();
  // The count applies to one table and has to be set again for the next.
  s.count = 0;
}

void TimeTable::PrintStack(std::ostream& os)
{
  TableState& s = State();
  if (!s.file)
    return;
  os << " Current time table stack:\n\n";
  // Walks from the innermost running timer outwards to the root.
  for (TimeNode* node = s.current; node; node = node->parent)
    os << '\t' << node->label << '\n';
  os << '\n';
  s.file->Out() << "\n\n *** Time Table not produced due to error ***\n\n";
  s.file.reset();
}

}  // namespace strakon
