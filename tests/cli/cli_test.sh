#!/bin/bash
# wirepenny-cli as a script sees it: exit codes, --help, one-line errors, plan check, price.
# Usage: cli_test.sh PATH_TO_WIREPENNY_CLI (WIREPENNY_HOME and WIREPENNY_DATA_DIR set by CTest)
set -u
CLI="$1"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

rm -rf "$WIREPENNY_HOME"
work="$WIREPENNY_HOME/work"
mkdir -p "$work"

# run EXPECTED_STATUS ARGS...: runs the program, keeps stdout in $out and stderr in $err.
run() {
    local want="$1"
    shift
    out=$("$CLI" "$@" 2>"$work/err")
    local got=$?
    err=$(cat "$work/err")
    [ "$got" = "$want" ] || fail "wirepenny-cli $* exited $got, expected $want (stderr: $err)"
}

# Help for each command.
for cmd in "--help" "option --help" "plan --help" "plan check --help" "plan import-kppp --help" "price --help" "sim --help" "dialup --help"; do
    # shellcheck disable=SC2086
    run 0 $cmd
    [[ "$out" == usage:* ]] || fail "$cmd prints no usage"
done

# Bad arguments: status 2 and exactly one line on stderr.
F='2024-01-08 10:00:00'
T='2024-01-08 10:05:00'
bad_cases=(
    ""
    "frobnicate"
    "plan"
    "plan frob"
    "plan check"
    "plan check a b"
    "plan check no-such-plan"
    "plan import-kppp"
    "plan import-kppp no-such-file.rst"
    "price"
    "price Default"
    "price Default --from"
    "price Default --from bad --to bad"
    "price no-such-plan --from @F --to @T"
    "price Default --from @T --to @F"
    "price Default --from @F --to @T --traffic -5"
    "price Default --from @F --to @T --free-seconds 1 --free-kb 1"
    "price Default --from @F --to @T --bogus"
    "sim"
)
for c in "${bad_cases[@]}"; do
    args=()
    for w in $c; do
        case "$w" in
        @F) args+=("$F") ;;
        @T) args+=("$T") ;;
        *) args+=("$w") ;;
        esac
    done
    run 2 "${args[@]}"
    [ "$(printf '%s\n' "$err" | wc -l)" = 1 ] && [ -n "$err" ] || fail "'$c': not one line on stderr: $err"
done

# No program runs, so the simulator does not answer.
run 2 sim list

# plan check: the shipped plans are clean.
for p in Default Demo-Hours Demo-Traffic "$WIREPENNY_DATA_DIR/Tariffs/Default.wp5"; do
    run 0 plan check "$p"
    [ -z "$out" ] || fail "plan check $p reported: $out"
done

# plan check: every kind of problem, one per line.
cat >"$work/broken.wp5" <<'PLAN'
[FormatWPT]
Versiune=1.0
[Info]
Descriere=Broken
[Luni]
Nr. paliere=2
[Luni_0]
Descriere=Morning
Inceput=0
Sfarsit=0.375
Valoare impuls=1
Per. taxare=60
[Luni_1]
Descriere=Rest
Inceput=0.354166666666667
Sfarsit=0.9
Valoare impuls=1
Per. taxare=0
[Marti]
Nr. paliere=1
[Marti_0]
Inceput=0
Sfarsit=0
Per. taxare=60
[Miercuri]
Nr. paliere=1
[Miercuri_0]
Inceput=0.75
Sfarsit=0.25
Per. taxare=60
[Joi]
Nr. paliere=1
[Joi_0]
Inceput=0
Sfarsit=0
Per. taxare=1
[Vineri]
Nr. paliere=1
[Vineri_0]
Inceput=0
Sfarsit=0
Per. taxare=1
[Sambata]
Nr. paliere=1
[Sambata_0]
Inceput=0
Sfarsit=0
Per. taxare=1
[Duminica]
Nr. paliere=1
[Duminica_0]
Inceput=0
Sfarsit=0
Per. taxare=1
[Zile speciale]
Nr=1
[ZiSpeciala_0]
Descriere=Empty day
Data=45000
Fiecare an=1
Nr. paliere=0
PLAN
run 1 plan check "$work/broken.wp5"
expected='period below 1: Monday band "Rest" (0)
overlap: Monday 08:30:00-08:59:59 "Morning" and "Rest"
gap: Monday 21:36:00-23:59:59
gap: Wednesday 06:00:00-17:59:59
special day without bands: "Empty day"'
[ "$out" = "$expected" ] || fail "plan check broken.wp5 gave:
$out"

