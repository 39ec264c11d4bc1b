#!/usr/bin/env python3
"""Writes freefall.dat: a rigid body falling freely in 3D.

The unit cube centred at the origin, six fluid tetrahedra, its twelve faces
a moving body of mass 1 kg with radii of gyration (1, 1, 1) m, free in z
from a zero initial displacement. No flow equations: the only load is
gravity (0, 0, -9.81), so the body and the whole mesh fall with the
explicit Euler positions z_k = -9.81 dt^2 k (k + 1) / 2. Ten steps of 0.1 s,
one iteration each. Usage:
    python3 freefall.py > freefall.dat
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from fluvanemesh import data_file, element_set, fluid_set, numbered  # noqa: E402

NODES = [(-0.5, -0.5, -0.5), (0.5, -0.5, -0.5), (0.5, 0.5, -0.5), (-0.5, 0.5, -0.5),
         (-0.5, -0.5, 0.5), (0.5, -0.5, 0.5), (0.5, 0.5, 0.5), (-0.5, 0.5, 0.5)]
TETRAHEDRA = [(1, 2, 3, 7), (1, 3, 4, 7), (1, 4, 8, 7), (1, 8, 5, 7), (1, 5, 6, 7), (1, 6, 2, 7)]
FACES = [(1, 3, 2), (1, 4, 3), (5, 6, 7), (5, 7, 8), (1, 2, 6), (1, 6, 5),
         (2, 3, 7), (2, 7, 6), (3, 4, 8), (3, 8, 7), (4, 1, 5), (4, 5, 8)]


def main():
    sets = (fluid_set(1, "Water", ['Function Density "1000" [Kg/m3];', 'Function Viscosity "0.001" [Kg/m.s];'],
                      numbered(TETRAHEDRA), "Tetrahedra NNode 4")
            + element_set("2 Type WBody Name Box InvisWall Mass 1 [Kg] Radii_of_Gyration 1 1 1 [m] "
                          'Displacement_OZ 1 DOZ "0" [m] Sharp_Angle 0.5 [rad] ElmType Triangle NNode 3', [],
                          numbered(FACES, 11)))
    print(data_file('Number_of_Steps 10 Time_Increment "0.1" [s] OutPut_Step 1 Max_Iterations 1',
                    "Gravity 0 0 -9.81 [m/s2] Pres_Origin 0 0 0.5 [m]",
                    ["Nodes CoordinateUnits [m];"] + numbered(NODES),
                    "Solve_Mesh_Deformation MeshDeformationType ByBodies Integration_Scheme Backward_Euler", [], sets, [],
                    3))


main()
