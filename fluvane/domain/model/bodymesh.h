#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "fluvane/domain/model/fluxmesh.h"
#include "fluvane/domain/model/walllaw.h"
#include "fluvane/functions/inputfunction.h"
#include "fluvane/functions/runstate.h"
#include "ground/base/bitvec.h"
#include "ground/base/owningplex.h"
#include "ground/base/reavec.h"

namespace fluvane {

class FluidDomain;
class FluidFunction;
class Input;

// An internal value of magnitude k in the run's output units.
double ToOutput(double value, int k, const RunState& run);

// Wall types of a body set, by the code of its keyword.
enum WallType : std::int32_t {
  OutFBound = 0,
  NoneWall = 1,
  RoughWall = 2,
  YplusWall = 3,
  DeltaWall = 4,
  VFixWall = 5,
  InvisWall = 6,
  CwU2Wall = 7,
  ITTCWall = 8,
  SchoWall = 9,
  UserWall = 10,
  FlowBound = 11
};

// A boundary set of a fluid domain standing for a wall or an opening: its
// wall type and wall law, its reference point and edge thresholds, and the
// loads integrated over its faces (the loads of the body on the fluid).
class BodyMesh : public FluxMesh {
 public:
  // The set of the input's current card; with readProperties set its
  // property blocks and functions follow. The owner reads its elements.
  BodyMesh(FluidDomain* domain, int number, Input& input, int numberingIndex, int readProperties);
  ~BodyMesh() override;

  int IsWall() const;
  int IsVelocityFixed() const { return wallType_ == VFixWall; }
  int IsActiveBoundary() const { return wallType_ != OutFBound && wallType_ != NoneWall; }
  int IsViscousWall() const;
  // A wall whose friction comes from its law (every wall but the inviscid
  // one): its nodes take the law's values of every turbulence variable.
  bool GivesWallValues() const { return IsWall() && wallType_ != InvisWall; }
  std::int32_t GiveWallType() const { return wallType_; }

  void MarkNodes(BitVec& bits, int k) const override;
  void Initialise() override;
  std::ostream& Print(std::ostream& stream) const override;
  std::string ClassName() const override { return "BodyMesh"; }

