#include "strakon/model/node.h"

#include "strakon/base/messages.h"
#include "strakon/model/inputwords.h"
#include "strakon/model/nodeconstraint.h"
#include "strakon/model/nodeload.h"

namespace strakon {

Node::Node(int32_t dimension)
{
  Resize(dimension, 0.0);
}

Node::~Node()
{
  delete Constraint;
  DeleteLoadChain(Loads);
}

int Node::Read(std::istream& is)
{
  is >> Number;
  for (int32_t i = 0; is && i < Count(); ++i)
    is >> (*this)[i];
  if (!is) {
    is.clear();
    return 0;
  }
  SkipLine(is);
  return 1;
}

void Node::Write(std::ostream& os, int32_t number) const
{
  StreamPrintf(os, "%5d", number ? number : Number);
  for (int32_t i = 0; i < Count(); ++i)
    StreamPrintf(os, " %15g", (*this)[i]);
  os << "\n";
}

}  // namespace strakon
