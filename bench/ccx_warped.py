#!/usr/bin/env python3
"""Writes a warped or doubly curved shell model for strakon (<path>.dat) or
CalculiX (<path>.inp) and prints the compared node and component (1 = x,
2 = y, 3 = z) with the reference displacement.

Usage: ccx_warped.py MODEL KIND N PATH

  twist-w, twist-t  the twisted strip (MacNeal and Harder 1985): length 12,
        width 1.1, thickness 0.32, E = 29e6, nu = 0.22, twisted by 90
        degrees along its length, clamped at one end, a unit shear load at
        the other in the width direction (w) or the thickness direction (t)
        there; N x 6N elements. Beam theory: 5.426e-3 and 1.747e-3.
  sphere  the pinched hemisphere with an 18 degree hole (MacNeal and Harder
        1985): R = 10, t = 0.04, E = 6.825e7, nu = 0.3, the whole
        hemisphere of 4N x N elements (N a quarter), radial loads of 2 at
        the equator, outward along x and inward along y, held against
        rigid motion by translations only that the loads' symmetry leaves
        free of reactions; reference 0.094. (The quarter with its symmetry
        planes needs rotations held, which ccx's expanded shells take as
        rigid knots.)

KIND: strakon's Q4, Q8, Q9, T6 (two per cell) or ccx's S4, S8R, S6.
"""
import math
import sys

QUADRATIC = ("Q8", "Q9", "T6", "S8R", "S6")


def twist(n):
    """Points (i along the length, j across) and the held and loaded lines."""
    rows, cols = 6 * n, n
    pts = {}
    for i in range(rows + 1):
        for j in range(cols + 1):
            x, s = 12.0 * i / rows, 1.1 * (j / cols - 0.5)
            phi = 0.5 * math.pi * x / 12.0
            pts[(i, j)] = (x, s * math.cos(phi), s * math.sin(phi))
    return rows, cols, pts


def sphere(n):
    """4n cells along the longitude (i, 0 on y = 0), n along the latitude."""
    return 4 * n, n, None


def mesh(kind, rows, cols, grid, closed):
    """Nodes numbered on the (refined) grid and the elements over the cells;
    a closed grid's last line of i is its first."""
    quadratic = kind in QUADRATIC
    s = 2 if quadratic else 1
    number, points = {}, []
    for i in range(s * rows + 1):
        for j in range(s * cols + 1):
            if kind in ("Q8", "S8R") and i % 2 == 1 and j % 2 == 1:
                continue
            if closed and i == s * rows:    # the seam of the hemisphere
                number[(i, j)] = number[(0, j)]
                continue
            points.append(grid(i / s, j / s))
            number[(i, j)] = len(points)
    elements = []
    for I in range(rows):
        for J in range(cols):
            i, j = I * s, J * s
            c = lambda di, dj: number[(i + di, j + dj)]
            if kind in ("Q4", "S4"):
                elements.append([c(0, 0), c(1, 0), c(1, 1), c(0, 1)])
            elif kind in ("T6", "S6"):
                elements.append([c(0, 0), c(2, 0), c(2, 2), c(1, 0), c(2, 1), c(1, 1)])
                elements.append([c(0, 0), c(2, 2), c(0, 2), c(1, 1), c(1, 2), c(0, 1)])
            else:
                elements.append([c(0, 0), c(2, 0), c(2, 2), c(0, 2), c(1, 0), c(2, 1), c(1, 2), c(0, 1)] +
                                ([c(1, 1)] if kind == "Q9" else []))
    return s, number, points, elements


