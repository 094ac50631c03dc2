# Shared by scripts/run and scripts/test: installs what is missing, then configures and builds
# incrementally in build/. Sourced, not run.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# WIREPENNY_BUILD_DIR and WIREPENNY_CMAKE_ARGS choose another build folder and its options;
# WIREPENNY_BUILD_TARGETS builds only those targets.
BUILD="$ROOT/${WIREPENNY_BUILD_DIR:-build}"

PACKAGES=(
  build-essential cmake ninja-build pkg-config ccache clang-14 libfuzzer-14-dev
  qt6-base-dev qt6-base-dev-tools qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools
  qt6-charts-dev libqt6opengl6-dev qt6-multimedia-dev qt6-qpa-plugins
  libsqlitecpp-dev libsqlite3-dev libsimpleini-dev libicu-dev libsodium-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev openssl
  dpkg-dev librsvg2-bin scdoc desktop-file-utils appstream xvfb xauth xdg-utils trayer x11-apps x11-utils netpbm
  dbus python3-dbusmock libcurl4-openssl-dev qtkeychain-qt6-dev python3-aiosmtpd gnome-keyring libdw-dev
)

mkdir -p "$BUILD"
# The package manager's and the compiler's full output; only its end is shown on a failure.
LOG="$BUILD/setup.log"
: >"$LOG"
# step MESSAGE COMMAND...: one line on the terminal (none for an empty message), the command's
# output in the log.
step() {
  local message=$1
  shift
  [[ -z "$message" ]] || echo "$message"
  if ! "$@" >>"$LOG" 2>&1; then
    echo "Failed: ${message:-$*}. The end of $LOG:" >&2
    tail -n 60 "$LOG" >&2
    exit 1
  fi
}

# One query for every package: those not installed are missing.
missing=()
declare -A installed=()
while read -r name status; do
  [[ "$status" == installed ]] && installed[${name%%:*}]=1
done < <(dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
for p in "${PACKAGES[@]}"; do
  [[ -n "${installed[$p]:-}" ]] || missing+=("$p")
done
install_missing() {
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
if ((${#missing[@]})); then
  if [[ $(id -u) -eq 0 ]]; then
    step "Installing ${#missing[@]} packages..." install_missing
  else
    echo "Missing packages. Run:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
fi

JOBS="$(nproc 2>/dev/null || echo 2)"
if [[ ! -f "$BUILD/CMakeCache.txt" || -n "${WIREPENNY_CMAKE_ARGS:-}" ]]; then
  # shellcheck disable=SC2086 # the arguments are words
  step "Configuring..." cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    ${WIREPENNY_CMAKE_ARGS:-}
fi
# Builds with the whole output in the log; the terminal gets "Configuring..." when a changed
# CMakeLists makes the build configure itself again, and "Building N targets..." with ninja's own
# count once it knows it. Nothing is printed when there is nothing to do.
build() {
  # shellcheck disable=SC2086 # the targets are words
  cmake --build "$BUILD" --parallel "$JOBS" ${WIREPENNY_BUILD_TARGETS:+--target $WIREPENNY_BUILD_TARGETS} 2>&1 |
    awk -v logfile="$LOG" '
      { print >> logfile; fflush(logfile) }
      /^\[[0-9]+\/[0-9]+\] Re-running CMake/ { print "Configuring..."; fflush(); next }
      /^\[[0-9]+\/[0-9]+\] Re-checking globbed/ { next }
      !shown && /^\[[0-9]+\/[0-9]+\]/ {
        n = $1; sub(/^\[[0-9]+\//, "", n); sub(/\]$/, "", n)
        print "Building " n " targets..."; fflush(); shown = 1
      }'
}
if ! build; then
  echo "Failed: the build. The end of $LOG:" >&2
  tail -n 60 "$LOG" >&2
  exit 1
fi
