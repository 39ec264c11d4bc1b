#!/usr/bin/env bash
# Installs what the build needs, builds the programs the demo runs and runs
# them on the bundled examples in a scratch directory, printing after each run
# a result beside its reference value and where the result files are.
source "$(dirname "$0")/setup.sh"
install_packages "${BUILD_PACKAGES[@]}"
BUILD="$ROOT/build/demo"
echo "Building in $BUILD"
configure "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_BENCH=OFF
build "$BUILD" postfile_demo wigley panelprep panelsolver panelpost ondrix talvex_program strakon fluvane
BIN="$BUILD/bin"
SCRATCH="${DEMO_DIR:-$ROOT/scratch/demo}"
mkdir -p "$SCRATCH"

# run <dir> <program> <args...>: runs the program in dir with its standard
# output and error in <program>.log; a failure (an exit code other than 0 or an
# error file "err.err") names the program and shows its message.
run() {
  local dir="$1" program="$2"; shift 2
  local exe="$BIN/$program"
  [ -x "$exe" ] || exe="$BUILD/harness/$program"
  if ! (cd "$dir" && "$exe" "$@" </dev/null >"$program.log" 2>&1) || [ -e "$dir/err.err" ]; then
    echo "$program failed in $dir:" >&2
    cat "$dir/$program.log" >&2
    [ ! -e "$dir/err.err" ] || cat "$dir/err.err" >&2
    echo >&2
    exit 1
  fi
}

# figure <case> <dir>: the case's computed figure beside its reference value.
figure() {
  python3 "$ROOT/scripts/refcases.py" figure "$@"
}

# Result writer: one small result file in its three forms.
mkdir -p "$SCRATCH/postfile"
run "$SCRATCH/postfile" postfile_demo
echo "postfile: result files in $SCRATCH/postfile"

# Panel chain on the bundled Wigley hull (100 m, 18.3 knots: Froude number 0.3,
# 20 panels per transverse wavelength, three wavelengths behind the stern):
# panelprep, panelsolver, panelpost and ondrix in one directory. PANEL_SPEED
# (knots) and PANEL_PPW (panels per transverse wavelength, 15 to 40) make
# another case with the hull generator instead.
PANEL="$SCRATCH/panel"
rm -rf "$PANEL"
mkdir -p "$PANEL"
if [ -n "${PANEL_SPEED:-}${PANEL_PPW:-}" ]; then
  run "$PANEL" wigley --speed "${PANEL_SPEED:-18.3}" --ppw "${PANEL_PPW:-20}"
else
  cp "$ROOT/examples/panel/wigley/pre.txt" "$ROOT/examples/panel/wigley/pre-1.txt" "$PANEL/"
fi
run "$PANEL" panelprep
run "$PANEL" panelsolver - datos.dat X.dat Vinfinit.dat Xflot.dat PANELES.dat resultados.dat ""
run "$PANEL" panelpost
run "$PANEL" ondrix
run "$PANEL" talvex "$PANEL"
# The crests' spacing on the first cut behind the stern beside the transverse
# wavelength 2 pi U^2 / g of the Kelvin pattern.
figure wigley "$PANEL"
echo "panel chain: results in $PANEL: dawson.moravel.bon and .res (panelpost), long_cut_*.dat (ondrix), out.out (log), Longitudinal_wave_cuts.xlsx (talvex)"

# strakon on the bundled cantilever: ten beam elements with a tip load, text
# results with the mesh file (-p) and the information, error and warning files.
STRAKON="$SCRATCH/strakon"
rm -rf "$STRAKON"
mkdir -p "$STRAKON"
cp "$ROOT/examples/strakon/cantilever/cantilever.dat" "$STRAKON/"
run "$STRAKON" strakon -p -a cantilever.dat
figure cantilever "$STRAKON"
echo "strakon: results in $STRAKON: cantilever.moravel.res and .msh (Vistrel), cantilever.info (log)"
# strakon on the bundled plate: a simply supported square plate of DKT
# triangles under a uniform pressure, with the face stresses.
cp "$ROOT/examples/strakon/plate/plate.dat" "$STRAKON/"
run "$STRAKON" strakon -p -a plate.dat
figure plate "$STRAKON"
echo "strakon: plate results in $STRAKON: plate.moravel.res and .msh (Vistrel), plate.info (log)"

# strakon on the bundled modal example: the natural modes of a cantilever.
cp "$ROOT/examples/strakon/modal/modal.dat" "$STRAKON/"
run "$STRAKON" strakon -p -a modal.dat
figure modal "$STRAKON"
echo "strakon: modal results in $STRAKON: modal.moravel.res and .msh (Vistrel), modal.info (log)"
# strakon's design run on the bundled beam: a reinforced-concrete beam of 6 m
# designed to EHE; the global safety coefficient and the bars it chose.
cp "$ROOT/examples/strakon/concrete/beam.dat" "$STRAKON/"
run "$STRAKON" strakon -c beam.dat
figure concrete "$STRAKON"
echo "strakon: design results in $STRAKON/beam.res, report $STRAKON/beam.html with its images in $STRAKON/timages"

