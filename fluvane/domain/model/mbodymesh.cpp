/*
 * Moves a rigid body in a fluid and imposes its velocity on the surface nodes. UpdateMotion turns
 * the summed loads, gravity and springs into linear and angular velocities and into increments of
 * translation and rotation, and may run repeatedly within a step, since it restarts from the
 * previous step's velocities. The increments are measured from the current centre, and node
 * displacements are derived from both. StorePrevious adds them to the totals before
 * AddCouplingFunctions takes them into centre, springs and inertia and clears them. Every axis
 * carries a mode that makes it fixed, prescribed by an input function, or free.
 */
#include "fluvane/domain/model/mbodymesh.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <memory>
#include <vector>

#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/input.h"
#include "fluvane/input/units.h"
#include "ground/base/error.h"
#include "ground/base/owningplex.h"

namespace fluvane {

// The product Rx Ry Rz of the three angles in radians: a column vector is turned about z first,
// then y, then x. The order matters for finite angles. For (0, 0, pi/2), r(2, 1) = 1 and r(1, 2) =
// -1, so the x axis goes to the y axis.
Matrix RotationMatrix(const ReaVec& rotation)
{
  const double cx = std::cos(rotation[1]), sx = std::sin(rotation[1]);
  const double cy = std::cos(rotation[2]), sy = std::sin(rotation[2]);
  const double cz = std::cos(rotation[3]), sz = std::sin(rotation[3]);
  Matrix r(3, 3);
  r(1, 1) = cy * cz;
  r(1, 2) = -cy * sz;
  r(1, 3) = sy;
  r(2, 1) = cx * sz + sx * sy * cz;
  r(2, 2) = cx * cz - sx * sy * sz;
  r(2, 3) = -sx * cy;
  r(3, 1) = sx * sz - cx * sy * cz;
  r(3, 2) = sx * cz + cx * sy * sz;
  r(3, 3) = cx * cy;
  return r;
}

namespace {

// Modes of an axis of a body's translation or rotation (any other is free).
constexpr int kFixedAxis = 0;
// Mode 1 counts as free in ApplyModes, yet InitialDisplacement and GivenDisplacement read its
// function just as they do for mode 2.
constexpr int kPrescribedAxis = 2;

// The wall's velocity u at local node k, kept for a line through the node.
void KeepWallVelocity(OwningPlex<ReaVec>& wallVelocity, int k, const double u[3])
{
  // The vector is created on the first visit to the node and overwritten in place afterwards.
  if (wallVelocity.IsFree(k))
    wallVelocity.Put(k, std::make_unique<ReaVec>(3, 0.0));
  ReaVec& w = *wallVelocity.Get(k);
  for (std::uint32_t c = 1; c <= 3; ++c)
    w[c] = u[c - 1];
}

// For each axis, the word of its mode and then the word of its function.
constexpr const char* kDisplacementWords[3][2] = {
    {"Displacement_OX", "DOX"}, {"Displacement_OY", "DOY"}, {"Displacement_OZ", "DOZ"}};
constexpr const char* kRotationWords[3][2] = {{"Rotation_OX", "ROX"}, {"Rotation_OY", "ROY"}, {"Rotation_OZ", "ROZ"}};

// Internal length of a value in the geometry's coordinate units.
double FromCoordinateUnits(double value, const RunState& run)
{
  // Without both unit systems the number is used as it stands.
  if (!run.internalUnits || !run.geometryUnits)
    return value;
  return run.internalUnits->GiveConversionTo(*run.geometryUnits, magnitude::Length).Apply(value);
}

// R a R^T.
Matrix Turned(const Matrix& r, const Matrix& a)
{
  // Turns a tensor with the body and keeps it symmetric. A quarter turn about z takes diag(1, 4,
  // 9) to diag(4, 1, 9).
  Matrix ra = r * a;
  Matrix out(3, 3);
  out.SetProductTrans(ra, r, 1.0);
  return out;
}

// A node without coordinate c counts as lying at 0 in that direction, so planar nodes work with a
// centre of three components.
double Offset(const Node& node, const ReaVec& centre, std::uint32_t c)
{
  return (c <= node.Length() ? node[c] : 0.0) - centre[c];
}

}  // namespace

MBodyMesh::MBodyMesh(FluidDomain* domain, int number, Input& input, int numberingIndex)
    : BodyMesh(domain, number, input, numberingIndex, 0)
{
  // The radii are checked only when mesh deformation is solved for; otherwise fewer than three
  // components are accepted.
  const bool deforming = domain->EquationFlags[equation::MeshDeformation] != 0;
  const bool three = StateOf(domain_).spaceDimension == 3;
  mass_ = input.GiveReal("Mass", magnitude::Mass);
  autoMass_ = input.HasWord("Auto_Body_Mass") ? 1 : 0;
  // A mass of nearly zero would blow up the divisions in UpdateMotion. With Auto_Body_Mass it may
  // pass here, as Prepare can still fill it in.
  if (mass_ < 1e-14 && !autoMass_)
    FatalError(name_, " Error: Wrong body mass data");
  const ReaVec radii = input.GiveReaVec("Radii_of_Gyration", magnitude::Length);
  if (deforming) {
    if (radii.Length() != 3)
      FatalError(name_, " Error: Radii_of_Gyration must have three components");
    // In two dimensions just the third radius is tested, the one about the normal to the plane.
    const double smallest = three ? std::min({radii[1], radii[2], radii[3]}) : radii[3];
    if (smallest < 1e-14)
      FatalError(name_, " Error: Wrong Radii_of_Gyration");
  }
  // The tensor is held per unit mass, as squared radii (a radius of 2 gives 4). That is why
  // UpdateMotion divides the moments by the mass as well as applying the inverse. The assignment
  // clears the off-diagonal entries first.
  inertia_ = 0.0;
  for (std::uint32_t c = 1; c <= 3 && c <= radii.Length(); ++c)
    inertia_(static_cast<int>(c), static_cast<int>(c)) = radii[c] * radii[c];
  for (int axis = 0; axis < 3; ++axis) {
    // Mode 0 holds the axis, so its function is not read and stays null.
    displacementModes_.Data()[axis] = input.GiveIntMin(kDisplacementWords[axis][0], 0);
    if (displacementModes_.Data()[axis] != 0)
      displacementFunctions_[axis] = input.GiveFunction(kDisplacementWords[axis][1], magnitude::Length);
  }
  for (int axis = 0; axis < 3; ++axis) {
    rotationModes_.Data()[axis] = input.GiveIntMin(kRotationWords[axis][0], 0);
    if (rotationModes_.Data()[axis] != 0)
      rotationFunctions_[axis] = input.GiveFunction(kRotationWords[axis][1], magnitude::Angle);
  }
  if (input.HasWord("Initial_Steps"))
    input.GiveInt("Initial_Steps");
  // Owned here until the whole line is read: a fatal error that throws leaves
  // nothing behind.
  std::vector<std::unique_ptr<ReaVec>> springs;
  // The line is a flat list of groups: two stiffnesses, the anchor point, then the point on the
  // body. That makes 8 numbers in space and 6 in the plane, but 8 are stored either way. With unit
  // factors of 1 and no unit conversion, the planar group 10 0 1 2 3 4 becomes (10, 0, 1, 2, 0, 3,
  // 4, 0).
  if (input.HasWord("Springs")) {
    const ReaVec numbers = input.GiveReaVec("Springs", magnitude::Undimensional);
    const double kd = input.GiveRealIf("KD_Units", magnitude::ForcePerLength);
    const double kr = input.GiveRealIf("KR_Units", magnitude::ForcePerAngle);
    const std::uint32_t group = three ? 8 : 6;
    // An incomplete last group is ignored: 17 numbers in space make two springs.
    for (std::uint32_t first = 1; first + group - 1 <= numbers.Length(); first += group) {
      auto& spring = springs.emplace_back(std::make_unique<ReaVec>(8, 0.0));
      (*spring)[1] = numbers[first] * kd;
      (*spring)[2] = numbers[first + 1] * kr;
      const std::uint32_t d = three ? 3 : 2;
      for (std::uint32_t c = 1; c <= d; ++c) {
        (*spring)[2 + c] = FromCoordinateUnits(numbers[first + 1 + c], StateOf(domain_));
        (*spring)[5 + c] = FromCoordinateUnits(numbers[first + 1 + d + c], StateOf(domain_));
      }
    }
  }
  ReadProperties(input);
  for (auto& spring : springs)
    springs_.Append(std::move(spring));
  // Each history gets full 3-vectors in its slots. UpdateMotion writes slot 2, the current step,
  // and AddCouplingFunctions shifts the slots down.
  for (History* h :
       {&fluidAccelerations_, &fluidAngularAccelerations_, &externalAccelerations_, &externalAngularAccelerations_})
    for (ReaVec& v : *h)
      v = ReaVec(3, 0.0);
}

// The dry elements were taken out of the element list and are freed here. The nodes in movedNodes_
// are left alone.
MBodyMesh::~MBodyMesh()
{
  if (dryElements_)
    DeleteEntries(*dryElements_);
}

// Clearing the flag makes the computed mass final: a second call keeps it, even after the body has
// moved.
void MBodyMesh::Prepare()
{
  if (autoMass_ && domain_->EquationFlags[equation::MeshDeformation]) {
    mass_ = CalcDisplacedMass();
    autoMass_ = 0;
  }
}

// Writes the coordinates of the whole domain's nodes but just the body's elements, the wet ones
// before the dry ones.
std::ostream& MBodyMesh::WriteMesh(std::ostream& stream, int flag) const
{
  WriteHeader(stream);
  stream << "Coordinates\n";
  int cursor = 0;
  while (const Node* node = domain_->Nodes.Next(cursor))
    WriteNode(stream, *node);
  stream << "end coordinates\n\nElements\n";
  for (const Plex<Elem>* list :
       {static_cast<const Plex<Elem>*>(&elements_), static_cast<const Plex<Elem>*>(dryElements_.get())}) {
    cursor = 0;
    // The dry list is null until RemoveDryElements has run, and then counts as empty.
    while (const Elem* e = list ? list->Next(cursor) : nullptr)
      e->WriteLine(stream, flag);
  }
  return stream << "end elements\n";
}

// Sets the dry elements aside, together with the nodes that MoveNodes has to carry along with the
// body.
void MBodyMesh::RemoveDryElements()
{
  movedNodes_ = std::make_unique<Plex<Node>>(100, "Dry Nodes in MBodyMesh");
  dryElements_ = std::make_unique<Plex<Elem>>(100, "Dry Elements in MBodyMesh");
  TakeDryElements(
      [this](Node* node) {
        // Filing by number[0] keeps a node once even if it is handed over repeatedly; otherwise
        // MoveNodes would shift it several times.
        if (movedNodes_->IsFree(node->number[0]))
          movedNodes_->Put(node->number[0], node);
      },
      [this](Elem* e) { dryElements_->Append(e); });
  if (dryElements_->Count() > 0 && Verbosity() < 2)
    Warning(3, "Dry elements found in ", name_, ".\n\tPlease check if they are correctly oriented (outwards normal).");
}

// Closes a step. The increments are cleared only after their last use here, and StorePrevious has
// to come earlier or the totals miss the step.
void MBodyMesh::AddCouplingFunctions()
{
  BodyMesh::AddCouplingFunctions();
  // The springs' body points follow the translation alone; the rotation acts through the second
  // stiffness in UpdateMotion.
  int cursor = 0;
  while (ReaVec* spring = springs_.Next(cursor))
    for (std::uint32_t c = 1; c <= 3; ++c)
      (*spring)[5 + c] += translationIncrement_[c];
  centre_ += translationIncrement_;
  translationIncrement_ = 0.0;
  inertia_ = Turned(RotationMatrix(rotationIncrement_), inertia_);
  rotationIncrement_ = 0.0;
  // Slot 2 keeps its values until UpdateMotion overwrites it.
  for (History* h :
       {&fluidAccelerations_, &externalAccelerations_, &fluidAngularAccelerations_, &externalAngularAccelerations_}) {
    (*h)[0] = (*h)[1];
    (*h)[1] = (*h)[2];
  }
  // These are the velocities from which every UpdateMotion of the next step starts.
  previousVelocity_ = velocity_;
  previousAngularVelocity_ = angularVelocity_;
  const RunState& run = StateOf(domain_);
  // ApplyModes asks the functions for their change and evaluates nothing itself, so they are
  // evaluated here.
  for (auto* functions : {&displacementFunctions_, &rotationFunctions_})
    for (auto& f : *functions)
      if (f)
        f->EvaluateTimeConverted(run.time, run.time, run.timeIncrement, run.step, run);
}

// Adds to the totals on every call, so it belongs once in a step.
void MBodyMesh::StorePrevious()
{
  totalTranslation_ += translationIncrement_;
  totalRotation_ += rotationIncrement_;
}

// Weight of the newest fluid acceleration, for n permitted iterations, iteration k and the last
// relative change q of the motion. A single iteration takes the new value whole. The first of
// several takes 1.5 / n but at least 0.2: 0.3 for n = 5, 0.2 for n = 10.
double MBodyMesh::RelaxationFactor(int n, int k, double q)
{
  if (n <= 1)
    return 1.0;
  if (k <= 1)
    return std::max(1.5 / n, 0.2);
  if (q > 1.0)
    return 0.1;
  // A straight line that joins the two constant ranges: about 0.75 at q = 0.3, 0.564 at 0.5 and
  // 0.1 at 1. The larger the last change, the smaller the weight.
  if (q > 0.3)
    return 1.0286 - 0.9286 * q;
  return 0.75;
}

// Overrides the speed on fixed and prescribed axes and derives the increment on all three. On
// those two kinds iterationSpeed is set equal to speed, so they add nothing to the change that
// UpdateMotion measures; on a free axis it is left alone.
void MBodyMesh::ApplyModes(const IntVec& modes, std::array<std::unique_ptr<InputFunction>, 3>& functions, ReaVec& speed,
                           ReaVec& iterationSpeed, ReaVec& increment) const
{
  const double theta = domain_->Theta, dt = domain_->Dt;
  for (std::uint32_t i = 1; i <= 3; ++i) {
    const int mode = modes[static_cast<int>(i)];
    if (mode == kFixedAxis) {
      iterationSpeed[i] = speed[i] = increment[i] = 0.0;
    } else if (mode == kPrescribedAxis) {
      if (!functions[i - 1])
        FatalError("Wrong definition of given displacement for ", name_);
      // The function's change over the step d at the step's mean velocity
      // d / dt; the weighted point of the step lies theta d along.
      const double change = functions[i - 1]->GiveChange();
      // With theta = 0.5, dt = 0.1 and a change of 0.02, the speed is 0.2 and the increment 0.01.
      iterationSpeed[i] = speed[i] = change / dt;
      increment[i] = theta * change;
    } else {
      increment[i] = domain_->DtTheta * speed[i];
    }
  }
}

// Works from the force and moment sums, which must be complete on entry. Accelerations come first,
// then relaxation, velocities, axis modes and the measure of change, each step using the result of
// the one before.
void MBodyMesh::UpdateMotion()
{
  Matrix inverse(3, 3);
  inverse.Invert(inertia_, 0);
  // An empty result is the sign that the inertia could not be inverted.
  if (inverse.IsEmpty())
    FatalError("Wrong inertia found: Body ", name_);
  const RunState& run = StateOf(domain_);
  ReaVec& fluid = fluidAccelerations_[2];
  ReaVec& fluidAngular = fluidAngularAccelerations_[2];
  ReaVec& external = externalAccelerations_[2];
  ReaVec& externalAngular = externalAngularAccelerations_[2];
  // The sums carry the opposite sign to the acceleration they cause, hence the factor -1 / mass.
  fluid.SetSum(pressureForce_, viscousForce_);
  fluid *= -1.0 / mass_;
  fluidAngular = inverse * (pressureMoment_ + viscousMoment_);
  fluidAngular *= -1.0 / mass_;
  external = run.gravity;
  external.SubScaled(extraForce_, 1.0 / mass_);
  externalAngular = inverse * extraMoment_;
  externalAngular *= -1.0 / mass_;
  // The extra loads join the totals only now, after the fluid accelerations were formed from the
  // pressure and viscous parts. Done earlier, they would act twice, as external already contains
  // them.
  pressureForce_ += extraForce_;
  pressureMoment_ += extraMoment_;
  int cursor = 0;
  while (const ReaVec* spring = springs_.Next(cursor)) {
    // Pulls the body point towards the anchor: stiffness 10, anchor at 1, body point at 3 and mass
    // 2 give -10. The body point stays where it was at the start of the step.
    for (std::uint32_t c = 1; c <= 3; ++c)
      external[c] += (*spring)[1] * ((*spring)[2 + c] - (*spring)[5 + c]) / mass_;
    externalAngular.SubScaled(inverse * rotationIncrement_, (*spring)[2]);
  }
  // motionChange_ still holds the value of the previous call here; it is renewed further down.
  const double omega = RelaxationFactor(run.maxIterations, run.iteration, motionChange_);
  // The very first iteration has no earlier linear acceleration to blend with, so one is seeded
  // from the external part.
  if (run.iteration <= 1 && run.step == 1)
    relaxedAcceleration_.SetScaled(external, 1.000001);
  // Blends the fluid part alone and adds the external part unrelaxed. With omega = 0.25, newest 8,
  // relaxed 4 and outer -10, relaxed becomes 5 and newest -5. Slot 2 of the fluid histories thus
  // ends up holding the total acceleration, while relaxed keeps the fluid part for the next
  // iteration.
  const auto relax = [omega](ReaVec& newest, ReaVec& relaxed, const ReaVec& outer) {
    for (std::uint32_t c = 1; c <= 3; ++c) {
      const double a = omega * newest[c] + (1.0 - omega) * relaxed[c];
      relaxed[c] = a;
      newest[c] = a + outer[c];
    }
  };
  relax(fluid, relaxedAcceleration_, external);
  relax(fluidAngular, relaxedAngularAcceleration_, externalAngular);
  const double dt = domain_->DtTheta;
  // Starting from the previous step's velocity keeps repeated iterations from piling up.
  velocity_ = previousVelocity_;
  velocity_.AddScaled(fluid, dt);
  angularVelocity_ = previousAngularVelocity_;
  angularVelocity_.AddScaled(fluidAngular, dt);
  ApplyModes(displacementModes_, displacementFunctions_, velocity_, iterationVelocity_, translationIncrement_);
  ApplyModes(rotationModes_, rotationFunctions_, angularVelocity_, iterationAngularVelocity_, rotationIncrement_);
  // Has to follow ApplyModes and precede the copies below, which would make the difference zero.
  // The 1e-14 avoids a division by zero for a body at rest.
  motionChange_ = std::max((velocity_ - iterationVelocity_).Norm() / (velocity_.Norm() + 1e-14),
                           (angularVelocity_ - iterationAngularVelocity_).Norm() / (angularVelocity_.Norm() + 1e-14));
  iterationVelocity_ = velocity_;
  iterationAngularVelocity_ = angularVelocity_;
  std::cout << "Current Translation " << translationIncrement_ << '\n' << std::flush;
  std::cout << "Current Rotation " << rotationIncrement_ << '\n' << std::flush;
  std::cout << '\n' << std::flush;
}

// Renews the increments from the velocities at hand, without new loads or relaxation.
void MBodyMesh::PredictMotion()
{
  ApplyModes(displacementModes_, displacementFunctions_, velocity_, iterationVelocity_, translationIncrement_);
  ApplyModes(rotationModes_, rotationFunctions_, angularVelocity_, iterationAngularVelocity_, rotationIncrement_);
}

// The shift is remembered, so going back undoes exactly what was added even if the increment has
// changed in between. Calls must alternate: a second one ahead would overwrite the remembered
// shift.
void MBodyMesh::ShiftCentre(bool ahead)
{
  if (ahead) {
    centreShift_ = translationIncrement_;
    centre_ += centreShift_;
  } else {
    centre_ -= centreShift_;
    centreShift_ = 0.0;
  }
}

// Places the body where its functions put it at time 0, on axes of mode 1 or 2. The increments
// stay set for moving the nodes. Returns 0, with the totals untouched, when nothing moves.
int MBodyMesh::InitialDisplacement()
{
  const RunState& run = StateOf(domain_);
  const auto initial = [&run, this](const IntVec& modes, std::array<std::unique_ptr<InputFunction>, 3>& functions,
                                    ReaVec& increment) {
    for (int i = 1; i <= 3; ++i) {
      if (modes[i] != 1 && modes[i] != 2)
        continue;
      if (!functions[i - 1])
        FatalError("Wrong definition of given displacement for ", name_);
      increment[static_cast<std::uint32_t>(i)] = functions[i - 1]->EvaluateTimeConverted(0.0, 0.0, 0.0, 0, run);
    }
  };
  initial(displacementModes_, displacementFunctions_, translationIncrement_);
  initial(rotationModes_, rotationFunctions_, rotationIncrement_);
  if (translationIncrement_.MaxAbs() == 0.0 && rotationIncrement_.MaxAbs() == 0.0)
    return 0;
  totalTranslation_ += translationIncrement_;
  totalRotation_ += rotationIncrement_;
  std::cout << "Initial Translation " << translationIncrement_ << '\n' << std::flush;
  std::cout << "Initial Rotation " << rotationIncrement_ << '\n' << std::flush;
  return 1;
}

int MBodyMesh::GivenDisplacement()
{
  const RunState& run = StateOf(domain_);
  const double t = run.time, dt = run.timeIncrement;
  const int n = run.step;
  for (int i = 1; i <= 3; ++i) {
    const auto c = static_cast<std::uint32_t>(i);
    if (displacementModes_[i] == 1 || displacementModes_[i] == 2) {
      InputFunction* f = displacementFunctions_[c - 1].get();
      if (!f)
        FatalError("Wrong definition of given displacement for ", name_);
      // Two evaluations one step apart let GiveChange cover the time from t - dt to t. Values of
      // 0.2 and 0.25 with dt = 0.1 give a total of 0.2, an increment of 0.05 and a velocity of
      // 0.5. The total is assigned, not added to, and the increment covers the whole step without
      // theta.
      totalTranslation_[c] = f->EvaluateTimeConverted(t - dt, dt, -dt, n - 2, run);
      f->EvaluateTimeConverted(t, dt, 0.0, n - 1, run);
      translationIncrement_[c] = f->GiveChange();
      iterationVelocity_[c] = velocity_[c] = translationIncrement_[c] / dt;
    }
    if (rotationModes_[i] == 1 || rotationModes_[i] == 2) {
      InputFunction* f = rotationFunctions_[c - 1].get();
      if (!f)
        FatalError("Wrong definition of given displacement for ", name_);
      totalRotation_[c] = f->EvaluateTimeConverted(t, dt, 0.0, n - 1, run);
      f->EvaluateTimeConverted(t + dt, dt, dt, n, run);
      rotationIncrement_[c] = f->GiveChange();
      iterationAngularVelocity_[c] = angularVelocity_[c] = rotationIncrement_[c] / dt;
    }
  }
  return translationIncrement_.MaxAbs() != 0.0 || rotationIncrement_.MaxAbs() != 0.0 ? 1 : 0;
}

// Leaves the increments set, unlike AddCouplingFunctions, which would apply the same ones again.
void MBodyMesh::UpdatePosition()
{
  centre_ += translationIncrement_;
  inertia_ = Turned(RotationMatrix(rotationIncrement_), inertia_);
}

// d = t + R p - p, with p measured from the centre. The centre must not contain the translation
// increment yet. With the centre at the origin and no translation, a quarter turn about z moves
// the point (1, 0, 0) by (-1, 1, 0). The vector x must really be a Node, as it is cast to one to
// learn its length.
void MBodyMesh::RigidDisplacement(const Matrix& r, const ReaVec& x, double d[3]) const
{
  const Node& node = static_cast<const Node&>(x);
  double p[3];
  for (std::uint32_t c = 1; c <= 3; ++c)
    p[c - 1] = Offset(node, centre_, c);
  for (int c = 1; c <= 3; ++c)
    d[c - 1] = translationIncrement_[static_cast<std::uint32_t>(c)] + r(c, 1) * p[0] + r(c, 2) * p[1] + r(c, 3) * p[2] -
               p[c - 1];
}

// Moves nothing itself: it fills the entries of the body's nodes, in the domain's numbering, and
// leaves all others as they are.
void MBodyMesh::GiveNodeDisplacements(ReaVec& dx, ReaVec& dy, ReaVec& dz)
{
  const Matrix r = RotationMatrix(rotationIncrement_);
  int cursor = 0;
  while (const Node* node = nodes_.Next(cursor)) {
    const auto i = static_cast<std::uint32_t>(node->number[numberingIndex_]);
    double d[3];
    RigidDisplacement(r, *node, d);
    dx[i] = d[0];
    dy[i] = d[1];
    dz[i] = d[2];
  }
}

// Shifts the nodes that RemoveDryElements set aside and does nothing before that has run. It has
// to come before the centre takes up the increment, since the displacement is measured from the
// old centre.
void MBodyMesh::MoveNodes()
{
  if (!movedNodes_)
    return;
  const Matrix r = RotationMatrix(rotationIncrement_);
  int cursor = 0;
  while (Node* node = movedNodes_->Next(cursor)) {
    double d[3];
    RigidDisplacement(r, *node, d);
    for (std::uint32_t c = 1; c <= node->Length() && c <= 3; ++c)
      (*node)[c] += d[c - 1];
  }
}

// Linear velocity plus the cross product of angular velocity and arm. Turning at 2 about z, a node
// at (1, 0, 0) from the centre gets (0, 2, 0) on top of the linear part.
void MBodyMesh::BodyVelocity(const Node& node, const ReaVec& centre, double u[3]) const
{
  const double px = Offset(node, centre, 1), py = Offset(node, centre, 2), pz = Offset(node, centre, 3);
  const ReaVec& w = angularVelocity_;
  u[0] = velocity_[1] + w[2] * pz - w[3] * py;
  u[1] = velocity_[2] + w[3] * px - w[1] * pz;
  u[2] = velocity_[3] + w[1] * py - w[2] * px;
}

// The velocity rule w supplies u for each node; everything else is common to the three public
// variants. The vectors cx, cy, cz receive a copy of whatever ends up in vx, vy, vz.
template <class Velocity>
void MBodyMesh::ImposeVelocity(Velocity w, ReaVec& cx, ReaVec& cy, ReaVec& cz, ReaVec& vx, ReaVec& vy, ReaVec& vz,
                               OwningPlex<double>& normalVelocity, const Plex<ReaVec>& normals) const
{
  if (wallType_ == OutFBound || wallType_ == NoneWall)
    return;
  const bool wall = IsWall() != 0;
  if (!wall && !IsVelocityFixed())
    return;
  int cursor = 0;
  while (const Node* node = nodes_.Next(cursor)) {
    const int k = node->number[numberingIndex_];
    const auto i = static_cast<std::uint32_t>(k);
    double u[3];
    w(*node, i, u);
    // A wall node with every component held (a corner of the wall, or held
    // by the user) moves with the body.
    const bool held = domain_->FixedVx.Test(k) && domain_->FixedVy.Test(k) && domain_->FixedVz.Test(k);
    // On a wall just the normal component is replaced and the tangential flow is kept. A node
    // without a normal is skipped altogether.
    if (wall && !held) {
      if (normals.IsFree(k))
        continue;
      const ReaVec& n = *normals.Get(k);
      // Takes n as a unit vector. For n = (1, 0, 0), u = (2, 5, 0) and a flow of (3, 1, 0), s = 2
      // and d = -1, so the flow becomes (2, 1, 0).
      const double s = n[1] * u[0] + n[2] * u[1] + n[3] * u[2];
      const double d = s - (n[1] * vx[i] + n[2] * vy[i] + n[3] * vz[i]);
      vx[i] += n[1] * d;
      vy[i] += n[2] * d;
      vz[i] += n[3] * d;
      if (normalVelocity.IsFree(k))
        normalVelocity.Put(k, std::make_unique<double>(0.0));
      *normalVelocity.Get(k) = s;
      KeepWallVelocity(domain_->WallVelocity, k, u);
    } else {
      vx[i] = u[0];
      vy[i] = u[1];
      vz[i] = u[2];
    }
    cx[i] = vx[i];
    cy[i] = vy[i];
    cz[i] = vz[i];
  }
}

void MBodyMesh::ImposeBodyVelocity(ReaVec& cx, ReaVec& cy, ReaVec& cz, ReaVec& vx, ReaVec& vy, ReaVec& vz,
                                   OwningPlex<double>& normalVelocity, const Plex<ReaVec>& normals)
{
  ImposeVelocity([this](const Node& node, std::uint32_t, double u[3]) { BodyVelocity(node, centre_, u); }, cx, cy, cz,
                 vx, vy, vz, normalVelocity, normals);
}

// For nodes that already stand at their moved places: the arms are measured from the centre after
// the increment, while centre_ itself stays unchanged.
void MBodyMesh::ImposeMovedBodyVelocity(ReaVec& cx, ReaVec& cy, ReaVec& cz, ReaVec& vx, ReaVec& vy, ReaVec& vz,
                                        OwningPlex<double>& normalVelocity, const Plex<ReaVec>& normals)
{
  const ReaVec centre = centre_ + translationIncrement_;
  ImposeVelocity([this, &centre](const Node& node, std::uint32_t, double u[3]) { BodyVelocity(node, centre, u); }, cx,
                 cy, cz, vx, vy, vz, normalVelocity, normals);
}

// Takes u from the node's own entries scaled by h, so the body's rigid velocity does not enter.
void MBodyMesh::ImposeMeshVelocity(const ReaVec& mx, const ReaVec& my, const ReaVec& mz, double h, ReaVec& cx,
                                   ReaVec& cy, ReaVec& cz, ReaVec& vx, ReaVec& vy, ReaVec& vz,
                                   OwningPlex<double>& normalVelocity, const Plex<ReaVec>& normals)
{
  ImposeVelocity(
      [&](const Node&, std::uint32_t i, double u[3]) {
        u[0] = h * mx[i];
        u[1] = h * my[i];
        u[2] = h * mz[i];
      },
      cx, cy, cz, vx, vy, vz, normalVelocity, normals);
}

// Writes just the entries of the body's nodes; the rest of rx, ry, rz is left to the caller.
void MBodyMesh::CalcRelativeVelocity(const ReaVec& vx, const ReaVec& vy, const ReaVec& vz, ReaVec& rx, ReaVec& ry,
                                     ReaVec& rz)
{
  if (wallType_ == OutFBound || wallType_ == NoneWall)
    return;
  int cursor = 0;
  while (const Node* node = nodes_.Next(cursor)) {
    const auto i = static_cast<std::uint32_t>(node->number[numberingIndex_]);
    double u[3];
    BodyVelocity(*node, centre_, u);
    rx[i] = vx[i] - u[0];
    ry[i] = vy[i] - u[1];
    rz[i] = vz[i] - u[2];
  }
}

// The factor plays the part of theta. One near zero leaves everything as it is, since the
// extrapolation divides by it; a factor of 1 leaves the velocities unchanged.
void MBodyMesh::ScaleIncrements(double factor)
{
  if (factor < 1e-14)
    return;
  BodyMesh::ScaleIncrements(factor);
  // A free axis ends the step at v(n+1) = v(n+theta) / theta + (1 - 1 / theta) v(n);
  // a prescribed one keeps the step's mean velocity.
  const double f = (factor - 1.0) / factor;
  // With theta = 0.5, f is -1: a velocity of 3 at the weighted point and 2 at the start give 3 /
  // 0.5 - 2 = 4 at the end.
  const auto extrapolate = [factor, f](const IntVec& modes, ReaVec& v, const ReaVec& previous) {
    for (std::uint32_t i = 1; i <= 3; ++i)
      if (modes[static_cast<int>(i)] != kPrescribedAxis)
        v[i] = v[i] / factor + f * previous[i];
  };
  extrapolate(displacementModes_, velocity_, previousVelocity_);
  extrapolate(rotationModes_, angularVelocity_, previousAngularVelocity_);
}

// The order fixes the layout of the saved state, so a change here makes earlier restart data
// unreadable or misread. The pointers lead into this object.
std::array<ReaVec*, 13> MBodyMesh::StateVectors()
{
  return {&centre_,
          &translationIncrement_,
          &rotationIncrement_,
          &totalTranslation_,
          &totalRotation_,
          &velocity_,
          &angularVelocity_,
          &previousVelocity_,
          &previousAngularVelocity_,
          &iterationVelocity_,
          &iterationAngularVelocity_,
          &relaxedAcceleration_,
          &relaxedAngularAcceleration_};
}

namespace {

// Each state entry in turn: the 3-vectors, the inertia, the motion change,
// each spring's body point, each dry node's own coordinates.
template <class Entry>
void VisitState(std::array<ReaVec*, 13> vectors, Matrix& inertia, double& change, const Plex<ReaVec>& springs,
                const Plex<Node>* dryNodes, Entry entry)
{
  // Saving, counting and restoring all use this one walk, which keeps their order the same. The
  // fixed part has 39 + 9 + 1 = 49 entries; one spring and two dry nodes in space bring it to 58.
  for (ReaVec* v : vectors)
    for (std::uint32_t c = 1; c <= 3; ++c)
      entry((*v)[c]);
  for (int k = 0; k < 9; ++k)
    entry(inertia.Data()[k]);
  entry(change);
  int cursor = 0;
  // Stiffnesses and anchors come from the input again and are not part of the state.
  while (ReaVec* spring = springs.Next(cursor))
    for (std::uint32_t c = 6; c <= 8; ++c)
      entry((*spring)[c]);
  cursor = 0;
  while (Node* node = dryNodes ? dryNodes->Next(cursor) : nullptr)
    for (std::uint32_t c = 1; c <= node->Length() && c <= 3; ++c)
      entry((*node)[c]);
}

}  // namespace

ReaVec MBodyMesh::GiveMotionState()
{
  std::vector<double> values;
  VisitState(StateVectors(), inertia_, motionChange_, springs_, movedNodes_.get(),
             [&values](double& x) { values.push_back(x); });
  ReaVec state(static_cast<std::uint32_t>(values.size()), 0.0);
  std::copy(values.begin(), values.end(), state.begin());
  return state;
}

// Counts the entries first, so a state of the wrong length stops the run before anything is
// overwritten. RemoveDryElements must have run as it had when the state was saved, because the dry
// nodes count too.
void MBodyMesh::TakeMotionState(const ReaVec& state)
{
  std::uint32_t length = 0;
  VisitState(StateVectors(), inertia_, motionChange_, springs_, movedNodes_.get(), [&length](double&) { ++length; });
  if (state.Length() != length)
    FatalError("Restart data error. Motion of ", name_, ": ", state.Length(), " values where ", length,
               " were expected.");
  std::uint32_t k = 0;
  // The index is raised before use because the vector counts from 1.
  VisitState(StateVectors(), inertia_, motionChange_, springs_, movedNodes_.get(), [&](double& x) { x = state[++k]; });
  const RunState& run = StateOf(domain_);
  // The functions' own evaluation state is not among the saved values, so they are evaluated again
  // for the step before the current one.
  for (InputFunction* f :
       {centreFunctionX_.get(), centreFunctionY_.get(), centreFunctionZ_.get(), displacementFunctions_[0].get(),
        displacementFunctions_[1].get(), displacementFunctions_[2].get(), rotationFunctions_[0].get(),
        rotationFunctions_[1].get(), rotationFunctions_[2].get()})
    if (f)
      f->EvaluateTimeConverted(run.time, run.time, run.timeIncrement, run.step - 1, run);
}

// Appends the name and six tab-ended columns, translations and then rotations in degrees, and
// leaves the line open for the caller.
void MBodyMesh::WriteMotion(std::ostream& stream) const
{
  if (wallType_ == OutFBound)
    return;
  const RunState& run = StateOf(domain_);
  std::string angle = run.internalUnits ? run.internalUnits->GiveBaseSymbol(3) : "rad";
  // The conversion is given its units in brackets, so rad becomes [rad] and a symbol already in
  // brackets stays as it is. The test for empty guards front().
  if (angle.empty() || angle.front() != '[')
    angle = "[" + angle + "]";
  const UnitConversion degrees = ConvertUnits(angle, "[deg]", magnitude::Angle);
  stream << '"' << name_ << "\"\t";
  for (std::uint32_t c = 1; c <= 3; ++c)
    stream << ToOutput(totalTranslation_[c], magnitude::Length, StateOf(domain_)) << '\t';
  for (std::uint32_t c = 1; c <= 3; ++c)
    stream << degrees.Apply(totalRotation_[c]) << '\t';
}

}  // namespace fluvane
