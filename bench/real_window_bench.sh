#!/usr/bin/env bash
# Launch to the signed-in frame and send to the first chat words, in the real window of the test
# flavour (build/demo, scripts/build.sh demo), each printed as a ratio to a reference in the same run.
# Usage: bench/real_window_bench.sh [BUILD_DIR] [ROUNDS]   (default: build/demo, 5 rounds)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build/demo}"
cmake --build "$build" --target bare_webkit_window >/dev/null
exec "$here/tests/e2e/run_e2e.sh" --own-network /usr/bin/python3 "$here/bench/real_window_bench.py" \
  "$build" "$build/bench/bare_webkit_window" "${2:-5}" 2>/dev/null
