#include "res2vtk/resultsfile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <string_view>

#include "postfile/readerlines.h"

namespace res2vtk {

using postfile::BinaryPostData;
using postfile::BinaryResult;

namespace {

constexpr std::string_view kBinaryStart("\x1d\x09\0\0", 4);  // the start marker 2333, little-endian
constexpr std::string_view kTextEnd = "\nEnd Values";
constexpr std::string_view kBinaryEnd("\x0b\0\0\0End Values\0", 15);  // the string with its length

// A stream cut inside a block: the whole blocks (up to the last block end)
// and the first line of the cut block when that line is whole.
struct Cut {
  std::size_t whole = std::string::npos;  // npos: no block ends
  std::string line;
};

uint32_t LittleEndian32(std::string_view bytes)
{
  uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value |= uint32_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
  return value;
}

// Text form: blocks end with the line "End Values".
Cut TextCut(std::string_view bytes)
{
  Cut cut;
  const std::size_t end = bytes.rfind(kTextEnd);
  const std::size_t newline = end == std::string_view::npos ? end : bytes.find('\n', end + 1);
  if (newline == std::string_view::npos)
    return cut;
  cut.whole = newline + 1;
  const std::size_t line_end = bytes.find('\n', cut.whole);
  if (line_end != std::string_view::npos)
    cut.line = bytes.substr(cut.whole, line_end - cut.whole);
  if (!cut.line.empty() && cut.line.back() == '\r')
    cut.line.pop_back();
  return cut;
}

// Binary form: blocks end with the string "End Values"; a string is its
// 32-bit length, its bytes and a zero.
Cut BinaryCut(std::string_view bytes)
{
  Cut cut;
  const std::size_t end = bytes.rfind(kBinaryEnd);
  if (end == std::string_view::npos)
    return cut;
  cut.whole = end + kBinaryEnd.size();
  const std::string_view tail = bytes.substr(cut.whole);
  if (tail.size() >= 4 && LittleEndian32(tail) >= 1 && LittleEndian32(tail) <= tail.size() - 4)
    cut.line = tail.substr(4, LittleEndian32(tail) - 1);
  return cut;
}

BinaryPostData Decode(std::string_view bytes, bool binary)
{
  if (binary)
    return postfile::DecodeBinaryPost({reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()});
  return postfile::DecodeTextPost(bytes);
}

// True when the last step of the last block's analysis holds fewer of the
// results than the step before it: a text file cut between two blocks.
bool LastStepShort(const BinaryPostData& data)
{
  if (data.results.empty())
    return false;
  const BinaryResult& last = data.results.back();
  std::set<std::string> last_names, before_names;
  std::string before_step;
  for (auto r = data.results.rbegin(); r != data.results.rend(); ++r) {
    if (r->second_name != last.second_name)
      continue;
    if (before_step.empty() && r->step == last.step) {
      last_names.insert(r->first_name);
      continue;
    }
    if (before_step.empty())
      before_step = r->step;
    if (r->step != before_step)
      break;
    before_names.insert(r->first_name);
  }
  return last_names.size() < before_names.size() &&
         std::includes(before_names.begin(), before_names.end(), last_names.begin(), last_names.end());
}

// Removes every block of the step that the cut block's Result line names;
// when that line is cut, of the last step if it is short. Describes the cut
// step.
std::string DropCutStep(BinaryPostData& data, const std::string& line)
{
  BinaryResult named;
  if (line.empty() || !postfile::ParseResultLine(line, named).empty()) {
    if (data.results.empty())
      return "its first step";
    named = data.results.back();
    if (!LastStepShort(data))
      return "the step after \"" + named.second_name + "\" step " + named.step;
  }
  std::erase_if(data.results,
                [&](const BinaryResult& r) { return r.second_name == named.second_name && r.step == named.step; });
  return "\"" + named.second_name + "\" step " + named.step;
}

// The stream cut in its last block: the blocks before it without the cut
// step. Throws the original fault unless the stream ends in a block without
// its end after blocks that decode.
ResultsFile Recover(const std::string& path, const std::runtime_error& fault)
{
  bool complete = false;
  const std::string bytes = postfile::ReadGzipFile(path, complete);
  const bool binary = bytes.starts_with(kBinaryStart);
  const Cut cut = binary ? BinaryCut(bytes) : TextCut(bytes);
  if (cut.whole == std::string::npos || (complete && cut.whole == bytes.size()))
    throw fault;
  ResultsFile file;
  try {
    file.data = Decode(std::string_view(bytes).substr(0, cut.whole), binary);
  } catch (const std::runtime_error&) {
    throw fault;
  }
  file.cut_step = DropCutStep(file.data, cut.line);
  if (file.data.results.empty())
    throw std::runtime_error(path + " is cut in its first step: it holds no whole step to convert");
  return file;
}

}  // namespace

ResultsFile ReadResults(const std::string& path)
{
  if (std::filesystem::is_directory(path))
    throw std::runtime_error(path + " is a directory");
  try {
    ResultsFile file{postfile::ReadPostFile(path), ""};
    if (LastStepShort(file.data))
      file.cut_step = DropCutStep(file.data, "");
    return file;
  } catch (const std::runtime_error& fault) {
    if (std::ifstream(path).fail())
      throw;
    return Recover(path, fault);
  }
}

std::map<std::string, double> ReadFrequencies(const std::string& stem)
{
  std::map<std::string, double> frequencies;
  std::ifstream in(stem + ".freq");
  std::string name;
  double hertz = 0;
  while (in >> name >> hertz)
    frequencies[name] = hertz;
  return frequencies;
}

}  // namespace res2vtk