printf '[FormatWPT]\nVersiune=0.9\n' >"$work/old.wp5"
run 1 plan check "$work/old.wp5"
[ "$out" = "version: 0.9 is older than 1.0" ] || fail "old version: $out"
printf '[Info]\nDescriere=x\n' >"$work/none.wp5"
run 1 plan check "$work/none.wp5"
[ "$out" = "version: missing (not a tariff plan file)" ] || fail "no version: $out"

# price: day band into night band on the demo plan, with known figures.
run 0 price Default --from "2024-01-08 19:55:10" --to "2024-01-08 21:10:00"
expected='impulses=76
cost=1.215
cost_mc=1.44585
cost_ma=1.44585
currency_mc=EUR
currency_ma=EUR'
[ "$out" = "$expected" ] || fail "price Default gave:
$out"

# price: the live meter and the recorded figures agree on every demo plan.
price_cases=(
    "Default|2024-01-08 19:55:10|2024-01-08 21:10:00|"
    "Default|2024-01-12 23:50:00|2024-01-13 00:20:30|"
    "Default|2025-12-31 23:58:59|2026-01-01 00:05:00|"
    "Demo-Hours|2024-03-01 09:00:00|2024-03-01 11:00:00|--free-seconds 3600"
    "Demo-Hours|2024-03-01 09:00:00|2024-03-01 09:30:00|"
    "Demo-Traffic|2024-03-01 09:00:00|2024-03-01 10:00:00|--traffic 300000000 --free-kb 1000"
    "Demo-Traffic|2024-03-01 09:00:00|2024-03-01 09:00:00|"
)
for c in "${price_cases[@]}"; do
    IFS='|' read -r plan from to extra <<<"$c"
    # shellcheck disable=SC2086
    run 0 price "$plan" --from "$from" --to "$to" $extra
    recorded="$out"
    # shellcheck disable=SC2086
    run 0 price "$plan" --from "$from" --to "$to" $extra --live
    [ "$out" = "$recorded" ] || fail "price $c: live
$out
recorded
$recorded"
    [[ "$recorded" == impulses=* ]] || fail "price $c printed: $recorded"
done

# dialup: the service and its phone book as tab-separated lines; a named backend that is
# missing says why with status 1.
WIREPENNY_DIALUP=sim run 0 dialup
[[ "$out" == "service: simulator ("* ]] || fail "dialup on the simulator printed: $out"
mkdir -p "$work/peers" "$work/bin"
printf '/dev/ttyUSB0\nconnect "/usr/sbin/chat -v -f /etc/chatscripts/gprs -T *99#"\n' >"$work/peers/provider"
printf '/dev/ttyS0\n' >"$work/peers/provider.dpkg-old"
printf '#!/bin/sh\necho "pppd version 2.4.9" >&2\n' >"$work/bin/pppd"
chmod 755 "$work/bin/pppd"
WIREPENNY_DIALUP=pppd WIREPENNY_PPP_PEERS="$work/peers" PATH="$work/bin:$PATH" run 0 dialup
want=$(printf 'service: pppd (pppd 2.4.9)\n0\tprovider\tmodem\t*99#')
[ "$out" = "$want" ] || fail "dialup on pppd printed:
$out"
if [ ! -e /usr/sbin/pppd ] && [ ! -e /sbin/pppd ] && ! command -v pppd >/dev/null; then
    WIREPENNY_DIALUP=pppd run 1 dialup
    [[ "$err" == *"not installed"* ]] || fail "dialup without pppd said: $err"
fi
run 2 dialup extra

