#pragma once

#include <memory>
#include <sstream>
#include <string>

#include "strakon/model/project.h"

namespace strakon {

// A model read from the text of an input file.
inline std::unique_ptr<Project> ReadModel(const std::string& text)
{
  auto project = std::make_unique<Project>(100);
  std::istringstream is(text);
  project->Read(is);
  return project;
}

// A one-mesh model of two beams on three nodes, for blocks that need nodes.
inline std::string BeamModel(const std::string& header = "problem type 3d\n")
{
  return header +
         "mesh dimension 3 elemtype linear nnode 2\ncoordinates\n1 0 0 0\n2 1 0 0\n3 2 0 0\nend coordinates\n"
         "elements\n1 1 2\n2 2 3\nend elements\n";
}

}  // namespace strakon
