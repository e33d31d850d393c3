#!/usr/bin/env bash
# Benchmark: SEARCH in run mode (RUN=1, hits into an output file) through
# melta, against grep -rnF and rg -nF finding the same text in the same
# files:
#   - a tree of 2,000 text files of 100 KB (200 MB) in 20 folders (SUBDIRS);
#   - 20,000 files of 2 KB in one folder;
#   - one folder of 500, 1,000 and 2,000 files of 2 KB, to show that the
#     cost per file does not grow with the folder.
# Each workload first checks that the three find the same lines (file, line
# number, text), then prints the medians of RUNS runs (the three taking turns)
# and the ratios.
#
#   bench/search/run.sh [SCALE]    (SCALE in percent of the sizes above,
#                                   default 100; BUILD=folder, RUNS=n)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
source bench/common.sh
scale=${1:-100}
for tool in grep rg g++; do
  command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install grep ripgrep g++)" >&2; exit 1; }
done
bench_build melta search
bin=$root/$build/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O2 -o "$work/make_text" bench/search/make_text.cpp
mkdir -p "$work/out"
needle=needle

# The count scaled, at least 1.
scaled() { echo $(( $1 * scale / 100 > 0 ? $1 * scale / 100 : 1 )); }

# SEARCH of the folder $1 as drive C:, with the specifications $2; the hits
# go to $work/out/HITS.LST. A search that ran ends with 1.
search_run() {
  printf ' SEARCH %s\n RUN=1 SHOW=2 OUTFILE=D:\\HITS.LST %s\n' "$needle" "$2" >"$work/FIELD.TXT"
  local code=0
  "$bin/melta" run "$work/FIELD.TXT" --drive "C=$1" --drive "D=$work/out" --path 'C:\' --timeout 3600 \
    --keys x >/dev/null 2>&1 || code=$?
  [ "$code" -eq 1 ]
}
grep_run() { (cd "$1" && grep -rnF "$needle" . >"$work/grep.out"); }
rg_run() { (cd "$1" && rg -nF "$needle" >"$work/rg.out"); }

# The hits of each tool as "path:line:text", sorted.
search_hits() { sed -E 's/^SHOW C:\\([^,]*),([0-9]+) \/ /\1:\2:/' "$work/out/HITS.LST" | tr '\\' '/' | LC_ALL=C sort; }
grep_hits() { sed 's|^\./||' "$work/grep.out" | LC_ALL=C sort; }
rg_hits() { LC_ALL=C sort "$work/rg.out"; }

# Checks that the three found the same lines in folder $1 (SEARCH with $2).
same_hits() {
  search_run "$1" "$2"
  grep_run "$1"
  rg_run "$1"
  search_hits >"$work/a"
  grep_hits >"$work/b"
  rg_hits >"$work/c"
  local n
  n=$(wc -l <"$work/b")
  [ "$n" -gt 0 ] || { echo "no hits in $1" >&2; exit 1; }
  cmp -s "$work/a" "$work/b" || { echo "SEARCH and grep differ in $1" >&2; diff "$work/a" "$work/b" | head >&2; exit 1; }
  cmp -s "$work/b" "$work/c" || { echo "grep and rg differ in $1" >&2; exit 1; }
  echo "  same $n hits from SEARCH, grep -rnF and rg -nF"
}

# Times the three on folder $1 (SEARCH with $2) and prints a row each.
compare() {
  local label=$1 dir=$2 specs=$3 ts tg tq
  echo "$label"
  same_hits "$dir" "$specs"
  { read -r ts; read -r tg; read -r tq; } < <(bench_medians "$runs" search_run "$dir" "$specs" -- grep_run "$dir" -- rg_run "$dir")
  bench_row "  SEARCH RUN=1" "$ts"
  bench_row "  grep -rnF" "$tg"
  bench_row "  rg -nF" "$tq"
  echo "  SEARCH / grep -rnF: $(bench_ratio "$ts" "$tg")    SEARCH / rg -nF: $(bench_ratio "$ts" "$tq")"
}

tree_files=$(scaled 2000)
"$work/make_text" tree "$work/tree" 20 "$tree_files" 100000
compare "Tree of $tree_files files of 100 KB in 20 folders ($(du -sh "$work/tree" | cut -f1)), SEARCH=SUBDIRS" \
  "$work/tree" "SEARCH=SUBDIRS"
rm -rf "$work/tree"

many=$(scaled 20000)
"$work/make_text" folder "$work/many" "$many" 2000
compare "$many files of 2 KB in one folder" "$work/many" ""
rm -rf "$work/many"

echo "One folder of 2 KB files, SEARCH only (cost per file; per added file beside the smaller folder):"
last_n=0 last_t=0
for n in 500 1000 2000; do
  count=$(scaled "$n")
  "$work/make_text" folder "$work/f$n" "$count" 2000
  t=$(bench_median "$runs" search_run "$work/f$n" "")
  bench_per_file $count $t $last_n $last_t
  last_n=$count last_t=$t
  rm -rf "$work/f$n"
done
