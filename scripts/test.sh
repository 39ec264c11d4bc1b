#!/usr/bin/env bash
# Installs what the build needs, checks the code style and the dependency
# graph, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# and warnings as errors, and runs every test; the mesh-convergence runs of the
# panel chain and the flow solver's cavity (CTest label "convergence") run in
# a Release build of those programs instead, as do the runs under an
# address-space limit (label "release"), which sanitized programs cannot
# start. Quiet when all passes: CTest's summaries at the end; a failing test
# prints its output in full.
source "$(dirname "$0")/setup.sh"
# LibreOffice converts the workbook of talvex in its end-to-end test; ezdxf
# reads back the concrete design's DXF drawing; html5lib parses its report;
# NumPy and a reader of VTK files read back the files of res2vtk.
install_packages "${BUILD_PACKAGES[@]}" libreoffice-calc-nogui python3-ezdxf python3-html5lib python3-numpy
# The reader: VTK from python3-vtk9 unless one is there already (ParaView's
# python3-paraview brings its own VTK and conflicts with python3-vtk9; meshio
# serves too); never installed beside python3-paraview.
if ! /usr/bin/python3 "$ROOT/tests/vtkread.py" reader >/dev/null 2>&1 && ! package_installed python3-paraview; then
  install_packages python3-vtk9
fi
"$ROOT/scripts/check-format.sh"
python3 "$ROOT/scripts/check-deps.py"
BUILD="$ROOT/build/test"
echo "Building in $BUILD"
configure_and_build "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON -DWERROR=ON -DBUILD_BENCH=OFF
cd "$BUILD"
export ASAN_OPTIONS=detect_leaks=1
# run_tests <ctest args...>: CTest's summary, or everything but the lines of
# tests that started or passed when one fails.
run_tests() {
  local log="$PWD/ctest.log"
  if ctest --output-on-failure -j "$(nproc)" "$@" >"$log" 2>&1; then
    sed -n '/tests passed/,$p' "$log"
  else
    grep -v -E '^ +Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed ' "$log"
    exit 1
  fi
}
echo "Running the tests"
run_tests -LE "convergence|release" "$@"
RELEASE="$ROOT/build/release"
echo "Building the convergence runs and the benchmarks in $RELEASE"
configure "$RELEASE" -DCMAKE_BUILD_TYPE=Release -DWERROR=ON -DBUILD_BENCH=ON
build "$RELEASE" panel_convergence_test fluvane_cavity_test memory_cap_test benchmarks
cd "$RELEASE"
echo "Running the convergence and memory-limit tests"
run_tests -L "convergence|release" "$@"
