#!/usr/bin/env bash
# Benchmark: INDEX of one folder through melta (INDEX D:\*.*, its lines into
# an output file, DISPLAY=OFF), against ls -l of the same folder, and for
# data files also against ls -l followed by head -qc 256 of every file (the
# same reads: INDEX takes each data file's comment from its header):
#   - 8,000 text files;
#   - 4,000 data files, whose header text lines INDEX reads as comments;
#   - 1,000 and 2,000 data files, INDEX alone, to show that the cost per
#     file does not grow with the folder.
# Each row first checks that both sides give the same result (the same
# names and sizes; each data file's comment is what its first 256 bytes
# hold), then prints the medians of RUNS runs (the sides taking turns) and
# the ratios. The machine's load (uptime) is printed at the start and end.
#
#   bench/index/run.sh [SCALE]    (SCALE in percent of the counts above,
#                                  default 100; BUILD=folder, RUNS=n)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
source bench/common.sh
scale=${1:-100}
bench_need head coreutils
bench_build melta index index_bench_files
bin=$root/$build/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/out"
printf ' INDEX D:\\*.*\n OUTFILE=C:\\IDX.LST DISPLAY=OFF\n' >"$work/FIELD.TXT"
echo "load: $(uptime)"

# INDEX of the folder $1 as drive D:; the lines go to $work/out/IDX.LST.
index_run() {
  local code=0
  "$bin/melta" run "$work/FIELD.TXT" --drive "C=$work/out" --drive "D=$1" --path 'C:\' --timeout 3600 \
    >/dev/null 2>&1 || code=$?
  [ "$code" -eq 1 ]
}
ls_run() { ls -l "$1" >"$work/ls.out"; }
ls_head_run() {
  ls -l "$1" >"$work/ls.out"
  (cd "$1" && head -qc 256 -- * >"$work/head.out")
}

# "NAME SIZE" of each entry, sorted: INDEX's name is the last word before
# " / ", its size the third word from the end.
index_entries() {
  awk -F' / ' 'NF > 1 { n = split($1, l, " "); m = split($2, r, " "); print l[n], r[m - 2] }' "$work/out/IDX.LST" |
    LC_ALL=C sort
}
ls_entries() { awk 'NF >= 9 { print $9, $5 }' "$work/ls.out" | LC_ALL=C sort; }

# "NAME COMMENT" of each data file, sorted: INDEX's comment, and the two
# text lines head finds in each file's first 256 bytes (blanks collapsed).
index_comments() {
  sed -nE 's/^FILE SHOW ([^ ]*) \/ (Panel study [0-9]*;Wave [0-6]) .*/\1 \2/p' "$work/out/IDX.LST" | LC_ALL=C sort
}
head_comments() {
  (cd "$1" && head -c 256 -- *) | LC_ALL=C tr -c '[:print:]\n' '\n' |
    awk '/^==> .* <==$/ { name = $2; next }
         /Panel study *[0-9]+ *Wave [0-6]/ {
           sub(/^.*Panel study */, ""); n = $0; sub(/[^0-9].*$/, "", n)
           sub(/^[0-9]+ *Wave /, ""); print name, "Panel study " n ";Wave " substr($0, 1, 1) }' | LC_ALL=C sort
}

# Makes $2 files of kind $1 in a new folder and prints its path.
folder_make() {
  local dir=$work/$1$2
  mkdir -p "$dir"
  "$bin/index_bench_files" "$1" "$2" "$dir"
  sync  # the new files are written out before anything is timed
  echo "$dir"
}

compare() {
  local label=$1 dir=$2 count=$3 ti tl th
  echo "$label"
  index_run "$dir"
  ls_run "$dir"
  index_entries >"$work/a"
  ls_entries >"$work/b"
  [ "$(wc -l <"$work/a")" -eq "$count" ] || { echo "INDEX listed $(wc -l <"$work/a") of $count files" >&2; exit 1; }
  cmp -s "$work/a" "$work/b" || { echo "INDEX and ls -l differ" >&2; diff "$work/a" "$work/b" | head >&2; exit 1; }
  echo "  same $count names and sizes from INDEX and ls -l"
  if [ "${dir##*/data}" = "$dir" ]; then
    { read -r ti; read -r tl; } < <(bench_medians "$runs" index_run "$dir" -- ls_run "$dir")
    bench_row "  INDEX" "$ti"
    bench_row "  ls -l" "$tl"
    echo "  INDEX / ls -l: $(bench_ratio "$ti" "$tl")"
    return
  fi
  index_comments >"$work/a"
  head_comments "$dir" >"$work/b"
  [ "$(wc -l <"$work/a")" -eq "$count" ] || { echo "only $(wc -l <"$work/a") of $count data files have their comment" >&2; exit 1; }
  cmp -s "$work/a" "$work/b" || { echo "INDEX's comments and head's bytes differ" >&2; diff "$work/a" "$work/b" | head >&2; exit 1; }
  echo "  every data file's comment is what head -c 256 shows of it"
  { read -r ti; read -r tl; read -r th; } < <(bench_medians "$runs" index_run "$dir" -- ls_run "$dir" -- ls_head_run "$dir")
  bench_row "  INDEX" "$ti"
  bench_row "  ls -l" "$tl"
  bench_row "  ls -l; head -qc 256 (each file)" "$th"
  echo "  INDEX / ls -l: $(bench_ratio "$ti" "$tl")    INDEX / (ls -l; head -qc 256): $(bench_ratio "$ti" "$th")"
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
echo "load: $(uptime)"
