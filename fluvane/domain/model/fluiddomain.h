#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "fluvane/domain/model/bodyreaction.h"
#include "fluvane/domain/model/domain.h"
#include "fluvane/domain/model/equationflags.h"
#include "fluvane/domain/model/fluidfunction.h"
#include "fluvane/domain/model/fluidmesh.h"
#include "fluvane/domain/model/heldvalues.h"
#include "fluvane/domain/model/phiproblem.h"
#include "fluvane/domain/model/setpattern.h"
#include "fluvane/linalg/solver.h"
#include "fluvane/linalg/startspace.h"
#include "ground/base/bitvec.h"
#include "ground/base/intvec.h"
#include "ground/base/plex.h"
#include "ground/base/reavec.h"
#include "ground/linalg/sparsematrix.h"
#include "ground/linalg/sparsematrixstruct.h"

namespace fluvane {

class BodyMesh;
class Input;
class Matrix;

// Per axis the largest and smallest coordinate over a non-empty node plex;
// the vectors are sized to 3 when shorter.
void CalcCoordinateBounds(const Plex<Node>& nodes, ReaVec& largest, ReaVec& smallest);

// The flow problem of one region: its element sets, nodes in a local
// numbering, nodal vectors, condition marks and operator matrices. Local node
// numbers run 1..NodeCount; matrices and element routines use the local
// number minus one.
class FluidDomain : public Domain {
 public:
  // Builds the empty containers; with read set the domain's data follow
  // from the reader.
  FluidDomain(Plex<Node>* geometryNodes, Input* input, IntVec* localToGlobal, IntVec* globalToLocal, int domainNumber,
              int read, RunState& state);

  // The options line and the blocks after it: equation flags, schemes,
  // stabilisation orders, limits, functions and the two solvers.
  virtual void ReadProblemData(Input& input);
  // The "ElmSets" block: every set built by its type, stored under its
  // number in its type's container and in Meshes, its elements read.
  virtual void ReadElementSets(Input& input);
  // Local numbers of the fluid sets' nodes, the node maps, the bounding
  // box, the nodal element order and the per-set node marks.
  virtual void NumberNodes(Input& input);
  // Sizes the vectors and marks the equation flags require, builds the
  // pattern and the operator matrices and assembles them.
  virtual void InitData();

  // Orientation of the body and free-surface sets against the fluid
  // elements, their nodal normals, the wall marks and the wall distance.
  virtual void PrepareBoundaries();
  // Ds (when sized): the distance to the nearest active wall node, 1e100
  // without walls; LinkedNodes gets the nearest wall node once a wall set
  // exists.
  virtual void CalcDistanceField();
  // Each wall law that reads the flow off the wall finds its nodes there.
  void FindNodesOffTheWalls();
  // Entries 3, 6, 7, 8, 9 and 11 of the run state's variable limits from
  // the starting fields and the limit factors of the options.
  virtual void SetTurbulenceLimits();

  // The domain block of the restart file (after the block name's line).
  virtual void ReadRestart(Input& input, const char* block);
  // At the first step with mesh deformation: the bodies' initial
  // displacements (unless the deformation is given by function), one mesh
  // deformation solve kept as the previous-step copy, and the nodes moved.
  virtual void InitialMeshDeformation();

  // Unknowns and nodal properties from the initial-data and property
  // functions (two passes), then the previous-step copies. Values that a
  // boundary condition prescribes stay (the initial mesh deformation
  // evaluates the functions again at the moved nodes).
  virtual void SetInitialValues();
  // The values solved at t + theta dt extrapolated to the end of the step
  // (limited where the variable has limits), then kept as previous values.
  virtual void UpdateUnknowns(double theta);
  // Redistancing of the pseudoconcentration after its update.
  virtual void RedistancePseudoconcentration();
  // Mesh motion
  // The step is one whose displacement is applied ("UpdateMeshEvery").
  bool IsMeshUpdateStep() const;
  // After a restart: the nodes moved by the accumulated displacement, the
  // geometry rebuilt unless that is a uniform translation.
  virtual void RestoreMeshDeformation();
  // Matrices, body sets, normals and wall distance of the moved nodes.
  virtual void RebuildGeometry();

  // Level-set fields
  // Moves phi towards the volume of previous plus the inflow of the step,
  // within [lower, upper]: 0 when converged, -1 otherwise or without a
  // velocity.
  virtual int CorrectVolumeConservation(const ReaVec& previous, ReaVec& phi, double upper, double lower,
                                        double tolerance, int limit);
  // Fronts over the node graph from the nodes next to the zero level.
  virtual void SolveReinitialisation(ReaVec& phi);
  virtual void ReinitialiseField(ReaVec& phi, IntVec& level);
  // Curvature = the assembled divergence of grad phi / |grad phi| (0 where
  // the gradient vanishes); returns 1.
  virtual int CalcCurvature(const ReaVec& phi);
  // Transport of the pseudoconcentration and of the energy.
  virtual void SolvePseudoconcentration();
  virtual void SolveEnergy();

  // Nodal vector of a variable name (ignoring case), null when unknown.
  virtual ReaVec* GiveVariable(const std::string& name);
  // Address of a coordinate of the node with local index - base + 1.
  double* GiveNodeX(int index, int base);
  double* GiveNodeY(int index, int base);
  double* GiveNodeZ(int index, int base);
  // The node of a global number (global != 0) or of a local number.
  Node* GiveNode(int number, int global);

