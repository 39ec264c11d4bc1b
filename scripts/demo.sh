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
