#!/usr/bin/env python3
"""Writes shapebump.dat: the unit cube in 4 x 4 x 4 cells of six tetrahedra,
no flow equations, its bottom face z = 0 a body "Plate" whose shape changes by
a bump every 1 + 0.1 * 20 = 3 steps (20 steps). Each bump is 0 on the plate's
edges and reaches 0.025 times the plate's diagonal at a focus node picked at
random."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from fluvanemesh import Cube, data_file, element_set, fluid_set, numbered  # noqa: E402

N = 4


CUBE = Cube(N)
node = CUBE.node


def tetrahedra():
    return CUBE.tetrahedra()


def plate():
    """Two triangles per bottom cell, normal down (out of the cube)."""
    out = []
    for j in range(N):
        for i in range(N):
            out += [(node(i, j, 0), node(i + 1, j + 1, 0), node(i + 1, j, 0)),
                    (node(i, j, 0), node(i, j + 1, 0), node(i + 1, j + 1, 0))]
    return out


def main():
    properties = ['Function Density "1000" [Kg/m3];', 'Function Viscosity "0.001" [Kg/m.s];']
    sets = (fluid_set(1, "Water", properties, numbered(tetrahedra()), "Tetrahedra NNode 4")
            + element_set("2 Type Body Name Plate InvisWall Sharp_Angle 0.5 [rad] ElmType Triangle NNode 3", [],
                          numbered(plate())))
    with open("shapebump.dat", "w") as f:
        f.write(data_file('Number_of_Steps 20 Time_Increment "0.1" [s] OutPut_Step 1 Max_Iterations 1',
                          "Gravity 0 0 -9.81 [m/s2]",
                          CUBE.nodes(lambda k: f"{k / N:g}"),
                          "Solve_Shape_Optimisation Integration_Scheme Backward_Euler", [], sets, [], 3) + "\n")


if __name__ == "__main__":
    main()