  FluidMesh* GiveFluidMesh(int n) const { return FluidMeshes.Get(n); }
  BodyMesh* GiveBodyMesh(int n) const { return BodyMeshes.Get(n); }
  Mesh* GiveFreeSurfaceMesh(int n) const { return FreeSurfaceMeshes.Get(n); }
  FluidMesh* NextFluidMesh(int& cursor) const { return FluidMeshes.Next(cursor); }
  BodyMesh* NextBodyMesh(int& cursor) const { return BodyMeshes.Next(cursor); }
  Mesh* NextFreeSurfaceMesh(int& cursor) const { return FreeSurfaceMeshes.Next(cursor); }
  int GiveNumbering() const { return DomainNumber; }
  ReaVec* GiveWorkVector1() { return &ReinitWork1; }
  ReaVec* GiveWorkVector2() { return &ReinitWork2; }
  ReaVec* GiveWorkVector3() { return &ReinitWork3; }

  // Element sets and bodies by name (ignoring case); 0 when none.
  int GiveSetIndex(const std::string& name) const;
  int IsNodeInSet(int setIndex, int node) const;
  int GiveBodyIndex(const std::string& name) const;

  // out = the property function of an unknown type over the element sets:
  // with one set its values, else the volume-weighted mean of the sets'
  // values at shared nodes. The BySet form leaves out untouched when no
  // set's function varies.
  void CalcNodalProperty(int code, ReaVec& out);
  void CalcNodalPropertyBySet(int code, ReaVec& out);
  // v = the initial data function of an unknown type at every node but the
  // held ones (the boundary conditions' values once they are read); v is
  // left untouched when there is no such function or v is unsized.
  void CalcInitialValue(int code, ReaVec& v, const BitVec& held);

  // Default Phi and species problems of a set's property lines.
  virtual void AddPhiProblem(int index);
  virtual void AddSpeciesProblem(int index);

  // Operator matrices, nodal volumes and element sizes of the fluid sets.
  virtual void AssembleSystemMatrixes();
  virtual void AssembleSystemTetrahedra(FluidMesh& set);
  virtual void AssembleSystemTriangle(FluidMesh& set);
  virtual void AssembleSystemGeneral(FluidMesh& set);
  // The gradient matrices alone, created where missing.
  virtual void AssembleGradientMatrixes();
  virtual void AssembleGradientTetrahedra(FluidMesh& set);
  virtual void AssembleGradientTriangle(FluidMesh& set);
  virtual void AssembleGradientGeneral(FluidMesh& set);

  // Heat: the temperature system (SystemMatrix, right-hand side Work1)
  // under equation flag 3, its conditions imposed, and its solve into Tm.
  virtual void AssembleTemperature();
  virtual void SolveTemperature();
  // Row r (0-based) of SystemMatrix the identity row.
  void FixRow(int r);
  // 1 when every Phi and species problem is steady.
  int ProblemsSteady();
  // The initial-data results (distance, condition marks, directions) with
  // names beginning with the prefix ("F_" fluid, "S_" solid).
  void WriteInitialFields(const std::string& prefix);

  // Diffusion set assembly (elemental mode): (c/(theta dt) + r) phi -
  // div(K grad phi) = c/(theta dt) phi_prev + f of every element of the set
  // added into SystemMatrix and rhs, with the element means of c, r and K;
  // kind 3 and 8 in closed form, every other kind by its Gauss rule.
  struct DiffusionTerms {
    const ReaVec& previous;
    const ReaVec& capacity;
    const ReaVec* conductivity[6];  // xx, xy, yy, xz, yz, zz (the last three read in 3D only)
    const ReaVec& reaction;
    const ReaVec& source;
    ReaVec& rhs;
  };
  void AssembleDiffusionSet(const Mesh& set, const ReaVec& previous, const ReaVec& capacity, const ReaVec& kxx,
                            const ReaVec& kxy, const ReaVec& kyy, const ReaVec& kxz, const ReaVec& kyz,
                            const ReaVec& kzz, const ReaVec& reaction, const ReaVec& source, ReaVec& rhs);
  virtual void AssembleDiffusionTriangle(const Mesh& set, const DiffusionTerms& terms);
  virtual void AssembleDiffusionTetrahedra(const Mesh& set, const DiffusionTerms& terms);
  virtual void AssembleDiffusionGeneral(const Mesh& set, const DiffusionTerms& terms);

