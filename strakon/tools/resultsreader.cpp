// Reader of the plain-text results files of the comparison tool.
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "strakon/base/messages.h"
#include "strakon/model/inputwords.h"
#include "strakon/tools/resultscomparer.h"

namespace strakon {

namespace {

// No value array beyond this many slots, and no file beyond FileValues: an
// entity number that needs more is refused as a malformed line rather than
// grown into.
constexpr int64_t MaxValues = int64_t(1) << 25;
// In doubles this is 512 MiB for the results kept from one file, twice what a single result may
// take. Both limits lie far below INT32_MAX, so the casts to int32_t before each Resize lose
// nothing.
constexpr int64_t FileValues = int64_t(1) << 26;
// Entities given room when no earlier result at the same location suggests a count.
constexpr int32_t FirstRoom = 5000;
// Together with MaxComponents this keeps one entity at no more than 12000 values, so EntitySize
// cannot overflow.
constexpr int32_t MaxPoints = 1000;
// Sizes the buffer in ScanPoint; it must not be less than the largest entry of ComponentsOf.
constexpr int32_t MaxComponents = 12;

// Ends the reading for good, so callers need no return after it. A helper that has already printed
// a reason returns false, and its caller adds the line number through this.
[[noreturn]] __attribute__((format(printf, 1, 2))) void Stop(const char* format, ...)
{
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fflush(stdout);
  ExitWithError();
}

// Lines of a file counted from 1, without their line ends.
class LineReader {
 public:
  // Binary mode leaves the bytes as they are on every platform.
  explicit LineReader(const char* name) : is_(name, std::ios::binary) {}
  bool IsOpen() const { return is_.is_open(); }
  bool Next(std::string& line)
  {
    if (!ReadLine(is_, line))
      return false;
    // Counted only after a successful read, so at the end of the file Number still gives the last
    // line there was, and 0 for an empty file.
    number_++;
    return true;
  }
  int Number() const { return number_; }

