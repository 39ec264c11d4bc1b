/*
 * Reads, prints and completes single finite elements. Read turns one input line into node
 * pointers, a material number and, when more text follows, a material owned by the element.
 * ComposeMaterial can then complete that own material from the listed one, and GiveMaterial
 * prefers the own material over the list. Vertex count, type and Gauss rule are asked of the mesh,
 * so the mesh pointer must be valid for those calls.
 */
#include "strakon/model/elem.h"

#include <cstdlib>
#include <string>

#include "strakon/base/messages.h"
#include "strakon/base/voidplex.h"
#include "strakon/model/inputwords.h"
#include "strakon/model/material.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"

namespace strakon {

namespace {

constexpr const char* MaterialDelimiters = " \t:=";

}  // namespace

// The element owns this material alone; the nodes and the mesh are left untouched.
Elem::~Elem()
{
  delete OwnMaterial;
}

int Elem::Read(std::istream& is, TypedPlex<Node>& nodeList, const Units& units)
{
  // The node count was fixed by the constructor and decides how many words are read.
  std::vector<int32_t> numbers(Nodes.size());
  if (!ReadEntityNumber(is, "element", Number))
    return 0;
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    std::string word;
    if (!ReadWord(is, word) || !ParseInt(word, numbers[k]))
      FatalMessage("error: element ", Number, ": node ", k + 1, " could not be read from '", word, "'\n");
  }
  if (numbers.size() == 2 && numbers[0] == numbers[1])
    FatalMessage("error: element: ", Number, "  have both nodes equal\n");
  for (std::size_t k = 0; k < numbers.size(); ++k) {
    Nodes[k] = nodeList.Get(numbers[k]);
    if (!Nodes[k])
      FatalMessage("error: element ", Number, " refers to unknown node ", numbers[k], "\n");
  }

  std::string rest;
  ReadLine(is, rest);
  std::size_t start = rest.find_first_not_of(MaterialDelimiters);
  if (start == std::string::npos)
    return 1;
  std::size_t end = rest.find_first_of(MaterialDelimiters, start);
  // Base 0 takes the C prefixes, so "0x10" is 16 and "010" is 8. A word without a leading number
  // gives 0, which stands for no listed material.
  MaterialNumber = static_cast<int32_t>(std::strtol(rest.substr(start, end - start).c_str(), nullptr, 0));
  if (end == std::string::npos)
    return 1;
  // For "3 E 200" the number is 3 and "E 200" remains for the own material. Trailing blanks or a
  // carriage return do not create one.
  std::string own = rest.substr(end + 1);
  if (own.find_first_not_of(" \t\r\n") == std::string::npos)
    return 1;
  OwnMaterial = new Material;
  OwnMaterial->Read(own, units);
  return 1;
}

void Elem::Print(std::ostream& os, int renumber, int materialNumberOnly) const
{
  StreamPrintf(os, "%5d   ", Number);
  for (const Node* n : Nodes) {
    // An empty node place is printed as 0.
    int32_t number = n ? n->Number : 0;
    if (renumber && n)
      number = mesh_->GiveInputNodeNumber(*n);
    StreamPrintf(os, "%5d ", number);
  }
  const bool numberOnly = renumber && materialNumberOnly;
  if (OwnMaterial) {
    if (numberOnly) {
      os << MaterialNumber << "\n";
    } else {
      os << "Mat: ";
      OwnMaterial->Print(os);
    }
    return;
  }
  if (MaterialNumber != 0)
    os << (numberOnly ? "" : "Mat: ") << MaterialNumber;
  os << "\n";
}

const Material* Elem::GiveMaterial(TypedPlex<Material>& materials) const
{
  if (OwnMaterial)
    return OwnMaterial;
  return MaterialNumber ? materials.Get(MaterialNumber) : nullptr;
}

void Elem::ComposeMaterial(TypedPlex<Material>& materials)
{
  if (!OwnMaterial || !MaterialNumber)
    return;
  const auto* base = materials.Get(MaterialNumber);
  // Values of one material type cannot complete another, so differing types end the run.
  if (base && base->GiveType() != OwnMaterial->GiveType()) {
    ErrorStream() << "error in Material::ComposeMaterial\n";
    FatalMessage("error: element ", Number, ": the values on its line do not complete material ", MaterialNumber,
                 " (a material type is needed, or the same type as the material)\n");
  }
  OwnMaterial->ComposeMaterial(base);
}

int32_t Elem::GiveNumVertex() const
{
  return mesh_->NumVertex;
}

int32_t Elem::GiveElemType() const
{
  return mesh_->ElemType;
}

int32_t Elem::GiveNumGauss() const
{
  return mesh_->NumGauss;
}

}  // namespace strakon