  // The "Boundary" block: condition marks, prescribed values and directions
  // per node, then the bodies' conditions and the closing checks.
  virtual void ReadBoundaries(Input& input);
  // Normal velocities and prescribed velocities of the body sets' nodes,
  // and the pressure of the outflow sets.
  virtual void SetBodyConditions();
  // Nodal normals of the body sets (unnormalised sums in 2D, unit in 3D),
  // classifying sharp and line-fix edges on the way.
  virtual void ClearBodyNormals();
  virtual void CalcNormals2D();
  virtual void CalcNormals3D();
  // Wall shear (WorkX/Y/Z), wall pressure (Work1) and hydrostatic pressure
  // (Work2) at the body nodes. The shear of a body whose velocity is
  // prescribed at all its nodes is its momentum reaction per unit area.
  virtual void CalcNodalForces();
  // |u - u_wall| at every node: the speed against the moving bodies at their
  // nodes when the mesh moves with them, else |u| (the speed the wall laws
  // solve for, which turns the friction coefficient f back into u*^2 = f |u|).
  void CalcWallSpeed(ReaVec& speed);
  // u* = sqrt(f |u - u_wall|) at every node (0 off the walls).
  ReaVec CalcFrictionVelocity();
  // Keeps the momentum rows of the body nodes whose reactions give the
  // shear (b: the three right-hand sides as assembled).
  void RecordBodyReactions(const ReaVec* const b[3]);
  // Adds to the kept rows (0-based, ascending) what turns their viscous part
  // into the element operator of the stress less nu grad(div u), integral of
  // nu_E (grad u + grad u^T - (div u) I) : grad v with the element mean of the
  // effective viscosity.
  void RecordTransposedRows(const std::vector<int>& rows);
  // Whether the body's shear is its reaction: rows recorded at all its nodes
  // and no wall-law forces.
  bool TakesReaction(const BodyMesh& body) const;
  // The reaction shear of those bodies into WorkX/Y/Z.
  void CalcReactionShear();
  // The hydrostatic pressure relative to x0, left in WorkX.
  ReaVec& CalcHydrostaticPressure(const ReaVec& x0);
  // The laminar viscous traction nu (grad u + grad u^T) n at node i.
  virtual void GiveVelocityGradient(int i, double& tx, double& ty, double& tz);
  // G(r, c) = d u_r / d x_c at node i, d x d.
  virtual Matrix GiveVelocityGradientMatrix(int i);
  virtual void WriteForces(std::ostream& stream);
  virtual void WriteMotion(std::ostream& stream);
  // The bodies' loads from the current fields (velocity and pressure
  // solved); with mesh deformation at an update step, each body's motion
  // and its velocity imposed on the wall nodes.
  virtual void MoveBodies();
  // Once the mesh has moved (after the end-of-step update of the unknowns,
  // which would extrapolate it), every body's velocity imposed again at its
  // nodes' new positions: the written step and the first iteration of the
  // next one see the wall where it is. Outside the start-up phase only.
  void ImposeMovedBodyVelocities();
  // The moving bodies' motion of the step predicted (prescribed, or the
  // velocity of the last step), the mesh moved by it before the step's
  // solve, the geometry rebuilt and the wall velocity imposed there: the
  // flow of the step is solved where the step puts its nodes (t + theta dt).
  // MoveMeshBack returns the nodes to the step's start before the step's
  // own displacement is found and applied.
  void MoveMeshAhead();
  void MoveMeshBack();
  // Wall loads per unit area for the structural solver (".skon.res" and
  // ".skon.msh") and the sink-and-trim file (".sat").
  virtual void WriteForStrakon(std::ostream& result, std::ostream& mesh);
  virtual void WriteSinkAndTrim(std::ostream& stream);

