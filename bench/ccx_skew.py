#!/usr/bin/env python3
"""Writes Morley's skew plate for strakon (<path>.dat) or CalculiX
(<path>.inp), or with --measure reads the run's results and prints the
centre deflection and the two principal moments over the thin-plate values.

Usage: ccx_skew.py [--measure] KIND N RATIO PATH

The rhombic plate of Morley (1963): sides L = 1, acute angles of 30
degrees (its sides skewed by 60 degrees from a square's), E = 1e6,
nu = 0.3, thickness L / RATIO, a uniform unit pressure, soft simple
supports on all four sides (the deflection held, the rotations free).
N x N cells, each a parallelogram of the plate's own skew; with GRADE = k
the cell lines are drawn towards the corners (see graded). Morley's
thin-plate solution at the centre: deflection 4.08e-4 q L^4 / D, principal
moments 1.910e-2 and 1.080e-2 q L^2. The moments of strakon are those of
the element points nearest to the centre; ccx gives the deflection only.

KIND: strakon's Q4, Q8, Q9, T6 (two per cell), T3 (DKT, two per cell) or
ccx's S4, S8R, S6.
"""
import math
import os
import sys

from ccx_models import (CCX_SHELLS, STATIC, shell_grid, shell_shape, write_ccx_elements, write_ccx_nodes,
                        write_ccx_shell_section, write_strakon_held, write_strakon_mesh)

E, NU, SKEW = 1.0e6, 0.3, math.radians(60.0)
# The side along eta: (sin 60, cos 60) = (cos 30, sin 30).
SIDE = (math.sin(SKEW), math.cos(SKEW))
DEFLECTION, MOMENT_MAX, MOMENT_MIN = 4.08e-4, 1.910e-2, 1.080e-2


def graded(a, n):
    """The line of cell coordinate a of n drawn towards both ends by
    GRADE = k in [0, 1): u - k sin(2 pi u) / (2 pi) at u = a / n, cells
    (1 - k) times the uniform size at the corners, (1 + k) times at the
    centre; a mid-side line (a half) midway between its cell's lines."""
    if a != int(a):
        return (graded(a - 0.5, n) + graded(a + 0.5, n)) / 2
    k, u = float(os.environ.get("GRADE", "0")), a / n
    return u - k * math.sin(2 * math.pi * u) / (2 * math.pi)


