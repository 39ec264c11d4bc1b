// Elemental assembly mode: the convection-diffusion, momentum and pressure
// systems rebuilt element by element at every use.
#include <cstdint>

#include "fluvane/assembly/elementalmatrices.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/domain/model/integrate.h"
#include "fluvane/domain/model/soliddomain.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/keywords.h"
#include "ground/base/error.h"

namespace fluvane {

namespace {

// Reached only once Evaluate has accepted the element, so a collinear triangle is reported as a
// shape function problem and a clockwise one, whose measure is negative, ends here.
[[noreturn]] void WrongVolume(const Mesh& set, const Elem& e)
{
  FatalError("Wrong Volume found in fluid set ", set.GiveName(), ", element ", ElementLine(e),
             "\n\tCheck surface normal orientation or mesh data");
}

// Pattern rows count from 0 while the nodal vectors are indexed from 1, so row 0 reads entry 1.
// The positions into the matrix values stay zero-based and must not go through this.
std::uint32_t At(int row)
{
  return static_cast<std::uint32_t>(row + 1);
}

// The velocity that convects: pool copies of the fluid velocity, relative to
// the mesh when it deforms, or zero for the solid.
struct ConvectiveVelocity {
  // The members start as copies because the mesh part is subtracted in place; working on Vx, Vy
  // and Vz themselves would change the solution that the right-hand sides and the pressure step
  // still read.
  explicit ConvectiveVelocity(const FluidDomain& d) : x(d.Vx), y(d.Vy), z(d.Vz)
  {
    if (d.EquationFlags[equation::MeshDeformation] == 0)
      return;
    // The mesh vectors are scaled by 1 / (theta dt) before they are taken off: with InvDtTheta =
    // 2, a mesh value of 0.1 turns a velocity of 1 into 0.8.
    x.SubScaled(d.Mx, d.InvDtTheta);
    y.SubScaled(d.My, d.InvDtTheta);
    z.SubScaled(d.Mz, d.InvDtTheta);
  }
  // Gives n zeros per component, so the element loops can read a velocity at each node without a
  // special case for a body at rest.
  explicit ConvectiveVelocity(std::uint32_t n) : x(n, 0.0), y(n, 0.0), z(n, 0.0) {}
  PoolReaVec x, y, z;
};

// Each element of a set with its rows, the full-pattern positions of its
// entries (row-major), its evaluated matrices and its stabilisation
// parameter; stops at a singular Jacobian, then at a non-positive measure.
template <class Kernel, class Body>
void VisitElements(FluidDomain& d, const FluidMesh& set, Kernel& kernel, const ReaVec& ux, const ReaVec& uy,
                   const ReaVec& uz, bool convection, Body body)
{
  const ReaVec* const u[3] = {&ux, &uy, &uz};
  const int n = kernel.Nodes(), dim = kernel.Dimension();
  const bool quadratic = IsQuadratic(set.GiveElementKind()) != 0;
  // One threshold serves the whole set; it depends on the reference velocity of the state this
  // domain was given.
  const double qMin = StabilisationThreshold(d.State.referenceVelocity);
  // The positions belong to this domain's Structure. They are later used as plain indices into the
  // SystemMatrix values, so that matrix must be built on the same Structure.
  const SetPatterns::Pattern& pattern = d.ElementPatterns.Of(set, n, d.DomainNumber, *d.Structure);
  for (std::size_t element = 0; element < pattern.Count(); ++element) {
    const Elem* const e = pattern.elements[element];
    const int* const rows = pattern.Rows(element);
    // The peaks start slightly above zero, so an element at rest does not hand exact zeros to the
    // stabilisation parameter. For a two-dimensional kernel the third peak keeps this start value.
    double peak[3] = {1e-14, 1e-14, 1e-14};
    for (int a = 0; a < n; ++a) {
      for (int c = 0; c < dim; ++c) {
        kernel.SetCoordinate(a, c, e->Coordinate(a + 1, c + 1));
        // This is the velocity passed in, already relative to the mesh where the caller made it
        // so; the peaks and the convection matrix therefore describe the same flow.
        const double v = (*u[c])[At(rows[a])];
        kernel.SetVelocity(a, c, v);
        TrackPeak(peak[c], v);
      }
    }
    // Evaluate needs all coordinates and velocities of the element set above, and Volume is read
    // only after it has succeeded.
    if (!kernel.Evaluate(convection))
      ShapeFunctionError(*e);
    if (kernel.Volume() <= 0.0)
      WrongVolume(set, *e);
    double extent[3];
    ElementExtent(kernel.Coordinates(), e->GiveNodeCount(), dim, extent);
    // The kernel is reused for the next element, so body must use its matrices during this call.
    // Worked value: a unit right triangle with peak velocity 1 in x, extent 1 and DtTheta 0.5
    // gives tau = 0.5.
    body(rows, pattern.Positions(element), StabilisationParameter(peak, extent, dim, qMin, d.DtTheta, quadratic));
  }
}

// Coefficients enter an element through this one value, not through their variation inside it: a
// diffusivity of 0, 0 and 3 on a triangle acts as 1 throughout.
template <class Kernel>
double NodalMean(const Kernel& k, const ReaVec& v, const int* rows)
{
  double sum = 0.0;
  for (int a = 0; a < k.Nodes(); ++a)
    sum += v[At(rows[a])];
  return k.Mean(sum);
}

// Adds the elements of one set to SystemMatrix and rhs without clearing either, so that several
// sets can share one system. The caller must have zeroed both, and rhs must already have an entry
// for each node.
template <class Kernel>
void ConvectionDiffusionElements(FluidDomain& d, FluidMesh& set, Kernel& k, const ReaVec& ux, const ReaVec& uy,
                                 const ReaVec& uz, const ReaVec& previous, const ReaVec& capacity,
                                 const ReaVec& convection, const ReaVec& source, const ReaVec& diffusivity,
                                 const ReaVec& reaction, ReaVec& rhs)
{
  double* A = d.SystemMatrix->StoredValues();
  VisitElements(d, set, k, ux, uy, uz, true, [&](const int* rows, const int* positions, double tau) {
    // From here c is capacity over theta dt, not the capacity itself: capacity 1 with InvDtTheta 2
    // gives c = 2. The same c has to weigh the matrix and the previous values, or a constant field
    // would not be preserved.
    const double c = NodalMean(k, capacity, rows) * d.InvDtTheta, a = NodalMean(k, convection, rows);
    const double D = NodalMean(k, diffusivity, rows), r = NodalMean(k, reaction, rows);
    for (int i = 0; i < k.Nodes(); ++i) {
      double& b = rhs[At(rows[i])];
      for (int j = 0; j < k.Nodes(); ++j) {
        const double m = k.M(i, j);
        // The reaction is implicit, appearing in the matrix alone. On the unit right triangle with
        // D = 1, c = 2, r = 0.25, a = 1, velocity 1 in x and tau = 0.5, entry (0, 0) is 1 + 2.25 /
        // 12 - 1/6 + 0.5 * 0.5, about 1.271.
        A[positions[i * k.Nodes() + j]] += D * k.K(i, j) + (c + r) * m + a * (k.C(i, j) + tau * k.S(i, j));
        // Previous values and source go through the full mass matrix, not a lumped one. With
        // previous 3, source 1 and c = 2 each node of that triangle gets (6 + 1) / 6.
        b += (c * previous[At(rows[j])] + source[At(rows[j])]) * m;
      }
    }
  });
}

// The velocity components a set's momentum rows carry: x and y for
// triangles, all three otherwise.
template <class Kernel>
int MomentumComponents(const Kernel& k)
{
  // A general kernel yields three even when its dimension is 2, so its z right-hand side is
  // filled, whereas for triangles Work3 stays zero.
  return k.Dimension() == 2 && Kernel::kSimplex ? 2 : 3;
}

// Orthogonal subscales (Codina, 2000): the streamline term tau S u_c of an
// element is taken back against the lumped projection pi_c of the
// convection, rhs_c(a) += tau w_c(a) sum_b C(b, a) pi_c(b), that is
// tau int (u . grad N_a) pi_c, so that only the part of u . grad u_c
// orthogonal to the finite element space is damped, w the node's weight
// ("auto") or 1. A smooth field keeps its convection: without the term a
// rigid rotation, u . grad u = -Omega^2 r, is braked by about tau Omega^2 u.
template <class Kernel>
void AddSubscale(const Kernel& k, const int* rows, double tau, const FluidDomain::MomentumSubscale& s,
                 ReaVec* const* rhs)
{
  // Must run while k still holds the element whose rows and tau are passed, and after
  // ProjectConvection has sized and filled both parts of s.
  for (int a = 0; a < k.Nodes(); ++a) {
    const std::uint32_t ia = At(rows[a]);
    for (int c = 0; c < MomentumComponents(k); ++c) {
      double g = 0.0;
      // The indices of C are swapped compared with the matrix term: the derivative falls on the
      // test function of node a, and the projection is interpolated from the nodes b.
      for (int b = 0; b < k.Nodes(); ++b)
        g += k.C(b, a) * s.projection[c][At(rows[b])];
      (*rhs[c])[ia] += tau * s.weight[c][ia] * g;
    }
  }
}

// The momentum system of one set.
template <class Kernel>
void MomentumElements(FluidDomain& d, FluidMesh& set, Kernel& k, const ReaVec& ux, const ReaVec& uy, const ReaVec& uz,
                      const ReaVec& nu, const ReaVec& fx, const ReaVec& fy, const ReaVec& fz, const ReaVec& p)
{
  // One matrix serves all velocity components; they differ only in their right-hand sides, Work1
  // to Work3. Everything here is added, so MomentumSystem clears the targets first and scales the
  // projections afterwards.
  double* A = d.SystemMatrix->StoredValues();
  const int dim = k.Dimension(), components = MomentumComponents(k);
  ReaVec* const rhs[3] = {&d.Work1, &d.Work2, &d.Work3};
  ReaVec* const projection[3] = {&d.PressureProjectionX, &d.PressureProjectionY, &d.PressureProjectionZ};
  // The time term uses the previous step's velocity, while ux, uy and uz only convect.
  const ReaVec* const previous[3] = {&d.Vx_, &d.Vy_, &d.Vz_};
  const ReaVec* const force[3] = {&fx, &fy, &fz};
  // Without a pressure equation the projections are not sized.
  const bool project = d.PressureProjectionX.Length() > 0;
  // The length of the first projection is the switch: ProjectConvection empties it for the second
  // order, so no separate flag has to be kept in step.
  const bool subscale = d.Subscale.projection[0].Length() > 0;
  const double inv = d.InvDtTheta;
  VisitElements(d, set, k, ux, uy, uz, true, [&](const int* rows, const int* positions, double tau) {
    const double viscosity = NodalMean(k, nu, rows);
    for (int a = 0; a < k.Nodes(); ++a) {
      const std::uint32_t ia = At(rows[a]);
      for (int c = 0; project && c < dim; ++c) {
        // The sum is the integral of N_a times the pressure derivative in direction c. It becomes
        // a nodal gradient only after MomentumSystem has multiplied by the inverse nodal volumes.
        double s = 0.0;
        for (int b = 0; b < k.Nodes(); ++b)
          s += k.G(c, a, b) * p[At(rows[b])];
        (*projection[c])[ia] += s;
      }
      for (int b = 0; b < k.Nodes(); ++b) {
        const std::uint32_t ib = At(rows[b]);
        const double m = k.M(a, b);
        // The stiffness, convection and streamline terms vanish for a constant field, so each row
        // sums to inv times the node's volume: twice the volume for InvDtTheta = 2.
        A[positions[a * k.Nodes() + b]] += inv * m + tau * k.S(a, b) + viscosity * k.K(a, b) + k.C(a, b);
        // The pressure is explicit, taken from the given p with a minus sign. For p = 3x and no
        // force or previous velocity, Work1 at a node is -3 times its volume.
        for (int c = 0; c < components; ++c)
          (*rhs[c])[ia] += ((*previous[c])[ib] * inv + (*force[c])[ib]) * m - k.G(c, a, b) * p[ib];
      }
    }
    if (subscale)
      AddSubscale(k, rows, tau, d.Subscale, rhs);
  });
}

// The pressure step's time of an element: under a transpiration surface it
// also counts the step, 1 / tau + 2 / dt, as the nodal step's (pressure.cpp).
double PressureTau(const FluidDomain& d, double tau)
{
  // For tau = 0.5 and InvDt = 2 the result is 1 / (2 + 4) = 1/6. The system and the flux both take
  // tau from here; changing it in one place alone would make the flux disagree with the solved
  // equation.
  return d.EquationFlags[equation::Transpiration] != 0 ? 1.0 / (1.0 / tau + 2.0 * d.InvDt) : tau;
}

// Adds one set of the pressure equation. The dt part of the stiffness acts on the change from
// iterate, the tau part on the difference between the pressure gradient and its projection. A
// linear iterate whose gradient equals the projection, with a divergence-free velocity and no
// compressibility, therefore solves the system as it stands, boundary nodes included.
template <class Kernel>
void PressureElements(FluidDomain& d, FluidMesh& set, Kernel& k, const ReaVec& vx, const ReaVec& vy, const ReaVec& vz,
                      const ReaVec& previous, const ReaVec& iterate, const ReaVec& compressibility, ReaVec& rhs)
{
  double* A = d.SystemMatrix->StoredValues();
  const ReaVec* const u[3] = {&vx, &vy, &vz};
  const ReaVec* const projection[3] = {&d.PressureProjectionX, &d.PressureProjectionY, &d.PressureProjectionZ};
  const int components = Kernel::kSimplex ? k.Dimension() : 3;
  const bool project = Kernel::kSimplex && d.PressureProjectionX.Length() > 0;
  // The body needs only M, K and G, hence no convection is requested; the velocity still matters
  // for tau and the divergence.
  VisitElements(d, set, k, vx, vy, vz, false, [&](const int* rows, const int* positions, double tau) {
    if constexpr (!Kernel::kSimplex)
      tau = 0.0;  // no stabilisation on general elements
    else
      tau = PressureTau(d, tau);
    // With zero compressibility the mass term drops out and the matrix maps a constant pressure to
    // zero, so the level of the pressure must then be fixed elsewhere.
    const double kappa = NodalMean(k, compressibility, rows) * d.InvDt;
    for (int a = 0; a < k.Nodes(); ++a) {
      double& b = rhs[At(rows[a])];
      for (int j = 0; j < k.Nodes(); ++j) {
        const std::uint32_t ij = At(rows[j]);
        const double m = kappa * k.M(a, j), K = k.K(a, j);
        // With tau = dt = 0.5 and no compressibility the factor is 1, and the unit right triangle
        // contributes K itself.
        A[positions[a * k.Nodes() + j]] += (tau + d.Dt) * K + m;
        b += m * previous[ij] + d.Dt * K * iterate[ij];
        // The tau term sums the projection over the nodes j against the constant derivative of
        // N_a, which gives the integral of grad N_a . pi. The last term is minus the integral of
        // N_a div u: div u = 1 on an area of 0.5 gives -1/6 at each node.
        for (int c = 0; c < components; ++c) {
          // G(c, ., a) of a linear element is the same in every row.
          if (project)
            b += tau * k.G(c, a, a) * (*projection[c])[ij];
          b -= k.G(c, a, j) * (*u[c])[ij];
        }
      }
    }
  });
}

// The stabilisation flux of PressureElements' step out of each node's
// volume, sum_e tau_e (K_e p - G_e pi), added to flux, and sum_e tau_e K_e,ii
// to own.
template <class Kernel>
void PressureFluxElements(FluidDomain& d, const FluidMesh& set, Kernel& k, ReaVec& flux, ReaVec& own)
{
  // General elements add nothing, matching the zero tau they have in PressureElements.
  if constexpr (Kernel::kSimplex) {
    const ReaVec* const projection[3] = {&d.PressureProjectionX, &d.PressureProjectionY, &d.PressureProjectionZ};
    const bool project = d.PressureProjectionX.Length() > 0;
    // The same fluid velocity as in AssemblePressureSystem is used, so each element gets the tau
    // of the system. Pr is the pressure the flux is evaluated for.
    VisitElements(d, set, k, d.Vx, d.Vy, d.Vz, false, [&](const int* rows, const int*, double tau) {
      tau = PressureTau(d, tau);
      for (int a = 0; a < k.Nodes(); ++a) {
        double s = 0.0;
        for (int j = 0; j < k.Nodes(); ++j) {
          const std::uint32_t ij = At(rows[j]);
          s += k.K(a, j) * d.Pr[ij];
          for (int c = 0; project && c < k.Dimension(); ++c)
            s -= k.G(c, a, a) * (*projection[c])[ij];
        }
        flux[At(rows[a])] += tau * s;
        // This is the derivative of the node's flux with respect to its own pressure: tau = 0.5
        // and K(0, 0) = 1 add 0.5.
        own[At(rows[a])] += tau * k.K(a, a);
      }
    });
  }
}

// Each set of the domain in index order to the routine of its kind.
template <class Triangle, class Tetrahedra, class General, class... Args>
void ForEachSet(FluidDomain& d, Triangle triangle, Tetrahedra tetrahedra, General general, Args&&... args)
{
  // NextFluidMesh moves the cursor on and ends the loop with null. The arguments are passed on as
  // lvalues because each further set uses them again; forwarding them could leave a later set with
  // moved-from values.
  int cursor = 0;
  while (FluidMesh* set = d.NextFluidMesh(cursor)) {
    switch (set->GiveElementKind()) {
      case 3:
        (d.*triangle)(*set, args...);
        break;
      case 8:
        (d.*tetrahedra)(*set, args...);
        break;
      default:
        (d.*general)(*set, args...);
    }
  }
}

// Brings v to n zeros whatever it held before. Memory is reallocated only when the length changes,
// and an empty vector is left without an assignment.
void Refill(ReaVec& v, std::uint32_t n)
{
  if (v.Length() != n)
    v.Resize(n);
  if (n > 0)
    v = 0.0;
}

// Orders of the momentum's advection stabilisation.
enum AdvectionStabilisation : int { kSecondOrder = 0, kFourthOrder = 1, kAutoOrder = 2 };

// The set's kind of element kernel handed to f.
template <class F>
void WithKernel(const FluidMesh& set, F f)
{
  // The choice must match the one in ForEachSet, so that a set gets the same element matrices in
  // the projection and flux loops as in the system. The kernel lives only for the call of f, which
  // must accept all three kernel types.
  switch (set.GiveElementKind()) {
    case 3: {
      SimplexMatrices<2> k;
      f(k);
      break;
    }
    case 8: {
      SimplexMatrices<3> k;
      f(k);
      break;
    }
    default: {
      GaussMatrices k(set.GiveElementKind());
      f(k);
    }
  }
}

// The subscale of the momentum system for the stabilisation order `order`:
// pi_c = M_L^-1 sum_e C_e u_c for each velocity component, and the weight
// of its term, the smoothness of u_c for "auto" and 1 otherwise. Emptied
// for the second order, which keeps the streamline term alone.
void ProjectConvection(FluidDomain& d, const ConvectiveVelocity& u, int order)
{
  FluidDomain::MomentumSubscale& s = d.Subscale;
  // Any value other than the two listed is treated as second order. Emptying the vectors matters
  // when the order changes between calls: a leftover projection would still switch the subscale
  // term on.
  if (order != kFourthOrder && order != kAutoOrder) {
    for (int c = 0; c < 3; ++c) {
      s.projection[c].Resize(0);
      s.weight[c].Resize(0);
    }
    return;
  }
  const auto n = static_cast<std::uint32_t>(d.NodeCount);
  const ReaVec* const velocity[3] = {&d.Vx, &d.Vy, &d.Vz};
  // All three components are sized even if the sets are triangles; their z projection simply stays
  // zero.
  for (ReaVec& v : s.projection)
    Refill(v, n);
  int cursor = 0;
  while (FluidMesh* set = d.NextFluidMesh(cursor))
    WithKernel(*set, [&](auto& k) {
      // The relative velocity u convects, but the convected field is the fluid velocity itself, as
      // in the matrix term that this projection is set against.
      VisitElements(d, *set, k, u.x, u.y, u.z, true, [&](const int* rows, const int*, double) {
        for (int a = 0; a < k.Nodes(); ++a)
          for (int c = 0; c < MomentumComponents(k); ++c) {
            double sum = 0.0;
            for (int b = 0; b < k.Nodes(); ++b)
              sum += k.C(a, b) * (*velocity[c])[At(rows[b])];
            s.projection[c][At(rows[a])] += sum;
          }
      });
    });
  for (int c = 0; c < 3; ++c) {
    // Done after the loop over all sets, since a node on the border of two sets collects from
    // both. InvLumpedMass must belong to the current mesh.
    s.projection[c] *= d.InvLumpedMass;
    Refill(s.weight[c], n);
    // Full weight is the starting value, and only the automatic order lets the smoothness of the
    // component change it.
    s.weight[c] = 1.0;
    if (order == kAutoOrder)
      d.ApplyAutoStabilisation(*velocity[c], s.weight[c]);
  }
}

// SystemMatrix, Work1-3 and the projections refilled, every set added, the
// projections divided by the nodal volumes; `order` the advection
// stabilisation.
void MomentumSystem(FluidDomain& d, const ConvectiveVelocity& u, int order, const ReaVec& nu, const ReaVec& fx,
                    const ReaVec& fy, const ReaVec& fz, const ReaVec& p)
{
  // The projection has to be ready before the sets are assembled, because each element reads it at
  // nodes it shares with its neighbours.
  ProjectConvection(d, u, order);
  d.SystemMatrix->Zero();
  // Work1 to Work3 are wiped here, so none of nu, fx, fy, fz or p may be one of them.
  for (ReaVec* v : {&d.Work1, &d.Work2, &d.Work3})
    Refill(*v, static_cast<std::uint32_t>(d.NodeCount));
  ReaVec* const projections[3] = {&d.PressureProjectionX, &d.PressureProjectionY, &d.PressureProjectionZ};
  for (ReaVec* v : projections)
    if (v->Length() > 0)
      *v = 0.0;
  ForEachSet(d, &FluidDomain::AssembleMomentumTriangle, &FluidDomain::AssembleMomentumTetrahedra,
             &FluidDomain::AssembleMomentumGeneral, u.x, u.y, u.z, nu, fx, fy, fz, p);
  // Turns the summed integrals into nodal gradients: p = 3x - 2y gives 3 and -2 at an interior
  // node. AssemblePressureSystem reads these values, so the momentum system comes first. Unsized
  // projections stay unsized.
  for (ReaVec* v : projections)
    if (v->Length() > 0)
      *v *= d.InvLumpedMass;
}

}  // namespace

// Adds a single set on top of what the matrix and rhs already hold; calling it after the system
// operation for the same set doubles that set's share, for example 7/6 to 14/6. Only the system
// operation clears.
void FluidDomain::AssembleConvectionDiffusionSet(FluidMesh& set, const ReaVec& previous, const ReaVec& capacity,
                                                 const ReaVec& convection, const ReaVec& source,
                                                 const ReaVec& diffusivity, const ReaVec& reaction, ReaVec& rhs)
{
  ConvectiveVelocity u(*this);
  switch (set.GiveElementKind()) {
    case 3:
      AssembleConvectionDiffusionTriangle(set, u.x, u.y, u.z, previous, capacity, convection, source, diffusivity,
                                          reaction, rhs);
      break;
    case 8:
      AssembleConvectionDiffusionTetrahedra(set, u.x, u.y, u.z, previous, capacity, convection, source, diffusivity,
                                            reaction, rhs);
      break;
    default:
      AssembleConvectionDiffusionGeneral(set, u.x, u.y, u.z, previous, capacity, convection, source, diffusivity,
                                         reaction, rhs);
  }
}

void FluidDomain::AssembleConvectionDiffusionSystem(const ReaVec& previous, const ReaVec& capacity,
                                                    const ReaVec& convection, const ReaVec& source,
                                                    const ReaVec& diffusivity, const ReaVec& reaction, ReaVec& rhs)
{
  // The matrix and rhs are cleared before any element is read, so rhs must not be one of the input
  // vectors. It may arrive empty, as Refill gives it its length.
  SystemMatrix->Zero();
  Refill(rhs, static_cast<std::uint32_t>(NodeCount));
  // Built once for all sets, which saves a copy of three nodal vectors per set.
  ConvectiveVelocity u(*this);
  ForEachSet(*this, &FluidDomain::AssembleConvectionDiffusionTriangle,
             &FluidDomain::AssembleConvectionDiffusionTetrahedra, &FluidDomain::AssembleConvectionDiffusionGeneral, u.x,
             u.y, u.z, previous, capacity, convection, source, diffusivity, reaction, rhs);
}

void FluidDomain::AssembleConvectionDiffusionTriangle(FluidMesh& set, const ReaVec& ux, const ReaVec& uy,
                                                      const ReaVec& uz, const ReaVec& previous, const ReaVec& capacity,
                                                      const ReaVec& convection, const ReaVec& source,
                                                      const ReaVec& diffusivity, const ReaVec& reaction, ReaVec& rhs)
{
  SimplexMatrices<2> k;
  ConvectionDiffusionElements(*this, set, k, ux, uy, uz, previous, capacity, convection, source, diffusivity, reaction,
                              rhs);
}

void FluidDomain::AssembleConvectionDiffusionTetrahedra(FluidMesh& set, const ReaVec& ux, const ReaVec& uy,
                                                        const ReaVec& uz, const ReaVec& previous,
                                                        const ReaVec& capacity, const ReaVec& convection,
                                                        const ReaVec& source, const ReaVec& diffusivity,
                                                        const ReaVec& reaction, ReaVec& rhs)
{
  SimplexMatrices<3> k;
  ConvectionDiffusionElements(*this, set, k, ux, uy, uz, previous, capacity, convection, source, diffusivity, reaction,
                              rhs);
}

void FluidDomain::AssembleConvectionDiffusionGeneral(FluidMesh& set, const ReaVec& ux, const ReaVec& uy,
                                                     const ReaVec& uz, const ReaVec& previous, const ReaVec& capacity,
                                                     const ReaVec& convection, const ReaVec& source,
                                                     const ReaVec& diffusivity, const ReaVec& reaction, ReaVec& rhs)
{
  // The Gauss kernel is set up from the set's own element kind, so its node count and dimension
  // follow the set.
  GaussMatrices k(set.GiveElementKind());
  ConvectionDiffusionElements(*this, set, k, ux, uy, uz, previous, capacity, convection, source, diffusivity, reaction,
                              rhs);
}

void FluidDomain::AssembleMomentumSystem(const ReaVec& nu, const ReaVec& fx, const ReaVec& fy, const ReaVec& fz,
                                         const ReaVec& p)
{
  // The relative velocity must outlive MomentumSystem, which reads it for the subscale projection
  // and again for the element matrices.
  ConvectiveVelocity u(*this);
  MomentumSystem(*this, u, NSAdvecStab, nu, fx, fy, fz, p);
}

void FluidDomain::AssembleMomentumTriangle(FluidMesh& set, const ReaVec& ux, const ReaVec& uy, const ReaVec& uz,
                                           const ReaVec& nu, const ReaVec& fx, const ReaVec& fy, const ReaVec& fz,
                                           const ReaVec& p)
{
  SimplexMatrices<2> k;
  MomentumElements(*this, set, k, ux, uy, uz, nu, fx, fy, fz, p);
}

void FluidDomain::AssembleMomentumTetrahedra(FluidMesh& set, const ReaVec& ux, const ReaVec& uy, const ReaVec& uz,
                                             const ReaVec& nu, const ReaVec& fx, const ReaVec& fy, const ReaVec& fz,
                                             const ReaVec& p)
{
  SimplexMatrices<3> k;
  MomentumElements(*this, set, k, ux, uy, uz, nu, fx, fy, fz, p);
}

void FluidDomain::AssembleMomentumGeneral(FluidMesh& set, const ReaVec& ux, const ReaVec& uy, const ReaVec& uz,
                                          const ReaVec& nu, const ReaVec& fx, const ReaVec& fy, const ReaVec& fz,
                                          const ReaVec& p)
{
  GaussMatrices k(set.GiveElementKind());
  MomentumElements(*this, set, k, ux, uy, uz, nu, fx, fy, fz, p);
}

void SolidDomain::AssembleMomentumSystem(const ReaVec& nu, const ReaVec& fx, const ReaVec& fy, const ReaVec& fz,
                                         const ReaVec& p)
{
  // At rest nothing convects: no subscale.
  ConvectiveVelocity u(static_cast<std::uint32_t>(NodeCount));
  // Passing the second order also empties this domain's subscale vectors, whatever NSAdvecStab
  // says.
  MomentumSystem(*this, u, kSecondOrder, nu, fx, fy, fz, p);
}

void FluidDomain::AssemblePressureSystem(const ReaVec& previous, const ReaVec& iterate, const ReaVec& unused,
                                         const ReaVec& compressibility, ReaVec& rhs)
{
  SystemMatrix->Zero();
  Refill(rhs, static_cast<std::uint32_t>(NodeCount));
  // The fluid velocity goes in without the mesh part, since the equation needs the divergence of
  // the velocity itself.
  ForEachSet(*this, &FluidDomain::AssemblePressureTriangle, &FluidDomain::AssemblePressureTetrahedra,
             &FluidDomain::AssemblePressureGeneral, Vx, Vy, Vz, previous, iterate, unused, compressibility, rhs);
}

void FluidDomain::AssemblePressureTriangle(FluidMesh& set, const ReaVec& vx, const ReaVec& vy, const ReaVec& vz,
                                           const ReaVec& previous, const ReaVec& iterate, const ReaVec&,
                                           const ReaVec& compressibility, ReaVec& rhs)
{
  SimplexMatrices<2> k;
  PressureElements(*this, set, k, vx, vy, vz, previous, iterate, compressibility, rhs);
}

void FluidDomain::AssemblePressureTetrahedra(FluidMesh& set, const ReaVec& vx, const ReaVec& vy, const ReaVec& vz,
                                             const ReaVec& previous, const ReaVec& iterate, const ReaVec&,
                                             const ReaVec& compressibility, ReaVec& rhs)
{
  SimplexMatrices<3> k;
  PressureElements(*this, set, k, vx, vy, vz, previous, iterate, compressibility, rhs);
}

void FluidDomain::AssemblePressureGeneral(FluidMesh& set, const ReaVec& vx, const ReaVec& vy, const ReaVec& vz,
                                          const ReaVec& previous, const ReaVec& iterate, const ReaVec&,
                                          const ReaVec& compressibility, ReaVec& rhs)
{
  GaussMatrices k(set.GiveElementKind());
  PressureElements(*this, set, k, vx, vy, vz, previous, iterate, compressibility, rhs);
}

// Both vectors are overwritten and may arrive with any length. The projections and the velocity
// must still be those of the pressure step, otherwise the flux does not belong to the system that
// was solved.
void FluidDomain::AssemblePressureFlux(ReaVec& flux, ReaVec& own)
{
  Refill(flux, static_cast<std::uint32_t>(NodeCount));
  Refill(own, static_cast<std::uint32_t>(NodeCount));
  int cursor = 0;
  while (FluidMesh* set = NextFluidMesh(cursor))
    WithKernel(*set, [&](auto& k) { PressureFluxElements(*this, *set, k, flux, own); });
}

}  // namespace fluvane
