#!/bin/bash
# wirepenny-cli db as a script sees it: statistics, HTML and CSV export, recalculation.
# Usage: cli_db_test.sh PATH_TO_WIREPENNY_CLI PATH_TO_DBFILL (WIREPENNY_HOME, WIREPENNY_DATA_DIR
# and TZ=UTC set by CTest)
set -u
CLI="$1"
FILL="$2"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[ -n "${WIREPENNY_HOME:-}" ] || { echo "WIREPENNY_HOME is not set"; exit 1; }
rm -rf "$WIREPENNY_HOME"
work="$WIREPENNY_HOME/work"
mkdir -p "$work"

run() {
    local want="$1"
    shift
    out=$("$CLI" "$@" 2>"$work/err")
    local got=$?
    err=$(cat "$work/err")
    [ "$got" = "$want" ] || fail "wirepenny-cli $* exited $got, expected $want (stderr: $err)"
}
# key KEY: the value of KEY= in $out.
key() { printf '%s\n' "$out" | sed -n "s/^$1=//p"; }
expect_key() {
    local got
    got=$(key "$1")
    [ "$got" = "$2" ] || fail "$1=$got, expected $2"
}
# Numbers compared to 1e-9.
expect_num() {
    awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; if (d < 0) d = -d; exit !(d < 1e-9) }' ||
        fail "$3: $1, expected $2"
}

# Help for each subcommand.
for cmd in "db --help" "db stats --help" "db export --help" "db recalc --help"; do
    # shellcheck disable=SC2086
    run 0 $cmd
    [[ "$out" == usage:* ]] || fail "$cmd prints no usage"
done

# No database yet: status 2, nothing created.
run 2 db stats
[ -z "$(find "$WIREPENNY_HOME" -name 'WirepennyDB.dat')" ] || fail "db stats created a database"

T=$'\t'
fill() { "$FILL" "$1" || fail "dbfill $1"; }
db="$work/main.dat"
fill "$db" <<RECORDS
ANA${T}Dial Home${T}2024-01-10 09:00:00${T}2024-01-10 09:10:00${T}Default${T}1${T}1${T}EUR${T}EUR${T}2${T}2${T}1000${T}2
ana${T}Dial Home${T}2024-01-16 10:00:00${T}2024-01-16 10:30:00${T}Default${T}1.19${T}1.19${T}EUR${T}EUR${T}2${T}2${T}1048576${T}2
Ștefan${T}Dial <Work> & Co${T}2024-01-17 23:50:00${T}2024-01-18 00:10:00${T}Default${T}2.5${T}2.5${T}EUR${T}EUR${T}2${T}2${T}2097152${T}1
ana${T}Dial Home${T}2024-01-18 12:00:00${T}2024-01-18 12:20:00${T}Default${T}2.5${T}2.5${T}EUR${T}EUR${T}2${T}2${T}0${T}0
bob${T}o'brien%_x${T}2024-01-20 08:00:00${T}2024-01-20 08:01:00${T}Demo-Hours${T}0.5${T}2.49${T}EUR${T}RON${T}2${T}2${T}524288${T}3
șerban${T}${T}2024-01-20 23:59:59.999${T}2024-01-21 00:00:30${T}Missing${T}0${T}0${T}EUR${T}EUR${T}2${T}2${T}0${T}2
RECORDS

# Bad arguments: status 2 and one line.
bad_cases=(
    "db"
    "db frob"
    "db stats --date 2024-02-30"
    "db stats --date 20240101"
    "db stats --user a"
    "db stats --invoicing-day 0"
    "db stats --invoicing-day 32"
    "db export"
    "db export --html a --csv b"
    "db export --csv - --from 2024-02-01 --to 2024-01-01"
    "db export --csv - --period all --from 2024-01-01"
    "db export --csv - --period yesterday"
    "db recalc --bogus"
    "db stats --db $work/none.dat"
)
for c in "${bad_cases[@]}"; do
    # shellcheck disable=SC2086
    run 2 $c
    [ "$(printf '%s\n' "$err" | wc -l)" = 1 ] && [ -n "$err" ] || fail "'$c': not one line on stderr: $err"
done

# A damaged file: status 1 with one line, and the file is left as it was.
printf 'this is not a database at all, not even close................' >"$work/bad.dat"
before=$(md5sum <"$work/bad.dat")
run 1 db stats --db "$work/bad.dat"
[ "$(md5sum <"$work/bad.dat")" = "$before" ] || fail "a damaged file was changed"
[ "$(printf '%s\n' "$err" | wc -l)" = 1 ] || fail "damaged file: not one line: $err"

