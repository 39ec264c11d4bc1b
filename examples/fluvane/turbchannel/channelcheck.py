#!/usr/bin/env python3
"""Reads turbchannel.dat and its text results and prints the developed flow's
figures over x = 20 .. 30:

  cf        C_f = 2 tau_w / U_b^2 with tau_w = h (-dp/dx), the momentum balance
            of developed flow (dp/dx fitted to every node's pressure)
  dean      C_f over Dean's (1978) 0.073 Re_m^-0.25, Re_m = 2 h U_b / nu
  uplus     the largest |u+ - (ln(y+) / 0.41 + 5.2)| for 30 <= y+ <= 200,
            u+ = u / u*, y+ = y u* / nu with u* = sqrt(tau_w)
  wall      the mean "Wall Traction" of the wall nodes over tau_w
  slowest   the slowest wall node over the bulk velocity (x > 0)
  centre    the centreline velocity over the bulk velocity
  nut_mid   the eddy viscosity at mid-height
Usage:
    python3 channelcheck.py turbchannel.dat
"""
import math
import sys

H, NU, UB = 1.0, 5e-5, 1.0
X_FROM, X_TO = 20.0, 30.0


def read_nodes(path):
    nodes, inside = {}, False
    for line in open(path):
        if line.startswith("Nodes"):
            inside = True
            continue
        if inside:
            words = line.split()
            if len(words) != 4 or not words[0].isdigit():
                break
            nodes[int(words[0])] = (float(words[1]), float(words[2]))
    return nodes


def last_block(text, name):
    at = text.rfind('Result "' + name)
    if at < 0:
        return {}
    start = text.index("Values\n", at) + 7
    block = {}
    for line in text[start:].split("\n"):
        if line == "End Values":
            break
        words = line.split()
        block[int(words[0])] = [float(w) for w in words[1:]]
    return block


def slope(points):
    n = len(points)
    mx = sum(x for x, _ in points) / n
    my = sum(y for _, y in points) / n
    return sum((x - mx) * (y - my) for x, y in points) / sum((x - mx) ** 2 for x, _ in points)


def log_law_gap(developed, velocity, ustar, distance):
    """The largest |u+ - (ln(y+) / 0.41 + 5.2)| over the nodes with 30 <= y+ <= 200."""
    gaps = []
    for n in developed:
        yplus = distance(n) * ustar / NU
        if 30.0 <= yplus <= 200.0:
            gaps.append(abs(velocity[n][0] / ustar - (math.log(yplus) / 0.41 + 5.2)))
    return max(gaps) if gaps else float("nan")


def figures(data_path):
    nodes = read_nodes(data_path)
    text = open(data_path + ".res").read()
    pressure = last_block(text, "Pressure (Pa)")
    velocity = last_block(text, "Velocity (m/s)")
    traction = last_block(text, "Wall Traction (Pa)")
    eddy = last_block(text, "Eddy Viscosity (Kg/m.s)")
    developed = [n for n, (x, _) in nodes.items() if X_FROM - 1e-9 <= x <= X_TO + 1e-9]
    tau = H * -slope([(nodes[n][0], pressure[n][0]) for n in developed])
    ustar = math.sqrt(max(tau, 1e-30))
    reynolds = 2.0 * H * UB / NU
    out = {"cf": 2.0 * tau / UB ** 2}
    out["dean"] = out["cf"] / (0.073 * reynolds ** -0.25)
    out["uplus"] = log_law_gap(developed, velocity, ustar, lambda n: nodes[n][1])
    wall = [n for n in developed if nodes[n][1] < 1e-9]
    out["wall"] = sum(abs(traction[n][0]) for n in wall) / len(wall) / tau if traction else float("nan")
    bottom = [n for n, (x, y) in nodes.items() if y < 1e-9 and x > 1e-9]
    out["slowest"] = min(math.hypot(*velocity[n][:2]) for n in bottom) / UB
    top = [n for n in developed if nodes[n][1] > H - 1e-9]
    out["centre"] = sum(velocity[n][0] for n in top) / len(top) / UB
    mid = [n for n in developed if abs(nodes[n][1] - 0.5 * H) < 1e-6]
    out["nut_mid"] = sum(eddy[n][0] for n in mid) / len(mid) if eddy and mid else float("nan")
    return out


def profile(data_path, x=25.0):
    """(y+, u+) of the nodes at x, u* = sqrt(h (-dp/dx)) of the developed part."""
    nodes = read_nodes(data_path)
    text = open(data_path + ".res").read()
    pressure = last_block(text, "Pressure (Pa)")
    velocity = last_block(text, "Velocity (m/s)")
    developed = [n for n, (xn, _) in nodes.items() if X_FROM - 1e-9 <= xn <= X_TO + 1e-9]
    ustar = math.sqrt(max(H * -slope([(nodes[n][0], pressure[n][0]) for n in developed]), 1e-30))
    column = sorted((n for n, (xn, _) in nodes.items() if abs(xn - x) < 1e-9), key=lambda n: nodes[n][1])
    return [nodes[n][1] * ustar / NU for n in column], [velocity[n][0] / ustar for n in column]


def main():
    out = figures(sys.argv[1])
    print(" ".join(f"{k} {v:.4g}" for k, v in out.items()))


if __name__ == "__main__":
    main()