def model(kind, n):
    point = lambda a, b: (graded(a, n) + graded(b, n) * SIDE[0], graded(b, n) * SIDE[1], 0.0)
    s, number, points, elements = shell_grid("Q4" if kind == "T3" else kind, n, n, point)
    if kind == "T3":
        # Each cell cut along its diagonal from corner 1 to corner 3.
        elements = [t for e in elements for t in ((2 * e[0] - 1, e[1], e[2], e[3]), (2 * e[0], e[1], e[3], e[4]))]
    m = s * n
    edges = sorted(k for (i, j), k in number.items() if i in (0, m) or j in (0, m))
    centre = number[(m // 2, m // 2)]
    acute = (number[(0, 0)], number[(m, m)])
    around = [e[0] for e in elements if centre in e[1:]]
    return points, elements, edges, centre, acute, around


def write_strakon(path, kind, points, elements, edges, t):
    # The membrane does not couple with the bending of a flat plate: the
    # sides' translations are all held.
    with open(path + ".dat", "w") as out:
        shape = "Triangle Nnode = 3" if kind == "T3" else shell_shape(kind)
        write_strakon_mesh(out, STATIC, "", shape, points, elements)
        out.write(f"materials\n1 E={E} nu={NU} t={t!r}\nend\n")
        write_strakon_held(out, {k: "111000" for k in edges})
        out.write("static_load\nglobal_pressure_loads\n" + "".join("%d 0 0 -1\n" % e[0] for e in elements) +
                  "end\nend\n")


def ccx_results(path, centre):
    """The centre deflection from ccx's printed displacements."""
    w = None
    for line in open(path + ".dat"):
        words = line.split()
        if len(words) == 4 and words[0] == str(centre):
            w = abs(float(words[3]))
    return w, None, None


def write_ccx(path, kind, points, elements, edges, t, centre, acute):
    # ccx holds a shell node's translation on the whole fibre: the sides'
    # deflection alone; the plane held at the centre and the acute corners,
    # whose slopes the plate's symmetry and its sides make zero.
    with open(path + ".inp", "w") as out:
        write_ccx_nodes(out, points)
        write_ccx_elements(out, kind, elements)
        write_ccx_shell_section(out, E, NU, t)
        out.write("*BOUNDARY\n" + "".join(f"{k},3,3\n" for k in edges) +
                  "".join(f"{k},1,2\n" for k in (centre,) + acute))
        out.write(f"*NSET,NSET=CENTRE\n{centre}\n*STEP\n*STATIC\n*DLOAD\nEALL,P,1.0\n"
                  "*NODE PRINT,NSET=CENTRE\nU\n*END STEP\n")


def principal(mx, my, mxy):
    """The principal moments' magnitudes, largest first."""
    m, r = (mx + my) / 2, math.hypot((mx - my) / 2, mxy)
    return sorted((abs(m + r), abs(m - r)), reverse=True)


def point_positions(kind, corners):
    """The strength points of an element (strakon's order) from its corners:
    the mid-sides of a triangle, the Gauss points of a quadrilateral."""
    if kind in ("T3", "T6"):
        return [tuple((corners[a][c] + corners[b][c]) / 2 for c in (0, 1)) for a, b in ((0, 1), (1, 2), (2, 0))]
    g = 1 / math.sqrt(3) if kind == "Q4" else math.sqrt(0.6)
    order = [(-1, -1), (1, -1), (1, 1), (-1, 1), (0, -1), (1, 0), (0, 1), (-1, 0), (0, 0)][:4 if kind == "Q4" else 9]
    bilinear = lambda r, s: [(1 - r) * (1 - s) / 4, (1 + r) * (1 - s) / 4, (1 + r) * (1 + s) / 4, (1 - r) * (1 + s) / 4]
    return [tuple(sum(N * p[c] for N, p in zip(bilinear(g * r, g * s), corners)) for c in (0, 1)) for r, s in order]


def strakon_results(path, kind, points, elements, centre, around):
    """The centre deflection and the principal moments at the point of each
    element meeting at the centre nearest to it (a set symmetric about the
    centre, so that their mean is the centre's value to second order)."""
    xy = {p[0]: p[1:3] for p in points}
    nearest = {}
    for e in elements:
        if e[0] in around:
            corners = [xy[k] for k in e[1:4 if kind in ("T3", "T6") else 5]]
            at = point_positions(kind, corners)
            nearest[e[0]] = min(range(len(at)), key=lambda g: math.dist(at[g], xy[centre]))
    block, element, w, moments = None, None, None, []
    for line in open(path + ".moravel.res", errors="replace"):
        if line.startswith("Result "):
            block = line.split('"')[1].split()[0]
            continue
        words = line.split()
        if not words or words[0][0] not in "-0123456789.":
            continue
        if block == "Displacements" and int(words[0]) == centre:
            w = float(words[3])
        elif block == "Momentus":
            if len(words) == 4:
                element, g = int(words[0]), 0
            if nearest.get(element) == g:
                moments.append(principal(*map(float, words[-3:])))
            g += 1
    mean = [sum(m[i] for m in moments) / len(moments) for i in (0, 1)]
    return abs(w), mean[0], mean[1]


def main():
    kind, n, ratio, path = sys.argv[-4], int(sys.argv[-3]), float(sys.argv[-2]), sys.argv[-1]
    t = 1.0 / ratio
    points, elements, edges, centre, acute, around = model(kind, n)
    D = E * t ** 3 / (12 * (1 - NU * NU))
    reference = (DEFLECTION / D, MOMENT_MAX, MOMENT_MIN)
    if sys.argv[1] == "--measure":
        values = (ccx_results(path, centre) if kind in CCX_SHELLS else
                  strakon_results(path, kind, points, elements, centre, set(around)))
        print(" ".join("%.4f" % (v / r) if v is not None else "-" for v, r in zip(values, reference)))
    elif kind in CCX_SHELLS:
        write_ccx(path, kind, points, elements, edges, t, centre, acute)
    else:
        write_strakon(path, kind, points, elements, edges, t)


if __name__ == "__main__":
    main()
