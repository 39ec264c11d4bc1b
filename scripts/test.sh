#!/usr/bin/env bash
# Installs what the build needs, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer and warnings as errors, and runs every test; the
# mesh-convergence runs of the panel chain (CTest label "convergence") run in
# a Release build of the panel programs instead.
source "$(dirname "$0")/setup.sh"
# LibreOffice converts the workbook of talvex in its end-to-end test.
install_packages "${BUILD_PACKAGES[@]}" libreoffice-calc-nogui
"$ROOT/scripts/check-format.sh"
BUILD="$ROOT/build/test"
configure_and_build "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON -DWERROR=ON -DBUILD_BENCH=OFF
cd "$BUILD"
export ASAN_OPTIONS=detect_leaks=1
ctest --output-on-failure -j "$(nproc)" -LE convergence "$@"
RELEASE="$ROOT/build/release"
cmake -S "$ROOT" -B "$RELEASE" -G Ninja -DCMAKE_BUILD_TYPE=Release -DWERROR=ON -DBUILD_BENCH=OFF >/dev/null
cmake --build "$RELEASE" -j "$(nproc)" --target panel_convergence_test
cd "$RELEASE"
ctest --output-on-failure -j "$(nproc)" -L convergence "$@"
