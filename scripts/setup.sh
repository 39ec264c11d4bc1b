# Sourced by the other scripts: installs the Debian packages that are missing
# and offers configure/build helpers.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# package_installed <package>: whether it is installed (not merely known to
# dpkg, as a removed package whose configuration files stay is).
package_installed() {
  [[ "$(dpkg-query -W -f='${Status}' "$1" 2>/dev/null)" == *" ok installed" ]]
}

# install_packages <package>...: installs the missing ones, never removing an
# installed package (apt-get --no-remove stops instead: one that conflicts,
# such as python3-vtk9 beside ParaView's python3-paraview, fails the
# install); apt's output goes to build/install.log and is shown only when it
# fails.
install_packages() {
  local missing=()
  for p in "$@"; do
    package_installed "$p" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    local sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    mkdir -p "$ROOT/build"
    local log="$ROOT/build/install.log"
    if ! { $sudo apt-get update -qq && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-remove "${missing[@]}"; } >"$log" 2>&1; then
      cat "$log" >&2
      echo "Installing ${missing[*]} failed (log: $log)" >&2
      exit 1
    fi
  fi
}

BUILD_PACKAGES=(g++ cmake ninja-build clang-format python3 zlib1g-dev tcl-dev libgd-dev libjpeg-dev libgtest-dev libbenchmark-dev libxlsxwriter-dev libminizip-dev libeigen3-dev libspectra-dev)

# configure <dir> <cmake args...>: the output goes to <dir>/configure.log and
# is shown only when it fails.
configure() {
  local dir="$1"; shift
  mkdir -p "$dir"
  if ! cmake -S "$ROOT" -B "$dir" -G Ninja "$@" >"$dir/configure.log" 2>&1; then
    cat "$dir/configure.log" >&2
    echo "Configuring $dir failed" >&2
    exit 1
  fi
}

# build <dir> [target...]: the build's progress on one line (on a terminal),
# its output in <dir>/build.log; a failure prints the failing commands in full.
build() {
  local dir="$1"; shift
  local args=() log="$dir/build.log"
  for t in "$@"; do args+=(--target "$t"); done
  if ! cmake --build "$dir" -j "$(nproc)" "${args[@]}" 2>&1 | tee "$log" | progress_line; then
    grep -v '^\[[0-9]*/[0-9]*\] ' "$log" >&2
    echo "Building in $dir failed (log: $log)" >&2
    exit 1
  fi
}

# Shows each "[n/N] ..." line of the input over the previous one on a terminal.
progress_line() {
  if [ -t 1 ]; then
    local width=$(($(tput cols 2>/dev/null || echo 80) - 1))
    while IFS= read -r line; do
      [[ "$line" == \[* ]] && printf '\r\033[K%s' "${line:0:$width}"
    done
    printf '\r\033[K'
  else
    cat >/dev/null
  fi
}

# configure_and_build <dir> <cmake args...>
configure_and_build() {
  local dir="$1"; shift
  configure "$dir" "$@"
  build "$dir"
}
