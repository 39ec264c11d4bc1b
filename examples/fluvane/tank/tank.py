#!/usr/bin/env python3
"""Writes tank.dat: water at rest in a 2D tank, the unit square.

11 x 11 nodes at spacing 0.1, each square cut into two triangles (200
elements). The bottom and the two sides are walls with zero velocity; the top
is open. Gravity points down and the pressure origin lies on the surface, so
the total pressure is the hydrostatic 9810 (1 - y). Usage:
    python3 tank.py > tank.dat
"""

N, H = 10, 0.1


def node(i, j):
    return 1 + i + (N + 1) * j


def main():
    out = ["FLUVANE_2D;",
           "OutputUnits Length [m] Time [s] Mass [Kg];",
           "InternalUnits Length [m] Time [s] Mass [Kg];",
           "ProblemDefinition;",
           'GeneralData Number_of_Steps 3 Time_Increment "0.1" [s] OutPut_Step 2 Max_Iterations 3;',
           "PhysicalData Gravity 0 -9.81 0 [m/s2] Pres_Origin 0 1 0 [m];",
           "Nodes CoordinateUnits [m];"]
    for j in range(N + 1):
        for i in range(N + 1):
            out.append(f"{node(i, j)} {i * H:.1f} {j * H:.1f} 0")
    out += ["FluidDefinition Solve_NavierStokes Integration_Scheme Backward_Euler;",
            "InitialDataFunctions;",
            "EndInitialDataFunctions;",
            "ElmSets;",
            "Set 1 Type Fluid Name Water ElmType Triangle NNode 3;",
            "PhysicalPropertiesFunctions;",
            'Function Density "1000" [Kg/m3];',
            'Function Viscosity "0.001" [Kg/m.s];',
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
    walls = sorted({node(i, 0) for i in range(N + 1)} | {node(0, j) for j in range(N + 1)}
                   | {node(N, j) for j in range(N + 1)})
    out += [f"Node {n} Velc 0 0 0;" for n in walls]
    out += ["EndBoundary;", "TotalDefinition;", "ToleranceData;", "ElmSets;", "EndElmSets;"]
    print("\n".join(out))


main()
