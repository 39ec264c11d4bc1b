#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "fluvane/linalg/solver.h"
#include "fluvane/mesh/mesh.h"
#include "ground/base/bitvec.h"
#include "ground/base/intvec.h"
#include "ground/base/owningplex.h"
#include "ground/base/plex.h"
#include "ground/base/reavec.h"
#include "ground/linalg/sparsematrix.h"
#include "ground/linalg/sparsematrixstruct.h"

namespace fluvane {

class FluidDomain;
class Input;

// A free surface of the fluid domain solved by transpiration: a fixed
// boundary set carrying the wave elevation eta (from the reference level)
// per node, advanced by the kinematic condition of the surface. Set vectors
// are indexed by the set's own node index, domain vectors by the domain's
// node number.
class FreeSMesh : public Mesh {
 public:
  FreeSMesh(FluidDomain* domain, int number, Input& input, int defaultType, int defaultNnode, int numberingIndex);

  void Initialise() override;
  void Prepare() override;
  std::string GiveName() const override { return name_.empty() ? ClassName() : name_; }
  int IsKindOf(const std::string& name) const override;
  virtual std::string ClassName() const { return "FreeSMesh"; }

  // Damping coefficients, prescribed-elevation, wall and symmetry nodes.
  virtual void SetDampingAndBoundaries();
  // Advances eta by one step with the domain's velocity (u, v horizontal,
  // w vertical) and writes it into the domain's elevation vector. The
  // divergence (D u)_i of the domain's nodes, when the fluid solves its
  // continuity (else empty), takes the flux through the surface to the one
  // that continuity leaves there, and the pressure step's stabilisation flux
  // out of the nodes (empty: none; own the coefficient of a node's own
  // pressure in it) to the one its mass balance leaves.
  virtual void Solve(ReaVec& elevation, const ReaVec& u, const ReaVec& v, const ReaVec& w, const ReaVec& divergence,
                     const ReaVec& stabilisation, const ReaVec& own);
  virtual void Integrate();
  // The largest explicit relaxation a step may take from the stabilisation
  // flux, own g dt / M_L: the flux enters with the extrapolated elevation
  // of the flow's pressure, stable for a relaxation below 2/3 (1 under
  // Crank-Nicolson).
  static constexpr double kExplicitRelaxation = 0.25;
  // massVelocity -= the stabilisation flux of each node, the share of it
  // that keeps own g dt / M_L within kExplicitRelaxation.
  void TakeStabilisationFlux(const ReaVec& stabilisation, const ReaVec& own, double gDt);
  virtual void AssembleTriangles();
  virtual void AssembleGeneral();
  // also: GiveNodalValues. With the flag, the vertical displacement that
  // brings each node onto the surface instead of eta.
  virtual void GiveElevation(ReaVec& vector, int asDisplacement) const;
  virtual void ScatterToDomain(ReaVec& vector, const ReaVec& values) const;
  virtual void SetElevation(const ReaVec& vector, int fromDisplacement);
  virtual void CorrectFloatingLineVelocities(ReaVec& u, ReaVec& v, ReaVec& w);
  // Marks as wall nodes the set's nodes of the body elements whose edge on
  // the set faces the reference velocity.
  virtual void MarkTransomNodes();
  // 1 when the element (3 nodes) has an edge on the set facing the
  // reference velocity; its nodes on the set then become wall nodes.
  virtual int MarkTransomElement(const Elem& element);
  // One line per node: factor x, [factor y,] the surface height z_ref + eta
  // times the factor.
  virtual void WriteSinkAndTrim(std::ostream& stream, double factor) const;
  virtual const ReaVec& PassThrough(const ReaVec& vector, int /*n*/) const { return vector; }
  virtual void CalcBeta(const ReaVec& u, const ReaVec& v, ReaVec& beta, const ReaVec& mean, int passes);
  // With the flag y_i = (y_i + 1) / 2, else 1; then each y_i above its
  // smallest neighbour is replaced by the mean of the two (the values are
  // not read).
  virtual void SmoothIndicator(const ReaVec& values, ReaVec& result, int flag) const;
  virtual std::ostream& Print(std::ostream& stream) const;

  const ReaVec& GiveEta() const { return elevation_; }
  // The set's elevation vector itself (restart records).
  ReaVec& GiveElevationVector() { return elevation_; }
  const ReaVec& GiveDamping() const { return damping_; }
  const BitVec& GiveFixedElevation() const { return fixedElevation_; }
  const BitVec& GiveWallNodes() const { return wallNodes_; }
  const BitVec& GiveSymmetryNodes() const { return symmetryNodes_; }
  double GiveReferenceLevel() const { return referenceLevel_; }
  int GiveScheme() const { return scheme_; }
  double GiveMinTauRatio() const { return minTauRatio_; }
  double GiveMaxTauRatio() const { return maxTauRatio_; }
  double GiveTimeRatio() const { return timeRatio_; }
  int GiveStabilisationOrder() const { return stabilisationOrder_; }
  // The explicit step e and the number of sub-steps for the smallest tau
  // and the step dt TR.
  static void ExplicitSteps(double smallestTau, double timeFactor, double step, double& e, int& m);

 private:
  int Vertical() const;
  double VerticalOf(const Node& node) const { return Coordinate(node, static_cast<std::uint32_t>(Vertical())); }
  static double Coordinate(const Node& node, std::uint32_t c) { return c <= node.Length() ? node[c] : 0.0; }
  // Adds the element matrices at the set indexes of the element's nodes.
  void AddElement(const int* index, int n, const double* mass, const double* convection, const double* streamline,
                  double tau);
  // The edge (d, e) of the element with third node f passes when its
  // horizontal normal, turned away from f, faces the horizontal direction q.
  bool EdgeFaces(const Elem& element, int d, int e, int f, const double* q) const;
  double ElementTau(double uMax, double vMax, const Elem& element) const;

  FluidDomain* domain_;  // not owned
  std::string name_;
  IntVec localIndex_, domainNode_;
  OwningPlex<ReaVec> floatingLine_{25, "Floating line"};
  BitVec fixedElevation_, wallNodes_, symmetryNodes_;
  ReaVec elevation_, velocityU_, velocityV_, velocityW_, damping_, tau_, massVelocity_, previousRate_, rate_,
      lumpedMass_, work_, beta_;
  ReaVec transposed_, startElevation_;  // sub-step work: D^T work, eta_0 of Crank-Nicolson
  // The pattern outlives the matrices on it: declared first.
  std::unique_ptr<SparseMatrixStruct> pattern_;
  std::unique_ptr<SystemSparseMatrix> systemMatrix_, convectionMatrix_, stabilisedConvection_;
  std::unique_ptr<Solver> solver_;
  std::int32_t numberingIndex_;
  double charactLength_ = 1e-14, dampingLength_ = 0.0, dampingFactor_ = 0.0, timeFactor_ = 1.0, timeRatio_ = 1.0;
  double minValue_ = -1e100, maxValue_ = 1e100;
  std::int32_t scheme_ = 0;
  double minTauRatio_ = 0.15, maxTauRatio_ = 2.0, theta_ = 1.0;
  std::int32_t stabilisationOrder_ = 1, betaSmoothing_ = 0;
  double referenceLevel_ = 0.0;
  double maxSpeed2_ = 0.0;  // squared largest nodal speed of the domain at the solve
  ReaVec maxCorner_{3, 0.0}, minCorner_{3, 0.0};
};

}  // namespace fluvane
