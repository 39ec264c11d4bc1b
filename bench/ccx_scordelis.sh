#!/usr/bin/env bash
# Usage: bench/ccx_scordelis.sh [BUILD_DIR] [N ...]
# The Scordelis-Lo roof (MacNeal and Harder 1985): a cylindrical barrel
# vault, R = 25, L = 50, half-angle 40 degrees, t = 0.25, E = 4.32e8,
# nu = 0, self weight 90 per unit area, rigid diaphragms at the curved ends
# and free straight edges. One quarter of N x N elements (default N = 8,
# 16, 32); the vertical displacement at the midpoint of a free edge over
# the reference 0.3024, for strakon's 4-, 8- and 9-noded quadrilaterals and
# 6-noded triangles (two per cell), and beside them CalculiX S4, S8R and S6
# on the same meshes. CalculiX is an independent open code used only as a
# reference peer; nothing of it is linked or copied. Without ccx its
# columns say "peer absent: skipped".
set -euo pipefail
. "$(dirname "$0")/ccx_peer.sh" "${1:-}" build/dev optional
shift || true
SIZES="${*:-8 16 32}"

# Writes <name>.dat (strakon) or <name>.inp (ccx) and <name>.node, the
# number of the node at the midpoint of the free edge.
write_model() {
  python3 - "$@" <<'PY'
import math, sys
kind, n, path = sys.argv[1], int(sys.argv[2]), sys.argv[3]
R, half, t, E, weight = 25.0, math.radians(40.0), 0.25, 4.32e8, 90.0
quadratic = kind in ("Q8", "Q9", "T6", "S8R", "S6")
m = 2 * n if quadratic else n
number, points = {}, []
for j in range(m + 1):          # j along the angle: 0 crown, m free edge
    for i in range(m + 1):      # i along the axis: 0 diaphragm, m midspan
        if kind in ("Q8", "S8R") and i % 2 == 1 and j % 2 == 1:
            continue
        a = half * j / m
        points.append((25.0 * i / m, R * math.sin(a), R * math.cos(a)))
        number[(i, j)] = len(points)
s = 2 if quadratic else 1
elements = []
for J in range(n):
    for I in range(n):
        i, j = I * s, J * s
        c = lambda di, dj: number[(i + di, j + dj)]
        if kind in ("Q4", "S4"):
            elements.append([c(0, 0), c(1, 0), c(1, 1), c(0, 1)])
        elif kind in ("T6", "S6"):
            elements.append([c(0, 0), c(2, 0), c(2, 2), c(1, 0), c(2, 1), c(1, 1)])
            elements.append([c(0, 0), c(2, 2), c(0, 2), c(1, 1), c(1, 2), c(0, 1)])
        else:
            elements.append([c(0, 0), c(2, 0), c(2, 2), c(0, 2), c(1, 0), c(2, 1), c(1, 2), c(0, 1)] +
                            ([c(1, 1)] if kind == "Q9" else []))
# Degrees fixed (1-based: ux uy uz rx ry rz): the diaphragm holds uy, uz;
# the midspan symmetry ux, ry, rz; the crown symmetry uy, rx, rz.
fixed = {}
for (i, j), k in number.items():
    f = set()
    if i == 0: f |= {2, 3}
    if i == m: f |= {1, 5, 6}
    if j == 0: f |= {2, 4, 6}
    if f: fixed[k] = f
with open(path + ".node", "w") as out:
    out.write(str(number[(m, m)]))
if kind in ("S4", "S8R", "S6"):
    with open(path + ".inp", "w") as out:
        out.write("*NODE\n" + "".join(f"{k},{x},{y},{z}\n" for k, (x, y, z) in enumerate(points, 1)))
        out.write(f"*ELEMENT,TYPE={kind},ELSET=EALL\n" +
                  "".join(",".join(map(str, [e] + v)) + "\n" for e, v in enumerate(elements, 1)))
        out.write(f"*MATERIAL,NAME=M\n*ELASTIC\n{E},0\n*DENSITY\n{weight / t}\n"
                  f"*SHELL SECTION,ELSET=EALL,MATERIAL=M\n{t}\n*BOUNDARY\n")
        # ccx expands a shell into a solid layer and holds a translation on
        # all of a node's expanded nodes, which keeps the fibre in the
        # symmetry plane; holding its rotation about z as well over-constrains
        # the expansion, so that degree is left to the translations.
        out.write("".join(f"{k},{d},{d}\n" for k, f in sorted(fixed.items()) for d in sorted(f) if d != 6))
        out.write(f"*NSET,NSET=EDGE\n{number[(m, m)]}\n*STEP\n*STATIC\n*DLOAD\nEALL,GRAV,1.,0.,0.,-1.\n"
                  "*NODE PRINT,NSET=EDGE\nU\n*END STEP\n")
else:
    with open(path + ".dat", "w") as out:
        out.write("problem type: 3d\nanalysis_type Static\nWriteAsciiResults\nGravityDirection 0 0 -1\nmesh\n")
        out.write("MESH dimension = 3 ElemType %s Nnode = %d\nCoordinates\n" %
                  ("Triangle" if kind == "T6" else "Quadrilateral", len(elements[0])))
        out.write("".join(f"{k} {x!r} {y!r} {z!r}\n" for k, (x, y, z) in enumerate(points, 1)))
        out.write("end coordinates\nElements\n" +
                  "".join(" ".join(map(str, [e] + v)) + " 1\n" for e, v in enumerate(elements, 1)))
        out.write(f"end elements\nmaterials\n1 E={E} nu=0 t={t} Weight={weight / t}\nend\nconstraints\n")
        out.write("".join(f"{k} {''.join('1' if d in f else '0' for d in range(1, 7))} 0 0 0 0 0 0\n"
                          for k, f in sorted(fixed.items())))
        out.write("end\nstatic_load\nself_weight_loads\n" + "".join(f"{e}\n" for e in range(1, len(elements) + 1)))
        out.write("end\nend\n")
PY
}