  // Elemental assembly mode: systems rebuilt element by element at each use.
  // Convection-diffusion: previous values, capacity, convection coefficient,
  // source, diffusivity, reaction; the right-hand side is added to (the set
  // operation) or refilled with SystemMatrix (the system operation).
  virtual void AssembleConvectionDiffusionSet(FluidMesh& set, const ReaVec& previous, const ReaVec& capacity,
                                              const ReaVec& convection, const ReaVec& source, const ReaVec& diffusivity,
                                              const ReaVec& reaction, ReaVec& rhs);
  virtual void AssembleConvectionDiffusionSystem(const ReaVec& previous, const ReaVec& capacity,
                                                 const ReaVec& convection, const ReaVec& source,
                                                 const ReaVec& diffusivity, const ReaVec& reaction, ReaVec& rhs);
  virtual void AssembleConvectionDiffusionTriangle(FluidMesh& set, const ReaVec& ux, const ReaVec& uy, const ReaVec& uz,
                                                   const ReaVec& previous, const ReaVec& capacity,
                                                   const ReaVec& convection, const ReaVec& source,
                                                   const ReaVec& diffusivity, const ReaVec& reaction, ReaVec& rhs);
  virtual void AssembleConvectionDiffusionTetrahedra(FluidMesh& set, const ReaVec& ux, const ReaVec& uy,
                                                     const ReaVec& uz, const ReaVec& previous, const ReaVec& capacity,
                                                     const ReaVec& convection, const ReaVec& source,
                                                     const ReaVec& diffusivity, const ReaVec& reaction, ReaVec& rhs);
  virtual void AssembleConvectionDiffusionGeneral(FluidMesh& set, const ReaVec& ux, const ReaVec& uy, const ReaVec& uz,
                                                  const ReaVec& previous, const ReaVec& capacity,
                                                  const ReaVec& convection, const ReaVec& source,
                                                  const ReaVec& diffusivity, const ReaVec& reaction, ReaVec& rhs);
  // Momentum: SystemMatrix, the right-hand sides Work1-3 and the pressure
  // projections from the viscosity, the forces and the pressure.
  virtual void AssembleMomentumSystem(const ReaVec& nu, const ReaVec& fx, const ReaVec& fy, const ReaVec& fz,
                                      const ReaVec& p);
  virtual void AssembleMomentumTriangle(FluidMesh& set, const ReaVec& ux, const ReaVec& uy, const ReaVec& uz,
                                        const ReaVec& nu, const ReaVec& fx, const ReaVec& fy, const ReaVec& fz,
                                        const ReaVec& p);
  virtual void AssembleMomentumTetrahedra(FluidMesh& set, const ReaVec& ux, const ReaVec& uy, const ReaVec& uz,
                                          const ReaVec& nu, const ReaVec& fx, const ReaVec& fy, const ReaVec& fz,
                                          const ReaVec& p);
  virtual void AssembleMomentumGeneral(FluidMesh& set, const ReaVec& ux, const ReaVec& uy, const ReaVec& uz,
                                       const ReaVec& nu, const ReaVec& fx, const ReaVec& fy, const ReaVec& fz,
                                       const ReaVec& p);
  // Pressure: previous-step pressure, last iterate, an unread vector, the
  // compressibility and the right-hand side (refilled).
  virtual void AssemblePressureSystem(const ReaVec& previous, const ReaVec& iterate, const ReaVec& unused,
                                      const ReaVec& compressibility, ReaVec& rhs);
  virtual void AssemblePressureTriangle(FluidMesh& set, const ReaVec& vx, const ReaVec& vy, const ReaVec& vz,
                                        const ReaVec& previous, const ReaVec& iterate, const ReaVec& unused,
                                        const ReaVec& compressibility, ReaVec& rhs);
  virtual void AssemblePressureTetrahedra(FluidMesh& set, const ReaVec& vx, const ReaVec& vy, const ReaVec& vz,
                                          const ReaVec& previous, const ReaVec& iterate, const ReaVec& unused,
                                          const ReaVec& compressibility, ReaVec& rhs);
  virtual void AssemblePressureGeneral(FluidMesh& set, const ReaVec& vx, const ReaVec& vy, const ReaVec& vz,
                                       const ReaVec& previous, const ReaVec& iterate, const ReaVec& unused,
                                       const ReaVec& compressibility, ReaVec& rhs);
  // The elemental pressure step's stabilisation flux out of each node's
  // volume, sum_e tau_e (K_e p - G_e pi), into flux, and the coefficient of
  // the node's own pressure in its Laplacian part, sum_e tau_e K_e,ii, into
  // own (both refilled).
  void AssemblePressureFlux(ReaVec& flux, ReaVec& own);
  // Turbulence models: the steps of the transport models, the k equation
  // (diffusivity, production, reaction), the epsilon coefficients
  // (diffusivity, source, reaction, f_mu), the wall values, the strain-rate
  // magnitude and the Van Driest damping (u* empty: the nearest wall's).
  virtual void SolveSpalartAllmarasModel();
  virtual void SolveBaldwinLomaxModel();
  virtual void SolveKineticEnergyModel();
  virtual void SolveKOmegaModel();
  virtual void SolveKOmegaSSTModel();
  virtual void SolveKKtModel();
  virtual void SolveKEpsilonModel();
  virtual void SolveKEpsilon2LModel();
  virtual void SolveEddyKineticEnergy(ReaVec& diffusivity, ReaVec& production, ReaVec& reaction);
  virtual void CalcEpsilonCoefficients(ReaVec& diffusivity, ReaVec& source, ReaVec& reaction, ReaVec& fmu);
  virtual void CalcEpsilonCoefficientsLS(ReaVec& diffusivity, ReaVec& source, ReaVec& reaction, ReaVec& fmu);
  virtual void CalcEpsilonCoefficientsLB(ReaVec& diffusivity, ReaVec& source, ReaVec& reaction, ReaVec& fmu);
  virtual void SetTurbulenceWallValues();
  virtual void CalcStrainRateInvariant(ReaVec& out);
  virtual void CalcEddyViscosity(const ReaVec& frictionVelocity);

