#!/usr/bin/env bash
# Benchmark: RETEXT converting a text file of 50 MB by ten replacements,
# through melta, against sed doing the same ten replacements:
#   - ten character replacements (R entries; sed's y command);
#   - ten text replacements (T entries; ten s///g commands).
# The replaced letters and words never come back in a replacement and no
# word holds another, so sed's pass after pass and RETEXT's single pass
# give the same file; the script checks that they do, then prints the
# medians of RUNS runs and the ratios.
#
#   bench/retext/run.sh [MB]    (default 50; BUILD=folder, RUNS=n)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
source bench/common.sh
megabytes=${1:-50}
bench_need sed sed
bench_need g++ g++
bench_build melta retext
bin=$root/$build/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O2 -o "$work/make_text" bench/search/make_text.cpp
"$work/make_text" file "$work/IN.TXT" $((megabytes * 1000000))

# The ten replacements in both forms: "from to" pairs.
chars=(a A e E i I o O u U l L m M n N s S t T)
words=(alpha ALPHA gamma GAMMA delta DELTA kappa KAPPA sigma SIGMA omega OMEGA theta THETA series SERIES index INDEX
  report REPORT)

# Writes the field: RETEXT with the list of kind $1 (R or T) from the pairs.
field_write() {
  local kind=$1
  shift
  {
    printf ' RETEXT IN.TXT,OUT.TXT\n CONVERSIONS\n'
    while [ $# -gt 0 ]; do
      if [ "$kind" = R ]; then printf ' R %s %s\n' "$1" "$2"; else printf ' T "%s" "%s"\n' "$1" "$2"; fi
      shift 2
    done
    printf ' END\n'
  } >"$work/FIELD_$kind.TXT"
}
field_write R "${chars[@]}"
field_write T "${words[@]}"

# The sed program of the pairs: one y command, or one s///g each.
from="" to="" sed_s=""
for ((i = 0; i < ${#chars[@]}; i += 2)); do
  from+=${chars[i]}
  to+=${chars[i + 1]}
done
sed_y="y/$from/$to/"
for ((i = 0; i < ${#words[@]}; i += 2)); do sed_s+="s/${words[i]}/${words[i + 1]}/g;"; done

# RETEXT with the list of kind $1; the converted file is $work/OUT.TXT.
retext_run() { (cd "$work" && "$bin/melta" run "FIELD_$1.TXT" --drive "C=$work" --path 'C:\' --timeout 3600 >/dev/null 2>&1); }
sed_run() { sed "$1" "$work/IN.TXT" >"$work/sed.out"; }

# Times both for the list kind $2 and the sed program $3 under the label $1.
compare() {
  local label=$1 kind=$2 program=$3 t_retext t_sed
  echo "$label"
  retext_run "$kind"
  sed_run "$program"
  cmp -s "$work/OUT.TXT" "$work/sed.out" || { echo "RETEXT and sed differ" >&2; exit 1; }
  cmp -s "$work/OUT.TXT" "$work/IN.TXT" && { echo "nothing was replaced" >&2; exit 1; }
  echo "  same converted file from RETEXT and sed ($(wc -c <"$work/OUT.TXT") bytes)"
  { read -r t_retext; read -r t_sed; } < <(bench_medians "$runs" retext_run "$kind" -- sed_run "$program")
  bench_row "  RETEXT" "$t_retext"
  bench_row "  sed" "$t_sed"
  echo "  RETEXT / sed: $(bench_ratio "$t_retext" "$t_sed")"
}

echo "Input: $(wc -c <"$work/IN.TXT") bytes of text"
compare "Ten character replacements (sed '$sed_y')" R "$sed_y"
compare "Ten text replacements (sed '$sed_s')" T "$sed_s"
