#!/usr/bin/env python3
"""Writes channel.dat: Poiseuille flow in a 2D channel 4 x 1.

41 x 11 nodes at spacing 0.1, each square cut into two triangles; the squares
with x <= 2 form fluid set 2, those with x >= 2 fluid set 1. The velocity starts
as u = 6 y (1 - y) (mean speed 1), which the inlet keeps; the walls have no
slip, the outlet pressure 0, and the pressure starts at 0. With nu = 0.1 the developed pressure drop over
the length 4 is 12 nu U / H^2 x 4 = 4.8. Usage:
    python3 channel.py [density viscosity] > channel.dat
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from fluvanemesh import Grid, data_file, fluid_set  # noqa: E402

NX, NY, H = 40, 10, 0.1
GRID = Grid(NX, NY)
node = GRID.node


def boundary():
    lines = []
    for j in range(NY + 1):
        y = j * H
        lines.append(f"Node {node(0, j)} Velc {6 * y * (1 - y):.6g} 0 0;")
    for i in range(1, NX + 1):
        lines.append(f"Node {node(i, 0)} Velc 0 0 0;")
        lines.append(f"Node {node(i, NY)} Velc 0 0 0;")
    for j in range(1, NY):
        lines.append(f"Node {node(NX, j)} Pres 0;")
    return lines


def main():
    density, viscosity = (sys.argv[1], sys.argv[2]) if len(sys.argv) > 2 else ("1", "0.1")
    properties = [f'Function Density "{density}" [Kg/m3];', f'Function Viscosity "{viscosity}" [Kg/m.s];']
    left, e = GRID.triangles(0, NX // 2, 1)
    right, _ = GRID.triangles(NX // 2, NX, e)
    print(data_file('Number_of_Steps 60 Time_Increment "0.5" [s] OutPut_Step 60 Max_Iterations 3',
                    "Gravity 0 -9.81 0 [m/s2] Pres_Origin 4 1 0 [m]",
                    GRID.nodes(lambda k: f"{k * H:.1f}"),
                    "Solve_NavierStokes Integration_Scheme Backward_Euler",
                    ['Function VelocityX "6*y*(1-y)" [m/s];'],
                    fluid_set(2, "Inlet", properties, left) + fluid_set(1, "Outlet", properties, right),
                    boundary()))


main()
