#!/usr/bin/env bash
# Builds the project and runs the example: TRUNCDUP copies the first bytes of
# a file named in the example edit field; the field and the screen are shown.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v cmake >/dev/null || { echo "missing cmake: apt-get install cmake g++ libgtest-dev" >&2; exit 1; }
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target melta truncdup >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp examples/truncdup/* "$work"/
(cd "$work" && "$OLDPWD/build/bin/melta" run FIELD.TXT --keys "{ENTER}" --screen SCREEN.TXT)
echo "--- edit field after the run:"; cat "$work/FIELD.TXT"
echo "--- screen after the run:"; head -n 25 "$work/SCREEN.TXT" | sed -e '/^$/d'
echo "--- $(wc -c < "$work/LETTER.TXT") bytes in LETTER.TXT, $(wc -c < "$work/HEAD.TXT") bytes in HEAD.TXT:"
cat "$work/HEAD.TXT"; echo