  virtual void ApplyOutflow(ReaVec& vx, ReaVec& vy, ReaVec& vz);
  // Takes out the elements with a node outside the domain, and those nodes.
  virtual void RemoveDryElements();
  virtual void AddCouplingFunctions();
  // Sends the body's coupling-function table (end of step).
  virtual void SendCouplingFunctions();
  virtual void StorePrevious() {}
  // Per wall node, with (vx, vy, vz) the flow against the wall there:
  // frictionCoefficient = u*^2 / (|u| + 1e-14), so that the shear is
  // frictionCoefficient |u|. The momentum equation takes that shear either
  // as wallFunctionCoefficient, the same coefficient on the node's velocity,
  // or, for a law that reads the flow off the wall, as the traction
  // u*^2 t (t the direction of that flow) in traction[0..2], its
  // coefficient 0.
  virtual void CalcWallFriction(const ReaVec& vx, const ReaVec& vy, const ReaVec& vz, const ReaVec& nu,
                                ReaVec& wallFunctionCoefficient, ReaVec& frictionCoefficient,
                                ReaVec* const (&traction)[3]);
  // For every wall with a law: the neighbour of each wall node that lies
  // nearest the wall's normal, and its distance along it (after the normals,
  // and again after every mesh update). The laws that read the flow off the
  // wall read it there; the stress law takes its turbulence values there.
  void FindNodesOffTheWall();
  virtual void SetWallTurbulence(ReaVec& epsilon, ReaVec& k, ReaVec& omega, ReaVec& kt, ReaVec& eddyViscosity,
                                 const ReaVec& frictionVelocity, const ReaVec& nu);
  virtual void SetWallDistance(ReaVec& distance, const ReaVec& frictionVelocity, const ReaVec& nu);
  virtual void CalcWallTau(ReaVec& result, const ReaVec& a, const ReaVec& b, const ReaVec& copied);
  virtual void MultiplyBoundary(const ReaVec& x, ReaVec& y) const;
  virtual void SmoothOnBoundary(ReaVec& x, ReaVec& work) const;
  // Sinkage and trim from the nodal loads per unit area p1..p3 (p4 and the
  // unnamed arguments are not read); writes the body's block to stream.
  virtual void CalcForces(const ReaVec& p1, const ReaVec& p2, const ReaVec& p3, const ReaVec& p4, double, double,
                          std::ostream& stream);
  // Slot 38 (also: IntegrateWallLoads): wallForce, wallMoment, wallPoint.
  virtual void IntegrateNodalPressure(const ReaVec& rho, const ReaVec& q);
  // Slot 39 (also: IntegrateFaceForces): pressure, viscous and extra loads.
  virtual void IntegrateWallForces(const ReaVec& rho, const ReaVec& p, const ReaVec& h, const ReaVec& sx,
                                   const ReaVec& sy, const ReaVec& sz);
  // The shear of the next integrations is the momentum reaction per unit
  // area (its normal part kept), not a viscous traction.
  void SetReactionShear(bool reaction) { reactionShear_ = reaction; }
  // Adds each corner node's share |A| / corners of its faces' areas.
  void AddNodalAreas(ReaVec& area) const;
  // Slot 40 (also: IntegrateNodalForces): as slot 39 with the extra loads 0.
  virtual void IntegrateForces(const ReaVec& rho, const ReaVec& p, const ReaVec& sx, const ReaVec& sy,
                               const ReaVec& sz);
  virtual void UpdateMotion() {}
  virtual int InitialDisplacement() { return 0; }
  virtual int GivenDisplacement() { return 0; }
  virtual void UpdatePosition() {}
  virtual const ReaVec& GiveCentre() const { return centre_; }
  virtual void GiveNodeDisplacements(ReaVec&, ReaVec&, ReaVec&) {}
  // also: GiveRelativeVelocity. A fixed body writes the fluid velocity.
  virtual void CalcRelativeVelocity(const ReaVec& vx, const ReaVec& vy, const ReaVec& vz, ReaVec& rx, ReaVec& ry,
                                    ReaVec& rz);
  virtual void ScaleIncrements(double factor);
  virtual ReaVec GiveTranslation() const { return ReaVec(3, 0.0); }
  virtual ReaVec GiveRotation() const { return ReaVec(3, 0.0); }
  virtual void MoveNodes() {}
  // A moving body's increments of the step predicted before its solve (the
  // prescribed ones, or the last velocity times theta dt), and its centre
  // moved ahead by the translation (true) or back (false) with the mesh.
  virtual void PredictMotion() {}
  virtual void ShiftCentre(bool) {}
  // A moving body imposes its rigid-body velocity (or the mesh velocity
  // h (mx, my, mz)) on the fluid at its nodes; a fixed body nothing.
  virtual void ImposeBodyVelocity(ReaVec&, ReaVec&, ReaVec&, ReaVec&, ReaVec&, ReaVec&, OwningPlex<double>&,
                                  const Plex<ReaVec>&)
  {}
  virtual void ImposeMeshVelocity(const ReaVec&, const ReaVec&, const ReaVec&, double, ReaVec&, ReaVec&, ReaVec&,
                                  ReaVec&, ReaVec&, ReaVec&, OwningPlex<double>&, const Plex<ReaVec>&)
  {}
  // As ImposeBodyVelocity once the step's increments have moved the nodes
  // (the centre taken there, before it advances with the next step).
  virtual void ImposeMovedBodyVelocity(ReaVec&, ReaVec&, ReaVec&, ReaVec&, ReaVec&, ReaVec&, OwningPlex<double>&,
                                       const Plex<ReaVec>&)
  {}
  const ReaVec& GivePressureForce() const { return pressureForce_; }
  const ReaVec& GivePressureMoment() const { return pressureMoment_; }
  const ReaVec& GiveViscousForce() const { return viscousForce_; }
  const ReaVec& GiveViscousMoment() const { return viscousMoment_; }
  const ReaVec& GiveExtraForce() const { return extraForce_; }
  const ReaVec& GiveExtraMoment() const { return extraMoment_; }
  const ReaVec& GiveWallForce() const { return wallForce_; }
  const ReaVec& GiveWallMoment() const { return wallMoment_; }
  const ReaVec& GiveWallPoint() const { return wallPoint_; }
  const ReaVec& GiveTranslationIncrement() const { return translationIncrement_; }
  const ReaVec& GiveRotationIncrement() const { return rotationIncrement_; }
  virtual void WriteForces(std::ostream& stream) const;
  virtual void WriteFaceForces(std::ostream& stream) const;
  virtual void WriteMotion(std::ostream&) const {}
  virtual Node* NextMovedNode(int&) const { return nullptr; }

