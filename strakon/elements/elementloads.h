#pragma once

#include <cstdint>

#include "strakon/base/matriu.h"
#include "strakon/base/reavec.h"
#include "strakon/base/reavec3.h"

namespace strakon {

class Assambler;
class Elem;
class LoadType;
class PreassureLT;

// Equivalent nodal forces of the element loads, added to the right-hand
// side through the assembler in global axes, and the span corrections of
// beam loads. Every value is multiplied by the load's Factor. Temperature
// loads act on beams and solids; on triangles and quadrilaterals they end
// the run.

// The load per unit length, area or volume at point x (normal n) in global
// axes, added to r (6 entries, or 3 for solids). A holds the local axes as
// columns (the normal third), B the 6x6 node transformation.
void AddLoad(const PreassureLT& load, const Elem& elem, const ReaVec3& x, const ReaVec3& n, ReaVec& r, const Matriu& A,
             const Matriu& B);

// Beam of 6x6 transformation T.
void AddToLoadVectorBeam(const LoadType& load, const Elem& elem, ReaVec& rhs, Assambler& assambler, const Matriu& T);
// Triangles and quadrilaterals with their 3x3 axes A and 6x6 transformation B.
void AddToLoadVectorTriangle(const LoadType& load, const Elem& elem, ReaVec& rhs, Assambler& assambler, const Matriu& A,
                             const Matriu& B);
// On the 8-noded quadrilateral a surface load's share at the condensed
// centre, int N_9 p dA with the 9-noded element's centre function, is
// added to centre (six global values) when centre is given; its nodes
// take it through the condensation (ShellKernel::CentreShape).
void AddToLoadVectorQuad(const LoadType& load, const Elem& elem, ReaVec& rhs, Assambler& assambler, const Matriu& A,
                         const Matriu& B, double* centre = nullptr);
// That share alone, added to centre; nothing on other elements or edges.
void AddCentreShare(const LoadType& load, const Elem& elem, const Matriu& A, const Matriu& B, double* centre);
void AddToLoadVectorSolid(const LoadType& load, const Elem& elem, ReaVec& rhs, Assambler& assambler);

// Fixed-end forces of a beam load in the axes of M (6 values per end).
void AddToBeamStrengths(const LoadType& load, const Elem& elem, double* f1, double* f2, const Matriu& M);
// Adds to a beam's local end forces f1 and f2 (n values each) the fixed-end
// forces of the loads of the chain, M being the beam's axes.
void AddBeamLoadsEndForces(const LoadType* loads, const Elem& elem, const Matriu& M, double* f1, double* f2, int32_t n);
// Adds the load's own displacement inside the span (fixed ends) at n
// stations to rows of `width` values; rotate turns it by M.
void GiveBeamDisplacement(const LoadType& load, const Elem& elem, double EIy, double EIz, double EA, const Matriu& M,
                          int n, double* rows, int32_t width, int rotate);
// Adds the load's internal forces of the fixed-fixed span at n stations.
void GiveBeamStrength(const LoadType& load, const Elem& elem, const Matriu& M, int n, double* rows, int32_t width);

// Fixed-fixed beam under a uniform load q: internal force c (1 axial, 2
// shear, 3 moment, 4 torsion) and displacement c (1 axial, 2 transverse
// with stiffness k) at relative position t of a span of length L.
double GiveLocalStrength(int c, double t, double L, double q);
double GiveLocalDisplacement(int c, double t, double L, double q, double k, double e);

}  // namespace strakon
