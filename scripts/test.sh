#!/usr/bin/env bash
# Runs every test: native unit and integration tests, the GUI tests under Xvfb, the page's tests.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
start=$(date +%s)
"$here/scripts/build.sh" local
build="$here/build/local"
jobs=$(nproc)

echo "== native tests"
(cd "$build" && ctest --output-on-failure --parallel "$jobs" --timeout 300)

if [ -f "$here/page/package.json" ]; then
  echo "== page tests"
  (cd "$here/page" && npm run --silent test)
fi

echo "== all tests passed in $(( $(date +%s) - start )) s"
