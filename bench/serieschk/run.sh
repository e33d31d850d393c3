#!/usr/bin/env bash
# SERIESCHK on 10,000,000 values from a good generator (splitmix64, fixed
# seed), with the default tests and PRIND=0, run through melta; beside it
# ent on the same values as bytes. Prints both times and their ratio.
#
# Usage: bench/serieschk/run.sh [BUILD_DIR] [COUNT]
#   BUILD_DIR  the build folder holding bin/melta and bin/serieschk (default: build)
#   COUNT      number of values (default: 10000000)
# Needs ent: apt-get install -y ent
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
count="${2:-10000000}"
seed=20240601

if ! command -v ent >/dev/null 2>&1; then
  echo "ent is not installed; install it with: apt-get install -y ent" >&2
  exit 1
fi
for program in melta serieschk; do
  if [ ! -x "$build/bin/$program" ]; then
    echo "$build/bin/$program is missing; build first: cmake -S $root -B $build && cmake --build $build" >&2
    exit 1
  fi
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

g++ -std=c++20 -O2 -o "$work/make_series" "$here/make_series.cpp"
"$work/make_series" "$count" "$seed" "$work/SERIES.DSF" "$work/series.bin"

# The command on line 1, PRIND=0 on the next line of its block; the report
# goes to the screen and the results file.
printf ' SERIESCHK SERIES,X\n PRIND=0\n' > "$work/FIELD.TXT"

now() { date +%s.%N; }

start="$(now)"
(cd "$work" && "$build/bin/melta" run FIELD.TXT --results REPORT.TXT --timeout 3600 </dev/null >/dev/null)
melta_end="$(now)"
ent "$work/series.bin" > "$work/ent.txt"
ent_end="$(now)"

echo "SERIESCHK report ($count values):"
sed 's/^/  /' "$work/REPORT.TXT"
echo "ent:"
sed 's/^/  /' "$work/ent.txt"

awk -v s="$start" -v m="$melta_end" -v e="$ent_end" 'BEGIN {
  t1 = m - s; t2 = e - m;
  printf "SERIESCHK through melta: %.2f s\n", t1;
  printf "ent on the same values as bytes: %.2f s\n", t2;
  if (t2 > 0) printf "ratio SERIESCHK / ent: %.2f\n", t1 / t2;
}'
