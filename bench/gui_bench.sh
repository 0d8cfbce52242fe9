#!/usr/bin/env bash
# Prints the shell's figures: process start to the page's first IPC round trip, median no-op round
# trip over 1,000 calls, time to deliver 10,000 events to the page, executable size, and peak memory
# of the app and its WebKit processes. Runs the GUI probe headless (Xvfb, private D-Bus session).
# Usage: bench/gui_bench.sh [BUILD_DIR]   (default: build/local, built by scripts/build.sh local)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build/local}"
cmake --build "$build" --target tavlo tavlo_gui_probe >/dev/null
app="$build/native/platform/linux/tavlo"
echo "executable size (tavlo):          $(stat -c %s "$app") bytes ($(( $(stat -c %s "$app") / 1024 )) KiB)"
stripped="$(mktemp)"
trap 'rm -f "$stripped"' EXIT
strip -o "$stripped" "$app"
echo "executable size, stripped:        $(( $(stat -c %s "$stripped") / 1024 )) KiB"
"$here/tests/gui/run_probe.sh" "$build/tests/gui/tavlo_gui_probe" --bench 2>/dev/null | grep -E '^(start|median|10,000|peak)'
