# Sourced by the scripts that run CalculiX (Debian calculix-ccx) beside
# strakon: ccx is an independent open code used only as a reference peer;
# nothing of it is linked or copied.
# Usage: . bench/ccx_peer.sh BUILD_DIR DEFAULT_BUILD [optional]
# Without ccx it says "peer absent: skipped" and ends the calling script,
# unless the third argument is "optional" (then CCX is empty). Sets ROOT,
# CCX, BIN (BUILD_DIR/bin, or ROOT/DEFAULT_BUILD/bin when BUILD_DIR is
# empty) and WORK, a temporary folder removed on exit.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
CCX="$(command -v ccx || true)"
if [ -z "$CCX" ]; then
  echo "ccx (Debian calculix-ccx) peer absent: skipped"
  [ "${3:-}" = optional ] || exit 0
fi
BIN="$(cd "${1:-$ROOT/$2}" && pwd)/bin"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
