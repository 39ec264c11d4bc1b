#!/usr/bin/env bash
# Usage: bench/ccx_modes.sh [BUILD_DIR]
# Optional peer check of the natural frequencies of quadrilateral shells and
# quadratic solids: the same meshes run by strakon and by CalculiX (Debian
# calculix-ccx, used only as an independent reference peer; nothing of it is
# linked or copied) with *FREQUENCY.
# - A simply supported square plate (a = 1, t = 0.05, E = 2e11, nu = 0.3,
#   rho = 7850; w and the tangential rotation held on the edges, the
#   in-plane motion held by ccx on the edges, absent in strakon's plate
#   degrees) of n x n 4-noded (S4) and 8-noded (S8) shells: the first six
#   frequencies beside the Mindlin closed form (shear factor 5/6, rotary
#   inertia) of the hard simply supported plate. THICKNESS sets t, PLATES
#   the kinds and sizes (default "S4:8 S4:16 S4:32 S8:8 S8:16").
# - A cantilever (L = 1, square section 0.05, same steel) clamped at x = 0, of
#   10-noded tetrahedra (C3D10, six per cell) and 20-noded hexahedra
#   (C3D20): the first bending frequency beside Euler-Bernoulli.
# CANTILEVERS=0 leaves the cantilevers out. Prints "peer absent: skipped"
# when ccx is missing.
set -euo pipefail
. "$(dirname "$0")/ccx_peer.sh" "${1:-}" build/dev
PYTHONPATH="$ROOT/bench" python3 - "$WORK" "$BIN/strakon" "$CCX" <<'PY'
import io, itertools, math, os, re, subprocess, sys
from ccx_models import (write_ccx_elements, write_ccx_nodes, write_ccx_shell_held, write_ccx_shell_section,
                        write_strakon_held, write_strakon_mesh)
work, strakon, ccx = sys.argv[1:4]
E, nu, rho = 2e11, 0.3, 7850.0
HEADER = ("analysis_type Dynamic\ndynamics_analysis_type Modal_Analysis\nnumber_of_modes {modes}\n"
          "deltat 0.1\ntotal_time 0\nmatrix_storage {storage}\ndamping_type Modal_Damping\ndamping_ratio 0\n"
          "result_compression 1_step/1_DeltaT\nintial_conditions None\n")
QUAD = [(-1, -1), (1, -1), (1, 1), (-1, 1), (0, -1), (1, 0), (0, 1), (-1, 0), (0, 0)]
HEXA = [(-1, -1, -1), (1, -1, -1), (1, 1, -1), (-1, 1, -1), (-1, -1, 1), (1, -1, 1), (1, 1, 1), (-1, 1, 1),
        (0, -1, -1), (1, 0, -1), (0, 1, -1), (-1, 0, -1), (-1, -1, 0), (1, -1, 0), (1, 1, 0), (-1, 1, 0),
        (0, -1, 1), (1, 0, 1), (0, 1, 1), (-1, 0, 1)]
PLATES = "S4:8 S4:16 S4:32 S8:8 S8:16"
TETRA_EDGES = [(0, 1), (1, 2), (0, 2), (0, 3), (1, 3), (2, 3)]


class Lattice:
    """Points of a lattice of half cells numbered in order of first use."""

    def __init__(self):
        self.number, self.elements = {}, []

    def add(self, points):
        self.elements.append([self.number.setdefault(p, len(self.number) + 1) for p in points])