# option: read and change settings, checked as the Options window checks them.
opt="$WIREPENNY_HOME/config/WPOpt.dat"
sec="$WIREPENNY_HOME/config/WPSec.dat"
run 0 option get PingTimeout
[ "$out" = "90" ] || fail "option get PingTimeout: $out"
run 0 option set PingTimeout 45
run 0 option get PingTimeout
[ "$out" = "45" ] || fail "option set did not stick: $out"
grep -qx 'PingTimeout=45' "$opt" || fail "PingTimeout=45 not in WPOpt.dat"
run 0 option set Ping false
run 0 option get Ping
[ "$out" = "0" ] || fail "option set Ping false: $out"
run 0 option set LimitaGalbena 12.5
run 0 option get LimitaGalbena
[ "$out" = "12.5" ] || fail "option set LimitaGalbena: $out"
run 0 option list
grep -qx "$(printf 'PingTimeout\t45')" <<<"$out" || fail "option list lacks PingTimeout"
grep -qx "$(printf 'Parola\tnot set')" <<<"$out" || fail "option list shows the password"
run 0 option get Parola
[ "$out" = "not set" ] || fail "option get Parola: $out"
before=$(cat "$opt" "$sec")
option_bad=(
    "2|set PingTimeout abc"
    "2|set PingTimeout 1.5"
    "2|set PingTimeout 0"
    "2|set DigitsOS 21"
    "2|set pingtimeout 5"
    "2|set NoSuchOption 5"
    "2|set UltimaDeschidereDB 1"
    "2|set Ping yes"
    "2|get"
    "2|set PingTimeout"
    "2|frob"
    "1|set Parola secret"
)
for c in "${option_bad[@]}"; do
    IFS='|' read -r want args <<<"$c"
    # shellcheck disable=SC2086
    run "$want" option $args
    [ -z "$out" ] || fail "option $args printed: $out"
    [ "$(wc -l <<<"$err")" = 1 ] || fail "option $args: not one line of error: $err"
done
run 2 option set FisierSunetLG "$(printf 'x.wav\n[Securitate]\nParola=')"
run 2 option set TimeServer "$(printf 'a\rb')"
[ "$(cat "$opt" "$sec")" = "$before" ] || fail "a refused option set changed the settings files"
! grep -q '^\[Securitate\]' "$opt" || fail "a line break reached WPOpt.dat"
# The network options take what the fetcher and the mailer take, as the Options window does.
before=$(cat "$opt" "$sec")
for c in "URLVersiuneNoua|http://example.com/downloads.inf" "URLVersiuneNoua|file:///etc/passwd" \
    "URLVersiuneNoua|" "ServerCurs|ftp://example.com/curs" "ServerSMTP|smtp.example.com:0" \
    "ServerSMTP|smtp.example.com 587" "ServerSMTP|smtp.example.com:65536" "UtilizatorSMTP|j doe"; do
    IFS='|' read -r name value <<<"$c"
    run 2 option set "$name" "$value"
    [[ "$err" == *"invalid value for \"$name\": "* ]] || fail "option set $name \"$value\": $err"
    [ "$(wc -l <<<"$err")" = 1 ] || fail "option set $name \"$value\": not one line: $err"
done
run 2 option set UtilizatorSMTP "$(printf 'jdoe\r\nRCPT TO:<x@example.com>')"
[ "$(cat "$opt" "$sec")" = "$before" ] || fail "a refused network option changed the settings files"
for c in "URLVersiuneNoua|https://example.com/wp/downloads.inf" \
    "ServerCurs|http://127.0.0.1:8080/curs.xml" "ServerSMTP|smtp.example.com:465" \
    "UtilizatorSMTP|name@example.com" "ServerSMTP|"; do
    IFS='|' read -r name value <<<"$c"
    run 0 option set "$name" "$value"
    run 0 option get "$name"
    [ "$out" = "$value" ] || fail "option set $name \"$value\" gave \"$out\""
done

run 0 option set PassOnRun 1
run 0 option get PassOnRun
[ "$out" = "1" ] || fail "option set PassOnRun: $out"

