#pragma once

#include "strakon/base/matriu.h"
#include "strakon/base/matriu3.h"
#include "strakon/base/reavec3.h"

namespace strakon {

// Euler angles are three doubles (phi, theta, psi) in radians, z-x-z
// convention: phi about z, then theta about the new x, then psi about the
// new z.

// Rotation matrix whose columns are the local axes x', y', z' in global
// components; m becomes 3x3.
void EulerAnglesToMatrix(const double angles[3], Matriu& m);
// Inverse of EulerAnglesToMatrix: phi, psi in [0, 2pi), theta in [0, pi].
void MatrixToEulerAngles(const Matriu& m, double angles[3]);
// Angles of the axes whose columns are a, b and c.
void VectorsToEulerAngles(const ReaVec3& a, const ReaVec3& b, const ReaVec3& c, double angles[3]);
// 1 when equal within the tolerance (phi and psi also across 2pi), else 0.
int CompareEulerAngles(const double a[3], const double b[3], double tolerance);
// Mean of two triples, phi and psi taken across 2pi when that is nearer.
void MeanOfTwoEulerAngles(const double a[3], const double b[3], double mean[3]);
// Mean of 1 to 10 triples by pairwise means in passes; more is fatal.
void MeanEulerAngles(int n, const double (*triples)[3], double mean[3]);

// Axes with n as first column (the arbitrary-axis rule of drawings); M is
// Matriu or Matriu3.
template <class M>
void CalcArbitraryAxes(const ReaVec3& n, M& m);
// Default axes of a plane with unit normal n: columns t1, t2, n.
void CalcNormalAxes(const ReaVec3& n, Matriu& m);
// Rotation by angle a about the unit axis u (Rodrigues); m becomes 3x3. M is
// Matriu or Matriu3.
template <class M>
void CalcRotationAboutAxis(M& m, const ReaVec3& u, double a);

}  // namespace strakon
