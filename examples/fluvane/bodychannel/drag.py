#!/usr/bin/env python3
"""Drag and lift of the cylinder from a finished run of bodychannel.dat: the
last line of ".for" (pressure plus viscous force) and the volume integral of
the last velocity and pressure of ".res",

    F = -[(nu (grad u + grad u^T), grad v) + (u . grad u, v) - (p, div v)]   (density 1)

with v = phi e, phi the sum of the linear shape functions of the cylinder's
nodes and e the unit vector of the force component (John 2004, after
Babuska & Miller 1984). The integrals are exact on linear triangles.
Coefficients c = 2 F / (rho Ubar^2 D). Usage:
    python3 drag.py bodychannel.dat [Ubar]
prints "for FD FL vol FD FL cD cL" (cD, cL of the ".for" force).
"""
import sys

DIAMETER = 0.1


def blocks(lines, start, end):
    i = lines.index(start) + 1
    out = []
    while not lines[i].startswith(end):
        out.append(lines[i])
        i += 1
    return out


def read_data(name):
    lines = [line.strip() for line in open(name)]
    nodes = {int(w[0]): (float(w[1]), float(w[2])) for w in
             (line.split() for line in blocks(lines, "Nodes CoordinateUnits [m];", "FluidDefinition"))}
    sets = [i for i, line in enumerate(lines) if line == "Elements"]
    triangles = [tuple(map(int, line.split()[1:4])) for line in blocks(lines[sets[0]:], "Elements", "End Elements")]
    body = {int(n) for line in blocks(lines[sets[1]:], "Elements", "End Elements") for n in line.split()[1:3]}
    viscosity = float(next(line for line in lines if "Viscosity" in line).split('"')[1])
    return nodes, triangles, body, viscosity


def last_result(name, result):
    """The values of the result's last block: node -> list of numbers."""
    lines = open(name).read().split("\n")
    starts = [i for i, line in enumerate(lines) if line.startswith(f'Result "{result}')]
    i = lines.index("Values", starts[-1]) + 1
    values = {}
    while lines[i] != "End Values":
        w = lines[i].split()
        values[int(w[0])] = list(map(float, w[1:]))
        i += 1
    return values


def volume_force(nodes, triangles, body, nu, u, p):
    """(drag, lift) by the volume integral on linear triangles."""
    force = [0.0, 0.0]
    for t in triangles:
        (x1, y1), (x2, y2), (x3, y3) = (nodes[n] for n in t)
        area2 = (x2 - x1) * (y3 - y1) - (x3 - x1) * (y2 - y1)
        # Gradients of the three shape functions.
        dn = [((y2 - y3) / area2, (x3 - x2) / area2), ((y3 - y1) / area2, (x1 - x3) / area2),
              ((y1 - y2) / area2, (x2 - x1) / area2)]
        phi = [1.0 if n in body else 0.0 for n in t]
        if not any(phi):
            continue
        area = area2 / 2
        gphi = [sum(phi[a] * dn[a][d] for a in range(3)) for d in range(2)]
        grad = [[sum(u[t[a]][c] * dn[a][d] for a in range(3)) for d in range(2)] for c in range(2)]
        mean_p = sum(p[n][0] for n in t) / 3
        # (u . grad u)_c is linear; its product with phi integrates by the mass matrix A/12 (1 + delta).
        conv = [[sum(u[t[a]][d] * grad[c][d] for d in range(2)) for a in range(3)] for c in range(2)]
        for c in range(2):
            viscous = nu * area * sum((grad[c][d] + grad[d][c]) * gphi[d] for d in range(2))
            convective = area / 12 * sum(conv[c][a] * phi[b] * (2 if a == b else 1)
                                         for a in range(3) for b in range(3))
            force[c] -= viscous + convective - mean_p * area * gphi[c]
    return force


def main():
    name = sys.argv[1]
    ubar = float(sys.argv[2]) if len(sys.argv) > 2 else 0.2
    nodes, triangles, body, viscosity = read_data(name)
    u = last_result(name + ".res", "Velocity")
    p = last_result(name + ".res", "Pressure (")
    vd, vl = volume_force(nodes, triangles, body, viscosity, u, p)
    last = open(name + ".for").read().split("\n")[-2].split("\t")
    fd, fl = float(last[2]) + float(last[8]), float(last[3]) + float(last[9])
    scale = 2 / (ubar ** 2 * DIAMETER)
    print(f"for {fd:.8g} {fl:.8g} vol {vd:.8g} {vl:.8g} cD {fd * scale:.8g} cL {fl * scale:.8g}")


main()
