#!/usr/bin/env bash
# Runs a command on a Wayland desktop inside the throw-away session of run_e2e.sh --wayland: Debian's
# weston, nested in the session's Xvfb (its output is an X window at the screen's top-left corner, so
# screen grabs and xdotool's pointer and keys on that display reach the Wayland desktop), software
# rendering. The command sees WAYLAND_DISPLAY and GDK_BACKEND=wayland with DISPLAY unset, so the app is
# a pure Wayland client; TAVLO_X_DISPLAY names the X display for the test's own screen grabs and input.
# Usage (from run_e2e.sh): wayland_session.sh COMMAND [ARGS...]
set -euo pipefail
size="${TAVLO_GUI_SCREEN:-1280x800x24}"
width="${size%%x*}"; rest="${size#*x}"; height="${rest%%x*}"
socket="wayland-tavlo"
weston --backend=x11-backend.so --use-pixman --socket="$socket" --width="$width" --height="$height" \
  --idle-time=0 --debug >"$XDG_RUNTIME_DIR/weston.log" 2>&1 &
weston_pid=$!
trap 'kill "$weston_pid" 2>/dev/null; wait "$weston_pid" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -S "$XDG_RUNTIME_DIR/$socket" ] && break
  kill -0 "$weston_pid" 2>/dev/null || { echo "wayland_session: weston did not start:" >&2; cat "$XDG_RUNTIME_DIR/weston.log" >&2; exit 1; }
  sleep 0.1
done
[ -S "$XDG_RUNTIME_DIR/$socket" ] || { echo "wayland_session: weston opened no socket" >&2; exit 1; }
export TAVLO_X_DISPLAY="$DISPLAY" WAYLAND_DISPLAY="$socket" GDK_BACKEND=wayland
unset DISPLAY
status=0
"$@" || status=$?
exit $status
