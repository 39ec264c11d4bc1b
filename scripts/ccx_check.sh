#!/usr/bin/env bash
# Usage: scripts/ccx_check.sh [BUILD_DIR]
# Optional peer check, not run by CI: the simply supported square plate
# (a = 1, t = 0.1, E = 1e6, nu = 0.3, q = 1) on 4x4 to 32x32 meshes of
# 4-noded shells, written as CalculiX input decks and as strakon inputs.
# Prints the centre deflection of ccx beside strakon's and the closed form
# (0.00406235 q a^4 / D plus the shear term 0.0736713 q a^2 / (5/6 G t)). CalculiX
# is an independent open code used only as a reference peer; nothing of it
# is linked or copied. Prints "skipped" when ccx is absent.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
CCX="$(command -v ccx || true)"
if [ -z "$CCX" ]; then
  echo "ccx (Debian calculix-ccx) absent: skipped"
  exit 0
fi
BIN="$(cd "${1:-$ROOT/build/dev}" && pwd)/bin"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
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
