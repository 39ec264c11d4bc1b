/*
 * Prepares a free surface set and keeps its wave elevation, measured from a reference level. The
 * first Initialise sizes the nodal vectors, takes the elevation from the mesh, numbers the set's
 * nodes locally and builds the matrices on that numbering; once the pattern exists, Initialise
 * refreshes the box and goes to Prepare, which sets damping, boundary marks and floating line
 * normals. The set's own vectors and marks use local numbers, while the domain's use domain
 * numbers, and localIndex_ and domainNode_ translate between them. The velocity correction and the
 * transom marking build on these maps.
 */
#include "fluvane/domain/model/freesmesh.h"

#include <strings.h>

#include <algorithm>
#include <array>
#include <cmath>

#include "fluvane/domain/model/bodymesh.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/input.h"
#include "fluvane/input/keywords.h"
#include "fluvane/mesh/nodegraph.h"
#include "fluvane/mesh/openedges.h"
#include "ground/base/error.h"

namespace fluvane {

FreeSMesh::FreeSMesh(FluidDomain* domain, int number, Input& input, int defaultType, int defaultNnode,
                     int numberingIndex)
    : Mesh(number, 100, 100, input, defaultType, defaultNnode), domain_(domain), numberingIndex_(numberingIndex)
{
  name_ = input.HasWord("Name") ? input.GiveWord("Name") : "FreeSurface_" + std::to_string(number);
  charactLength_ = input.GiveRealMin("Charact_Length", magnitude::Length, 1e-14);
  dampingLength_ = input.GiveRealMin("Damping_Length", magnitude::Undimensional, 0.0);
  dampingFactor_ = input.GiveRealMin("Damping_Factor", magnitude::Undimensional, 0.0);
  timeFactor_ = input.GiveRealMin("Time_Factor", magnitude::Undimensional, 1.0);
  if (input.HasWord("Time_Ratio")) {
    timeRatio_ = input.GiveReal("Time_Ratio", magnitude::Undimensional);
    if (timeRatio_ < 1e-14)
      FatalError("Wrong Step_factor given in ", name_);
  }
  scheme_ = GiveTimeScheme(input.GiveWord("Integration_Scheme"));
  // Theta is 0.5 for Crank-Nicolson and 1.0 for the other schemes.
  theta_ = scheme_ == timescheme::CrankNicolson ? 0.5 : 1.0;
  // The position in this array is the stored order, 0 to 2. If a card holds several of the words,
  // the last one in the array wins.
  const char* orders[] = {"FS_AdvecStab_2nd_Order", "FS_AdvecStab_4th_Order", "FS_AdvecStab_Auto"};
  for (int k = 0; k < 3; ++k)
    if (input.HasWord(orders[k]))
      stabilisationOrder_ = k;
  input.HasWord("Monotonicity_Stab");
  if (input.HasWord("MinTau_Ratio")) {
    minTauRatio_ = input.GiveRealMin("MinTau_Ratio", magnitude::Undimensional, 0.0);
    if (minTauRatio_ > 0.5)
      Warning(0, name_, ". Too high Tau may cause unstabilities.");
  }
  // The upper ratio is at least 2 and cannot fall below the lower one: a lower ratio of 3 gives 3
  // for both.
  maxTauRatio_ = std::max(2.0, minTauRatio_);
  const RunState& run = StateOf(domain_);
  const bool three = run.spaceDimension == 3;
  if (three)
    input.HasWord("CrossWind_Diffusion");
  if (input.HasWord("Beta_Smoothing"))
    betaSmoothing_ = input.GiveInt("Beta_Smoothing");
  if (input.HasWord("MinValue"))
    minValue_ = input.GiveReal("MinValue", magnitude::Undimensional);
  if (input.HasWord("MaxValue"))
    maxValue_ = input.GiveReal("MaxValue", magnitude::Undimensional);
  // For example, length 1 with factor 2 gives 0.5 and warns, while length 1 with factor 1 does
  // not. The 1e-14 keeps a zero factor from dividing by zero.
  if (dampingLength_ != 0.0 && dampingLength_ / (dampingFactor_ + 1e-14) < 0.8)
    Warning(2, "Damping factor in ", name_, " may be too high");
  // Elevation is measured along the last space axis, so gravity must have no other component and
  // must point down that axis. The negated test also rejects a vertical component that is not a
  // number.
  const ReaVec& g = run.gravity;
  const double vertical = three ? g[3] : g[2];
  if (g[1] != 0.0 || (three && g[2] != 0.0))
    FatalError("Vertical gravity is required to solve Transpiration Free Surface problem");
  if (!(vertical < 0.0))
    FatalError("Cannot solve Transpiration Free Surface problem with Gravity >= 0.0");
}

int FreeSMesh::IsKindOf(const std::string& name) const
{
  return strcasecmp(name.c_str(), ClassName().c_str()) == 0 ? 1 : Mesh::IsKindOf(name);
}

// One-based index of the coordinate along which elevation is measured.
int FreeSMesh::Vertical() const
{
  return StateOf(domain_).spaceDimension == 3 ? 3 : 2;
}

void FreeSMesh::Initialise()
{
  // Both corners start from the first node, so the box is not stretched to the origin. An empty
  // set gets a box of zeros.
  int cursor = 0;
  const Node* first = nodes_.Next(cursor);
  for (std::uint32_t c = 1; c <= 3; ++c)
    maxCorner_[c] = minCorner_[c] = first ? Coordinate(*first, c) : 0.0;
  cursor = 0;
  while (const Node* node = nodes_.Next(cursor))
    for (std::uint32_t c = 1; c <= 3; ++c) {
      maxCorner_[c] = std::max(maxCorner_[c], Coordinate(*node, c));
      minCorner_[c] = std::min(minCorner_[c], Coordinate(*node, c));
    }
  // An existing pattern marks the set as initialised. Elevation, index maps and matrices then stay
  // as they are, so a computed wave is not reset to the mesh.
  if (pattern_) {
    Prepare();
    return;
  }
  RunState& run = StateOf(domain_);
  const auto v = static_cast<std::uint32_t>(Vertical());
  const char* axis = v == 3 ? "Z" : "Y";
  // The origin lives in the run state, so the choice made here is seen by whatever reads that
  // state afterwards. Without a given origin, the highest point of this set becomes level zero.
  if (run.pressureOrigin.Length() == 0) {
    run.pressureOrigin = maxCorner_;
    Warning(3, "Giving a reference for the free surface is recommended. Now in ", axis, " = ", maxCorner_[v]);
  }
  referenceLevel_ = run.pressureOrigin[v];
  if (referenceLevel_ != maxCorner_[v])
    Warning(3, "Free surface reference taken at ", axis, " = ", referenceLevel_, ". Is it right?\n\t",
            "Check if the surface is correctly defined and review the total pressure origin.");
  if (run.step <= 1 && run.initialSteps == 0)
    Warning(2, "It is strongly recommended to define Initial_Steps > 0 in Free Surface problems");
  const int n = nodes_.Count();
  const auto un = static_cast<std::uint32_t>(n);
  for (BitVec* b : {&fixedElevation_, &wallNodes_, &symmetryNodes_}) {
    b->Resize(un);
    *b = 0;
  }
  for (ReaVec* r : {&velocityU_, &velocityV_, &velocityW_, &damping_, &tau_, &massVelocity_, &previousRate_, &rate_,
                    &lumpedMass_, &work_, &beta_, &transposed_, &startElevation_})
    r->Resize(un, 0.0);
  // An elevation filled before this point is kept, but must have one entry per node. Otherwise it
  // starts from the mesh: a node at height 10.2 with reference level 10 gets 0.2.
  if (elevation_.Length() == 0) {
    elevation_.Resize(un, 0.0);
    std::uint32_t i = 0;
    cursor = 0;
    while (const Node* node = nodes_.Next(cursor))
      elevation_[++i] = VerticalOf(*node) - referenceLevel_;
  } else if (static_cast<int>(elevation_.Length()) != n) {
    FatalError("Wrong vector found in the initialisation of wave elevation in ", name_);
  }
  // The limits are widened to hold the starting elevation, so that it does not begin out of range.
  // An empty set has no minimum or maximum to take.
  if (n > 0) {
    minValue_ = std::min(minValue_, elevation_.Min());
    maxValue_ = std::max(maxValue_, elevation_.Max());
  }
  run.maxLimits[12] = std::max(run.maxLimits[12], maxValue_);
  run.minLimits[12] = std::min(run.minLimits[12], minValue_);
  // localIndex_ leads from domain number to local number, with 0 for a node outside the set;
  // domainNode_ leads back. Local numbers start at 1 and follow the order of the node container,
  // which the node loops of this class rely on.
  localIndex_ = IntVec(domain_->NodeCount, 0);
  domainNode_ = IntVec(domain_->NodeCount, 0);
  int k = 0;
  cursor = 0;
  while (const Node* node = nodes_.Next(cursor)) {
    localIndex_[node->number[numberingIndex_]] = ++k;
    domainNode_[k] = node->number[numberingIndex_];
  }
  cursor = 0;
  while (Elem* e = elements_.Next(cursor))
    e->Rotate2D();
  // The pattern is built through localIndex_, so the map must be complete by now. The three
  // matrices refer to this one pattern.
  pattern_ = CalcMeshNodeElements(*this, localIndex_, numberingIndex_);
  if (!pattern_)
    FatalError("No more memory available.");
  stabilisedConvection_ = std::make_unique<SystemSparseMatrix>(*pattern_);
  convectionMatrix_ = std::make_unique<SystemSparseMatrix>(*pattern_);
  systemMatrix_ = std::make_unique<SystemSparseMatrix>(*pattern_);
}

void FreeSMesh::Prepare()
{
  SetDampingAndBoundaries();
  if (IsQuadratic(kind_))
    FatalError("Sorry, free surface will not work with non linear elements");
  // The normals depend on the domain's wall nodes and are stored under domain numbers, which is
  // how CorrectFloatingLineVelocities looks them up.
  CalcFloatingLineNormals(elements_, floatingLine_, domain_->WallNodes, numberingIndex_);
}

// Fills the damping of the downstream zone and marks fixed, wall and symmetry nodes. Marks are set
// here but not cleared, so those of earlier calls remain.
void FreeSMesh::SetDampingAndBoundaries()
{
  const FluidDomain& d = *domain_;
  const double vx = StateOf(domain_).referenceVelocityVector[0];
  const double zone = dampingLength_ * charactLength_;
  // Damping grows with the square of the distance into the zone and reaches 20 * factor / zone at
  // its end. With characteristic length 10, damping length 2 and factor 1, the zone is 20 long, c
  // is 0.0025 and the end value is 0.0025 * 400 = 1. An empty zone gives c = 0 instead of a
  // division by zero.
  const double c = zone > 0.0 ? 20.0 * dampingFactor_ / (zone * zone * zone) : 0.0;
  double xd = 0.0;
  // The zone lies at the end towards which the flow runs: the largest x for positive velocity, the
  // smallest for negative. With no velocity along x no node is damped.
  if (vx > 0.0) {
    xd = maxCorner_[1] - zone;
    if (xd < d.BodyMaxCoordinates[1] && dampingFactor_ > 0.0)
      Warning(1, name_, ": Wave elevation damping may affect wave pattern.", "\n\tReduce Length or Damping_Length.");
  } else if (vx < 0.0) {
    xd = minCorner_[1] + zone;
    if (xd > d.BodyMinCoordinates[1] && dampingFactor_ > 0.0)
      Warning(1, name_, ": Wave elevation damping may affect wave pattern.", "\n\tReduce Length or Damping_Length.");
  } else {
    Warning(0, "Null OX velocity found in transpiration free surface.\n\t",
            "Automatic imposition of wave elevation boundary conditions disabled.\n\t");
  }
  // Distance within which a node counts as lying on a symmetry plane: one percent of the smallest
  // element size in y. The added term keeps it positive.
  const double epsilon = 0.01 * StateOf(domain_).minElementSizeY + 1e-14;
  // Indexed by domain number, unlike the local marks set in the same loop.
  BitVec inflow(static_cast<std::uint32_t>(d.NodeCount));
  int i = 0;
  int cursor = 0;
  while (const Node* node = nodes_.Next(cursor)) {
    const auto k = static_cast<std::uint32_t>(++i);
    const int l = node->number[numberingIndex_];
    const double x = Coordinate(*node, 1);
    if ((vx > 0.0 && x > xd) || (vx < 0.0 && x < xd))
      damping_[k] = std::abs(c * (x - xd) * (x - xd));
    if (d.BetaNodes.Test(l))
      fixedElevation_.Set(i);
    if (d.WallNodes.Test(l))
      wallNodes_.Set(i);
    bool symmetric = d.SymmetryNodes.Test(l) != 0;
    for (std::uint32_t p = 1; p <= d.YSymmetryPlanes.Length(); ++p)
      symmetric = symmetric || std::abs(Coordinate(*node, 2) - d.YSymmetryPlanes[p]) < epsilon;
    if (symmetric)
      symmetryNodes_.Set(i);
    // A node with all three velocity components fixed is taken as inflow.
    if (d.FixedVx.Test(l) && d.FixedVy.Test(l) && d.FixedVz.Test(l))
      inflow.Set(l);
  }
  // A second pass, since the inflow marks must be complete first. Every node of an element that
  // touches inflow gets its elevation fixed and, in the domain itself, its three velocity
  // components. Testing the separate inflow copy and not the bits being set keeps the spread to
  // one layer of elements per call.
  cursor = 0;
  while (const Elem* e = elements_.Next(cursor)) {
    bool any = false;
    for (int a = 1; a <= e->GiveNnode(); ++a)
      any = any || inflow.Test(e->GiveNodeNumber(a, numberingIndex_));
    if (!any)
      continue;
    for (int a = 1; a <= e->GiveNnode(); ++a) {
      const int l = e->GiveNodeNumber(a, numberingIndex_);
      fixedElevation_.Set(localIndex_[l]);
      for (BitVec* fixed : {&domain_->FixedVx, &domain_->FixedVy, &domain_->FixedVz})
        fixed->Set(l);
    }
  }
  if (charactLength_ < 0.5 * d.MaxBodyLength && dampingFactor_ > 1e-14)
    Warning(1, "Check Length data in Free Surface set ", name_);
}

// Writes the set's entries of a domain vector and leaves the others alone. As a displacement, the
// value is what still separates the mesh node from the wave: reference 10, elevation 0.2 and node
// height 10.05 give 0.15.
void FreeSMesh::GiveElevation(ReaVec& vector, int asDisplacement) const
{
  int i = 0;
  int cursor = 0;
  while (const Node* node = nodes_.Next(cursor)) {
    const double eta = elevation_[static_cast<std::uint32_t>(++i)];
    const auto d = static_cast<std::uint32_t>(node->number[numberingIndex_]);
    vector[d] = asDisplacement ? referenceLevel_ + eta - VerticalOf(*node) : eta;
  }
}

// Relies on domainNode_, so Initialise must have run; values is in local order. Entries of nodes
// outside the set are kept.
void FreeSMesh::ScatterToDomain(ReaVec& vector, const ReaVec& values) const
{
  for (int i = 1; i <= nodes_.Count(); ++i)
    vector[static_cast<std::uint32_t>(domainNode_[i])] = values[static_cast<std::uint32_t>(i)];
}

// Inverse of GiveElevation for the same node positions: a displacement of 0.15 at node height
// 10.05 with reference 10 gives back 0.2. If the mesh moves between the two calls, the elevation
// changes with it.
void FreeSMesh::SetElevation(const ReaVec& vector, int fromDisplacement)
{
  int i = 0;
  int cursor = 0;
  while (const Node* node = nodes_.Next(cursor)) {
    const double value = vector[static_cast<std::uint32_t>(node->number[numberingIndex_])];
    elevation_[static_cast<std::uint32_t>(++i)] =
        fromDisplacement ? value - referenceLevel_ + VerticalOf(*node) : value;
  }
}

// Adjusts velocities, held in local numbering, where active bodies meet the surface. Depending on
// the flow direction against the floating line normal, a node gets its elevation fixed at the mesh
// height, its velocity turned, or neither. Needs the pattern from Initialise and the normals from
// Prepare, and applies in 3D only.
void FreeSMesh::CorrectFloatingLineVelocities(ReaVec& u, ReaVec& v, ReaVec& w)
{
  const RunState& run = StateOf(domain_);
  if (run.spaceDimension != 3)
    return;
  const ReaVec& g = run.meanVelocity;
  const double gx = g.Length() >= 1 ? g[1] : 0.0, gy = g.Length() >= 2 ? g[2] : 0.0;
  const double gNorm = std::max(g.Length() > 0 ? g.Norm() : 0.0, 1e-14);
  int cursor = 0;
  while (const BodyMesh* body = domain_->NextBodyMesh(cursor)) {
    if (!body->IsActiveBoundary())
      continue;
    const double angle = body->GiveSternAngle();
    const double cA = std::cos(angle);
    // c2 is the lower bound on b for turning the velocity. An angle of 0.5 gives cA = 0.878 and c2
    // = 0.540. Without smoothing c2 is 1, which the cosine b does not exceed beyond rounding, so
    // the turning is switched off.
    double c2 = angle < 0.7853 ? std::cos(2.0 * angle) : 0.0;
    if (betaSmoothing_ == 0)
      c2 = 1.0;
    if (cA >= 1.0 && !body->IsVelocityFixed())
      continue;
    int node = 0;
    while (const Node* n = body->GiveNodes().Next(node)) {
      const int l = n->number[numberingIndex_];
      // Body nodes outside this surface have local index 0 and are skipped. The range test
      // protects the lookup, as the body's numbers are not bounded by this map.
      const int i = l >= 1 && l <= localIndex_.Length() ? localIndex_[l] : 0;
      if (i == 0)
        continue;
      const auto k = static_cast<std::uint32_t>(i);
      const ReaVec* line = floatingLine_.IsFree(l) ? nullptr : floatingLine_.Get(l);
      double nx = line ? (*line)[1] : 0.0, ny = line ? (*line)[2] : 0.0;
      const double nn = std::hypot(nx, ny);
      // A body node on the surface without a floating line normal ends up here too, because its
      // normal defaults to zero.
      if (nn < 1e-14)
        FatalError("Wrong Floating Line");
      nx /= nn;
      ny /= nn;
      double vx = u[k], vy = v[k];
      // With a fixed body velocity the node takes, component by component, the largest signed
      // value among itself and its matrix neighbours; w starts from 0. Rows and columns of the
      // pattern are zero-based, hence the shifts by one. The result is written in place, so nodes
      // visited later read it.
      if (body->IsVelocityFixed()) {
        double vz = 0.0;
        const int row = i - 1;
        const int* columns = pattern_->RowColumns(row);
        for (int a = 0; a < pattern_->RowLength(row); ++a) {
          const auto j = static_cast<std::uint32_t>(columns[a] + 1);
          vx = std::max(vx, u[j]);
          vy = std::max(vy, v[j]);
          vz = std::max(vz, w[j]);
        }
        u[k] = vx;
        v[k] = vy;
        w[k] = vz;
      }
      const double speed = std::hypot(vx, vy);
      // Without horizontal speed the normal stands in for the direction, which makes a = -1.
      const double tx = speed > 1e-14 ? vx / speed : nx, ty = speed > 1e-14 ? vy / speed : ny;
      // a and b are cosines between the reversed normal and, in turn, the local velocity and the
      // mean velocity.
      const double a = -(nx * tx + ny * ty);
      const double b = -(nx * gx + ny * gy) / gNorm;
      if (a >= cA && nx * gx <= 0.0) {
        fixedElevation_.Set(i);
        // The elevation is put back to the height of the mesh node and held there.
        elevation_[k] = VerticalOf(*n) - referenceLevel_;
      } else if (b > c2 && nx * gx <= 0.0) {
        // f is 1 at b = c2, where the velocity follows the tangent (ny, -nx), and 0 at b = cA,
        // where it follows the normal. With angle 0.5 and b = 0.7, f = (0.7 - 0.878) / (0.540 -
        // 0.878) = 0.53. The horizontal speed is kept, as s completes f to a unit vector.
        const double f = (b - cA) / (c2 - cA);
        const double s = std::sin(std::acos(f));
        const double Tx = ny, Ty = -nx;
        u[k] = speed * (f * Tx - s * Ty);
        v[k] = speed * (s * Tx + f * Ty);
      }
    }
  }
}

void FreeSMesh::MarkTransomNodes()
{
  int cursor = 0;
  while (const BodyMesh* body = domain_->NextBodyMesh(cursor)) {
    int e = 0;
    while (const Elem* element = body->GiveElements().Next(e))
      MarkTransomElement(*element);
  }
}

// Tells whether the horizontal normal of edge d-e, pointing away from the third node f, lies close
// to direction q. For an edge along y at x = 10 with f at x = 9, the normal is (1, 0), and flow
// along +x gives 1, above 0.6. An edge with no horizontal extent has no such normal and is a fatal
// error.
bool FreeSMesh::EdgeFaces(const Elem& element, int d, int e, int f, const double* q) const
{
  double hx = element.Coordinate(e, 2) - element.Coordinate(d, 2);
  double hy = element.Coordinate(d, 1) - element.Coordinate(e, 1);
  const double hn = std::hypot(hx, hy);
  if (hn < 1e-14)
    FatalError("Wrong Floating Line");
  hx /= hn;
  hy /= hn;
  double r[3];
  for (int c = 1; c <= 3; ++c)
    r[c - 1] = element.Coordinate(f, c) - 0.5 * (element.Coordinate(d, c) + element.Coordinate(e, c));
  const double rn = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]) + 1e-14;
  if ((r[0] * hx + r[1] * hy) / rn > 0.0) {
    hx = -hx;
    hy = -hy;
  }
  return hx * q[0] + hy * q[1] > 0.6;
}

