#!/usr/bin/env bash
# Builds in Release with the peer libraries and runs the benchmarks, our figure
# and the peer's side by side. Arguments pass to every benchmark program.
source "$(dirname "$0")/setup.sh"
install_packages "${BUILD_PACKAGES[@]}" libeigen3-dev libspectra-dev libopenblas-dev
BUILD="$ROOT/build/bench"
configure_and_build "$BUILD" -DCMAKE_BUILD_TYPE=Release -DBUILD_BENCH=ON
export OPENBLAS_NUM_THREADS=1
for b in "$BUILD"/bench/*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b" "$@"
done
# fluvane beside icoFoam and simpleFoam, when openfoam is installed.
"$ROOT/bench/openfoam_peer.sh" "$BUILD/bin/fluvane"
