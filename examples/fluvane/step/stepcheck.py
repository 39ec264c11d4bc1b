#!/usr/bin/env python3
"""Reads step.dat and its text results and prints per result time of the
backward-facing step:

  x_r       the reattachment length over H: the last point behind the step
            where the velocity u of the first row above the floor turns from
            backward to forward (linear between the nodes)
  cp_min    the smallest wall pressure coefficient on the floor behind the
            step, Cp = (p - p_ref) / (U_ref^2 / 2), p_ref the floor's pressure
            at x = -4 H (the reference station of Driver and Seegmiller, 1985)
  cp_rec    the pressure recovery: the largest Cp on the floor behind the step
  dead      the nodes off the walls whose eddy viscosity is below the
            molecular one by a factor 100 (turbulence that died)
Usage:
    python3 stepcheck.py step.dat
"""
import re
import sys

NU, U_REF, DEAD = 1.0 / 37500.0, 1.0, 0.01


def read_nodes(text):
    """{node: (x, y)} of the data file's "Nodes" block."""
    block = text[text.index("Nodes CoordinateUnits"):text.index("FluidDefinition")]
    return {int(m[1]): (float(m[2]), float(m[3])) for m in re.finditer(r"^(\d+) (\S+) (\S+) 0$", block, re.M)}


def blocks(text, name):
    """{time: {node: values}} of every result block of the name."""
    out, at = {}, text.find('Result "' + name)
    while at >= 0:
        time = float(text[at:text.index("\n", at)].split('"')[4].split()[0])
        start = text.index("Values\n", at) + 7
        block = {}
        for line in text[start:text.index("End Values", start)].split("\n")[:-1]:
            words = line.split()
            block[int(words[0])] = [float(w) for w in words[1:]]
        out[time] = block
        at = text.find('Result "' + name, start)
    return out


def reattachment(row, velocity):
    """The last backward-to-forward crossing of u along the row (x, node)."""
    x_r = 0.0
    for (xa, a), (xb, b) in zip(row, row[1:]):
        ua, ub = velocity[a][0], velocity[b][0]
        if ua < 0.0 <= ub:
            x_r = xa + (xb - xa) * -ua / (ub - ua)
    return x_r


def main():
    path = sys.argv[1]
    nodes = read_nodes(open(path).read())
    text = open(path + ".res").read()
    ys = sorted({y for _, y in nodes.values()})
    first_row = sorted((x, n) for n, (x, y) in nodes.items() if y == ys[1] and x > 0.0)
    floor = sorted((x, n) for n, (x, y) in nodes.items() if y == 0.0)
    reference = min((abs(x + 4.0), n) for n, (x, y) in nodes.items() if y == 1.0)[1]
    walls = {n for n, (x, y) in nodes.items() if y in (0.0, ys[-1]) or (y == 1.0 and x <= 0.0)
             or (x == 0.0 and y <= 1.0)}
    velocity, pressure = blocks(text, "Velocity (m/s)"), blocks(text, "Pressure (Pa)")
    eddy = blocks(text, "Eddy Viscosity (Kg/m.s)")
    print("time x_r/H cp_min cp_rec dead")
    for time in sorted(velocity):
        if time == 0.0:
            continue
        p = pressure[time]
        cp = [(p[n][0] - p[reference][0]) / (0.5 * U_REF ** 2) for _, n in floor]
        dead = sum(1 for n, v in eddy.get(time, {}).items() if n not in walls and v[0] < DEAD * NU)
        print(f"{time:g} {reattachment(first_row, velocity[time]):.3f} {min(cp):.4f} {max(cp):.4f} {dead}")


main()