  // Flow core: one unknown solved, transport systems, result improvement,
  // convective matrices, momentum, pressure and projection. A vector
  // argument of length 0 leaves its term out.
  // x solves A x = b (prescribed nodes of the mask keep their values),
  // limited and damped; b returns the values before the solve.
  virtual void SolveUnknown(int code, ReaVec& x, SparseMatrix& A, ReaVec& b, const BitVec& mask,
                            const std::string& text);
  virtual void SolveUnknownFree(int code, ReaVec& x, SparseMatrix& A, ReaVec& b, int refresh, const std::string& text);
  // SystemMatrix and b of one transport equation (a: the stabilised field,
  // un: its start-of-step values, c: capacity, f: convective factor, s:
  // source, nu: diffusivity, r: reaction).
  virtual void SetupTransport(const ReaVec& a, const ReaVec& un, const ReaVec& s, const ReaVec& nu, const ReaVec& r,
                              ReaVec& b, int type);
  virtual void SetupTransportDiffusive(const ReaVec& a, const ReaVec& un, const ReaVec& c, const ReaVec& s,
                                       const ReaVec& nu, const ReaVec& r, ReaVec& b, int type);
  virtual void SetupTransportGeneral(const ReaVec& a, const ReaVec& un, const ReaVec& c, const ReaVec& f,
                                     const ReaVec& s, const ReaVec& nu, const ReaVec& r, ReaVec& b, int type);
  virtual void BuildTransportMatrix(const ReaVec& nu, const ReaVec& r);
  virtual void BuildTransportMatrixDiffusive(const ReaVec& c, const ReaVec& nu, const ReaVec& r);
  virtual void BuildTransportMatrixGeneral(const ReaVec& c, const ReaVec& f, const ReaVec& nu, const ReaVec& r);
  virtual void BuildTransportRhs(const ReaVec& a, const ReaVec& un, const ReaVec& s, ReaVec& b, int type);
  virtual void BuildTransportRhsDiffusive(const ReaVec& a, const ReaVec& un, const ReaVec& c, const ReaVec& s,
                                          ReaVec& b, int type);
  virtual void BuildTransportRhsGeneral(const ReaVec& a, const ReaVec& un, const ReaVec& c, const ReaVec& f,
                                        const ReaVec& s, ReaVec& b, int type);
  virtual void BuildMassRhs(const ReaVec& un, const ReaVec& s, ReaVec& b);
  // Widens [min, max] by the ratios p/q; q is set to 0 where it is not
  // positive. True when p or q is not 0 somewhere.
  bool CalcRatioRange(const ReaVec& p, ReaVec& q, const ReaVec& v, double& max, double& min) const;
  // Result improvement.
  virtual void SmoothResult(const ReaVec& u, ReaVec& indicator);
  virtual void CalcOscillationIndicator(const ReaVec& u, ReaVec& indicator, int level);
  virtual void ImproveResultWeighted(const ReaVec& phi, const ReaVec& w, ReaVec& d, const ReaVec& s, ReaVec& e,
                                     int level);
  virtual void ImproveResult(const ReaVec& phi, ReaVec& d, const ReaVec& s, ReaVec& e, int level);
  virtual void AddSmoothingTerm(const ReaVec& u, ReaVec& d, int level);
  void ImproveResults(ReaVec& u, const BitVec& skip, int level);
  ReaVec& ApplyAutoStabilisation(const ReaVec& u, ReaVec& q);
  // Convective matrices of the velocity (minus the mesh's).
  virtual void AssembleConvectiveTetrahedra(FluidMesh& set, const ReaVec& ux, const ReaVec& uy, const ReaVec& uz);
  virtual void AssembleConvectiveTriangle(FluidMesh& set, const ReaVec& ux, const ReaVec& uy, const ReaVec& uz);
  virtual void AssembleConvectiveGeneral(FluidMesh& set, const ReaVec& ux, const ReaVec& uy, const ReaVec& uz);
  // Directional Laplacians and nodal element extents; no step calls them.
  virtual void AssembleAuxiliaryMatrixes();
  virtual void AssembleAuxiliaryGeneral(FluidMesh& set);
  // Operations no step calls: a convection indicator into WorkY, and a
  // solve of SystemMatrix with either solver.
  virtual void CalcConvectionIndicator(const ReaVec& x);
  virtual void SolveConvectionDiffusion(ReaVec& x, ReaVec& b, ReaVec& old, int index);
  virtual void SolveDiffusion(ReaVec& x, ReaVec& b, ReaVec& old, int index);
  // Segregated momentum step.
  virtual void BuildMomentumSystem();
  // Nodal mode of BuildMomentumSystem (Assembling_Type other than 2).
  void BuildNodalMomentumSystem();
  virtual void SolveVelocityX(int prepareOnly);
  virtual void SolveVelocityY(int prepareOnly);
  virtual void SolveVelocityZ(int prepareOnly);
  virtual void CalcVolumeForces(ReaVec& fx, ReaVec& fy, ReaVec& fz);
  virtual void CalcWallTerms(ReaVec& bx, ReaVec& by, ReaVec& bz);
  virtual void CalcVelocityBoundaries();
  // Pressure step, projection and velocity conditions.
  virtual void ImposeVelocityConditions();
  virtual void ImposeVelocityConstraints(ReaVec& ux, ReaVec& uy, ReaVec& uz);
  virtual void ConstrainVelocity(ReaVec& ux, ReaVec& uy, ReaVec& uz);
  virtual void SolvePressure(int domainKind);
  // Alternative flow schemes, called by no phase.
  virtual void SolveBasicPressure(int prepareOnly);
  virtual void SolveFractionalStepMomentum();
  virtual void SolveMomentum();
  virtual void SolveFractionalStepPressure();
  virtual void SolveFractionalStepProjection();
  virtual void SolveNavierStokesIteration();
  virtual void SolveMomentumStokes();
  virtual void SolveNavierStokesMonolithic();
  virtual void SolvePenaltyPressure(double epsilon);
  virtual void SolveSimplifiedEuler();
  virtual void SolvePotentialPressure();
  virtual void BuildNavierStokesRhs(const ReaVec& u, const ReaVec& s, ReaVec& b, int type);

  // Time stepping, results and restart (driver)
  // Per-set preparation, references, velocity conditions, initial unknowns
  // and pressure before the first step.
  virtual void Initialise();
  // Reconciles the velocity conditions met at one node and reports conflicts.
  virtual void CheckVelocityConditions();
  // With "Smooth_Field": a harmonic velocity field keeping the boundary and
  // far-field values. Returns 0.
  virtual int InitUnknowns();
  // Time factors, start-up ramp, function and conditional boundary values,
  // nodal properties and mean velocity of the new step.
  virtual void NewTimeStep();
  // Mesh and unknown updates, problem updates and coupling sends.
  virtual void FinishTimeStep();
  virtual void ApplyConditionalFunctions();
  // Fixes the node's pressure at the physical value p: Pr = PrFixed = p / rho
  // with the node's density (1 without one), renewed by HoldPrescribedPressures.
  void PrescribePressure(int node, double p);
  // p / rho again with the density of the step, at the prescribed nodes still
  // fixed and not driven by a function, so that the physical pressure held
  // there stays p while the density changes (with temperature or time).
  void HoldPrescribedPressures();
  // target[i] = source[LinkedNodes[i]] (0 without a link).
  virtual void MapNodalVector(const ReaVec& source, ReaVec& target);
  // target[i] = source[LinkedNodes[i]] where the link is another node.
  virtual void CopyLinkedValues(const ReaVec& source, ReaVec& target);
  // Reference sizes of velocity, pressure, temperature and elevation for
  // the convergence test.
  virtual void CalcReferenceValues();
  // Results of this domain alone in the open result file; the stream is
  // the driver's and unused.
  virtual void WriteInitialData(std::ostream& stream);
  virtual void WriteResults(std::ostream& stream);
  // The domain block of the restart file.
  virtual void WriteRestart(std::ostream& stream, const char* block);

