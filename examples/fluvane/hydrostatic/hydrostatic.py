#!/usr/bin/env python3
"""Writes hydrostatic.dat: a closed box of fluid at rest under gravity.

The unit square, 11 x 11 nodes at spacing 0.1, each square cut into two
triangles; every boundary node has zero velocity. Gravity (0, -9.81, 0) acts
as the volume force AccelerationY ("AccY_Field") -9.81, the pressure is the total pressure
referred to the origin (0, 1, 0) on the top. The start-up pressure is then
the hydrostatic field 9.81 (1 - y) per unit density, the fluid stays at rest
and the total pressure is density x 9.81 (1 - y). Usage:
    python3 hydrostatic.py [density] > hydrostatic.dat
"""
import sys

N = 10


def node(i, j):
    return 1 + i + (N + 1) * j


def main():
    density = sys.argv[1] if len(sys.argv) > 1 else "1"
    out = ["FLUVANE_2D;",
           "OutputUnits Length [m] Time [s] Mass [Kg];",
           "InternalUnits Length [m] Time [s] Mass [Kg];",
           "ProblemDefinition;",
           'GeneralData Number_of_Steps 5 Time_Increment "0.1" [s] OutPut_Step 5 Max_Iterations 1 Total_Pressure;',
           "PhysicalData Gravity 0 -9.81 0 [m/s2] Pres_Origin 0 1 0 [m];",
           "Nodes CoordinateUnits [m];"]
    for j in range(N + 1):
        for i in range(N + 1):
            out.append(f"{node(i, j)} {i / N:.1f} {j / N:.1f} 0")
    out += ["FluidDefinition Solve_NavierStokes Integration_Scheme Backward_Euler;",
            "InitialDataFunctions;",
            "EndInitialDataFunctions;",
            "ElmSets;",
            "Set 1 Type Fluid Name Box ElmType Triangle NNode 3;",
            "PhysicalPropertiesFunctions;",
            f'Function Density "{density}" [Kg/m3];',
            'Function Viscosity "0.001" [Kg/m.s];',
            'Function AccelerationY "-9.81" [m/s2];',
            "EndPhysicalPropertiesFunctions;",
            "Elements"]
    e = 1
    for j in range(N):
        for i in range(N):
            a, b, c, d = node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)
            out.append(f"{e} {a} {b} {c}")
            out.append(f"{e + 1} {a} {c} {d}")
            e += 2
    out += ["End Elements", "EndElmSets;", "Boundary;"]
    out += [f"Node {node(i, j)} Velc 0 0 0;" for j in range(N + 1) for i in range(N + 1)
            if i in (0, N) or j in (0, N)]
    out += ["EndBoundary;", "TotalDefinition;", "ToleranceData;", "ElmSets;", "EndElmSets;"]
    print("\n".join(out))


main()
