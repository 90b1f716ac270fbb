#!/usr/bin/env bash
# Builds and runs the whole test suite three times: the normal build, the
# AddressSanitizer + UndefinedBehaviorSanitizer build, and a build with clang,
# whose warnings are not g++'s and fail the run as well. The suite includes
# the replay of every fuzz target's seeds (tests/fuzz). VORLAN_JOBS caps the
# parallel compiles and tests (default: every core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${VORLAN_JOBS:-$(nproc)}
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs

"$root/scripts/setup.sh" "$root/build"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"

"$root/scripts/setup.sh" "$root/build-asan" -DVORLAN_SANITIZE=ON -DVORLAN_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs"

CC=clang CXX=clang++ "$root/scripts/setup.sh" "$root/build-clang"
ctest --test-dir "$root/build-clang" --output-on-failure -j "$jobs"
