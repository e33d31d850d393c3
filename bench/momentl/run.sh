#!/usr/bin/env bash
# Benchmark: MOMENTL on a data file of N observations of four numeric
# variables (written by the test fixture writer), run through melta with the
# report going to the results file, against GNU datamash computing mean,
# sstdev, min, max, sskew and skurt of the same numbers as text. MOMENTL is
# also timed on a quarter of the observations, to show that its time grows
# linearly. Not run by the tests.
#
#   bench/momentl/run.sh [N]      (default 1000000; BUILD=folder, default build)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
n=${1:-1000000}
build=${BUILD:-build}
if ! command -v datamash >/dev/null; then
  echo "GNU datamash is missing; install it with: apt-get install -y datamash" >&2
  exit 1
fi
command -v cmake >/dev/null || { echo "missing cmake: apt-get install cmake g++ libgtest-dev" >&2; exit 1; }
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" --target melta momentl momentl_bench_data >/dev/null
bin=$root/$build/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Wall-clock seconds of a command (its output discarded).
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }'
}

# MOMENTL on n observations; prints its seconds.
momentl_time() {
  local count=$1 dir=$work/$1
  mkdir -p "$dir"
  "$bin/momentl_bench_data" "$count" "$dir"
  printf ' MOMENTL BENCH\n' >"$dir/FIELD.TXT"
  local t
  t=$(cd "$dir" && seconds "$bin/melta" run FIELD.TXT --line 1 --results R.TXT --timeout 3600)
  grep -q "^Basic statistics: BENCH N=$count\$" "$dir/R.TXT" || { echo "MOMENTL did not report $count observations" >&2; exit 1; }
  echo "$t"
}

quarter=$((n / 4))
t_quarter=$(momentl_time "$quarter")
t_full=$(momentl_time "$n")
columns=""
for c in 1 2 3 4; do columns="$columns mean $c sstdev $c min $c max $c sskew $c skurt $c"; done
# shellcheck disable=SC2086
t_datamash=$(seconds datamash -W $columns <"$work/$n/BENCH.TSV")

echo "--- MOMENTL report ($n observations, from the results file):"
cat "$work/$n/R.TXT"
echo "--- datamash (mean sstdev min max sskew skurt of each column):"
# shellcheck disable=SC2086
datamash -W $columns <"$work/$n/BENCH.TSV" | tr '\t' '\n' | paste - - - - - -
echo "---"
awk -v q="$quarter" -v tq="$t_quarter" -v n="$n" -v tn="$t_full" -v td="$t_datamash" 'BEGIN {
  printf "MOMENTL  %8d observations: %7.3f s (%.3f us per observation)\n", q, tq, 1e6 * tq / q
  printf "MOMENTL  %8d observations: %7.3f s (%.3f us per observation)\n", n, tn, 1e6 * tn / n
  printf "datamash %8d observations: %7.3f s\n", n, td
  printf "MOMENTL / datamash: %.2f\n", tn / td
}'
