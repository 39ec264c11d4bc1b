#pragma once

#include <istream>
#include <string>

#include "fluvane/input/units.h"
#include "fluvane/mesh/node.h"
#include "ground/base/plex.h"
#include "ground/base/reavec.h"

namespace fluvane {

class Input;

// Readers of raw data-file streams: node lists, lists of nodal vectors and
// the words around element lists. Numbers are read with the stream's own
// extraction; every failure is a fatal report.

// Reads white-space separated words, lower-cased, until one contains word
// (given in lower case).
void FindWord(std::istream& stream, const std::string& word);
// Reads characters up to a digit, which is put back.
void SkipToDigit(std::istream& stream);
// Element type code from the first letters of the next word.
int ReadElemType(std::istream& stream);
// Skips blanks, line ends, ':' and '='; a '#' comment runs to its line end.
void SkipSeparators(std::istream& stream);

// Node lists: one node per line, its index (1, 2, 3 ...) and count
// coordinates; the list ends before the first line without an index. The
// nodes are new objects that the list's owner deletes.
void ReadNodes(std::istream& stream, Plex<Node>& list, double factor, int count);
void ReadNodesConverted(std::istream& stream, Plex<Node>& list, const UnitConversion& conversion, int count);
void ReadDataNodes(Input& input, Plex<Node>& list, const UnitConversion& conversion, int count);
// The same form with count values per line, into new vectors.
void ReadNodalVectors(std::istream& stream, Plex<ReaVec>& list, int count);

}  // namespace fluvane
