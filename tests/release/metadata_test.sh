#!/usr/bin/env bash
# The desktop files and the AppStream metainfo validate.
#   metadata_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
BUILD="$1"
SOURCE="$2"
status=0
if command -v desktop-file-validate >/dev/null; then
  for f in "$SOURCE"/data/*.desktop; do
    if ! out=$(desktop-file-validate "$f" 2>&1) || [[ -n "$out" ]]; then
      echo "FAIL: $f: $out" >&2
      status=1
    fi
  done
else
  echo "desktop-file-validate is not installed: desktop files not checked"
fi
if command -v appstreamcli >/dev/null; then
  if ! appstreamcli validate --no-net "$BUILD/org.wirepenny.Wirepenny.metainfo.xml"; then
    echo "FAIL: metainfo" >&2
    status=1
  fi
else
  echo "appstreamcli is not installed: metainfo not checked"
fi
exit $status
