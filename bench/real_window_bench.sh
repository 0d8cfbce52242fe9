#!/usr/bin/env bash
# Start-up to the signed-in frame, peak memory and Enter to the first chat words, each beside a
# reference measured in the same run (bench/real_window_bench.py). Start-up uses the local build's
# probe (scripts/build.sh local), the chat the test flavour's real window (scripts/build.sh demo).
# Usage: bench/real_window_bench.sh [LOCAL_BUILD] [DEMO_BUILD] [ROUNDS]
#        (default: build/local, build/demo, 7 rounds)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
local_build="${1:-$here/build/local}"
demo_build="${2:-$here/build/demo}"
cmake --build "$local_build" --target bare_webkit_window app_startup_probe tavlo-standin >/dev/null
exec "$here/tests/e2e/run_e2e.sh" --own-network /usr/bin/python3 "$here/bench/real_window_bench.py" \
  "$local_build" "$demo_build" "${3:-7}" 2>/dev/null
