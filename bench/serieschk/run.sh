#!/usr/bin/env bash
# Benchmark: SERIESCHK against ent on N/100 and N values (default N
# 10,000,000) from a good generator (splitmix64, fixed seed) and from a bad
# one (RANDU), written by make_series as a data file of one double variable
# and as bytes (each value times 256, cut) for ent. SERIESCHK runs through
# melta with the default tests, its report going to the results file. The
# two sides are compared first (the count, the mean and the lag-1 serial
# correlation agree within what the bytes' rounding allows), then each side
# is timed (median of RUNS runs after a warm-up, the sides taking turns):
# SERIESCHK with PRIND=0 and with its observation numbers shown, against
# ent. SERIESCHK's peak memory is shown for both sizes.
#
#   bench/serieschk/run.sh [N]
#   BUILD=folder (default build), RUNS=n (default 5),
#   BIN=folder: take melta and serieschk from there, build nothing
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/common.sh
n=${1:-10000000}
seed=20240601
command -v ent >/dev/null || { echo "missing ent: apt-get install -y ent" >&2; exit 1; }
command -v g++ >/dev/null || { echo "missing g++: apt-get install -y g++" >&2; exit 1; }
bench_programs melta serieschk
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O2 -o "$work/make_series" bench/serieschk/make_series.cpp

# The helpers of common.sh have locals of their own (n, i): the functions
# here take everything they need as arguments.

# The series of `count` values of generator $2 (empty: splitmix64) in a
# folder of its own, with two fields: the command with PRIND=0 on the next
# line of its block, and the command alone.
make_data() {
  local dir=$work/$2$1
  mkdir -p "$dir"
  "$work/make_series" "$1" "$seed" "$dir/SERIES.DSF" "$dir/series.bin" ${2:+"$2"}
  printf ' SERIESCHK SERIES,X\n PRIND=0\n' >"$dir/QUIET.TXT"
  printf ' SERIESCHK SERIES,X\n' >"$dir/SHOWN.TXT"
}
# SERIESCHK on the series in folder $1 with the field named.
serieschk_run() {
  (cd "$work/$1" && "$BIN/melta" run "$2" --results R.TXT --timeout 3600 </dev/null >/dev/null)
}
serieschk_peak() {
  (cd "$work/$1" && bench_peak_kb "$BIN/melta" run QUIET.TXT --results R.TXT --timeout 3600 </dev/null)
}
ent_run() { ent "$1"; }

# Same results: ent's bytes are the values times 256 cut, so their mean is
# 256 times the values' mean less about 0.5, and their serial correlation
# is the values' lag-1 autocorrelation within the rounding of the bytes
# (which shrinks with the square root of the count).
agree() {
  local dir=$1 count=$2
  rm -f "$work/$dir/R.TXT"
  serieschk_run "$dir" QUIET.TXT
  ent_run "$work/$dir/series.bin" >"$work/ent.txt"
  awk -v n="$count" '
    FILENAME ~ /ent/ && /samples is/ { ent_n = $5 }
    FILENAME ~ /ent/ && /Arithmetic mean/ { ent_mean = $8 }
    FILENAME ~ /ent/ && /Serial correlation/ { ent_r = $5 }
    FILENAME ~ /ent/ { next }
    /^N=/ { for (k = 1; k <= NF; k++) { split($k, f, "="); s[f[1]] = f[2] } }
    /Lag +Autocorrelation/ { lags = 1; next }
    lags && lag == "" { lag = $2 }
    END {
      if (s["N"] != n || ent_n != n) { print "SERIESCHK counted " s["N"] " values and ent " ent_n; exit 1 }
      d = 256 * s["mean"] - 0.5 - ent_mean; if (d < 0) d = -d
      if (d > 0.01) { print "the means differ: SERIESCHK " s["mean"] ", ent " ent_mean; exit 1 }
      d = lag - ent_r; if (d < 0) d = -d
      if (lag == "" || d > 5e-5 * sqrt(1e7 / n)) { print "the serial correlations differ: SERIESCHK " lag ", ent " ent_r; exit 1 }
    }' "$work/ent.txt" "$work/$dir/R.TXT"
}

small=$((n / 100))
echo "medians of $runs runs, the sides taking turns; load: $(uptime | sed 's/.*load average: //')"
for generator in "" randu; do
  for count in "$small" "$n"; do
    dir=$generator$count
    make_data "$count" "$generator"
    agree "$dir" "$count"
    { read -r t_quiet; read -r t_shown; read -r t_ent; } < <(bench_medians "$runs" serieschk_run "$dir" QUIET.TXT -- \
      serieschk_run "$dir" SHOWN.TXT -- ent_run "$work/$dir/series.bin")
    echo "${generator:-splitmix64} values, $count of them (SERIESCHK and ent agree on the count, mean and serial correlation):"
    bench_row "  SERIESCHK, PRIND=0" "$t_quiet"
    bench_row "  SERIESCHK, observation numbers shown" "$t_shown"
    bench_row "  ent on the same values as bytes" "$t_ent"
    echo "  SERIESCHK / ent: $(bench_ratio "$t_quiet" "$t_ent") (numbers shown: $(bench_ratio "$t_shown" "$t_ent"))"
    echo "  SERIESCHK peak memory: $(serieschk_peak "$dir") KB"
    rm -rf "${work:?}/$dir"
  done
done
