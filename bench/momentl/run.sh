#!/usr/bin/env bash
# Benchmark: MOMENTL against GNU datamash on N observations of four numeric
# variables (default 10,000,000). momentl_bench_data writes the data file and
# the same numbers as tab-separated text; MOMENTL runs through melta with its
# report going to the results file and its observation numbers on the screen,
# datamash computes mean, sstdev, min, max, sskew and skurt of each column.
# The two sides' numbers are compared first (MOMENTL's skewness and kurtosis
# converted to datamash's sample definitions), then each side is timed
# (median of RUNS runs after a warm-up, the sides taking turns) and the
# ratio printed. MOMENTL is also timed with the numbers switched off by a
# key, which shows what the display costs, and its peak memory is shown for
# N/10 and N observations.
#
#   bench/momentl/run.sh [N]
#   BUILD=folder (default build), RUNS=n (default 5),
#   BIN=folder: take melta, momentl and momentl_bench_data from there, build nothing
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/common.sh
n=${1:-10000000}
bench_need datamash datamash
bench_programs melta momentl momentl_bench_data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The data of `count` observations in a folder of its own, with the field.
make_data() { bench_data_dir momentl_bench_data "$work/$1" "$1" ' MOMENTL BENCH'; }

# MOMENTL on the data of `count` observations; extra melta options follow.
momentl_run() {
  local count=$1
  shift
  bench_report_run "$work/$count" FIELD.TXT --line 1 "$@"
}
# Its peak memory in KB.
momentl_peak() { bench_report_peak "$work/$1" FIELD.TXT --line 1; }

columns=""
for c in 1 2 3 4; do columns="$columns mean $c sstdev $c min $c max $c sskew $c skurt $c"; done
# The helpers of common.sh have locals of their own (n, i): the functions
# here take everything they need as arguments.
# shellcheck disable=SC2086
datamash_run() { datamash -W $columns <"$1"; }

small=$((n / 10))
make_data "$small"
make_data "$n"

# Same results: min, max, mean and stddev to the digits MOMENTL prints,
# skewness and kurtosis after conversion to datamash's sample forms.
rm -f "$work/$n/R.TXT"
momentl_run "$n"
datamash_run "$work/$n/BENCH.TSV" >"$work/datamash.txt"
awk -v n="$n" -v sides="MOMENTL and datamash" "$bench_awk_near"'
  FNR == NR { for (k = 1; k <= NF; k++) dm[k] = $k; next }
  /^Basic statistics:/ { if ($NF != "N=" n) { print "MOMENTL did not report " n " observations"; bad = 1 } }
  /^Variable:/ { v++ }
  /^(min|max)=/ { split($1, f, "="); x[v, f[1]] = f[2] }
  /^mean=/ { for (k = 1; k <= NF; k++) { split($k, f, "="); x[v, f[1]] = f[2] } }
  END {
    if (v != 4) { print "MOMENTL reported " v " variables"; exit 1 }
    for (i = 1; i <= 4; i++) {
      b = 6 * (i - 1)
      near(x[i, "mean"], dm[b + 1], "mean " i); near(x[i, "stddev"], dm[b + 2], "stddev " i)
      near(x[i, "min"], dm[b + 3], "min " i); near(x[i, "max"], dm[b + 4], "max " i)
      g1 = x[i, "skewness"] * sqrt(n / (n - 1))
      near(g1 * sqrt(n * (n - 1)) / (n - 2), dm[b + 5], "skewness " i)
      g2 = (x[i, "kurtosis"] + 3) * n / (n - 1) - 3
      near(((n + 1) * g2 + 6) * (n - 1) / ((n - 2) * (n - 3)), dm[b + 6], "kurtosis " i)
    }
    exit bad
  }' "$work/datamash.txt" "$work/$n/R.TXT"
echo "MOMENTL and datamash agree on the mean, stddev, min, max, skewness and kurtosis of the 4 variables"

{ read -r t_momentl; read -r t_quiet; read -r t_datamash; } < <(bench_medians "$runs" momentl_run "$n" -- \
  momentl_run "$n" --typeahead x -- datamash_run "$work/$n/BENCH.TSV")
peak_small=$(momentl_peak "$small")
peak_full=$(momentl_peak "$n")

echo "medians of $runs runs, $n observations of 4 variables:"
bench_row "MOMENTL (observation numbers shown)" "$t_momentl"
bench_row "MOMENTL (numbers switched off by a key)" "$t_quiet"
bench_row "datamash (6 statistics of each column)" "$t_datamash"
echo "datamash / MOMENTL: $(bench_ratio "$t_datamash" "$t_momentl") (times faster)"
echo "observation numbers: $(bench_percent "$t_momentl" "$t_quiet")% of the scan"
echo "MOMENTL peak memory: $peak_small KB for $small observations, $peak_full KB for $n"
