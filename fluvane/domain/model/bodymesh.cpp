/*
 * Reads a body's boundary conditions from the input and computes what the fluid and the body do to
 * each other on its surface. The constructor picks the wall type and its law; CalcWallFriction,
 * SetWallTurbulence and SetWallDistance then branch on that type and write into nodal fields
 * handed in by the caller. The force integrals run through VisitFaces and VisitFacePoints, take
 * moments about centre_, and leave sums in members that WriteForces and WriteFaceForces print, so
 * an integral has to run before its writer. FindNodesOffTheWall must be repeated when the body's
 * nodes change, because its results are matched to them by position.
 */
#include "fluvane/domain/model/bodymesh.h"

#include <cmath>
#include <functional>
#include <iostream>
#include <utility>

#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/domain/model/totaldomain.h"
#include "fluvane/domain/model/turbulenceformulas.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/input.h"
#include "fluvane/input/units.h"
#include "fluvane/mesh/openedges.h"
#include "ground/base/error.h"
#include "ground/linalg/sparsematrixstruct.h"

namespace fluvane {

namespace {

constexpr double kQuarterPi = 0.785398163397;
constexpr double kPi = 3.14159265358979;

// The cross product c = a x b of two 3-arrays.
void Cross(const double* a, const double* b, double* c)
{
  c[0] = a[1] * b[2] - a[2] * b[1];
  c[1] = a[2] * b[0] - a[0] * b[2];
  c[2] = a[0] * b[1] - a[1] * b[0];
}

double Dot3(const double* a, const double* b)
{
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// m += (x - r) x f.
void AddMoment(ReaVec& m, const double* x, const ReaVec& r, const double* f)
{
  // ReaVec counts its components from 1 and the plain arrays from 0, hence the shifted indices
  // here and in Add.
  const double arm[3] = {x[0] - r[1], x[1] - r[2], x[2] - r[3]};
  double c[3];
  Cross(arm, f, c);
  for (std::uint32_t i = 0; i < 3; ++i)
    m[i + 1] += c[i];
}

void Add(ReaVec& v, const double* f)
{
  for (std::uint32_t i = 0; i < 3; ++i)
    v[i + 1] += f[i];
}

// The point weights of each face type over its corner nodes.
constexpr double kSegment[2][2] = {{0.788675135, 0.211324865}, {0.211324865, 0.788675135}};
// A row holds one point's weights and sums to one, so a field that is constant over the face comes
// back unchanged. The triangle's points are the midpoints of its edges.
constexpr double kTriangle[3][3] = {{0.5, 0.5, 0.0}, {0.5, 0.0, 0.5}, {0.0, 0.5, 0.5}};
// Products of the two segment weights: 0.788675135 squared gives kQa, 0.211324865 squared gives
// kQd, and one times the other gives kQb.
constexpr double kQa = 0.622008469, kQb = 0.166666666, kQd = 0.044658199;
constexpr double kQuadrilateral[4][4] = {
    {kQa, kQb, kQb, kQd}, {kQb, kQa, kQd, kQb}, {kQb, kQd, kQa, kQb}, {kQd, kQb, kQb, kQa}};

struct WallWord {
  const char* word;
  WallType type;
};
// ReadWallType takes the first entry whose word is in the input, so the order of the table decides
// when an input holds several of these words.
constexpr WallWord kWallWords[] = {{"YplusWall", YplusWall}, {"DeltaWall", DeltaWall}, {"RoughWall", RoughWall},
                                   {"InvisWall", InvisWall}, {"Cw_U2Wall", CwU2Wall},  {"Scho_Wall", SchoWall},
                                   {"ITTC_Wall", ITTCWall},  {"V_fixWall", VFixWall},  {"None_Wall", NoneWall},
                                   {"OutFBound", OutFBound}, {"FlowBound", FlowBound}, {"User_Wall", UserWall}};

}  // namespace

BodyMesh::BodyMesh(FluidDomain* domain, int number, Input& input, int numberingIndex, int readProperties)
    : FluxMesh(domain, number, input, numberingIndex)
{
  // Set before the other steps, because their errors and warnings quote the name. Without a Name,
  // body 3 becomes BodyBoundary_3.
  name_ = input.HasWord("Name") ? input.GiveWord("Name") : "BodyBoundary_" + std::to_string(number);
  ReadWallType(input);
  ReadAngles(input);
  if (input.HasWord("SternC_Angle"))
    sternAngle_ = input.GiveReal("SternC_Angle", magnitude::Angle);
  if (input.HasWord("Center_of_Gravity")) {
    centreFunctionX_ = input.GiveFunction("GOX", magnitude::Length);
    centreFunctionY_ = input.GiveFunction("GOY", magnitude::Length);
    centreFunctionZ_ = input.GiveFunction("GOZ", magnitude::Length);
    const RunState& run = StateOf(domain_);
    // The functions at time zero give the starting centre; AddCouplingFunctions later adds their
    // changes to it, so this value must be in place before the first step.
    centre_[1] = centreFunctionX_->EvaluateTimeConverted(0.0, 0.0, 0.0, 0, run);
    centre_[2] = centreFunctionY_->EvaluateTimeConverted(0.0, 0.0, 0.0, 0, run);
    centre_[3] = centreFunctionZ_->EvaluateTimeConverted(0.0, 0.0, 0.0, 0, run);
  } else {
    for (const char* word : {"GOX", "GOY", "GOZ"})
      if (input.SkipFunction(word))
        WarnIgnored(Compose(name_, ": ", word, " is ignored without Center_of_Gravity"));
  }
  if (input.HasWord("Roughness")) {
    roughness_ = input.GiveReal("Roughness", magnitude::Length);
    // The threshold refuses zero and negative values alike.
    if (roughness_ < 1e-14)
      FatalError(name_, " Error: Wrong roughness data. It must be > 0.0.");
  }
  if (input.HasWord("Coupling_Functions")) {
    couplingFunctionX_ = GiveFluidFunction(input, "Coupling_Function_x", domain, magnitude::None, nullptr, nullptr);
    couplingFunctionF_ = GiveFluidFunction(input, "Coupling_Function_Fx", domain, magnitude::None, nullptr, nullptr);
    couplingCondition_ = GiveFluidFunction(input, "Conditional_Coupling", domain, magnitude::None, nullptr, nullptr);
  }
  if (input.HasWord("Heat_Flux"))
    FatalError("Old fashioned Fluvane format data file found");
  if (readProperties)
    ReadProperties(input);
  wallPoint_ = 0.0;
}

void BodyMesh::ReadProperties(Input& input)
{
  input.ClearLineWarning();
  ReadPropertyBlocks(input);
  // The blocks read must reach the highest problem number of the domain. With a last species
  // numbered 3 and only two blocks given, reading stops here rather than leaving species 3 without
  // data.
  if (speciesReaction_.Count() < domain_->SpeciesProblems.Last())
    FatalError("Properties of species ", domain_->SpeciesProblems.Last(), " not found in set ", name_);
  if (phiReaction_.Count() < domain_->PhiProblems.Last())
    FatalError("Properties of species ", domain_->PhiProblems.Last(), " not found in set ", name_);
  input.ExpectCard("PhysicalPropertiesFunctions");
  functions_.ReadVariableFunctions(input, "EndPhysicalPropertiesFunctions", name_);
}

BodyMesh::~BodyMesh() = default;

void BodyMesh::ReadWallType(Input& input)
{
  const WallWord* found = nullptr;
  for (const WallWord& w : kWallWords)
    if (input.HasWord(w.word)) {
      found = &w;
      break;
    }
  // There is no default type: a body without one of the words in kWallWords ends the run.
  if (!found)
    FatalError("BodyMesh: Wall type not defined");
  wallType_ = found->type;
  switch (wallType_) {
    case RoughWall:
      wallLaw_ = std::make_unique<RoughWallLaw>(this, input, roughness_);
      break;
    case YplusWall:
      wallLaw_ = std::make_unique<FixYplusWallLaw>(this, input);
      break;
    case DeltaWall:
      wallLaw_ = std::make_unique<FixDeltaWallLaw>(this, input);
      break;
    case CwU2Wall:
      wallLaw_ = std::make_unique<StressWallLaw>(this, input);
      break;
    case ITTCWall:
      wallLaw_ = std::make_unique<ITTCWallLaw>(this, input);
      break;
    case SchoWall:
      wallLaw_ = std::make_unique<SchoenherrWallLaw>(this, input);
      break;
    // This is the one type that builds no wall law, so wallLaw_ stays null. CalcWallFriction and
    // SetWallTurbulence handle UserWall in branches of their own that never touch the law; new
    // code that uses wallLaw_ has to keep that in mind.
    case UserWall:
      userFrictionVelocity_ = GiveFluidFunction(input, "User_U_t", domain_, magnitude::None, nullptr, nullptr);
      userKineticEnergy_ = GiveFluidFunction(input, "User_Ken", domain_, magnitude::None, nullptr, nullptr);
      userLength_ = GiveFluidFunction(input, "User_Len", domain_, magnitude::None, nullptr, nullptr);
      break;
    case FlowBound:
      flowPressure_ = input.GiveReal("Pressure", magnitude::Pressure);
      flow_ = input.GiveReal("Flow", magnitude::Flow);
      flowResistance_ = input.GiveReal("Flow_R", magnitude::Flow_Coefficient);
      wallLaw_ = std::make_unique<WallLaw>(this);
      break;
    // The types without a law of their own still get the base WallLaw, so the pointer can be used
    // for them.
    default:
      wallLaw_ = std::make_unique<WallLaw>(this);
  }
}

void BodyMesh::ReadAngles(Input& input)
{
  const double sharp = input.HasWord("Sharp_Angle") ? input.GiveReal("Sharp_Angle", magnitude::Angle) : 0.0;
  // Angles are in radians here, and the sharp angle is held between 0 and a quarter of pi, both
  // ends allowed.
  if (sharp > kQuarterPi || sharp < 0.0)
    FatalError("Wrong Sharp Angle definition in ", name_);
  if (sharp == 0.0)
    Warning(3, "Null Sharp angle for body ", name_, " found.");
  // The cosine of the supplement is stored: a sharp angle of 30 degrees gives cos(150) = -0.866,
  // and an angle of 0 gives -1.
  sharpAngleCos_ = std::cos(M_PI - sharp);
  if (input.HasWord("Line_Fix_Angle")) {
    const double line = input.GiveReal("Line_Fix_Angle", magnitude::Angle);
    if (line > kPi || line < 0.0)
      FatalError("Wrong Fix Line Angle definition in ", name_);
    lineFixAngleCos_ = std::cos(M_PI - line);
    // A flag is needed beside the cosine, because the permitted angles from 0 to pi cover the
    // whole range from -1 to 1 and leave no value free to mean "not given".
    lineFixGiven_ = 1;
  }
}

// Not the same set as IsViscousWall: InvisWall is a wall here but not viscous, while VFixWall is
// viscous but does not count as a wall. A new type is no wall until it is listed.
int BodyMesh::IsWall() const
{
  switch (wallType_) {
    case RoughWall:
    case YplusWall:
    case DeltaWall:
    case InvisWall:
    case CwU2Wall:
    case ITTCWall:
    case SchoWall:
    case UserWall:
      return 1;
    default:
      return 0;
  }
}

// Works by exclusion, so a type added to the enumeration counts as viscous unless it is named
// here, the reverse of IsWall.
int BodyMesh::IsViscousWall() const
{
  return wallType_ != OutFBound && wallType_ != NoneWall && wallType_ != InvisWall && wallType_ != FlowBound;
}

void BodyMesh::MarkNodes(BitVec& bits, int k) const
{
  // An inactive boundary leaves the caller's bits as they were.
  if (IsActiveBoundary())
    Mesh::MarkNodes(bits, k);
}

void BodyMesh::Initialise()
{
  // Has to be read before the base call, after which boundaryMatrix_ is in use. It limits the
  // viscosity warning to a call that starts without a matrix.
  const bool first = GiveBoundaryMatrix() == nullptr;
  FluxMesh::Initialise();
  if (first && domain_->Vs.Length() > 0 && domain_->Vs.MaxAbs() < 1e-14 && IsViscousWall())
    Warning(0, "Viscous Wall defined in ", name_, " will null viscosity");
  std::cout << "Area/Length of " << name_ << " = " << boundaryMatrix_->SumValues() << std::endl;
}

std::ostream& BodyMesh::Print(std::ostream& stream) const
{
  return PrintAs(stream, "\nBodyMesh ");
}

// Takes away the velocity component along the surface normal where it is positive and leaves the
// rest alone. With n = (1, 0, 0), the velocity (2, 1, 0) becomes (0, 1, 0), while (-2, 1, 0)
// stays. The component cancels exactly only for a normal of unit length, and each node of the body
// must have an entry in NormalToSurface.
void BodyMesh::ApplyOutflow(ReaVec& vx, ReaVec& vy, ReaVec& vz)
{
  if (wallType_ != OutFBound)
    return;
  int cursor = 0;
  while (const Node* node = nodes_.Next(cursor)) {
    const int k = node->number[numberingIndex_];
    const auto i = static_cast<std::uint32_t>(k);
    const ReaVec& n = *domain_->NormalToSurface.Get(k);
    const double vn = vx[i] * n[1] + vy[i] * n[2] + vz[i] * n[3];
    if (vn > 0.0) {
      vx[i] -= vn * n[1];
      vy[i] -= vn * n[2];
      vz[i] -= vn * n[3];
    }
  }
}

void BodyMesh::RemoveDryElements()
{
  TakeDryElements([](Node*) {}, [](Elem* e) { delete e; });
}

// Removes each element that has at least one node numbered 0 in this body's numbering and hands it
// to the caller, who then owns it. A node shared by two such elements is passed to outside twice,
// so that callback must bear repeats and must not delete the node.
void BodyMesh::TakeDryElements(const std::function<void(Node*)>& outside, const std::function<void(Elem*)>& taken)
{
  int cursor = 0;
  while (Elem* e = elements_.Next(cursor)) {
    bool dry = false;
    for (int i = 1; i <= e->GiveNnode(); ++i)
      dry = dry || e->GiveNodeNumber(i, numberingIndex_) == 0;
    if (!dry)
      continue;
    for (int i = 1; i <= e->GiveNnode(); ++i) {
      Node* node = e->GiveNode(i);
      // Read before outside runs, so the lookup below still uses the old number if the callback
      // changes it.
      const int g = node->number[0];
      if (node->number[numberingIndex_] != 0)
        continue;
      outside(node);
      // The slot may already be empty from an earlier element or hold a different node under the
      // same number; only this very node is taken out.
      if (!nodes_.IsFree(g) && nodes_.Get(g) == node)
        nodes_.Remove(g);
    }
    // The element leaves the list before taken sees it, because that callback may delete it, as
    // RemoveDryElements does.
    elements_.Remove(cursor);
    taken(e);
  }
}

void BodyMesh::AddCouplingFunctions()
{
  // Without centre functions the centre starts at the origin and only a
  // moving body's translation carries it.
  if (!centreFunctionX_ || !centreFunctionY_ || !centreFunctionZ_)
    return;
  const RunState& run = StateOf(domain_);
  InputFunction* functions[] = {centreFunctionX_.get(), centreFunctionY_.get(), centreFunctionZ_.get()};
  for (std::uint32_t c = 1; c <= 3; ++c) {
    // Called for its effect on the function, whose change is read on the next line. The centre is
    // accumulated, not recomputed, so every call to this method moves it again.
    functions[c - 1]->EvaluateTimeConverted(run.time, run.time, run.timeIncrement, run.step, run);
    centre_[c] += functions[c - 1]->GiveChange();
  }
}

// Finds the friction velocity u* of each node and turns it into coefficients. User walls take u*
// from an input function, nodes with a partner in offWall_ take it from the flow there if the law
// asks for that, and the others solve the law with their own speed. Only the second path writes
// traction; elsewhere the caller's values stay.
void BodyMesh::CalcWallFriction(const ReaVec& vx, const ReaVec& vy, const ReaVec& vz, const ReaVec& nu,
                                ReaVec& wallFunctionCoefficient, ReaVec& frictionCoefficient,
                                ReaVec* const (&traction)[3])
{
  if (wallType_ == OutFBound || wallType_ == NoneWall || wallType_ == VFixWall || wallType_ == InvisWall)
    return;
  const auto speed = [&](std::uint32_t i) { return std::sqrt(vx[i] * vx[i] + vy[i] * vy[i] + vz[i] * vz[i]); };
  int cursor = 0;
  if (wallType_ == UserWall) {
    while (const Node* node = nodes_.Next(cursor)) {
      const int k = node->number[numberingIndex_];
      const auto i = static_cast<std::uint32_t>(k);
      double u = userFrictionVelocity_->EvaluateFluid(k);
      if (u < 1e-14)
        u = 1e-14;
      // A u* of 0.05 at speed 1 gives 0.0025. The small term keeps the quotient finite at a node
      // with no velocity.
      frictionCoefficient[i] = wallFunctionCoefficient[i] = u * u / (speed(i) + 1e-14);
    }
    return;
  }
  // Set again on each call and before the first solve, so that the limits follow the current
  // reference velocity.
  wallLaw_->SetLimits(2.5 * StateOf(domain_).referenceVelocity, 1e-14);
  const ReaVec* against[3] = {&vx, &vy, &vz};
  // k is the node's place in the walk over nodes_, the same walk that filled offWall_. If nodes
  // are added or removed in between, the places no longer match and FindNodesOffTheWall has to run
  // again.
  for (std::size_t k = 0; const Node* node = nodes_.Next(cursor); ++k) {
    const auto i = static_cast<std::uint32_t>(node->number[numberingIndex_]);
    const double u = speed(i);
    const double n = nu[i];
    if (wallLaw_->ReadsTheFlowOffTheWall() && k < offWall_.size() && offWall_[k].node != 0) {
      // The shear u*^2 along the flow off the wall, whatever the wall node's
      // own velocity: a coefficient u*^2 / |u| would pin a slow wall node.
      double t[3];
      const double s = FlowOffTheWall(k, i, against, t);
      const double friction = n > 1e-14 ? wallLaw_->SolveOffTheWall(n, s, offWall_[k].distance) : 0.0;
      const double shear = friction * friction;
      frictionCoefficient[i] = shear / (u + 1e-14);
      // The shear of this node is handed over as a vector in traction, so this coefficient carries
      // none of it.
      wallFunctionCoefficient[i] = 0.0;
      for (std::uint32_t c = 0; c < 3; ++c)
        (*traction[c])[i] = shear * t[c];
      continue;
    }
    // A viscosity of 1e-14 or less skips the solve and gives no friction.
    const double friction = n > 1e-14 ? wallLaw_->Solve(n, u) : 0.0;
    // The momentum wall term carries the law's shear u*^2 = (u*^2 / |u|) |u|.
    frictionCoefficient[i] = wallFunctionCoefficient[i] = friction * friction / (u + 1e-14);
  }
}

// Returns the speed along the wall at the partner node and leaves its unit direction in t, or
// zeros if there is no such flow. For a partner velocity of (3, 0, 1), a wall node at rest and the
// normal (0, 0, 1), t becomes (3, 0, 0), then (1, 0, 0), and the result is 3. The entry
// offWall_[k] must name a node, since its number is used as an index unchecked.
double BodyMesh::FlowOffTheWall(std::size_t k, std::uint32_t i, const ReaVec* const (&against)[3], double (&t)[3]) const
{
  const auto p = static_cast<std::uint32_t>(offWall_[k].node);
  const ReaVec* fluid[3] = {&domain_->Vx, &domain_->Vy, &domain_->Vz};
  // The velocity there against the wall, u_p - u_i + (u_i against the wall).
  for (std::uint32_t c = 0; c < 3; ++c)
    t[c] = (*fluid[c])[p] - (*fluid[c])[i] + (*against[c])[i];
  // Without a normal the flow is used whole. The loops stop at the normal's length, so a normal
  // with two components works too.
  if (const ReaVec* normal = NormalAt(static_cast<int>(i))) {
    double along = 0.0;
    for (std::uint32_t c = 0; c < 3 && c < normal->Length(); ++c)
      along += t[c] * normal->Data()[c];
    for (std::uint32_t c = 0; c < 3 && c < normal->Length(); ++c)
      t[c] -= along * normal->Data()[c];
  }
  const double s = std::sqrt(t[0] * t[0] + t[1] * t[1] + t[2] * t[2]);
  for (double& c : t)
    c = s > 0.0 ? c / s : 0.0;
  return s;
}

// Gives null for a number without a normal, which callers have to test.
const ReaVec* BodyMesh::NormalAt(int i) const
{
  const OwningPlex<ReaVec>& normals = domain_->NormalToSurface;
  return normals.IsFree(i) ? nullptr : normals.Get(i);
}

void BodyMesh::FindNodesOffTheWall()
{
  offWall_.clear();
  if (!wallLaw_ || !IsWall() || !domain_->Structure)
    return;
  const SparseMatrixStruct& graph = *domain_->Structure;
  int cursor = 0;
  while (const Node* node = nodes_.Next(cursor)) {
    const int i = node->number[numberingIndex_];
    const Node& wall = *domain_->GiveNode(i, 0);
    const ReaVec* normal = NormalAt(i);
    // A neighbour more than 60 degrees off the normal lies along the wall,
    // not off it: such a wall node keeps its own law.
    NodeOffTheWall best;
    double bestCosine = 0.5;
    for (int a = 0; normal && a < graph.RowLength(i - 1); ++a) {
      // Rows and columns of the graph count from 0 and node numbers from 1.
      const int m = graph.RowColumns(i - 1)[a] + 1;
      if (m == i || domain_->WallNodes.Test(m))
        continue;
      const Node& other = *domain_->GiveNode(m, 0);
      double along = 0.0, length = 0.0;
      for (std::uint32_t c = 1; c <= wall.Length() && c <= normal->Length(); ++c) {
        const double d = other[c] - wall[c];
        along += d * normal->Data()[c - 1];
        length += d * d;
      }
      // The absolute value makes the choice independent of which side the normal points to.
      along = std::fabs(along);
      const double cosine = along / std::sqrt(length);
      if (cosine > bestCosine) {
        bestCosine = cosine;
        best = {m, along};
      }
    }
    // Stored even when no neighbour qualified, because later loops find a node's entry by its
    // place in the list.
    offWall_.push_back(best);
  }
}

// Writes the wall values of the turbulence fields from the friction velocity, the viscosity and
// the distance or y+ of the law. The case formulas add or apply a floor of 1e-14 in most places so
// that later quotients do not meet a zero.
void BodyMesh::SetWallTurbulence(ReaVec& epsilon, ReaVec& k, ReaVec& omega, ReaVec& kt, ReaVec& eddyViscosity,
                                 const ReaVec& frictionVelocity, const ReaVec& nu)
{
  if (!IsActiveBoundary())
    return;
  constexpr double kappa = 0.41;
  const double c = std::sqrt(0.09);
  const RunState& run = StateOf(domain_);
  struct Values {
    double k, epsilon, omega, kt, eddy;
  };
  const auto put = [&](std::uint32_t i, const Values& v) {
    // A field that is not in use comes in with length zero and is passed over.
    const auto set = [i](ReaVec& vector, double value) {
      if (vector.Length() > 0)
        vector[i] = value;
    };
    // Fixed nodes keep their values: FixedKE protects k alone, FixedTurbulence the other four
    // fields.
    const int node = static_cast<int>(i);
    if (!domain_->FixedKE.Test(node))
      set(k, v.k);
    if (!domain_->FixedTurbulence.Test(node)) {
      set(epsilon, v.epsilon);
      set(omega, v.omega);
      set(kt, v.kt);
      set(eddyViscosity, v.eddy);
    }
  };
  int cursor = 0;
  for (std::size_t place = 0; const Node* node = nodes_.Next(cursor); ++place) {
    const int number = node->number[numberingIndex_];
    const auto i = static_cast<std::uint32_t>(number);
    const double u = frictionVelocity.Length() > 0 ? frictionVelocity[i] : 0.0;
    const double n = nu[i] + 1e-14;
    switch (wallType_) {
      case YplusWall:
      case ITTCWall:
      case SchoWall: {  // its y+ (its Delta is 0, an infinite epsilon)
        // These are the formulas of the default case with the distance replaced by y+ * n / u,
        // which turns u^3 / (delta * kappa) into u^4 / (n * y * kappa).
        const double y = wallLaw_->GiveYplus();
        put(i, {u * u / c + 1e-14, u * u * u * u / (n * y * kappa) + 1e-14, u * u / (n * y * c * kappa) + 1e-14,
                n * y * 4.555555555555555 + 1e-14, run.minLimits[11] + 1e-14});
        break;
      }
      case VFixWall: {
        double g[3];
        domain_->GiveVelocityGradient(number, g[0], g[1], g[2]);
        const double s = std::pow(Dot3(g, g), 0.25);
        const double r = s * roughness_ / n + 1.0;
        // The two branches meet at r = 25, where 100 / 25 and 2500 / 625 both give 4. A roughness
        // of zero gives r = 1 and the largest factor, 2500; the caps from maxLimits then hold the
        // results down where n is small.
        const double factor = r > 25.0 ? 100.0 / r : 2500.0 / (r * r);
        put(i, {run.minLimits[6], std::min(factor * s * s * s * s * 0.3 / n, run.maxLimits[7]),
                std::min(factor * s * s / n, run.maxLimits[8]), run.minLimits[9], run.minLimits[11]});
        break;
      }
      case InvisWall:
        put(i, {1e-14, 1e-14, 1e-14, 1e-14, 1e-14});
        break;
      case UserWall: {
        // Both inputs are raised to at least 1e-14 before the conversions, so a user function that
        // returns zero or less cannot reach them.
        const double ku = std::max(userKineticEnergy_->EvaluateFluid(number), 1e-14);
        const double length = std::max(userLength_->EvaluateFluid(number), 1e-14);
        put(i, {ku, CalcEpsilonFromK(ku, length, 0.0), CalcOmegaFromK(ku, length, 0.0), CalcKtFromK(ku, length),
                CalcSANuTilde(CalcEddyViscosityFromK(ku, length), nu[i])});
        break;
      }
      default: {
        // A law without a distance of its own (the stress law) takes the
        // values of the node off the wall: a distance of 0 is an infinite
        // epsilon.
        double delta = wallLaw_->GiveDelta();
        // Uses the same place as the walk that filled offWall_. The size test covers a list that
        // was never built; the floor below then stands in for the distance.
        if (delta <= 0.0 && place < offWall_.size())
          delta = offWall_[place].distance;
        delta = std::max(delta, 1e-14);
        // With u = 0.1 and delta = 0.01 this gives k = 0.0333, epsilon = 0.244, omega = 81.3 and
        // kt = 0.00456, leaving out the small terms. kt equals k * k / epsilon, so a change to one
        // formula has to be carried into the others.
        put(i, {u * u / c + 1e-14, u * u * u / (delta * kappa) + 1e-14, u / (delta * c * kappa) + 1e-14,
                u * delta * 4.555555555555555 + 1e-14, run.minLimits[11] + 1e-14});
      }
    }
  }
}

void BodyMesh::SetWallDistance(ReaVec& distance, const ReaVec& frictionVelocity, const ReaVec& nu)
{
  if (!IsActiveBoundary())
    return;
  int cursor = 0;
  while (const Node* node = nodes_.Next(cursor)) {
    const auto i = static_cast<std::uint32_t>(node->number[numberingIndex_]);
    switch (wallType_) {
      case RoughWall:
      case DeltaWall:
      case YplusWall:  // its wall nodes stand on the mesh's wall
        break;
      case ITTCWall:
        // Turns y+ back into a length: a y+ of 30 with a viscosity of 1e-6 and a friction velocity
        // of 0.05 gives 0.0006. Unlike SetWallTurbulence, this needs frictionVelocity to be
        // filled.
        distance[i] = wallLaw_->GiveYplus() * nu[i] / (frictionVelocity[i] + 1e-14);
        break;
      default:
        distance[i] = 0.0;
    }
  }
}

void BodyMesh::CalcWallTau(ReaVec& result, const ReaVec& a, const ReaVec& b, const ReaVec& copied)
{
  if (!IsActiveBoundary())
    return;
  // CalcWallFriction computes nothing for these two types, so their value comes from the copied
  // field instead of the product.
  const bool copy = wallType_ == VFixWall || wallType_ == InvisWall;
  int cursor = 0;
  while (const Node* node = nodes_.Next(cursor)) {
    const auto i = static_cast<std::uint32_t>(node->number[numberingIndex_]);
    result[i] = copy ? copied[i] : a[i] * a[i] * b[i];
  }
}

void BodyMesh::MultiplyBoundary(const ReaVec& x, ReaVec& y) const
{
  // Clears the result before the product is formed, so x and y must be two different vectors.
  y = 0.0;
  boundaryMatrix_->Multiply(x, y);
}

// Replaces each value by the average of its row, weighted with the matrix entries. A row with
// entries 2 and 1 acting on values 3 and 6 gives 12 / 3 = 4, and a constant field stays constant.
// The product goes to work first because x is still being read; afterwards work holds the same
// result.
void BodyMesh::SmoothOnBoundary(ReaVec& x, ReaVec& work) const
{
  boundaryMatrix_->MultiplyKeepEmpty(x, work);
  boundaryMatrix_->DivideByRowSums(work);
  x = work;
}

// Divides the increments that CalcForces sets: a factor of 2 turns 0.1 into 0.05. Factors below
// 1e-14, negative ones included, change nothing.
void BodyMesh::ScaleIncrements(double factor)
{
  if (factor < 1e-14)
    return;
  translationIncrement_ /= factor;
  rotationIncrement_ /= factor;
}

// Writes only at this body's nodes and copies the velocity as given; other entries of the output
// are left to the caller.
void BodyMesh::CalcRelativeVelocity(const ReaVec& vx, const ReaVec& vy, const ReaVec& vz, ReaVec& rx, ReaVec& ry,
                                    ReaVec& rz)
{
  int cursor = 0;
  while (const Node* node = nodes_.Next(cursor)) {
    const auto i = static_cast<std::uint32_t>(node->number[numberingIndex_]);
    rx[i] = vx[i];
    ry[i] = vy[i];
    rz[i] = vz[i];
  }
}

void CalcVelocityAgainstWalls(const Plex<BodyMesh>& bodies, bool moving, const ReaVec* const (&u)[3],
                              ReaVec* const (&out)[3])
{
  // The full copy comes first, so that nodes on no body keep the plain velocity. Bodies then
  // overwrite their own nodes, and at a shared node the last body in the list decides.
  for (int c = 0; c < 3; ++c)
    *out[c] = *u[c];
  if (!moving)
    return;
  int cursor = 0;
  while (BodyMesh* body = bodies.Next(cursor))
    body->CalcRelativeVelocity(*u[0], *u[1], *u[2], *out[0], *out[1], *out[2]);
}

namespace {

// Projected-area vector of a face of the element type (1 segment, 2 triangle,
// 3 quadrilateral) from its corner coordinates.
void FaceArea(const double (&x)[4][3], int type, double (&area)[3])
{
  // The segment is turned by a right angle with its length kept: from (0, 0) to (2, 0) the result
  // is (0, 2, 0). It returns before the halving below, which belongs to the cross products.
  if (type == 1) {
    area[0] = x[0][1] - x[1][1];
    area[1] = x[1][0] - x[0][0];
    area[2] = 0.0;
    return;
  }
  double s2[3], s3[3];
  for (int c = 0; c < 3; ++c) {
    s2[c] = x[1][c] - x[0][c];
    s3[c] = x[2][c] - x[0][c];
  }
  Cross(s2, s3, area);
  // The face is split into two triangles along the diagonal from the first to the third corner.
  // For a unit square the two cross products have length 1 each, and half their sum is the area 1.
  if (type == 3) {
    double s4[3], second[3];
    for (int c = 0; c < 3; ++c)
      s4[c] = x[3][c] - x[0][c];
    Cross(s3, s4, second);
    for (int c = 0; c < 3; ++c)
      area[c] += second[c];
  }
  for (double& a : area)
    a *= 0.5;
}

}  // namespace

// Calls visit once per face with its corners, area vector and node numbers. Only the first type +
// 1 entries of the corner and node arrays are filled, so a visitor must not read beyond them.
// Other element types visit nothing, which leaves the integrals built on this at zero.
template <class FaceVisitor>
void BodyMesh::VisitFaces(FaceVisitor visit) const
{
  const int type = GiveElemType();
  if (type < 1 || type > 3)
    return;
  const int corners = type + 1;
  int cursor = 0;
  while (const Elem* e = elements_.Next(cursor)) {
    double x[4][3];
    for (int j = 0; j < corners; ++j)
      for (int c = 0; c < 3; ++c)
        x[j][c] = e->Coordinate(j + 1, c + 1);
    double area[3];
    FaceArea(x, type, area);
    std::uint32_t nodes[4];
    for (int j = 0; j < corners; ++j)
      nodes[j] = static_cast<std::uint32_t>(e->GiveNodeNumber(j + 1, numberingIndex_));
    visit(type, x, area, nodes);
  }
}

// Adds to what area already holds, so the caller clears it first. Each corner gets an equal part:
// a triangle of area 0.6 adds 0.2 to each of its three nodes.
void BodyMesh::AddNodalAreas(ReaVec& area) const
{
  VisitFaces([&](int type, const double(&)[4][3], const double(&a)[3], const std::uint32_t(&nodes)[4]) {
    const int corners = type + 1;
    const double share = std::sqrt(Dot3(a, a)) / corners;
    for (int j = 0; j < corners; ++j)
      area[nodes[j]] += share;
  });
}

// Visits as many points as the face has corners, each carrying an equal part of the area vector.
// The visitor gets a function that interpolates a nodal field to the point; it refers to local
// variables of this loop and must not be kept after the visit.
template <class PointVisitor>
void BodyMesh::VisitFacePoints(PointVisitor visit) const
{
  VisitFaces([&](int type, const double(&x)[4][3], const double(&area)[3], const std::uint32_t(&nodes)[4]) {
    const int corners = type + 1;
    double share[3];
    for (int c = 0; c < 3; ++c)
      share[c] = area[c] / corners;
    for (int k = 0; k < corners; ++k) {
      const double* w = type == 1 ? kSegment[k] : type == 2 ? kTriangle[k] : kQuadrilateral[k];
      double point[3] = {0.0, 0.0, 0.0};
      for (int j = 0; j < corners; ++j)
        for (int c = 0; c < 3; ++c)
          point[c] += w[j] * x[j][c];
      const auto value = [&](const ReaVec& field) {
        double v = 0.0;
        for (int j = 0; j < corners; ++j)
          v += w[j] * field[nodes[j]];
        return v;
      };
      visit(value, point, share);
    }
  });
}

void BodyMesh::IntegrateNodalPressure(const ReaVec&, const ReaVec& q)
{
  wallForce_.Resize(3);
  wallMoment_.Resize(3);
  wallForce_ = 0.0;
  wallMoment_ = 0.0;
  wallPoint_ = 0.0;
  const ReaVec& g = StateOf(domain_).gravity;
  const double norm = g.Norm();
  // The unit vector along gravity. Without gravity it is zero, so no point has any weight below
  // and wallPoint_ stays at the origin.
  const double gu[3] = {norm > 0.0 ? g[1] / norm : 0.0, norm > 0.0 ? g[2] / norm : 0.0, norm > 0.0 ? g[3] / norm : 0.0};
  double sum = 0.0;
  VisitFacePoints([&](auto value, const double* x, const double* a) {
    const double v = value(q);
    const double f[3] = {v * a[0], v * a[1], v * a[2]};
    Add(wallForce_, f);
    AddMoment(wallMoment_, x, centre_, f);
    // Each point is weighted by the part of its force along gravity. Weights 1 at x = 0 and 3 at x
    // = 4 sum to 12, and the division by 4 puts the point at x = 3.
    const double w = Dot3(gu, f);
    sum += w;
    const double c[3] = {w * x[0], w * x[1], w * x[2]};
    Add(wallPoint_, c);
  });
  if (sum > 1e-14)
    wallPoint_ /= sum;
}

namespace {

// The viscous force of a point: |a| s without its part along a; a reaction
// shear keeps it (its normal part belongs to the consistent force).
void ViscousForce(const double* a, const double* s, double* f, bool keepNormal)
{
  const double length = std::sqrt(Dot3(a, a));
  // A face without area has no direction to project on, so it ends the run instead of dividing by
  // zero.
  if (length == 0.0)
    FatalError("ReaVec::normalise: Cannot normalise vector");
  const double n[3] = {a[0] / length, a[1] / length, a[2] / length};
  for (int c = 0; c < 3; ++c)
    f[c] = length * s[c];
  // With a = (0, 0, 2) and s = (3, 0, 1), f is first (6, 0, 2); removing the part along the normal
  // leaves (6, 0, 0), and keepNormal leaves it whole.
  const double along = keepNormal ? 0.0 : Dot3(f, n);
  for (int c = 0; c < 3; ++c)
    f[c] -= along * n[c];
}

}  // namespace

void BodyMesh::IntegrateWallForces(const ReaVec&, const ReaVec& p, const ReaVec& h, const ReaVec& sx, const ReaVec& sy,
                                   const ReaVec& sz)
{
  // All six sums start anew on each call, since the visitor only adds to them.
  for (ReaVec* v : {&pressureForce_, &viscousForce_, &pressureMoment_, &viscousMoment_, &extraForce_, &extraMoment_})
    *v = 0.0;
  VisitFacePoints([&](auto value, const double* x, const double* a) {
    const double pk = value(p), hk = value(h);
    const double s[3] = {value(sx), value(sy), value(sz)};
    const double fp[3] = {pk * a[0], pk * a[1], pk * a[2]};
    const double fh[3] = {hk * a[0], hk * a[1], hk * a[2]};
    double fv[3];
    ViscousForce(a, s, fv, reactionShear_);
    Add(pressureForce_, fp);
    Add(viscousForce_, fv);
    Add(extraForce_, fh);
    AddMoment(pressureMoment_, x, centre_, fp);
    AddMoment(viscousMoment_, x, centre_, fv);
    AddMoment(extraMoment_, x, centre_, fh);
  });
}

void BodyMesh::IntegrateForces(const ReaVec&, const ReaVec& p, const ReaVec& sx, const ReaVec& sy, const ReaVec& sz)
{
  // The extra sums are cleared too although this integral does not fill them, so that none are
  // left over from IntegrateWallForces.
  for (ReaVec* v : {&pressureForce_, &viscousForce_, &pressureMoment_, &viscousMoment_, &extraForce_, &extraMoment_})
    *v = 0.0;
  VisitFacePoints([&](auto value, const double* x, const double* a) {
    const double pk = value(p);
    const double s[3] = {value(sx), value(sy), value(sz)};
    const double fp[3] = {pk * a[0], pk * a[1], pk * a[2]};
    double fv[3];
    ViscousForce(a, s, fv, reactionShear_);
    Add(pressureForce_, fp);
    Add(viscousForce_, fv);
    AddMoment(pressureMoment_, x, centre_, fp);
    AddMoment(viscousMoment_, x, centre_, fv);
  });
}

double ToOutput(double value, int k, const RunState& run)
{
  // Without both unit systems the value goes out as it is held internally.
  if (!run.outputUnits || !run.internalUnits)
    return value;
  return run.outputUnits->GiveConversionTo(*run.internalUnits, k).Apply(value);
}

namespace {

// The stored sums are written with the opposite sign: a stored 5 is written as -5, in output
// units.
void WriteNegated(std::ostream& stream, const ReaVec& v, int k, const RunState& run)
{
  for (std::uint32_t c = 1; c <= 3; ++c)
    stream << ToOutput(-v[c], k, run) << '\t';
}

}  // namespace

// Prints what IntegrateWallForces or IntegrateForces left: three components each of pressure
// force, pressure moment, viscous force and viscous moment. The extra sums are not printed, and
// the line is left open for the caller to end.
void BodyMesh::WriteForces(std::ostream& stream) const
{
  if (wallType_ == OutFBound)
    return;
  stream << '"' << name_ << "\"\t";
  const RunState& run = StateOf(domain_);
  WriteNegated(stream, pressureForce_, magnitude::Force, run);
  WriteNegated(stream, pressureMoment_, magnitude::Moment, run);
  WriteNegated(stream, viscousForce_, magnitude::Force, run);
  WriteNegated(stream, viscousMoment_, magnitude::Moment, run);
}

void BodyMesh::WriteFaceForces(std::ostream& stream) const
{
  if (wallType_ == OutFBound)
    return;
  stream << '"' << name_ << "\"\t";
  const RunState& run = StateOf(domain_);
  WriteNegated(stream, wallForce_, magnitude::Force, run);
  WriteNegated(stream, wallMoment_, magnitude::Moment, run);
  // A position, not a force, so its sign is kept.
  for (std::uint32_t c = 1; c <= 3; ++c)
    stream << ToOutput(wallPoint_[c], magnitude::Length, run) << '\t';
}

// Splits the load on the body into a static and a dynamic part and derives from the latter how far
// the body should move. p1, p2 and p3 act as the three components of a force per area, each
// averaged over an element and multiplied by its area.
void BodyMesh::CalcForces(const ReaVec& p1, const ReaVec& p2, const ReaVec& p3, const ReaVec&, double, double,
                          std::ostream& stream)
{
  ReaVec staticForce(3, 0.0), staticMoment(3, 0.0), totalForce(3, 0.0), totalMoment(3, 0.0);
  ReaVec area(3), centroid(3), load(3), arm(3), moment(3);
  int cursor = 0;
  while (const Elem* e = elements_.Next(cursor)) {
    e->ProjectedArea(area);
    e->GiveCentroid(centroid);
    arm.SetDifference(centroid, centre_);
    // The static load takes the height of the centroid as the pressure, measured from the plane
    // where the third coordinate is zero.
    const ReaVec s = centroid[3] * area;
    staticForce += s;
    moment.vectorial(s, arm);
    staticMoment += moment;
    const double a = area.Norm();
    load[1] = a * e->MeanNodalValue(p1, numberingIndex_);
    load[2] = a * e->MeanNodalValue(p2, numberingIndex_);
    load[3] = a * e->MeanNodalValue(p3, numberingIndex_);
    totalForce += load;
    moment.vectorial(load, arm);
    totalMoment += moment;
  }
  const ReaVec dynamicForce = totalForce - staticForce;
  const ReaVec dynamicMoment = totalMoment - staticMoment;
  ReaVec waterplane(3, 0.0);
  CalcWaterplane(elements_, centre_, waterplane);
  translationIncrement_ = 0.0;
  rotationIncrement_ = 0.0;
  // Only the vertical shift and the rotation about the second axis are set. A dynamic force of 50
  // over a waterplane value of 25 moves the body by 2; the rotation is converted from radians to
  // degrees, so 0.01 becomes 0.573.
  translationIncrement_[3] = dynamicForce[3] / waterplane[1];
  rotationIncrement_[2] = dynamicMoment[2] / waterplane[3] * 57.29577951308232;
  std::cout << "Dinamico " << dynamicForce << dynamicMoment << "\n";
  std::cout << "Est\xE1tico " << staticForce << staticMoment << "\n";
  const auto line = [&stream](const char* title, double a, double b, double c) {
    stream << title << a << ", " << b << ", " << c << ";\n";
  };
  line("Forces  ", totalForce[1], totalForce[2], totalForce[3]);
  line("Moments  ", totalMoment[1], totalMoment[2], totalMoment[3]);
  line("CdeG  ", centre_[1], centre_[2], centre_[3]);
  line("Inertia  ", waterplane[2], waterplane[3], 0.0);
  line("PArea  ", 0.0, 0.0, waterplane[1]);
  stream << "Displacement  " << staticForce[3] << ";\n";
}

double BodyMesh::CalcDisplacedMass()
{
  const ReaVec& p = domain_->CalcHydrostaticPressure(GivePressureOrigin(StateOf(domain_)));
  const ReaVec& g = StateOf(domain_).gravity;
  const double gg = ReaVec::Dot(g, g);
  double mass = 0.0;
  ReaVec area(3);
  int cursor = 0;
  while (const Elem* e = elements_.Next(cursor)) {
    const double mean = e->MeanNodalValue(p, numberingIndex_);
    // Elements whose mean hydrostatic pressure is not positive add nothing to the displaced mass.
    if (mean <= 1e-14)
      continue;
    e->ProjectedArea(area);
    // The pressure force along gravity divided by the size of gravity. With a mean of 19620, an
    // area vector (0, 0, -2) and gravity (0, 0, -9.81), this is 19620 * 19.62 / 96.2361 = 4000.
    mass += mean * ReaVec::Dot(area, g) / gg;
  }
  std::cout << "Mass of " << name_ << " = " << mass << std::endl;
  // A negative sum is caught here as well, as when the area vectors point against gravity where
  // the pressure acts.
  if (mass < 1e-14)
    FatalError("Error found calculating body ", name_, " mass.\n", "Please insert correct mass value.");
  return mass;
}

}  // namespace fluvane
