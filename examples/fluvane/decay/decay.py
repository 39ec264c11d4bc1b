#!/usr/bin/env python3
"""Writes decay.dat: decaying homogeneous turbulence in a closed 2D box at rest.

The unit square, 5 x 5 nodes, each square cut into two triangles. The
boundary has zero velocity; "Turb 0" leaves k and epsilon free there, so the
turbulence stays homogeneous. k0 = 1 and L = 0.09 give eps0 = 0.09 k^1.5 / L
= 1. Without production epsilon decays only when its reaction limit is open:
"EddyKEnergy_Production_Limit" with a large "Epsilon_Reaction_Limit" (and
"Omega_Reaction_Limit" for k-omega). Backward Euler, dt 0.01, 100 steps; at
t = 1 the standard k-epsilon model gives k = (1 + 0.92)^(-1 / 0.92) = 0.49211.
Usage:
    python3 decay.py > decay.dat
"""

N, H = 4, 0.25


def node(i, j):
    return 1 + i + (N + 1) * j


def main():
    out = ["FLUVANE_2D;",
           "OutputUnits Length [m] Time [s] Mass [Kg];",
           "InternalUnits Length [m] Time [s] Mass [Kg];",
           "ProblemDefinition;",
           'GeneralData Number_of_Steps 100 Time_Increment "0.01" [s] OutPut_Step 100 Max_Iterations 1;',
           "PhysicalData Gravity 0 0 0 [m/s2];",
           "Nodes CoordinateUnits [m];"]
    for j in range(N + 1):
        for i in range(N + 1):
            out.append(f"{node(i, j)} {i * H} {j * H} 0")
    out += ["FluidDefinition Solve_NavierStokes Solve_K_Epsilon Integration_Scheme Backward_Euler"
            " EddyKEnergy_Production_Limit 1 Epsilon_Reaction_Limit 1e30 Omega_Reaction_Limit 1e30;",
            "InitialDataFunctions;",
            'Function EddyKineticEnergy "1" [m2/s2];',
            'Function EddyLength "0.09" [m];',
            "EndInitialDataFunctions;",
            "ElmSets;",
            "Set 1 Type Fluid Name Air ElmType Triangle NNode 3;",
            "PhysicalPropertiesFunctions;",
            'Function Density "1" [Kg/m3];',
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
    walls = sorted({node(i, 0) for i in range(N + 1)} | {node(i, N) for i in range(N + 1)}
                   | {node(0, j) for j in range(N + 1)} | {node(N, j) for j in range(N + 1)})
    for n in walls:
        out += [f"Node {n} Velc 0 0 0;", f"Node {n} Turb 0;"]
    out += ["EndBoundary;", "TotalDefinition;", "ToleranceData;", "ElmSets;", "EndElmSets;"]
    print("\n".join(out))


main()