# Hostile plan files answer at once: refused with the field named, or loaded.
hostile() { # NAME SECTION KEY VALUE: the demo plan with one key changed
    sed "/^\[$2\]/,/^\[/ s/^$3=.*/$3=$4/" "$WIREPENNY_DATA_DIR/Tariffs/Default.wp5" >"$work/$1.wp5"
    grep -q "^$3=$4\$" "$work/$1.wp5" || printf '[%s]\n%s=%s\n' "$2" "$3" "$4" >>"$work/$1.wp5"
}
hostile vat Info TVA 2147483647
hostile count Luni "Nr. paliere" 2000000000
hostile decimals Info ZecimaleMA 2000000000
hostile value Luni_0 "Valoare impuls" 1e308
for name in vat count decimals value; do
    start=$(date +%s)
    run 1 plan check "$work/$name.wp5"
    [[ "$out" == field:*"(the plan cannot be used)"* ]] || fail "plan check $name.wp5 gave: $out"
    run 1 price "$work/$name.wp5" --from "$F" --to "$T"
    [[ "$err" == "price: not a valid tariff plan: "*": field: ["* ]] || fail "price $name: $err"
    [ $(($(date +%s) - start)) -le 5 ] || fail "$name.wp5 took more than 5 s"
done
# A plan copied from Windows with its name in capitals is found by its name.
cp "$WIREPENNY_DATA_DIR/Tariffs/Default.wp5" "$WIREPENNY_HOME/data/Tariffs/Copied.WP5"
run 0 price Copied --from "$F" --to "$T"
run 0 price copied --from "$F" --to "$T"

# A huge traffic is priced at once, live and recorded alike.
start=$(date +%s)
run 0 price Demo-Traffic --from "$F" --to "$T" --traffic 100000000000000000
recorded="$out"
run 0 price Demo-Traffic --from "$F" --to "$T" --traffic 100000000000000000 --live
[ "$out" = "$recorded" ] || fail "huge traffic: live
$out
recorded
$recorded"
[ $(($(date +%s) - start)) -le 5 ] || fail "huge traffic took more than 5 s"

# The first days of the calendar are moments like any other.
for from in "1899-12-29 23:59:00" "1899-12-30 00:00:00" "1899-12-29 00:00:00"; do
    run 0 price Default --from "$from" --to "1899-12-30 00:10:00"
    recorded="$out"
    run 0 price Default --from "$from" --to "1899-12-30 00:10:00" --live
    [ "$out" = "$recorded" ] || fail "price from $from: live
$out
recorded
$recorded"
done
run 0 price Default --from "1899-12-30 00:00:00" --to "1899-12-30 00:10:00"
[[ "$out" == impulses=1[0-9]* ]] || fail "price from the zero moment took it for now: $out"

# KPPP import: written into the plan folder, checked clean, left-out lines on stderr; an
# existing plan is untouched without --force; a refused file writes nothing.
rules="$work/isp rules.rst"
printf 'name=KPPP Test\ncurrency_symbol=EUR\ndefault=(0.1, 60)\non (monday..friday) between (8:00..17:59) use (0.2, 30)\nflat_init_costs=(0.5,0)\n' >"$rules"
run 0 plan import-kppp "$rules"
plan="$WIREPENNY_HOME/data/Tariffs/KPPP Test.wp5"
[ "$out" = "$plan" ] || fail "import-kppp printed \"$out\", expected \"$plan\""
[[ "$err" == *"isp rules.rst:5: not imported: flat_init_costs"* ]] || fail "import-kppp left-out line: $err"
run 0 plan check "KPPP Test"
run 0 price "KPPP Test" --from "2024-01-08 10:00:00" --to "2024-01-08 10:00:50"
[[ "$out" == *"cost=0.4"* ]] || fail "imported plan prices 10:00:00-10:00:50 as $out"
before=$(md5sum "$plan")
run 1 plan import-kppp "$rules"
[ "$(md5sum "$plan")" = "$before" ] || fail "import-kppp replaced a plan without --force"
run 0 plan import-kppp "$rules" --force --output "$work/out.txt"
[ -f "$work/out.txt.wp5" ] || fail "import-kppp --output PATH did not write out.txt.wp5"
printf 'name=Bad\non () between () use (0.1, 0)\n' >"$work/bad.rst"
run 1 plan import-kppp "$work/bad.rst" --output Bad
[ ! -e "$WIREPENNY_HOME/data/Tariffs/Bad.wp5" ] || fail "a refused import wrote a plan"
[[ "$err" == *"bad.rst:2: "* ]] || fail "refused import names no line: $err"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all wirepenny-cli checks passed"