def model(name, kind, n):
    if name.startswith("twist"):
        rows, cols, pts = twist(n)
        # Positions between grid lines of the coarse grid by the same map.
        grid = lambda a, b: twist_point(a / rows, b / cols)
    else:
        rows, cols, pts = sphere(n)
        grid = lambda a, b: sphere_point(a / rows, b / cols)
    s, number, points, elements = mesh(kind, rows, cols, grid, not name.startswith("twist"))
    fixed, loads = {}, {}
    if name.startswith("twist"):
        ends = [k for (i, j), k in number.items() if i == s * rows]
        for (i, j), k in number.items():
            if i == 0:
                fixed[k] = {1, 2, 3, 4, 5, 6}
        # The tip load spread as a consistent edge load: corner weights
        # 1/6, mid-side 4/6 of an element side (1/2, 1/2 on linear sides).
        direction = 3 if name == "twist-w" else 2
        weights = {}
        for J in range(cols):
            side = [number[(s * rows, s * J + d)] for d in range(s + 1)]
            share = [1 / 6, 4 / 6, 1 / 6] if s == 2 else [0.5, 0.5]
            for k, w in zip(side, share):
                weights[k] = weights.get(k, 0.0) + w / cols
        loads = {k: (direction, w) for k, w in weights.items()}
        centre = number[(s * rows, s * cols // 2)]
        reference = 5.426e-3 if name == "twist-w" else 1.747e-3
        return points, elements, fixed, loads, centre, direction, reference, ends
    # Quarter points of the equator: a, b, c, d at 0, 90, 180, 270 degrees;
    # e on the hole's edge above a. By the loads' symmetry about both planes
    # a and c move alike along z and nothing crosses y = 0, so these holds
    # carry no reaction.
    q = s * rows // 4
    a, b, c, d = (number[(k * q, 0)] for k in range(4))
    e = number[(0, s * cols)]
    fixed = {a: {2, 3}, c: {2, 3}, b: {1}, e: {2}}
    loads = {a: (1, 2.0), b: (2, -2.0), c: (1, -2.0), d: (2, 2.0)}
    return points, elements, fixed, loads, a, 1, 0.094, [a]


def twist_point(u, v):
    x, s = 12.0 * u, 1.1 * (v - 0.5)
    phi = 0.5 * math.pi * u
    return (x, s * math.cos(phi), s * math.sin(phi))


def sphere_point(u, v):
    lam, beta = 2.0 * math.pi * u, math.radians(72.0) * v
    return (10.0 * math.cos(beta) * math.cos(lam), 10.0 * math.cos(beta) * math.sin(lam), 10.0 * math.sin(beta))


def main():
    name, kind, n, path = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    points, elements, fixed, loads, centre, direction, reference, _ = model(name, kind, n)
    E, nu, t = (29e6, 0.22, 0.32) if name.startswith("twist") else (6.825e7, 0.3, 0.04)
    if kind in ("S4", "S8R", "S6"):
        with open(path + ".inp", "w") as out:
            out.write("*NODE\n" + "".join(f"{k},{x:.12g},{y:.12g},{z:.12g}\n" for k, (x, y, z) in enumerate(points, 1)))
            out.write(f"*ELEMENT,TYPE={kind},ELSET=EALL\n" +
                      "".join(",".join(map(str, [e] + v)) + "\n" for e, v in enumerate(elements, 1)))
            out.write(f"*MATERIAL,NAME=M\n*ELASTIC\n{E},{nu}\n*SHELL SECTION,ELSET=EALL,MATERIAL=M\n{t}\n"
                      "*BOUNDARY\n")
            # ccx holds a degree on all of a node's expanded nodes; the
            # rotation about z is left to the translations (see
            # ccx_scordelis.sh).
            out.write("".join(f"{k},{d},{d}\n" for k, f in sorted(fixed.items()) for d in sorted(f)
                              if d != 6))
            out.write(f"*NSET,NSET=PICK\n{centre}\n*STEP\n*STATIC\n*CLOAD\n" +
                      "".join(f"{k},{d},{w!r}\n" for k, (d, w) in sorted(loads.items())) +
                      "*NODE PRINT,NSET=PICK\nU\n*END STEP\n")
    else:
        with open(path + ".dat", "w") as out:
            out.write("problem type: 3d\nanalysis_type Static\nWriteAsciiResults\nmesh\n")
            out.write("MESH dimension = 3 ElemType %s Nnode = %d\nCoordinates\n" %
                      ("Triangle" if kind == "T6" else "Quadrilateral", len(elements[0])))
            out.write("".join(f"{k} {x:.12g} {y:.12g} {z:.12g}\n" for k, (x, y, z) in enumerate(points, 1)))
            out.write("end coordinates\nElements\n" +
                      "".join(" ".join(map(str, [e] + v)) + " 1\n" for e, v in enumerate(elements, 1)))
            out.write(f"end elements\nmaterials\n1 E={E} nu={nu} t={t}\nend\nconstraints\n")
            out.write("".join(f"{k} {''.join('1' if d in f else '0' for d in range(1, 7))} 0 0 0 0 0 0\n"
                              for k, f in sorted(fixed.items())))
            out.write("end\nnodal_point_loads\n")
            for k, (d, w) in sorted(loads.items()):
                values = [0.0] * 6
                values[d - 1] = w
                out.write(f"{k} " + " ".join(repr(v) for v in values) + "\n")
            out.write("end\n")
    print(centre, direction, reference)


if __name__ == "__main__":
    main()