# stats: period 16 Jan - 15 Feb with invoicing day 15, up to the 20th.
run 0 db stats --db "$db" --date 2024-01-20 --invoicing-day 15
expect_key day 2024-01-20
expect_key period_start 2024-01-16
expect_key period_end 2024-02-15
expect_key days_so_far 5
expect_key period_days 31
expect_key period_count 5
expect_num "$(key period_cost_ma)" 8.68 period_cost_ma
expect_num "$(key period_cost_mc)" 6.69 period_cost_mc
expect_key currency_mc EUR
expect_key currency_ma EUR
# The record that began at 23:59:59.999 belongs to the 20th.
expect_key today_count 2
expect_num "$(key today_cost_ma)" 2.49 today_cost_ma
expect_num "$(key today_duration_s)" 90.001 today_duration_s
expect_num "$(key period_duration_s)" 4290.001 period_duration_s
# Two days cost 2.5: the earlier one holds the record.
expect_num "$(key record_cost_ma)" 2.5 record_cost_ma
expect_key record_cost_day 2024-01-17
expect_key record_duration_day 2024-01-16
expect_num "$(key record_duration_s)" 1800 record_duration_s
expect_key record_traffic_day 2024-01-17
expect_num "$(key record_traffic_mb)" 2 record_traffic_mb
expect_num "$(key average_cost_ma)" 1.736 average_cost_ma
expect_num "$(key average_duration_s)" 858 average_duration_s
expect_num "$(key projected_cost_ma)" 53.816 projected_cost_ma
[ "$(printf '%s\n' "$out" | wc -l)" = 26 ] || fail "stats printed $(printf '%s\n' "$out" | wc -l) lines"
# Invoicing day 31: the calendar month.
run 0 db stats --db "$db" --date 2024-01-20 --invoicing-day 31
expect_key period_start 2024-01-01
expect_key period_end 2024-01-31
expect_key period_count 6
# No record in the period: the record days are empty.
run 0 db stats --db "$db" --date 2023-06-01
expect_key period_count 0
expect_key record_cost_day ""

# HTML export: UTF-8 line, escapes, empty cells, CR LF, totals.
html="$work/list.html"
run 0 db export --db "$db" --html "$html"
grep -q 'CONTENT="text/html; charset=utf-8"' "$html" || fail "no utf-8 META line"
grep -q 'Dial &lt;Work&gt; &amp; Co' "$html" || fail "connection name not escaped"
grep -q "o'brien%_x" "$html" || fail "quote or percent changed"
grep -q '<td align="left">&nbsp;</td>' "$html" || fail "no &nbsp; for the empty connection"
[ "$(grep -c $'\r$' "$html")" = "$(wc -l <"$html")" ] || fail "not every HTML line ends in CR LF"
grep -q '<td align="right">9.68 (?)</td>' "$html" ||
    fail "cost total with two display currencies: $(grep -A1 'Online time' "$html" | tail -1)"
grep -q '<td align="right">3.50 MB</td>' "$html" || fail "traffic total does not sum every row"
grep -q '<td align="right">01:21:30</td>' "$html" || fail "time total does not sum every row"
[ "$(grep -c '^<tr>' "$html")" = 9 ] || fail "not 6 rows plus 3 header rows"
# Standard output gets the same bytes.
"$CLI" db export --db "$db" --html - >"$work/stdout.html" 2>/dev/null
cmp -s "$work/stdout.html" "$html" || fail "HTML on standard output differs from the file"

# CSV: header of the stored names, raw values, CR LF.
csv="$work/all.csv"
run 0 db export --db "$db" --csv "$csv"
head -1 "$csv" | grep -q '^ID,User,Conexiune,Viteza conectare,Moment conectare,' ||
    fail "CSV header: $(head -1 "$csv")"
[ "$(grep -c $'\r$' "$csv")" = 7 ] || fail "CSV: not 7 CR LF lines"
grep -q '^3,Ștefan,Dial <Work> & Co,0,2024-01-17 23:50:00,2024-01-18 00:10:00,1200,Default,0,2.5,2.5,EUR,EUR,2,2,' "$csv" ||
    fail "CSV row 3: $(sed -n 4p "$csv")"
grep -q '^6,șerban,,0,2024-01-20 23:59:59,2024-01-21 00:00:30,30.001,' "$csv" ||
    fail "CSV row 6: $(sed -n 7p "$csv")"

