#!/usr/bin/env python3
"""Writes sinktrim.dat from ../archimedes/archimedes.dat: the same submerged
box body in still water, the water line z = 1 (the cube's top) a free
surface set "Top" of two triangles per cell, and an initial velocity
VelocityX = 0.5 (the reference velocity of the sink-and-trim file)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from fluvanemesh import Cube  # noqa: E402

N = 4


node = Cube(N).node


def top_faces():
    """Two triangles per top cell, normal up (out of the water)."""
    out = []
    for j in range(N):
        for i in range(N):
            a, b, c, d = node(i, j, N), node(i + 1, j, N), node(i + 1, j + 1, N), node(i, j + 1, N)
            out += [(a, b, c), (a, c, d)]
    return out


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "..", "archimedes", "archimedes.dat")) as f:
        data = f.read()
    data = data.replace("InitialDataFunctions;\n", 'InitialDataFunctions;\nFunction VelocityX "0.5" [m/s];\n', 1)
    top = "Set 3 Type FreeS Name Top Integration_Scheme Backward_Euler;\nElements\n"
    top += "".join(f"{e} {a} {b} {c}\n" for e, (a, b, c) in enumerate(top_faces(), 1))
    top += "End Elements\n"
    at = data.index("EndElmSets;\n")
    data = data[:at] + top + data[at:]
    with open(os.path.join(here, "sinktrim.dat"), "w") as f:
        f.write(data)


if __name__ == "__main__":
    main()
