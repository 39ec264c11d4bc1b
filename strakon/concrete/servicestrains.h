#pragma once

namespace strakon {

// Strains of a rectangular section under service forces (compression
// negative): top fibre, bottom fibre, top steel layer, bottom steel layer.
struct StrainRecord {
  double top = 0.0;
  double bottom = 0.0;
  double topLayer = 0.0;
  double bottomLayer = 0.0;
};

// One real root of x^3 + p x^2 + q x + r = 0 in closed form: the largest of
// three real roots for p < 0, the smallest for p >= 0. The degenerate case of
// three equal roots at the origin prints its message and ends with exit 1.
double cubic(double p, double q, double r);

// Strains of the section b x h with the layers A1 at depth d1 (compressed
// side, on top) and A2 at depth h - d1 under N (tension positive) and M >= 0
// (compressing the top); 0 on success.
int CrackedSectionStrains(double b, double h, double A1, double A2, double d1, double Es, double Ec, double N, double M,
                          StrainRecord& strains);
// Linear strains of the whole section in compression, else of the steel
// alone in tension; 0 on success.
int LinearSectionStrains(double b, double h, double A1, double A2, double d1, double Es, double Ec, double N, double M,
                         StrainRecord& strains);
// The cracked section, else the linear passes, for either sign of M; 0 on
// success.
int ServiceStrains(double b, double h, double AsTop, double AsBot, double d1, double Es, double Ec, double N, double M,
                   StrainRecord& strains);

}  // namespace strakon
