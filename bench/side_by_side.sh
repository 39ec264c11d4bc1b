#!/usr/bin/env bash
# Usage: bench/side_by_side.sh [BIN_DIR] [NODES] [STEPS] [CORES]
# Two fluvane runs of the lid-driven cavity (NODES per side, default 149:
# about 22,000 nodes; STEPS time steps, default 20) on the same two cores
# (CORES, a taskset list, default the first two of this process's mask), two
# threads each: first one after the other, then side by side. Prints the
# wall time of each way and their ratio; the goal is side by side no slower
# in total than one after the other (ratio at most 1). Also checks that the
# four runs wrote the same results. Use a Release build on a quiet machine.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="$(cd "${1:-$ROOT/build/release/bin}" && pwd)"
NODES="${2:-149}"
STEPS="${3:-20}"
CORES="${4:-$(python3 -c 'import os; print(",".join(map(str, sorted(os.sched_getaffinity(0))[:2])))')}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
python3 "$ROOT/examples/fluvane/cavity/cavity.py" "$NODES" |
  sed -e "s/Number_of_Steps 300/Number_of_Steps $STEPS/" -e "s/OutPut_Step 300/OutPut_Step $STEPS/" >"$WORK/cavity.dat"
for run in seq1 seq2 par1 par2; do
  mkdir "$WORK/$run"
  cp "$WORK/cavity.dat" "$WORK/$run/"
done
# One run in its folder on the two cores, two threads.
run() {
  (cd "$WORK/$1" && OMP_NUM_THREADS=2 taskset -c "$CORES" "$BIN/fluvane" -2D -name cavity.dat -no_timetable \
    >stdout.txt 2>stderr.txt)
}
now() { date +%s.%N; }
start=$(now)
run seq1
run seq2
sequential=$(python3 -c "print($(now) - $start)")
start=$(now)
run par1 &
first=$!
run par2
wait "$first"
sidebyside=$(python3 -c "print($(now) - $start)")
same=yes
for run in seq2 par1 par2; do
  cmp -s "$WORK/seq1/cavity.dat.res" "$WORK/$run/cavity.dat.res" || same=no
done
echo "cores $CORES, cavity $NODES x $NODES, $STEPS steps, 2 threads per run"
printf 'one after the other: %.2f s\nside by side:        %.2f s\nratio:               %.2f\nsame results: %s\n' \
  "$sequential" "$sidebyside" "$(python3 -c "print($sidebyside / $sequential)")" "$same"
