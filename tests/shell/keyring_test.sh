#!/bin/sh
# Runs the keyring test program inside a private session bus with gnome-keyring unlocked, in a
# throwaway home so no real keyring is touched.
#   keyring_test.sh TEST_PROGRAM
set -eu
program=$1
if ! command -v dbus-run-session >/dev/null 2>&1 || ! command -v gnome-keyring-daemon >/dev/null 2>&1; then
  echo "SKIPPED: dbus-run-session and gnome-keyring-daemon are needed (packages dbus, gnome-keyring)"
  exit 77
fi
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run" WIREPENNY_KEYRING_TEST=1
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
exec dbus-run-session -- sh -c '
  printf "test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
  exec "$0"' "$program"