  // Steps of the flow, turbulence, heat, mesh and coupling stages, called by
  // the phases of a time step.
  virtual void SolveInitialPressure();
  virtual void SolveVelocityProjection();
  // Convection and stabilisation matrices, Tau and its limits from the
  // velocity (named by its own stage, no domain prefix).
  virtual void CalcConvectiveMatrixes(const ReaVec& vx, const ReaVec& vy, const ReaVec& vz);
  virtual void CalcTurbulenceProduction(ReaVec& target);
  virtual void CalcVorticity(ReaVec& target);
  virtual void SolveTurbulence();
  virtual void SolveSmagorinskyModel();
  virtual void SolveMixingLengthModel();
  virtual void SolveTranspiration();
  // The pressure g eta of the transpiration surfaces' nodes, eta advanced
  // from the last solved elevation by lead times its last rate.
  void HoldSurfacePressure(double lead);
  virtual void SolveMeshDeformation(int initial);
  virtual void UpdateMesh(double theta);
  virtual void SolveShapeOptimisation();
  virtual void SendCouplingFunctions();
  virtual void CalcBackgroundMesh(std::ostream& stream);
  // The Phi and species problems of the domain: new-step check, end-of-step
  // update, convergence (1 when all converged) and the value vectors of
  // problem index (species 0 Phi, 1 species; previous 1 the step-start
  // copy), null when the domain has no such problem.
  virtual void CheckProblemsInitialData();
  virtual void UpdateProblems(double theta);
  virtual int ProblemsConverged();
  virtual ReaVec* GiveProblemValues(int species, int index, int previous);

  std::string Name;
  Plex<FluidMesh> FluidMeshes{5, "Fluid Meshes"};  // sets owned through Meshes
  Plex<BodyMesh> BodyMeshes{5, "Body Meshes"};
  Plex<Mesh> FreeSurfaceMeshes{5, "Free Surface Meshes"};
  OwningPlex<PhiProblem> PhiProblems{3, "Fluid User Defined (Phi) Problems"};
  OwningPlex<SpcProblem> SpeciesProblems{3, "Fluid Species Advection Problems"};
  OwningPlex<BitVec> NodeMaterialInfo{3, "Node-Material information"};
  std::unique_ptr<Solver> ConvectionDiffusionSolver, DiffusionSolver;
  // The velocity components' and the pressure's solves start from what the
  // changes of their last solves predict (SolveUnknown). The pressure's
  // Laplacian is symmetric and keeps its values from step to step; the
  // momentum matrices change with the velocity. The pressure solves take
  // fewer iterations with up to about 32 kept changes, the velocity solves
  // with up to about 8; a kept change costs a vector of the nodes (two for
  // the velocity).
  static constexpr int kPressureStarts = 32, kVelocityStarts = 8;
  StartSpace VelocityStarts[3] = {{StartSpace::Norm::Residual, kVelocityStarts},
                                  {StartSpace::Norm::Residual, kVelocityStarts},
                                  {StartSpace::Norm::Residual, kVelocityStarts}};
  StartSpace PressureStarts{StartSpace::Norm::Energy, kPressureStarts};
  std::unique_ptr<FluidFuncTbl> ConditionalFunctions, InitialDataFunctions;
  OwningPlex<std::string> CustomisedResultNames{3, "Fluid Customised Results Names"};
  FluidFunctionList CustomisedResults{3, "Fluid Customised Results"};
  FluidFunctionList CustomisedIntegrals{3, "Fluid Customised Integrals"};
  FluidFunctionList MeshDeformationFunctions{3, "Fluid Mesh Displacements"};
  IntVec* LocalToGlobal;  // not owned
  IntVec* GlobalToLocal;  // not owned
  std::int32_t DomainNumber;
  std::unique_ptr<FluidFunction> CouplingFunctionX, CouplingFunctionFx, ConditionalCoupling;
  // Per node x, y, z, u_x, u_y, u_z, so that an element of the convective
  // assembly reads one record a node.
  std::vector<double> NodeRecords;

