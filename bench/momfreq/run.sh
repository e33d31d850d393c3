#!/usr/bin/env bash
# Benchmark: MOMFREQ against numpy and a one-pass awk program on
# observations of four numeric variables, for N/100 and N observations
# (default N 10,000,000) of two shapes of data: the default one (values in
# (0,5), none on a whole number, counted in the default classes (0,1], ...,
# (4,5]) and "ties" (integers with many ties, some on the class limits,
# values over eight orders of magnitude, one variable missing in one
# observation of twenty, values partly outside the limits) with the uneven
# limits LIMITS=-1,0,1,2.5,10,100,1000, which nothing here was tuned for.
# momfreq_bench_data writes the data file, the same numbers as
# tab-separated text and as raw doubles. MOMFREQ runs through melta with
# its report going to the results file and its observation numbers on the
# screen; awk reads the text once and keeps, per column, the count, the sums
# and the class counts; numpy loads the raw doubles (its time includes the
# loading, as MOMFREQ's includes reading its data file), keeps the values
# inside the limits and counts the classes with bincount. Each row first
# checks that the three agree: the means and standard deviations to the
# digits MOMFREQ shows, the counts exactly. Then the sides are timed taking
# turns (median of RUNS runs after a warm-up) and the ratios printed, each
# peer in a run of its own with MOMFREQ. MOMFREQ's peak memory is shown for
# both sizes.
#
#   bench/momfreq/run.sh [N]
#   BUILD=folder (default build), RUNS=n (default 5),
#   BIN=folder: take melta, momfreq and momfreq_bench_data from there, build nothing
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/common.sh
n=${1:-10000000}
bench_need awk mawk
bench_programs melta momfreq momfreq_bench_data
python=$(bench_numpy_python)
[ -n "$python" ] || echo "no python with numpy (apt-get install python3-numpy): the numpy rows are left out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The helpers of common.sh have locals of their own (n, i): the functions
# here take everything they need as arguments.

# The data of `count` observations of `shape` in a folder of its own, with
# the field for the limits (none: the default ones).
make_data() {
  mkdir -p "$work/$2$1"
  "$BIN/momfreq_bench_data" "$1" "$work/$2$1" ${2:+"$2"}
  printf ' MOMFREQ BENCH %s\n' "${3:+/ LIMITS=$3}" >"$work/$2$1/FIELD.TXT"
}

momfreq_run() { bench_report_run "$work/$1" FIELD.TXT --line 1; }
momfreq_peak() { bench_report_peak "$work/$1" FIELD.TXT --line 1; }

# One pass over the text: per column "n mean stddev count..." with the
# classes (l(k-1), l(k)] of the limits $2 (NA: missing).
awk_run() {
  awk -F '\t' -v limits="$2" '
    BEGIN { c = split(limits, l, ",") - 1; for (k = 0; k <= c; k++) u[k] = l[k + 1] + 0 }
    {
      for (i = 1; i <= NF; i++) {
        if ($i == "NA") continue
        x = $i + 0
        if (!(u[0] < x && x <= u[c])) continue
        n[i]++; s[i] += x; q[i] += x * x
        for (k = 1; k < c && x > u[k]; k++) {}
        f[i, k]++
      }
    }
    END {
      for (i = 1; i <= NF; i++) {
        printf "%d %.17g %.17g", n[i], s[i] / n[i], sqrt((q[i] - s[i] * s[i] / n[i]) / (n[i] - 1))
        for (k = 1; k <= c; k++) printf " %d", f[i, k]
        printf "\n"
      }
    }' "$1"
}

# numpy: the same lines from the raw doubles; classes of equal width by
# arithmetic, others by a search of the limits.
cat >"$work/classes.py" <<'EOF'
import sys
import numpy as np
limits = np.array([float(t) for t in sys.argv[2].split(',')])
x = np.fromfile(sys.argv[1], dtype='<f8').reshape(-1, 4)
widths = np.diff(limits)
even = np.all(widths == widths[0])
for c in range(4):
    v = x[:, c]
    v = v[(v > limits[0]) & (v <= limits[-1])]
    if even:
        k = np.ceil((v - limits[0]) / widths[0]).astype(np.intp) - 1
    else:
        k = np.searchsorted(limits[1:-1], v, side='left')
    f = np.bincount(k, minlength=limits.size - 1)
    print(v.size, repr(v.mean()), repr(v.std(ddof=1)), *f)
