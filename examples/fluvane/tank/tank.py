#!/usr/bin/env python3
"""Writes tank.dat: water at rest in a 2D tank, the unit square.

11 x 11 nodes at spacing 0.1, each square cut into two triangles (200
elements). The bottom and the two sides are walls with zero velocity; the top
is open, its pressure 0 between the walls. Gravity points down and the pressure origin lies on the surface, so
the total pressure is the hydrostatic 9810 (1 - y). Usage:
    python3 tank.py > tank.dat
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from fluvanemesh import Grid, data_file, fluid_set  # noqa: E402

N, H = 10, 0.1


def main():
    grid = Grid(N, N)
    elements, _ = grid.triangles()
    walls = sorted({grid.node(i, 0) for i in range(N + 1)} | {grid.node(0, j) for j in range(N + 1)}
                   | {grid.node(N, j) for j in range(N + 1)})
    properties = ['Function Density "1000" [Kg/m3];', 'Function Viscosity "0.001" [Kg/m.s];']
    print(data_file('Number_of_Steps 3 Time_Increment "0.1" [s] OutPut_Step 2 Max_Iterations 3',
                    "Gravity 0 -9.81 0 [m/s2] Pres_Origin 0 1 0 [m]",
                    grid.nodes(lambda k: f"{k * H:.1f}"),
                    "Solve_NavierStokes Integration_Scheme Backward_Euler", [],
                    fluid_set(1, "Water", properties, elements),
                    [f"Node {n} Velc 0 0 0;" for n in walls]
                    + [f"Node {grid.node(i, N)} Pres 0;" for i in range(1, N)]))


main()