  ReaVec ProblemValuesA, ProblemValuesB;
  ReaVec Vx, Vy, Vz, Vx_, Vy_, Vz_;
  ReaVec Vs;   // dynamic viscosity
  ReaVec KVs;  // Vs / Dn
  ReaVec Vt, Vc, Vc_, Tau, TauV, WallCoefficient, Wc, ElementSize, Ds;
  // The wall shear u*^2 along the flow at the wall nodes of the laws that
  // read it off the wall (0 elsewhere), before the momentum equation's shares.
  ReaVec WallShearX, WallShearY, WallShearZ;
  ReaVec AuxiliaryX, AuxiliaryY, AuxiliaryZ;
  ReaVec Tm, Tm_, Cp, Kis, Pr, Prc, PrFixed;
  // The "Pres" conditions: local node and physical pressure p, in the order
  // read. The solver holds the kinematic pressure p / rho there.
  struct PrescribedPressure {
    std::int32_t node;
    double value;
  };
  std::vector<PrescribedPressure> PrescribedPressures;
  ReaVec PressureProjectionX, PressureProjectionY, PressureProjectionZ;
  // The orthogonal subscale of the elemental momentum system, rebuilt by
  // each system assembly and empty without it: per velocity component the
  // lumped projection of its convection and the weight of the subscale term
  // at each node.
  struct MomentumSubscale {
    ReaVec projection[3], weight[3];
  } Subscale;
  ReaVec Ps, Ps_, KE, KE_, PK, EN, EN_, EP, EP_, OM, OM_, KT, KT_, TurbulenceWork;
  ReaVec Dn, Dn_, Cm, Bt;
  // d eta / dt of the transpiration surfaces over the last step (empty
  // before their first solve).
  ReaVec SurfaceRate;
  // The pressure step's stabilisation flux out of each node's volume at its
  // last solve, and the coefficient of the node's own pressure in it, kept
  // for the transpiration surfaces (empty without one).
  ReaVec PressureFlux, PressureFluxOwn;
  ReaVec MomentumRhsX, MomentumRhsY, MomentumRhsZ;
  ReaVec Mx, My, Mz, Mx_, My_, Mz_, MeshDeformationWork, Curvature;
  // The nodes' coordinates at the step's start while the mesh is moved
  // ahead of the step's solve (empty otherwise), and whether that move
  // rebuilt the geometry.
  ReaVec StartX, StartY, StartZ;
  bool AheadRebuilt = false;
  ReaVec WorkX, WorkY, WorkZ, Work1, Work2, Work3;
  ReaVec ReinitWork1, ReinitWork2, ReinitWork3;
  BodyReaction Reactions;

  IntVec NodeOrder, LinkedNodes;
  ReaVec InvLumpedMass, LumpedMass;
  // The pattern outlives the matrices on it: declared first.
  std::unique_ptr<SparseMatrixStruct> Structure;
  std::unique_ptr<SystemSparseMatrix> Dx, Dy, Dz, ConvectiveA, ConvectiveB, SystemMatrix, MomentumMatrix;
  std::unique_ptr<SymmetricSparseMatrix> MassMatrix, LaplacianMatrix;
  std::unique_ptr<SymmetricSparseMatrix> LaplacianXX, LaplacianXY, LaplacianYY, LaplacianXZ, LaplacianYZ, LaplacianZZ;
  // Each set's element positions in Structure; cleared where it is rebuilt.
  SetPatterns ElementPatterns;
  // Element entries of a set's assembly, before they are added in element order.
  std::vector<double> ElementSlots;

  std::int32_t IntegrationScheme = 0, NSAdvecStab = 0, NSPressStab = 0, TBAdvecStab = 0, TMAdvecStab = 0,
               PSAdvecStab = 0, ENAdvecStab = 0, VelocitySmoothing = 0, TurbulenceSmoothing = 0,
               TemperatureSmoothing = 0, EnergySmoothing = 0, SplitPressure = 0, MeshDeformationType = 0,
               UpdateMeshEvery = 1, FixTurbulenceOnBodies = 0, CouplingStep = 0;
  double DtTheta = 0.0, InvDtTheta = 0.0, Dt = 0.0, InvDt = 0.0;
  double Theta = 1.0;
  // The nodes of the unknowns that functions of time hold over the step.
  HeldValues HeldNodes;
  double MeanTau = 0.0;
  double MinTauVRatio = 0.0, MaxTauVRatio = 0.0, MinTauPRatio = 0.0, MaxTauPRatio = 0.0;
  double TauVMin = 0.0, TauVMax = 0.0, TauPMin = 0.0, TauPMax = 0.0;
  double SteadyNorm = 0.0, AdvectionNorm = 0.0;
  double ControlIncrement = -1.0;
  IntVec EquationFlags{equation::Count, 0};
  std::int32_t HasNormalOrLineConditions = 0;

  BitVec FixedVx, FixedVy, FixedVz, FunctionVx, FunctionVy, FunctionVz, ConditionalV, MeshFixField, MeshFixNull,
      MeshFix, NormalVelocityNodes, VelocityLineNodes, FixedPr, FunctionPr, ConditionalPr, DeltNodes, FixedTm,
      FunctionTm, ConditionalTm, FixedPs, FunctionPs, FixedKE, FixedTurbulence, WallNodes, FixedEN, FunctionEN, PsWork,
      BetaNodes, SymmetryNodes, SymmetryPlaneNodes, FreeTurbulenceNodes, CornerNodes;

  ReaVec XSymmetryPlanes, YSymmetryPlanes, ZSymmetryPlanes;
  // Keyed by local node number.
  OwningPlex<ReaVec> FixedGradientVariables{100, "Fixed Gradient Variables"};
  OwningPlex<ReaVec> NormalToSurface{100, "Normal to Surface"};
  OwningPlex<double> NormalVelocity{100, "Normal Velocity"};
  OwningPlex<ReaVec> FixedVelocityLine{100, "Fixed Velocity Line"};
  // A moving body's velocity at its wall nodes: a line node keeps the
  // wall's velocity across its line.
  OwningPlex<ReaVec> WallVelocity{100, "Wall Velocity"};
  ReaVec BodyExtent{3, 0.0}, BodyMaxCoordinates{3, 0.0}, BodyMinCoordinates{3, 0.0};
  double MaxBodyLength = 0.0;

