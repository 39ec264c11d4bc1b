#!/usr/bin/env python3
"""Writes plate.dat: the turbulent flat plate, 2D, length 1 in a uniform stream.

Re = U L / nu = 1e7 (U = 1, nu = 1e-7). The channel x in [-0.2, 1.2], y in
[0, 0.06], 57 x 21 nodes graded towards the plate (ratio 1.23, first spacing
about 2e-4), triangles. The plate is the body set on y = 0, 0 <= x <= 1, with
the "YplusWall" law at y+ = 50; the inlet prescribes u = 1 with k = 1.5e-4 and
eddy length 1e-3, the top and the rest of the bottom are slip lines, the
outlet has p = 0. Standard k-epsilon, Backward Euler, dt 0.02, 600 steps
(twelve lengths: the force is steady from about step 400). "GiveWallLawForces"
makes the viscous force of ".for" the wall-law shear; C_F = F_x / (0.5 rho U^2
L) is to be compared with the ITTC-1957 line 0.075 / (log10 Re - 2)^2 =
0.0030. Usage:
    python3 plate.py [towed] [NX NY STEPS] > plate.dat
"towed" writes the same plate towed at -1 through still water: a moving body
("WBody", its x displacement the function -t) that the whole mesh follows
("MeshDeformationType ByBodies"), the inlet, top and the rest of the bottom
at rest; NX NY STEPS replace the mesh size and the number of steps.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from fluvanemesh import Grid, data_file, element_set, fluid_set, numbered  # noqa: E402

TOWED = "towed" in sys.argv[1:]
SIZES = [int(a) for a in sys.argv[1:] if a != "towed"]
NX, NY, STEPS = SIZES if SIZES else (57, 21, 600)
X0, X1 = -0.2, 1.2
H, R = 0.06, 1.23
ys = [0.0]
h = H * (R - 1) / (R ** (NY - 1) - 1)
for j in range(1, NY):
    ys.append(ys[-1] + h * R ** (j - 1))
xs = [X0 + (X1 - X0) * i / (NX - 1) for i in range(NX)]


PLATE = [i for i in range(NX) if -1e-9 <= xs[i] <= 1 + 1e-9]
GRID = Grid(NX - 1, NY - 1)
node = GRID.node


STREAM = 0 if TOWED else 1


def boundary():
    lines = [f"Node {node(0, j)} Velc {STREAM} 0 0;" for j in range(NY)]
    for i in range(1, NX):
        lines.append(f"Node {node(i, NY - 1)} Velc {STREAM} 0 0 Fix 0 1 0;")
        if i not in PLATE:
            lines.append(f"Node {node(i, 0)} Velc {STREAM} 0 0 Fix 0 1 0;")
    lines += [f"Node {node(NX - 1, j)} Pres 0;" for j in range(1, NY - 1)]
    return lines


def main():
    elements, e = GRID.triangles()
    wall = numbered([(node(PLATE[k], 0), node(PLATE[k + 1], 0)) for k in range(len(PLATE) - 1)], e)
    properties = ['Function Density "1" [Kg/m3];', 'Function Viscosity "1e-7" [Kg/m.s];']
    plate = "Type Body Name Plate YplusWall Yplus 50 Sharp_Angle 0.5 [rad]"
    motion = ""
    if TOWED:
        plate = plate.replace("Type Body", "Type WBody") + (' Mass 1 [Kg] Radii_of_Gyration 1 1 1 [m] '
                                                            'Displacement_OX 2 DOX "-t" [m]')
        motion = " Solve_Mesh_Deformation MeshDeformationType ByBodies"
    print(data_file(f'Number_of_Steps {STEPS} Time_Increment "0.02" [s] OutPut_Step {STEPS} Max_Iterations 1 '
                    'GiveWallLawForces',
                    "Gravity 0 0 0 [m/s2] Pres_Origin 1.2 0.06 0 [m]",
                    GRID.nodes(lambda i: f"{xs[i]:.6f}", lambda j: f"{ys[j]:.9f}"),
                    f"Solve_NavierStokes Solve_K_Epsilon{motion} Integration_Scheme Backward_Euler",
                    [f'Function VelocityX "{STREAM}" [m/s];', 'Function EddyKineticEnergy "1.5e-4" [m2/s2];',
                     'Function EddyLength "0.001" [m];'],
                    fluid_set(1, "Water", properties, elements)
                    + element_set(f"2 {plate} ElmType Linear NNode 2", [], wall),
                    boundary()))


main()
