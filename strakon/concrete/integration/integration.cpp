/*
 * Integrates the internal forces of a triangular shell mesh along a straight section between two
 * points. The input is read line by line into nodes, elements and the two points, and the
 * strengths of each element are turned into the directions of the section and carried to its nodes
 * as they arrive. Since that needs the element, its local axes and both points, these must come
 * earlier in the input. Afterwards the section is sampled at equal steps, and the sampled values,
 * their integrals and the final end points are written to the result file. Input errors are
 * reported there too and end the process.
 */
#include "strakon/concrete/integration/integration.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "strakon/base/matriu.h"
#include "strakon/base/messages.h"
#include "strakon/base/voidplex.h"
#include "strakon/concrete/designline.h"
#include "strakon/elements/elemgeometry.h"
#include "strakon/elements/gausstonodes.h"
#include "strakon/model/eulerangles.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"

namespace strakon {

namespace {

constexpr double Tolerance = 1e-7;
constexpr double MaxCoordinate = 1e100;
// Steps of 0.025 from 0 to 1 with both ends included.
constexpr int Samples = 41;

// In the order of a value row: 0 to 2 axial, 3 to 5 moments, 6 and 7 shear. ReadStrengths uses the
// first index of each group as its slot.
constexpr const char* Names[8] = {"Axial force Nt'", "Axial force Nn'", "Axial force Ntn'", "Momentus Mt'",
                                  "Momentus Mn'",    "Momentus Mtn'",   "Shear Qt'",        "Shear Qn'"};

// Writes the error text and ends the process with exit 2.
[[noreturn]] void Fail(std::FILE* result, const std::string& text)
{
  StopWithMessage(result, text);
}

// Largest excess of the area coordinates outside [0, 1].
double Excess(const double xi[3])
{
  // Zero for a point inside or on the edge. For (1.2, -0.1, -0.1) it is 0.2, the larger of the two
  // kinds of excess.
  double m = 0.0;
  for (int i = 0; i < 3; ++i)
    m = std::max({m, -xi[i], xi[i] - 1.0});
  return m;
}

// Projects the point onto the element, clamps its area coordinates into the
// triangle and moves the point there.
void MoveOnto(const Elem& elem, ReaVec3& point, double xi[3])
{
  double distance;
  ProjectPoint(elem, point, xi, distance);
  // The first two are clamped singly and the third follows from the sum of 1. If it turns negative
  // the first gives way: (0.7, 0.6, -0.3) becomes (0.4, 0.6, 0).
  xi[0] = std::clamp(xi[0], 0.0, 1.0);
  xi[1] = std::clamp(xi[1], 0.0, 1.0);
  xi[2] = 1.0 - xi[0] - xi[1];
  if (xi[2] > 1.0) {
    xi[0] = xi[1] = 0.0, xi[2] = 1.0;
  } else if (xi[2] < 0.0) {
    xi[0] = 1.0 - xi[1], xi[2] = 0.0;
  }
  // Rebuilt from the corners, so the point ends up in the plane of the element as well as inside
  // its edges.
  ReaVec3 moved(0.0, 0.0, 0.0);
  for (int i = 0; i < 3; ++i)
    moved = moved + *elem.Nodes[i] * xi[i];
  point = moved;
}

// The reader of one integration input and its model.
class IntegrationReader {
 public:
  explicit IntegrationReader(std::FILE* result) : result_(result), mesh_(nullptr, 100)
  {
    mesh_.Dimension = 3;
    mesh_.Nnode = 3;
    mesh_.ElemType = Triangle;
    mesh_.SetNumVertex();
  }
  void Read(std::istream& input);
  void Integrate();

 private:
  void ReadNode(const std::string& arg);
  void ReadElement(const std::string& arg);
  void ReadPoint(const std::string& arg);
  void ReadLocalAxes(const std::string& arg);
  // Results of the current element; slot is 0, 3 or 6.
  void ReadStrengths(const std::string& arg, int slot);

