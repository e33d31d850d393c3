#!/usr/bin/env bash
# Benchmark: SEARCH in run mode (RUN=1, hits into an output file, SHOW=2)
# through melta, against grep -rnF and single-threaded ripgrep
# (rg -j1 -nF --no-ignore) finding the same string in the same files, each
# writing its hits to a file:
#   - a tree of 1,500 text files of 100 KB (150 MB) in 20 folders, for a
#     string that never occurs (rare letters: QZXWV; common ones: tenoras),
#     one in about a thousand lines (needle) and one on about a third of the
#     lines (kurtosis);
#   - the deep tree: 50,000 files of 1 KB in 1,555 folders three deep (needle
#     and QZXWV);
#   - 20,000 files of 2 KB in one folder;
#   - text the benchmark did not make: the text files of /usr/include and
#     /usr/share/doc copied into a scratch tree under DOS names (the system
#     folders are only read), for #include and for a string that never
#     occurs;
#   - one folder of 500, 1,000 and 2,000 files of 2 KB, SEARCH alone, to show
#     that the cost per file does not grow with the folder.
# Each row first checks that the three find the same lines (file and line
# number), then prints the medians of RUNS runs (the three taking turns) and
# the ratios. The machine's load (uptime) is printed at the start and end.
#
#   bench/search/run.sh [SCALE]    (SCALE in percent of the sizes above,
#                                   default 100; BUILD=folder, RUNS=n)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
source bench/common.sh
scale=${1:-100}
for tool in grep rg g++ python3; do
  command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install grep ripgrep g++ python3)" >&2; exit 1; }
done
bench_build melta search
bin=$root/$build/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O2 -o "$work/make_text" bench/search/make_text.cpp
mkdir -p "$work/out"
echo "load: $(uptime)"

# SEARCH of the folder $1 as drive C: for $needle, with the specifications
# $2; the hits go to $work/out/HITS.LST. A search that ran ends with 1.
search_run() {
  printf ' SEARCH %s\n RUN=1 SHOW=2 OUTFILE=D:\\HITS.LST %s\n' "$needle" "$2" >"$work/FIELD.TXT"
  local code=0
  "$bin/melta" run "$work/FIELD.TXT" --drive "C=$1" --drive "D=$work/out" --path 'C:\' --timeout 3600 \
    --keys x >/dev/null 2>&1 || code=$?
  [ "$code" -eq 1 ]
}
# The peers write their hits to files too (grep stops at the first hit
# when its output is /dev/null).
grep_run() { (cd "$1" && grep -rnF -- "$needle" . >"$work/grep.out" || true); }
rg_run() { (cd "$1" && rg -j1 -nF --no-ignore -- "$needle" . >"$work/rg.out" || true); }

# The hits of each as "path:line", sorted.
search_hits() { sed -E 's/^SHOW C:\\([^,]*),([0-9]+) \/ .*/\1:\2/' "$work/out/HITS.LST" | tr '\\' '/' | LC_ALL=C sort; }
peer_hits() { sed -E 's|^\./||; s|^([^:]*:[0-9]+):.*|\1|' "$1" | LC_ALL=C sort; }

# Checks that the three found the same lines in folder $1 (SEARCH with $2).
same_hits() {
  search_run "$1" "$2" || { echo "SEARCH did not run in $1" >&2; exit 1; }
  grep_run "$1"
  rg_run "$1"
  search_hits >"$work/a"
  peer_hits "$work/grep.out" >"$work/b"
  peer_hits "$work/rg.out" >"$work/c"
  cmp -s "$work/a" "$work/b" || { echo "SEARCH and grep differ in $1" >&2; diff "$work/a" "$work/b" | head >&2; exit 1; }
  cmp -s "$work/b" "$work/c" || { echo "grep and rg differ in $1" >&2; diff "$work/b" "$work/c" | head >&2; exit 1; }
  echo "  \"$needle\": the same $(wc -l <"$work/b") hits from SEARCH, grep -rnF and rg -j1 -nF --no-ignore"
}

# Times the three on folder $1 (SEARCH with $2) for $needle; one row each.
compare() {
  local dir=$1 specs=$2 ts tg tq
  same_hits "$dir" "$specs"
  { read -r ts; read -r tg; read -r tq; } < <(bench_medians "$runs" search_run "$dir" "$specs" -- grep_run "$dir" -- rg_run "$dir")
  bench_row "    SEARCH RUN=1" "$ts"
  bench_row "    grep -rnF" "$tg"
  bench_row "    rg -j1 -nF --no-ignore" "$tq"
  echo "    SEARCH / grep: $(bench_ratio "$ts" "$tg")    SEARCH / rg: $(bench_ratio "$ts" "$tq")"
}

tree_files=$(bench_scaled 1500)
"$work/make_text" tree "$work/tree" 20 "$tree_files" 100000
sync  # the new files are written out before anything is timed
echo "Tree of $tree_files files of 100 KB in 20 folders ($(du -sh "$work/tree" | cut -f1)), SEARCH=SUBDIRS:"
for needle in QZXWV tenoras needle kurtosis; do compare "$work/tree" "SEARCH=SUBDIRS"; done
rm -rf "$work/tree"

deep_files=$(bench_scaled 50000)
"$work/make_text" deep "$work/deep" "$deep_files" 1000
sync
echo "Deep tree of $deep_files files of 1 KB in 1,555 folders, SEARCH=SUBDIRS:"
for needle in needle QZXWV; do compare "$work/deep" "SEARCH=SUBDIRS"; done
rm -rf "$work/deep"

many=$(bench_scaled 20000)
"$work/make_text" folder "$work/many" "$many" 2000
sync
echo "$many files of 2 KB in one folder:"
needle=needle
compare "$work/many" ""
rm -rf "$work/many"

python3 bench/search/copy_text.py "$work/real" /usr/include /usr/share/doc >"$work/real.txt"
sync
echo "Text files of /usr/include and /usr/share/doc: $(cat "$work/real.txt") ($(du -sh "$work/real" | cut -f1)), SEARCH=SUBDIRS:"
for needle in '#include' QZXWV; do compare "$work/real" "SEARCH=SUBDIRS"; done
rm -rf "$work/real"

echo "One folder of 2 KB files, SEARCH only (cost per file; per added file beside the smaller folder):"
needle=needle
last_n=0 last_t=0
for n in 500 1000 2000; do
  count=$(bench_scaled "$n")
  "$work/make_text" folder "$work/f$n" "$count" 2000
  t=$(bench_median "$runs" search_run "$work/f$n" "")
  bench_per_file "$count" "$t" "$last_n" "$last_t"
  last_n=$count last_t=$t
  rm -rf "$work/f$n"
done
echo "load: $(uptime)"
