/*
 * Reads and writes single node lines and computes squared distances between points.
 */
#include "fluvane/mesh/node.h"

#include <iomanip>
#include <limits>

#include "ground/base/error.h"

namespace fluvane {

int Node::Read(std::istream& stream)
{
  if (!(stream >> number[0])) {
    stream.clear();
    return 0;
  }
  // The node's own length, set at construction, tells how many coordinates are expected; a missing
  // one is fatal, unlike a missing index.
  for (double& x : *this) {
    if (!(stream >> x))
      FatalError("Wrong coordinates given for node ", number[0]);
  }
  stream.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
  return 1;
}

std::ostream& WriteNode(std::ostream& stream, const Node& node)
{
  stream << std::setw(5) << node.number[0];
  for (double x : node)
    stream << std::setw(15) << x;
  return stream << '\n';
}

double SquaredDistance(const ReaVec& a, const ReaVec& b)
{
  double sum = 0.0;
  // Components count from 1, and three are read whatever the vectors' lengths.
  for (std::uint32_t i = 1; i <= 3; ++i) {
    const double d = a[i] - b[i];
    sum += d * d;
  }
  return sum;
}

double SquaredNodeDistance(const Node& a, const Node& b)
{
  return SquaredDistance(a, b);
}

}  // namespace fluvane