 private:
  std::ifstream is_;
  int number_ = 0;
};

// Words separated by white space; a word beginning with a double quote runs
// to the next one, without the quotes.
bool SplitWords(const std::string& line, std::vector<std::string>& words)
{
  // The vector is reused from line to line. With text such as Result "S" "Load case" 1 it ends up
  // as four words: Result, S, Load case and 1.
  words.clear();
  std::size_t i = 0;
  const std::size_t n = line.size();
  for (;;) {
    while (i < n && std::isspace(static_cast<unsigned char>(line[i])))
      i++;
    if (i == n)
      return true;
    if (line[i] == '"') {
      const std::size_t close = line.find('"', i + 1);
      if (close == std::string::npos) {
        std::printf("error: bad use of character: '\"'\n");
        return false;
      }
      words.push_back(line.substr(i + 1, close - i - 1));
      // Scanning goes on right after the closing quote, so no white space is needed there. An
      // empty pair of quotes gives an empty word, which still counts as one.
      i = close + 1;
    } else {
      const std::size_t start = i;
      while (i < n && !std::isspace(static_cast<unsigned char>(line[i])))
        i++;
      words.push_back(line.substr(start, i - start));
    }
  }
}

// True when the line, after white space, begins with the word.
bool LineStartsWith(const std::string& line, const char* word)
{
  // A blank line gives npos and is no match. The test is on a prefix: "end" also accepts End
  // GaussPoints.
  const std::size_t start = line.find_first_not_of(" \t");
  return start != std::string::npos && StartsNoCase(line.substr(start), word);
}

bool ReadNumber(const std::string& word, double& value)
{
  char* end = nullptr;
  value = std::strtod(word.c_str(), &end);
  // The whole word must be a number: 1.5 passes, 1.5x and an empty word do not.
  return end != word.c_str() && *end == '\0';
}

bool ReadInteger(const std::string& word, int32_t& value)
{
  char* end = nullptr;
  // strtol reports overflow through errno but does not reset it, so an old error would otherwise
  // refuse a good word. The range test matters where long is wider than 32 bits.
  errno = 0;
  const long v = std::strtol(word.c_str(), &end, 10);
  if (end == word.c_str() || *end != '\0' || errno != 0 || v < INT32_MIN || v > INT32_MAX)
    return false;
  value = static_cast<int32_t>(v);
  return true;
}

// Reads up to max reals from text, as a formatted scan does; gives the count.
int ScanReals(const char* text, double* values, int max)
{
  int count = 0;
  while (count < max) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // Nothing was converted: either the text has ended or something other than a number follows.
    // What lies beyond max values is not looked at.
    if (end == text)
      break;
    values[count++] = v;
    text = end;
  }
  return count;
}

int32_t ElemTypeCode(const std::string& word)
{
  static const char* const names[] = {"Linear", "Triangle", "Quadrilateral", "Tetrahedra", "Hexahedra"};
  // The code is the position in the table plus one, so the order of the names must stay that of
  // GaussPointsSet::ElemType; 0 means unknown.
  for (int32_t t = 0; t < 5; ++t) {
    if (EqualNoCase(word, names[t]))
      return t + 1;
  }
  return 0;
}

int32_t ResultTypeCode(const std::string& word)
{
  static const char* const names[] = {"Scalar",     "Vector",   "Matrix", "PlainDeformationMatrix",
                                      "MainMatrix", "LocalAxes"};
  // The order must stay that of Result::Type, which also indexes the table in ComponentsOf.
  for (int32_t t = 0; t < 6; ++t) {
    if (EqualNoCase(word, names[t]))
      return t + 1;
  }
  return 0;
}

int32_t ComponentsOf(int32_t type)
{
  // Entry 0 only fills the place of the unknown type. A Vector has 4 because its modulus is stored
  // after the three components.
  static const int32_t components[] = {0, 1, 4, 6, 4, 12, 3};
  return components[type];
}

// Natural coordinates per Gauss point of an element type.
int32_t NaturalDimension(int32_t type)
{
  return type == 1 ? 1 : (type <= 3 ? 2 : 3);
}

bool ReadGaussPointsBlock(LineReader& in, std::string line, GaussPointsSet& set)
{
  std::vector<std::string> words;
  int32_t wanted = 0;  // natural coordinates still to read
  bool named = false;
  for (bool first = true;; first = false) {
    // Checked before the words, so an end line closes the block even while coordinates are still
    // expected. The first line is the one the caller has already read.
    if (!first && LineStartsWith(line, "end"))
      break;
    if (!SplitWords(line, words))
      return false;
    for (std::size_t i = 0; i < words.size(); ++i) {
      const std::string& w = words[i];
      const bool hasNext = i + 1 < words.size();
      double x;
      // While numbers are due, each word must be one, and they may be spread over several lines.
      // For 4 points of a Quadrilateral, 4 * 2 = 8 words are taken this way.
      if (wanted > 0) {
        if (!ReadNumber(w, x))
          return false;
        set.Coordinates.Resize(set.Coordinates.Length() + 1, x);
        wanted--;
      } else if (EqualNoCase(w, "GaussPoints") && hasNext) {
        set.Name = words[++i];
        named = true;
      } else if (EqualNoCase(w, "ElemType") && hasNext) {
        set.ElemType = ElemTypeCode(words[++i]);
        if (set.ElemType == 0) {
          std::printf("error: unknown elemtype: '%s'\n", words[i].c_str());
          return false;
        }
      } else if (EqualNoCase(w, "Points:") && hasNext) {
        if (!ReadInteger(words[++i], set.Points) || set.Points < 1 || set.Points > MaxPoints)
          return false;
      } else if (EqualNoCase(w, "Coordinates:") && hasNext) {
        set.GivenCoordinates = EqualNoCase(words[++i], "Internal") ? 0 : 1;
        // The count is fixed at this moment, so the element type and the number of points must
        // stand earlier in the block.
        if (set.GivenCoordinates && set.ElemType)
          wanted = set.Points * NaturalDimension(set.ElemType);
      }
    }
    if (!in.Next(line))
      return false;
  }
  // A block needs a name, by which results find it, and at least one point, since the points scale
  // the size of an entity.
  return named && set.Points >= 1;
}

// Interprets the words of one header line; false when the block fails.
bool ReadHeaderWords(const std::vector<std::string>& words, ResultsComparer::SetList& sets, Result& r)
{
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string& w = words[i];
    if (EqualNoCase(w, "Result")) {
      // The keyword needs four words after it on the same line: name, analysis, step and type, in
      // that order.
      if (i + 4 >= words.size() || !ReadNumber(words[i + 3], r.Step))
        return false;
      r.Name = words[i + 1];
      r.Analysis = words[i + 2];
      r.Type = ResultTypeCode(words[i + 4]);
      if (r.Type == 0) {
        std::printf("error: unknown type 'pcharnew'\n");
        return false;
      }
      i += 4;
    } else if (EqualNoCase(w, "OnNodes")) {
      r.Location = 0;
    } else if (EqualNoCase(w, "OnGaussPoints")) {
      r.Location = 1;
      r.Set = nullptr;
      if (i + 1 < words.size()) {
        const std::string& name = words[++i];
        int32_t cursor = 0;
        // Only sets already read from this file can be found, so a GaussPoints block must come
        // before the results that use it. The name must match in letter case too, and the first of
        // several equal names is taken.
        while (auto* s = sets.Next(cursor)) {
          if (s->Name == name) {
            r.Set = s;
            break;
          }
        }
      }
      if (!r.Set) {
        std::printf("error: unknown gauss points 'pcharnew'\n");
        return false;
      }
    }
  }
  return true;
}

