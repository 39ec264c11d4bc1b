#!/usr/bin/env python3
"""Writes waveridge.dat: the wave train of a stream over a submerged ridge
under a transpiration free surface.

The channel is x in [-2, 6], y from its bottom to the still water line
y = 0 (the pressure origin), 0.5 m deep, in 150 x 8 cells of triangles
whose vertical lines follow the bottom. The bottom is a slip wall ("Ridge",
"InvisWall") carrying a ridge y = -0.5 + 0.05 exp(-(x / 0.3)^2); the top a
transpiration surface "Top" with a damping zone over its last 2 m. Uniform
inflow U = 1 m/s at x = -2 (the deep-water wavelength of the train
2 pi U^2 / g = 0.64 m), pressure 0 at the outlet; water of nu = 1e-4 m2/s,
Backward_Euler, dt 0.06 s, 240 steps. Usage:
    python3 waveridge.py [steps] > waveridge.dat
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from fluvanemesh import Grid, data_file, element_set, fluid_set, numbered  # noqa: E402

SPEED, DEPTH, X0, X1, CELLS_X, CELLS_Y = 1.0, 0.5, -2.0, 6.0, 150, 8
HEIGHT, WIDTH, DAMPING = 0.05, 0.3, 2.0


def bottom(x):
    return -DEPTH + HEIGHT * math.exp(-(x / WIDTH) ** 2)


def main():
    steps = int(sys.argv[1]) if len(sys.argv) > 1 else 240
    grid = Grid(CELLS_X, CELLS_Y)
    nodes = ["Nodes CoordinateUnits [m];"]
    for j in range(CELLS_Y + 1):
        for i in range(CELLS_X + 1):
            x = X0 + (X1 - X0) * i / CELLS_X
            nodes.append(f"{grid.node(i, j)} {x:.9g} {bottom(x) * (1 - j / CELLS_Y):.9g} 0")
    triangles, first = grid.triangles()
    # Bottom and surface segments turned so that the water lies on their right.
    ridge = numbered([(grid.node(i + 1, 0), grid.node(i, 0)) for i in range(CELLS_X)], first)
    top = numbered([(grid.node(i + 1, CELLS_Y), grid.node(i, CELLS_Y)) for i in range(CELLS_X)], first + CELLS_X)
    properties = ['Function Density "1000" [Kg/m3];', 'Function Viscosity "0.1" [Kg/m.s];']
    sets = (fluid_set(1, "Water", properties, triangles)
            + element_set("2 Type Body Name Ridge InvisWall Sharp_Angle 0.5 [rad] ElmType Linear NNode 2", [], ridge)
            + element_set(f"3 Type FreeS Name Top Integration_Scheme Backward_Euler Charact_Length 1 [m] "
                          f"Damping_Length {DAMPING:g} Damping_Factor 1 ElmType Linear NNode 2", [], top))
    boundary = [f"Node {grid.node(0, j)} Velc {SPEED:g} 0 0;" for j in range(CELLS_Y + 1)]
    boundary += [f"Node {grid.node(CELLS_X, j)} Pres 0;" for j in range(1, CELLS_Y + 1)]
    print(data_file(f'Number_of_Steps {steps} Time_Increment "0.06" [s] OutPut_Step 20 Max_Iterations 3',
                    "Gravity 0 -9.81 0 [m/s2] Pres_Origin 0 0 0 [m]", nodes,
                    "Solve_NavierStokes Solve_Transpiration Integration_Scheme Backward_Euler",
                    [f'Function VelocityX "{SPEED:g}" [m/s];'], sets, boundary))


main()
