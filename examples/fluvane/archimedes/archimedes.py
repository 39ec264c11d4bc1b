#!/usr/bin/env python3
"""Writes archimedes.dat: still water (density 1000) in the unit cube, gravity
(0, 0, -9.81), water line z = 1, around a closed box body [0.25, 0.75]^3
(volume 0.125). The cube is cut into 4 x 4 x 4 cells of six tetrahedra; the
eight cells of the box are left out and their outer faces are the body. The
cube's faces are walls; the pressure, determined up to a constant in the
closed cube, is 0 at the middle of the water line."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from fluvanemesh import Cube, data_file, element_set, fluid_set, numbered  # noqa: E402

N = 4
H = 1.0 / N
BOX = range(1, 3)  # cell indices of the box in each direction


CUBE = Cube(N)
node = CUBE.node


def in_box(i, j, k):
    return i in BOX and j in BOX and k in BOX


def tetrahedra():
    return CUBE.tetrahedra(in_box)


def body_faces():
    """Triangles of the box surface, normals out of the box (into the water)."""
    lo, hi = BOX[0], BOX[-1] + 1
    out = []
    for axis in range(3):
        for side, level in ((-1, lo), (1, hi)):
            for u in range(lo, hi):
                for v in range(lo, hi):
                    def at(du, dv):
                        p = [0, 0, 0]
                        p[axis] = level
                        p[(axis + 1) % 3] = u + du
                        p[(axis + 2) % 3] = v + dv
                        return node(*p)
                    quad = [at(0, 0), at(1, 0), at(1, 1), at(0, 1)]  # normal +axis
                    if side < 0:
                        quad.reverse()
                    out.append((quad[0], quad[1], quad[2]))
                    out.append((quad[0], quad[2], quad[3]))
    return out


def main():
    fixed = set()
    for k in range(N + 1):
        for j in range(N + 1):
            for i in range(N + 1):
                outer = i in (0, N) or j in (0, N) or k in (0, N)
                box = all(BOX[0] <= x <= BOX[-1] + 1 for x in (i, j, k))
                if outer or box:
                    fixed.add(node(i, j, k))
    properties = ['Function Density "1000" [Kg/m3];', 'Function Viscosity "0.001" [Kg/m.s];',
                  'Function AccelerationZ "-9.81" [m/s2];']
    sets = (fluid_set(1, "Water", properties, numbered(tetrahedra()), "Tetrahedra NNode 4")
            + element_set("2 Type Body Name Box InvisWall Sharp_Angle 0.5 [rad] ElmType Triangle NNode 3", [],
                          numbered(body_faces())))
    with open("archimedes.dat", "w") as f:
        f.write(data_file('Number_of_Steps 3 Time_Increment "0.1" [s] OutPut_Step 3 Max_Iterations 1 Total_Pressure',
                          "Gravity 0 0 -9.81 [m/s2] Pres_Origin 0 0 1 [m]",
                          CUBE.nodes(lambda k: f"{k * H:g}"),
                          "Solve_NavierStokes Integration_Scheme Backward_Euler", [], sets,
                          [f"Node {n} Velc 0 0 0;" for n in sorted(fixed)]
                          + [f"Node {node(N // 2, N // 2, N)} Pres 0;"], 3) + "\n")


if __name__ == "__main__":
    main()
