/*
 * Prints the results of each combined load case as text: nodal displacements, then the end forces
 * of the linear meshes, then the reactions of constrained nodes. WriteListing steps the project's
 * shared CurrentCase, and the other two methods read it to pick their results, so it must be set
 * before they are called. The displacements and element strengths of the case must already be
 * stored.
 */
#include <ostream>

#include "strakon/analysis/analysis.h"
#include "strakon/base/messages.h"
#include "strakon/elements/assambler.h"
#include "strakon/model/elem.h"
#include "strakon/model/mesh.h"
#include "strakon/model/node.h"
#include "strakon/model/nodeconstraint.h"

namespace strakon {

void Analysis::WriteListing(std::ostream& os)
{
  Project& p = project;
  // Cases count from 1, and the counter is the project's own member, so it stays one past the last
  // case when the loop ends.
  for (p.CurrentCase = 1; p.CurrentCase <= p.CombinedLoadCases.GiveNumCL(); ++p.CurrentCase) {
    const std::string* name = nullptr;
    if (p.CombinedLoadCases.Active) {
      const CombinedLoadCase& c = p.CombinedLoadCases.GiveCL1(p.CurrentCase);
      if (!c.Name.empty())
        name = &c.Name;
    }
    // An unnamed case, or a run without active combinations, gets its results without the
    // enclosing title lines.
    if (name)
      os << "COMBINED LOAD CASE: " << *name << "\n";
    WriteListingLoadCase(os);
    if (name)
      os << "END COMBINED LOAD CASE: " << *name << "\n";
  }
}

void Analysis::WriteListingLoadCase(std::ostream& os)
{
  Project& p = project;
  const ReaVec& u = p.CaseDisplacements[p.CurrentCase];
  os << "\n\nNODAL DISPLACEMENTS (x y z thetax thetay thetaz)\n";
  ForEachInputNode(p, [&](const Node& node) { TheAssambler->PrintNodeValues(node, u, os); });
  for (int i = 0; i < p.NumMeshes; ++i) {
    RequireElementFamily(*p.Meshes[i]);
    if (p.Meshes[i]->ElemType == Linear)
      WriteListingStrengths(i, os);
  }
  os << "\n\nREACTIONS (Px Py Pz Mx My Mz)\n";
  ForEachInputNode(p, [&](const Node& node) {
    if (!node.Constraint)
      return;
    const double* r = node.Constraint->GiveReactions(p.CurrentCase);
    os << node.Number;
    for (int32_t k = 0; k < p.DofsPerNode; ++k)
      os << " " << r[k];
    os << "\n";
  });
}

// Each end's stored forces plus the fixed-end forces of the element's span
// and temperature loads in the current case, in local axes.
void Analysis::WriteListingStrengths(int meshIndex, std::ostream& os)
{
  Project& p = project;
  const Mesh& mesh = *p.Meshes[meshIndex];
  const int32_t n = p.DofsPerNode;
  const int32_t lowest = mesh.GiveElems().Lowest();
  const ReaVec forces = BeamEndForces(meshIndex, ElementStrengths[p.CurrentCase][meshIndex]);
  os << "\n\nELEMENT STRENGTH (Px,local  Py,local  Pz,local  Mx,local  My,local  Mz,local)\n";
  ForEachElem(mesh, [&](const Elem& e) {
    os << "Element " << e.Number << " local strength. nodes: " << mesh.GiveInputNodeNumber(*e.Nodes[0]) << " "
       << mesh.GiveInputNodeNumber(*e.Nodes[1]) << "\n";
    // The array holds two ends of n values per element, counted from the lowest number: with
    // lowest 5 and n 6, element 7 starts at 24 and its second end at 30.
    const double* f = &forces[2 * (e.Number - lowest) * n];
    for (int end = 0; end < 2; ++end) {
      for (int32_t k = 0; k < n; ++k)
        StreamPrintf(os, "%g ", f[end * n + k]);
      os << "\n";
    }
  });
}

}  // namespace strakon
