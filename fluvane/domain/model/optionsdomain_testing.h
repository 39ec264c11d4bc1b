/*
 * Builds a small fluid domain for tests by writing a problem file and passing it through the
 * domain's own reading steps. The constructor reads the nodes, creates the domain on them, and
 * then reads problem data and element sets, numbers the nodes and sets the initial values, in that
 * order. The caller's options and initial data go into the text unchanged, and the two operators
 * give access to the finished domain.
 */
#pragma once

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "fluvane/domain/model/fluiddomain.h"
#include "fluvane/functions/runstate.h"
#include "fluvane/input/input.h"
#include "fluvane/mesh/meshfile.h"
#include "ground/base/error_testing.h"
#include "ground/base/intvec.h"
#include "ground/base/owningplex.h"

namespace fluvane::test {

// A 2 x 2 square of unit quadrilaterals read with its options, initial
// data and properties (viscosity 0.1, density 2), on its own run state.
struct OptionsDomain {
  OptionsDomain(const std::string& options, const std::string& initial)
  {
    std::istringstream nodeLines("1 0 0 0\n2 1 0 0\n3 2 0 0\n4 0 1 0\n5 1 1 0\n6 2 1 0\n7 0 2 0\n8 1 2 0\n9 2 2 0\n");
    ReadNodes(nodeLines, geometry, 1.0, 3);
    // Sized by the highest node number, here 9, before the domain receives its address.
    g2l.Resize(geometry.Last(), 0);
    domain = std::make_unique<FluidDomain>(&geometry, nullptr, &l2g, &g2l, 1, 0, run);
    const std::string name = test::ScratchName("turbulence.dat");
    // The stream is a temporary, destroyed at the end of this statement; that flushes and closes
    // the file before Input opens it.
    std::ofstream(name) << "FluidDefinition Solve_NavierStokes " << options
                        << " Integration_Scheme Backward_Euler;\nInitialDataFunctions;\n"
                        << initial
                        << "EndInitialDataFunctions;\nElmSets;\n"
                           "Set 1 Type Fluid ElmType Quadrilateral NNode 4;\nPhysicalPropertiesFunctions;\n"
                           "Function Density \"2\" [Kg/m3];\nFunction Viscosity \"0.1\" [Kg/m.s];\n"
                           "EndPhysicalPropertiesFunctions;\nElements\n1 1 2 5 4\n2 2 3 6 5\n3 4 5 8 7\n"
                           "4 5 6 9 8\nEnd Elements\nEndElmSets;\n";
    Input input(name);
    input.SetUnits(std::make_unique<Units>("[m]", "[s]", "[Kg]", "[rad]", "[Gt]"));
    input.NextLine();
    input.GiveFirstWord();
    domain->ReadProblemData(input);
    domain->ReadElementSets(input);
    domain->NumberNodes(input);
    domain->InitData();
    domain->SetInitialValues();
  }
  FluidDomain& operator*() { return *domain; }
  FluidDomain* operator->() { return domain.get(); }

  // The domain goes before the nodes and the run state it refers to.
  RunState run;
  OwningPlex<Node> geometry{100, "All the Nodes of the geometry"};
  IntVec l2g, g2l;
  std::unique_ptr<FluidDomain> domain;
};

}  // namespace fluvane::test
