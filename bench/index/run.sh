#!/usr/bin/env bash
# Benchmark: INDEX of one folder through melta (its lines into an output
# file, shown on the screen as usual), against ls -l of the same folder:
#   - 8,000 text files;
#   - 4,000 data files, whose header text lines INDEX reads as comments;
#   - 1,000 and 2,000 data files, to show that the cost per file does not
#     grow with the folder.
# Each workload first checks that both list the same names and sizes (and
# that INDEX gave every data file its comment), then prints the medians of
# RUNS runs and the ratio.
#
#   bench/index/run.sh [SCALE]    (SCALE in percent of the counts above,
#                                  default 100; BUILD=folder, RUNS=n)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
source bench/common.sh
scale=${1:-100}
bench_build melta index index_bench_files
bin=$root/$build/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/out"
printf ' INDEX\n OUTFILE=D:\\IDX.LST\n' >"$work/FIELD.TXT"

# INDEX of the folder $1 as drive C:; the lines go to $work/out/IDX.LST.
index_run() {
  local code=0
  "$bin/melta" run "$work/FIELD.TXT" --drive "C=$1" --drive "D=$work/out" --path 'C:\' --timeout 3600 \
    >/dev/null 2>&1 || code=$?
  [ "$code" -eq 1 ]
}
ls_run() { ls -l "$1" >"$work/ls.out"; }

# "NAME SIZE" of each entry, sorted: INDEX's name is the last word before
# " / ", its size the third word from the end.
index_entries() {
  awk -F' / ' 'NF > 1 { n = split($1, l, " "); m = split($2, r, " "); print l[n], r[m - 2] }' "$work/out/IDX.LST" |
    LC_ALL=C sort
}
ls_entries() { awk 'NF >= 9 { print $9, $5 }' "$work/ls.out" | LC_ALL=C sort; }

# Makes $2 files of kind $1 in a new folder and prints its path.
folder_make() {
  local dir=$work/$1$2
  mkdir -p "$dir"
  "$bin/index_bench_files" "$1" "$2" "$dir"
  echo "$dir"
}

compare() {
  local label=$1 dir=$2 count=$3 ti tl
  echo "$label"
  index_run "$dir"
  ls_run "$dir"
  index_entries >"$work/a"
  ls_entries >"$work/b"
  [ "$(wc -l <"$work/a")" -eq "$count" ] || { echo "INDEX listed $(wc -l <"$work/a") of $count files" >&2; exit 1; }
  cmp -s "$work/a" "$work/b" || { echo "INDEX and ls -l differ" >&2; diff "$work/a" "$work/b" | head >&2; exit 1; }
  echo "  same $count names and sizes from INDEX and ls -l"
  if [ "${dir##*/data}" != "$dir" ]; then
    local with
    with=$(grep -c ' / Panel study [0-9]*;Wave [0-6] ' "$work/out/IDX.LST" || true)
    [ "$with" -eq "$count" ] || { echo "only $with of $count data files have their comment" >&2; exit 1; }
    echo "  every data file has its comment"
  fi
  { read -r ti; read -r tl; } < <(bench_medians "$runs" index_run "$dir" -- ls_run "$dir")
  bench_row "  INDEX" "$ti"
  bench_row "  ls -l" "$tl"
  echo "  INDEX / ls -l: $(bench_ratio "$ti" "$tl")"
}

n=$(bench_scaled 8000)
dir=$(folder_make plain "$n")
compare "$n text files in one folder" "$dir" "$n"
rm -rf "$dir"

n=$(bench_scaled 4000)
dir=$(folder_make data "$n")
compare "$n data files with header comments in one folder" "$dir" "$n"
rm -rf "$dir"

data_folder_make() { folder_make data "$1"; }
echo "One folder of data files, INDEX only (cost per file; per added file beside the smaller folder):"
bench_per_file_rows data_folder_make index_run "$(bench_scaled 1000)" "$(bench_scaled 2000)" "$(bench_scaled 4000)"
