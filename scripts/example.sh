#!/usr/bin/env bash
# Builds the project and runs the example: MOMENTL reports basic statistics of
# the DATA table in the example edit field; the report lines it wrote into the
# field are shown.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v cmake >/dev/null || { echo "missing cmake: apt-get install cmake g++ libgtest-dev" >&2; exit 1; }
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target melta momentl >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp examples/momentl/FIELD.TXT "$work"/
(cd "$work" && "$OLDPWD/build/bin/melta" run FIELD.TXT)
echo "--- the report lines MOMENTL wrote into the edit field:"
sed -n '/^ Basic statistics: /,$p' "$work/FIELD.TXT"
