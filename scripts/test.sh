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

# A clone without the treebanks beside it passes too: with the data folder
# pointed at an empty one, every test on the treebanks (label "corpus") must
# skip, none fail.
check_without_treebanks() {
  local build=$1 empty log ran skipped
  empty=$(mktemp -d)
  log=$empty/ctest.log
  if ! VORLAN_SHARED_DATA=$empty VORLAN_BENCH_CORPUS=$empty/bench_corpus/corpus \
    ctest --test-dir "$build" -L corpus -j "$jobs" >"$log" 2>&1; then
    cat "$log"
    echo "test.sh: without the treebanks, tests on them fail" >&2
    rm -rf "$empty"
    return 1
  fi
  ran=$(grep -c ' Test *#' "$log" || true)
  skipped=$(grep -c '\*\*\*Skipped' "$log" || true)
  rm -rf "$empty"
  if [ "$ran" -eq 0 ] || [ "$ran" -ne "$skipped" ]; then
    echo "test.sh: without the treebanks, $skipped of the $ran tests on them skip; all must" >&2
    return 1
  fi
  echo "test.sh: without the treebanks, all $ran tests on them skip"
}

"$root/scripts/setup.sh" "$root/build"
ctest --test-dir "$root/build" --output-on-failure -j "$jobs"
check_without_treebanks "$root/build"

"$root/scripts/setup.sh" "$root/build-asan" -DVORLAN_SANITIZE=ON -DVORLAN_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=Debug
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$root/build-asan" --output-on-failure -j "$jobs"

CC=clang CXX=clang++ "$root/scripts/setup.sh" "$root/build-clang"
ctest --test-dir "$root/build-clang" --output-on-failure -j "$jobs"