# strakon on the benchmarks of examples/strakon (written by benchmarks.py):
# the Scordelis-Lo roof of 4- and 8-noded shells, solid cantilevers of
# 10-noded tetrahedra and 20-noded hexahedra, a Newmark time history and a
# response spectrum; each figure beside its published or closed-form value.
for name in roof4 roof8 tetbeam hexbeam newmark spectrum; do
  cp "$ROOT/examples/strakon/$name/$name.dat" "$STRAKON/"
  run "$STRAKON" strakon -p -a "$name.dat"
  figure "$name" "$STRAKON"
done
echo "strakon: benchmark results in $STRAKON: roof4, roof8, tetbeam, hexbeam, newmark, spectrum .moravel.res and .msh"

# fluvane on the bundled tank: water at rest in a unit square under gravity,
# three steps; the total pressure at the bottom beside rho g h.
FLUVANE="$SCRATCH/fluvane"
rm -rf "$FLUVANE"
mkdir -p "$FLUVANE"
cp "$ROOT/examples/fluvane/tank/tank.dat" "$FLUVANE/"
run "$FLUVANE" fluvane -2D -name tank.dat
figure tank "$FLUVANE"
echo "fluvane: results in $FLUVANE: tank.dat.res (Vistrel results), tank.dat.rst (restart), tank.dat.for/.mov (forces, motion), tank.dat.skon.res/.skon.msh (wall loads for strakon -t), tank.dat.sat, tank.dat.war (messages), tank.dat.tim (CPU times)"

# fluvane on the bundled lid-driven cavity: Re 100 on 41 x 41 nodes, 300
# steps to the steady flow.
FLUVANE_CAVITY="$SCRATCH/fluvane/cavity"
rm -rf "$FLUVANE_CAVITY"
mkdir -p "$FLUVANE_CAVITY"
cp "$ROOT/examples/fluvane/cavity/cavity.dat" "$FLUVANE_CAVITY/"
run "$FLUVANE_CAVITY" fluvane -2D -name cavity.dat
figure cavity "$FLUVANE_CAVITY"
echo "fluvane: cavity results in $FLUVANE_CAVITY: cavity.dat.res (Vistrel: velocity, pressure, vorticity), cavity.dat.rst (restart)"

# fluvane's other examples, one per capability (examples/fluvane/README.md
# says what each shows): heat in a solid bar and across a fluid-solid
# interface, a transported scalar, decaying k-epsilon turbulence, a channel
# whose downstream half is a solid set solving the flow, a falling body, a
# submerged body's wall loads, a body under a free surface (".sat") and the
# shape bump; each with its figure beside the reference.
for example in conduction:2D slabs:2D phistrip:2D decay:2D solidchannel:2D freefall:3D archimedes:3D sinktrim:3D shapebump:3D; do
  name="${example%%:*}"
  dir="$SCRATCH/fluvane/$name"
  rm -rf "$dir"
  mkdir -p "$dir"
  cp "$ROOT/examples/fluvane/$name/$name.dat" "$dir/"
  run "$dir" fluvane "-${example##*:}" -name "$name.dat"
  figure "$name" "$dir"
  echo "fluvane: $name results in $dir: $(cd "$dir" && ls "$name".dat.* | paste -sd ' ')"
done

# fluvane's tool mode on the tank: a unit conversion, the meshes of the data
# file, and a restart file rebuilt from the tank's saved results.
FLUVANE_TOOLS="$SCRATCH/fluvane/tools"
rm -rf "$FLUVANE_TOOLS"
mkdir -p "$FLUVANE_TOOLS"
cp "$ROOT/examples/fluvane/tank/tank.dat" "$FLUVANE_TOOLS/"
# The tools find result blocks by upper-case names.
sed 's/^Result "Pressure (/Result "PRESSURE (/' "$FLUVANE/tank.dat.res" >"$FLUVANE_TOOLS/tank.dat.res.bak"
echo "fluvane: 2.5 m in mm: $("$BIN/fluvane" -tool Convert_Units 2.5 [m] [mm] Length)"
run "$FLUVANE_TOOLS" fluvane -2D -name tank.dat -tool Write_Mesh
run "$FLUVANE_TOOLS" fluvane -2D -name tank.dat -tool Create_Rst
echo "fluvane: tool results in $FLUVANE_TOOLS: tank.dat.out.msh (meshes), tank.dat.rst (restart at step 0 from tank.dat.res.bak)"

# Results for ParaView: res2vtk turns the cavity's flow field (its mesh written
# by fluvane's Write_Mesh tool) and the cantilever's mode shapes into VTK files:
# a .vtu per output step or mode and a .pvd collection of them per analysis,
# which ParaView (or any VTK reader) opens.
build "$BUILD" res2vtk
VTK="$SCRATCH/paraview"
rm -rf "$VTK"
mkdir -p "$VTK"
cp "$ROOT/examples/fluvane/cavity/cavity.dat" "$VTK/"
run "$VTK" fluvane -2D -name cavity.dat -tool Write_Mesh
run "$VTK" res2vtk "$FLUVANE_CAVITY/cavity.dat.res" cavity.dat.out.msh "$VTK"
run "$VTK" res2vtk "$STRAKON/modal.moravel.res" "$VTK"
echo "res2vtk: ParaView files in $VTK: open cavity.dat.TURVEX.pvd (the cavity's velocity, pressure and vorticity at each output step) and modal.moravel._Vibration_modes.pvd (the cantilever's three mode shapes as time steps 1 to 3, each with its \"Frequency\": colour by and Warp By Vector \"Vibration_Mode\")"
