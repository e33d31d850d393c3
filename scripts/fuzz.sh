#!/usr/bin/env bash
# scripts/fuzz.sh [SECONDS]: builds the fuzz targets with clang and libFuzzer
# (AddressSanitizer and UndefinedBehaviorSanitizer, folder build-fuzz) and
# runs each for SECONDS (default 60), as many at a time as there are cores,
# each on a fresh working copy of its seeds and recorded inputs. Prints per
# target the executions done and every finding; a finding's input is saved
# under build-fuzz/fuzz-findings/<target>/, raw and in the readable form that
# fuzz/crashes/<target>/ keeps (add it there once the fault is mended).
#
#   FUZZ_JOBS=N         targets run at once (default: the number of cores)
#   FUZZ_TARGETS="a b"  the targets to run (default: all)
#   FUZZ_KEEP_GOING=1   go on after a finding (libFuzzer's fork mode)
#                       instead of stopping the target at the first
#
# Exit code 0 when nothing was found, 1 after a finding.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
jobs=${FUZZ_JOBS:-$(nproc)}
build=build-fuzz

need() { command -v "$1" >/dev/null || { echo "missing $1: apt-get install $2" >&2; exit 1; }; }
need cmake cmake
need clang++ "clang libclang-rt-14-dev"
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' >"$probe/p.cpp"
if ! clang++ -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" 2>/dev/null; then
  echo "clang++ cannot link libFuzzer: apt-get install libclang-rt-14-dev (or the one of your clang)" >&2
  exit 1
fi

flags="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
flags+=" -fsanitize-coverage-ignorelist=$PWD/fuzz/coverage_ignore.txt"
# The list's digest among the flags, so that a change of it rebuilds.
flags+=" -DMELTA_FUZZ_IGNORELIST=$(sha1sum fuzz/coverage_ignore.txt | cut -c1-12)"
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMELTA_FUZZ=ON \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" >/dev/null
if ! cmake --build "$build" -j"$jobs" --target fuzz_targets >"$build/build.log" 2>&1; then
  tail -40 "$build/build.log" >&2
  exit 1
fi

bin=$(realpath "$build/fuzz")
targets=${FUZZ_TARGETS:-$(cd "$bin" && ls fuzz_*_replay | sed 's/^fuzz_//; s/_replay$//')}
options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1)
[ "${FUZZ_KEEP_GOING:-0}" = 1 ] && options+=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)

# Runs one target in its working folder; the log tells the rest.
run_one() {
  local t=$1 work="$build/fuzz-work/$1" found="$build/fuzz-findings/$1"
  rm -rf "$work" "$found"
  mkdir -p "$work/corpus" "$work/tmp" "$found"
  "$bin/fuzz_${t}_replay" --seeds "$work/corpus" "fuzz/crashes/$t" 2>/dev/null
  (cd "$work" && TMPDIR="$PWD/tmp" "$bin/fuzz_$t" "${options[@]}" -artifact_prefix="$(realpath "../../fuzz-findings/$t")/" \
    corpus >log 2>&1) || true
  rm -rf "$work/tmp"
}

echo "fuzzing $(echo $targets | wc -w) targets for ${seconds}s each, $jobs at a time"
for t in $targets; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_one "$t" &
done
wait

status=0
printf '%-20s %14s  %s\n' target executions findings
for t in $targets; do
  log="$build/fuzz-work/$t/log"
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | grep -o '[0-9]*$' | tail -1 || true)
  [ -n "$runs" ] || runs=$(grep -o '^#[0-9]*' "$log" | tr -d '#' | sort -n | tail -1 || true)
  found=$(ls "$build/fuzz-findings/$t" 2>/dev/null | grep -v '\.txt$' || true)
  printf '%-20s %14s  %s\n' "$t" "${runs:-?}" "$(echo $found | wc -w)"
  for f in $found; do
    status=1
    "$bin/fuzz_${t}_replay" --escape "$build/fuzz-findings/$t/$f" >"$build/fuzz-findings/$t/$f.txt"
    why=$(cd "$build/fuzz-work/$t" && TMPDIR=/tmp "$bin/fuzz_$t" "$(realpath "../../fuzz-findings/$t/$f")" 2>&1 |
      grep -m1 -E '==fuzz oracle==|runtime error|SUMMARY:|ERROR: libFuzzer' || true)
    echo "    $build/fuzz-findings/$t/$f.txt ${why:+($why)}"
  done
done
exit $status
