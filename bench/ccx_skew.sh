#!/usr/bin/env bash
# Usage: bench/ccx_skew.sh [BUILD_DIR] [N ...]
# Morley's 30 degree skew plate beside CalculiX (see ccx_skew.py): soft
# simple supports, a uniform load, N x N parallelograms (default N = 8, 16,
# 32) at span/thickness 100, 1000 and 1e5; the centre deflection and both
# principal moments over Morley's thin-plate values, for strakon's Q4, Q8,
# Q9, T6 and T3 (DKT) and ccx's S4, S8R and S6 (deflection only) on the same
# meshes. CalculiX is an independent open code used only as a reference
# peer; nothing of it is linked or copied. Without ccx its columns say
# "skipped". GRADE = k in [0, 1) draws the cell lines towards the corners
# (corner cells 1 - k times the uniform size), the same count of cells.
set -euo pipefail
. "$(dirname "$0")/ccx_peer.sh" "${1:-}" build/dev optional
shift || true
SIZES="${*:-8 16 32}"

run() {
  local kind="$1" n="$2" ratio="$3" name="$1-$2-$3"
  python3 "$ROOT/bench/ccx_skew.py" "$kind" "$n" "$ratio" "$WORK/$name"
  case "$kind" in
    S*)
      [ -n "$CCX" ] || { echo skipped; return; }
      (cd "$WORK" && "$CCX" "$name" >/dev/null 2>&1) || { echo failed; return; } ;;
    *)
      (cd "$WORK" && "$BIN/strakon" "$name.dat" >/dev/null 2>&1) || { echo failed; return; } ;;
  esac
  python3 "$ROOT/bench/ccx_skew.py" --measure "$kind" "$n" "$ratio" "$WORK/$name" | tr ' ' /
}

echo "w / M1 / M2 over Morley's w = 4.08e-4 q L^4 / D, M = 1.910e-2, 1.080e-2 q L^2"
printf '%-12s %20s %20s %20s %20s %20s %8s %8s %8s\n' "n L/t" Q4 Q8 Q9 T6 T3 "ccx S4" "ccx S8R" "ccx S6"
for n in $SIZES; do
  for ratio in 100 1000 100000; do
    printf '%-12s' "$n $ratio"
    for kind in Q4 Q8 Q9 T6 T3; do
      printf ' %20s' "$(run "$kind" "$n" "$ratio")"
    done
    for kind in S4 S8R S6; do
      printf ' %8s' "$(run "$kind" "$n" "$ratio" | cut -d/ -f1)"
    done
    printf '\n'
  done
done
