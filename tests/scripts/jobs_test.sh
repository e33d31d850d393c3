#!/usr/bin/env bash
# The JOBS setting of scripts/example.sh and scripts/test.sh, and the notice
# example.sh gives before it builds. Nothing is built: cmake is a stand-in
# that only says it was called, so a script that went on to build would
# show it instead of building.
set -uo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
fake=$(mktemp -d)
trap 'rm -rf "$fake"' EXIT
printf '#!/bin/sh\necho "cmake called" >&2\nexit 1\n' >"$fake/cmake"
chmod +x "$fake/cmake"
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# The value the helper gives for a JOBS setting (unset when the argument is
# "-"), or its message and exit code.
jobs_for() {
  if [ "$1" = - ]; then
    (unset JOBS; source "$root/scripts/jobs.sh"; echo "$jobs") 2>&1
  else
    (JOBS=$1; source "$root/scripts/jobs.sh"; echo "$jobs") 2>&1
  fi
}
cores=$(nproc)
while read -r setting expected; do
  got=$(jobs_for "$setting")
  [ "$got" = "$expected" ] || fail "JOBS=$setting gives '$got', not '$expected'"
done <<END
- $cores
4 4
1 1
08 8
9999 9999
END
[ "$(JOBS='' bash -c "source '$root/scripts/jobs.sh'; echo \$jobs")" = "$cores" ] || fail "an empty JOBS is not every core"

# A bad JOBS stops both scripts with the message, before any build.
for script in example.sh test.sh; do
  for bad in 0 00 -1 abc 2x '2 3' 10000 1.5; do
    out=$(cd "$fake" && PATH="$fake:$PATH" JOBS=$bad "$root/scripts/$script" 2>&1)
    code=$?
    [ "$code" = 2 ] || fail "$script with JOBS='$bad' ends with $code, not 2"
    [[ $out == "JOBS must be a whole number from 1 to 9999 (the build's parallel jobs), not '$bad'" ]] ||
      fail "$script with JOBS='$bad' says: $out"
  done
done

# example.sh says that it builds before the build starts.
for module in MOMENTL dial; do
  out=$(cd "$fake" && PATH="$fake:$PATH" JOBS=3 "$root/scripts/example.sh" "$module" 2>&1)
  target="melta and momentl"
  [ "$module" = dial ] && target=dial
  expected="building $target into build/ with 3 parallel jobs (the first build takes a while)...
cmake called"
  [ "$out" = "$expected" ] || fail "example.sh $module says: $out"
done

[ "$failures" = 0 ] && echo "all JOBS cases pass"
exit $((failures > 0))
