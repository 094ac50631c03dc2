#!/usr/bin/env bash
# Smoke test on Wayland: under a headless Weston the program starts with its main window shown,
# a second start dials the first connection (the dialing window opens), and SIGTERM ends it
# with status 0. The windows are seen in the client's own protocol log (WAYLAND_DEBUG).
#   wayland_test.sh WIREPENNY_BINARY
set -uo pipefail
BIN="$1"
skip() {
  echo "wayland smoke test skipped: $*"
  exit 0
}
command -v weston >/dev/null || skip "weston is not installed"
plugins="$(qtpaths6 --plugin-dir 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)"
compgen -G "$plugins/platforms/libqwayland*.so" >/dev/null || skip "Qt's Wayland platform (qt6-wayland) is not installed"

WORK="$(mktemp -d)"
weston_pid=
app=
cleanup() {
  [[ -n "$app" ]] && kill -KILL "$app" 2>/dev/null
  [[ -n "$weston_pid" ]] && kill "$weston_pid" 2>/dev/null && wait "$weston_pid" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  [[ -f "$WORK/app.log" ]] && grep -v '^\[' "$WORK/app.log" | tail -20 >&2
  exit 1
}

export XDG_RUNTIME_DIR="$WORK/run" WIREPENNY_HOME="$WORK/home"
mkdir -p "$XDG_RUNTIME_DIR" "$WIREPENNY_HOME/config"
chmod 700 "$XDG_RUNTIME_DIR"
weston --backend=headless-backend.so --socket=wayland-wp --width=1024 --height=600 \
  >"$WORK/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do
  [[ -S "$XDG_RUNTIME_DIR/wayland-wp" ]] && break
  sleep 0.05
done
[[ -S "$XDG_RUNTIME_DIR/wayland-wp" ]] || { cat "$WORK/weston.log" >&2; skip "weston did not start here"; }

# Main window shown at start, and a chosen connection dials at once.
for f in WPOpt.dat "$(id -un)WPOpt.dat"; do
  printf '[Optiuni generale]\nPornireTray=0\nPornirePrimaData=0\n[Conectare]\nConectareAutomata=1\n' \
    >"$WIREPENNY_HOME/config/$f"
done
export WAYLAND_DISPLAY=wayland-wp QT_QPA_PLATFORM=wayland
unset DISPLAY
WAYLAND_DEBUG=client "$BIN" >"$WORK/app.log" 2>&1 &
app=$!
title() { grep -c "set_title(\"$1\")" "$WORK/app.log"; }
for _ in $(seq 100); do
  (($(title Wirepenny) > 0)) && break
  kill -0 "$app" 2>/dev/null || fail "the program ended at start-up"
  sleep 0.1
done
(($(title Wirepenny) > 0)) || fail "no main window"
"$BIN" 0 >"$WORK/second.log" 2>&1 || fail "the second start failed: $(cat "$WORK/second.log")"
for _ in $(seq 100); do
  grep -q 'set_title("[^"]*— Wirepenny")' "$WORK/app.log" && break
  sleep 0.1
done
grep -q 'set_title("[^"]*— Wirepenny")' "$WORK/app.log" || fail "no dialing window"
sleep "${WAYLAND_TEST_HOLD:-1}"
kill -TERM "$app"
for _ in $(seq 100); do
  kill -0 "$app" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app" 2>/dev/null && fail "the program did not end on SIGTERM"
wait "$app"
status=$?
app=
((status == 0)) || fail "exit status $status"
echo "wayland smoke test passed"
