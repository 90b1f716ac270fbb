#!/usr/bin/env bash
# Sets up, builds only the program (not the tests or benchmarks) and starts
# vorlan3 in the bundled sample folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
VORLAN_TARGETS=vorlan3 "$root/scripts/setup.sh" "$root/build"
exec "$root/build/vorlan3" "-$root/sample" "$@"
