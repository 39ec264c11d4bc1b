#!/usr/bin/env bash
# Runs the suite's reference cases, on the bundled examples and on the models
# that scripts/refmodels.py writes, and writes scratch/validation/index.html:
# one plot per case, the computed values beside the reference, pictures of
# fields drawn from the runs' results (the flow past the body in a channel,
# the deformed roof, a plate's mode), and the table of errors against the
# tolerances that the end-to-end tests assert. Every program is run: fluvane,
# strakon (also -c, -t and -d), the panel chain panelprep, panelsolver,
# panelpost, ondrix and talvex, and res2vtk, whose files VTK reads back.
# CalculiX (ccx), where installed, solves two of the models as a peer.
# Exits 1 when a case lies outside its tolerance. Not part of scripts/test.sh.
# VALIDATE_BUILD names another build directory to take the programs from.
source "$(dirname "$0")/setup.sh"
install_packages "${BUILD_PACKAGES[@]}" python3-matplotlib
BUILD="${VALIDATE_BUILD:-$ROOT/build/demo}"
echo "Building in $BUILD"
configure "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_BENCH=OFF
build "$BUILD" panelprep panelsolver panelpost ondrix talvex_program strakon fluvane res2vtk
# The threads the programs run with: the cores this process may use, unless
# the caller chose.
export OMP_NUM_THREADS="${OMP_NUM_THREADS:-$(nproc)}"
start=$SECONDS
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
# The flat plate, its wall-law shear the momentum wall term.
case_run plate_friction fluvane/plate/plate.dat fluvane -2D -name plate.dat
# The developed half channel beside a wall law with each two-equation model.
for model in keps:Solve_K_Epsilon komega:Solve_K_Omega sst:Solve_K_Omega_SST kkt:Solve_K_KT; do
  mkdir -p "$RUNS/turbchannel_${model%%:*}"
  python3 "$ROOT/examples/fluvane/turbchannel/turbchannel.py" "${model#*:}" >"$RUNS/turbchannel_${model%%:*}/turbchannel.dat"
  run_in "turbchannel_${model%%:*}" fluvane -2D -name turbchannel.dat
done
case_run plate strakon/plate/plate.dat strakon -p -a plate.dat
case_run cantilever strakon/cantilever/cantilever.dat strakon -p -a cantilever.dat
case_run modal strakon/modal/modal.dat strakon -p -a modal.dat
case_run concrete strakon/concrete/beam.dat strakon -c beam.dat
case_run hinge strakon/hinge/hinge.dat strakon -p -a hinge.dat
# The benchmarks of examples/strakon/benchmarks.py: the Scordelis-Lo roof of
# 4- and 8-noded shells, solid cantilevers of 10-noded tetrahedra and
# 20-noded hexahedra, a Newmark history, a response spectrum, plate modes.
for name in roof4 roof8 tetbeam hexbeam newmark spectrum platemodes; do
  case_run "$name" "strakon/$name/$name.dat" strakon -p -a "$name.dat"
done
# The turbulence models on the decaying turbulence.
for model in komega:Solve_K_Omega sst:Solve_K_Omega_SST sa:Solve_Spalart_Allmaras; do
  case_edited "decay_${model%%:*}" fluvane/decay/decay.dat "s/OutPut_Step 100/OutPut_Step 10/; s/Solve_K_Epsilon/${model#*:}/" \
    fluvane -2D -name decay.dat
done
# The generated models: plane stress and strain, DKT plates, patches of
# hexahedra and tetrahedra, 27-noded hexahedra, P-Delta, thermal loads, the
# projection tool, the peer cantilevers, the body in a channel in 3D.
python3 "$ROOT/scripts/refmodels.py" write "$RUNS" >"$RUNS/models.txt"
while read -r name arguments; do
  # shellcheck disable=SC2086
  run_in "$name" $arguments
done <"$RUNS/models.txt"
if command -v ccx >/dev/null; then
  for name in hex8beam tet4beam; do
    (cd "$RUNS/$name" && ccx -i ccx >ccx.log 2>&1) || { echo "ccx failed in $RUNS/$name" >&2; exit 1; }
  done
else
  echo "ccx absent: the CalculiX peer rows are shown without it"
fi
# strakon -d: the cantilever's results beside the closed form of a larger load.
mkdir -p "$RUNS/compare"
python3 "$ROOT/scripts/refmodels.py" compare "$RUNS/cantilever" "$RUNS/compare"
run_in compare strakon -d cantilever.moravel.res closed.res compare.log
# The panel chain on the Wigley hull, panelpost's and talvex's files checked
# in the same run directory.
mkdir -p "$RUNS/wigley"
cp "$ROOT/examples/panel/wigley/pre-1.txt" "$RUNS/wigley/"
case_run wigley panel/wigley/pre.txt panelprep
run_in wigley panelsolver - datos.dat X.dat Vinfinit.dat Xflot.dat PANELES.dat resultados.dat ""
run_in wigley panelpost
run_in wigley ondrix
run_in wigley talvex "$RUNS/wigley"
ln -s wigley "$RUNS/panelpost"
ln -s wigley "$RUNS/talvex"
# res2vtk on the roof's and the cavity's results, read back by VTK.
mkdir -p "$RUNS/res2vtk"
cp "$RUNS/roof4/roof4.moravel.res" "$RUNS/roof4/roof4.moravel.msh" "$RUNS/cavity/cavity.dat" \
  "$RUNS/cavity/cavity.dat.res" "$RUNS/res2vtk/"
run_in res2vtk fluvane -2D -name cavity.dat -tool Write_Mesh
run_in res2vtk res2vtk roof4.moravel.res vtk
run_in res2vtk res2vtk cavity.dat.res cavity.dat.out.msh vtk
echo "runs: $((SECONDS - start)) s"

# Debian's interpreter, which the matplotlib package serves.
/usr/bin/python3 "$ROOT/scripts/refcases.py" report "$RUNS" "$OUT"
