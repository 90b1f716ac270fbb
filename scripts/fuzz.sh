#!/usr/bin/env bash
# Builds one fuzz target with clang (in build-fuzz) and runs it.
# Usage: scripts/fuzz.sh TARGET [libFuzzer options...]
#   scripts/fuzz.sh hitset -runs=1000000
#   scripts/fuzz.sh fon -max_total_time=600
# The target is tests/fuzz/fuzz_TARGET.cpp. The inputs it finds go to
# build-fuzz/corpus/TARGET and any input that fails to build-fuzz/faults/TARGET/;
# the checked-in seeds (tests/fuzz/seeds/TARGET) are read and never written.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
if (($# < 1)); then
  sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'
  exit 2
fi
target=$1
shift
build=${VORLAN_FUZZ_BUILD:-$root/build-fuzz}

if [ ! -f "$build/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DVORLAN_FUZZ=ON -DVORLAN_TESTS=OFF \
    -DVORLAN_BENCH=OFF >/dev/null
fi
cmake --build "$build" --target "fuzz_$target"

corpus=$build/corpus/$target
faults=$build/faults/$target
mkdir -p "$corpus" "$faults"
# A small quarantine keeps the readers that allocate much fast; leaks are faults.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=16:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
exec "$build/tests/fuzz/fuzz_$target" -timeout=20 -artifact_prefix="$faults/" -print_final_stats=1 "$@" \
  "$corpus" "$root/tests/fuzz/seeds/$target"
