#!/usr/bin/env bash
# Start-up of the application against a bare WebKitGTK window in the same run, headless (Xvfb,
# private D-Bus session): time from process start to the page's first answered call, and peak memory,
# each printed as a ratio to the bare window.
# Usage: bench/startup_bench.sh [BUILD_DIR] [ROUNDS]   (default: build/local, 7 rounds)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build/local}"
cmake --build "$build" --target bare_webkit_window app_startup_probe >/dev/null
exec "$here/tests/gui/run_probe.sh" /usr/bin/python3 "$here/bench/startup_bench.py" \
  "$build/bench/bare_webkit_window" "$build/bench/app_startup_probe" "${2:-7}" 2>/dev/null
