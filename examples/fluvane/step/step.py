#!/usr/bin/env python3
"""Writes step.dat: the turbulent backward-facing step of Driver and Seegmiller (1985).

Step height H = 1; the channel is 8 H high upstream of the step (-4 <= x <= 0,
1 <= y <= 9) and 9 H behind it (0 <= x <= 30, 0 <= y <= 9): expansion ratio
1.125. Reference velocity 1 and nu = 1 / 37,500 (Re_H = 37,500). The inlet
4 H upstream of the lip prescribes developed channel flow, the 1/7-power
profile u = (8/7) (d / 4)^(1/7) of the distance d to the nearer wall, with
k = 0.005 and eddy length 0.28; the outlet has p = 0. The grid lines are
graded geometrically from the walls, the lip and the step face so that the
first row stands about 0.04 H off each wall (y+ 30 to 100 where the flow is
attached); the default 25 + 100 columns and 20 + 60 rows give 9,676 nodes.
Every wall (the upstream floor, the step face, the floor behind the step and
the roof) is one body set with the "YplusWall" law at y+ = 50; every other
option is the default. Backward Euler, dt 0.1, 1200 steps (t = 120), results
every 100 steps. `stepcheck.py` reads the reattachment length and the wall
pressure.
Usage:
    python3 step.py [model [scale [steps [extra options]]]] > step.dat
model is a turbulence switch of the fluid definition (Solve_K_Epsilon by
default); scale multiplies the number of columns and rows (0.5 for a quick
coarse grid); extra options are appended to the fluid definition.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from fluvanemesh import data_file, element_set, fluid_set, numbered  # noqa: E402

UPSTREAM, DOWNSTREAM, HEIGHT, U_REF, NU = 4.0, 30.0, 9.0, 1.0, 1.0 / 37500.0
FIRST = 0.04  # the first spacing off walls, lip and step face


def geometric(length, cells, first):
    """cells + 1 positions from 0 to length whose spacings grow by a constant ratio from first."""
    low, high = 1.0, 2.0
    for _ in range(200):
        ratio = 0.5 * (low + high)
        total = first * (ratio ** cells - 1.0) / (ratio - 1.0) if ratio > 1.0 else first * cells
        low, high = (ratio, high) if total < length else (low, ratio)
    points, h, x = [0.0], first, 0.0
    for _ in range(cells):
        x += h
        points.append(x)
        h *= ratio
    return [p * length / points[-1] for p in points]


def two_sided(a, b, cells, first):
    """Positions from a to b graded from both ends."""
    half = geometric(0.5 * (b - a), cells // 2, first)
    return [a + p for p in half] + [b - p for p in reversed(half[:-1])]


def lines(scale):
    n = lambda k: max(2, int(round(k * scale)))  # noqa: E731
    xs = [0.0 - p for p in reversed(geometric(UPSTREAM, n(25), FIRST))] + geometric(DOWNSTREAM, n(100), FIRST)[1:]
    ys = two_sided(0.0, 1.0, 2 * (n(20) // 2), FIRST) + two_sided(1.0, HEIGHT, 2 * (n(60) // 2), FIRST)[1:]
    return xs, ys


def main():
    model = sys.argv[1] if len(sys.argv) > 1 else "Solve_K_Epsilon"
    scale = float(sys.argv[2]) if len(sys.argv) > 2 else 1.0
    steps = int(sys.argv[3]) if len(sys.argv) > 3 else 1200
    extra = " " + " ".join(sys.argv[4:]) if len(sys.argv) > 4 else ""
    xs, ys = lines(scale)
    lip_i = next(i for i, x in enumerate(xs) if x == 0.0)
    lip_j = next(j for j, y in enumerate(ys) if abs(y - 1.0) < 1e-12)
    inside = lambda i, j: i >= lip_i or j >= lip_j  # noqa: E731
    number, nodes = {}, ["Nodes CoordinateUnits [m];"]
    for j, y in enumerate(ys):
        for i, x in enumerate(xs):
            if inside(i, j):
                number[i, j] = len(number) + 1
                nodes.append(f"{number[i, j]} {x:.6f} {y:.6f} 0")
    triangles = []
    for j in range(len(ys) - 1):
        for i in range(len(xs) - 1):
            if inside(i, j):
                a, b, c, d = number[i, j], number[i + 1, j], number[i + 1, j + 1], number[i, j + 1]
                triangles += [(a, b, c), (a, c, d)]
    elements = numbered(triangles)
    top = len(ys) - 1
    # The wall chain with the fluid on its left: the upstream floor, the step
    # face downwards, the floor behind the step; then the roof backwards.
    chain = [number[i, lip_j] for i in range(lip_i + 1)] + [number[lip_i, j] for j in range(lip_j - 1, -1, -1)]
    chain += [number[i, 0] for i in range(lip_i + 1, len(xs))]
    roof = [number[i, top] for i in range(len(xs) - 1, -1, -1)]
    wall = numbered(list(zip(chain, chain[1:])) + list(zip(roof, roof[1:])), len(triangles) + 1)
    boundary = []
    for j in range(lip_j, top + 1):
        d = min(ys[j] - 1.0, HEIGHT - ys[j])
        u = U_REF * 8.0 / 7.0 * (max(d, 0.0) / 4.0) ** (1.0 / 7.0)
        boundary.append(f"Node {number[0, j]} Velc {u:.9f} 0 0 Turb 1;")
    boundary += [f"Node {number[len(xs) - 1, j]} Pres 0;" for j in range(1, top)]
    general = f'Number_of_Steps {steps} Time_Increment "0.1" [s] OutPut_Step 100 Max_Iterations 1'
    physical = f"Gravity 0 0 0 [m/s2] Pres_Origin {DOWNSTREAM} {HEIGHT} 0 [m]"
    fluid = f"Solve_NavierStokes {model} Integration_Scheme Backward_Euler{extra}"
    initial = [f'Function VelocityX "{U_REF:g}" [m/s];', 'Function EddyKineticEnergy "0.005" [m2/s2];',
               'Function EddyLength "0.28" [m];']
    properties = ['Function Density "1" [Kg/m3];', f'Function Viscosity "{NU:.10g}" [Kg/m.s];']
    sets = fluid_set(1, "Air", properties, elements) + element_set(
        "2 Type Body Name Walls YplusWall Yplus 50 ElmType Linear NNode 2", [], wall)
    print(data_file(general, physical, nodes, fluid, initial, sets, boundary))

main()
