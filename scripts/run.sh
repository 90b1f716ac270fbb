#!/usr/bin/env bash
# Sets up, builds and starts vorlan3 on the bundled sample corpus.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" "$root/build"
exec "$root/build/vorlan3" "-$root/sample" "$@"
