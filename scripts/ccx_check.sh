#!/usr/bin/env bash
# Usage: scripts/ccx_check.sh [BUILD_DIR]
# Optional peer check, not run by CI: the simply supported square plate
# (a = 1, t = 0.1, E = 1e6, nu = 0.3, q = 1) on 4x4 to 32x32 meshes of
# 4-noded shells, written as CalculiX input decks and as strakon inputs.
# Prints the centre deflection of ccx beside strakon's and the closed form
# (0.00406235 q a^4 / D plus the shear term 0.0736713 q a^2 / (5/6 G t)). CalculiX
# is an independent open code used only as a reference peer; nothing of it
# is linked or copied. Then one unit cube of 8- and of 20-noded hexahedra
# (C3D8, C3D20) and one of six 10-noded tetrahedra (C3D10) on rollers,
# shortened by 1e-3 along z: the lateral displacement of its far corner
# beside nu * 1e-3. Last the classical distorted patch of seven hexahedra
# (C3D8) and the same cut into 42 tetrahedra (C3D4) under the linear field
# whose stresses are 2000 (normal) and 400 (shear): the largest deviation at
# the integration points of each code. Prints "peer absent: skipped" when
# ccx is absent.
set -euo pipefail
. "$(dirname "$0")/../bench/ccx_peer.sh" "${1:-}" build/dev
for n in 4 8 16 32; do
  python3 - "$n" "$WORK" <<'PY'
