#!/usr/bin/env bash
# Usage: bench/ccx_warped.sh [BUILD_DIR] [N ...]
# Warped and doubly curved shells beside CalculiX (see ccx_warped.py): the
# twisted strip on N x 6N cells (default N = 2, 4, 8), both loads, its tip
# displacement over beam theory, the strip bent in a quarter circle and
# loaded along its width on N x 12N cells, its tip displacement over curved
# beam theory with the clamp's restrained warping, and the whole pinched
# hemisphere with an 18 degree hole on 4N x 4N cells a quarter, the load
# point's displacement over 0.094, and the whole pinched cylinder with
# rigid diaphragms on 16N x 8N cells (4N x 4N an octant), the radial
# displacement under a load over 1.8248e-5; strakon's Q4, Q8, Q9 and T6 and
# ccx's S4, S8R and S6 on the same meshes, and for the arc a ccx solid of
# 12N x N x 2 twenty-node bricks. CalculiX is an independent open code used
# only as a reference peer; nothing of it is linked or copied. Without ccx
# its columns say "skipped". MODELS (a list of twist-w, twist-t, arc,
# sphere, cylinder; all but the cylinder by default) picks the models.
set -euo pipefail
. "$(dirname "$0")/ccx_peer.sh" "${1:-}" build/dev optional
shift || true
SIZES="${*:-2 4 8}"

run() {
  local model="$1" kind="$2" n="$3" name="$1-$2-$3" c d ref v
  [ "$kind" != C3D20R ] || [ "$model" = arc ] || { echo -; return; }
  read -r c d ref < <(python3 "$ROOT/bench/ccx_warped.py" "$model" "$kind" "$n" "$WORK/$name")
  case "$kind" in
    S* | C3D20R)
      [ -n "$CCX" ] || { echo skipped; return; }
      (cd "$WORK" && "$CCX" "$name" >/dev/null 2>&1) || { echo failed; return; }
      v="$(awk -v c="$c" -v d="$d" '$1 == c && NF >= 4 { w = $(d + 1) } END { print w }' "$WORK/$name.dat")" ;;
    *)
      (cd "$WORK" && "$BIN/strakon" "$name.dat" >/dev/null 2>&1) || { echo failed; return; }
      v="$(awk -v c="$c" -v d="$d" '/^Result "Displacements/ { on = 1; next }
        on && /^End Values/ { on = 0 } on && $1 == c { print $(d + 1) }' "$WORK/$name.moravel.res")" ;;
  esac
  python3 -c "print('%.4f' % (abs(float('$v')) / $ref))"
}

printf '%-16s %8s %8s %8s %8s %8s %8s %8s %8s\n' model Q4 Q8 Q9 T6 "ccx S4" "ccx S8R" "ccx S6" "C3D20R"
for n in $SIZES; do
  for model in ${MODELS:-twist-w twist-t arc sphere}; do
    size="$n"
    [ "$model" = sphere ] && size=$((4 * n))
    [ "$model" = cylinder ] && size=$((16 * n))
    printf '%-16s' "$model $size"
    for kind in Q4 Q8 Q9 T6 S4 S8R S6 C3D20R; do
      printf ' %8s' "$(run "$model" "$kind" "$size")"
    done
    printf '\n'
  done
done
