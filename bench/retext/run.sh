#!/usr/bin/env bash
# Benchmark: RETEXT converting a file by ten replacements, through melta,
# against the tools a user would take for each:
#   - ten character replacements (R entries) against tr (and sed's y);
#   - ten text replacements (T entries) against sed with ten s///g commands.
# The inputs: MB megabytes (default 10) and ten times as much of the text
# of the search benchmark, and MB megabytes of bytes of every value (a file
# that is no text, which nothing here was tuned for; only the character
# rows, since the words never occur in it). The tools run with LC_ALL=C. The replaced letters
# and words never come back in a replacement and no word holds another, so
# the other tools' passes and RETEXT's single pass give the same file; each
# row checks that they do, then prints the medians of RUNS runs (the sides
# taking turns) and the ratios.
#
#   bench/retext/run.sh [MB]    (BUILD=folder, RUNS=n)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
# Bytes are bytes for every tool, as they are for RETEXT.
export LC_ALL=C
source bench/common.sh
megabytes=${1:-10}
bench_need sed sed
bench_need tr coreutils
bench_need g++ g++
bench_build melta retext
bin=$root/$build/bin
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
g++ -std=c++20 -O2 -o "$work/make_text" bench/search/make_text.cpp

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

# The other tools' programs of the pairs: tr's two sets, one y command,
# one s///g each.
from="" to="" sed_s=""
for ((i = 0; i < ${#chars[@]}; i += 2)); do
  from+=${chars[i]}
  to+=${chars[i + 1]}
done
sed_y="y/$from/$to/"
for ((i = 0; i < ${#words[@]}; i += 2)); do sed_s+="s/${words[i]}/${words[i + 1]}/g;"; done

# RETEXT with the list of kind $1; the converted file is $work/OUT.TXT.
retext_run() { (cd "$work" && "$bin/melta" run "FIELD_$1.TXT" --drive "C=$work" --path 'C:\' --timeout 3600 >/dev/null 2>&1); }
sed_run() { sed "$1" "$work/IN.TXT" >"$work/peer.out"; }
tr_run() { tr "$from" "$to" <"$work/IN.TXT" >"$work/peer.out"; }

# Times RETEXT with the list kind $2 against the peer $3, whose command
# follows, under the label $1.
compare() {
  local label=$1 kind=$2 peer=$3 t_retext t_peer
  shift 3
  retext_run "$kind"
  "$@"
  cmp -s "$work/OUT.TXT" "$work/peer.out" || { echo "RETEXT and $peer differ" >&2; exit 1; }
  cmp -s "$work/OUT.TXT" "$work/IN.TXT" && { echo "nothing was replaced" >&2; exit 1; }
  { read -r t_retext; read -r t_peer; } < <(bench_medians "$runs" retext_run "$kind" -- "$@")
  echo "$label (the same converted file)"
  bench_row "  RETEXT" "$t_retext"
  bench_row "  $peer" "$t_peer"
  echo "  RETEXT / $peer: $(bench_ratio "$t_retext" "$t_peer")"
}

# The rows for the input now in IN.TXT, described by $1: the character
# rows, and the text row unless $2 is "characters".
rows() {
  echo "Input: $1, $(wc -c <"$work/IN.TXT") bytes"
  compare "Ten character replacements (tr '$from' '$to')" R tr tr_run
  compare "Ten character replacements (sed '$sed_y')" R sed sed_run "$sed_y"
  [ "${2:-}" = characters ] || compare "Ten text replacements (sed '$sed_s')" T sed sed_run "$sed_s"
}

echo "medians of $runs runs, the sides taking turns; load: $(uptime | sed 's/.*load average: //')"
for size in "$megabytes" $((megabytes * 10)); do
  "$work/make_text" file "$work/IN.TXT" $((size * 1000000))
  rows "text"
done
# Bytes of every value from a fixed generator.
g++ -std=c++20 -O2 -x c++ -o "$work/make_bytes" - <<'EOF'
#include <cstdio>
#include <cstdlib>
#include <vector>
int main(int, char** argv) {
  unsigned long long state = 88172645463325252ull;
  std::vector<unsigned char> block(1 << 16);
  for (long left = std::atol(argv[1]); left > 0; left -= static_cast<long>(block.size())) {
    for (auto& b : block) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      b = static_cast<unsigned char>(state >> 56);
    }
    std::fwrite(block.data(), 1, left < static_cast<long>(block.size()) ? left : block.size(), stdout);
  }
}
EOF
"$work/make_bytes" $((megabytes * 1000000)) >"$work/IN.TXT"
rows "bytes of every value (the words never occur)" characters
