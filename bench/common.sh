# Helpers shared by the benchmark scripts (sourced, not run).
#
#   bench_build TARGET...        configure and build the targets in $build (default build)
#   bench_median RUNS CMD...     runs CMD RUNS times (after one warm-up, output
#                                discarded) and prints the median wall-clock seconds
#   bench_ratio A B              prints A / B with two decimals
#   bench_row LABEL SECONDS      one aligned result line
#   bench_per_file N SECONDS LAST_N LAST_SECONDS
#                                one row of costs per file: N files in SECONDS, and
#                                per file added beside LAST_N files (none when 0)

build=${BUILD:-build}
runs=${RUNS:-5}

bench_build() {
  command -v cmake >/dev/null || { echo "missing cmake: apt-get install cmake g++ libgtest-dev" >&2; exit 1; }
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j"$(nproc)" --target "$@" >/dev/null
}

# Seconds of one run of a command, its output discarded.
bench_once() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.4f\n", b - a }'
}

bench_median() {
  local n=$1
  shift
  bench_once "$@" >/dev/null
  local i
  for ((i = 0; i < n; i++)); do bench_once "$@"; done | sort -n | awk '{ v[NR] = $1 } END { printf "%.4f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

bench_ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

bench_row() { printf '%-48s %9.4f s\n' "$1" "$2"; }

bench_per_file() {
  awk -v n="$1" -v t="$2" -v ln="$3" -v lt="$4" 'BEGIN {
    printf "  %6d files: %8.4f s  %7.1f us per file", n, t, 1e6 * t / n
    if (ln > 0) printf "  %7.1f us per added file", 1e6 * (t - lt) / (n - ln)
    printf "\n" }'
}
