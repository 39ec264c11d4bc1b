#!/usr/bin/env bash
# Installs what the build needs, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer and warnings as errors, and runs every test.
source "$(dirname "$0")/setup.sh"
# LibreOffice converts the workbook of talvex in its end-to-end test.
install_packages "${BUILD_PACKAGES[@]}" libreoffice-calc-nogui
"$ROOT/scripts/check-format.sh"
BUILD="$ROOT/build/test"
configure_and_build "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON -DWERROR=ON -DBUILD_BENCH=OFF
cd "$BUILD"
export ASAN_OPTIONS=detect_leaks=1
ctest --output-on-failure -j "$(nproc)" "$@"
