#pragma once

#include <istream>
#include <ostream>
#include <string>

namespace fluvane {

class FluidDomain;
class IntVec;

// Word scanning of the tools: whitespace-separated words of any length.

// Reads words until one holds `text` (lower case) once lower-cased: 1, or
// 0 at the end of the stream.
int FindLineWith(std::istream& stream, const std::string& text);
// Skips blanks, line ends, ':' and '='; 1 after a '#' (consumed), -1 at the
// end, 0 before any other character (left unread).
int SkipToolSeparators(std::istream& stream);
std::string LowerWord(std::string word);

// The result blocks of a saved result file into the fluid domain's fields,
// by the domain's node map over n geometry nodes: velocity, pressure and
// temperature blocks fill Vx/Vy/Vz, Pr and Tm (a later block of a kind
// overwrites an earlier one), other blocks are passed over.
void ReadSavedResults(std::istream& stream, FluidDomain* fluid, const IntVec& globalToLocal, int n);

// For every pressure or temperature block: its time and the volume-weighted
// mean over the nodes whose first coordinate is below 9.8, one line each
// ("Time t - Pressure A"); temperature blocks of a fluid without
// temperature are passed over.
void WriteSavedAverages(std::istream& stream, FluidDomain* fluid, const IntVec& globalToLocal, int n,
                        std::ostream& out);

}  // namespace fluvane
