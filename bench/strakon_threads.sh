#!/usr/bin/env bash
# Usage: bench/strakon_threads.sh [BUILD_DIR] [SIZE] [THREADS] [RUNS]
# Times strakon on the modal roof of bench/ccx_models.py (10 natural modes
# with the consistent mass and a short modal time history; SIZE 64 gives
# 99,590 equations) on one thread and on THREADS (default 8), the two
# alternating, RUNS times each (default 3). Prints the median wall time,
# user CPU and peak memory of each, the ratio of the wall times (the goal is
# at most 0.5 on 8 threads) and whether the results and the information
# file (but for its elapsed time) are the same bytes on both.
# Use a Release build on a quiet machine (see /proc/loadavg).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BIN="$(cd "${1:-$ROOT/build/release}" && pwd)/bin"
SIZE="${2:-64}"
THREADS="${3:-8}"
RUNS="${4:-3}"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
for t in 1 "$THREADS"; do
  mkdir -p "$WORK/t$t"
  python3 "$ROOT/bench/ccx_models.py" modal "$SIZE" "$WORK/t$t" roof >/dev/null
done
for run in $(seq "$RUNS"); do
  for t in 1 "$THREADS"; do
    (cd "$WORK/t$t" && OMP_NUM_THREADS=$t /usr/bin/time -f "%e %U %M" -o "time$run" \
      "$BIN/strakon" -i roof.info roof.dat >/dev/null 2>&1)
  done
done
python3 - "$WORK" "$THREADS" "$RUNS" <<'PY'
import statistics, sys
work, threads, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
wall = {}
for t in ("1", threads):
    rows = [list(map(float, open(f"{work}/t{t}/time{r}").read().split()[-3:])) for r in range(1, runs + 1)]
    w, u, m = (statistics.median(c) for c in zip(*rows))
    wall[t] = w
    print(f"{t} thread(s): wall {w:.2f} s (min {min(r[0] for r in rows):.2f}), user {u:.2f} s, peak {m / 1024:.0f} MiB")
print(f"ratio of the wall times, {threads} to 1 thread(s): {wall[threads] / wall['1']:.2f}")
PY
same=yes
cmp -s "$WORK/t1/roof.moravel.res" "$WORK/t$THREADS/roof.moravel.res" || same=no
cmp -s <(grep -v '^Total time' "$WORK/t1/roof.info") <(grep -v '^Total time' "$WORK/t$THREADS/roof.info") || same=no
echo "results and information the same bytes: $same"
