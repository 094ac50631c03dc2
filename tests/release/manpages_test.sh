#!/usr/bin/env bash
# Every program has a manual page that renders, and every option its --help prints (and every
# wirepenny-cli command with its own options) appears on it.
#   manpages_test.sh SOURCE_DIR BUILD_DIR PROGRAM...
set -uo pipefail
SOURCE="$1"
BUILD="$2"
shift 2
PROGRAMS=("$@")
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}
export QT_QPA_PLATFORM=offscreen WIREPENNY_HOME="$(mktemp -d)"
trap 'rm -rf "$WIREPENNY_HOME"' EXIT

# The options a help text names: long ones and single-letter ones at the start of a line.
options_of() {
  grep -oE '(^|[[:space:][(|])--?[a-zA-Z][a-zA-Z0-9-]*' | sed -E 's/^[[:space:][(|]*//' | sort -u
}
check_page() { # PAGE_SOURCE HELP_TEXT WHAT
  local page=$1 help=$2 what=$3 opt
  while read -r opt; do
    [[ -z "$opt" ]] && continue
    grep -qF -- "$opt" "$page" || fail "$(basename "$page"): $what prints $opt, the page does not name it"
  done < <(options_of <<<"$help")
}

cli=
for path in "${PROGRAMS[@]}"; do
  program=$(basename "$path")
  [[ "$program" == wirepenny-cli ]] && cli="$path"
  page="$SOURCE/docs/man/$program.1.scd"
  [[ -f "$page" ]] || { fail "$program has no manual page"; continue; }
  if [[ -f "$BUILD/man/$program.1.gz" ]] && command -v man >/dev/null; then
    man -l "$BUILD/man/$program.1.gz" >/dev/null 2>&1 || fail "$program.1 does not render"
  fi
  help="$("$path" --help 2>&1)" || fail "$program --help exits with an error"
  check_page "$page" "$help" "$program --help"
done

# Each wirepenny-cli command and subcommand: named on the page, and its options too.
page="$SOURCE/docs/man/wirepenny-cli.1.scd"
commands_of() { # the first words of the lines under "Commands:"
  awk '/^Commands:/ {on = 1; next} on && /^  [a-z]/ {print $1} on && /^$/ {on = 0}'
}
if [[ -n "$cli" ]]; then
  while read -r command; do
    grep -qE "^## $command( |$)" "$page" || fail "wirepenny-cli.1: no section for \"$command\""
    help="$("$cli" "$command" --help 2>&1)"
    check_page "$page" "$help" "wirepenny-cli $command --help"
    while read -r sub; do
      grep -qE "^## $command $sub( |$)" "$page" ||
        fail "wirepenny-cli.1: no section for \"$command $sub\""
      check_page "$page" "$("$cli" "$command" "$sub" --help 2>&1)" \
        "wirepenny-cli $command $sub --help"
    done < <(commands_of <<<"$help")
  done < <("$cli" --help | commands_of)
fi
exit $status