EOF
numpy_run() { "$python" "$work/classes.py" "$1" "$2"; }

# Checks MOMFREQ's report in folder $1 against the lines of awk and numpy
# for the limits $2.
agree() {
  local dir=$1 limits=$2 peer
  rm -f "$work/$dir/R.TXT"
  momfreq_run "$dir"
  awk_run "$work/$dir/BENCH.TSV" "$limits" >"$work/awk.txt"
  [ -n "$python" ] && numpy_run "$work/$dir/BENCH.F64" "$limits" >"$work/numpy.txt"
  for peer in awk numpy; do
    [ -f "$work/$peer.txt" ] || continue
    awk -v sides="MOMFREQ and $peer ($dir)" "$bench_awk_shown"'
      FNR == NR { for (k = 1; k <= NF; k++) p[FNR, k] = $k; width[FNR] = NF; next }
      /^ in BENCH N=/ { obs = substr($3, 3) + 0 }
      /^ [A-Z]+ / {
        v++
        if (obs - $4 != p[v, 1]) { print sides " count " obs - $4 " and " p[v, 1] " values of variable " v; bad = 1 }
        shown($2, p[v, 2], "mean " v); shown($3, p[v, 3], "stddev " v)
        for (k = 5; k <= NF; k++) if ($k != p[v, k - 1]) {
          printf "%s differ: class %d of variable %d: %s against %s\n", sides, k - 4, v, $k, p[v, k - 1]; bad = 1
        }
        if (NF - 1 != width[v]) { print sides " differ in the number of classes"; bad = 1 }
      }
      END { if (v != 4) { print "MOMFREQ reported " v " variables"; exit 1 } exit bad }' \
      "$work/$peer.txt" "$work/$dir/R.TXT"
  done
  rm -f "$work/awk.txt" "$work/numpy.txt"
}

small=$((n / 100))
echo "medians of $runs runs, the sides taking turns; load: $(uptime | sed 's/.*load average: //')"
for shape in "" ties; do
  limits=0,1,2,3,4,5 given=""
  [ "$shape" = ties ] && limits=-1,0,1,2.5,10,100,1000 given=$limits
  for count in "$small" "$n"; do
    dir=$shape$count
    make_data "$count" "$shape" "$given"
    agree "$dir" "$limits"
    echo "${shape:-default} data, LIMITS=$limits, $count observations of 4 variables (the sides agree):"
    # Each peer in a run of its own, so that the files read in one run stay
    # in the page cache from round to round (the text for awk is twice the
    # size of the doubles).
    if [ -n "$python" ]; then
      { read -r t_momfreq; read -r t_numpy; } < <(bench_medians "$runs" momfreq_run "$dir" -- \
        numpy_run "$work/$dir/BENCH.F64" "$limits")
      bench_row "  MOMFREQ (observation numbers shown)" "$t_momfreq"
      bench_row "  numpy (the same doubles, loading included)" "$t_numpy"
      echo "  MOMFREQ / numpy: $(bench_ratio "$t_momfreq" "$t_numpy")"
    fi
    { read -r t_momfreq; read -r t_awk; } < <(bench_medians "$runs" momfreq_run "$dir" -- \
      awk_run "$work/$dir/BENCH.TSV" "$limits")
    bench_row "  MOMFREQ (observation numbers shown)" "$t_momfreq"
    bench_row "  awk (one pass over the text)" "$t_awk"
    echo "  MOMFREQ / awk: $(bench_ratio "$t_momfreq" "$t_awk")"
    echo "  MOMFREQ peak memory: $(momfreq_peak "$dir") KB"
    rm -rf "${work:?}/$dir"
  done
done
