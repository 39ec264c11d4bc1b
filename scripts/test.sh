#!/usr/bin/env bash
# Installs what the build needs, checks the code style and the dependency
# graph, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# and warnings as errors, and runs every test. Quiet when all passes: CTest's
# summary at the end; a failing test prints its output in full.
source "$(dirname "$0")/setup.sh"
# LibreOffice converts the workbook of talvex in its end-to-end test.
install_packages "${BUILD_PACKAGES[@]}" libreoffice-calc-nogui
"$ROOT/scripts/check-format.sh"
python3 "$ROOT/scripts/check-deps.py"
BUILD="$ROOT/build/test"
echo "Building in $BUILD"
configure_and_build "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSANITIZE=ON -DWERROR=ON -DBUILD_BENCH=OFF
cd "$BUILD"
export ASAN_OPTIONS=detect_leaks=1
echo "Running the tests"
log="$BUILD/ctest.log"
if ctest --output-on-failure -j "$(nproc)" "$@" >"$log" 2>&1; then
  sed -n '/tests passed/,$p' "$log"
else
  # Everything but the lines of tests that started or passed.
  grep -v -E '^ +Start +[0-9]+: |^ *[0-9]+/[0-9]+ Test +#[0-9]+: .* Passed ' "$log"
  exit 1
fi
