#!/usr/bin/env python3
"""Writes a rigid rotation of fluid in an annulus on a turning mesh.

The annulus R1 = 0.5 <= r <= R2 = 1, NR x NT cells (radial x around) of two
triangles each; both rings are one no-slip body ("WBody", "V_fixWall") turning
at Omega = 4 rad/s about the origin ("Rotation_OZ" prescribed as 4 t), and
the whole mesh turns with it ("MeshDeformationType ByBodies"). The fluid
starts in the rigid rotation u = Omega x r with its pressure Omega^2 r^2 / 2
(density 1, viscosity 0.05) and stays in it: every node's velocity is Omega
x r at the node's position. Backward Euler, dt 0.0125 (the mesh turns by
0.05 rad a step). Usage:
    python3 fluvane_turning.py NR NT STEPS ITERATIONS [WORD ...] > turning.dat
with the words:
    crank_nicolson  the Crank-Nicolson scheme
    towed           the body also moves along x at U = 0.5 ("Displacement_OX"
                    prescribed as 0.5 t) and the fluid with it: u = U +
                    Omega x (r - U t), a rigid motion about the moving centre
    still           the body does not turn (with towed: a translation alone)
    centre          the body's "Center_of_Gravity" given at the origin
    free            the body turns freely ("Rotation_OZ" 1, mass 1, radius of
                    gyration 1), set turning by the fluid's shear
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "examples", "fluvane"))
from fluvanemesh import data_file, element_set, fluid_set, numbered  # noqa: E402

NR, NT, STEPS, ITERATIONS = (int(a) for a in sys.argv[1:5])
WORDS = set(sys.argv[5:])
OMEGA, DT, R1, R2 = 4.0, 0.0125, 0.5, 1.0
U = 0.5 if "towed" in WORDS else 0.0


def node(i, j):
    """Node i around (periodic), j outwards."""
    return 1 + i % NT + NT * j


def main():
    nodes = ["Nodes CoordinateUnits [m];"]
    for j in range(NR + 1):
        r = R1 + (R2 - R1) * j / NR
        for i in range(NT):
            t = 2 * math.pi * i / NT
            nodes.append(f"{node(i, j)} {r * math.cos(t):.15f} {r * math.sin(t):.15f} 0")
    triangles = []
    for j in range(NR):
        for i in range(NT):
            a, b, c, d = node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)
            triangles += [(a, c, b), (a, d, c)]
    # The fluid on the left of every segment: the inner ring clockwise, the outer one counter-clockwise.
    rings = [(node(i + 1, 0), node(i, 0)) for i in range(NT)] + [(node(i, NR), node(i + 1, NR)) for i in range(NT)]
    motion = []
    if "centre" in WORDS:
        motion.append('Center_of_Gravity GOX "0" [m] GOY "0" [m] GOZ "0" [m]')
    motion.append("Mass 1 [Kg] Radii_of_Gyration 1 1 1 [m]")
    if U:
        motion.append(f'Displacement_OX 2 DOX "{U}*t" [m]')
    if "free" in WORDS:
        motion.append('Rotation_OZ 1 ROZ "0" [rad]')
    elif "still" not in WORDS:
        motion.append(f'Rotation_OZ 2 ROZ "{OMEGA}*t" [rad]')
    body = f'2 Type WBody Name Rotor V_fixWall {" ".join(motion)} ElmType Linear NNode 2'
    scheme = "Crank_Nicolson" if "crank_nicolson" in WORDS else "Backward_Euler"
    omega = 0.0 if "still" in WORDS else OMEGA
    print(data_file(f'Number_of_Steps {STEPS} Time_Increment "{DT}" [s] OutPut_Step 1 Max_Iterations {ITERATIONS}',
                    "Gravity 0 0 0 [m/s2] Pres_Origin 0 0 0 [m]", nodes,
                    "Solve_NavierStokes Solve_Mesh_Deformation MeshDeformationType ByBodies "
                    f"Integration_Scheme {scheme}",
                    [f'Function VelocityX "{U or ""}-{omega}*y" [m/s];', f'Function VelocityY "{omega}*x" [m/s];',
                     f'Function Pressure "{omega ** 2 / 2}*(x*x+y*y)" [m2/s2];'],
                    fluid_set(1, "Water", ['Function Density "1" [Kg/m3];', 'Function Viscosity "0.05" [Kg/m.s];'],
                              numbered(triangles))
                    + element_set(body, [], numbered(rings, len(triangles) + 1)),
                    [f"Node {node(0, NR)} Pres {omega ** 2 * R2 ** 2 / 2};"]))


main()
