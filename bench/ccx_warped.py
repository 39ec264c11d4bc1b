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
  arc   a strip bent in a quarter circle, its width along the circle's
        axis: radius 10, width 1, thickness 0.1, E = 1e7, nu = 0.25, clamped
        at one end, a unit shear load at the other along its width, which
        bends the strip in its own plane and twists it; N x 12N elements.
        Curved beam theory, P R^3 (pi / (4 EI) + (3 pi / 4 - 2) / (GJ)) with
        I = t b^3 / 12 and the thin rectangle's J = b t^3 (1 - 0.630 t / b) / 3
        (Timoshenko and Goodier 1970), 0.2945, less what the clamp's
        restrained warping takes where the torque is largest (P R at the
        root): the twist rises from zero over lambda = sqrt(E Gamma / (G J)),
        Gamma = b^3 t^3 / 144 (Vlasov 1961), so P R^2 lambda / (G J) comes
        off: 0.2757 (a C3D20R solid of 192 x 16 x 2 bricks in ccx: 0.2766).
        KIND C3D20R writes that solid for ccx on 12N x N x 2 bricks.
  sphere  the pinched hemisphere with an 18 degree hole (MacNeal and Harder
        1985): R = 10, t = 0.04, E = 6.825e7, nu = 0.3, the whole
        hemisphere of 4N x N elements (N a quarter), radial loads of 2 at
        the equator, outward along x and inward along y, held against
        rigid motion by translations only that the loads' symmetry leaves
        free of reactions; reference 0.094. (The quarter with its symmetry
        planes needs rotations held, which ccx's expanded shells take as
        rigid knots.)
  cylinder  the pinched cylinder with rigid diaphragms (Flugge 1962;
        MacNeal and Harder 1985), the whole model: R = 300, L = 600,
        t = 3, E = 3e6, nu = 0.3, both ends holding the two transverse
        displacements and the rotation about the axis, two opposite unit
        radial loads at mid-length; N cells around and N / 2 along (N / 4
        an octant's side); the radial displacement under a load over the
        series value 1.8248e-5. The loads' symmetry about mid-length keeps
        the loaded points from moving along the axis: held there without
        reaction.

KIND: strakon's Q4, Q8, Q9, T6 (two per cell) or ccx's S4, S8R, S6 (and
C3D20R for the arc).
"""
import math
import sys

from ccx_models import (CCX_SHELLS, STATIC, held_flags, shell_grid, shell_shape, write_ccx_elements, write_ccx_nodes,
                        write_ccx_shell_held, write_ccx_shell_section, write_strakon_held, write_strakon_mesh)


def model(name, kind, n):
    # The strip: 6n cells along the length (i), n across (j). The
    # hemisphere: 4n cells along the longitude (i, 0 on y = 0), n along the
    # latitude. Points of the cells' coordinates (a, b) by the map of each.
    if name == "cylinder":
        return cylinder(kind, n)
    twisted = name.startswith("twist")
    strip = twisted or name == "arc"
    rows, cols, point = {"twist-w": (6 * n, n, twist_point), "twist-t": (6 * n, n, twist_point),
                         "arc": (12 * n, n, arc_point), "sphere": (4 * n, n, sphere_point)}[name]
    grid = lambda a, b: point(a / rows, b / cols)
    s, number, points, elements = shell_grid(kind, rows, cols, grid, not strip)
    fixed, loads = {}, {}
    if strip:
        ends = [k for (i, j), k in number.items() if i == s * rows]
        for (i, j), k in number.items():
            if i == 0:
                fixed[k] = {1, 2, 3, 4, 5, 6}
        # The tip load spread as a consistent edge load: corner weights
        # 1/6, mid-side 4/6 of an element side (1/2, 1/2 on linear sides).
        direction = 2 if name == "twist-t" else 3
        weights = {}
        for J in range(cols):
            side = [number[(s * rows, s * J + d)] for d in range(s + 1)]
            share = [1 / 6, 4 / 6, 1 / 6] if s == 2 else [0.5, 0.5]
            for k, w in zip(side, share):
                weights[k] = weights.get(k, 0.0) + w / cols
        loads = {k: (direction, w) for k, w in weights.items()}
        centre = number[(s * rows, s * cols // 2)]
        reference = {"twist-w": 5.426e-3, "twist-t": 1.747e-3, "arc": arc_reference()}[name]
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


CYLINDER = {"R": 300.0, "L": 600.0, "t": 3.0, "E": 3e6, "nu": 0.3}


def cylinder(kind, n):
    # n cells around (i, 0 at x = R, y = 0), n / 2 along the axis (j).
    rows, cols = n, n // 2
    R, L = CYLINDER["R"], CYLINDER["L"]
    point = lambda a, b: (R * math.cos(2 * math.pi * a / rows), R * math.sin(2 * math.pi * a / rows), L * b / cols)
    s, number, points, elements = shell_grid(kind, rows, cols, point, True)
    fixed = {k: {1, 2, 6} for (i, j), k in number.items() if j in (0, s * cols)}
    a, c = number[(0, s * cols // 2)], number[(s * rows // 2, s * cols // 2)]
    fixed.update({a: {3}, c: {3}})
    loads = {a: (1, -1.0), c: (1, 1.0)}
    return points, elements, fixed, loads, a, 1, 1.8248e-5, [a]


def twist_point(u, v):
    x, s = 12.0 * u, 1.1 * (v - 0.5)
    phi = 0.5 * math.pi * u
    return (x, s * math.cos(phi), s * math.sin(phi))


ARC = {"R": 10.0, "b": 1.0, "t": 0.1, "E": 1e7, "nu": 0.25}


def arc_point(u, v):
    phi = 0.5 * math.pi * u
    return (ARC["R"] * math.cos(phi), ARC["R"] * math.sin(phi), ARC["b"] * (v - 0.5))


def arc_reference():
    R, b, t, E, nu = ARC["R"], ARC["b"], ARC["t"], ARC["E"], ARC["nu"]
    EI, GJ = E * t * b ** 3 / 12, E / (2 * (1 + nu)) * b * t ** 3 * (1 - 0.630 * t / b) / 3
    warping = math.sqrt(E * b ** 3 * t ** 3 / 144 / GJ)
    return R ** 3 * (math.pi / 4 / EI + (3 * math.pi / 4 - 2) / GJ) - R ** 2 * warping / GJ


def write_arc_solid(path, n):
    """The arc as a solid of 12n x n x 2 twenty-node bricks (ccx C3D20R) along
    the arc, the width and the thickness: the root face's points held, the
    unit load along the width spread over the tip face as a uniform
    traction (an 8-node face's corners -1/12, mid-sides 1/3 of its area).
    Returns the node at the tip face's centre."""
    R, b, t = ARC["R"], ARC["b"], ARC["t"]
    cells = (12 * n, n, 2)
    number, points = {}, []
    for i in range(2 * cells[0] + 1):
        for j in range(2 * cells[1] + 1):
            for k in range(2 * cells[2] + 1):
                if i % 2 + j % 2 + k % 2 > 1:
                    continue
                phi, r = 0.5 * math.pi * i / (2 * cells[0]), R + t * (k / (2 * cells[2]) - 0.5)
                points.append((len(points) + 1, r * math.cos(phi), r * math.sin(phi), b * (j / (2 * cells[1]) - 0.5)))
                number[(i, j, k)] = len(points)
    corners, sides = [(0, 0), (2, 0), (2, 2), (0, 2)], [(1, 0), (2, 1), (1, 2), (0, 1)]
    bricks = []
    for I in range(cells[0]):
        for J in range(cells[1]):
            for K in range(cells[2]):
                at = lambda di, dj, dk: number[(2 * I + di, 2 * J + dj, 2 * K + dk)]
                # Faces k and k + 2 (inner and outer), corners turning from
                # the arc's direction to the width's: a positive volume.
                nodes = ([at(a, c, 0) for a, c in corners] + [at(a, c, 2) for a, c in corners] +
                         [at(a, c, 0) for a, c in sides] + [at(a, c, 2) for a, c in sides] +
                         [at(a, c, 1) for a, c in corners])
                bricks.append(tuple([len(bricks) + 1] + nodes))
    tip, area = 2 * cells[0], b * t / (cells[1] * cells[2])
    loads = {}
    for J in range(cells[1]):
        for K in range(cells[2]):
            for (dj, dk), w in [(c, -1 / 12) for c in corners] + [(c, 1 / 3) for c in sides]:
                k = number[(tip, 2 * J + dj, 2 * K + dk)]
                loads[k] = loads.get(k, 0.0) + w * area / (b * t)
    with open(path + ".inp", "w") as out:
        write_ccx_nodes(out, points)
        write_ccx_elements(out, "C3D20R", bricks)
        out.write("*BOUNDARY\n" + "".join(f"{k},1,3\n" for (i, j, l), k in sorted(number.items()) if i == 0))
        out.write(f"*MATERIAL,NAME=M\n*ELASTIC\n{ARC['E']},{ARC['nu']}\n*SOLID SECTION,ELSET=EALL,MATERIAL=M\n"
                  f"*NSET,NSET=PICK\n{number[(tip, cells[1], cells[2])]}\n*STEP\n*STATIC\n*CLOAD\n" +
                  "".join(f"{k},3,{w!r}\n" for k, w in sorted(loads.items())) + "*NODE PRINT,NSET=PICK\nU\n*END STEP\n")
    return number[(tip, cells[1], cells[2])]


def sphere_point(u, v):
    lam, beta = 2.0 * math.pi * u, math.radians(72.0) * v
    return (10.0 * math.cos(beta) * math.cos(lam), 10.0 * math.cos(beta) * math.sin(lam), 10.0 * math.sin(beta))


def main():
    name, kind, n, path = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
    if kind == "C3D20R":
        print(write_arc_solid(path, n), 3, arc_reference())
        return
    points, elements, fixed, loads, centre, direction, reference, _ = model(name, kind, n)
    E, nu, t = {"arc": (ARC["E"], ARC["nu"], ARC["t"]), "sphere": (6.825e7, 0.3, 0.04),
                "cylinder": (CYLINDER["E"], CYLINDER["nu"], CYLINDER["t"])}.get(name, (29e6, 0.22, 0.32))
    held = {k: held_flags(f) for k, f in fixed.items()}
    if kind in CCX_SHELLS:
        with open(path + ".inp", "w") as out:
            write_ccx_nodes(out, points)
            write_ccx_elements(out, kind, elements)
            write_ccx_shell_section(out, E, nu, t)
            write_ccx_shell_held(out, held)
            out.write(f"*NSET,NSET=PICK\n{centre}\n*STEP\n*STATIC\n*CLOAD\n" +
                      "".join(f"{k},{d},{w!r}\n" for k, (d, w) in sorted(loads.items())) +
                      "*NODE PRINT,NSET=PICK\nU\n*END STEP\n")
    else:
        with open(path + ".dat", "w") as out:
            write_strakon_mesh(out, STATIC, "", shell_shape(kind), points, elements)
            out.write(f"materials\n1 E={E} nu={nu} t={t}\nend\n")
            write_strakon_held(out, held)
            out.write("nodal_point_loads\n")
            for k, (d, w) in sorted(loads.items()):
                values = [0.0] * 6
                values[d - 1] = w
                out.write(f"{k} " + " ".join(repr(v) for v in values) + "\n")
            out.write("end\n")
    print(centre, direction, reference)


if __name__ == "__main__":
    main()
