#!/usr/bin/env bash
# Runs every test: the native tests (release build), the page's unit and browser tests, the native tests
# again under AddressSanitizer + UndefinedBehaviorSanitizer, and a bounded run of every fuzz target.
# Set TAVLO_SKIP_SANITIZE=1 or TAVLO_SKIP_FUZZ=1 to leave a stage out while iterating locally.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
start=$(date +%s)
jobs=$(nproc)
stage() { echo; echo "== $1 ($(( $(date +%s) - start )) s)"; }

stage "build (release, local stand-in hosts)"
"$here/scripts/build.sh" local

stage "native tests"
(cd "$here/build/local" && ctest --output-on-failure --parallel "$jobs" --timeout 300)

stage "real-window tests (test flavour in build/demo: WebDriver, headless demo)"
"$here/scripts/build.sh" demo
(cd "$here/build/demo" && ctest --output-on-failure -L e2e --timeout 300)

if [ -f "$here/page/package.json" ]; then
  stage "page tests"
  source "$here/scripts/node-env.sh"
  (cd "$here/page" && npm run --silent test)
fi

if [ "${TAVLO_SKIP_SANITIZE:-0}" != 1 ]; then
  stage "native tests under ASan + UBSan"
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0"
  export LSAN_OPTIONS="suppressions=$here/tests/sanitizers/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$here/tests/sanitizers/ubsan.supp"
  cmake --preset sanitize -S "$here" >/dev/null
  cmake --build "$here/build/sanitize" --parallel
  (cd "$here/build/sanitize" && ctest --output-on-failure --parallel "$jobs" --timeout 600)
  unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS
fi

if [ "${TAVLO_SKIP_FUZZ:-0}" != 1 ] && ls "$here"/fuzz/*.cpp >/dev/null 2>&1; then
  stage "bounded fuzzing"
  "$here/scripts/fuzz.sh"
fi

stage "all tests passed"
