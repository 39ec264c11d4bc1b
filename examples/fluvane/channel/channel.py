#!/usr/bin/env python3
"""Writes channel.dat: Poiseuille flow in a 2D channel 4 x 1.

41 x 11 nodes at spacing 0.1, each square cut into two triangles; the squares
with x <= 2 form fluid set 2, those with x >= 2 fluid set 1. The velocity starts
as u = 6 y (1 - y) (mean speed 1), which the inlet keeps; the walls have no
slip, the outlet pressure 0, and the pressure starts at 0. With nu = 0.1 the developed pressure drop over
the length 4 is 12 nu U / H^2 x 4 = 4.8. Usage:
    python3 channel.py [density viscosity] > channel.dat
"""
import sys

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


def fluid_set(number, name, elements, density, viscosity):
    return [f"Set {number} Type Fluid Name {name} ElmType Triangle NNode 3;",
            "PhysicalPropertiesFunctions;",
            f'Function Density "{density}" [Kg/m3];',
            f'Function Viscosity "{viscosity}" [Kg/m.s];',
            "EndPhysicalPropertiesFunctions;",
            "Elements", *elements, "End Elements"]


def boundary():
    lines = []
    for j in range(NY + 1):
        y = j * H
        lines.append(f"Node {node(0, j)} Velc {6 * y * (1 - y):.6g} 0 0;")
    for i in range(1, NX + 1):
        lines.append(f"Node {node(i, 0)} Velc 0 0 0;")
        lines.append(f"Node {node(i, NY)} Velc 0 0 0;")
    for j in range(1, NY):
        lines.append(f"Node {node(NX, j)} Pres 0;")
    return lines


def main():
    density, viscosity = (sys.argv[1], sys.argv[2]) if len(sys.argv) > 2 else ("1", "0.1")
    out = ["FLUVANE_2D;",
           "OutputUnits Length [m] Time [s] Mass [Kg];",
           "InternalUnits Length [m] Time [s] Mass [Kg];",
           "ProblemDefinition;",
           'GeneralData Number_of_Steps 60 Time_Increment "0.5" [s] OutPut_Step 60 Max_Iterations 3;',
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
    out += fluid_set(2, "Inlet", left, density, viscosity) + fluid_set(1, "Outlet", right, density, viscosity)
    out += ["EndElmSets;", "Boundary;", *boundary(), "EndBoundary;",
            "TotalDefinition;", "ToleranceData;", "ElmSets;", "EndElmSets;"]
    print("\n".join(out))


main()
