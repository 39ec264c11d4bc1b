#!/usr/bin/env python3
"""Writes channel.dat: a 2D channel 4 x 1 with a parabolic inflow profile.

41 x 11 nodes at spacing 0.1, each square cut into two triangles; the squares
with x <= 2 form fluid set 2, those with x >= 2 fluid set 1. Usage:
    python3 channel.py > channel.dat
"""

NX, NY, H = 40, 10, 0.1


def node(i, j):
    return 1 + i + (NX + 1) * j


def triangles(i_from, i_to, first):
    lines, e = [], first
    for j in range(NY):
        for i in range(i_from, i_to):
            a, b, c, d = node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)
            lines.append(f"{e} {a} {b} {c}")
            lines.append(f"{e + 1} {a} {c} {d}")
            e += 2
    return lines, e


def fluid_set(number, name, elements):
    return [f"Set {number} Type Fluid Name {name} ElmType Triangle NNode 3;",
            "PhysicalPropertiesFunctions;",
            'Function Density "1" [Kg/m3];',
            'Function Viscosity "0.1" [Kg/m.s];',
            "EndPhysicalPropertiesFunctions;",
            "Elements", *elements, "End Elements"]


def main():
    out = ["FLUVANE_2D;",
           "OutputUnits Length [m] Time [s] Mass [Kg];",
           "InternalUnits Length [m] Time [s] Mass [Kg];",
           "ProblemDefinition;",
           'GeneralData Number_of_Steps 10 Time_Increment "0.01" [s] OutPut_Step 1 Max_Iterations 3;',
           "PhysicalData Gravity 0 -9.81 0 [m/s2];",
           "Nodes CoordinateUnits [m];"]
    for j in range(NY + 1):
        for i in range(NX + 1):
            out.append(f"{node(i, j)} {i * H:.1f} {j * H:.1f} 0")
    out += ["FluidDefinition Solve_NavierStokes Integration_Scheme Backward_Euler;",
            "InitialDataFunctions;",
            'Function VelocityX "6*y*(1-y)" [m/s];',
            "EndInitialDataFunctions;",
            "ElmSets;"]
    left, e = triangles(0, NX // 2, 1)
    right, _ = triangles(NX // 2, NX, e)
    out += fluid_set(2, "Inlet", left) + fluid_set(1, "Outlet", right)
    out += ["EndElmSets;", "Boundary;", "EndBoundary;",
            "TotalDefinition;", "ToleranceData;", "ElmSets;", "EndElmSets;"]
    print("\n".join(out))


main()
