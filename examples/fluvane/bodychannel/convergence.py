#!/usr/bin/env python3
"""Mesh convergence of the cylinder's drag (steady case): writes the levels,
runs fluvane on each in a directory of its own under WORK and prints per
level the nodes, the ".for" drag coefficient, the volume-integral one from
".res" (drag.py), their difference, and the ".for" error against the value
extrapolated from the three finest levels (Richardson, the element size
halving per level) with the observed order. Usage:
    python3 convergence.py FLUVANE WORK [levels, default 0 1 2]
"""
import math
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def run(fluvane, work, level):
    folder = os.path.join(work, f"level{level}")
    os.makedirs(folder, exist_ok=True)
    data = os.path.join(folder, "bodychannel.dat")
    with open(data, "w") as f:
        subprocess.run([sys.executable, os.path.join(HERE, "bodychannel.py"), str(level)], stdout=f, check=True)
    with open(os.path.join(folder, "out.txt"), "w") as f:
        subprocess.run([os.path.abspath(fluvane), "-2D", "-name", "bodychannel.dat", "-no_timetable"], cwd=folder,
                       stdout=f, stderr=subprocess.STDOUT, check=True)
    words = subprocess.run([sys.executable, os.path.join(HERE, "drag.py"), data], capture_output=True, text=True,
                           check=True).stdout.split()
    text = open(data).read()
    nodes = text.split("FluidDefinition")[0].split("CoordinateUnits [m];")[1].strip().count("\n") + 1
    scale = float(words[7]) / float(words[1])
    return nodes, float(words[7]), float(words[4]) * scale


def main():
    fluvane, work = sys.argv[1], sys.argv[2]
    levels = [int(k) for k in sys.argv[3:]] or [0, 1, 2]
    rows = [(level, *run(fluvane, work, level)) for level in levels]
    c1, c2, c3 = (r[2] for r in rows[-3:])
    order = math.log2(abs(c1 - c2) / abs(c2 - c3))
    extrapolated = c3 + (c3 - c2) / (2 ** order - 1)
    print(f"observed order {order:.2f}, extrapolated c_D {extrapolated:.6f} (reference 5.579535)")
    print("level nodes c_D(.for) c_D(volume) for/volume-1 error(.for)")
    for level, nodes, cd, cv in rows:
        print(f"{level} {nodes} {cd:.6f} {cv:.6f} {cd / cv - 1:+.2e} {cd - extrapolated:+.2e}")


main()
