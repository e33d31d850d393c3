#!/usr/bin/env bash
# Benchmark: melta's start-up. SEARCH of an empty folder through melta (the
# field in a folder of its own, the empty folder as drive C:, one key for
# the "No such files!" notice) against grep -rnF on the same empty folder:
# both find nothing, and each run is little more than the programs starting
# and ending. Both are first checked to give the same (no) result, then
# timed in turns: each timing is a loop of LOOP runs (default 50, so that
# the timer's own start-up does not count), the medians of RUNS timings
# (default 5) are printed per run, and their ratio.
#
#   bench/startup/run.sh           (BUILD=folder, BIN=folder, RUNS=n, LOOP=n)
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/common.sh
bench_need grep grep
bench_programs melta search
loop=${LOOP:-50}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/empty" "$work/field"
printf ' SEARCH x\n' >"$work/field/FIELD.TXT"
cp "$work/field/FIELD.TXT" "$work/field.orig"

melta_once() {
  "$BIN/melta" run "$work/field/FIELD.TXT" --drive "C=$work/empty" --keys x "$@"
}
grep_once() { grep -rnF x "$work/empty"; }

# The same (no) result: SEARCH says there are no files and leaves the field
# as it was, grep prints nothing; both end with 1.
code=0
melta_once --screen "$work/screen" >"$work/melta.out" 2>&1 || code=$?
[ "$code" -eq 1 ] || { echo "SEARCH ended with $code: $(cat "$work/melta.out")" >&2; exit 1; }
grep -q "No such files!" "$work/screen" || { echo "SEARCH did not say 'No such files!'" >&2; exit 1; }
cmp -s "$work/field/FIELD.TXT" "$work/field.orig" || { echo "SEARCH changed its field" >&2; exit 1; }
[ ! -s "$work/melta.out" ] || { echo "melta printed: $(cat "$work/melta.out")" >&2; exit 1; }
code=0
grep_once >"$work/grep.out" 2>&1 || code=$?
[ "$code" -eq 1 ] && [ ! -s "$work/grep.out" ] || { echo "grep ended with $code: $(cat "$work/grep.out")" >&2; exit 1; }
echo "SEARCH of an empty folder through melta and grep -rnF x EMPTY: both find nothing"
echo "load: $(uptime)"

melta_loop() { for ((i = 0; i < loop; i++)); do melta_once >/dev/null 2>&1 || true; done; }
grep_loop() { for ((i = 0; i < loop; i++)); do grep_once >/dev/null 2>&1 || true; done; }

{ read -r tm; read -r tg; } < <(bench_medians "$runs" melta_loop -- grep_loop)
# One row: the label and the median of a loop as milliseconds per run.
per_run() { awk -v label="$1" -v t="$2" -v n="$loop" 'BEGIN { printf "%-48s %9.3f ms\n", label, 1000 * t / n }'; }
per_run "  melta run (SEARCH, empty folder), per run" "$tm"
per_run "  grep -rnF x EMPTY, per run" "$tg"
echo "  melta / grep: $(bench_ratio "$tm" "$tg")"
