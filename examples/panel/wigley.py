#!/usr/bin/env python3
"""Writes "pre.txt" and "pre-1.txt" for a Wigley hull in steady motion.

Half-breadth y = (B/2)(1 - (2x/L)^2)(1 - (z/T)^2) with L/B = 10 and B/T = 1.6,
the bow at x = L/2, the still waterplane z = 0. Only the starboard half
(y <= 0) and its free surface are written, so panelprep builds the symmetric
case. The free surface runs from L/2 ahead of the bow to behind the stern and
out to one length from the centre plane.

    wigley.py [--length L] [--speed KNOTS] [--density D] [--ppw P] [--behind N] [--out DIR]

Without --ppw: density 1 gives 10 x 4 hull panels and 25 x 4 free-surface
panels reaching L behind the stern; the counts grow linearly with D in each
direction.

With --ppw: the panels are sized by the transverse wavelength 2 pi U^2 / g,
at least P panels per wavelength along x, so many that bow and stern fall on
nodes of the hull and of the free surface; the free surface reaches N
wavelengths behind the stern (default 3), its strips widening by 1.2 from a
first one of about one panel length.
"""
import argparse
import math
import os

GRAVITY = 9.80665
KNOT = 1852.0 / 3600.0


def half_breadth(x, z, length, beam, draft):
    return 0.5 * beam * (1.0 - (2.0 * x / length) ** 2) * (1.0 - (z / draft) ** 2)


def layout(length, speed, density, ppw, behind):
    """Hull panels along x and down, free-surface x range and strip fractions."""
    draft = length / 16.0
    if ppw is None:
        nxh, nzh = 10 * density, 4 * density
        nxf, nyf = 25 * density, 4 * density
        ahead = 5 * density
        ratio = 1.4
    else:
        wavelength = 2.0 * math.pi * (speed * KNOT) ** 2 / GRAVITY
        nxh = max(10, math.ceil(length * ppw / wavelength))
        dx = length / nxh
        nzh = max(4, round(1.5 * draft / dx))
        ahead = round(0.5 * length / dx)
        nxf = ahead + nxh + math.ceil(behind * wavelength / dx)
        ratio = 1.2
        # Strips of about dx at the hull, widening by the ratio out to L.
        nyf = max(6, math.ceil(math.log(1.0 + length * (ratio - 1.0) / dx) / math.log(ratio)))
    steps = [ratio ** r for r in range(nyf)]
    fractions = [sum(steps[:r]) / sum(steps) for r in range(nyf + 1)]
    return nxh, nzh, nxf, ahead, fractions


def mesh(length, speed, density, ppw, behind):
    beam = length / 10.0
    draft = beam / 1.6
    nxh, nzh, nxf, ahead, fractions = layout(length, speed, density, ppw, behind)
    dx = length / nxh
    nodes = []
    hull_index = {}
    for k in range(nzh + 1):
        z = -draft + draft * k / nzh
        for i in range(nxh + 1):
            x = -0.5 * length + i * dx
            nodes.append((x, 0.0 - half_breadth(x, z, length, beam, draft), z))
            hull_index[i, k] = len(nodes)
    # Corners ordered so that the panel normal points out of the hull (-y).
    hull = [(hull_index[i, k], hull_index[i, k + 1], hull_index[i + 1, k + 1], hull_index[i + 1, k])
            for k in range(nzh) for i in range(nxh)]

    # Free-surface nodes on the hull stations: `ahead` panels ahead of the bow.
    x0 = 0.5 * length + (ahead - nxf) * dx
    width = length
    fs_index = {}
    for c in range(nxf + 1):
        x = x0 + c * dx
        inner = 0.0 - half_breadth(x, 0.0, length, beam, draft) if abs(x) <= 0.5 * length else 0.0
        for r, fraction in enumerate(fractions):
            nodes.append((x, inner + (-width - inner) * fraction, 0.0))
            fs_index[c, r] = len(nodes)
    strips = len(fractions) - 1
    starboard = [(fs_index[c, r], fs_index[c, r + 1], fs_index[c + 1, r + 1], fs_index[c + 1, r])
                 for c in range(nxf) for r in range(strips)]
    return beam, draft, nodes, hull, starboard


def write(out, length, speed, density, ppw, behind):
    beam, draft, nodes, hull, starboard = mesh(length, speed, density, ppw, behind)
    os.makedirs(out, exist_ok=True)
    with open(os.path.join(out, "pre-1.txt"), "w", newline="\n") as f:
        for label, value in (("Length(m):", length), ("Beam(m):", beam), ("Draft(m):", draft),
                             ("Speed(knots):", speed)):
            f.write(f"{label:<19}{value:g}\n")
    with open(os.path.join(out, "pre.txt"), "w", newline="\n") as f:
        f.write(f"Nodes number: {len(nodes):6d}\n")
        f.write(f"Number of elements: {len(hull) + len(starboard):6d}\n")
        f.write(f"Hull condition elements: {len(hull):6d}\n")
        f.write(f"Starboard free surface elements: {len(starboard):6d}\n")
        f.write(f"Port free surface elements: {0:6d}\n")
        f.write("Coordinates:\n")
        for n, (x, y, z) in enumerate(nodes, 1):
            f.write(f"{n:6d} {x:14.6f} {y:14.6f} {z:14.6f}\n")
        for title, elements, first in (("Hull condition elements:", hull, 1),
                                       ("Starboard free surface elements:", starboard, len(hull) + 1),
                                       ("Port free surface elements:", [], 0)):
            f.write(title + "\n")
            for e, corners in enumerate(elements, first):
                f.write(f"{e:6d} " + " ".join(f"{c:6d}" for c in corners) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--length", type=float, default=100.0, help="hull length in metres")
    parser.add_argument("--speed", type=float, default=10.0, help="speed in knots")
    parser.add_argument("--density", type=int, default=1, help="panel density multiplier")
    parser.add_argument("--ppw", type=float, help="panels per transverse wavelength along x")
    parser.add_argument("--behind", type=float, default=3.0, help="wavelengths of free surface behind the stern")
    parser.add_argument("--out", default=".", help="directory for pre.txt and pre-1.txt")
    args = parser.parse_args()
    write(args.out, args.length, args.speed, args.density, args.ppw, args.behind)


if __name__ == "__main__":
    main()
