#!/usr/bin/env bash
# Builds and runs the whole test suite twice:
#  - the optimised build with g++, every test, the tests on the treebanks
#    (label "corpus") and the long comparisons with the brute-force matchers
#    in full;
#  - a build with clang, AddressSanitizer and UndefinedBehaviorSanitizer and
#    assertions on, whose warnings (not g++'s) fail the run as well. The tests
#    on the treebanks are not built there, and the long comparisons with the
#    brute-force matchers run on a fixed sample (tests/support/oracle_sample.h).
# The suite includes the replay of every fuzz target's seeds (tests/fuzz).
# VORLAN_JOBS caps the parallel compiles and tests (default: every core);
# VORLAN_TEST_TIMEOUT bounds each test in seconds (default 300); compiles go
# through ccache when it is installed (VORLAN_CCACHE=0 turns it off).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${VORLAN_JOBS:-$(nproc)}
timeout=${VORLAN_TEST_TIMEOUT:-300}
export CMAKE_BUILD_PARALLEL_LEVEL=$jobs

launcher=()
if [ "${VORLAN_CCACHE:-1}" != 0 ] && command -v ccache >/dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi

stage() { echo "test.sh: $* ($(date -u +%T))"; }

run_tests() {
  local build=$1
  shift
  ctest --test-dir "$build" --output-on-failure -j "$jobs" --timeout "$timeout" "$@"
}

# A clone without the treebanks beside it passes too: with the data folder
# pointed at an empty one, every test on the treebanks (label "corpus") must
# skip, none fail.
check_without_treebanks() {
  local build=$1 empty log ran skipped
  empty=$(mktemp -d)
  log=$empty/ctest.log
  if ! VORLAN_SHARED_DATA=$empty VORLAN_BENCH_CORPUS=$empty/bench_corpus/corpus \
    ctest --test-dir "$build" -L corpus -j "$jobs" --timeout "$timeout" >"$log" 2>&1; then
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

# Without debug information: it costs a third of the compile time, and the
# sanitizer build below gives the line numbers a failure needs.
stage "optimised build (g++)"
"$root/scripts/setup.sh" "$root/build" "${launcher[@]}" -DCMAKE_BUILD_TYPE=Release
stage "tests of the optimised build"
run_tests "$root/build"
check_without_treebanks "$root/build"

# -O1: the sanitizers' own advice, and the tests run several times faster than
# at -O0; line tables are all a sanitizer's report needs.
stage "clang build with the sanitizers"
CC=clang CXX=clang++ "$root/scripts/setup.sh" "$root/build-sanitize" "${launcher[@]}" \
  -DVORLAN_SANITIZE=ON -DVORLAN_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
  "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -gline-tables-only" "-DCMAKE_C_FLAGS_DEBUG=-O1 -gline-tables-only"
stage "tests of the sanitizer build"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_tests "$root/build-sanitize"
stage "done"
