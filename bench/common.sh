# Helpers shared by the benchmark scripts (sourced, not run).
#
#   bench_need TOOL PACKAGE      ends the script, naming the package to install,
#                                when TOOL is not on PATH
#   bench_build TARGET...        configure and build the targets in $build (default build)
#   bench_programs TARGET...     bench_build, or nothing when BIN names a folder of
#                                programs already built; BIN is then their folder
#   bench_median RUNS CMD...     runs CMD RUNS times (after one warm-up, output
#                                discarded) and prints the median wall-clock seconds
#   bench_medians RUNS CMD... [-- CMD...]...
#                                runs the commands one after another, RUNS rounds (after
#                                one warm-up round, output discarded), and prints the
#                                median wall-clock seconds of each on a line of its own:
#                                a change in the machine's load falls on all of them
#   (both take more runs than RUNS when a run is short, as many as fill about
#   two seconds, at most 51: the median of a few runs of some milliseconds
#   moves with every hiccup of a shared machine)
#   bench_ratio A B              prints A / B with two decimals
#   bench_row LABEL SECONDS      one aligned result line
#   bench_per_file N SECONDS LAST_N LAST_SECONDS
#                                one row of costs per file: N files in SECONDS, and
#                                per file added beside LAST_N files (none when 0)
#   bench_percent A B            prints 100 * (A - B) / B with one decimal
#   bench_peak_kb CMD...         runs CMD once (output discarded) and prints its
#                                peak resident memory in KB, its children's
#                                included (/usr/bin/time -v)
#   bench_data_dir PROGRAM DIR COUNT LINE
#                                makes the folder DIR with what $BIN/PROGRAM
#                                writes there for COUNT observations, and
#                                DIR/FIELD.TXT holding the one line LINE
#   bench_report_run DIR FIELD OPTION...
#                                runs the field FIELD of folder DIR through
#                                $BIN/melta in DIR, the module's report going
#                                to DIR/R.TXT, no keys, output discarded
#   bench_report_peak DIR FIELD OPTION...
#                                bench_report_run once, printing its peak
#                                memory in KB (bench_peak_kb)
#   bench_scaled COUNT           COUNT * $scale / 100, at least 1
#   bench_per_file_rows MAKE RUN COUNT...
#                                a bench_per_file row for each COUNT of files:
#                                MAKE COUNT prints the path of a new folder of
#                                that many files, RUN DIR is timed on it
#                                (bench_median), then the folder is removed
#   bench_numpy_python           prints the path of a python that has numpy (python3
#                                on PATH, else /usr/bin/python3), or nothing
#   $bench_awk_shown             an awk function shown(text, b, what) that prints
#                                "$sides differ: what text against b" and sets
#                                bad = 1 unless b rounds to the number text shows,
#                                to its last digit (half a unit of it, and a
#                                billionth of b for the rounding of the sums)
#   $bench_awk_near              an awk function near(a, b, what) that prints
#                                "$sides differ: what a against b" and sets
#                                bad = 1 when a is off b by more than 1e-6
#                                of b (of 1 below 1): awk -v sides=... "$bench_awk_near..."

build=${BUILD:-build}
runs=${RUNS:-5}

bench_need() { command -v "$1" >/dev/null || { echo "missing $1: apt-get install -y $2" >&2; exit 1; }; }

bench_build() {
  bench_need cmake "cmake g++ libgtest-dev"
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j"$(nproc)" --target "$@" >/dev/null
}

# Seconds of one run of a command, its output discarded. The shell's own
# clock is read where it has one, so no program started to read the time
# falls inside the run.
bench_once() {
  local start end
  if [ -n "${EPOCHREALTIME:-}" ]; then
    start=$EPOCHREALTIME
    "$@" >/dev/null 2>&1
    end=$EPOCHREALTIME
  else
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
  fi
  awk -v a="${start/,/.}" -v b="${end/,/.}" 'BEGIN { printf "%.4f\n", b - a }'
}

# The number of timed runs for RUNS wanted when one warm-up round took
# SECONDS: RUNS, or as many as fill about two seconds, at most 51.
runs_for() {
  awk -v n="$1" -v t="$2" 'BEGIN { m = t > 0 ? int(2 / t) : 51; if (m > 51) m = 51; print (m > n ? m : n) }'
}

