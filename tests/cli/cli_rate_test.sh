#!/bin/bash
# wirepenny-cli rate fetch against a page server of our own on 127.0.0.1.
# Usage: cli_rate_test.sh PATH_TO_WIREPENNY_CLI (WIREPENNY_HOME and WIREPENNY_DATA_DIR set by CTest)
set -u
CLI="$1"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

rm -rf "$WIREPENNY_HOME"
work="$WIREPENNY_HOME/work"
site="$work/site"
mkdir -p "$site"

run() {
    local want="$1"
    shift
    out=$("$CLI" "$@" 2>"$work/err")
    local got=$?
    err=$(cat "$work/err")
    [ "$got" = "$want" ] || fail "wirepenny-cli $* exited $got, expected $want (stderr: $err)"
}

cat >"$site/page.html" <<'HTML'
<table>
<tr><td>EUR<!-- --></td><td>Euro</td>
<td class="bold">4,9750</td></tr>
<tr><td>USD<!-- --></td><td>Dolar</td>
<td class="bold">4.5000</td></tr>
<tr><td>100JPY<!-- --></td><td>Yen</td>
<td class="bold">2.9500</td></tr>
<tr><td>GBP<!-- --></td><td>Lira</td>
<td class="bold">-</td></tr>
</table>
HTML
cat >"$site/feed.xml" <<'XML'
<?xml version="1.0" encoding="utf-8"?>
<DataSet xmlns="http://www.bnr.ro/xsd"><Body>
<Cube date="2026-12-15"><Rate currency="EUR">5.0000</Rate><Rate currency="HUF" multiplier="100">1.2500</Rate></Cube>
<Cube date="2026-12-14"><Rate currency="EUR">4.0000</Rate></Cube>
</Body></DataSet>
XML

# The server prints its port once it listens.
/usr/bin/python3 -u - "$site" >"$work/port" 2>/dev/null <<'PY' &
import functools, http.server, sys
handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=sys.argv[1])
server = http.server.HTTPServer(("127.0.0.1", 0), handler)
print(server.server_address[1], flush=True)
server.serve_forever()
PY
server=$!
trap 'kill $server 2>/dev/null' EXIT
for _ in $(seq 50); do
    [ -s "$work/port" ] && break
    sleep 0.1
done
base="http://127.0.0.1:$(cat "$work/port")"

run 0 rate fetch "$base/page.html"
[ "$out" = "EUR 4.975
JPY 0.0295
USD 4.5" ] || fail "page rates: $out"
run 0 rate fetch "$base/feed.xml"
[ "$out" = "EUR 5
HUF 0.0125" ] || fail "feed rates: $out"

# A plan in EUR shown in USD: 4.975 / 4.5; a second fetch finds nothing to change.
mkdir -p "$work/plans"
sed -e 's/^Moneda calcul=.*/Moneda calcul=EUR (Euro)/' -e 's/^Moneda afisare=.*/Moneda afisare=USD (Dolar)/' \
    -e 's/^Paritate=.*/Paritate=1/' "$WIREPENNY_DATA_DIR/Tariffs/Demo-Hours.wp5" >"$work/plans/curs.wp5"
cp "$work/plans/curs.wp5" "$work/before.wp5"
run 0 rate fetch "$base/page.html" --plan "$work/plans/curs.wp5"
[ "$(tail -1 <<<"$out")" = "Paritate 1 -> 1.10555555555556" ] || fail "plan rate: $out"
diff <(grep -v '^Paritate=' "$work/before.wp5" | grep -v '^$') \
    <(grep -v '^Paritate=' "$work/plans/curs.wp5" | grep -v '^$') >/dev/null ||
    fail "rate fetch changed more than the rate"
run 0 rate fetch "$base/page.html" --plan "$work/plans/curs.wp5"
[ "$(tail -1 <<<"$out")" = "Paritate unchanged" ] || fail "second fetch: $out"

# A currency the source lacks, a missing page, a refused address: the plan is untouched.
cp "$work/plans/curs.wp5" "$work/before.wp5"
run 1 rate fetch "$base/feed.xml" --plan "$work/plans/curs.wp5"
run 1 rate fetch "$base/no-such-page" --plan "$work/plans/curs.wp5"
run 2 rate fetch "file://$site/page.html" --plan "$work/plans/curs.wp5"
run 2 rate fetch "http://www.example.org/x"
cmp -s "$work/before.wp5" "$work/plans/curs.wp5" || fail "a failed fetch changed the plan"

# Bad arguments.
run 2 rate
run 2 rate frob
run 2 rate fetch --plan
run 2 rate fetch "$base/page.html" --plan no-such-plan
run 2 rate fetch a b
run 0 rate fetch --help
[[ "$out" == usage:* ]] || fail "rate fetch --help prints no usage"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all rate fetch checks passed"
