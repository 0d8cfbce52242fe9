#!/usr/bin/env bash
# Builds the page and the native side into build/<flavour> (default: the local flavour, which talks
# to the loopback stand-in). Usage: scripts/build.sh [local|hosted] [extra cmake args...]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
flavour="${1:-local}"; shift || true
"$here/scripts/setup.sh"
if [ -f "$here/page/package.json" ]; then
  (cd "$here/page" && npm run --silent build)
fi
build="$here/build/$flavour"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVLO_SERVICE="$flavour" "$@" >/dev/null
cmake --build "$build" --parallel
