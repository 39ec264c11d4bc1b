#!/usr/bin/env python3
"""Writes decay.dat: decaying homogeneous turbulence in a closed 2D box at rest.

The unit square, 5 x 5 nodes, each square cut into two triangles. The
boundary has zero velocity; "Turb 0" leaves k and epsilon free there, so the
turbulence stays homogeneous. k0 = 1 and L = 0.09 give eps0 = 0.09 k^1.5 / L
= 1. There is no production: only the models' destruction acts, with the
default options (the reaction limits, which would hold the destruction at
most a multiple of the production, are open by default). Backward Euler,
dt 0.01, 100 steps; at
t = 1 the standard k-epsilon model gives k = (1 + 0.92)^(-1 / 0.92) = 0.49211.
Usage:
    python3 decay.py > decay.dat
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from fluvanemesh import Grid, data_file, fluid_set  # noqa: E402

N, H = 4, 0.25


def main():
    grid = Grid(N, N)
    elements, _ = grid.triangles()
    walls = sorted({grid.node(i, 0) for i in range(N + 1)} | {grid.node(i, N) for i in range(N + 1)}
                   | {grid.node(0, j) for j in range(N + 1)} | {grid.node(N, j) for j in range(N + 1)})
    boundary = []
    for n in walls:
        boundary += [f"Node {n} Velc 0 0 0;", f"Node {n} Turb 0;"]
    properties = ['Function Density "1" [Kg/m3];', 'Function Viscosity "0.001" [Kg/m.s];']
    print(data_file('Number_of_Steps 100 Time_Increment "0.01" [s] OutPut_Step 100 Max_Iterations 1',
                    "Gravity 0 0 0 [m/s2] Pres_Origin 1 1 0 [m]",
                    grid.nodes(lambda k: f"{k * H}"),
                    "Solve_NavierStokes Solve_K_Epsilon Integration_Scheme Backward_Euler",
                    ['Function EddyKineticEnergy "1" [m2/s2];', 'Function EddyLength "0.09" [m];'],
                    fluid_set(1, "Air", properties, elements), boundary))


main()
