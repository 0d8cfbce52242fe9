#!/usr/bin/env bash
# Runs a GUI executable headless: its own X server (Xvfb), a private D-Bus session, and HOME and the
# XDG folders in a throw-away directory, so nothing of the user's session is touched. The recipe is
# the real-window tests' (tests/e2e/run_e2e.sh).
# Usage: run_probe.sh [--wayland] EXECUTABLE [ARGS...]   (--wayland: on a nested weston, see run_e2e.sh)
exec "$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/e2e/run_e2e.sh" "$@"