# The median of the numbers on standard input, one to a line.
median_of() {
  sort -n | awk '{ v[NR] = $1 } END { printf "%.4f", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

bench_median() {
  local n=$1
  shift
  n=$(runs_for "$n" "$(bench_once "$@")")
  local i
  for ((i = 0; i < n; i++)); do bench_once "$@"; done | median_of
}

bench_medians() {
  local n=$1
  shift
  local -a words=("$@") starts=(0) times=()
  local i k
  for ((k = 0; k < ${#words[@]}; k++)); do
    if [ "${words[k]}" = "--" ]; then starts+=($((k + 1))); fi
  done
  starts+=($((${#words[@]} + 1)))
  local count=$((${#starts[@]} - 1)) round=0
  for ((i = -1; i < n; i++)); do
    for ((k = 0; k < count; k++)); do
      local from=${starts[k]} length=$((starts[k + 1] - 1 - starts[k]))
      local t
      t=$(bench_once "${words[@]:from:length}")
      if [ "$i" -ge 0 ]; then times[k]+="$t"$'\n'; else round=$(awk -v a="$round" -v b="$t" 'BEGIN { print a + b }'); fi
    done
    if [ "$i" -lt 0 ]; then n=$(runs_for "$n" "$round"); fi
  done
  for ((k = 0; k < count; k++)); do
    printf '%s' "${times[k]}" | median_of
    echo
  done
}

bench_programs() {
  if [ -z "${BIN:-}" ]; then
    bench_build "$@"
    BIN=$PWD/$build/bin
  fi
}

bench_percent() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.1f", 100 * (a - b) / b }'; }

bench_ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

bench_row() { printf '%-48s %9.4f s\n' "$1" "$2"; }

bench_per_file() {
  awk -v n="$1" -v t="$2" -v ln="$3" -v lt="$4" 'BEGIN {
    printf "  %6d files: %8.4f s  %7.1f us per file", n, t, 1e6 * t / n
    if (ln > 0) printf "  %7.1f us per added file", 1e6 * (t - lt) / (n - ln)
    printf "\n" }'
}

bench_peak_kb() {
  [ -x /usr/bin/time ] || { echo "missing /usr/bin/time: apt-get install time" >&2; exit 1; }
  /usr/bin/time -v "$@" 2>&1 >/dev/null | awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }'
}

bench_data_dir() {
  mkdir -p "$2"
  "$BIN/$1" "$3" "$2"
  printf '%s\n' "$4" >"$2/FIELD.TXT"
}

bench_report_run() {
  local dir=$1 field=$2
  shift 2
  (cd "$dir" && "$BIN/melta" run "$field" --results R.TXT --timeout 3600 "$@" </dev/null >/dev/null)
}

bench_report_peak() {
  local dir=$1 field=$2
  shift 2
  (cd "$dir" && bench_peak_kb "$BIN/melta" run "$field" --results R.TXT --timeout 3600 "$@" </dev/null)
}

bench_scaled() { echo $(($1 * scale / 100 > 0 ? $1 * scale / 100 : 1)); }

bench_per_file_rows() {
  local make=$1 run=$2 count dir t last_count=0 last_t=0
  shift 2
  for count in "$@"; do
    dir=$("$make" "$count")
    t=$(bench_median "$runs" "$run" "$dir")
    bench_per_file "$count" "$t" "$last_count" "$last_t"
    last_count=$count last_t=$t
    rm -rf "$dir"
  done
}

bench_numpy_python() {
  local p
  for p in python3 /usr/bin/python3; do
    if command -v "$p" >/dev/null && "$p" -c 'import numpy' 2>/dev/null; then
      command -v "$p"
      return
    fi
  done
}

# shellcheck disable=SC2016
bench_awk_shown='
  function shown(t, b, what,   a, m, e, p, dec, tol, d) {
    a = t + 0; m = t; e = 0
    p = index(tolower(t), "e")
    if (p > 0) { m = substr(t, 1, p - 1); e = substr(t, p + 1) + 0 }
    p = index(m, "."); dec = p > 0 ? length(m) - p : 0
    tol = 0.5 * 10 ^ (e - dec)
    d = a - b; if (d < 0) d = -d
    if (d > tol * 1.000001 + 1e-9 * (b < 0 ? -b : b)) {
      printf "%s differ: %s %s against %.10g\n", sides, what, t, b; bad = 1
    }
  }'

# shellcheck disable=SC2016
bench_awk_near='
  function near(a, b, what) {
    d = a - b; if (d < 0) d = -d
    m = b < 0 ? -b : b; if (m < 1) m = 1
    if (d > 1e-6 * m) { printf "%s differ: %s %.10g against %.10g\n", sides, what, a, b; bad = 1 }
  }'
