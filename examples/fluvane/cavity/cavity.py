#!/usr/bin/env python3
"""Writes cavity.dat: the lid-driven cavity at Reynolds number 100.

The unit square, 41 x 41 nodes at spacing 0.025, each square cut into two
triangles. The lid nodes 0 < x < 1 move with u = 1; every other boundary
node, the lid corners included, is at rest; the pressure, determined up to a
constant in the closed cavity, is 0 at the middle of the bottom. Density 1,
viscosity 0.01, Backward_Euler with dt 0.1 for 300 steps (30 s, a steady
flow). Usage:
    python3 cavity.py [nodes per side] > cavity.dat
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from fluvanemesh import Grid, data_file, fluid_set  # noqa: E402


def main():
    n = int(sys.argv[1]) - 1 if len(sys.argv) > 1 else 40
    grid = Grid(n, n)
    elements, _ = grid.triangles()
    boundary = []
    for j in range(n + 1):
        for i in range(n + 1):
            if 0 < i < n and j == n:
                boundary.append(f"Node {grid.node(i, j)} Velc 1 0 0;")
            elif i in (0, n) or j in (0, n):
                boundary.append(f"Node {grid.node(i, j)} Velc 0 0 0;")
            if (i, j) == (n // 2, 0):
                boundary.append(f"Node {grid.node(i, j)} Pres 0;")
    print(data_file('Number_of_Steps 300 Time_Increment "0.1" [s] OutPut_Step 300 Max_Iterations 1',
                    "Gravity 0 0 0 [m/s2] Pres_Origin 1 1 0 [m]",
                    grid.nodes(lambda k: f"{k / n:.6g}"),
                    "Solve_NavierStokes Integration_Scheme Backward_Euler", [],
                    fluid_set(1, "Cavity", ['Function Density "1" [Kg/m3];',
                                            'Function Viscosity "0.01" [Kg/m.s];'], elements),
                    boundary))


main()