# Prefix filters are literal and case-insensitive.
ids() { "$CLI" db export --db "$db" --csv - "$@" 2>/dev/null | tail -n +2 | cut -d, -f1 | tr -d '\r' | tr '\n' ' '; }
[ "$(ids --connection "O'BRIEN%_")" = "5 " ] || fail "quote/percent prefix: $(ids --connection "O'BRIEN%_")"
[ "$(ids --connection "%")" = "" ] || fail "% matched something"
[ "$(ids --connection "_")" = "" ] || fail "_ matched something"
[ "$(ids --user "Ș")" = "3 6 " ] || fail "non-ASCII prefix: $(ids --user "Ș")"
[ "$(ids --user "an")" = "1 2 4 " ] || fail "case-insensitive prefix: $(ids --user "an")"
[ "$(ids --user "na")" = "" ] || fail "a name containing the text further on matched"
[ "$(ids --from 2024-01-18 --to 2024-01-20)" = "4 5 6 " ] || fail "day range: $(ids --from 2024-01-18 --to 2024-01-20)"
[ "$(ids --to 2024-01-16)" = "1 2 " ] || fail "--to alone: $(ids --to 2024-01-16)"

# An unwritable target: status 1, the old file kept.
mkdir -p "$work/ro"
echo old >"$work/ro/keep.csv"
chmod 555 "$work/ro"
if [ ! -w "$work/ro" ]; then
    run 1 db export --db "$db" --csv "$work/ro/keep.csv"
    [ "$(cat "$work/ro/keep.csv")" = old ] || fail "the old file was not kept"
fi
chmod 755 "$work/ro"
run 1 db export --db "$db" --csv "$work"

# recalc: a plan that cannot be loaded is named and nothing changes.
before=$(md5sum <"$csv")
run 1 db recalc --db "$db"
[[ "$err" == *Missing* ]] || fail "the missing plan is not named: $err"
run 1 db recalc --db "$db" --plan No-Such-Plan
"$CLI" db export --db "$db" --csv "$csv"
[ "$(md5sum <"$csv")" = "$before" ] || fail "a failed recalculation changed the table"

# recalc: included time counts only what began earlier in the period.
db2="$work/recalc.dat"
fill "$db2" <<RECORDS
u1${T}c${T}2024-03-16 08:00:00${T}2024-03-16 17:50:00${T}Demo-Hours${T}0${T}0${T}EUR${T}RON${T}2${T}2${T}0${T}2
u1${T}c${T}2024-03-17 10:00:00${T}2024-03-17 10:30:00${T}Demo-Hours${T}0${T}0${T}EUR${T}RON${T}2${T}2${T}0${T}2
u2${T}c${T}2024-03-17 09:00:00${T}2024-03-17 09:05:00${T}Default${T}9${T}9${T}EUR${T}EUR${T}2${T}2${T}0${T}2
RECORDS
"$CLI" db export --db "$db2" --csv "$work/db2-before.csv"
run 0 db recalc --db "$db2" --invoicing-day 15 --plan Demo-Hours --dry-run
recalc_out="$out"
line2=$(printf '%s\n' "$recalc_out" | grep '^record id=2 ')
[[ "$line2" == *" free_s=300" ]] || fail "record 2 free time: $line2"
[[ "$(printf '%s\n' "$recalc_out" | grep '^record id=1 ')" == *" free_s=36000" ]] || fail "record 1: $recalc_out"
[[ "$(printf '%s\n' "$recalc_out" | grep '^record id=3 ')" == *" free_s=600" ]] || fail "record 3: $recalc_out"
run 0 price Demo-Hours --from "2024-03-17 10:00:00" --to "2024-03-17 10:30:00" --free-seconds 300
want="record id=2 impulses=$(key impulses) cost_mc=$(key cost_mc) cost_ma=$(key cost_ma) was_cost_ma=0 free_s=300"
[ "$line2" = "$want" ] || fail "recalc and price differ:
$line2
$want"
total=$(printf '%s\n' "$recalc_out" | tail -1)
[[ "$total" == "total records=3 "*" was_cost_ma=9 currency_mc=EUR currency_ma=RON" ]] ||
    fail "total line: $total"
"$CLI" db export --db "$db2" --csv "$work/db2-after.csv"
cmp -s "$work/db2-before.csv" "$work/db2-after.csv" || fail "--dry-run changed the table"

# Own plans: the display currencies differ between the records, so the total says "(?)".
run 0 db recalc --db "$db2" --invoicing-day 15 --dry-run
[[ "$(printf '%s\n' "$out" | tail -1)" == *"currency_ma=(?)" ]] || fail "own plans total: $out"

# A plan file is for previews only.
run 2 db recalc --db "$db2" --plan "$WIREPENNY_DATA_DIR/Tariffs/Default.wp5"
run 0 db recalc --db "$db2" --plan "$WIREPENNY_DATA_DIR/Tariffs/Default.wp5" --dry-run

# A write changes only the filtered records.
run 0 db recalc --db "$db2" --invoicing-day 15 --plan Default --user u2
"$CLI" db export --db "$db2" --csv "$work/db2-written.csv"
diff <(sed -n 2,3p "$work/db2-before.csv") <(sed -n 2,3p "$work/db2-written.csv") >/dev/null ||
    fail "records outside the filter changed"
cmp -s "$work/db2-before.csv" "$work/db2-written.csv" && fail "the filtered record did not change"
written=$(sed -n 4p "$work/db2-written.csv")
run 0 price Default --from "2024-03-17 09:00:00" --to "2024-03-17 09:05:00"
[[ "$written" == *",Default,$(key impulses),$(key cost_mc),$(key cost_ma),EUR,EUR,2,2,"* ]] ||
    fail "written record 3: $written"

if [ "$failures" -ne 0 ]; then
    echo "$failures failure(s)"
    exit 1
fi
echo "all wirepenny-cli db checks passed"