// From the Result line (or a ranges-table line that opens the header) to
// the Values line.
bool ReadResultHeader(LineReader& in, std::string line, ResultsComparer::SetList& sets, Result& r)
{
  std::vector<std::string> words;
  for (;;) {
    if (LineStartsWith(line, "Values"))
      break;
    if (!SplitWords(line, words) || !ReadHeaderWords(words, sets, r))
      return false;
    if (!in.Next(line))
      return false;
  }
  // Values may be reached without a Result line, for instance after a ranges table alone; the type
  // is then still 0 and the result is refused.
  if (r.Type == 0 || (r.Location == 1 && !r.Set))
    return false;
  r.Components = ComponentsOf(r.Type);
  return true;
}

// Reads the values of one point; false after the component message.
bool ScanPoint(const char* text, const Result& r, double* values)
{
  double scanned[MaxComponents];
  const int count = ScanReals(text, scanned, r.Components);
  // A vector may be written with or without its modulus. For 3 4 0 the fourth value becomes 5, so
  // both forms fill the same four slots.
  if (r.Type == 2 && count == 3) {
    scanned[3] = std::sqrt(scanned[0] * scanned[0] + scanned[1] * scanned[1] + scanned[2] * scanned[2]);
  } else if (count != r.Components) {
    std::printf("error: not correct number of components. Wanted: %i; There are: %i\n", r.Components, count);
    return false;
  }
  // Copied only once the point is complete, so a refused line leaves the slots untouched.
  std::copy(scanned, scanned + r.Components, values);
  return true;
}

// Grows the room by threes until it holds the entity; false for an entity
// number that has no place within the limit.
bool MakeRoom(Result& r, int32_t entity, int64_t limit)
{
  const int64_t size = r.EntitySize();
  // The product is formed in 64 bits, so a huge entity number is caught here and cannot wrap
  // around.
  if (entity < 1 || entity * size > limit)
    return false;
  if (entity <= r.Entities)
    return true;
  int64_t room = r.Entities;
  // Needs a room of at least 1, or it would not end; ReadResultValues sees to that. From 5000,
  // entity 20000 leads to 15000 and then 45000.
  while (room < entity)
    room *= 3;
  // The cut still leaves room for the entity, because entity * size was found to be within the
  // limit.
  room = std::min(room, limit / size);
  r.Entities = static_cast<int32_t>(room);
  r.Values.Resize(static_cast<int32_t>(room * size), Result::Missing);
  return true;
}

