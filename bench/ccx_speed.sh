#!/usr/bin/env bash
# Usage: bench/ccx_speed.sh [BUILD_DIR] [MODEL ...]
# Optional speed comparison with CalculiX (Debian calculix-ccx, an independent
# open code used only as a reference peer; nothing of it is linked or
# copied). Builds each model with bench/ccx_models.py in both input formats,
# runs strakon (BUILD_DIR/bin/strakon, by default build/release) and ccx on
# one thread, REPEAT times each (3 by default), and prints the median wall
# time, the peak resident memory, strakon's equations and stored profile
# positions from its .info file, the ratio of the times and the compared
# displacement (z; x for the frames) in both (for a plate also the
# thick-plate series: Navier's thin-plate series plus the shear term). A
# model is KIND:SIZE[:SOLVER] (see ccx_models.py); by default roof:64 roof:102
# roof:64:SkyLine modal:64 plate:64 plate:350 plate:408 (369,603 and
# 501,843 plate equations); frames and tetrahedra: frame:12 tower:30
# tetplate:17 tetblock:17. PEER=0 leaves ccx out. BASE=<another strakon>
# adds its run beside (the same model before a change). Prints "peer
# absent: skipped" when ccx is absent.
set -euo pipefail
. "$(dirname "$0")/ccx_peer.sh" "${1:-}" build/release
shift || true
MODELS=("$@")
[ ${#MODELS[@]} -gt 0 ] || MODELS=(roof:64 roof:102 roof:64:SkyLine modal:64 plate:64 plate:350 plate:408)
REPEAT="${REPEAT:-3}"
export OMP_NUM_THREADS=1 CCX_NPROC_EQUATION_SOLVER=1 CCX_NPROC_STIFFNESS=1 CCX_NPROC_RESULTS=1

# median_run <log> <command...>: runs the command REPEAT times in WORK and
# prints "<median seconds> <largest peak MiB>".
median_run() {
  local log="$1"; shift
  local times=() peak=0
  for _ in $(seq "$REPEAT"); do
    /usr/bin/time -f "%e %M" -o "$WORK/time" "$@" >"$log" 2>&1 || { echo "failed: $*" >&2; cat "$log" >&2; exit 1; }
    read -r t m <"$WORK/time"
    times+=("$t")
    [ "$m" -gt "$peak" ] && peak="$m"
  done
  printf '%s\n' "${times[@]}" | sort -g | awk -v p="$peak" '{ t[NR] = $1 } END { printf "%.2f %.0f\n", t[int((NR + 1) / 2)], p / 1024 }'
}

# strakon_figures <info>: "<equations> <positions>" from an information file.
strakon_figures() {
  awk -F'= ' '/^Degrees of freedom=/ { n = $2 } /^Total number of positions=/ { p = $2 } END { print n, p }' "$1"
}

# strakon_w <res> <node> <component>: the node's displacement component
# (1 = x, 3 = z) in the first result.
strakon_w() {
  awk -v c="$2" -v k="$3" '/^Result "Displacements/ { on = 1; next } on && /^End Values/ { exit }
    on && $1 == c { print $(1 + k); exit }' "$1"
}

printf '%-16s %8s %12s %9s %7s' model equations positions strakon MiB
[ -n "${BASE:-}" ] && printf ' %12s %9s %7s' "base-positions" base-s MiB
printf ' %9s %7s %6s  %s\n' ccx MiB ratio "w strakon / ccx"
for model in "${MODELS[@]}"; do
  IFS=: read -r kind size solver <<<"$model"
  name="${kind}${size}${solver:-}"
  read -r centre component < <(python3 "$ROOT/bench/ccx_models.py" "$kind" "$size" "$WORK" "$name" ${solver:-})
  read -r st sm < <(cd "$WORK" && median_run "$WORK/$name.strakon.log" "$BIN/strakon" -i "$name.info" "$name.dat")
  read -r eq pos < <(strakon_figures "$WORK/$name.info")
  w="$(strakon_w "$WORK/$name.moravel.res" "$centre" "$component")"
  line="$(printf '%-16s %8s %12s %9s %7s' "$model" "$eq" "$pos" "$st" "$sm")"
  if [ -n "${BASE:-}" ]; then
    read -r bt bm < <(cd "$WORK" && median_run "$WORK/$name.base.log" "$BASE" -i "$name.base.info" "$name.dat")
    read -r _ bpos < <(strakon_figures "$WORK/$name.base.info")
    line+="$(printf ' %12s %9s %7s' "$bpos" "$bt" "$bm")"
  fi
  ct=- cm=- cw= ratio=-
  if [ "${PEER:-1}" != 0 ]; then
    read -r ct cm < <(cd "$WORK" && median_run "$WORK/$name.ccx.log" "$CCX" "ccx_$name")
    cw="$(awk -v c="$centre" -v k="$component" '$1 == c && NF >= 4 { w = $(1 + k) } END { print w }' "$WORK/ccx_$name.dat")"
    ratio="$(awk -v a="$st" -v b="$ct" 'BEGIN { printf "%.2f", a / b }')"
  fi
  series=""
  # Simply supported plate, a = 1, t = 0.1, E = 1e6, nu = 0.3, q = 1.
  [ "$kind" = plate ] && series="$(python3 -c "D = 1e6 * 0.1**3 / (12 * 0.91); G = 1e6 / 2.6
print(' / series %.6e' % -((0.00406235 + 0.0736713 * D / (5 / 6 * G * 0.1)) / D))")"
  printf '%s %9s %7s %6s  %s / %s%s\n' "$line" "$ct" "$cm" "$ratio" "${w:--}" "${cw:--}" "$series"
done
