/*
 * Carries nodal forces from a fluid mesh to a structural mesh through an octree and writes the
 * loads with four check files. InterpolateFluvanePressures runs the steps in a fixed order: the
 * fluid mesh is read and stripped of unused nodes, its node count sizes the force arrays, and the
 * forces file is then read against that count. The structural mesh follows, the tree is built over
 * the fluid's bounding box, and the interpolation fills the structural arrays that the writers
 * print. Bad input goes to ProjectionError at the step that finds it, so files written before that
 * step remain.
 */
#include "ground/base/outputfile.h"
#include "strakon/tools/projection.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <locale>
#include <string>
#include <vector>

#include "strakon/base/octtree.h"
#include "strakon/base/timetable.h"
#include "strakon/tools/tmesh.h"

namespace strakon {

namespace {

constexpr int32_t ListChunk = 25;
// Divisor that turns the size of the forces file into a bound on fluid node numbers: 8000 bytes
// allow numbers up to 1000.
constexpr std::uintmax_t MinForceRecord = 8;
// Each structural node number up to the highest costs a line of the check
// file and a few words of the tool's arrays, however few nodes the mesh
// has: numbers may reach this many per byte of the mesh file, plus a margin.
constexpr int64_t NumbersPerMeshByte = 16;
// With NumbersPerMeshByte, a mesh file of 1000 bytes gets the limit 10000 + 16 * 1000 = 26000.
constexpr int64_t NumberMargin = 10000;

std::ifstream OpenInput(const char* name)
{
  std::ifstream is(name, std::ios::binary);
  if (!is)
    ProjectionError(std::string("No se puede abrir el fichero '") + name + "'");
  // The classic locale keeps the point as decimal sign and allows no digit grouping, whatever the
  // global locale is.
  is.imbue(std::locale::classic());
  return is;
}

// Writes a whole output file; a file that cannot be written ends the tool.
template <typename Body>
void WriteFile(const char* name, Body body)
{
  if (!fluvane::CommitFile(name, body))
    ProjectionError(std::string("No se puede escribir el fichero '") + name + "'");
}

void ReadMesh(TMesh& mesh, const char* name, int renumber)
{
  std::ifstream is = OpenInput(name);
  mesh.Read(is, renumber);
}

struct Box {
  // Each axis starts inverted, minimum at +max and maximum at -max, so the first node sets both.
  // Without nodes the box stays inverted, so callers must have checked that there are some.
  double bounds[6] = {std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                      std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                      std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};
};

Box BoundingBox(TypedPlex<TNode>& nodes)
{
  Box box;
  int32_t cursor = 0;
  while (auto* n = nodes.Next(cursor)) {
    for (int a = 0; a < 3; ++a) {
      // Axis a keeps its minimum at 2a and its maximum at 2a + 1. The two tests are independent
      // because the first node has to pass both.
      if ((*n)[a] < box.bounds[2 * a])
        box.bounds[2 * a] = (*n)[a];
      if ((*n)[a] > box.bounds[2 * a + 1])
        box.bounds[2 * a + 1] = (*n)[a];
    }
  }
  return box;
}

}  // namespace

// The records must be numbered 1, 2, 3 and so on without gaps, because record i fills entry i of
// the arrays. A number that cannot be parsed gives -1 just as an early end does, while a wrong
// node number goes to ProjectionError.
int ReadFluvaneForces(std::istream& is, double* fx, double* fy, double* fz, int32_t n)
{
  TimeTable timer;
  timer.Start("ReadFluvaneForces");
  int result = FindWordOrEnd(is, "forcez") ? -1 : 0;
  for (int32_t i = 0; i < n && result == 0; ++i) {
    int c;
    // Skips whatever stands before the node number, such as line ends or the rest of a heading. c
    // is an int so that the end of the stream stays distinct from every character.
    while ((c = is.peek()) != std::char_traits<char>::eof() && !std::isdigit(c))
      is.get();
    int32_t node = 0;
    if (c == std::char_traits<char>::eof() || !(is >> node >> fx[i] >> fy[i] >> fz[i]))
      result = -1;
    else if (node != i + 1)
      ProjectionError("Fichero de datos de Fluvane incorrecto.\nSe esperaban las fuerzas del nodo " +
                      std::to_string(i + 1) + " y se encontr\xF3 el nodo " + std::to_string(node) + ".");
  }
  timer.Stop();
  return result;
}

void WriteForceResults(std::ostream& os, const double* fx, const double* fy, const double* fz, int32_t n, int32_t t)
{
  os << "FORCE           2    " << 0 << "   2    1    1    1\n";
  os << "FORCEX\nFORCEY\nFORCEZ\n";
  // The longest line, a ten-digit number and three %g values of up to 13 characters, takes about
  // 55 bytes.
  char line[128];
  for (int32_t i = 1; i <= n; ++i) {
    std::snprintf(line, sizeof line, "\t%d\t%g\t%g\t%g\n", i, fx[i - 1], fy[i - 1], fz[i - 1]);
    os << line;
  }
  // Runs only when t exceeds n; a caller that wants no padding passes 0.
  for (int32_t i = n + 1; i <= t; ++i) {
    std::snprintf(line, sizeof line, "\t%d\t%g\t%g\t%g\n", i, 0.0, 0.0, 0.0);
    os << line;
  }
}

void InterpolateFluvanePressures(int argc, const char* const* argv)
{
  // Checked before the time table opens, so that a wrong call leaves no file.
  if (argc != 6)
    ProjectionError(std::string("Usage: ") + argv[0] + " -t Fluvane_mesh Fluvane_res Strakon_mesh Strakon_out\n");
  TimeTable timer;
  timer.Start("time");
  TMesh fluid(ListChunk, ListChunk, 0, 0, 0);
  TMesh structure(ListChunk, ListChunk, 0, 0, 0);

  // A fluid node needs its record in the forces file: at least a number, a
  // separator and three values, 8 bytes.
  std::error_code unknown;
  // The overload with an error code does not throw. If the size cannot be had, the limit keeps the
  // value the mesh was built with.
  const std::uintmax_t forcesSize = std::filesystem::file_size(argv[3], unknown);
  if (!unknown)
    fluid.NodeNumberLimit = std::max<int64_t>(1, static_cast<int64_t>(forcesSize / MinForceRecord));
  ReadMesh(fluid, argv[2], 1);
  fluid.RemoveUnusedNodes();
  if (fluid.Nodes.Highest() == 0)
    ProjectionError("Fichero de malla de Fluvane incorrecto.\nNo se encontr\xE1 la lista de nodos.");
  if (fluid.Elems.Highest() == 0)
    ProjectionError("Fichero de malla de Fluvane incorrecto.\nNo se encontr\xE1 la lista de elementos.");
  // Taken after the unused nodes are gone, so it is also the number of force records the file must
  // hold.
  const int32_t n = fluid.Nodes.Highest();
  std::vector<double> fx(n), fy(n), fz(n);
  {
    std::ifstream is = OpenInput(argv[3]);
    if (ReadFluvaneForces(is, fx.data(), fy.data(), fz.data(), n) != 0)
      ProjectionError("Fichero de datos de Fluvane incorrecto");
  }
  WriteFile("test.fluvane.res",
            [&](std::ostream& os) { WriteForceResults(os, fx.data(), fy.data(), fz.data(), n, 0); });

  // The structural numbering is bounded by the size of its file, whatever
  // numbers the mesh uses.
  const std::uintmax_t meshSize = std::filesystem::file_size(argv[4], unknown);
  // The size is capped at INT32_MAX before the product, which then stays near 3.4e10 and fits in
  // int64_t.
  if (!unknown)
    structure.NodeNumberLimit =
        NumberMargin + NumbersPerMeshByte * static_cast<int64_t>(std::min<std::uintmax_t>(meshSize, INT32_MAX));
  ReadMesh(structure, argv[4], 0);
  // Kept from before the removal, which can lower the highest number: the force check file is
  // padded with zero lines up to m0.
  const int32_t m0 = structure.Nodes.Highest();
  structure.RemoveUnusedNodes();
  if (structure.Nodes.Highest() == 0 || structure.Elems.Highest() == 0)
    ProjectionError("Fichero de malla de Strakon incorrecto");
  if (structure.TElemType != fluid.TElemType)
    ProjectionError("Las mallas de Fluvane y de Strakon tienen distinto tipo de elemento.");
  const int32_t m = structure.Nodes.Highest();
  std::vector<double> Fx(m, 0.0), Fy(m, 0.0), Fz(m, 0.0);

  // Built from the nodes left after the removal, so that stray unused nodes do not stretch the
  // tree.
  const Box box = BoundingBox(fluid.Nodes);
  const double* b = box.bounds;
  // Stops only when all three extents are below 1e-7. A flat mesh, say 1 by 1 by 0, goes on.
  if (b[1] - b[0] < 1e-7 && b[3] - b[2] < 1e-7 && b[5] - b[4] < 1e-7)
    ProjectionError("error in OctTree::OctTree. OctTree too small\n");
  OctTree tree(b[0], b[1], b[2], b[3], b[4], b[5], nullptr);
  fluid.FillOctTree(tree);
  structure.InterpolateForces(tree, fx.data(), fy.data(), fz.data(), Fx.data(), Fy.data(), Fz.data());

  WriteFile(argv[5], [&](std::ostream& os) { structure.WriteForceLoads(os, Fx.data(), Fy.data(), Fz.data()); });
  WriteFile("test.moravel.res",
            [&](std::ostream& os) { WriteForceResults(os, Fx.data(), Fy.data(), Fz.data(), m, m0); });
  WriteFile("test.moravel.msh", [&](std::ostream& os) { structure.Write(os, 1); });
  WriteFile("test.fluvane.msh", [&](std::ostream& os) { fluid.Write(os, 0); });
  tree.FreeChildren();
  timer.Stop();
}

}  // namespace strakon