 protected:
  struct NamedVector {
    const char* name;
    ReaVec* vector;
  };
  // The variable lookup of both domains: the fluid names, with the solid's
  // extra names after "Dn" and after "Cp", and "Kis" only for the fluid.
  ReaVec* FindVariable(const std::string& name, std::initializer_list<NamedVector> afterDn,
                       std::initializer_list<NamedVector> afterCp, bool withKis);
  void NodalProperty(int code, ReaVec& out, bool bySet);
  // The fluid sets as a plex of meshes under their numbers (not owned).
  void GiveFluidSets(Plex<Mesh>& sets) const;
  // Steps of the options reading.
  void ReadEquationFlags(Input& input);
  void ReadControls(Input& input);
  void ReadTurbulenceLimits(Input& input);
  void ReadCoupling(Input& input);
  void ReadFunctionBlocks(Input& input);
  // Appends the functions after the words, when the next line holds the
  // card, else leaves the line for the next step.
  void ReadFunctionLine(Input& input, const char* card, std::initializer_list<const char*> words, int magnitude,
                        FluidFunctionList& list);
  // The per-set routines of the system matrices (D = 2, 3 closed forms, 0
  // the Gauss rule) and of the gradient matrices alone.
  template <int D>
  void AssembleSystemSet(FluidMesh& set, const char* hint);
  template <int D>
  void AssembleGradientSet(FluidMesh& set, const char* setKind, const char* hint);
  void CreateOrZero(std::unique_ptr<SystemSparseMatrix>& m);
  // Steps of the mesh motion: every node moved by factor (Mx, My, Mz), the
  // bodies' mesh velocity, the function values at a node, the propagation
  // (with decay and smoothing) from the seeds, the types 2 and 3.
  void MoveDomainNodes(double factor);
  void ImposeMeshVelocities(double factor);
  // The bodies move the mesh this step (mesh deformation, an update step,
  // a type other than "ByFunctions").
  bool MovesBodies() const;
  void TakeFunctionDisplacements(int node);
  void PropagateAndSmooth(const BitVec& seeds);
  void DeformByAllData();
  void DeformByBodies();
  // A level field x transported from its step-start values: fixed nodes
  // keep those, null-gradient nodes get the directional derivative row.
  void SolveLevelTransport(ReaVec& x, const ReaVec& previous, const BitVec& fixed, int type, bool energy,
                           const char* text);
  // Solid domain and Phi/species problems: each vector sized to NodeCount
  // entries, all 0; each mark to NodeCount bits, all clear; every Phi and
  // species problem that exists sized to the domain.
  void SizeZero(std::initializer_list<ReaVec*> vectors);
  void SizeClear(std::initializer_list<BitVec*> marks);
  void ResizeProblems();
  // Flag 11 (Phi) and flag 8 (species) problems in index order: initial
  // data then the update with 1.
  void InitialiseProblems();
  // The first steps of the boundary preparation: orientation of the body
  // and free-surface sets, nodal normals, normalised.
  void OrientAndNormalise();
  // Heat flux and heat flux reaction of the body sets into the temperature
  // system, then the prescribed and zero-gradient rows.
  void AddTemperatureBoundaries();
  // Flow core helpers: KVs + Vt (either may be empty) into nu; one
  // velocity component's working system and solve.
  void EffectiveViscosity(ReaVec& nu) const;
  // Reference sizes of the convergence test over a domain of the given
  // volume W: velocity W max(0.2 U, M) (with mesh motion the mean of M and
  // the mesh speed in place of M), which sets the program-wide U (largest
  // nodal speed, or max(0.1 L / dt, 2 |g| theta dt) at rest) and M (mean
  // speed); pressure W max(max|p|, 0.5 max|rho| U^2).
  double VelocityReference(double volume);
  double PressureReference(double volume) const;
  // Steps 1 to 6 of the nodal momentum build (the mass term when withMass),
  // and step 7, the three transport right-hand sides into Work1/2/3.
  void BuildMomentumMatrix(bool withMass);
  void BuildMomentumRhs();
  // The nodal momentum right-hand sides' last terms: the wall terms, the
  // volume forces b += M f and, unless "SplitPressure", b -= D p.
  void AddMomentumSources();
  // Both, with the wall terms: the set-up of the alternative schemes.
  void BuildMomentumSetUp();
  // b_c += s_c, the weak form of div(nu grad u^T) - grad(nu div u) less
  // its null Lagrangian: the part of div(nu (grad u + grad u^T)) beyond
  // div(nu grad u) and nu grad(div u), lagged, nu the laminar plus eddy
  // viscosity; nothing for a uniform one.
  void AddTransposedViscousTerm();
  // u_k -= theta dt V^-1 D_k change, then the velocity conditions.
  void ProjectVelocity(const ReaVec& change);
  // Prescribed pressure: identity rows, or a zero-sum b without a fixed node.
  void FixPressure(ReaVec& b);
  void SolveVelocity(int c, int prepareOnly);

  // Steps of NewTimeStep: the function-valued boundary values, and the
  // bodies' coupling functions and wall distances.
  void ApplyFunctionValues();
  // Node i of u holds g = g(t + dt) over the step (HeldNodes); outside a
  // Crank-Nicolson step's preparation u_n takes g too.
  void HoldBoth(ReaVec& u, ReaVec& previous, int node, double g, bool sameLevel);
  void UpdateWallDistances();
  // Step of Initialise: the reference length and the box of the bodies.
  void InitialiseBodyBox();
  // The user-defined results and integrals of WriteResults.
  void WriteCustomisedResults();
  // One record of the restart block, the line's first word given; the
  // place of a moving body whose motion it holds goes into restored.
  void ReadRestartRecord(Input& input, const std::string& tag, std::set<int>& restored);
};

}  // namespace fluvane
