#!/usr/bin/env python3
"""Writes a box with a wall law in a uniform stream, in 3D.

The unit cube of N x N x N cells, six tetrahedra each (N a multiple of 4),
around the box [0.25, 0.75]^3 whose faces are a body with the "YplusWall"
law at y+ = 50; every outer node prescribes the stream U = (1, 0.3, 0.2),
one corner p = 0; density 1, viscosity 0.001, Backward Euler, dt 0.05, two
iterations a step. "towed" makes the box a moving body ("WBody") towed at
(-1, 0, 0) that the whole mesh follows ("MeshDeformationType ByBodies").
The body's triangles follow the cells' diagonals and are turned so that
(b - a) x (c - a) points into the fluid. Usage:
    python3 fluvane_boxwall.py N STEPS [towed] > box.dat
"""
import itertools
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "examples", "fluvane"))
from fluvanemesh import Cube, data_file, element_set, fluid_set, numbered  # noqa: E402

N, STEPS = int(sys.argv[1]), int(sys.argv[2])
TOWED = "towed" in sys.argv[3:]
U = (1.0, 0.3, 0.2)
LO, HI = N // 4, 3 * N // 4
CUBE = Cube(N)


def inside(i, j, k):
    return LO <= i < HI and LO <= j < HI and LO <= k < HI


def box_faces():
    """The box's triangles as grid points, two per cell face, split from the low corner to the high one,
    turned into the fluid."""
    faces = []
    for axis in range(3):
        for side, plane in ((-1, LO), (1, HI)):
            for a, b in itertools.product(range(LO, HI), repeat=2):
                def point(da, db):
                    q = [0, 0, 0]
                    q[axis] = plane
                    q[(axis + 1) % 3], q[(axis + 2) % 3] = a + da, b + db
                    return tuple(q)
                for t in ((point(0, 0), point(1, 1), point(1, 0)), (point(0, 0), point(0, 1), point(1, 1))):
                    u = [t[1][c] - t[0][c] for c in range(3)]
                    w = [t[2][c] - t[0][c] for c in range(3)]
                    normal = [u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]]
                    faces.append((t[0], t[2], t[1]) if normal[axis] * side < 0 else t)
    return faces


def main():
    cells = CUBE.tetrahedra(inside)
    grid = {CUBE.node(i, j, k): (i, j, k) for i, j, k in itertools.product(range(N + 1), repeat=3)}
    number = {n: k for k, n in enumerate(sorted({n for t in cells for n in t}), 1)}
    nodes = ["Nodes CoordinateUnits [m];"] + [
        f"{k} {grid[n][0] / N} {grid[n][1] / N} {grid[n][2] / N}" for n, k in number.items()]
    outer = [k for n, k in number.items() if min(grid[n]) == 0 or max(grid[n]) == N]
    boundary = [f"Node {k} Velc {U[0]} {U[1]} {U[2]};" for k in outer] + [f"Node {number[CUBE.node(N, N, N)]} Pres 0;"]
    body = "2 Type Body Name Box YplusWall Yplus 50 Sharp_Angle 0.5 [rad] ElmType Triangle NNode 3"
    motion = ""
    if TOWED:
        body = body.replace("Type Body", "Type WBody") + ' Mass 1 [Kg] Radii_of_Gyration 1 1 1 [m] Displacement_OX 2 DOX "-t" [m]'
        motion = " Solve_Mesh_Deformation MeshDeformationType ByBodies"
    faces = [tuple(number[CUBE.node(*q)] for q in f) for f in box_faces()]
    print(data_file(f'Number_of_Steps {STEPS} Time_Increment "0.05" [s] OutPut_Step 1 Max_Iterations 2',
                    "Gravity 0 0 0 [m/s2] Pres_Origin 1 1 1 [m]", nodes,
                    f"Solve_NavierStokes{motion} Integration_Scheme Backward_Euler",
                    [f'Function VelocityX "{U[0]}" [m/s];', f'Function VelocityY "{U[1]}" [m/s];',
                     f'Function VelocityZ "{U[2]}" [m/s];'],
                    fluid_set(1, "Water", ['Function Density "1" [Kg/m3];', 'Function Viscosity "0.001" [Kg/m.s];'],
                              numbered([tuple(number[n] for n in t) for t in cells]), "Tetrahedra NNode 4")
                    + element_set(body, [], numbered(faces, len(cells) + 1)),
                    boundary, 3))


main()
