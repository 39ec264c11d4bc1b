// Numbers the equations of a structural input file and prints them: the
// model file, then optionally a file of rotules and elem_rotules blocks.
#include <fstream>
#include <iostream>
#include <string>

#include "strakon/base/messages.h"
#include "strakon/elements/assambler.h"
#include "strakon/elements/numberingdump.h"
#include "strakon/model/project.h"
#include "strakon/model/rotules.h"

namespace {

// Takes the hinges against all meshes of the project, so the model must have been read first.
void ReadHinges(const char* name, strakon::Project& p, strakon::RotulesReader& rotules)
{
  std::ifstream is(name, std::ios::binary);
  if (!is)
    strakon::FatalMessage("error: can't open file ", name, "\n");
  rotules.ReadHinges(is, p.NumMeshes, p.Meshes.data());
}

}  // namespace

int main(int argc, char** argv)
{
  if (argc < 2 || argc > 3) {
    std::cerr << "usage: strakon_numbering model.dat [hinges.dat]\n";
    return 2;
  }
  std::ifstream is(argv[1], std::ios::binary);
  if (!is)
    strakon::FatalMessage("error: can't open file ", argv[1], "\n");
  // Set before the model is read, so that warnings raised while reading go to standard output with
  // the numbering.
  strakon::TheMessages().SetWarningFile(stdout);
  strakon::Project p(100);
  p.Read(is);
  // Without a hinge file the reader stays as constructed, and its address is still handed to
  // Create.
  strakon::RotulesReader rotules;
  if (argc == 3)
    ReadHinges(argv[2], p, rotules);
  // Comes before Create and PrintNumbering, which both take p.NodeElems. Index 0 matches the first
  // mesh, the one that is numbered and printed.
  p.CalcNodeElems(0);
  strakon::Assambler assambler;
  assambler.Create(p.NumNodes, *p.Meshes[0], 0, p.ProblemType, p.DofsPerNode, p.NodeElems.get(), p.CoplanarityAngle,
                   &rotules, &p.Materials);
  strakon::PrintNumbering(assambler, *p.Meshes[0], p.NodeElems.get(), std::cout);
  return 0;
}
