#!/usr/bin/env python3
"""Writes plate.dat: the turbulent flat plate, 2D, length 1 in a uniform stream.

Re = U L / nu = 1e7 (U = 1, nu = 1e-7). The channel x in [-0.2, 1.2], y in
[0, 0.06], 57 x 21 nodes graded towards the plate (ratio 1.23, first spacing
about 2e-4), triangles. The plate is the body set on y = 0, 0 <= x <= 1, with
the "YplusWall" law at y+ = 50; the inlet prescribes u = 1 with k = 1.5e-4 and
eddy length 1e-3, the top and the rest of the bottom are slip lines, the
outlet has p = 0. Standard k-epsilon, Backward Euler, dt 0.02, 150 steps
(three lengths). "GiveWallLawForces" makes the viscous force of ".for" the
wall-law shear; C_F = F_x / (0.5 rho U^2 L) is to be compared with the
ITTC-1957 line 0.075 / (log10 Re - 2)^2 = 0.0030. Usage:
    python3 plate.py > plate.dat
"""

NX, NY = 57, 21
X0, X1 = -0.2, 1.2
H, R = 0.06, 1.23
ys = [0.0]
h = H * (R - 1) / (R ** (NY - 1) - 1)
for j in range(1, NY):
    ys.append(ys[-1] + h * R ** (j - 1))
xs = [X0 + (X1 - X0) * i / (NX - 1) for i in range(NX)]


def node(i, j):
    return 1 + i + NX * j


out = ["FLUVANE_2D;", "OutputUnits Length [m] Time [s] Mass [Kg];", "InternalUnits Length [m] Time [s] Mass [Kg];",
       "ProblemDefinition;",
       'GeneralData Number_of_Steps 150 Time_Increment "0.02" [s] OutPut_Step 150 Max_Iterations 1 GiveWallLawForces;',
       "PhysicalData Gravity 0 0 0 [m/s2];", "Nodes CoordinateUnits [m];"]
for j in range(NY):
    for i in range(NX):
        out.append(f"{node(i, j)} {xs[i]:.6f} {ys[j]:.9f} 0")
out += ["FluidDefinition Solve_NavierStokes Solve_K_Epsilon Integration_Scheme Backward_Euler;",
        "InitialDataFunctions;", 'Function VelocityX "1" [m/s];', 'Function EddyKineticEnergy "1.5e-4" [m2/s2];',
        'Function EddyLength "0.001" [m];', "EndInitialDataFunctions;", "ElmSets;",
        "Set 1 Type Fluid Name Water ElmType Triangle NNode 3;", "PhysicalPropertiesFunctions;",
        'Function Density "1" [Kg/m3];', 'Function Viscosity "1e-7" [Kg/m.s];', "EndPhysicalPropertiesFunctions;", "Elements"]
e = 1
for j in range(NY - 1):
    for i in range(NX - 1):
        a, b, c, d = node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)
        out += [f"{e} {a} {b} {c}", f"{e + 1} {a} {c} {d}"]
        e += 2
out += ["End Elements", "Set 2 Type Body Name Plate YplusWall Yplus 50 ElmType Linear NNode 2;",
        "PhysicalPropertiesFunctions;", "EndPhysicalPropertiesFunctions;", "Elements"]
plate = [i for i in range(NX) if -1e-9 <= xs[i] <= 1 + 1e-9]
for k in range(len(plate) - 1):
    out.append(f"{e} {node(plate[k], 0)} {node(plate[k + 1], 0)}")
    e += 1
out += ["End Elements", "EndElmSets;", "Boundary;", "BoundaryUnits Length [m] Time [s] Mass [Kg];"]
for j in range(NY):
    out.append(f"Node {node(0, j)} Velc 1 0 0;")
for i in range(1, NX):
    out.append(f"Node {node(i, NY - 1)} Velc 1 0 0 Fix 0 1 0;")
    if not (-1e-9 <= xs[i] <= 1 + 1e-9):
        out.append(f"Node {node(i, 0)} Velc 1 0 0 Fix 0 1 0;")
for j in range(1, NY - 1):
    out.append(f"Node {node(NX - 1, j)} Pres 0;")
out += ["EndBoundary;", "TotalDefinition;", "ToleranceData;", "ElmSets;", "EndElmSets;"]
print("\n".join(out))
