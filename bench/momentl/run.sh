#!/usr/bin/env bash
# Benchmark: MOMENTL against numpy and GNU datamash on observations of four
# numeric variables, for N/100 and N observations (default N 10,000,000) of
# two shapes of data: the default one (about normal, skewed, small integers,
# far from zero) and "ties" (integers with many ties, values over eight
# orders of magnitude, one variable missing in one observation of twenty, a
# coarse grid with a long tail), which nothing here was tuned for.
# momentl_bench_data writes the data file, the same numbers as tab-separated
# text and as raw doubles. MOMENTL runs through melta with its report going
# to the results file and its observation numbers on the screen (also with
# the numbers switched off by a key); numpy loads the raw doubles and
# computes the mean, standard deviation, skewness, kurtosis, minimum and
# maximum of each column (its time includes the loading, as MOMENTL's
# includes reading its data file); datamash computes mean, sstdev, min, max,
# sskew and skurt of each column from the text. Each row first checks that
# both sides agree: numpy to the digits MOMENTL shows, datamash within 1e-6
# (its skewness and kurtosis converted to MOMENTL's definitions). Then the
# sides are timed taking turns (median of RUNS runs after a warm-up) and
# the ratios printed, each peer in a run of its own with MOMENTL. MOMENTL's
# peak memory is shown for both sizes.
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
python=$(bench_numpy_python)
[ -n "$python" ] || echo "no python with numpy (apt-get install python3-numpy): the numpy rows are left out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The helpers of common.sh have locals of their own (n, i): the functions
# here take everything they need as arguments.

# The data of `count` observations of `shape` in a folder of its own, with
# the field.
make_data() {
  mkdir -p "$work/$2$1"
  "$BIN/momentl_bench_data" "$1" "$work/$2$1" ${2:+"$2"}
  printf ' MOMENTL BENCH\n' >"$work/$2$1/FIELD.TXT"
}

# MOMENTL on the data in folder $1; extra melta options follow.
momentl_run() {
  local dir=$1
  shift
  bench_report_run "$work/$dir" FIELD.TXT --line 1 "$@"
}
momentl_peak() { bench_report_peak "$work/$1" FIELD.TXT --line 1; }

columns=""
for c in 1 2 3 4; do columns="$columns mean $c sstdev $c min $c max $c sskew $c skurt $c"; done
# shellcheck disable=SC2086
datamash_run() { datamash --narm -W $columns <"$1"; }

# numpy: per column "n mean stddev skewness kurtosis min max", with
# MOMENTL's definitions; missing values (NaN) are left out when $2 is 1.
cat >"$work/moments.py" <<'EOF'
import sys
import numpy as np
x = np.fromfile(sys.argv[1], dtype='<f8').reshape(-1, 4)
for c in range(4):
    v = x[:, c]
    if sys.argv[2] == '1':
        v = v[~np.isnan(v)]
    n = v.size
    m = v.mean()
    d = v - m
    d2 = d * d
    m2, m3, m4 = d2.mean(), (d2 * d).mean(), (d2 * d2).mean()
    s = np.sqrt(m2 * n / (n - 1))
    print(n, repr(m), repr(s), repr(n / (n - 1) * m3 / s**3), repr(n / (n - 1) * m4 / s**4 - 3),
          repr(v.min()), repr(v.max()))
EOF
numpy_run() { "$python" "$work/moments.py" "$1" "$2"; }

# MOMENTL's report in folder $1 as "N name value" lines per variable: its
# count, then mean, stddev, skewness, kurtosis, min and max as shown.
report_values() {
  awk '
    /^Basic statistics:/ { split($NF, f, "="); n = f[2] }
    /^Variable:/ { v++; count[v] = n }
    /^N\(missing\)=/ { split($1, f, "="); count[v] = n - f[2] }
    /^(min|max)=/ { split($1, f, "="); x[v, f[1]] = f[2] }
    /^mean=/ { for (k = 1; k <= NF; k++) { split($k, f, "="); x[v, f[1]] = f[2] } }
    END { for (i = 1; i <= v; i++) print count[i], x[i, "mean"], x[i, "stddev"], x[i, "skewness"], x[i, "kurtosis"], x[i, "min"], x[i, "max"] }
  ' "$work/$1/R.TXT"
}