// Reads the value lines into a room of the given size; the values kept are
// taken from the file's budget.
void ReadResultValues(LineReader& in, Result& r, int32_t room, int64_t& budget)
{
  const int64_t size = r.EntitySize();
  const int64_t limit = std::min(MaxValues, budget);
  // Not even one entity would fit in what is left of the budget.
  if (limit < size)
    Stop("error: Line=%i\n", in.Number());
  // The room is only a first guess, kept between one entity and what the limit allows; MakeRoom
  // enlarges it as needed.
  r.Entities = static_cast<int32_t>(std::max<int64_t>(1, std::min<int64_t>(room, limit / size)));
  r.Values.Resize(static_cast<int32_t>(r.Entities * size), Result::Missing);
  int32_t highest = 0;
  std::string line;
  for (;;) {
    if (!in.Next(line))
      Stop("error: Line=%i\n", in.Number());
    if (StartsNoCase(line, "End"))
      break;
    char* text = nullptr;
    errno = 0;
    const long entity = std::strtol(line.c_str(), &text, 10);
    if (text == line.c_str()) {
      std::printf("error: not correct number of components. Wanted: %i; There are: %i\n", r.Components, 0);
      Stop("error: Line=%i\n", in.Number());
    }
    if (errno != 0 || entity < 1 || entity > INT32_MAX || !MakeRoom(r, static_cast<int32_t>(entity), limit))
      Stop("error: Line=%i\n", in.Number());
    const int32_t e = static_cast<int32_t>(entity);
    // Taken after MakeRoom, since a Resize may move the array. An entity that comes twice is
    // written to the same slots, so the later values stay.
    double* values = r.Values.Data() + (e - 1) * size;
    if (!ScanPoint(text, r, values))
      Stop("error: Line=%i\n", in.Number());
    // The further points stand on lines of their own, without the entity number.
    for (int32_t p = 2; p <= r.PointsPerEntity(); ++p) {
      if (!in.Next(line))
        Stop("error: could not finish reading values for element %i\n", e);
      if (!ScanPoint(line.c_str(), r, values + (p - 1) * r.Components))
        Stop("error: Line=%i\n", in.Number());
    }
    highest = std::max(highest, e);
  }
  // From here on Entities is the highest number read and no longer the room. A block without value
  // lines ends with 0 entities and an empty array.
  r.Entities = highest;
  r.Values.Resize(static_cast<int32_t>(highest * size), Result::Missing);
  budget -= highest * size;
}

}  // namespace

void ResultsComparer::ReadResultsFile(int file, const char* name)
{
  LineReader in(name);
  if (!in.IsOpen())
    Stop("error: could not read file '%s'\n", name);
  std::string line;
  // Only the beginning of the line has to agree. An empty file has no line at all, and the message
  // then gives 1 instead of 0.
  if (!in.Next(line) || line.rfind("Vistrel Post Results File 1.0", 0) != 0)
    Stop("error: It is possible only to read 'Vistrel Post Results File 1.0'. Line= %i\n", std::max(1, in.Number()));
  SetList& sets = Sets(file);
  ResultList& results = Results(file);
  int32_t lastEntities[2] = {0, 0};  // by location
  int64_t budget = FileValues;
  while (in.Next(line)) {
    if (StartsNoCase(line, "GaussPoints")) {
      auto* set = new GaussPointsSet;
      // The list takes the object before it is filled, and the place after the highest keeps the
      // order of the file.
      sets.Put(sets.Highest() + 1, set);
      if (!ReadGaussPointsBlock(in, line, *set))
        Stop("error: Line=%i\n", in.Number());
    } else if (StartsNoCase(line, "Result")) {
      auto* r = new Result;
      results.Put(results.Highest() + 1, r);
      if (!ReadResultHeader(in, line, sets, *r))
        Stop("error: Line=%i\n", in.Number());
      const int32_t previous = lastEntities[r->Location];
      ReadResultValues(in, *r, previous > 0 ? previous : FirstRoom, budget);
      // Read after ReadResultValues, when Entities is the real count. The next result at this
      // location starts with that room, which spares it the growing if it covers the same
      // entities.
      lastEntities[r->Location] = r->Entities;
    } else {
      Stop("error: Unknown line. Line=%i\n", in.Number());
    }
  }
}

}  // namespace strakon
