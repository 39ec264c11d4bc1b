#!/usr/bin/env python3
"""Writes cavity.dat: the lid-driven cavity at Reynolds number 100.

The unit square, 41 x 41 nodes at spacing 0.025, each square cut into two
triangles. The lid nodes 0 < x < 1 move with u = 1; every other boundary
node, the lid corners included, is at rest. Density 1, viscosity 0.01,
Backward_Euler with dt 0.1 for 300 steps (30 s, a steady flow). Usage:
    python3 cavity.py [nodes per side] > cavity.dat
"""
import sys


def main():
    n = int(sys.argv[1]) - 1 if len(sys.argv) > 1 else 40

    def node(i, j):
        return 1 + i + (n + 1) * j

    out = ["FLUVANE_2D;",
           "OutputUnits Length [m] Time [s] Mass [Kg];",
           "InternalUnits Length [m] Time [s] Mass [Kg];",
           "ProblemDefinition;",
           'GeneralData Number_of_Steps 300 Time_Increment "0.1" [s] OutPut_Step 300 Max_Iterations 1;',
           "PhysicalData Gravity 0 0 0 [m/s2];",
           "Nodes CoordinateUnits [m];"]
    for j in range(n + 1):
        for i in range(n + 1):
            out.append(f"{node(i, j)} {i / n:.6g} {j / n:.6g} 0")
    out += ["FluidDefinition Solve_NavierStokes Integration_Scheme Backward_Euler;",
            "InitialDataFunctions;",
            "EndInitialDataFunctions;",
            "ElmSets;",
            "Set 1 Type Fluid Name Cavity ElmType Triangle NNode 3;",
            "PhysicalPropertiesFunctions;",
            'Function Density "1" [Kg/m3];',
            'Function Viscosity "0.01" [Kg/m.s];',
            "EndPhysicalPropertiesFunctions;",
            "Elements"]
    e = 1
    for j in range(n):
        for i in range(n):
            a, b, c, d = node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)
            out.append(f"{e} {a} {b} {c}")
            out.append(f"{e + 1} {a} {c} {d}")
            e += 2
    out += ["End Elements", "EndElmSets;", "Boundary;"]
    for j in range(n + 1):
        for i in range(n + 1):
            if 0 < i < n and j == n:
                out.append(f"Node {node(i, j)} Velc 1 0 0;")
            elif i in (0, n) or j in (0, n):
                out.append(f"Node {node(i, j)} Velc 0 0 0;")
    out += ["EndBoundary;", "TotalDefinition;", "ToleranceData;", "ElmSets;", "EndElmSets;"]
    print("\n".join(out))


main()
