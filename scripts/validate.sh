#!/usr/bin/env bash
# Runs the suite's reference cases on the bundled examples and writes
# scratch/validation/index.html: one plot per case, the computed values beside
# the reference, pictures of fields drawn from the runs' results (the flow
# past the body in a channel, the deformed roof, a plate's mode), and the
# table of errors against the tolerances that the end-to-end tests assert.
# Exits 1 when a case lies outside its tolerance. Not part of scripts/test.sh.
source "$(dirname "$0")/setup.sh"
install_packages "${BUILD_PACKAGES[@]}" python3-matplotlib
BUILD="$ROOT/build/demo"
echo "Building in $BUILD"
configure "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_BENCH=OFF
build "$BUILD" panelprep panelsolver ondrix strakon fluvane
BIN="$BUILD/bin"
OUT="$ROOT/scratch/validation"
RUNS="$OUT/runs"
rm -rf "$OUT"
mkdir -p "$RUNS"

# run_in <name> <program and arguments...>: the program run in the case's
# run directory (output in run.log); a failure shows the log's end.
run_in() {
  local name="$1"; shift
  echo "running $name"
  if ! (cd "$RUNS/$name" && "$BIN/$1" "${@:2}" </dev/null >run.log 2>&1); then
    echo "$name failed:" >&2
    tail -20 "$RUNS/$name/run.log" >&2
    exit 1
  fi
}

# case_run <name> <example file> <program and arguments...>: the example
# copied into its own run directory and the program run there.
case_run() {
  local name="$1" file="$2"; shift 2
  mkdir -p "$RUNS/$name"
  cp "$ROOT/examples/$file" "$RUNS/$name/"
  run_in "$name" "$@"
}

# case_edited <name> <example file> <sed expression> <program and
# arguments...>: as case_run, the example's copy edited by the expression.
case_edited() {
  local name="$1" file="$2" expression="$3"; shift 3
  mkdir -p "$RUNS/$name"
  sed "$expression" "$ROOT/examples/$file" >"$RUNS/$name/$(basename "$file")"
  run_in "$name" "$@"
}

case_run cavity fluvane/cavity/cavity.dat fluvane -2D -name cavity.dat
case_run channel fluvane/channel/channel.dat fluvane -2D -name channel.dat
case_run solidchannel fluvane/solidchannel/solidchannel.dat fluvane -2D -name solidchannel.dat
case_run conduction fluvane/conduction/conduction.dat fluvane -2D -name conduction.dat
case_run slabs fluvane/slabs/slabs.dat fluvane -2D -name slabs.dat
# The decaying turbulence written every ten steps for its history.
case_edited decay fluvane/decay/decay.dat 's/OutPut_Step 100/OutPut_Step 10/' fluvane -2D -name decay.dat
case_run bodychannel fluvane/bodychannel/bodychannel.dat fluvane -2D -name bodychannel.dat
case_run transpiration fluvane/transpiration/transpiration.dat fluvane -3D -name transpiration.dat
# The flat plate with the wall-law shear as the momentum wall term.
case_edited plate_friction fluvane/plate/plate.dat 's/GiveWallLawForces/GiveWallLawForces OldLawOfTheWall/' \
  fluvane -2D -name plate.dat
case_run plate strakon/plate/plate.dat strakon -p -a plate.dat
case_run cantilever strakon/cantilever/cantilever.dat strakon -p -a cantilever.dat
case_run modal strakon/modal/modal.dat strakon -p -a modal.dat
case_run concrete strakon/concrete/beam.dat strakon -c beam.dat
# The benchmarks of examples/strakon/benchmarks.py: the Scordelis-Lo roof of
# 4- and 8-noded shells, solid cantilevers of 10-noded tetrahedra and
# 20-noded hexahedra, a Newmark history, a response spectrum, plate modes.
for name in roof4 roof8 tetbeam hexbeam newmark spectrum platemodes; do
  case_run "$name" "strakon/$name/$name.dat" strakon -p -a "$name.dat"
done
mkdir -p "$RUNS/wigley"
cp "$ROOT/examples/panel/wigley/pre-1.txt" "$RUNS/wigley/"
case_run wigley panel/wigley/pre.txt panelprep
(cd "$RUNS/wigley" && "$BIN/panelsolver" - datos.dat X.dat Vinfinit.dat Xflot.dat PANELES.dat resultados.dat "" \
  </dev/null >>run.log 2>&1 && "$BIN/ondrix" </dev/null >>run.log 2>&1) ||
  { tail -20 "$RUNS/wigley/run.log" >&2; exit 1; }

# Debian's interpreter, which the matplotlib package serves.
/usr/bin/python3 "$ROOT/scripts/refcases.py" report "$RUNS" "$OUT"
