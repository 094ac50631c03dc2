#!/usr/bin/env bash
# Builds the Debian package from the build tree's install rules, unpacks it into a scratch root
# and runs the programs from there against the data they find beside themselves.
#   package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
BUILD="$1"
SOURCE="$2"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

(cd "$BUILD" && cpack -G DEB -B "$WORK/out" >"$WORK/cpack.log" 2>&1) ||
  { cat "$WORK/cpack.log" >&2; fail "cpack"; }
deb=$(ls "$WORK"/out/wirepenny_*_*.deb)
[[ $(basename "$deb") =~ ^wirepenny_[0-9][0-9.]*_[a-z0-9]+\.deb$ ]] || fail "package name $deb"

root="$WORK/root"
dpkg -x "$deb" "$root"
for f in usr/bin/wirepenny usr/bin/wirepenny-cli usr/share/applications/wirepenny.desktop \
  usr/share/metainfo/org.wirepenny.Wirepenny.metainfo.xml \
  usr/share/icons/hicolor/scalable/apps/wirepenny.svg \
  usr/share/icons/hicolor/48x48/apps/wirepenny.png usr/share/doc/wirepenny/copyright \
  usr/share/wirepenny/Tariffs/Default.wp5 usr/share/wirepenny/Sounds/notify.wav; do
  [[ -e "$root/$f" ]] || fail "missing $f"
done
for dir in Help Doc; do
  if [[ -d "$SOURCE/data/$dir" ]]; then
    [[ -d "$root/usr/share/wirepenny/$dir" ]] || fail "missing usr/share/wirepenny/$dir"
  fi
done
# Every program the build made is in the package.
for program in wirepenny-te wpshield wpkill; do
  if [[ -x "$(dirname "$(find "$BUILD" -name wirepenny-cli -type f -perm -u+x | head -1)")/$program" ]]; then
    [[ -x "$root/usr/bin/$program" ]] || fail "missing usr/bin/$program"
  fi
done

control="$(dpkg-deb -f "$deb")"
grep -q '^Depends: .*libqt6' <<<"$control" || fail "no computed Qt dependency: $control"
# Loaded only when a report is mailed: named by hand, the library scan cannot see it.
grep -q '^Depends: .*libcurl4' <<<"$control" || fail "no libcurl dependency: $control"
grep -q '^Suggests: .*network-manager.*ppp' <<<"$control" || fail "no suggests: $control"

# The programs run from the scratch root with the data installed beside them, not the source
# tree's.
unset WIREPENNY_DATA_DIR
export WIREPENNY_HOME="$WORK/home" QT_QPA_PLATFORM=offscreen
version="$("$root/usr/bin/wirepenny" --version)" || fail "wirepenny --version"
grep -q '[0-9]\.[0-9]' <<<"$version" || fail "version line: $version"
cli_version="$("$root/usr/bin/wirepenny-cli" --version)" || fail "wirepenny-cli --version"
[[ "$cli_version" == *"${version##* }"* ]] || fail "versions differ: '$version' / '$cli_version'"
"$root/usr/bin/wirepenny-cli" plan check Default >"$WORK/check.log" 2>&1 ||
  { cat "$WORK/check.log" >&2; fail "plan check of the installed default plan"; }
# The user's plans were copied from the installed ones.
cmp -s "$WIREPENNY_HOME/data/Tariffs/Default.wp5" "$root/usr/share/wirepenny/Tariffs/Default.wp5" ||
  fail "the user's plans do not come from the installed data"

if command -v lintian >/dev/null; then
  lintian --allow-root --no-tag-display-limit "$deb" >"$WORK/lintian.log" 2>&1 || true
  if grep -q '^E:' "$WORK/lintian.log"; then
    cat "$WORK/lintian.log" >&2
    fail "lintian errors"
  fi
else
  echo "lintian is not installed: its check is skipped"
fi
echo "package test passed: $(basename "$deb")"