  // Mass of the fluid displaced by the body, from the hydrostatic pressure.
  double CalcDisplacedMass();

  double GiveSharpAngleCos() const { return sharpAngleCos_; }
  double GiveLineFixAngleCos() const { return lineFixAngleCos_; }
  int GiveLineFixGiven() const { return lineFixGiven_; }
  double GiveRoughness() const { return roughness_; }
  double GiveSternAngle() const { return sternAngle_; }
  double GiveMotionChange() const { return motionChange_; }
  WallLaw* GiveWallLaw() const { return wallLaw_.get(); }

 protected:
  // The nodal field at the integration points of each face, with the
  // point's position and its share of the face's area vector.
  template <class PointVisitor>
  void VisitFacePoints(PointVisitor visit) const;
  // Each face: visit(element type, corner coordinates, area vector, local corner numbers).
  template <class FaceVisitor>
  void VisitFaces(FaceVisitor visit) const;
  void ReadWallType(Input& input);
  // Takes the elements with a node outside the domain out of the set, and
  // those nodes; each outside node (once per element) and each element
  // taken go to the callbacks.
  void TakeDryElements(const std::function<void(Node*)>& outside, const std::function<void(Elem*)>& taken);
  // The next line's property blocks, their checks and the property functions.
  void ReadProperties(Input& input);
  void ReadAngles(Input& input);
  // The unit normal of the domain's node i; null where it has none.
  const ReaVec* NormalAt(int i) const;
  // The flow at wall node i's node off the wall (k its place in the set),
  // against the wall and along it: its speed, and its direction in t.
  double FlowOffTheWall(std::size_t k, std::uint32_t i, const ReaVec* const (&against)[3], double (&t)[3]) const;

  struct NodeOffTheWall {
    int node = 0;  // 0: every neighbour lies on a wall
    double distance = 0.0;
  };
  std::vector<NodeOffTheWall> offWall_;  // in the order of the set's nodes
  std::int32_t wallType_ = OutFBound;
  std::unique_ptr<WallLaw> wallLaw_;
  std::unique_ptr<FluidFunction> userFrictionVelocity_, userKineticEnergy_, userLength_;
  double sharpAngleCos_ = -1.0;
  double lineFixAngleCos_ = -1.0;
  std::int32_t lineFixGiven_ = 0;
  double sternAngle_ = 0.0;
  double roughness_ = 1e-14;
  double motionChange_ = 0.0;
  bool reactionShear_ = false;
  double flowPressure_ = 0.0, flow_ = 0.0, flowResistance_ = 0.0;
  ReaVec pressureForce_{3, 0.0}, viscousForce_{3, 0.0}, pressureMoment_{3, 0.0}, viscousMoment_{3, 0.0};
  ReaVec extraForce_{3, 0.0}, extraMoment_{3, 0.0};
  ReaVec centre_{3, 0.0};
  ReaVec wallPoint_{3, 0.0}, wallForce_, wallMoment_;
  std::unique_ptr<InputFunction> centreFunctionX_, centreFunctionY_, centreFunctionZ_;
  ReaVec rotationIncrement_{3, 0.0}, translationIncrement_{3, 0.0};
  std::unique_ptr<FluidFunction> couplingFunctionX_, couplingFunctionF_, couplingCondition_;
};

// The velocity the walls see, into out[0..2]: u - u_wall at the nodes of the
// bodies when the mesh moves with them, u elsewhere. A wall law solves for
// this speed, so what it gives back (u*^2 = f |u - u_wall|) reads it too.
void CalcVelocityAgainstWalls(const Plex<BodyMesh>& bodies, bool moving, const ReaVec* const (&u)[3],
                              ReaVec* const (&out)[3]);

}  // namespace fluvane