import sys
n, work = int(sys.argv[1]), sys.argv[2]
h = 1.0 / n
node = lambda i, j: j * (n + 1) + i + 1
pts = [(node(i, j), i * h, j * h) for j in range(n + 1) for i in range(n + 1)]
els = [(j * n + i + 1, node(i, j), node(i + 1, j), node(i + 1, j + 1), node(i, j + 1)) for j in range(n) for i in range(n)]
edge = lambda i, j: (i in (0, n), j in (0, n))
with open(f"{work}/plate{n}.inp", "w") as f:
    f.write("*NODE\n" + "".join(f"{k},{x},{y},0\n" for k, x, y in pts))
    f.write("*ELEMENT,TYPE=S4,ELSET=EALL\n" + "".join(",".join(map(str, e)) + "\n" for e in els))
    f.write("*MATERIAL,NAME=M\n*ELASTIC\n1e6,0.3\n*SHELL SECTION,ELSET=EALL,MATERIAL=M\n0.1\n*BOUNDARY\n")
    for j in range(n + 1):
        for i in range(n + 1):
            x, y = edge(i, j)
            if x or y:
                f.write(f"{node(i, j)},3,3\n")
                if x: f.write(f"{node(i, j)},4,4\n")
                if y: f.write(f"{node(i, j)},5,5\n")
    f.write("*NSET,NSET=CENTRE\n%d\n*STEP\n*STATIC\n*DLOAD\nEALL,P,1.0\n*NODE PRINT,NSET=CENTRE\nU\n*END STEP\n" % node(n // 2, n // 2))
with open(f"{work}/strakon{n}.dat", "w") as f:
    f.write("problem type: Plates\nanalysis_type Static\nWriteAsciiResults\nmesh\n"
            "MESH dimension = 3 ElemType Quadrilateral Nnode = 4\nCoordinates\n")
    f.write("".join(f"{k} {x} {y} 0\n" for k, x, y in pts) + "end coordinates\nElements\n")
    f.write("".join(" ".join(map(str, e)) + " 1\n" for e in els) + "end elements\n")
    f.write("materials\n1 E=1e6 nu=0.3 t=0.1\nend\nconstraints\n")
    for j in range(n + 1):
        for i in range(n + 1):
            x, y = edge(i, j)
            if x or y:
                flags = "001" + ("1" if x else "0") + ("1" if y else "0") + "0"
                f.write(f"{node(i, j)} {flags} 0 0 0 0 0 0\n")
    f.write("end\nstatic_load\nglobal_pressure_loads\n" + "".join(f"{e[0]} 0 0 -1\n" for e in els) + "end\nend\n")
with open(f"{work}/centre{n}", "w") as f:
    f.write(str(node(n // 2, n // 2)))
PY
  centre="$(cat "$WORK/centre$n")"
  (cd "$WORK" && "$CCX" "plate$n" >/dev/null && "$BIN/strakon" "strakon$n.dat" >/dev/null)
  ccxw="$(awk -v c="$centre" '$1 == c && NF >= 4 { w = $4 } END { print w }' "$WORK/plate$n.dat")"
  strakonw="$(awk -v c="$centre" '/^Result "Displacements/ { on = 1; next } on && /^End Values/ { on = 0 } on && $1 == c { print $4 }' "$WORK/strakon$n.moravel.res")"
  python3 -c "
D = 1e6 * 0.1 ** 3 / (12 * 0.91); G = 1e6 / 2.6
print('%2d x %-2d  ccx %.6e  strakon %.6e  closed form %.6e' % ($n, $n, abs($ccxw), abs($strakonw), 0.00406235 / D + 0.0736713 / (5 / 6 * G * 0.1)))"
done
for n in 8 20 10; do
  python3 - "$n" "$WORK" "$ROOT/bench" <<'PY'
import sys
n, work = int(sys.argv[1]), sys.argv[2]
corners = [(0,0,0),(1,0,0),(1,1,0),(0,1,0),(0,0,1),(1,0,1),(1,1,1),(0,1,1)]
mid = lambda a, b: tuple((corners[a][k] + corners[b][k]) / 2 for k in range(3))
bottom = [mid(0,1), mid(1,2), mid(2,3), mid(3,0)]
top = [mid(4,5), mid(5,6), mid(6,7), mid(7,4)]
vertical = [mid(0,4), mid(1,5), mid(2,6), mid(3,7)]
# The element node orders: strakon's 20-noded layout puts the vertical edges
# before the top ones, CalculiX's after them.
ours = corners + (bottom + vertical + top if n == 20 else [])
theirs = corners + (bottom + top + vertical if n == 20 else [])
elements = [theirs]
if n == 10:
    # The six tetrahedra of the benchmark models; every mid-side node lies on
    # the cube's 3 x 3 x 3 grid.
    sys.dont_write_bytecode = True
    sys.path.insert(0, sys.argv[3])
    from ccx_models import cube_tetrahedra
    ours = [(i / 2, j / 2, k / 2) for k in range(3) for j in range(3) for i in range(3)]
    elements = [[tuple(c / 2 for c in p) for p in shape] for shape in cube_tetrahedra()]
number = {p: k + 1 for k, p in enumerate(ours)}
kind = "Tetrahedra" if n == 10 else "Hexahedra"
def rollers(p):
    return [d + 1 for d in range(3) if p[d] == 0] + ([3] if p[2] == 1 else [])
with open(f"{work}/cube{n}.inp", "w") as f:
    f.write("*NODE\n" + "".join(f"{number[p]},{p[0]},{p[1]},{p[2]}\n" for p in ours))
    f.write(f"*ELEMENT,TYPE=C3D{n},ELSET=EALL\n")
    for e, element in enumerate(elements):
        nodes = [str(number[p]) for p in element]  # at most 16 entries a line
        f.write(f"{e + 1}," + ",".join(nodes[:15]) + ("," if n > 15 else "") + "\n")
        if n > 15:
            f.write(",".join(nodes[15:]) + "\n")
    f.write("*MATERIAL,NAME=M\n*ELASTIC\n1e6,0.3\n*SOLID SECTION,ELSET=EALL,MATERIAL=M\n*BOUNDARY\n")
    for p in ours:
        for d in rollers(p):
            f.write(f"{number[p]},{d},{d},{-1e-3 if d == 3 and p[2] == 1 else 0}\n")
    f.write("*NSET,NSET=FAR\n%d\n*STEP\n*STATIC\n*NODE PRINT,NSET=FAR\nU\n*END STEP\n" % number[(1, 1, 1)])
with open(f"{work}/strakoncube{n}.dat", "w") as f:
    f.write("problem type: 3d\nanalysis_type Static\nWriteAsciiResults\nmesh\n"
            f"MESH dimension = 3 ElemType {kind} Nnode = {n}\nCoordinates\n")
    f.write("".join(f"{number[p]} {p[0]} {p[1]} {p[2]}\n" for p in ours) + "end coordinates\nElements\n")
    if n != 10:
        elements = [ours]
    f.write("".join(f"{e + 1} " + " ".join(str(number[p]) for p in element) + " 1\n" for e, element in enumerate(elements)))
    f.write("end elements\nmaterials\n1 E=1e6 nu=0.3\nend\nconstraints\n")
    for p in ours:
        d = rollers(p)
        if d:
            flags = "".join("1" if k + 1 in d else "0" for k in range(3))
            f.write(f"{number[p]} {flags} 0 0 {-1e-3 if p[2] == 1 else 0}\n")
    f.write("end\nnodal_point_loads\n1 0 0 1\nend\n")
with open(f"{work}/far{n}", "w") as f:
    f.write(str(number[(1, 1, 1)]))
PY
  far="$(cat "$WORK/far$n")"
  (cd "$WORK" && "$CCX" "cube$n" >/dev/null && "$BIN/strakon" "strakoncube$n.dat" >/dev/null)
  ccxu="$(awk -v c="$far" '$1 == c && NF >= 4 { u = $2 } END { print u }' "$WORK/cube$n.dat")"
  strakonu="$(awk -v c="$far" '/^Result "Displacements/ { on = 1; next } on && /^End Values/ { on = 0 } on && $1 == c { print $2 }' "$WORK/strakoncube$n.moravel.res")"
  python3 -c "print('C3D%-2d unit cube  ccx u %.6e  strakon u %.6e  nu e %.6e' % ($n, $ccxu, $strakonu, 0.3e-3))"
done
for kind in C3D8 C3D4; do
  python3 - "$kind" "$WORK" "$ROOT/scripts" <<'PY'
import sys
kind, work = sys.argv[1], sys.argv[2]
sys.path.insert(0, sys.argv[3])
from refmodels import PATCH_POINTS, patch, patch_hexahedra, patch_tetrahedra
elements = patch_tetrahedra() if kind == "C3D4" else patch_hexahedra()
field = lambda x, y, z: (1e-3 * (2 * x + y + z) / 2, 1e-3 * (x + 2 * y + z) / 2, 1e-3 * (x + y + 2 * z) / 2)
with open(f"{work}/patch{kind}.inp", "w") as f:
    f.write("*NODE\n" + "".join(f"{i + 1},{p[0]},{p[1]},{p[2]}\n" for i, p in enumerate(PATCH_POINTS)))
    f.write(f"*ELEMENT,TYPE={kind},ELSET=EALL\n" + "".join(f"{e + 1}," + ",".join(map(str, el)) + "\n" for e, el in enumerate(elements)))
    f.write("*MATERIAL,NAME=M\n*ELASTIC\n1e6,0.25\n*SOLID SECTION,ELSET=EALL,MATERIAL=M\n*BOUNDARY\n")
    for i in range(8):
        for d, v in enumerate(field(*PATCH_POINTS[i])):
            f.write(f"{i + 1},{d + 1},{d + 1},{v}\n")
    f.write("*STEP\n*STATIC\n*EL PRINT,ELSET=EALL\nS\n*END STEP\n")
with open(f"{work}/strakonpatch{kind}.dat", "w") as f:
    f.write("\n".join(patch(kind == "C3D4")) + "\n")
PY
  (cd "$WORK" && "$CCX" "patch$kind" >/dev/null && "$BIN/strakon" "strakonpatch$kind.dat" >/dev/null)
  python3 - "$kind" "$WORK" <<'PY'
import sys
kind, work = sys.argv[1], sys.argv[2]
exact = [2000, 2000, 2000, 400, 400, 400]
def worst(rows):
    return max(abs(v - e) for r in rows for v, e in zip(r, exact))
ccx, on = [], False
for line in open(f"{work}/patch{kind}.dat"):
    if "stresses" in line:
        on = True
        continue
    w = line.split()
    if on and len(w) == 8:
        ccx.append([float(x) for x in w[2:]])
ours, on = [], False
for line in open(f"{work}/strakonpatch{kind}.moravel.res", encoding="latin-1"):
    if line.startswith('Result "Stresses'):
        on = True
    elif on and line.startswith("End Values"):
        on = False
    elif on and line[:1] in "0123456789 " and len(line.split()) >= 6:
        w = line.split()
        ours.append([float(x) for x in w[-6:]])
print("%-5s distorted patch  ccx %d points, largest deviation %.3g  strakon %d points, largest deviation %.3g"
      % (kind, len(ccx), worst(ccx), len(ours), worst(ours)))
PY
done
"$ROOT/bench/ccx_modes.sh" "$@"
"$ROOT/bench/ccx_scordelis.sh" "$(dirname "$BIN")"
