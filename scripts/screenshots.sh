#!/usr/bin/env bash
# Builds the window tests and runs them with VORLAN_DUMP_PNG so that every
# state they check is written as a picture into build/screenshots/, for a
# person to look at in one folder. The tests that need a real display start
# their own Xvfb; the rest draw headless. Extra arguments go to each test
# program (for example --gtest_filter=FrameWindow.*).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VORLAN_BUILD:-$root/build}
out=$build/screenshots
programs=(test_platform test_shell test_querywin test_treewin test_cmap)
VORLAN_TARGETS="vorlan3" "$root/scripts/setup.sh" "$build"
# Only the window test programs this checkout has.
known=$(ninja -C "$build" -t targets all | sed -n 's/^\([a-z_0-9]*\): phony$/\1/p')
present=()
for program in "${programs[@]}"; do
  grep -qx "$program" <<<"$known" && present+=("$program")
done
cmake --build "$build" --target "${present[@]}"
rm -rf "$out"
mkdir -p "$out"
status=0
for program in "${present[@]}"; do
  exe=$build/tests/$program
  [ -x "$exe" ] || continue
  (cd "$build/tests" && VORLAN_HEADLESS=1 VORLAN_DUMP_PNG="$out/" "$exe" --gtest_brief=1 "$@") || status=1
done
echo "pictures: $out ($(find "$out" -name '*.png' | wc -l) files)"
exit $status
