#!/usr/bin/env python3
"""Writes the steady strip examples: conduction/conduction.dat (a solid bar),
slabs/slabs.dat (a fluid and a solid slab joined by an interface) and
phistrip/phistrip.dat (a transported scalar in a fluid at rest).

Each is a 2D strip of 10 x 1 square cells of side 0.1 in triangles, x from 0
to 1, with its two ends held and a time step long enough for the steady
state."""
import os

from fluvanemesh import BOUNDARY_UNITS

NX, NY, H = 10, 1, 0.1


def node_id(i, j):
    return 1 + i + (NX + 1) * j


def nodes():
    return "".join(f"{node_id(i, j)} {round(i * H, 12):g} {round(j * H, 12):g} 0\n"
                   for j in range(NY + 1) for i in range(NX + 1))


def elements(i0, i1):
    out, e = [], 0
    for j in range(NY):
        for i in range(i0, i1):
            a, b, c, d = node_id(i, j), node_id(i + 1, j), node_id(i + 1, j + 1), node_id(i, j + 1)
            out.append(f"{e + 1} {a} {b} {c}\n{e + 2} {a} {c} {d}\n")
            e += 2
    return "".join(out)


def ends(at, card):
    return "".join(f"Node {node_id(i, j)} {card(i)};\n"
                   for j in range(NY + 1) for i in range(NX + 1) if i in at)


def header(general, results):
    return ("FLUVANE_2D;\nOutputUnits Length [m] Time [s] Mass [Kg];\n"
            "InternalUnits Length [m] Time [s] Mass [Kg];\nProblemDefinition;\n"
            f"GeneralData {general};\nPhysicalData Gravity 0 -9.81 0 [m/s2];\n"
            f"WriteResultsData {results};\nNodes CoordinateUnits [m];\n" + nodes())


def block(definition, initial, element_set, cells, boundary):
    return (definition + ";\nInitialDataFunctions;\nFunction Temperature \"0\" [Gt];\n"
            "EndInitialDataFunctions;\n" + initial + "ElmSets;\n" + element_set + "Elements\n" +
            elements(*cells) + "End Elements\nEndElmSets;\nBoundary;\n" + BOUNDARY_UNITS + "\n" + boundary +
            "EndBoundary;\n")


def total(sets=""):
    return "TotalDefinition TM_Inner_Iterations 1;\nToleranceData;\nElmSets;\n" + sets + "EndElmSets;\n"


def solid_set(number, name, density, conductivity):
    return (f"Set {number} Type Solid Name {name} ElmType Triangle NNode 3;\nPhysicalPropertiesFunctions;\n"
            f"Function SolidDensity \"{density}\" [Kg/m3];\nFunction SpecificHeat \"3\" [J/Kg.Gt];\n"
            f"Function ConductivityXX \"{conductivity}\" [W/m.Gt];\nFunction ConductivityXY \"0\" [W/m.Gt];\n"
            f"Function ConductivityYY \"{conductivity}\" [W/m.Gt];\nEndPhysicalPropertiesFunctions;\n")


def temperatures(at, value):
    return ends(at, lambda i: f"Temp {value(i)}")


def conduction():
    return (header("Number_of_Steps 2 Time_Increment \"1e8\" [s] OutPut_Step 1 Max_Iterations 3",
                   "Temperature SolidDensity") +
            block("SolidDefinition Solve_Temperature Integration_Scheme Backward_Euler", "",
                  solid_set(1, "Bar", 2, 4), (0, NX), temperatures({0, NX}, lambda i: 0 if i == 0 else 100)) +
            total())


def slabs():
    fluid = ("Set 1 Type Fluid Name Water ElmType Triangle NNode 3;\nPhysicalPropertiesFunctions;\n"
             "Function Density \"1\" [Kg/m3];\nFunction SpecificHeat \"1\" [J/Kg.Gt];\n"
             "Function Conductivity \"1\" [W/m.Gt];\nEndPhysicalPropertiesFunctions;\n")
    interface = (f"Set 3 Type Interface ElmType Linear NNode 2 Rest_Tem \"0\" [Kg/s3.Gt];\nElements\n"
                 f"1 {node_id(5, 0)} {node_id(5, 1)}\nEnd Elements\n")
    return (header("Number_of_Steps 4 Time_Increment \"1e8\" [s] OutPut_Step 4 Max_Iterations 80", "Temperature") +
            block("FluidDefinition Solve_Temperature Integration_Scheme Backward_Euler", "", fluid, (0, 5),
                  temperatures({0}, lambda i: 0)) +
            block("SolidDefinition Solve_Temperature Integration_Scheme Backward_Euler", "",
                  solid_set(2, "Wall", 1, 4), (5, NX), temperatures({NX}, lambda i: 100)) +
            total(interface))


def phistrip():
    element_set = ("Set 1 Type Fluid Name Strip ElmType Triangle NNode 3;\nVariablesProperties;\n"
                   "F1t \"1\" [/m3] F1c \"1\" [/m3] F2 \"1\" [/m.s] F3 \"0\" [/m3.s] F4 \"0\" [/m3.s];\n"
                   "EndVariablesProperties;\nPhysicalPropertiesFunctions;\nFunction Density \"1\" [Kg/m3];\n"
                   "EndPhysicalPropertiesFunctions;\n")
    return (header("Number_of_Steps 2 Time_Increment \"1e8\" [s] Max_Iterations 3 OutPut_Step 1", "Variable") +
            block("FluidDefinition Solve_PhiProblems Integration_Scheme Backward_Euler;\n"
                  "NewPhiDefinition Index 1 Name Dye", "VariableInitialData 1 \"0\";\n", element_set, (0, NX),
                  ends({0, NX}, lambda i: f"Phi {0 if i == 0 else 1} Index 1")) +
            total())


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, text in (("conduction", conduction()), ("slabs", slabs()), ("phistrip", phistrip())):
        with open(os.path.join(here, name, name + ".dat"), "w") as f:
            f.write(text)
