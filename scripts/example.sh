#!/usr/bin/env bash
# scripts/example.sh [MODULE]: builds what the example of MODULE needs (default
# MOMENTL), runs it through melta on a scratch copy of examples/<module>/
# (with the data files the build makes from examples/data/ beside it) and
# shows what the module changed: the lines it wrote into the edit field, the
# files it wrote, the data path it set, or the screen it drew. The options of
# the run, one a line, are in examples/<module>/OPTIONS when it needs any.
# DIAL runs the dialler with the stand-in serial port writing into a file.
# JOBS=N limits the build's parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/jobs.sh
modules="MOMENTL MOMFREQ SERIESCHK DATE RETEXT INDEX SEARCH CHPATH CHARTAB CALENDAR TRUNCDUP DIAL"
module=$(printf '%s' "${1:-MOMENTL}" | tr '[:lower:]' '[:upper:]')
if [ $# -gt 1 ] || ! printf ' %s ' $modules | grep -q " $module "; then
  echo "usage: scripts/example.sh [MODULE]  (MODULE: $modules)" >&2
  exit 2
fi
lower=$(printf '%s' "$module" | tr '[:upper:]' '[:lower:]')
for tool in cmake g++; do
  command -v $tool >/dev/null || { echo "missing $tool: apt-get install cmake make g++ libgtest-dev libncurses-dev" >&2; exit 1; }
done
target=$lower
[ "$module" = DIAL ] || target="melta and $lower"
echo "building $target into build/ with $jobs parallel jobs (the first build takes a while)..." >&2
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
work=$(mktemp -d)
keep=$(mktemp -d)
trap 'rm -rf "$work" "$keep"' EXIT

if [ "$module" = DIAL ]; then
  cmake --build build -j"$jobs" --target dial >/dev/null
  echo "\$ MELTA_UART=UART.OUT dial 555-1234"
  MELTA_UART="$work/UART.OUT" build/bin/dial 555-1234
  echo "--- the bytes DIAL sent to the modem on the serial port (3E8h):"
  od -An -c "$work/UART.OUT"
  exit 0
fi

cmake --build build -j"$jobs" --target melta "$lower" example_data >/dev/null
cp -R "examples/$lower/." "$work/"
rm -f "$work/OPTIONS"
cp build/examples/SALES.DSF build/examples/RNG.M "$work/"
# One date for every file, so that INDEX writes the same lines each time.
find "$work" -exec touch -d '1986-01-13 10:00:00' {} +
cp -Rp "$work" "$keep/before"
options=()
[ -f "examples/$lower/OPTIONS" ] && mapfile -t options <"examples/$lower/OPTIONS"

printf '$ melta run FIELD.TXT'
for o in "${options[@]}"; do case $o in *[\ {}]*) printf " '%s'" "$o" ;; *) printf ' %s' "$o" ;; esac; done
printf '    (in a copy of examples/%s)\n' "$lower"
set +e
(cd "$work" && MELTA_SPEAKER="$keep/tones" "$root/build/bin/melta" run FIELD.TXT --screen "$keep/screen" \
  --state "$keep/state" "${options[@]}" </dev/null)
code=$?
set -e
echo "--- $module ended with exit code $code"
shown=0
if ! cmp -s "$keep/before/FIELD.TXT" "$work/FIELD.TXT"; then
  echo "--- the lines $module wrote into the edit field (line number: text):"
  diff --old-line-format= --unchanged-line-format= --new-line-format='%dn: %L' \
    "$keep/before/FIELD.TXT" "$work/FIELD.TXT" || true
  shown=1
fi
while IFS= read -r f; do
  [ "$f" = FIELD.TXT ] && continue
  cmp -s "$keep/before/$f" "$work/$f" 2>/dev/null && continue
  echo "--- the file $f that $module wrote:"
  if grep -qP '[^\x09\x0A\x0D\x20-\x7E]' "$work/$f"; then
    od -An -c "$work/$f" | head -20
  else
    cat "$work/$f"
    [ -z "$(tail -c1 "$work/$f")" ] || printf "\n(the file ends here, in the middle of a line)\n"
  fi
  shown=1
done < <(cd "$work" && find . -type f | sed 's|^\./||' | sort)
if ! grep -qx 'data_path=C:\\' "$keep/state"; then
  echo "--- the host's state after the run (the data path, the current drive and directory):"
  grep -E '^(data_path|current_drive|cwd_C)=' "$keep/state"
  shown=1
fi
if [ $shown = 0 ]; then
  echo "--- the screen $module left:"
  head -25 "$keep/screen" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'
fi
if [ -s "$keep/tones" ]; then
  echo "--- the tones of the PC speaker (Hz, start ms, duration ms):"
  cat "$keep/tones"
fi
case $code in 2 | 3 | 4) exit 1 ;; esac
