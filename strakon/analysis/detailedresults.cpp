/*
 * Writes blocks of analysis results as XML text for a chosen list of nodes. Inside a block, nodal
 * values go straight to the stream, while Gauss-point values collect in points_ until an element
 * is complete, are extrapolated to its corners and added to sums_ and counts_, from which
 * EndResult prints means. A Gauss set has to be registered before a block names it, and the points
 * of one element must arrive consecutively and in order. While no file is open, the block calls
 * and Close return without effect.
 */
#include "strakon/analysis/detailedresults.h"

#include <algorithm>
#include <cstdio>

#include "ground/base/xmltext.h"
#include "strakon/base/messages.h"
#include "strakon/elements/gausstonodes.h"
#include "strakon/model/detailedresults.h"
#include "strakon/model/elem.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"

namespace strakon {

namespace {

using fluvane::EscapeXml;

constexpr char DiskFull[] = "error: Failed writing to disk. Probably the disk is full\n";

int CornerCount(int family)
{
  // A family outside the table gives 0 corners, so ElemResult finds no requested corner and drops
  // the element's points.
  static constexpr int corners[] = {0, 2, 3, 4, 4, 8};
  return family >= Linear && family <= Hexahedra ? corners[family] : 0;
}

// Components of each result type (Scalar, Vector, Matrix, plane-strain
// matrix, principal matrix, local axes).
int ComponentCount(int kind, int current)
{
  // The largest entry, 12, equals MaxComponents, the row length of every value buffer here; a
  // larger entry would overrun them. A kind outside 1 to 6 keeps the count of the previous block.
  static constexpr int counts[] = {0, 1, 3, 6, 4, 12, 3};
  return kind >= 1 && kind <= 6 ? counts[kind] : current;
}

}  // namespace

OutputDetailedResults::OutputDetailedResults(const DetailedResultsNodes& nodes)
    : ids_(nodes.Ids), sums_(nodes.Ids.size() * MaxComponents, 0.0), counts_(nodes.Ids.size(), 0)
{
  for (std::size_t i = 0; i < nodes.Ids.size(); ++i) {
    names_.push_back(EscapeXml(nodes.Names[i]));
    // emplace ignores an id already present: ids 5, 8, 5 map 5 to position 0, and position 2 never
    // receives values.
    index_.emplace(nodes.Ids[i], static_cast<int>(i));
  }
}

OutputDetailedResults::~OutputDetailedResults() = default;

void OutputDetailedResults::Open(const std::string& fileName)
{
  if (!out_.Open(fileName))
    FatalMessage("error: could not open file: ", fileName, "\n");
  std::fputs("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<!DOCTYPE strakon_results>\n<strakon_results>\n",
             out_.Stream());
}

void OutputDetailedResults::Close(double seconds, int32_t numNodes)
{
  if (!out_.IsOpen())
    return;
  std::fprintf(out_.Stream(), "<totaltime>%g</totaltime><totalnumnodes>%d</totalnumnodes>\n</strakon_results>\n",
               seconds, numNodes);
  if (!out_.Commit())
    FatalMessage(DiskFull);
}

void OutputDetailedResults::EnterGaussName(const std::string& name, int32_t points, int nodesIncluded, int family,
                                           bool interior)
{
  const auto same = [&](const GaussSet& s) { return s.name == name; };
  auto it = std::find_if(sets_.begin(), sets_.end(), same);
  if (it == sets_.end()) {
    if (static_cast<int>(sets_.size()) == MaxGaussSets)
      FatalMessage("error in OutputDetailedResults::EnterGaussName\n");
    sets_.push_back({name, points, nodesIncluded, family, interior, {}, {}});
    return;
  }
  // Emptying the matrices brings LU back to 0 rows, which makes Extrapolate rebuild them for the
  // new point count or family.
  if (it->points != points || it->family != family) {
    it->M = Matriu();
    it->LU = Matriu();
  }
  it->points = points;
  it->nodesIncluded = nodesIncluded;
  it->family = family;
  it->interior = interior;
}

void OutputDetailedResults::BeginResult(const std::string& name, const std::string& units, const std::string& loadCase,
                                        int kind, int location, const char* components, double step,
                                        const char* gaussSet)
{
  if (!out_.IsOpen())
    return;
  location_ = location;
  std::string names = components ? components : "";
  // Component names may come one per line: "X\nY\nZ" is written as "X Y Z".
  std::replace(names.begin(), names.end(), '\n', ' ');
  // Without a set name the previous choice stays; it is -1 until a block first names a set.
  if (gaussSet && !sets_.empty()) {
    const auto it = std::find_if(sets_.begin(), sets_.end(), [&](const GaussSet& s) { return s.name == gaussSet; });
    if (it == sets_.end())
      FatalMessage("error in OutputDetailedResults::BeginResult\n");
    // Kept as an index because a later push_back may move the elements of sets_.
    currentSet_ = static_cast<int>(it - sets_.begin());
  }
  components_ = ComponentCount(kind, components_);
  if (location == 2) {
    std::fill(sums_.begin(), sums_.end(), 0.0);
    std::fill(counts_.begin(), counts_.end(), 0);
    // The buffer takes its size from the set here, so the point count must not grow while the
    // block is open.
    if (currentSet_ >= 0)
      points_.assign(static_cast<std::size_t>(sets_[currentSet_].points) * MaxComponents, 0.0);
  }
  std::fprintf(out_.Stream(), "<result loadcase=\"%s\" step=\"%lg\" name=\"%s\" units=\"%s\" components=\"%s\">\n",
               EscapeXml(loadCase).c_str(), step, EscapeXml(name).c_str(), EscapeXml(units).c_str(),
               EscapeXml(names).c_str());
  // Discards the points of an element left incomplete by an earlier block.
  received_ = 0;
}

int OutputDetailedResults::FindRequested(int32_t node) const
{
  const auto it = index_.find(node);
  return it == index_.end() ? -1 : it->second;
}

void OutputDetailedResults::WriteNodeLine(int index, const double* values)
{
  std::fprintf(out_.Stream(), "<node id=\"%d\" name=\"%s\">", ids_[index], names_[index].c_str());
  for (int c = 0; c < components_; ++c)
    std::fprintf(out_.Stream(), c ? " %lg" : "%lg", values[c]);
  std::fputs("</node>\n", out_.Stream());
}

void OutputDetailedResults::TakeComponents(int count, const double* values, double* out) const
{
  // With 6 components, 3 given values are followed by 3 zeros; with 3 components, 6 given values
  // lose their last 3.
  const int n = std::min(count, components_);
  std::copy_n(values, n, out);
  std::fill(out + n, out + components_, 0.0);
}

void OutputDetailedResults::NodeResult(int32_t node, int count, const double* values)
{
  if (!out_.IsOpen())
    return;
  const int index = FindRequested(node);
  if (index < 0)
    return;
  double taken[MaxComponents];
  TakeComponents(count, values, taken);
  WriteNodeLine(index, taken);
}

void OutputDetailedResults::ElemResult(const Elem& elem, int count, const double* values)
{
  if (!out_.IsOpen())
    return;
  if (currentSet_ < 0)
    FatalMessage("error in OutputDetailedResults::ElemResult\n");
  GaussSet& set = sets_[currentSet_];
  // Only the leading corner nodes count: a requested node that is merely a midside node gets
  // nothing from this element.
  const int corners = std::min(CornerCount(set.family), elem.GiveNnode());
  bool requested = false;
  for (int k = 0; k < corners && !requested; ++k)
    requested = elem.Nodes[k] && FindRequested(elem.Nodes[k]->Number) >= 0;
  // Returning before received_ moves skips every point of an unrequested element alike, so the
  // next element still starts at row 0.
  if (!requested)
    return;
  TakeComponents(count, values, &points_[static_cast<std::size_t>(received_) * MaxComponents]);
  if (++received_ < set.points)
    return;
  Extrapolate(set, elem);
  received_ = 0;
}

// Corner values of the element's points, added to the requested corners.
void OutputDetailedResults::Extrapolate(GaussSet& set, const Elem& elem)
{
  const int corners = std::min(CornerCount(set.family), elem.GiveNnode());
  const int32_t g = set.points;
  double cornerValues[8][MaxComponents];
  for (int c = 0; c < components_; ++c) {
    // The first and last points lie on the end nodes, so no extrapolation is needed: points 10,
    // 11, 12 give ends 10 and 12. Only rows 0 and 1 are filled, which suits a family with two
    // corners.
    if (set.nodesIncluded) {
      cornerValues[0][c] = points_[c];
      cornerValues[1][c] = points_[static_cast<std::size_t>(g - 1) * MaxComponents + c];
      continue;
    }
    // A single point means a constant field over the element.
    if (g == 1) {
      for (int k = 0; k < corners; ++k)
        cornerValues[k][c] = points_[c];
      continue;
    }
    // The factors are built for the first component that needs them and serve all later components
    // and elements of the set.
    if (set.LU.Rows() == 0) {
      if (set.family == Triangle && g == 3 && set.interior) {
        CalcInteriorPointsTriangle(set.M);
        set.LU = set.M.CroutDecomposition();
      } else if (set.family == Triangle && g == 3)
        CalcGaussToNodesTriangle(set.M, set.LU);
      else if (set.family == Quadrilateral && (g == 4 || g == 9))
        CalcGaussToNodesQuad(set.M, set.LU, g);
      else if ((set.family == Tetrahedra && g == 4) || (set.family == Hexahedra && (g == 8 || g == 27)))
        CalcGaussToNodesSolid(set.M, set.LU, g);
      else
        FatalMessage("error in OutputDetailedResults::ElemResult\n");
    }
    // The solve replaces the point values in work_ with g unknowns, so it is refilled for each
    // component. The corners are the first unknowns: with 9 points on a quadrilateral, 4 are used
    // and 5 ignored.
    work_.Resize(g, 0.0);
    for (int32_t i = 0; i < g; ++i)
      work_[i] = points_[static_cast<std::size_t>(i) * MaxComponents + c];
    SolveCrout(set.LU, work_);
    for (int k = 0; k < corners; ++k)
      cornerValues[k][c] = work_[k];
  }
  for (int k = 0; k < corners; ++k) {
    const int index = elem.Nodes[k] ? FindRequested(elem.Nodes[k]->Number) : -1;
    if (index < 0)
      continue;
    double* sum = &sums_[static_cast<std::size_t>(index) * MaxComponents];
    for (int c = 0; c < components_; ++c)
      sum[c] += cornerValues[k][c];
    // Counted once per element corner, not per component, since one count divides the whole row.
    ++counts_[index];
  }
}

void OutputDetailedResults::EndResult()
{
  if (!out_.IsOpen())
    return;
  if (location_ == 2) {
    for (std::size_t i = 0; i < ids_.size(); ++i) {
      // Skipping the node also avoids a division by zero below.
      if (counts_[i] == 0)
        continue;
      double mean[MaxComponents];
      // Each element weighs the same, whatever its size: corner values 12 and 20 sum to 32 with
      // count 2, giving 16.
      for (int c = 0; c < components_; ++c)
        mean[c] = sums_[i * MaxComponents + c] / counts_[i];
      WriteNodeLine(static_cast<int>(i), mean);
    }
  }
  std::fputs("</result>\n", out_.Stream());
}

}  // namespace strakon
