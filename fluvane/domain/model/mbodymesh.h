#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "fluvane/domain/model/bodymesh.h"
#include "fluvane/functions/inputfunction.h"
#include "ground/base/intvec.h"
#include "ground/base/owningplex.h"
#include "ground/base/reavec.h"
#include "ground/linalg/matrix.h"

namespace fluvane {

// Rotation matrix Rx(tx) Ry(ty) Rz(tz) of a rotation vector.
Matrix RotationMatrix(const ReaVec& rotation);

// A body boundary that is also a rigid body: it translates and rotates under
// the fluid loads, gravity, an extra load and springs, or along prescribed
// displacement functions, carrying its nodes and the fluid velocity at its
// wall with it.
class MBodyMesh : public BodyMesh {
 public:
  MBodyMesh(FluidDomain* domain, int number, Input& input, int numberingIndex);
  ~MBodyMesh() override;

  std::string ClassName() const override { return "MBodyMesh"; }
  // also: UpdateWeight. The mass of the displaced fluid with "Auto_Body_Mass".
  void Prepare() override;
  std::ostream& WriteMesh(std::ostream& stream, int flag) const override;
  void RemoveDryElements() override;
  void AddCouplingFunctions() override;
  void StorePrevious() override;
  void UpdateMotion() override;
  int InitialDisplacement() override;
  int GivenDisplacement() override;
  void UpdatePosition() override;
  void GiveNodeDisplacements(ReaVec& dx, ReaVec& dy, ReaVec& dz) override;
  void ImposeBodyVelocity(ReaVec& cx, ReaVec& cy, ReaVec& cz, ReaVec& vx, ReaVec& vy, ReaVec& vz,
                          OwningPlex<double>& normalVelocity, const Plex<ReaVec>& normals) override;
  void ImposeMovedBodyVelocity(ReaVec& cx, ReaVec& cy, ReaVec& cz, ReaVec& vx, ReaVec& vy, ReaVec& vz,
                               OwningPlex<double>& normalVelocity, const Plex<ReaVec>& normals) override;
  void ImposeMeshVelocity(const ReaVec& mx, const ReaVec& my, const ReaVec& mz, double h, ReaVec& cx, ReaVec& cy,
                          ReaVec& cz, ReaVec& vx, ReaVec& vy, ReaVec& vz, OwningPlex<double>& normalVelocity,
                          const Plex<ReaVec>& normals) override;
  void CalcRelativeVelocity(const ReaVec& vx, const ReaVec& vy, const ReaVec& vz, ReaVec& rx, ReaVec& ry,
                            ReaVec& rz) override;
  void ScaleIncrements(double factor) override;
  ReaVec GiveTranslation() const override { return velocity_; }
  ReaVec GiveRotation() const override { return angularVelocity_; }
  void MoveNodes() override;
  void PredictMotion() override;
  void ShiftCentre(bool ahead) override;
  void WriteMotion(std::ostream& stream) const override;
  Node* NextMovedNode(int& cursor) const override { return movedNodes_ ? movedNodes_->Next(cursor) : nullptr; }

  double GiveMass() const { return mass_; }
  const Matrix& GiveInertia() const { return inertia_; }
  const Plex<ReaVec>& GiveSprings() const { return springs_; }
  const ReaVec& GiveTotalTranslation() const { return totalTranslation_; }
  const ReaVec& GiveTotalRotation() const { return totalRotation_; }
  // The motion a restart continues from, as one vector: centre, increments,
  // totals, velocities, relaxation, inertia, the springs' body points and
  // the dry nodes' coordinates.
  ReaVec GiveMotionState();
  // Takes a vector of GiveMotionState (a wrong length is fatal) and
  // evaluates the body's functions at the restored time, so that the next
  // step's change of each is the change over that step.
  void TakeMotionState(const ReaVec& state);
  // The relaxation factor of the motion for iteration k of a step of at
  // most n iterations, q the motion change of the previous iteration.
  static double RelaxationFactor(int n, int k, double q);

 private:
  using History = std::array<ReaVec, 3>;  // oldest first
  // Rigid-body velocity v + w x (x - c) at a node x about the centre c.
  void BodyVelocity(const Node& node, const ReaVec& centre, double u[3]) const;
  // The velocity w at the set's nodes imposed as the body's velocity would be.
  template <class Velocity>
  void ImposeVelocity(Velocity w, ReaVec& cx, ReaVec& cy, ReaVec& cz, ReaVec& vx, ReaVec& vy, ReaVec& vz,
                      OwningPlex<double>& normalVelocity, const Plex<ReaVec>& normals) const;
  // The rigid displacement T + R p - p of a point p relative to the centre.
  void RigidDisplacement(const Matrix& r, const ReaVec& x, double d[3]) const;
  // The 3-vectors of the motion state, in its order.
  std::array<ReaVec*, 13> StateVectors();
  // The axis increments of the step by mode (fixed, prescribed, free).
  void ApplyModes(const IntVec& modes, std::array<std::unique_ptr<InputFunction>, 3>& functions, ReaVec& speed,
                  ReaVec& iterationSpeed, ReaVec& increment) const;

  std::unique_ptr<Plex<Node>> movedNodes_;
  std::unique_ptr<Plex<Elem>> dryElements_;
  double mass_ = 0.0;
  Matrix inertia_{3, 3};
  std::int32_t autoMass_ = 0;
  History fluidAccelerations_;
  ReaVec previousVelocity_{3, 0.0}, velocity_{3, 0.0};
  History fluidAngularAccelerations_;
  ReaVec previousAngularVelocity_{3, 0.0}, angularVelocity_{3, 0.0};
  History externalAccelerations_, externalAngularAccelerations_;
  ReaVec relaxedAcceleration_{3, 0.0}, relaxedAngularAcceleration_{3, 0.0};
  ReaVec iterationVelocity_{3, 0.0}, iterationAngularVelocity_{3, 0.0};
  ReaVec totalRotation_{3, 0.0}, totalTranslation_{3, 0.0};
  ReaVec centreShift_{3, 0.0};  // the translation the centre is ahead by
  IntVec displacementModes_{3, 0}, rotationModes_{3, 0};
  std::array<std::unique_ptr<InputFunction>, 3> displacementFunctions_, rotationFunctions_;
  OwningPlex<ReaVec> springs_{1, "Springs"};
};

}  // namespace fluvane
