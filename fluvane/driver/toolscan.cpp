/*
 * Scans saved results word by word, and either puts the nodal values back into a fluid domain or
 * prints averages of them. NextBlock moves to the next block and takes its name, the name selects
 * the target vectors, and StoreBlock fills them. The stream is only read forwards, so the parts of
 * a block must be taken in the order they stand in the file.
 */
#include "fluvane/driver/toolscan.h"

#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "fluvane/domain/model/domain.h"
#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/mesh/meshfile.h"
#include "ground/base/error.h"
#include "ground/base/intvec.h"
#include "ground/base/owningplex.h"
#include "ground/base/plex.h"
#include "ground/base/reavec.h"

namespace fluvane {

namespace {

// The vectors read from a block; owns them.
struct BlockVectors : OwningPlex<ReaVec> {
  explicit BlockVectors(int chunk) : OwningPlex(chunk, "Type") {}
};

// Nodal vectors of `targets.size()` components after the word with "values",
// stored at the fluid local number of each node number k of the file.
void StoreBlock(std::istream& stream, FluidDomain& fluid, const IntVec& globalToLocal, int n,
                std::initializer_list<ReaVec*> targets)
{
  FindLineWith(stream, "values");
  BlockVectors vectors(fluid.NodeCount);
  ReadNodalVectors(stream, vectors, static_cast<int>(targets.size()));
  int k = 0;
  while (const ReaVec* v = vectors.Next(k)) {
    // Tested before k is used as an index into the numbering.
    if (k < 1 || k > n)
      FatalError("Node ", k, " of the saved results is not a node of the geometry");
    const int local = globalToLocal[k];
    // A local number of 0 marks a geometry node that is not in the fluid.
    if (local == 0)
      continue;
    std::uint32_t c = 0;
    for (ReaVec* target : targets) {
      ++c;
      // A target too short for this node is left alone, so a field the fluid does not hold is read
      // but not stored.
      if (static_cast<std::uint32_t>(local) <= target->Length())
        (*target)[static_cast<std::uint32_t>(local)] = (*v)[c];
    }
  }
}

// The next block's name word, or false at the end of the stream.
bool NextBlock(std::istream& stream, std::string& name)
{
  if (!FindLineWith(stream, "result"))
    return false;
  SkipToolSeparators(stream);
  // At the end of the stream >> leaves the string untouched, so the last block's name would be
  // taken again.
  name.clear();
  stream >> name;
  return true;
}

bool Holds(const std::string& name, const char* text)
{
  return name.find(text) != std::string::npos;
}

}  // namespace

std::string LowerWord(std::string word)
{
  for (char& c : word)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return word;
}

// Stops right after the first word that contains the text, not at the end of its line. The text
// must be in lower case, since only the words read are lowered.
int FindLineWith(std::istream& stream, const std::string& text)
{
  std::string word;
  while (stream >> word)
    if (LowerWord(word).find(text) != std::string::npos)
      return 1;
  return 0;
}

// Gives 1 after taking a '#', 0 at the first other character, which is put back for the next read,
// and -1 at the end of the stream.
int SkipToolSeparators(std::istream& stream)
{
  for (int c = stream.get(); c != std::char_traits<char>::eof(); c = stream.get()) {
    if (c == '#')
      return 1;
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != ':' && c != '=') {
      stream.unget();
      return 0;
    }
  }
  return -1;
}

void ReadSavedResults(std::istream& stream, FluidDomain* fluid, const IntVec& globalToLocal, int n)
{
  std::string name;
  while (NextBlock(stream, name)) {
    // Without a fluid the blocks are still scanned to the end, but nothing is stored.
    if (!fluid)
      continue;
    if (Holds(name, "VELOC"))
      StoreBlock(stream, *fluid, globalToLocal, n, {&fluid->Vx, &fluid->Vy, &fluid->Vz});
    else if (Holds(name, "PRESS"))
      StoreBlock(stream, *fluid, globalToLocal, n, {&fluid->Pr});
    else if (Holds(name, "TEMP"))
      StoreBlock(stream, *fluid, globalToLocal, n, {&fluid->Tm});
  }
}

void WriteSavedAverages(std::istream& stream, FluidDomain* fluid, const IntVec& globalToLocal, int n, std::ostream& out)
{
  std::string name;
  while (NextBlock(stream, name)) {
    const bool pressure = Holds(name, "PRESS");
    if (!fluid || (!pressure && !Holds(name, "TEMP")))
      continue;
    // The time stands between the block's name and its values, so it is read before StoreBlock
    // moves on.
    SkipToDigit(stream);
    double time = 0.0;
    stream >> time;
    ReaVec& values = pressure ? fluid->Pr : fluid->Tm;
    StoreBlock(stream, *fluid, globalToLocal, n, {&values});
    if (values.Length() < static_cast<std::uint32_t>(fluid->NodeCount))
      continue;  // a temperature block of a fluid without temperature
    double weighted = 0.0, volume = 0.0;
    // Mean weighted by lumped mass over the nodes whose first coordinate is below 9.8. Values 2
    // and 4 with masses 1 and 3 give 14 / 4 = 3.5.
    for (int k = 1; k <= fluid->NodeCount; ++k)
      if ((*fluid->GiveNode(k, 0))[1] < 9.8) {
        const auto i = static_cast<std::uint32_t>(k);
        weighted += values[i] * fluid->LumpedMass[i];
        volume += fluid->LumpedMass[i];
      }
    out << "Time " << time << (pressure ? " - Pressure " : " - Temperature ") << weighted / volume << std::endl;
  }
}

}  // namespace fluvane