// Marks the surface nodes of a body element as wall nodes when one of its surface edges faces
// downstream; returns 1 if it did. Only the first three nodes are looked at, and at least two must
// be on the surface.
int FreeSMesh::MarkTransomElement(const Elem& element)
{
  if (element.GiveNnode() < 3)
    return 0;
  bool on[4] = {false, false, false, false};
  for (int a = 1; a <= 3; ++a) {
    const int l = element.GiveNodeNumber(a, numberingIndex_);
    on[a] = l >= 1 && l <= localIndex_.Length() && localIndex_[l] > 0;
  }
  // d and e become the ends of an edge on the surface, f the remaining node. The starting values
  // cover the case of nodes 2 and 3.
  int d = 2, e = 3, f = 1;
  if (on[1] && on[2])
    d = 1, e = 2, f = 3;
  else if (on[1] && on[3])
    d = 1, e = 3, f = 2;
  else if (!(on[2] && on[3]))
    return 0;
  const std::array<double, 3>& v = StateOf(domain_).referenceVelocityVector;
  double q[2] = {v[0], v[1]};
  const double qn = std::hypot(q[0], q[1]);
  // A nearly zero velocity is left unscaled; it is then too small to pass the 0.6 test, so nothing
  // is marked.
  if (qn > 1e-6)
    q[0] /= qn, q[1] /= qn;
  const bool all = on[1] && on[2] && on[3];
  // When all three nodes are on the surface, the other two edges are tried as well.
  const bool passes =
      EdgeFaces(element, d, e, f, q) || (all && (EdgeFaces(element, d, f, e, q) || EdgeFaces(element, e, f, d, q)));
  if (!passes)
    return 0;
  for (int a = 1; a <= 3; ++a)
    if (on[a])
      wallNodes_.Set(localIndex_[element.GiveNodeNumber(a, numberingIndex_)]);
  return 1;
}

