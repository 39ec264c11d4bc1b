#!/usr/bin/env bash
# Installs what the build needs, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer and warnings as errors, and runs every test.
source "$(dirname "$0")/setup.sh"
install_packages "${BUILD_PACKAGES[@]}"
"$ROOT/scripts/check-format.sh"
python3 "$ROOT/scripts/check-deps.py"
BUILD="$ROOT/build/test"
configure_and_build "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON -DWERROR=ON -DBUILD_BENCH=OFF
cd "$BUILD"
export ASAN_OPTIONS=detect_leaks=1
ctest --output-on-failure -j "$(nproc)" "$@"
