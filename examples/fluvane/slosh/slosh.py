#!/usr/bin/env python3
"""Writes slosh.dat: the first sloshing mode of water in a closed tank under
a transpiration free surface.

The tank is x in [0, 1], y in [-0.5, 0] (still water line y = 0, the
pressure origin), walls that let the water slide, water of viscosity 1e-3
Pa s. Linear theory (Lamb, Hydrodynamics, art. 257): the standing wave
eta = A sin(omega t) cos(k x), k = pi / L, omega^2 = g k tanh(k h), period
T = 2 pi / omega = 1.1818 s. The run starts from its velocity at t = 0,
u = -B k cosh(k (y + h)) sin(k x), v = B k sinh(k (y + h)) cos(k x) with
B = A omega / (k sinh(k h)), A = 0.01 m, and takes 40 Backward Euler steps a
period: eta at the wall x = 0 peaks at +A, -A, +A, ... at t = T/4, 3T/4, ...,
damped by the scheme's own factor 1 / sqrt(1 + (omega dt)^2) a step (with
Crank_Nicolson undamped), and the mean level stays 0 (the tank is closed).
Usage:
    python3 slosh.py [cells along x] [periods] > slosh.dat
(16 cells and 2 periods by default; the cells along y are half as many).
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from fluvanemesh import Grid, data_file, element_set, fluid_set, numbered  # noqa: E402

LENGTH, DEPTH, AMPLITUDE, GRAVITY = 1.0, 0.5, 0.01, 9.81


def main():
    nx = int(sys.argv[1]) if len(sys.argv) > 1 else 16
    periods = float(sys.argv[2]) if len(sys.argv) > 2 else 2.0
    ny = nx // 2
    k = math.pi / LENGTH
    omega = math.sqrt(GRAVITY * k * math.tanh(k * DEPTH))
    dt = 2 * math.pi / omega / 40
    b = AMPLITUDE * omega / (k * math.sinh(k * DEPTH))
    grid = Grid(nx, ny)
    triangles, first = grid.triangles()
    top = numbered([(grid.node(i, ny), grid.node(i + 1, ny)) for i in range(nx)], first)
    walls = []
    for j in range(ny + 1):
        for i in (0, nx):
            walls.append(f"Node {grid.node(i, j)} Velc 0 0 0" + (";" if j == 0 else " Fix 1 0 0;"))
    walls += [f"Node {grid.node(i, 0)} Velc 0 0 0 Fix 0 1 0;" for i in range(1, nx)]
    sets = (fluid_set(1, "Water", ['Function Density "1000" [Kg/m3];', 'Function Viscosity "0.001" [Kg/m.s];'],
                      triangles)
            + element_set("2 Type FreeS Name Top Integration_Scheme Backward_Euler Charact_Length 1 [m] "
                          "ElmType Linear NNode 2", [], top))
    initial = [f'Function VelocityX "{-b * k:.12g}*cosh({k:.12g}*(y+{DEPTH}))*sin({k:.12g}*x)" [m/s];',
               f'Function VelocityY "{b * k:.12g}*sinh({k:.12g}*(y+{DEPTH}))*cos({k:.12g}*x)" [m/s];']
    print(data_file(f'Number_of_Steps {round(40 * periods)} Time_Increment "{dt:.12g}" [s] OutPut_Step 1 '
                    'Max_Iterations 3',
                    f"Gravity 0 -{GRAVITY} 0 [m/s2] Pres_Origin 0 0 0 [m]",
                    grid.nodes(lambda i: f"{LENGTH * i / nx:.9g}", lambda j: f"{DEPTH * (j / ny - 1):.9g}"),
                    "Solve_NavierStokes Solve_Transpiration Integration_Scheme Backward_Euler", initial, sets, walls))


main()
