// Generated strakon inputs of the shell and element-load end-to-end tests:
// square plates of every face family and straight beams.
#pragma once

#include <algorithm>
#include <array>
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

// The end of a mesh block: its elements (node lists, material 1).
inline std::string ElementsText(const std::vector<std::vector<int>>& elements)
{
  std::string t = "end coordinates\nElements\n";
  for (std::size_t e = 0; e < elements.size(); ++e) {
    t += std::to_string(e + 1);
    for (int v : elements[e])
      t += " " + std::to_string(v);
    t += " 1\n";
  }
  return t + "end elements\n";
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
    return t + ElementsText(elements);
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

// A cantilever along x of length L and square section h x h clamped at
// x = 0, in nx x ny x ny cells of 20-noded hexahedra ("H20") or of six
// 10-noded tetrahedra each ("T10", along the paths from the cell's corner
// 000 to 111); node numbers by first use of the points of a lattice of half
// cells.
struct SolidBeam {
  std::string kind;
  int nx = 0, ny = 0;
  double L = 1.0, h = 0.1;
  std::map<std::array<int, 3>, int> number;
  std::vector<std::vector<int>> elements;

  SolidBeam(const std::string& k, int cellsAlong, int cellsAcross, double length, double side)
      : kind(k), nx(cellsAlong), ny(cellsAcross), L(length), h(side)
  {
    for (int i = 0; i < nx; ++i)
      for (int j = 0; j < ny; ++j)
        for (int m = 0; m < ny; ++m)
          AddCell({2 * i, 2 * j, 2 * m});
  }

  std::string MeshText() const
  {
    std::vector<std::string> lines(number.size());
    for (const auto& [p, k] : number)
      lines[static_cast<std::size_t>(k - 1)] = std::to_string(k) + " " + Num(p[0] * L / (2 * nx)) + " " +
                                               Num(p[1] * h / (2 * ny)) + " " + Num(p[2] * h / (2 * ny)) + "\n";
    std::string t = std::string("mesh\nMESH dimension = 3 ElemType ") + (kind == "H20" ? "Hexahedra" : "Tetrahedra") +
                    " Nnode = " + std::to_string(elements[0].size()) + "\nCoordinates\n";
    for (const std::string& l : lines)
      t += l;
    return t + ElementsText(elements);
  }

  std::string Clamped() const
  {
    std::string t = "constraints\n";
    for (const auto& [p, k] : number)
      if (p[0] == 0)
        t += std::to_string(k) + " 111 0 0 0\n";
    return t + "end\n";
  }

  // The corner nodes of the free end.
  std::vector<int> TipCorners() const
  {
    std::vector<int> tip;
    for (const auto& [p, k] : number)
      if (p[0] == 2 * nx && p[1] % (2 * ny) == 0 && p[2] % (2 * ny) == 0)
        tip.push_back(k);
    return tip;
  }

 private:
  int Node(const std::array<int, 3>& p) { return number.emplace(p, static_cast<int>(number.size()) + 1).first->second; }

  void AddCell(const std::array<int, 3>& o)
  {
    // Natural positions of the 20-noded layout: corners, the bottom edges,
    // the vertical edges, the top edges.
    static constexpr int hexa[20][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1},  {-1, 1, -1}, {-1, -1, 1},
                                        {1, -1, 1},   {1, 1, 1},   {-1, 1, 1},  {0, -1, -1}, {1, 0, -1},
                                        {0, 1, -1},   {-1, 0, -1}, {-1, -1, 0}, {1, -1, 0},  {1, 1, 0},
                                        {-1, 1, 0},   {0, -1, 1},  {1, 0, 1},   {0, 1, 1},   {-1, 0, 1}};
    static constexpr int edges[6][2] = {{0, 1}, {1, 2}, {0, 2}, {0, 3}, {1, 3}, {2, 3}};
    if (kind == "H20") {
      std::vector<int> e;
      for (const auto& q : hexa)
        e.push_back(Node({o[0] + 1 + q[0], o[1] + 1 + q[1], o[2] + 1 + q[2]}));
      elements.push_back(e);
      return;
    }
    std::array<int, 3> axes = {0, 1, 2};
    do {
      std::vector<std::array<int, 3>> t = {o};
      for (int axis : axes) {
        t.push_back(t.back());
        t.back()[static_cast<std::size_t>(axis)] += 2;
      }
      // An odd permutation of the axes gives a negative volume.
      if (((axes[0] > axes[1]) + (axes[0] > axes[2]) + (axes[1] > axes[2])) % 2)
        std::swap(t[1], t[2]);
      std::vector<int> e;
      for (const auto& p : t)
        e.push_back(Node(p));
      for (const auto& ab : edges) {
        std::array<int, 3> mid;
        for (std::size_t c = 0; c < 3; ++c)
          mid[c] = (t[static_cast<std::size_t>(ab[0])][c] + t[static_cast<std::size_t>(ab[1])][c]) / 2;
        e.push_back(Node(mid));
      }
      elements.push_back(e);
    } while (std::next_permutation(axes.begin(), axes.end()));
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
