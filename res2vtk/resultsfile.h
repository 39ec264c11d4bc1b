#pragma once

#include <map>
#include <string>

#include "postfile/binaryreader.h"

namespace res2vtk {

// A result file as read: its blocks and, when the file ends inside a
// block (a run killed while writing it), the step that block belongs to,
// whose results are left out.
struct ResultsFile {
  postfile::BinaryPostData data;
  std::string cut_step;  // "<analysis name> step <step>", empty when the file is whole
};

// Reads a mesh or result file of any form (postfile::ReadPostFile). A file
// that ends inside its last block keeps its whole blocks and loses every
// block of the cut step; any other fault throws std::runtime_error, as does
// a directory or a file cut in its only step.
ResultsFile ReadResults(const std::string& path);

// The modes' frequencies that strakon writes beside its results, by result
// name ("Vibration_Mode_1"): the file <stem>.freq, one line "<name> <Hz>"
// per mode; empty when there is no such file.
std::map<std::string, double> ReadFrequencies(const std::string& stem);

}  // namespace res2vtk
