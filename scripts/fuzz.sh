#!/usr/bin/env bash
# Usage: scripts/fuzz.sh TARGET SECONDS
# Builds the fuzz targets with clang and libFuzzer (with ASan and UBSan) and runs
# TARGET for SECONDS on a copy of its committed corpus.
source "$(dirname "$0")/setup.sh"
if [ $# -ne 2 ]; then
  echo "usage: scripts/fuzz.sh TARGET SECONDS" >&2
  exit 2
fi
install_packages "${BUILD_PACKAGES[@]}" clang libclang-rt-14-dev
BUILD="$ROOT/build/fuzz"
cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DFUZZ=ON -DSANITIZE=ON -DBUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target "$1"
work="$BUILD/corpus-$1"
mkdir -p "$work"
cp -r "$ROOT/fuzz/corpus/$1/." "$work/"
"$BUILD/fuzz/$1" -max_total_time="$2" "$work"
