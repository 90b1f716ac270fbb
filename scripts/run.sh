#!/usr/bin/env bash
# Sets up, builds only the program and the sample corpus (not the tests or
# benchmarks) and starts vorlan3 on the sample corpus, which the build makes
# from its sources in sample/ into build/sample/corpus.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
VORLAN_TARGETS="vorlan3 sample_corpus" "$root/scripts/setup.sh" "$root/build"
exec "$root/build/vorlan3" "-$root/build/sample/corpus" "$@"
