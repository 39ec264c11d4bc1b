#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "strakon/elements/assambler.h"
#include "strakon/elements/numberingdump.h"
#include "strakon/model/mesh.h"
#include "strakon/model/model_testing.h"
#include "strakon/model/project.h"
#include "strakon/model/rotules.h"

namespace strakon {

// A model read from its input text, its hinges read from the blocks
// rotules and elem_rotules of a second text, and its equations numbered.
struct NumberedModel {
  explicit NumberedModel(const std::string& model, const std::string& hinges = "", int reorder = 0)
      : project(ReadModel(model))
  {
    std::istringstream is(hinges);
    rotules.ReadHinges(is, project->NumMeshes, project->Meshes.data());
    project->CalcNodeElems(0);
    equations =
        assambler.Create(project->NumNodes, *project->Meshes[0], reorder, project->ProblemType, project->DofsPerNode,
                         project->NodeElems.get(), project->CoplanarityAngle, &rotules, &project->Materials);
  }

  std::string Dump() const
  {
    std::ostringstream os;
    PrintNumbering(assambler, *project->Meshes[0], project->NodeElems.get(), os);
    return os.str();
  }

  const Node& GiveNode(int32_t n) const { return *project->GiveNode(n); }
  const Elem* GiveElem(int32_t n) const { return project->GiveElem(n); }

  std::unique_ptr<Project> project;
  RotulesReader rotules;
  Assambler assambler;
  int32_t equations = 0;
};

// Mesh blocks of one element type.
inline std::string MeshBlock(const char* type, int nnode, int dimension, const std::string& coordinates,
                             const std::string& elements)
{
  return std::string("mesh dimension ") + std::to_string(dimension) + " elemtype " + type + " nnode " +
         std::to_string(nnode) + "\ncoordinates\n" + coordinates + "end coordinates\nelements\n" + elements +
         "end elements\n";
}

// Three beams from node 2: to node 1 (-x), node 3 (+x) and node 4 (+y).
inline std::string StarModel(const std::string& blocks = "")
{
  return "problem type 3d\n" +
         MeshBlock("linear", 2, 3, "1 -1 0 0\n2 0 0 0\n3 1 0 0\n4 0 1 0\n", "1 1 2\n2 2 3\n3 2 4\n") + blocks;
}

}  // namespace strakon