ratio() { python3 -c "print('%.4f' % (abs(float('$1')) / 0.3024))"; }

strakon_run() {
  local kind="$1" n="$2" name="$1-$2"
  write_model "$kind" "$n" "$WORK/$name"
  (cd "$WORK" && "$BIN/strakon" "$name.dat" >/dev/null 2>&1) || { echo "failed"; return; }
  ratio "$(awk -v c="$(cat "$WORK/$name.node")" '/^Result "Displacements/ { on = 1; next }
    on && /^End Values/ { on = 0 } on && $1 == c { print $4 }' "$WORK/$name.moravel.res")"
}

ccx_run() {
  local kind="$1" n="$2" name="$1-$2"
  [ -n "$CCX" ] || { echo "skipped"; return; }
  write_model "$kind" "$n" "$WORK/$name"
  (cd "$WORK" && "$CCX" "$name" >/dev/null 2>&1) || { echo "failed"; return; }
  ratio "$(awk -v c="$(cat "$WORK/$name.node")" '$1 == c && NF >= 4 { w = $4 } END { print w }' "$WORK/$name.dat")"
}

printf '%-8s %8s %8s %8s %8s %8s %8s %8s\n' "N x N" Q4 Q8 Q9 T6 "ccx S4" "ccx S8R" "ccx S6"
for n in $SIZES; do
  printf '%-8s %8s %8s %8s %8s %8s %8s %8s\n' "$n x $n" "$(strakon_run Q4 "$n")" "$(strakon_run Q8 "$n")" \
    "$(strakon_run Q9 "$n")" "$(strakon_run T6 "$n")" "$(ccx_run S4 "$n")" "$(ccx_run S8R "$n")" "$(ccx_run S6 "$n")"
done
