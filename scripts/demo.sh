#!/usr/bin/env bash
# Installs what the build needs, builds the suite and runs it on the bundled
# examples in a scratch directory, printing where the results are.
source "$(dirname "$0")/setup.sh"
install_packages "${BUILD_PACKAGES[@]}"
BUILD="$ROOT/build/demo"
configure_and_build "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_BENCH=OFF
BIN="$BUILD/bin"
SCRATCH="${DEMO_DIR:-$ROOT/scratch/demo}"
mkdir -p "$SCRATCH"

# Result writer: one small result file in its three forms.
mkdir -p "$SCRATCH/postfile"
(cd "$SCRATCH/postfile" && "$BIN/postfile_demo")
echo "Result files written to $SCRATCH/postfile"

# Panel chain on the bundled Wigley hull (100 m, 18.3 knots: Froude number 0.3,
# 20 panels per transverse wavelength, three wavelengths behind the stern):
# panelprep, panelsolver, panelpost and ondrix in one directory. PANEL_SPEED
# (knots) and PANEL_PPW (panels per transverse wavelength, 15 to 40) make
# another case with the hull generator instead.
PANEL="$SCRATCH/panel"
rm -rf "$PANEL"
mkdir -p "$PANEL"
if [ -n "${PANEL_SPEED:-}${PANEL_PPW:-}" ]; then
  install_packages python3
  python3 "$ROOT/examples/panel/wigley.py" --speed "${PANEL_SPEED:-18.3}" --ppw "${PANEL_PPW:-20}" --out "$PANEL"
else
  cp "$ROOT/examples/panel/wigley/pre.txt" "$ROOT/examples/panel/wigley/pre-1.txt" "$PANEL/"
fi
(
  cd "$PANEL"
  "$BIN/panelprep"
  [ ! -e err.err ] || { cat err.err; exit 1; }
  "$BIN/panelsolver" - datos.dat X.dat Vinfinit.dat Xflot.dat PANELES.dat resultados.dat ""
  [ ! -e err.err ] || { cat err.err; exit 1; }
  "$BIN/panelpost"
  "$BIN/ondrix" 2>ondrix.log
  "$BIN/talvex" "$PANEL"
)
echo "Panel chain results written to $PANEL: dawson.moravel.bon and .res (panelpost), long_cut_*.dat (ondrix), out.out (log)"
echo "Wave-cut workbook written to $PANEL/Longitudinal_wave_cuts.xlsx (talvex)"

# strakon on the bundled cantilever: ten beam elements with a tip load, text
# results with the mesh file (-p) and the information, error and warning files.
STRAKON="$SCRATCH/strakon"
rm -rf "$STRAKON"
mkdir -p "$STRAKON"
cp "$ROOT/examples/strakon/cantilever/cantilever.dat" "$STRAKON/"
(cd "$STRAKON" && "$BIN/strakon" -p -a cantilever.dat) || { cat "$STRAKON/cantilever.err"; exit 1; }
echo "strakon results written to $STRAKON: cantilever.moravel.res and .msh (Vistrel), cantilever.info (log)"

# strakon on the bundled plate: a simply supported square plate of DKT
# triangles under a uniform pressure, with the face stresses.
cp "$ROOT/examples/strakon/plate/plate.dat" "$STRAKON/"
(cd "$STRAKON" && "$BIN/strakon" -p -a plate.dat) || { cat "$STRAKON/plate.err"; exit 1; }
echo "strakon plate results written to $STRAKON: plate.moravel.res and .msh (Vistrel), plate.info (log)"

# strakon on the bundled modal example: the natural modes of a cantilever.
cp "$ROOT/examples/strakon/modal/modal.dat" "$STRAKON/"
(cd "$STRAKON" && "$BIN/strakon" -p -a modal.dat) || { cat "$STRAKON/modal.err"; exit 1; }
grep "^Freq_" "$STRAKON/modal.info"
echo "strakon modal results written to $STRAKON: modal.moravel.res and .msh (Vistrel), modal.info (log)"