void FreeSMesh::SmoothIndicator(const ReaVec& /*values*/, ReaVec& result, int flag) const
{
  const int n = nodes_.Count();
  // With flag set, the incoming result is moved halfway towards 1, so 0 becomes 0.5; otherwise
  // each node starts from 1.
  for (std::uint32_t i = 1; i <= static_cast<std::uint32_t>(n); ++i)
    result[i] = flag ? 0.5 * (result[i] + 1.0) : 1.0;
  // Neighbours are read from result while the new values go to a copy, so the outcome does not
  // depend on node order. A node above its smallest neighbour drops halfway: 1 beside 0.5 becomes
  // 0.75.
  ReaVec smoothed(result);
  for (int r = 0; r < n; ++r) {
    const double smallest = pattern_->NeighbourMin(r, result);
    const auto i = static_cast<std::uint32_t>(r + 1);
    if (result[i] > smallest)
      smoothed[i] = 0.5 * (result[i] + smallest);
  }
  result = smoothed;
}

void FreeSMesh::WriteSinkAndTrim(std::ostream& stream, double factor) const
{
  const bool three = StateOf(domain_).spaceDimension == 3;
  int i = 0;
  int cursor = 0;
  while (const Node* node = nodes_.Next(cursor)) {
    // Elevation is turned back into an absolute height before scaling: reference 10, elevation 0.2
    // and factor 2 give 20.4. In 2D the line holds just x and this height.
    const double height = (referenceLevel_ + elevation_[static_cast<std::uint32_t>(++i)]) * factor;
    stream << factor * Coordinate(*node, 1) << "  ";
    if (three)
      stream << factor * Coordinate(*node, 2) << "  ";
    stream << height << ";\n";
  }
}

std::ostream& FreeSMesh::Print(std::ostream& stream) const
{
  return PrintAs(stream, "\nFreeSMesh");
}

}  // namespace fluvane
