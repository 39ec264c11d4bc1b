/*
 * Reads a node's number and coordinates from one input line, writes them back in fixed columns,
 * and frees the constraint and the load chain the node owns. The dimension given at construction
 * fixes how many coordinates are read and written.
 */
#include "strakon/model/node.h"

#include <string>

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
  if (!ReadEntityNumber(is, "node", Number))
    return 0;
  for (int32_t i = 0; i < Count(); ++i) {
    // Declared inside the loop so that the message shows the word of this coordinate, not an
    // earlier one.
    std::string word;
    if (!ReadWord(is, word) || !ParseReal(word, (*this)[i]))
      FatalMessage("error: node ", Number, ": coordinate ", i + 1, " could not be read from '", word,
                   "' (a finite number is needed)\n");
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
