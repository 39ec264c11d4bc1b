/*
 * Reads the rotules and elem_rotules blocks, line by line, into the chains of RotulesReader. A
 * node line gives release flags, axes and a name; an element line gives a name to join or a
 * two-digit end code, which HingeEnds turns into node rotules. Meshes must be read before, since
 * every number is looked up in them and an unknown one ends the run.
 */
#include <memory>
#include <string>

#include "strakon/base/messages.h"
#include "strakon/model/elem.h"
#include "strakon/model/inputwords.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"
#include "strakon/model/rotules.h"
#include "strakon/model/supportwords.h"

namespace strakon {

namespace {

constexpr int32_t HingedRotations = 7;  // degrees 4, 5 and 6

// Reads "number rest-of-line"; false at the end of the list.
bool ReadRotuleLine(std::istream& is, int32_t& number, std::string& text)
{
  if (!ReadListNumber(is, number))
    return false;
  ReadLine(is, text);
  return true;
}

}  // namespace

// The code must have at least two characters; ReadElemRotules has checked that before it calls.
// Nodes after the first two are ignored.
void RotulesReader::HingeEnds(const Elem& e, const std::string& code, const std::string& name)
{
  for (std::size_t end = 0; end < 2 && end < e.Nodes.size(); ++end) {
    if (code[end] != '0' || !e.Nodes[end])
      continue;
    auto rotule = std::make_unique<NodeRotule>();
    rotule->ReleasedDofs = HingedRotations;
    rotule->Name = name;
    AddNodeRotule(e.Nodes[end]->Number, rotule.release());
  }
}

void RotulesReader::ReadNodeRotules(std::istream& is, const Mesh& firstMesh)
{
  int32_t number = 0;
  std::string text;
  while (ReadRotuleLine(is, number, text)) {
    if (number < 1 || !firstMesh.GiveNodes().Get(number))
      FatalMessage("error: Trying to assign rotule to unknown node\n");
    auto rotule = std::make_unique<NodeRotule>();
    int32_t flags[6] = {};
    std::size_t pos = 0;
    const int read = ReadDigitFlags(text, pos, flags, 6);
    // The flags come as a full set of six or not at all. Reading moves pos past them, so the key
    // scan below starts at the first key.
    if (read != 0 && read != 6)
      FatalMessage("Not reading correctly the rotules. -A- Number=", number, "\n");
    if (read == 0)
      rotule->ReleasedDofs = HingedRotations;
    // The first flag is degree 1 and the highest bit: 000111 sets 4, 2 and 1, which is 7.
    for (int k = 0; k < read; ++k)
      if (flags[k] != 0)
        rotule->ReleasedDofs |= DegreeBit(k + 1);

    double angles[3] = {0.0, 0.0, 0.0};
    bool hasAxes = false;
    KeyValueScanner keys(text, pos);
    std::string key, value;
    while (keys.Next(key, value)) {
      if (value.empty())
        FatalMessage("Not reading correctly the rotules. -B- Number=", number, "\n");
      if (ReadEulerKey(key, value, angles))
        hasAxes = true;
      else if (StartsNoCase(key, "name"))
        rotule->Name = EqualNoCase(value, "-ANY-") ? std::string() : value;
    }
    // Copied only if an Euler key was seen. Otherwise the NoAxes marker must survive, as HasAxes
    // would take zeros for real axes.
    if (hasAxes)
      std::copy(angles, angles + 3, rotule->EulerAngles);
    AddNodeRotule(number, rotule.release());
  }
}

void RotulesReader::ReadElemRotules(std::istream& is, int numMeshes, const std::unique_ptr<Mesh>* meshes)
{
  int32_t number = 0;
  std::string text;
  while (ReadRotuleLine(is, number, text)) {
    const Elem* e = nullptr;
    // A number below 1 skips the search and is reported as unknown.
    for (int i = 0; i < numMeshes && !e && number >= 1; ++i)
      e = meshes[i]->GiveElems().Get(number);
    if (!e)
      FatalMessage("error: trying to assign a rotule to element number ", number, " and it does not exist\n");

    std::string name, code;
    KeyValueScanner keys(text, 0);
    std::string key, value;
    while (keys.Next(key, value)) {
      // A word without a value is taken as the end code and ends the scan, so a name has to stand
      // before it. A bare "name" lands here too and is refused below as a bad code.
      if (value.empty()) {
        code = key;
        break;
      }
      if (StartsNoCase(key, "name"))
        name = value;
    }
    if (!code.empty() && code != "00" && code != "01" && code != "10" && code != "11")
      FatalMessage("error: not reading correctly elem rotule: Elem number: ", number, "\n");
    if (name.empty() && code.empty())
      FatalMessage("error reading elem rotule, element: ", number, " it has no name\n");
    if (!code.empty()) {
      // Element 2 gets "-elm2-" for itself and for its hinged ends. The shared name ties those
      // node rotules to this element and not to others at the same node.
      name = "-elm" + std::to_string(number) + "-";
      HingeEnds(*e, code, name);
    }
    auto rotule = std::make_unique<ElemRotule>();
    rotule->Name = name;
    AddElemRotule(number, rotule.release());
  }
}

void RotulesReader::ReadHinges(std::istream& is, int numMeshes, const std::unique_ptr<Mesh>* meshes)
{
  std::string word;
  // Needs at least one mesh, since node rotules are looked up in meshes[0].
  while (ReadWord(is, word)) {
    if (EqualNoCase(word, "rotules"))
      ReadNodeRotules(is, *meshes[0]);
    else if (EqualNoCase(word, "elem_rotules"))
      ReadElemRotules(is, numMeshes, meshes);
  }
}

}  // namespace strakon
