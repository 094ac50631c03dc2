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
  libgtest-dev libgmock-dev libbenchmark-dev
  dpkg-dev librsvg2-bin scdoc desktop-file-utils appstream xvfb xauth xdg-utils trayer x11-apps x11-utils netpbm
  dbus python3-dbusmock
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  if [[ $(id -u) -eq 0 ]]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "Missing packages. Run:"
    echo "  sudo apt-get install -y ${missing[*]}"
    exit 1
  fi
fi

JOBS="$(nproc 2>/dev/null || echo 2)"
if [[ ! -f "$BUILD/CMakeCache.txt" || -n "${WIREPENNY_CMAKE_ARGS:-}" ]]; then
  # shellcheck disable=SC2086 # the arguments are words
  cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo ${WIREPENNY_CMAKE_ARGS:-}
fi
# shellcheck disable=SC2086 # the targets are words
cmake --build "$BUILD" --parallel "$JOBS" ${WIREPENNY_BUILD_TARGETS:+--target $WIREPENNY_BUILD_TARGETS}