def frequencies(name, model, modes):
    with open(f"{work}/{name}.dat", "w") as f:
        f.write(model)
    subprocess.run([strakon, "-i", f"{name}.info", f"{name}.dat"], cwd=work, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return [float(l.split("=")[1]) for l in open(f"{work}/{name}.info") if l.startswith("Freq_")][:modes]


def peer(name, deck, modes):
    with open(f"{work}/{name}.inp", "w") as f:
        f.write(deck)
    subprocess.run([ccx, name], cwd=work, check=True, stdout=subprocess.DEVNULL)
    out, on = [], False
    for line in open(f"{work}/{name}.dat"):
        if "E I G E N V A L U E   O U T P U T" in line:
            on = True
        elif on and len(out) < modes and re.match(r"\s*\d+(\s+[-+.\dE]+){4}\s*$", line):
            out.append(float(line.split()[3]))
    return out


def mindlin(a, t, modes):
    """Hard simply supported Mindlin plate: per wave number k the lower root of
    (kGt k^2 - rho t w^2)(D k^2 + kGt - I w^2) = (kGt k)^2."""
    D, S, m, I = E * t ** 3 / (12 * (1 - nu * nu)), 5 / 6 * E / (2 * (1 + nu)) * t, rho * t, rho * t ** 3 / 12
    out = []
    for p, q in itertools.product(range(1, 5), repeat=2):
        k2 = (math.pi / a) ** 2 * (p * p + q * q)
        A, B, C = m * I, -(m * (D * k2 + S) + I * S * k2), S * k2 * (D * k2 + S) - S * S * k2
        out.append(math.sqrt((-B - math.sqrt(B * B - 4 * A * C)) / (2 * A)) / (2 * math.pi))
    return sorted(out)[:modes]


def plate(kind, n, a=1.0, t=float(os.environ.get("THICKNESS", "0.05"))):
    quadratic = kind == "S8"
    l = Lattice()
    for J, I in itertools.product(range(n), repeat=2):
        l.add([(2 * I + 1 + x, 2 * J + 1 + y) for x, y in QUAD[:8 if quadratic else 4]])
    pts = [(k, p[0] * a / (2 * n), p[1] * a / (2 * n), 0.0) for p, k in l.number.items()]
    els = [(e + 1, *v) for e, v in enumerate(l.elements)]
    # Simply supported: w and the tangential rotation held on the edges; ccx
    # holds the in-plane motion there too, which strakon's plates lack.
    edges = {k: "%d%d" % (p[0] in (0, 2 * n), p[1] in (0, 2 * n)) for p, k in l.number.items()}
    deck, model = io.StringIO(), io.StringIO()
    write_ccx_nodes(deck, pts)
    write_ccx_elements(deck, kind, els)
    write_ccx_shell_section(deck, E, nu, t, rho)
    write_ccx_shell_held(deck, {k: "111" + xy + "0" for k, xy in edges.items() if xy != "00"})
    deck.write("*STEP\n*FREQUENCY\n6\n*END STEP\n")
    write_strakon_mesh(model, "problem type: Plates\n" + HEADER.format(modes=6, storage="Consistent"), "",
                       "Quadrilateral Nnode = %d" % (8 if quadratic else 4), pts, els)
    model.write(f"materials\n1 E={E} nu={nu} t={t} Weight={rho * 9.8}\nend\n")
    write_strakon_held(model, {k: "001" + xy + "0" for k, xy in edges.items() if xy != "00"})
    return (peer(f"plate{kind}{n}", deck.getvalue(), 6), frequencies(f"plate{kind}{n}s", model.getvalue(), 6),
            mindlin(a, t, 6))


def cantilever(kind, nx, ny, L=1.0, h=0.05):
    l = Lattice()
    for i, j, k in itertools.product(range(nx), range(ny), range(ny)):
        o = (2 * i, 2 * j, 2 * k)
        if kind == "C3D20":
            l.add([(o[0] + 1 + p[0], o[1] + 1 + p[1], o[2] + 1 + p[2]) for p in HEXA])
            continue
        for axes in itertools.permutations(range(3)):
            t = [o]
            for ax in axes:
                t.append(tuple(t[-1][c] + (2 if c == ax else 0) for c in range(3)))
            if sum(axes[u] > axes[v] for u in range(3) for v in range(u + 1, 3)) % 2:
                t[1], t[2] = t[2], t[1]
            l.add(t + [tuple((t[u][c] + t[v][c]) // 2 for c in range(3)) for u, v in TETRA_EDGES])
    pts = [(k, p[0] * L / (2 * nx), p[1] * h / (2 * ny), p[2] * h / (2 * ny)) for p, k in l.number.items()]
    clamped = {k: "111" for p, k in l.number.items() if p[0] == 0}
    # CalculiX's 20-noded layout puts the vertical edges after the top ones.
    order = list(range(12)) + list(range(16, 20)) + list(range(12, 16)) if kind == "C3D20" else list(range(10))
    deck, model = io.StringIO(), io.StringIO()
    write_ccx_nodes(deck, pts)
    write_ccx_elements(deck, kind, [(e + 1, *(v[i] for i in order)) for e, v in enumerate(l.elements)])
    deck.write(f"*MATERIAL,NAME=M\n*ELASTIC\n{E},{nu}\n*DENSITY\n{rho}\n*SOLID SECTION,ELSET=EALL,MATERIAL=M\n"
               "*BOUNDARY\n" + "".join(f"{k},1,3\n" for k in clamped) + "*STEP\n*FREQUENCY\n2\n*END STEP\n")
    write_strakon_mesh(model, "problem type: 3d\n" + HEADER.format(modes=2, storage="Consistent"), "",
                       "Hexahedra Nnode = 20" if kind == "C3D20" else "Tetrahedra Nnode = 10", pts,
                       [(e + 1, *v) for e, v in enumerate(l.elements)])
    model.write(f"materials\n1 E={E} nu={nu} Weight={rho * 9.8}\nend\n")
    write_strakon_held(model, clamped)
    euler = 1.875104 ** 2 / (2 * math.pi * L * L) * math.sqrt(E * h ** 4 / 12 / (rho * h * h))
    return peer(f"beam{kind}", deck.getvalue(), 1), frequencies(f"beam{kind}s", model.getvalue(), 1), [euler]


for kind, n in [(p.split(":")[0], int(p.split(":")[1])) for p in os.environ.get("PLATES", PLATES).split()]:
    theirs, ours, exact = plate(kind, n)
    print(f"plate {kind} {n} x {n}: mode, ccx Hz, strakon Hz, Mindlin Hz")
    for k in range(6):
        print(f"  {k + 1}  {theirs[k]:10.3f}  {ours[k]:10.3f}  {exact[k]:10.3f}")
for kind, nx, ny in [("C3D10", 10, 2), ("C3D20", 10, 1)] if os.environ.get("CANTILEVERS", "1") != "0" else []:
    theirs, ours, exact = cantilever(kind, nx, ny)
    print(f"cantilever {kind} {nx} x {ny} x {ny}: first bending  ccx {theirs[0]:.3f} Hz  strakon {ours[0]:.3f} Hz"
          f"  Euler-Bernoulli {exact[0]:.3f} Hz")
PY
