#!/usr/bin/env bash
# Benchmark: MOMFREQ against GNU datamash on N observations of four numeric
# variables (default 10,000,000) in (0,5), none on a whole number.
# momfreq_bench_data writes the data file and the same numbers as
# tab-separated text; MOMFREQ runs through melta with its default classes
# (0,1], ..., (4,5], its report going to the results file and its
# observation numbers on the screen. datamash computes the same means and
# standard deviations (mean and sstdev of each column, one pass) and the same
# class frequencies (each column binned by bin:1 and counted by groups).
# Both sides' numbers are compared first, then each side is timed (median of
# RUNS runs after a warm-up, the sides taking turns) and the ratio printed,
# also against the means and standard deviations alone; MOMFREQ's peak
# memory is shown for N/10 and N observations.
#
#   bench/momfreq/run.sh [N]
#   BUILD=folder (default build), RUNS=n (default 5),
#   BIN=folder: take melta, momfreq and momfreq_bench_data from there, build nothing
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/common.sh
n=${1:-10000000}
bench_need datamash datamash
bench_programs melta momfreq momfreq_bench_data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The helpers of common.sh have locals of their own (n, i): the functions
# here take everything they need as arguments.

# The data of `count` observations in a folder of its own, with the field.
make_data() { bench_data_dir momfreq_bench_data "$work/$1" "$1" ' MOMFREQ BENCH'; }

# MOMFREQ on the data of `count` observations, and its peak memory in KB.
momfreq_run() { bench_report_run "$work/$1" FIELD.TXT --line 1; }
momfreq_peak() { bench_report_peak "$work/$1" FIELD.TXT --line 1; }

# Means and standard deviations: "mean sd" per column, one line each.
datamash_moments() { datamash -W mean 1 sstdev 1 mean 2 sstdev 2 mean 3 sstdev 3 mean 4 sstdev 4 <"$1"; }
# The class frequencies: "column bin count" lines.
datamash_frequencies() {
  local c
  for c in 1 2 3 4; do
    datamash -W bin:1 "$c" <"$1" | datamash -s -g 1 count 1 | sed "s/^/$c\t/"
  done
}
datamash_all() {
  datamash_moments "$1"
  datamash_frequencies "$1"
}

small=$((n / 10))
make_data "$small"
make_data "$n"
tsv=$work/$n/BENCH.TSV

# Same results: means and standard deviations to the digits MOMFREQ prints,
# the class counts exactly.
rm -f "$work/$n/R.TXT"
momfreq_run "$n"
datamash_moments "$tsv" >"$work/moments.txt"
datamash_frequencies "$tsv" >"$work/frequencies.txt"
awk -v n="$n" -v sides="MOMFREQ and datamash" "$bench_awk_near"'
  FILENAME ~ /moments/ { for (k = 1; k <= NF; k++) dm[k] = $k; next }
  FILENAME ~ /frequencies/ { f[$1, $2 + 1] = $3; next }
  /^ in BENCH N=/ { if ($3 != "N=" n) { print "MOMFREQ did not count " n " observations"; bad = 1 } }
  /^ (UNIFORM|TRIANGLE|SKEWED|HALVES) / {
    v++
    near($2, dm[2 * v - 1], "mean " v); near($3, dm[2 * v], "stddev " v)
    if ($4 != 0) { print "MOMFREQ left " $4 " values of variable " v " out"; bad = 1 }
    for (k = 1; k <= 5; k++) if ($(4 + k) != f[v, k] + 0) {
      printf "MOMFREQ and datamash differ: class %d of variable %d: %s against %s\n", k, v, $(4 + k), f[v, k] + 0; bad = 1
    }
  }
  END { if (v != 4) { print "MOMFREQ reported " v " variables"; exit 1 } exit bad }' \
  "$work/moments.txt" "$work/frequencies.txt" "$work/$n/R.TXT"
echo "MOMFREQ and datamash agree on the means, standard deviations and class frequencies of the 4 variables"

{ read -r t_momfreq; read -r t_datamash; read -r t_moments; } < <(bench_medians "$runs" momfreq_run "$n" -- \
  datamash_all "$tsv" -- datamash_moments "$tsv")
peak_small=$(momfreq_peak "$small")
peak_full=$(momfreq_peak "$n")

echo "medians of $runs runs, $n observations of 4 variables:"
bench_row "MOMFREQ (observation numbers shown)" "$t_momfreq"
bench_row "datamash (means, std.devs and frequencies)" "$t_datamash"
bench_row "datamash (means and std.devs alone)" "$t_moments"
echo "datamash / MOMFREQ: $(bench_ratio "$t_datamash" "$t_momfreq") (times faster);" \
  "against the means and std.devs alone: $(bench_ratio "$t_moments" "$t_momfreq")"
echo "MOMFREQ peak memory: $peak_small KB for $small observations, $peak_full KB for $n"