  std::FILE* result_;
  Mesh mesh_;
  // The two stores own the objects and the maps only point to them. A repeated number replaces the
  // map entry, while the earlier object lives on for elements that already refer to it.
  std::vector<std::unique_ptr<Node>> nodeStore_;
  std::vector<std::unique_ptr<Elem>> elementStore_;
  std::map<int, Node*> nodes_;
  ElementMap elements_;
  std::map<int, std::array<double, 3>> axes_;
  StrengthMap records_;
  // The element read last, to which lines with local axes or strengths belong.
  Elem* current_ = nullptr;
  // u_ is the unit vector from P1_ to P2_, set when the second point is read.
  ReaVec3 P1_{0.0, 0.0, 0.0}, P2_{0.0, 0.0, 0.0}, u_{0.0, 0.0, 0.0};
  bool p1Given_ = false, p2Given_ = false;
};

void IntegrationReader::Read(std::istream& input)
{
  std::string line;
  bool lineEnd;
  // One keyword per line decides the reader. Anything not recognised ends the run, so a misspelt
  // keyword cannot silently drop data.
  while (ReadDesignLine(input, line, lineEnd)) {
    // A keyword stands whole: "node2 6 0 0" is no node 2 at (6, 0, 0).
    auto is = [&](const char* keyword) {
      const std::size_t length = std::char_traits<char>::length(keyword);
      return line.compare(0, length, keyword) == 0 &&
             (length == line.size() || std::isspace(static_cast<unsigned char>(line[length])));
    };
    auto rest = [&](const char* keyword) { return line.substr(std::char_traits<char>::length(keyword)); };
    if (is("node"))
      ReadNode(rest("node"));
    else if (is("element"))
      ReadElement(rest("element"));
    else if (is("PointInElement"))
      ReadPoint(rest("PointInElement"));
    else if (is("Local Axes"))
      ReadLocalAxes(rest("Local Axes"));
    else if (line.starts_with("end"))  // any end line
      continue;
    else if (is("Axial Force"))
      ReadStrengths(rest("Axial Force"), 0);
    else if (is("Momentus"))
      ReadStrengths(rest("Momentus"), 3);
    else if (is("Shear"))
      ReadStrengths(rest("Shear"), 6);
    else
      Fail(result_, "Error Error unknown line: '" + line + "'");
  }
}

void IntegrationReader::ReadNode(const std::string& arg)
{
  int number;
  double x[3];
  if (std::sscanf(arg.c_str(), "%d %lf %lf %lf", &number, &x[0], &x[1], &x[2]) < 4)
    Fail(result_, "Error Error reading node");
  auto node = std::make_unique<Node>(3);
  node->Number = number;
  for (int i = 0; i < 3; ++i)
    (*node)[i] = x[i];
  nodes_[number] = node.get();
  nodeStore_.push_back(std::move(node));
}

void IntegrationReader::ReadElement(const std::string& arg)
{
  int n[4];
  if (std::sscanf(arg.c_str(), "%d %d %d %d", &n[0], &n[1], &n[2], &n[3]) < 4)
    Fail(result_, "Error Error reading element");
  auto elem = std::make_unique<Elem>(&mesh_, 3);
  elem->Number = n[0];
  for (int i = 0; i < 3; ++i) {
    auto it = nodes_.find(n[i + 1]);
    // Nodes must precede the elements that use them.
    if (it == nodes_.end()) {
      char text[96];
      std::snprintf(text, sizeof text, "Error Error element %d refers to unknown node %d", n[0], n[i + 1]);
      Fail(result_, text);
    }
    elem->Nodes[i] = it->second;
  }
  current_ = elem.get();
  elements_[n[0]] = current_;
  // An element given again starts afresh, without the old axes and with a new record. Since each
  // element gets a record here, the lookup with at() during interpolation finds one even if no
  // strengths follow.
  axes_.erase(n[0]);
  records_[n[0]] = StrengthRecord();
  elementStore_.push_back(std::move(elem));
}

void IntegrationReader::ReadPoint(const std::string& arg)
{
  int index;
  double x[3];
  // The index is followed by a blank and the coordinates are separated by commas. The limit below
  // is written as a negated comparison, so NaN is refused along with huge values.
  if (std::sscanf(arg.c_str(), "%d %lg,%lg,%lg", &index, &x[0], &x[1], &x[2]) < 4)
    Fail(result_, "Error Error reading PointInElement");
  // Coordinates beyond any structure overflow the section's length.
  for (const double c : x)
    if (!(std::fabs(c) <= MaxCoordinate))
      Fail(result_, "Error Error reading PointInElement: a coordinate beyond 1e100 in '" + arg + "'");
  ReaVec3& P = index == 1 ? P1_ : P2_;
  for (int i = 0; i < 3; ++i)
    P[i] = x[i];
  if (index == 1) {
    p1Given_ = true;
    return;
  }
  p2Given_ = true;
  // The direction is computed from the first point as it stands now, so point 1 has to come before
  // point 2.
  const ReaVec3 d = P2_ - P1_;
  const double length = d.Norm();
  if (length < Tolerance)
    Fail(result_, "Error Error two section points are equal");
  u_ = d * (1.0 / length);
}

void IntegrationReader::ReadLocalAxes(const std::string& arg)
{
  std::array<double, 3> angles;
  if (std::sscanf(arg.c_str(), "%lg %lg %lg", &angles[0], &angles[1], &angles[2]) < 3)
    Fail(result_, "Error Error reading Local Axes");
  if (!current_)
    Fail(result_, "Error Error Local Axes before any element");
  // emplace does not overwrite, and its false result reveals the second set of axes.
  if (!axes_.emplace(current_->Number, angles).second)
    Fail(result_, "Error Error two Local axes for same element");
}

void IntegrationReader::ReadStrengths(const std::string& arg, int slot)
{
  if (!current_)
    Fail(result_, "Error Error strengths before any element");
  double rows[3][4];
  // One row for each Gauss point, at most three. Zero reports a line that could not be read.
  const int groups = ReadGaussGroups(arg, 3, rows);
  if (groups == 0)
    Fail(result_, "Error Error reading strengths max PG=3");
  auto axes = axes_.find(current_->Number);
  if (axes == axes_.end())
    Fail(result_, "Error Error strengths defined before local axes in element");
  if (!p1Given_ || !p2Given_)
    Fail(result_, "Error Error strengths defined before section points");
  Matriu R;
  EulerAnglesToMatrix(axes->second.data(), R);
  const ReaVec3 e1 = R.Column(1), e3 = R.Column(3);
  // The double product is the part of u_ that lies in the plane of the element, given the unit
  // normal e3. It vanishes when the section runs along the normal, and then there is no direction
  // to turn to.
  ReaVec3 t = VectorProd(VectorProd(e3, u_), e3);
  const double length = t.Norm();
  if (length < Tolerance)
    Fail(result_, "Error Error with section position");
  t = t * (1.0 / length);
  // The clamp keeps rounding from pushing the argument out of the domain of acos, which would give
  // NaN.
  double alpha = std::acos(std::clamp(ReaVec3::Dot(e1, t), -1.0, 1.0));
  // acos only covers 0 to pi. A product against the normal means that t lies clockwise from e1, so
  // the angle is completed to a full turn.
  if (ReaVec3::Dot(VectorProd(e1, t), e3) < 0.0)
    alpha = 2.0 * M_PI - alpha;
  const int components = slot == 6 ? 2 : 3;
  for (int g = 0; g < groups; ++g) {
    double* a = rows[g];
    // Shear is a vector with two components, while the other two groups are symmetric tensors. At
    // 90 degrees the shear (a, b) becomes (b, -a).
    if (slot == 6) {
      const double qt = a[0] * std::cos(alpha) + a[1] * std::sin(alpha);
      const double qn = -a[0] * std::sin(alpha) + a[1] * std::cos(alpha);
      a[0] = qt, a[1] = qn;
    } else {
      RotateTensor2D(alpha, a);
    }
  }
  StrengthRecord& record = records_[current_->Number];
  // Each component is carried from the Gauss points to the three corners separately. This comes
  // after the turning, so the corner values are already in section directions.
  for (int c = 0; c < components; ++c) {
    double gauss[3], nodal[3];
    for (int g = 0; g < groups; ++g)
      gauss[g] = rows[g][c];
    ConvertFromGaussToNodalValues(groups, 3, gauss, nodal);
    for (int i = 0; i < 3; ++i)
      record.values[i][slot + c] = nodal[i];
  }
}

void IntegrationReader::Integrate()
{
  if (elements_.empty() || !p1Given_ || !p2Given_)
    Fail(result_,
         "Error Error section has not been selected correctly. It is necessary to pick points over shell "
         "elements");
  // LocatePoint may move the points onto the mesh, so everything below works with the moved ones.
  // It has already written its message when it fails.
  if (LocatePoint(elements_, P1_, result_) != 0 || LocatePoint(elements_, P2_, result_) != 0) {
    std::fflush(nullptr);
    ExitWithError();
  }
  // Checked again because two distinct points may have been moved to the same place.
  const double chord = (P2_ - P1_).Norm();
  if (chord < Tolerance)
    Fail(result_, "Error Error two section points are equal");
  // One more segment than samples, all zero at first: ds[0] and ds[k] stay zero and give the two
  // end samples half a segment only.
  double values[Samples][8], ds[Samples + 1] = {}, t[Samples];
  double L = 0.0;
  ReaVec3 previous(0.0, 0.0, 0.0);
  int k = 0;
  // The slack admits the last sample although the sum of steps may end slightly above 1, and the
  // bound on k protects the arrays.
  for (double s = 0.0; s <= 1.0 + Tolerance && k < Samples; s += 0.025, ++k) {
    ReaVec3 Q = P2_ * s + P1_ * (1.0 - s);
    // Moves Q onto the element it uses, so the segments and L follow the surface, while chord
    // stays the straight distance.
    InterpolateStrengths(elements_, Q, records_, values[k]);
    t[k] = s;
    if (k > 0) {
      ds[k] = (Q - previous).Norm();
      L += ds[k];
    }
    previous = Q;
  }
  std::fprintf(result_, "L %g\n", L);
  for (int c = 0; c < 8; ++c) {
    std::fprintf(result_, "\"%s\" ", Names[c]);
    for (int i = 0; i < k; ++i)
      std::fprintf(result_, "%g ", values[i][c]);
    std::fprintf(result_, "\n");
  }
  // Trapezoid weights: half the segments on each side of a sample.
  auto integral = [&](int c, bool moment) {
    double sum = 0.0;
    for (int i = 0; i < k; ++i) {
      // Lever arm from the middle of the chord: for a chord of 4 it runs from -2 at the first
      // point to 2 at the second.
      const double z = moment ? (t[i] - 0.5) * chord : 1.0;
      sum += values[i][c] * z * (ds[i] + ds[i + 1]) / 2.0;
    }
    return sum;
  };
  // The components that act on the cut, whose normal is n'. The remaining ones appear above as
  // samples only.
  for (int c : {1, 2, 4, 5, 7})
    std::fprintf(result_, "\"Int %s\" %g\n", Names[c], integral(c, false));
  std::fprintf(result_, "\"Intz %s\" %g\n", Names[1], integral(1, true));
  std::fprintf(result_, "PointInElem1 %g,%g,%g\n", P1_[0], P1_[1], P1_[2]);
  std::fprintf(result_, "PointInElem2 %g,%g,%g\n", P2_[0], P2_[1], P2_[2]);
}

}  // namespace

void RotateTensor2D(double alpha, double values[3])
{
  Matriu S(2, 2), R(2, 2);
  // The third value is the mixed component and fills both places off the diagonal. Turning by 90
  // degrees takes (10, 4, 1) to (4, 10, -1).
  S(1, 1) = values[0], S(2, 2) = values[1], S(1, 2) = S(2, 1) = values[2];
  R(1, 1) = std::cos(alpha), R(1, 2) = -std::sin(alpha);
  R(2, 1) = std::sin(alpha), R(2, 2) = std::cos(alpha);
  const Matriu rotated(R.TransposeCopy() * S * R);
  values[0] = rotated(1, 1), values[1] = rotated(2, 2), values[2] = rotated(1, 2);
}

int LocatePoint(const ElementMap& elements, ReaVec3& point, std::FILE* result)
{
  const Elem* chosen = nullptr;
  double best = 0.0, xi[3], distance;
  for (const auto& [number, elem] : elements) {
    // Leaves out elements whose plane is further away than a tenth of their mean side, such as
    // another floor above the same spot.
    if (ProjectPoint(*elem, point, xi, distance) != 0 || distance > 0.1 * GiveMeanSide(*elem))
      continue;
    const double m = Excess(xi);
    // Keeps the element with the smallest excess. Below 0.02 the point counts as inside and the
    // search ends early.
    if (!chosen || m < best)
      chosen = elem, best = m;
    if (m < 0.02)
      break;
  }
  if (!chosen) {
    std::fprintf(result, "Error Error point %lg,%lg,%lg is not inside any element\n", point[0], point[1], point[2]);
    return -1;
  }
  // A point already inside keeps its coordinates. Only one beyond the edges is moved.
  if (best >= Tolerance)
    MoveOnto(*chosen, point, xi);
  return 0;
}

int InterpolateStrengths(const ElementMap& elements, ReaVec3& point, const StrengthMap& records, double values[8])
{
  const Elem* chosen = nullptr;
  double mc = 0.0, rc = 0.0, xi[3], distance;
  for (const auto& [number, elem] : elements) {
    if (ProjectPoint(*elem, point, xi, distance) != 0)
      continue;
    // The distance is measured in mean sides, so large and small elements are judged alike.
    const double r = distance / GiveMeanSide(*elem), m = Excess(xi);
    // A smaller excess wins also at an equal distance ratio (both 0 on a
    // flat mesh), so a point inside a neighbour is not moved off its line.
    bool take;
    // When both elements contain the point the nearer one wins. Otherwise at most 0.05 of excess
    // is allowed, and a gain in one measure may cost up to a fifth in the other.
    if (chosen && m < 0.02 && mc < 0.02)
      take = r < rc;
    else
      take = m < 0.05 && (!chosen || (m < mc && r <= 1.2 * rc) || (r < rc && m < 1.2 * mc));
    if (take)
      chosen = elem, mc = m, rc = r;
    if (chosen && mc < 0.02 && rc < 0.02)
      break;
  }
  for (int c = 0; c < 8; ++c)
    values[c] = 0.0;
  // A sample over a gap in the mesh counts as zero and stays where it is. This is not reported as
  // an error.
  if (!chosen)
    return 0;
  // Also needed for xi, which still holds the coordinates in the last element tried, not
  // necessarily those in the chosen one.
  MoveOnto(*chosen, point, xi);
  const StrengthRecord& record = records.at(chosen->Number);
  // Linear over the triangle: the corner values weighted by the area coordinates, which add up to
  // 1.
  for (int c = 0; c < 8; ++c) {
    for (int i = 0; i < 3; ++i)
      values[c] += xi[i] * record.values[i][c];
  }
  return 0;
}

void RunIntegration(std::istream& input, std::FILE* result)
{
  IntegrationReader reader(result);
  // The whole input is read before anything is integrated, so the search covers the complete mesh.
  reader.Read(input);
  reader.Integrate();
}

}  // namespace strakon
