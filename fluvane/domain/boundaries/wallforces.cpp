/*
 * Turns a flow solution into loads on the walls of the bodies and writes them out.
 * RecordBodyReactions keeps the momentum rows at bodies whose velocity is wholly prescribed;
 * CalcNodalForces later takes the shear there from the rows' residual, and elsewhere from the wall
 * law or the velocity gradient. The reactions must be recorded first, or such a body falls back on
 * the velocity gradient. The loads land in the domain's shared vectors WorkX, WorkY, WorkZ, Work1
 * and Work2, so they last only until another routine uses those. WriteForStrakon and
 * WriteSinkAndTrim recompute the loads before they write.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "fluvane/domain/boundaries/wallforces.h"
#include "fluvane/domain/model/bodymesh.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/domain/model/fluidmesh.h"
#include "fluvane/domain/model/freesmesh.h"
#include "fluvane/domain/model/integrate.h"
#include "fluvane/domain/model/outputfiles.h"
#include "fluvane/domain/model/totaldomain.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/units.h"
#include "ground/base/error.h"
#include "ground/linalg/matrix.h"

namespace fluvane {

namespace {

// A component the node does not store counts as 0, so 2D nodes pass through the three-component
// formulas below.
double Coordinate(const Node& node, std::uint32_t c)
{
  return c <= node.Length() ? node[c] : 0.0;
}

// An origin with fewer than three components, even an empty one, is completed with zeros.
double Origin(const ReaVec& x0, std::uint32_t c)
{
  return c <= x0.Length() ? x0[c] : 0.0;
}

// dot(x - x0, g) at a node.
double Head(const Node& node, const ReaVec& x0, const ReaVec& g)
{
  double h = 0.0;
  for (std::uint32_t c = 1; c <= 3; ++c)
    h += (Coordinate(node, c) - Origin(x0, c)) * g[c];
  return h;
}

// Whether every velocity component of the body's nodes is prescribed.
bool VelocityPrescribed(const FluidDomain& domain, const BodyMesh& body)
{
  // The bits are numbered like the nodes, from 1. One free component at one node is enough to
  // refuse the body, and a body without nodes passes.
  const BitVec* const fixed[3] = {&domain.FixedVx, &domain.FixedVy, &domain.FixedVz};
  const int dimension = domain.State.spaceDimension;
  int cursor = 0;
  while (const Node* node = body.GiveNodes().Next(cursor))
    for (int c = 0; c < dimension; ++c)
      if (!fixed[c]->Test(node->number[domain.DomainNumber]))
        return false;
  return true;
}

// A body whose wall shear is the wall law's keeps it.
bool GivesWallLawForces(const BodyMesh& body, const RunState& run)
{
  return body.IsWall() && run.giveWallLawForces;
}

// The rows T at the kept rows of one set that turn the reaction's viscous
// part into the element operator of the stress less nu grad(div u),
//   integral of nu_E (grad u + grad u^T - (div u) I) : grad v,
// nu_E the element's mean effective viscosity: row a, component c, weight
// of u_e at node b, with P_ce,ab the integral of dN_a/dx_c dN_b/dx_e and
// K_ab = sum_c P_cc,ab,
//   T_ca,eb = nu_E (P_ec,ab - P_ce,ab) + delta_ce (nu_E - nu_ab) K_ab,
// the last term where the rows' Laplacian takes the pair means
// nu_ab = (nu_a + nu_b) / 2 (b != a; on b = a the flux-form diagonal, minus
// the sum of the others). A rigid rotation (grad u antisymmetric) gives 0 on
// every element whatever nu; on a wall at rest the first term's flux,
// nu (grad (u . n) - (div u) n), is 0 for the discrete field too, its
// integrand a divergence (a null Lagrangian) that the wall's values fix.
// Only the elements at the kept rows (slot[row] >= 0) are integrated.
void RecordTransposedRows(BodyReaction& reactions, const FluidMesh& set, int k, const std::vector<int>& slot,
                          const ReaVec& nu, bool pairMeans)
{
  // An element counts as soon as one of its nodes has a slot; its other nodes then enter as
  // columns b, never as rows a.
  const auto kept = [&slot](const int* rows, int n) {
    return std::any_of(rows, rows + n, [&slot](int r) { return slot[static_cast<std::size_t>(r)] >= 0; });
  };
  IntegrateSelectedOfKind(set, k, "fluid", "", kept, [&](const Elem&, const int* rows, const ElementIntegrals& I) {
    const int n = I.Nodes(), d = I.Dimension();
    // nu_E is the plain mean over the element's nodes. The rows are 0-based, hence Data() rather
    // than the 1-based operator.
    double mean = 0.0;
    for (int a = 0; a < n; ++a)
      mean += nu.Data()[rows[a]];
    mean /= n;
    for (int a = 0; a < n; ++a) {
      const int s = slot[static_cast<std::size_t>(rows[a])];
      if (s < 0)
        continue;
      // The pair means' shortfall against nu_E, K_ab (nu_E - nu_ab) per b.
      const auto shortfall = [&](int b) {
        // With nodal nu of 1, 3 and 2 on a triangle, nu_E = 2: the pair (1, 3) has the mean 2 and
        // no shortfall, the pair (1, 2) has 1.5 and gives 0.5 K_ab.
        double laplacian = 0.0;
        for (int c = 0; c < d; ++c)
          laplacian += I.Product(c, c, a, b);
        return laplacian * (mean - 0.5 * (nu.Data()[rows[a]] + nu.Data()[rows[b]]));
      };
      // Taking the diagonal as minus the off-diagonal entries makes the correction's row sum 0, so
      // a uniform velocity adds no force. Without pair means the loop does not run and the
      // correction stays 0.
      double diagonal = 0.0;
      for (int b = 0; pairMeans && b < n; ++b)
        if (b != a)
          diagonal -= shortfall(b);
      for (int b = 0; b < n; ++b) {
        const double laplacian = !pairMeans ? 0.0 : b == a ? diagonal : shortfall(b);
        // Filled row by row with stride d, so in 2D only the first four entries are set: w[c * d +
        // e] couples component c of the force to component e of the velocity.
        double w[9];
        for (int c = 0; c < d; ++c)
          for (int e = 0; e < d; ++e)
            w[c * d + e] = mean * (I.Product(e, c, a, b) - I.Product(c, e, a, b)) + (c == e ? laplacian : 0.0);
        reactions.AddTransposed(s, rows[b], w);
      }
    }
  });
}

}  // namespace

// Inverts the list of kept rows into a slot per row and adds the transposed part of every fluid
// mesh. A slot is the row's position in the list, so the list must be the one given to
// Reactions.Record, in the same order.
void FluidDomain::RecordTransposedRows(const std::vector<int>& rows)
{
  if (rows.empty())
    return;
  // -1 marks a row that is not kept; the integration skips elements in which all rows are so
  // marked.
  std::vector<int> slot(static_cast<std::size_t>(NodeCount), -1);
  for (std::size_t s = 0; s < rows.size(); ++s)
    slot[static_cast<std::size_t>(rows[s])] = static_cast<int>(s);
  PoolReaVec nu(static_cast<std::uint32_t>(NodeCount));
  EffectiveViscosity(nu);
  int cursor = 0;
  // The namespace qualifier is needed, since inside the member its own name hides the free
  // function.
  while (const FluidMesh* set = NextFluidMesh(cursor))
    fluvane::RecordTransposedRows(Reactions, *set, DomainNumber, slot, nu,
                                  State.assemblingType != assembling::Elemental);
}

void FluidDomain::RecordBodyReactions(const ReaVec* const b[3])
{
  // Gathers the 0-based rows of the bodies that can use a reaction. One free velocity component
  // excludes the whole body, as its row there is an equation being solved and leaves no reaction
  // to read.
  std::vector<int> rows;
  int cursor = 0;
  while (const BodyMesh* body = NextBodyMesh(cursor)) {
    if (GivesWallLawForces(*body, State) || !VelocityPrescribed(*this, *body))
      continue;
    int inBody = 0;
    while (const Node* node = body->GiveNodes().Next(inBody))
      rows.push_back(node->number[DomainNumber] - 1);
  }
  // Bodies that touch share nodes. Sorting first makes the duplicates adjacent, as unique needs:
  // 4, 2, 4 becomes 2, 4, and each row gets one slot.
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  const SparseMatrix* const d[3] = {Dx.get(), Dy.get(), Dz.get()};
  // The pressure is handed over only if there is one and either the assembly is elemental or the
  // pressure is not split; otherwise Record receives null.
  const bool pressureInRhs = Pr.Length() != 0 && (State.assemblingType == assembling::Elemental || SplitPressure == 0);
  Reactions.Record(rows, *SystemMatrix, b, d, State.spaceDimension, pressureInRhs ? &Pr : nullptr);
  RecordTransposedRows(rows);
}

// The entries follow the member order of WallForcesView, so a member added there needs its entry
// at the same place here. The work vectors are bound by reference: filling the view's outputs
// overwrites them in the domain.
WallForcesView WallForcesOf(FluidDomain& d)
{
  return {WallShearOf(d),
          d.NodeCount,
          d.BodyMeshes,
          d.DomainNumber,
          d.EquationFlags[equation::MeshDeformation] != 0,
          d.EquationFlags[equation::Transpiration] != 0,
          d.Dn,
          d.Pr,
          d.KE,
          d.WallCoefficient,
          {&d.WallShearX, &d.WallShearY, &d.WallShearZ},
          d.CornerNodes,
          d.Reactions,
          {&d.WorkX, &d.WorkY, &d.WorkZ},
          d.Work1,
          d.Work2,
          d.State};
}

bool TakesReaction(const BodyReaction& reactions, const BodyMesh& body, int k, const RunState& run)
{
  if (!reactions.IsRecorded() || GivesWallLawForces(body, run))
    return false;
  // One node without a slot turns the whole body down, so a body never mixes reaction shear with
  // viscous traction by its own choice.
  int cursor = 0;
  while (const Node* node = body.GiveNodes().Next(cursor))
    if (reactions.Slot(node->number[k] - 1) < 0)
      return false;
  return true;
}

void CalcReactionShear(const WallForcesView& v)
{
  const auto n = static_cast<std::uint32_t>(v.nodeCount);
  // Areas are summed over the bodies that take the reaction only. A node shared by two of them has
  // one residual for both, so it is divided by their joint share: 0.5 from each gives 1.
  PoolReaVec area(n, 0.0);
  int cursor = 0;
  while (const BodyMesh* body = v.bodies.Next(cursor))
    if (TakesReaction(v.reactions, *body, v.domainNumber, v.run))
      body->AddNodalAreas(area);
  for (std::uint32_t i = 1; i <= n; ++i) {
    // A zero area means that no such body touches the node; skipping it keeps its earlier traction
    // and avoids a division by zero.
    const int slot = area[i] > 0.0 ? v.reactions.Slot(static_cast<int>(i) - 1) : -1;
    if (slot < 0)
      continue;
    // Traction of the body on the fluid: rho r_i over the node's share of the wall.
    for (int c = 0; c < v.shear.dimension; ++c)
      (*v.traction[c])[i] = v.density[i] *
                            v.reactions.Residual(slot, c, v.shear.velocity, *v.shear.gradient[c], v.kinematicPressure) /
                            area[i];
  }
}

namespace {

// One body's loads at its nodes.
void BodyLoads(const WallForcesView& v, BodyMesh& body, const ReaVec* const u[3], int mode)
{
  const bool wallLaw = GivesWallLawForces(body, v.run);
  const bool reaction = TakesReaction(v.reactions, body, v.domainNumber, v.run);
  // The body is told which kind of shear it carries on every call, so a choice from an earlier
  // call does not linger.
  body.SetReactionShear(reaction);
  const ReaVec& p = v.kinematicPressure;
  // Each body starts from the plain pressure: a node shared by two bodies
  // carries rho p once.
  int inBody = 0;
  while (const Node* node = body.GiveNodes().Next(inBody)) {
    const auto i = static_cast<std::uint32_t>(node->number[v.domainNumber]);
    v.pressure[i] = p.Length() > 0 ? p[i] : 0.0;
  }
  CalcWallPressures(body.GiveNodes(), v.pressure, v.hydrostatic, v.density, v.k, v.domainNumber, mode, v.run);
  // The cursor is not reset here: the loop counts on Next having rewound it at the end of the
  // previous pass.
  while (const Node* node = body.GiveNodes().Next(inBody)) {
    const int local = node->number[v.domainNumber];
    const auto i = static_cast<std::uint32_t>(local);
    v.shear.normals.Get(local);  // a wall node has its normal
    const double rho = v.density[i];
    // Tractions are assigned, not added, so at a node shared by bodies of these two kinds the
    // later body decides.
    if (wallLaw) {
      // The shear the momentum wall term carries: rho u*^2 along the flow off
      // the wall for the laws that read it there, else against the wall velocity.
      const bool offWall = (*v.wallShear[0])[i] != 0.0 || (*v.wallShear[1])[i] != 0.0 || (*v.wallShear[2])[i] != 0.0;
      // With rho = 2 a shear of 0.3 read off the wall gives -0.6. With no such shear, f = 0.1 and
      // u = -5 against the wall give -0.2 * -5 = 1.
      const double c = rho * v.wallCoefficient[i];
      for (int d = 0; d < 3; ++d)
        (*v.traction[d])[i] = offWall ? -rho * (*v.wallShear[d])[i] : -c * (*u[d])[i];
    } else if (!reaction) {
      // The normal points into the fluid, so the minus sign makes this the wall's pull on the
      // fluid, as for the other two kinds. Bodies with a reaction are left for CalcReactionShear.
      const Traction t = WallTraction(v.shear, local);
      (*v.traction[0])[i] = -rho * t.x;
      (*v.traction[1])[i] = -rho * t.y;
      (*v.traction[2])[i] = -rho * t.z;
    }
    // Must follow CalcWallPressures, which would otherwise fill the corner again. The shear and
    // the hydrostatic part at a corner stay.
    if (v.corners.Test(local))
      v.pressure[i] = 0.0;
  }
}

}  // namespace

// Clears the outputs, lets each body write its nodes, then adds the reaction shear. Nodes off the
// walls end with zero traction and the plain p, not rho p.
void CalcNodalForces(const WallForcesView& v)
{
  const auto n = static_cast<std::uint32_t>(v.nodeCount);
  PoolReaVec u(n, 0.0), w(n, 0.0), z(n, 0.0);
  CalcVelocityAgainstWalls(v.bodies, v.moving, v.shear.velocity, {&u, &w, &z});
  for (ReaVec* t : v.traction)
    *t = 0.0;
  v.hydrostatic = 0.0;
  if (v.kinematicPressure.Length() > 0)
    v.pressure = v.kinematicPressure;
  else
    v.pressure = 0.0;
  const int mode = v.run.pressureOriginGiven || v.transpiration ? 1 : 0;
  const ReaVec* const relative[3] = {&u, &w, &z};
  int cursor = 0;
  while (BodyMesh* body = v.bodies.Next(cursor))
    BodyLoads(v, *body, relative, mode);
  // Has to come last: it overwrites the traction at nodes that a reaction body shares with a body
  // of another kind.
  CalcReactionShear(v);
}

bool FluidDomain::TakesReaction(const BodyMesh& body) const
{
  return fluvane::TakesReaction(Reactions, body, DomainNumber, State);
}

void FluidDomain::CalcReactionShear()
{
  fluvane::CalcReactionShear(WallForcesOf(*this));
}

void FluidDomain::CalcNodalForces()
{
  fluvane::CalcNodalForces(WallForcesOf(*this));
}

// The magnitude of the velocity relative to the walls, with the body motion taken into account
// when the mesh deforms.
void FluidDomain::CalcWallSpeed(ReaVec& speed)
{
  const auto n = static_cast<std::uint32_t>(NodeCount);
  PoolReaVec u(n), w(n), z(n);
  CalcVelocityAgainstWalls(BodyMeshes, EquationFlags[equation::MeshDeformation] != 0, {&Vx, &Vy, &Vz}, {&u, &w, &z});
  speed.SetModule(u, w, z);
}

// The result is a reference to WorkX, so the caller must use or copy it before anything else
// writes there, and must not expect earlier wall loads to survive. Without a pressure equation it
// is 0, and with total pressure it is rho p.
ReaVec& FluidDomain::CalcHydrostaticPressure(const ReaVec& x0)
{
  if (!EquationFlags[equation::Pressure]) {
    WorkX = 0.0;
    return WorkX;
  }
  const RunState& run = State;
  if (run.useTotalPressure) {
    WorkX.SetProduct(Dn, Pr);
    return WorkX;
  }
  for (int i = 1; i <= NodeCount; ++i) {
    const auto k = static_cast<std::uint32_t>(i);
    // With rho = 2, gravity -9.81 along y and the origin at y = 1, a node at y = 0 gets 2 * 9.81 =
    // 19.62; one at y = 2 would get -19.62 and is cut to 0.
    WorkX[k] = std::max(0.0, Dn[k] * Head(*GiveNode(i, 0), x0, run.gravity));
  }
  return WorkX;
}

WallShearView WallShearOf(const FluidDomain& d)
{
  return {d.State.spaceDimension, {d.Dx.get(), d.Dy.get(), d.Dz.get()}, {&d.Vx, &d.Vy, &d.Vz}, d.InvLumpedMass, d.KVs,
          d.NormalToSurface};
}

Traction WallTraction(const WallShearView& v, int i)
{
  const ReaVec& n = *v.normals.Get(i);
  const auto k = static_cast<std::uint32_t>(i);
  const double w = v.invLumpedMass[k] * v.viscosity[k];
  const int r = i - 1;
  const SparseMatrix &Dx = *v.gradient[0], &Dy = *v.gradient[1], &Dz = *v.gradient[2];
  const ReaVec &vx = *v.velocity[0], &vy = *v.velocity[1], &vz = *v.velocity[2];
  const double dxu = Dx.RowProduct(r, vx), dyu = Dy.RowProduct(r, vx);
  const double dxv = Dx.RowProduct(r, vy), dyv = Dy.RowProduct(r, vy);
  // The off-diagonal sums of the symmetric gradient, l for xy and below a for xz and b for yz,
  // each serve two components.
  const double l = dyu + dxv;
  if (v.dimension == 2)
    return {w * (2.0 * dxu * n[1] + l * n[2]), w * (2.0 * dyv * n[2] + l * n[1]), 0.0};
  const double dzu = Dz.RowProduct(r, vx), dzv = Dz.RowProduct(r, vy);
  const double dxw = Dx.RowProduct(r, vz), dyw = Dy.RowProduct(r, vz), dzw = Dz.RowProduct(r, vz);
  const double a = dzu + dxw, b = dyw + dzv;
  return {w * (2.0 * dxu * n[1] + l * n[2] + a * n[3]), w * (2.0 * dyv * n[2] + b * n[3] + l * n[1]),
          w * (2.0 * dzw * n[3] + b * n[2] + a * n[1])};
}

Matrix VelocityGradientMatrix(const WallShearView& v, int i)
{
  const int d = v.dimension;
  Matrix g(d, d);
  const double inverse = v.invLumpedMass[static_cast<std::uint32_t>(i)];
  // Rows are velocity components and columns are derivatives; swapping them would transpose the
  // gradient.
  for (int r = 1; r <= d; ++r)
    for (int c = 1; c <= d; ++c)
      g(r, c) = v.gradient[c - 1]->RowProduct(i - 1, *v.velocity[r - 1]) * inverse;
  return g;
}

// Hands back the viscous traction nu (grad u + grad u^T) n, not the derivatives, so node i must
// have a normal. GiveVelocityGradientMatrix gives the derivatives and needs none.
void FluidDomain::GiveVelocityGradient(int i, double& tx, double& ty, double& tz)
{
  const Traction t = WallTraction(WallShearOf(*this), i);
  tx = t.x;
  ty = t.y;
  tz = t.z;
}

Matrix FluidDomain::GiveVelocityGradientMatrix(int i)
{
  return VelocityGradientMatrix(WallShearOf(*this), i);
}

void FluidDomain::WriteForces(std::ostream& stream)
{
  if (!EquationFlags[equation::Velocity] || !EquationFlags[equation::Pressure])
    return;
  int cursor = 0;
  while (const BodyMesh* body = NextBodyMesh(cursor))
    body->WriteForces(stream);
}

void FluidDomain::WriteMotion(std::ostream& stream)
{
  if (!EquationFlags[equation::MeshDeformation])
    return;
  int cursor = 0;
  while (const BodyMesh* body = NextBodyMesh(cursor))
    body->WriteMotion(stream);
}

namespace {

// Wall loads per unit area: shear plus pressure times the normal at nodes
// with a normal, 0 elsewhere.
void WallLoads(FluidDomain& domain)
{
  // Must run first, as it fills the work vectors that the loop combines in place.
  domain.CalcNodalForces();
  for (int i = 1; i <= domain.NodeCount; ++i) {
    const auto k = static_cast<std::uint32_t>(i);
    // Off the walls Work1 still holds the plain p, so these nodes are set to 0 explicitly.
    if (domain.NormalToSurface.IsFree(i)) {
      domain.WorkX[k] = domain.WorkY[k] = domain.WorkZ[k] = 0.0;
      continue;
    }
    const ReaVec& n = *domain.NormalToSurface.Get(i);
    // Shear and pressure both act from the wall on the fluid, so they add up: traction (-1, 0, 0),
    // rho p = 6 and n = (0, 1, 0) give (-1, 6, 0).
    domain.WorkX[k] += domain.Work1[k] * n[1];
    domain.WorkY[k] += domain.Work1[k] * n[2];
    domain.WorkZ[k] += domain.Work1[k] * n[3];
  }
}

const Units& InternalUnits(const RunState& run)
{
  // Static, so that the returned reference stays valid when the run has no units of its own.
  static const Units kDefault("[m]", "[s]", "[Kg]", "[rad]", "[Gt]");
  return run.internalUnits ? *run.internalUnits : kDefault;
}

}  // namespace

void FluidDomain::WriteForStrakon(std::ostream& result, std::ostream& mesh)
{
  if (!EquationFlags[equation::Velocity] || !EquationFlags[equation::Pressure])
    return;
  WallLoads(*this);
  const RunState& run = State;
  const Units& internal = InternalUnits(State);
  // The loads are forces per unit area, hence the conversion for a pressure. Without output units
  // the internal ones stand on both sides.
  const UnitConversion toOutput =
      (run.outputUnits ? *run.outputUnits : internal).GiveConversionTo(internal, magnitude::Pressure);
  result << "FORCE           2    " << run.outputTime << "   2    1    1    1\n";
  result << "FORCEX\nFORCEY\nFORCEZ\n";
  // Walks the global numbering so that each global node gets a line; nodes that this domain does
  // not hold are written with zero loads.
  for (int g = 1; g <= GlobalToLocal->Length(); ++g) {
    const int local = (*GlobalToLocal)[g];
    result << '\t' << g;
    for (const ReaVec* t : {&WorkX, &WorkY, &WorkZ})
      result << '\t' << (local > 0 ? toOutput.Apply((*t)[static_cast<std::uint32_t>(local)]) : 0.0);
    result << '\n';
  }
  mesh << "MESH    dimension = " << 3 << " ElemType "
       << "Triangle"
       << "  Nnode = " << 3 << '\n';
  mesh << "Coordinates\n";
  int cursor = 0;
  while (const Node* node = Nodes.Next(cursor))
    WriteNode(mesh, *node);
  mesh << "end coordinates\n\nElements\nend elements\n";
  while (const BodyMesh* body = NextBodyMesh(cursor))
    body->WritePostMesh(mesh, 1, 0, 1, 1);
}

void FluidDomain::WriteSinkAndTrim(std::ostream& stream)
{
  const RunState& run = State;
  if (!EquationFlags[equation::Velocity] || run.spaceDimension != 3)
    return;
  WallLoads(*this);
  const double gravity = run.gravity.Norm();
  bool nullDivisor = false;
  for (int i = 1; i <= NodeCount; ++i) {
    const auto k = static_cast<std::uint32_t>(i);
    // Dividing by rho g turns a load per area into a length of fluid column: 19620 at rho = 1000
    // and g = 9.81 becomes 2. A vanishing divisor gives 0 instead of an infinite load, and one
    // warning after the loop covers all such nodes.
    const double divisor = gravity * Dn[k];
    nullDivisor = nullDivisor || divisor < 1e-14;
    for (ReaVec* t : {&WorkX, &WorkY, &WorkZ})
      (*t)[k] = divisor < 1e-14 ? 0.0 : (*t)[k] / divisor;
  }
  if (nullDivisor)
    Warning(0, "Sink and trim loads set to 0 where gravity times density is null");
  const Units& internal = InternalUnits(State);
  // One factor u scales all lengths written below, and the body and free-surface writers receive
  // it too, so the parts of the output agree.
  const double u = InverseApply(
      internal.GiveConversionTo(run.geometryUnits ? *run.geometryUnits : internal, magnitude::Length), 1.0);
  stream << "Sink_and_Trim V 2.0\n";
  stream << "UnitsFactor " << u << ";\n";
  int cursor = 0;
  while (BodyMesh* body = NextBodyMesh(cursor)) {
    stream << "Body " << body->GiveName() << ";\n";
    body->CalcForces(WorkX, WorkY, WorkZ, Dn, u, 0.0, stream);
    stream << "end body;\n";
  }
  const auto& r = run.referenceVelocityVector;
  stream << "ReferenceVelocity;\n" << r[0] << "  " << r[1] << "  " << r[2] << ";\nend referencevelocity;\n";
  const ReaVec& o = GivePressureOrigin(State);
  const auto origin = [&o](std::uint32_t c) { return c <= o.Length() ? o[c] : 0.0; };
  stream << "PressureOrigin;\n"
         << origin(1) * u << "  " << origin(2) * u << "  " << origin(3) * u << ";\nend pressureorigin;\n";
  const double h[3] = {u * MaxCoordinates[1], u * MaxCoordinates[2], u * MaxCoordinates[3]};
  const double l[3] = {u * MinCoordinates[1], u * MinCoordinates[2], u * MinCoordinates[3]};
  // Per corner: 1 takes the coordinate from H, 0 from L.
  static constexpr int kForward[8][3] = {{0, 1, 1}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1},
                                         {0, 1, 0}, {0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
  const bool backward = r[0] < 0.0;
  stream << "VolumeData;\n";
  for (const auto& corner : kForward) {
    for (int c = 0; c < 3; ++c) {
      // Flow towards negative x mirrors the box in x only: the first corner (0, 1, 1) then takes
      // its x from H instead of L, while y and z keep the table's choice.
      const bool high = c == 0 && backward ? !corner[0] : corner[c];
      stream << (high ? h[c] : l[c]) << (c < 2 ? "  " : ";\n");
    }
  }
  stream << "end volumedata;\n";
  cursor = 0;
  while (Mesh* set = NextFreeSurfaceMesh(cursor)) {
    stream << "Frees " << set->GiveName() << ";\n";
    // The cast is unchecked and relies on NextFreeSurfaceMesh returning nothing but FreeSMesh
    // objects.
    static_cast<FreeSMesh*>(set)->WriteSinkAndTrim(stream, u);
    stream << "end frees;\n";
  }
}

}  // namespace fluvane
