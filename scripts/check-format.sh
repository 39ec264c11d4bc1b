#!/usr/bin/env bash
# Fails when a C++ source differs from .clang-format. Generated tables are left as generated.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files '*.cpp' '*.h' | grep -v -x -f scripts/format-exempt.txt | xargs clang-format --dry-run --Werror
