#!/usr/bin/env python3
"""Writes hydrostatic.dat: a closed box of fluid at rest under gravity.

The unit square, 11 x 11 nodes at spacing 0.1, each square cut into two
triangles; every boundary node has zero velocity. Gravity (0, -9.81, 0) acts
as the volume force AccelerationY ("AccY_Field") -9.81, the pressure is the total pressure
referred to the origin (0, 1, 0) on the top. The start-up pressure is then
the hydrostatic field 9.81 (1 - y) per unit density, the fluid stays at rest
and the total pressure is density x 9.81 (1 - y). Usage:
    python3 hydrostatic.py [density] > hydrostatic.dat
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from fluvanemesh import Grid, data_file, fluid_set  # noqa: E402

N = 10


def main():
    density = sys.argv[1] if len(sys.argv) > 1 else "1"
    grid = Grid(N, N)
    elements, _ = grid.triangles()
    boundary = [f"Node {grid.node(i, j)} Velc 0 0 0;" for j in range(N + 1) for i in range(N + 1)
                if i in (0, N) or j in (0, N)]
    properties = [f'Function Density "{density}" [Kg/m3];',
                  'Function Viscosity "0.001" [Kg/m.s];',
                  'Function AccelerationY "-9.81" [m/s2];']
    print(data_file('Number_of_Steps 5 Time_Increment "0.1" [s] OutPut_Step 5 Max_Iterations 1 Total_Pressure',
                    "Gravity 0 -9.81 0 [m/s2] Pres_Origin 0 1 0 [m]",
                    grid.nodes(lambda k: f"{k / N:.1f}"),
                    "Solve_NavierStokes Integration_Scheme Backward_Euler", [],
                    fluid_set(1, "Box", properties, elements), boundary))


main()
