#!/usr/bin/env bash
# Benchmark: the cost per file of the DOS layer's walk as a folder grows.
# SEARCH (RUN=1, hits to an output file) lists one folder, opens each of its
# small files through the folder it holds and reads it; it runs on folders
# of 500, 2,000 and 20,000 files of three lines, one hit each, against
# grep -rnF and rg -j1 -nF --no-ignore on the same folder, each writing its
# hits to a file. The time per file must stay flat: a lookup that lists the
# folder every time grows with the folder. Each row first checks that the
# three find the same lines (file and line number). Not run by the tests.
#
#   bench/dos_lookup/run.sh [SIZES...]   (default 500 2000 20000; RUNS=5, BUILD=build)
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=bench/common.sh
source bench/common.sh
bench_need rg ripgrep
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(500 2000 20000)
bench_build melta search
bin=$PWD/$build/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "load: $(uptime)"

# SEARCH over folder $1 (C:\D\ below it); the hits go to OUT.LST.
search_run() { (cd "$1" && "$bin/melta" run FIELD.TXT --path 'C:\D\' --timeout 3600); }
grep_run() { (cd "$1/D" && grep -rnF needle . >"$1/grep.out"); }
rg_run() { (cd "$1/D" && rg -j1 -nF --no-ignore needle . >"$1/rg.out"); }

printf '%-8s %10s %12s %10s %10s %8s %8s\n' files search_s us_per_file grep_s rg_s /grep /rg
for n in "${sizes[@]}"; do
  dir=$work/$n
  mkdir -p "$dir/D"
  for ((i = 0; i < n; i++)); do printf 'line one\nfind needle here\nlast line\n' >"$dir/D/F$i.TXT"; done
  printf ' SEARCH needle\n RUN=1 OUTFILE=C:\\OUT.LST\n' >"$dir/FIELD.TXT"
  sync  # the new files are written out before anything is timed
  search_run "$dir" >/dev/null 2>&1 || true
  grep_run "$dir"
  rg_run "$dir"
  sed -E 's/^SHOW ([^,]*),([0-9]+) .*/\1:\2/' "$dir/OUT.LST" | LC_ALL=C sort >"$dir/a"
  sed -E 's|^\./||; s|^([^:]*:[0-9]+):.*|\1|' "$dir/grep.out" | LC_ALL=C sort >"$dir/b"
  sed -E 's|^\./||; s|^([^:]*:[0-9]+):.*|\1|' "$dir/rg.out" | LC_ALL=C sort >"$dir/c"
  [ "$(wc -l <"$dir/a")" -eq "$n" ] && cmp -s "$dir/a" "$dir/b" && cmp -s "$dir/b" "$dir/c" ||
    { echo "hits differ: SEARCH $(wc -l <"$dir/a"), grep $(wc -l <"$dir/b"), rg $(wc -l <"$dir/c"), files $n" >&2; exit 1; }
  { read -r t_search; read -r t_grep; read -r t_rg; } < <(bench_medians "$runs" search_run "$dir" -- grep_run "$dir" -- rg_run "$dir")
  awk -v n="$n" -v s="$t_search" -v g="$t_grep" -v r="$t_rg" \
    'BEGIN { printf "%-8d %10.4f %12.2f %10.4f %10.4f %8.2f %8.2f\n", n, s, 1e6 * s / n, g, r, s / g, s / r }'
done
echo "load: $(uptime)"
