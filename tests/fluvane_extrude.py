#!/usr/bin/env python3
"""Extrudes a two-dimensional fluvane data file of triangles into three dimensions.

Reads the 2D data file on standard input and writes to standard output the
same model extruded by DEPTH along z into LAYERS layers of prisms, each cut
into three tetrahedra; the body segments become two triangles per layer. The
nodes are numbered plane by plane: node n of the 2D file is node n + k N on
the plane z = k DEPTH / LAYERS, N being the 2D file's node count. Every
boundary line is repeated on each plane, and the faces z = 0 and z = DEPTH are
planes of velocity symmetry ("ZPlane_VSym"), so that the 3D flow is the 2D
one. Usage:
    python3 fluvane_extrude.py LAYERS DEPTH < model2d.dat > model3d.dat
"""
import sys


def six_volume(a, b, c, d):
    u = [b[k] - a[k] for k in range(3)]
    v = [c[k] - a[k] for k in range(3)]
    w = [d[k] - a[k] for k in range(3)]
    return (u[0] * (v[1] * w[2] - v[2] * w[1]) - u[1] * (v[0] * w[2] - v[2] * w[0])
            + u[2] * (v[0] * w[1] - v[1] * w[0]))


def prism(triangle, top):
    """The prism over the triangle cut into three tetrahedra; each side's
    diagonal runs from the higher-numbered bottom node to the lower's top
    node, so that neighbouring prisms share their triangles."""
    a, b, c = sorted(triangle)
    return [(a, b, c, a + top), (b, c, a + top, b + top), (c, a + top, b + top, c + top)]


def side(segment, top):
    """The two triangles over a segment a -> b with the fluid on its left,
    turned as the segment and cut along the prisms' diagonal."""
    a, b = segment
    return [(a, a + top, b), (a + top, b + top, b)] if a < b else [(a, a + top, b + top), (a, b + top, b)]


# The element type of a 2D set, that of its extrusion and the extrusion of
# one element onto the next plane.
EXTRUDED = {"ElmType Triangle NNode 3": ("ElmType Tetrahedra NNode 4", prism),
            "ElmType Linear NNode 2": ("ElmType Triangle NNode 3", side)}


def extrude(lines, layers, depth):
    start = lines.index("Nodes CoordinateUnits [m];")
    end = next(i for i in range(start + 1, len(lines)) if not lines[i][:1].isdigit())
    plane = {int(w[0]): (float(w[1]), float(w[2])) for w in (line.split() for line in lines[start + 1:end])}
    count = max(plane)
    points = {n + k * count: (x, y, depth * k / layers) for k in range(layers + 1) for n, (x, y) in plane.items()}
    out = ["FLUVANE_3D;" if line == "FLUVANE_2D;" else line for line in lines[:start + 1]]
    out += [f"{n} {x:.9g} {y:.9g} {z:.9g}" for n, (x, y, z) in sorted(points.items())]
    kind, number, i = None, 0, end
    while i < len(lines):
        line = lines[i]
        i += 1
        if line.startswith("Set "):
            kind = next(k for k in EXTRUDED if k in line)
            line = line.replace(kind, EXTRUDED[kind][0])
        elif line == "Elements":
            out.append(line)
            while lines[i] != "End Elements":
                nodes = [int(w) for w in lines[i].split()[1:]]
                i += 1
                for k in range(layers):
                    shifted = [n + k * count for n in nodes]
                    for p in EXTRUDED[kind][1](shifted, count):
                        p = list(p)
                        if len(p) == 4 and six_volume(*(points[n] for n in p)) < 0:
                            p[1], p[2] = p[2], p[1]
                        number += 1
                        out.append(f"{number} {' '.join(map(str, p))}")
            continue
        elif line.startswith("Node ") and line.endswith(";"):
            n, rest = line[5:].split(" ", 1)
            out += [f"Node {int(n) + k * count} {rest}" for k in range(layers + 1)]
            continue
        elif line.startswith("BoundaryUnits"):
            out += [line, f"ZPlane_VSym 0 {depth:g} [m];"]
            continue
        out.append(line)
    return out


def main():
    layers, depth = int(sys.argv[1]), float(sys.argv[2])
    print("\n".join(extrude(sys.stdin.read().splitlines(), layers, depth)))


main()
