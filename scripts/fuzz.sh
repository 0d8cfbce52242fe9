#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time from its committed seed
# corpus. Inputs that once crashed (fuzz/regressions/<target>/) are replayed first. A new crash fails
# the run and leaves its input in build/fuzz/crashes/<target>/ to be committed as a regression.
# Usage: scripts/fuzz.sh [seconds per target, default 20]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-${TAVLO_FUZZ_SECONDS:-20}}"
build="$here/build/fuzz"
cmake --preset fuzz -S "$here" >/dev/null
cmake --build "$build" --parallel

status=0
for bin in "$build"/fuzz/fuzz_*; do
  [ -x "$bin" ] || continue
  name="${bin##*/fuzz_}"
  seeds="$here/fuzz/corpus/$name"
  regressions="$here/fuzz/regressions/$name"
  crashes="$build/crashes/$name"
  work="$(mktemp -d)"
  mkdir -p "$crashes"
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions" 2>/dev/null)" ]; then
    echo "fuzz: $name: replaying regressions"
    "$bin" -runs=0 "$regressions"/* >/dev/null 2>"$crashes/regressions.log" || { echo "fuzz: $name: a regression input fails again"; cat "$crashes/regressions.log"; status=1; }
  fi
  [ -d "$seeds" ] && cp -r "$seeds"/. "$work"/ 2>/dev/null || true
  # A target's dictionary (fuzz/dict/<target>.dict) holds the tokens its format is made of.
  dict=(); [ -f "$here/fuzz/dict/$name.dict" ] && dict=(-dict="$here/fuzz/dict/$name.dict")
  echo "fuzz: $name: ${seconds}s"
  # Bounded memory is one of the properties: no input of a few KiB may make the code under test ask
  # for 256 MiB at once or grow the process past 2 GiB (ASan's shadow included).
  if ! "$bin" "$work" "${dict[@]}" -max_total_time="$seconds" -rss_limit_mb=2048 -malloc_limit_mb=256 -timeout=10 \
        -artifact_prefix="$crashes/" -print_final_stats=1 >"$crashes/run.log" 2>&1; then
    echo "fuzz: $name: CRASH — input kept in $crashes"; tail -n 40 "$crashes/run.log"; status=1
  else
    grep -E 'stat::number_of_executed_units' "$crashes/run.log" | sed "s/^/fuzz: $name: /" || true
  fi
  rm -rf "$work"
done
exit $status