# Checks MOMENTL's report in folder $1 against numpy's and datamash's
# numbers ($2: 1 when the data have missing values).
agree() {
  local dir=$1 gaps=$2
  rm -f "$work/$dir/R.TXT"
  momentl_run "$dir"
  report_values "$dir" >"$work/momentl.txt"
  [ "$(wc -l <"$work/momentl.txt")" = 4 ] || { echo "MOMENTL reported no 4 variables in $dir" >&2; exit 1; }
  if [ -n "$python" ]; then
    numpy_run "$work/$dir/BENCH.F64" "$gaps" >"$work/numpy.txt"
    awk -v sides="MOMENTL and numpy ($dir)" "$bench_awk_shown"'
      FNR == NR { for (k = 1; k <= NF; k++) np[FNR, k] = $k; next }
      {
        if ($1 != np[FNR, 1]) { print "MOMENTL and numpy count " $1 " and " np[FNR, 1] " values"; bad = 1 }
        for (k = 2; k <= 7; k++) shown($k, np[FNR, k], "statistic " k - 1 " of variable " FNR)
      }
      END { exit bad }' "$work/numpy.txt" "$work/momentl.txt"
  fi
  datamash_run "$work/$dir/BENCH.TSV" >"$work/datamash.txt"
  awk -v sides="MOMENTL and datamash ($dir)" "$bench_awk_near"'
    FNR == NR { for (k = 1; k <= NF; k++) dm[k] = $k; next }
    {
      i = FNR; b = 6 * (i - 1); n = $1
      near($2, dm[b + 1], "mean " i); near($3, dm[b + 2], "stddev " i)
      near($6, dm[b + 3], "min " i); near($7, dm[b + 4], "max " i)
      g1 = $4 * sqrt(n / (n - 1))
      near(g1 * sqrt(n * (n - 1)) / (n - 2), dm[b + 5], "skewness " i)
      g2 = ($5 + 3) * n / (n - 1) - 3
      near(((n + 1) * g2 + 6) * (n - 1) / ((n - 2) * (n - 3)), dm[b + 6], "kurtosis " i)
    }
    END { exit bad }' "$work/datamash.txt" "$work/momentl.txt"
}

small=$((n / 100))
echo "medians of $runs runs, the sides taking turns; load: $(uptime | sed 's/.*load average: //')"
for shape in "" ties; do
  gaps=0
  [ "$shape" = ties ] && gaps=1
  for count in "$small" "$n"; do
    dir=$shape$count
    make_data "$count" "$shape"
    agree "$dir" "$gaps"
    echo "${shape:-default} data, $count observations of 4 variables (the sides agree):"
    # Each peer in a run of its own, so that the files read in one run stay
    # in the page cache from round to round (the text for datamash is twice
    # the size of the doubles).
    if [ -n "$python" ]; then
      { read -r t_momentl; read -r t_quiet; read -r t_numpy; } < <(bench_medians "$runs" momentl_run "$dir" -- \
        momentl_run "$dir" --typeahead x -- numpy_run "$work/$dir/BENCH.F64" "$gaps")
      bench_row "  MOMENTL (observation numbers shown)" "$t_momentl"
      bench_row "  MOMENTL (numbers switched off by a key)" "$t_quiet"
      bench_row "  numpy (the same doubles, loading included)" "$t_numpy"
      echo "  MOMENTL / numpy: $(bench_ratio "$t_momentl" "$t_numpy") (numbers switched off:" \
        "$(bench_ratio "$t_quiet" "$t_numpy"))"
    fi
    { read -r t_momentl; read -r t_datamash; } < <(bench_medians "$runs" momentl_run "$dir" -- \
      datamash_run "$work/$dir/BENCH.TSV")
    bench_row "  MOMENTL (observation numbers shown)" "$t_momentl"
    bench_row "  datamash (6 statistics of each column)" "$t_datamash"
    echo "  MOMENTL / datamash: $(bench_ratio "$t_momentl" "$t_datamash")"
    echo "  MOMENTL peak memory: $(momentl_peak "$dir") KB"
    rm -rf "${work:?}/$dir"
  done
done
