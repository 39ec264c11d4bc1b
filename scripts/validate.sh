#!/usr/bin/env bash
# Runs the suite's reference cases on the bundled examples and writes
# scratch/validation/index.html: one plot per case, the computed values beside
# the reference, and the table of errors against the tolerances that the
# end-to-end tests assert. Exits 1 when a case lies outside its tolerance.
# Not part of scripts/test.sh: the cavity and the flat plate take minutes.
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

# case <name> <example file> <program and arguments...>: the example copied
# into its own run directory and the program run there (output in run.log).
case_run() {
  local name="$1" file="$2"; shift 2
  local dir="$RUNS/$name"
  mkdir -p "$dir"
  cp "$ROOT/examples/$file" "$dir/"
  echo "running $name"
  if ! (cd "$dir" && "$BIN/$1" "${@:2}" </dev/null >run.log 2>&1); then
    echo "$name failed:" >&2
    tail -20 "$dir/run.log" >&2
    exit 1
  fi
}

case_run cavity fluvane/cavity/cavity.dat fluvane -2D -name cavity.dat
case_run channel fluvane/channel/channel.dat fluvane -2D -name channel.dat
case_run solidchannel fluvane/solidchannel/solidchannel.dat fluvane -2D -name solidchannel.dat
case_run conduction fluvane/conduction/conduction.dat fluvane -2D -name conduction.dat
case_run slabs fluvane/slabs/slabs.dat fluvane -2D -name slabs.dat
case_run decay fluvane/decay/decay.dat fluvane -2D -name decay.dat
# The flat plate with the wall-law shear as the momentum wall term.
mkdir -p "$RUNS/plate_friction"
sed 's/GiveWallLawForces/GiveWallLawForces OldLawOfTheWall/' "$ROOT/examples/fluvane/plate/plate.dat" \
  >"$RUNS/plate_friction/plate.dat"
echo "running plate_friction"
(cd "$RUNS/plate_friction" && "$BIN/fluvane" -2D -name plate.dat </dev/null >run.log 2>&1) ||
  { tail -20 "$RUNS/plate_friction/run.log" >&2; exit 1; }
case_run plate strakon/plate/plate.dat strakon -p -a plate.dat
case_run cantilever strakon/cantilever/cantilever.dat strakon -p -a cantilever.dat
case_run modal strakon/modal/modal.dat strakon -p -a modal.dat
case_run concrete strakon/concrete/beam.dat strakon -c beam.dat
mkdir -p "$RUNS/wigley"
cp "$ROOT/examples/panel/wigley/pre-1.txt" "$RUNS/wigley/"
case_run wigley panel/wigley/pre.txt panelprep
(cd "$RUNS/wigley" && "$BIN/panelsolver" - datos.dat X.dat Vinfinit.dat Xflot.dat PANELES.dat resultados.dat "" \
  </dev/null >>run.log 2>&1 && "$BIN/ondrix" </dev/null >>run.log 2>&1) ||
  { tail -20 "$RUNS/wigley/run.log" >&2; exit 1; }

# Debian's interpreter, which the matplotlib package serves.
/usr/bin/python3 "$ROOT/scripts/refcases.py" report "$RUNS" "$OUT"
