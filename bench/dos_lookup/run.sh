#!/usr/bin/env bash
# Benchmark: the cost of DOS-layer lookups as a folder grows. SEARCH (RUN=1,
# hits to an output file) looks every file of one folder up several times
# (its own-file test, then the open) and reads it; it runs on folders of 500,
# 2,000 and 20,000 small files, against grep -rnF on the same folder. The
# time per file must stay flat: a lookup that lists the folder every time
# grows with the folder. Not run by the tests.
#
#   bench/dos_lookup/run.sh [SIZES...]   (default 500 2000 20000; RUNS=5, BUILD=build)
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=bench/common.sh
source bench/common.sh
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(500 2000 20000)
bench_build melta search
bin=$PWD/$build/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# SEARCH over folder $1 (C:\D\ below it); the hits go to OUT.LST.
search_run() { (cd "$1" && "$bin/melta" run FIELD.TXT --path 'C:\D\' --timeout 3600); }

printf '%-8s %10s %12s %10s %8s\n' files search_s us_per_file grep_s ratio
for n in "${sizes[@]}"; do
  dir=$work/$n
  mkdir -p "$dir/D"
  for ((i = 0; i < n; i++)); do printf 'line one\nfind needle here\nlast line\n' >"$dir/D/f$i.txt"; done
  printf ' SEARCH needle\n RUN=1 OUTFILE=C:\\OUT.LST\n' >"$dir/FIELD.TXT"
  search_run "$dir" >/dev/null 2>&1 || true
  hits=$(wc -l <"$dir/OUT.LST")
  peer=$(grep -rnF needle "$dir/D" | wc -l)
  [ "$hits" -eq "$n" ] && [ "$peer" -eq "$n" ] || { echo "hits differ: SEARCH $hits, grep $peer, files $n" >&2; exit 1; }
  { read -r t_search; read -r t_grep; } < <(bench_medians "$runs" search_run "$dir" -- grep -rnF needle "$dir/D")
  awk -v n="$n" -v s="$t_search" -v g="$t_grep" 'BEGIN { printf "%-8d %10.4f %12.2f %10.4f %8.2f\n", n, s, 1e6 * s / n, g, s / g }'
done
