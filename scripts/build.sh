#!/usr/bin/env bash
# Builds the page and the native side into build/<flavour> (default: the local flavour, which talks
# to the loopback stand-in). Usage: scripts/build.sh [local|hosted|demo] [extra cmake args...]
# "demo" is the test flavour in build/demo: local stand-in hosts with WebDriver automation allowed
# (TAVLO_AUTOMATION=ON), for the headless demo and the real-window tests; only the app, its next
# release (tavlo-next, for the update journey) and the stand-in are built there, and it is never shipped.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
flavour="${1:-local}"; shift || true
"$here/scripts/setup.sh"
source "$here/scripts/node-env.sh"
if [ -f "$here/page/package.json" ]; then
  (cd "$here/page" && npm run --silent build)
fi
build="$here/build/$flavour"
service="$flavour"
targets=()
if [ "$flavour" = demo ]; then
  service=local
  set -- -DTAVLO_AUTOMATION=ON "$@"
  targets=(--target tavlo tavlo-next tavlo-standin)
fi
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVLO_SERVICE="$service" "$@" >/dev/null
cmake --build "$build" --parallel "${targets[@]}"
