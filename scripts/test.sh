#!/usr/bin/env bash
# Builds the project twice (plain, and with AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs every test in both builds. JOBS=N
# limits the parallel jobs of the builds and of the tests (default: every
# core).
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/jobs.sh
need() { command -v "$1" >/dev/null || { echo "missing $1: apt-get install $2" >&2; exit 1; }; }
need cmake cmake
need g++ g++
[ -f /usr/include/gtest/gtest.h ] || { echo "missing GoogleTest: apt-get install libgtest-dev" >&2; exit 1; }
[ -f /usr/include/term.h ] || { echo "missing ncurses (terminfo): apt-get install libncurses-dev" >&2; exit 1; }
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$jobs"
ctest --test-dir build -j"$jobs" --timeout 300 --output-on-failure
cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DMELTA_SANITIZE=ON >/dev/null
cmake --build build-san -j"$jobs"
ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-san -j"$jobs" --timeout 300 --output-on-failure
