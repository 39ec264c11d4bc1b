// Helpers of the strakon end-to-end tests: the program run in a scratch
// directory, example inputs with lines replaced, and the blocks of the text
// results.
#pragma once

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "postfile/binaryreader.h"
#include "tests/e2erun.h"

namespace strakonrun {

using namespace e2e;

// Runs strakon in dir with the arguments; standard output and error go to
// stdout.txt and stderr.txt there. Gives the exit code.
inline int RunStrakon(const fs::path& dir, const std::string& arguments)
{
  return RunIn(dir, "'" + std::string(BIN_DIR) + "/strakon' " + arguments + " </dev/null >stdout.txt 2>stderr.txt");
}

// Lines of an input and what replaces each (dropped when empty).
using Edits = std::map<std::string, std::string>;

// The input of examples/strakon/<example> with the edits, written into dir
// under the given name.
inline void CopyExample(const std::string& example, const fs::path& dir, const std::string& name,
                        const Edits& edits = {})
{
  std::istringstream in(ReadText(fs::path(EXAMPLES_DIR) / "strakon" / example / (example + ".dat")));
  std::ofstream out(dir / name, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    const auto e = edits.find(line);
    if (e == edits.end())
      out << line << "\n";
    else if (!e->second.empty())
      out << e->second << "\n";
  }
}

// One result block: its rows in file order, each with its entity (the
// element number repeated over the Gauss points of an element).
struct Block {
  std::string name;  // with the unit, as in the file
  std::string analysis;
  std::string gaussSet;
  std::vector<std::pair<int, std::vector<double>>> rows;
  double step = 0.0;  // text results only
};

// The texts between double quotes on a line.
inline std::vector<std::string> Quoted(const std::string& line)
{
  std::vector<std::string> q;
  for (std::size_t a = line.find('"'); a != std::string::npos; a = line.find('"', a + 1)) {
    const std::size_t b = line.find('"', a + 1);
    q.push_back(line.substr(a + 1, b - a - 1));
    a = b;
  }
  return q;
}

// The "Freq_i [Hz]=" values of an information file.
inline std::vector<double> Frequencies(const fs::path& info)
{
  std::istringstream in(ReadText(info));
  std::vector<double> f;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Freq_", 0) == 0)
      f.push_back(std::stod(line.substr(line.find('=') + 1)));
  return f;
}

// The result blocks of a text results file, in file order.
inline std::vector<Block> ReadTextResults(const fs::path& file)
{
  std::istringstream in(ReadText(file));
  std::vector<Block> blocks;
  bool values = false;
  int entity = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Result ", 0) == 0) {
      const std::vector<std::string> q = Quoted(line);
      blocks.push_back({q[0], q[1], q.size() > 2 ? q[2] : "", {}});
      std::size_t afterAnalysis = 0;
      for (int k = 0; k < 4; ++k)
        afterAnalysis = line.find('"', afterAnalysis) + 1;
      blocks.back().step = std::stod(line.substr(afterAnalysis));
    } else if (line == "Values") {
      values = true;
    } else if (line == "End Values") {
      values = false;
    } else if (values) {
      std::istringstream row(line);
      if (line[0] != ' ')
        row >> entity;
      std::vector<double> v;
      for (double x; row >> x;)
        v.push_back(x);
      blocks.back().rows.push_back({entity, v});
    }
  }
  return blocks;
}

// The result blocks of a binary results file, in file order; empty when
// the file is incomplete.
inline std::vector<Block> ReadBinaryResults(const fs::path& file)
{
  bool complete = false;
  const std::string bytes = postfile::ReadGzipFile(file.string(), complete);
  if (!complete)
    return {};
  const postfile::BinaryPostData data =
      postfile::DecodeBinaryPost(std::span(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()));
  std::vector<Block> blocks;
  for (const postfile::BinaryResult& r : data.results) {
    Block b{r.first_name, r.second_name, r.gauss_set, {}};
    for (const postfile::BinaryRow& row : r.rows)
      b.rows.push_back({row.entity, std::vector<double>(row.values.begin(), row.values.end())});
    blocks.push_back(b);
  }
  return blocks;
}

}  // namespace strakonrun
