#!/usr/bin/env python3
"""Writes an OpenFOAM polyMesh of one layer of prisms from the triangles of a
fluvane 2D data file, for the peer runs of openfoam_peer.sh: each triangle
becomes a prism of depth 0.01, the boundary edges become the patches "inlet"
(x = 0), "outlet" (x = the largest x), "walls" (y = 0 or the largest y) and
"body" (the rest), and the two faces of every prism the patch "frontAndBack";
and the starting fields 0/U and 0/p: at rest, the inlet profile
u = 4 um y (H - y) / H^2 at the face centres, no slip, p = 0 at the outlet.
Usage: foamprism.py data-file case-folder um
"""
import os
import sys

DEPTH = 0.01


def read(path):
    """Nodes (x, y) by number and triangles (node triples) of the data file."""
    nodes, triangles, section = {}, [], None
    for line in open(path):
        line = line.strip()
        if line.startswith("Nodes"):
            section = "nodes"
        elif line.startswith("FluidDefinition"):
            section = None
        elif line == "Elements":
            section = "elements"
        elif line == "End Elements":
            section = None
        elif section == "nodes" and line:
            n, x, y, _ = line.split()
            nodes[int(n)] = (float(x), float(y))
        elif section == "elements" and len(line.split()) == 4:
            triangles.append(tuple(int(v) for v in line.split()[1:4]))
    return nodes, triangles


def counter_clockwise(nodes, t):
    (ax, ay), (bx, by), (cx, cy) = (nodes[v] for v in t)
    return t if (bx - ax) * (cy - ay) - (by - ay) * (cx - ax) > 0 else (t[0], t[2], t[1])


def patch(nodes, a, b, xmax, ymax):
    (ax, ay), (bx, by) = nodes[a], nodes[b]
    eps = 1e-9
    if ax < eps and bx < eps:
        return "inlet"
    if ax > xmax - eps and bx > xmax - eps:
        return "outlet"
    if (ay < eps and by < eps) or (ay > ymax - eps and by > ymax - eps):
        return "walls"
    return "body"


def header(kind, name, count):
    return (f'FoamFile {{ version 2.0; format ascii; class {kind}; location "constant/polyMesh"; object {name}; }}\n'
            f"{count}\n(\n")


def write_fields(case, um, height, inlet):
    folder = os.path.join(case, "0")
    os.makedirs(folder, exist_ok=True)
    profile = " ".join(f"({4 * um * y * (height - y) / height ** 2:.9g} 0 0)" for y in inlet)
    with open(os.path.join(folder, "U"), "w") as f:
        f.write("FoamFile { version 2.0; format ascii; class volVectorField; object U; }\n"
                "dimensions [0 1 -1 0 0 0 0]; internalField uniform (0 0 0);\n"
                f"boundaryField {{ inlet {{ type fixedValue; value nonuniform List<vector> {len(inlet)} ({profile}); }}\n"
                "  outlet { type zeroGradient; } walls { type noSlip; } body { type noSlip; }\n"
                "  frontAndBack { type empty; } }\n")
    with open(os.path.join(folder, "p"), "w") as f:
        f.write("FoamFile { version 2.0; format ascii; class volScalarField; object p; }\n"
                "dimensions [0 2 -2 0 0 0 0]; internalField uniform 0;\n"
                "boundaryField { inlet { type zeroGradient; } outlet { type fixedValue; value uniform 0; }\n"
                "  walls { type zeroGradient; } body { type zeroGradient; } frontAndBack { type empty; } }\n")


def main():
    nodes, triangles = read(sys.argv[1])
    folder = os.path.join(sys.argv[2], "constant", "polyMesh")
    os.makedirs(folder, exist_ok=True)
    numbers = sorted(nodes)
    index = {n: k for k, n in enumerate(numbers)}
    count = len(numbers)
    triangles = [tuple(index[v] for v in counter_clockwise(nodes, t)) for t in triangles]
    xy = {index[n]: nodes[n] for n in numbers}
    xmax = max(x for x, _ in xy.values())
    ymax = max(y for _, y in xy.values())
    edges = {}
    for cell, (a, b, c) in enumerate(triangles):
        for p, q in ((a, b), (b, c), (c, a)):
            edges.setdefault((min(p, q), max(p, q)), []).append((cell, p, q))
    internal, boundary = [], {"inlet": [], "outlet": [], "walls": [], "body": []}
    for users in edges.values():
        if len(users) == 2:
            (c1, p, q), (c2, _, _) = sorted(users)
            internal.append((c1, c2, (p, q, q + count, p + count)))
        else:
            c, p, q = users[0]
            boundary[patch(xy, p, q, xmax, ymax)].append((c, (p, q, q + count, p + count)))
    internal.sort()
    sides = []
    for cell, (a, b, c) in enumerate(triangles):
        sides += [(cell, (a, c, b)), (cell, (a + count, b + count, c + count))]
    faces = [f for _, _, f in internal]
    owners = [o for o, _, _ in internal]
    patches = []
    for name, kind, group in [(n, "patch" if n in ("inlet", "outlet") else "wall", boundary[n]) for n in boundary] + [
            ("frontAndBack", "empty", sides)]:
        patches.append((name, kind, len(group), len(faces)))
        faces += [f for _, f in group]
        owners += [c for c, _ in group]
    with open(os.path.join(folder, "points"), "w") as f:
        f.write(header("vectorField", "points", 2 * count))
        for z in (0.0, DEPTH):
            f.writelines(f"({xy[k][0]:.9g} {xy[k][1]:.9g} {z})\n" for k in range(count))
        f.write(")\n")
    with open(os.path.join(folder, "faces"), "w") as f:
        f.write(header("faceList", "faces", len(faces)))
        f.writelines(f"{len(v)}({' '.join(map(str, v))})\n" for v in faces)
        f.write(")\n")
    with open(os.path.join(folder, "owner"), "w") as f:
        f.write(header("labelList", "owner", len(owners)))
        f.writelines(f"{o}\n" for o in owners)
        f.write(")\n")
    with open(os.path.join(folder, "neighbour"), "w") as f:
        f.write(header("labelList", "neighbour", len(internal)))
        f.writelines(f"{n}\n" for _, n, _ in internal)
        f.write(")\n")
    write_fields(sys.argv[2], float(sys.argv[3]), ymax, [(xy[p][1] + xy[q][1]) / 2 for _, (p, q, _, _) in
                                                        boundary["inlet"]])
    with open(os.path.join(folder, "boundary"), "w") as f:
        f.write(f"FoamFile {{ version 2.0; format ascii; class polyBoundaryMesh; object boundary; }}\n{len(patches)}\n(\n")
        for name, kind, n, start in patches:
            f.write(f"{name} {{ type {kind}; nFaces {n}; startFace {start}; }}\n")
        f.write(")\n")


main()
