#!/usr/bin/env bash
# Runs a GUI executable headless: its own X server (Xvfb), a private D-Bus session, and HOME and the
# XDG folders in a throw-away directory, so nothing of the user's session is touched.
# Usage: run_probe.sh EXECUTABLE [ARGS...]
set -euo pipefail
scratch="$(mktemp -d "${TMPDIR:-/tmp}/tavlo-gui.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache" \
       XDG_CONFIG_HOME="$scratch/config" XDG_STATE_HOME="$scratch/state" XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
export GDK_BACKEND=x11 NO_AT_BRIDGE=1 GTK_USE_PORTAL=0
exec xvfb-run -a -s "-screen 0 ${TAVLO_GUI_SCREEN:-1280x800x24}" dbus-run-session -- "$@"
