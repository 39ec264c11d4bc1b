// Generated strakon inputs of the shell and element-load end-to-end tests:
// square plates of every face family and straight beams.
#pragma once

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/strakonrun.h"

namespace strakonmodels {

using namespace strakonrun;

inline std::string Num(double v)
{
  char b[32];
  std::snprintf(b, sizeof b, "%.12g", v);
  return b;
}

// A square plate a x a of n x n cells of one family ("T3", "T6", "Q4",
// "Q8", "Q9") in the x-y plane; node numbers by grid point.
struct PlateMesh {
  std::string kind;
  int n = 0, m = 0;  // cells per side, grid points per side - 1
  double a = 1.0;
  std::map<std::pair<int, int>, int> number;
  std::vector<std::pair<double, double>> points;  // by node number - 1
  std::vector<std::vector<int>> elements;

  PlateMesh(const std::string& k, int cells, double side = 1.0) : kind(k), n(cells), a(side)
  {
    const bool quadratic = kind == "T6" || kind == "Q8" || kind == "Q9";
    m = quadratic ? 2 * n : n;
    const double h = a / m;
    for (int j = 0; j <= m; ++j) {
      for (int i = 0; i <= m; ++i) {
        if (kind == "Q8" && i % 2 == 1 && j % 2 == 1)
          continue;
        points.push_back({i * h, j * h});
        number[{i, j}] = static_cast<int>(points.size());
      }
    }
    const int s = quadratic ? 2 : 1;
    const auto id = [&](int i, int j) { return number.at({i, j}); };
    for (int J = 0; J < n; ++J) {
      for (int I = 0; I < n; ++I) {
        const int i = I * s, j = J * s;
        if (kind == "Q4") {
          elements.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1), id(i, j + 1)});
        } else if (kind == "Q8" || kind == "Q9") {
          elements.push_back({id(i, j), id(i + 2, j), id(i + 2, j + 2), id(i, j + 2), id(i + 1, j), id(i + 2, j + 1),
                              id(i + 1, j + 2), id(i, j + 1)});
          if (kind == "Q9")
            elements.back().push_back(id(i + 1, j + 1));
        } else if (kind == "T3") {
          elements.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1)});
          elements.push_back({id(i, j), id(i + 1, j + 1), id(i, j + 1)});
        } else {
          elements.push_back(
              {id(i, j), id(i + 2, j), id(i + 2, j + 2), id(i + 1, j), id(i + 2, j + 1), id(i + 1, j + 1)});
          elements.push_back(
              {id(i, j), id(i + 2, j + 2), id(i, j + 2), id(i + 1, j + 1), id(i + 1, j + 2), id(i, j + 1)});
        }
      }
    }
  }

  bool OnEdgeX(int i) const { return i == 0 || i == m; }
  int Centre() const { return number.at({m / 2, m / 2}); }

  // The mesh block; place(x, y, out) gives the position of a grid point.
  template <class Place>
  std::string MeshText(Place place) const
  {
    std::string t = std::string("mesh\nMESH dimension = 3 ElemType ") +
                    (kind[0] == 'T' ? "Triangle" : "Quadrilateral") + " Nnode = " + std::to_string(elements[0].size()) +
                    "\nCoordinates\n";
    for (std::size_t k = 0; k < points.size(); ++k) {
      double x[3];
      place(points[k].first, points[k].second, x);
      t += std::to_string(k + 1) + " " + Num(x[0]) + " " + Num(x[1]) + " " + Num(x[2]) + "\n";
    }
    t += "end coordinates\nElements\n";
    for (std::size_t e = 0; e < elements.size(); ++e) {
      t += std::to_string(e + 1);
      for (int v : elements[e])
        t += " " + std::to_string(v);
      t += " 1\n";
    }
    return t + "end elements\n";
  }
  std::string MeshText() const
  {
    return MeshText([](double x, double y, double* p) { p[0] = x, p[1] = y, p[2] = 0.0; });
  }

  // Supports of the grid points that pass the test (i, j), with flags.
  template <class Test>
  std::string Supports(Test test, const std::string& flags) const
  {
    std::string t = "constraints\n";
    for (const auto& [ij, k] : number) {
      if (test(ij.first, ij.second))
        t += std::to_string(k) + " " + flags + " 0 0 0 0 0 0\n";
    }
    return t + "end\n";
  }

  // Hard simple support on all four sides: w and the rotation about each
  // side's in-plane normal fixed.
  std::string SimpleSupports() const
  {
    std::string t = "constraints\n";
    for (const auto& [ij, k] : number) {
      const bool x = ij.first == 0 || ij.first == m, y = ij.second == 0 || ij.second == m;
      if (!x && !y)
        continue;
      std::string f = "001000";
      if (x)
        f[3] = '1';
      if (y)
        f[4] = '1';
      t += std::to_string(k) + " " + f + " 0 0 0 0 0 0\n";
    }
    return t + "end\n";
  }

  // One load line per element.
  std::string ElementLines(const std::string& keyword, const std::string& values) const
  {
    std::string t = "static_load\n" + keyword + "\n";
    for (std::size_t e = 0; e < elements.size(); ++e)
      t += std::to_string(e + 1) + " " + values + "\n";
    return t + "end\nend\n";
  }
};

// The rows of the block of that name (unit suffix aside) and analysis.
inline const Block* FindBlock(const std::vector<Block>& blocks, const std::string& name,
                              const std::string& analysis = "Estatic")
{
  for (const Block& b : blocks) {
    if ((b.name == name || b.name.rfind(name + " (", 0) == 0) && b.analysis == analysis)
      return &b;
  }
  return nullptr;
}

inline std::vector<std::string> BlockNames(const std::vector<Block>& blocks)
{
  std::vector<std::string> names;
  for (const Block& b : blocks)
    names.push_back(b.name.substr(0, b.name.find(" (")));
  return names;
}

// Writes the input into a scratch directory, runs strakon on it and gives
// its text results; the exit code goes to code.
inline std::vector<Block> RunModel(const std::string& group, const std::string& name, const std::string& input,
                                   int& code, const std::string& options = "")
{
  const fs::path dir = ScratchDir(group, name);
  WriteText(dir / "model.dat", input);
  code = RunStrakon(dir, options + " -e model.err model.dat");
  if (!fs::exists(dir / "model.moravel.res"))
    return {};
  return ReadTextResults(dir / "model.moravel.res");
}

}  // namespace strakonmodels
