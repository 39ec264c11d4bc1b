#pragma once

#include <cstdio>
#include <istream>
#include <map>
#include <memory>

#include "strakon/base/reavec3.h"
#include "strakon/model/elem.h"

namespace strakon {

// The triangles of a shell mesh by ascending number.
using ElementMap = std::map<int, Elem*>;

// Per element and node: Nt', Nn', Ntn', Mt', Mn', Mtn', Qt', Qn' in the axes
// of the section line.
struct StrengthRecord {
  double values[3][8] = {};
};
using StrengthMap = std::map<int, StrengthRecord>;

// A results stream that closes its file (the standard output is only
// flushed).
struct ResultCloser {
  void operator()(std::FILE* f) const
  {
    if (f == stdout)
      std::fflush(f);
    else
      std::fclose(f);
  }
};
using ResultStream = std::unique_ptr<std::FILE, ResultCloser>;

// Integrates the shell results of the input along the section line between
// its two points and writes the resultants to result (the caller closes it).
// Input errors end the process with exit 2 after their message in result.
void RunIntegration(std::istream& input, std::FILE* result);

// 0 when an element holds the point (moved onto it when it lies outside);
// -1 after writing the error to result.
int LocatePoint(const ElementMap& elements, ReaVec3& point, std::FILE* result);
// The eight values at the point from the best element (the point moved onto
// it), or zeros; 0.
int InterpolateStrengths(const ElementMap& elements, ReaVec3& point, const StrengthMap& records, double values[8]);
// (xx, yy, xy) of a symmetric tensor in the element axes into the axes
// t' = (cos a, sin a), n' = (-sin a, cos a).
void RotateTensor2D(double alpha, double values[3]);

}  // namespace strakon
