#!/usr/bin/env bash
# Usage: bench/ccx_scordelis.sh [BUILD_DIR] [N ...]
# The Scordelis-Lo roof (MacNeal and Harder 1985): a cylindrical barrel
# vault, R = 25, L = 50, half-angle 40 degrees, t = 0.25, E = 4.32e8,
# nu = 0, self weight 90 per unit area, rigid diaphragms at the curved ends
# and free straight edges. One quarter of N x N elements (default N = 8,
# 16, 32); the vertical displacement at the midpoint of a free edge over
# the reference 0.3024, for strakon's 4-, 8- and 9-noded quadrilaterals,
# 3-noded (DKT) and 6-noded triangles (two per cell), and beside them
# CalculiX S4, S8R and S6 on the same meshes. CalculiX is an independent
# open code used only as a reference peer; nothing of it is linked or
# copied. Without ccx its columns say "skipped". With COPLANARITY set (an
# angle in radians) strakon's runs take it as their CoplanarityAngle: on a
# smooth roof the answer must not depend on it.
set -euo pipefail
. "$(dirname "$0")/ccx_peer.sh" "${1:-}" build/dev optional
shift || true
SIZES="${*:-8 16 32}"

# Writes <name>.dat (strakon) or <name>.inp (ccx) and <name>.node, the
# number of the node at the midpoint of the free edge.
write_model() {
  PYTHONPATH="$ROOT/bench" python3 - "$@" <<'PY'
import math, sys
from ccx_models import (CCX_SHELLS, held_flags, shell_grid, shell_shape, write_ccx_elements, write_ccx_nodes,
                        write_ccx_shell_held, write_ccx_shell_section, write_strakon_held, write_strakon_mesh)
kind, n, path, coplanarity = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
R, half, t, E, weight = 25.0, math.radians(40.0), 0.25, 4.32e8, 90.0
# Cells along the axis (a: 0 diaphragm, n midspan) and the angle (b: 0
# crown, n free edge).
s, number, points, elements = shell_grid(
    kind, n, n, lambda a, b: (25.0 * a / n, R * math.sin(half * b / n), R * math.cos(half * b / n)))
m = s * n
# Degrees held (1-based: ux uy uz rx ry rz): the diaphragm holds uy, uz;
# the midspan symmetry ux, ry, rz; the crown symmetry uy, rx, rz.
fixed = {}
for (i, j), k in number.items():
    f = set()
    if i == 0: f |= {2, 3}
    if i == m: f |= {1, 5, 6}
    if j == 0: f |= {2, 4, 6}
    if f: fixed[k] = held_flags(f)
with open(path + ".node", "w") as out:
    out.write(str(number[(m, m)]))
if kind in CCX_SHELLS:
    with open(path + ".inp", "w") as out:
        write_ccx_nodes(out, points)
        write_ccx_elements(out, kind, elements)
        write_ccx_shell_section(out, E, 0.0, t, weight / t)
        write_ccx_shell_held(out, fixed)
        out.write(f"*NSET,NSET=EDGE\n{number[(m, m)]}\n*STEP\n*STATIC\n*DLOAD\nEALL,GRAV,1.,0.,0.,-1.\n"
                  "*NODE PRINT,NSET=EDGE\nU\n*END STEP\n")
else:
    with open(path + ".dat", "w") as out:
        head = "problem type: 3d\nanalysis_type Static\nWriteAsciiResults\nGravityDirection 0 0 -1\n"
        if coplanarity:
            head += f"CoplanarityAngle {coplanarity}\n"
        write_strakon_mesh(out, head, "", shell_shape(kind), points, elements)
        out.write(f"materials\n1 E={E} nu=0 t={t} Weight={weight / t}\nend\n")
        write_strakon_held(out, fixed)
        out.write("static_load\nself_weight_loads\n" + "".join(f"{e[0]}\n" for e in elements) + "end\nend\n")
PY
}

ratio() { python3 -c "print('%.4f' % (abs(float('$1')) / 0.3024))"; }

strakon_run() {
  local kind="$1" n="$2" name="$1-$2"
  write_model "$kind" "$n" "$WORK/$name" "${COPLANARITY:-}"
  (cd "$WORK" && "$BIN/strakon" "$name.dat" >/dev/null 2>&1) || { echo "failed"; return; }
  ratio "$(awk -v c="$(cat "$WORK/$name.node")" '/^Result "Displacements/ { on = 1; next }
    on && /^End Values/ { on = 0 } on && $1 == c { print $4 }' "$WORK/$name.moravel.res")"
}

ccx_run() {
  local kind="$1" n="$2" name="$1-$2"
  [ -n "$CCX" ] || { echo "skipped"; return; }
  write_model "$kind" "$n" "$WORK/$name" ""
  (cd "$WORK" && "$CCX" "$name" >/dev/null 2>&1) || { echo "failed"; return; }
  ratio "$(awk -v c="$(cat "$WORK/$name.node")" '$1 == c && NF >= 4 { w = $4 } END { print w }' "$WORK/$name.dat")"
}

printf '%-8s %8s %8s %8s %8s %8s %8s %8s %8s\n' "N x N" Q4 Q8 Q9 T3 T6 "ccx S4" "ccx S8R" "ccx S6"
for n in $SIZES; do
  printf '%-8s %8s %8s %8s %8s %8s %8s %8s %8s\n' "$n x $n" "$(strakon_run Q4 "$n")" "$(strakon_run Q8 "$n")" \
    "$(strakon_run Q9 "$n")" "$(strakon_run T3 "$n")" "$(strakon_run T6 "$n")" "$(ccx_run S4 "$n")" \
    "$(ccx_run S8R "$n")" "$(ccx_run S6 "$n")"
done
