#!/usr/bin/env bash
# Runs a command in a throw-away desktop session, as the real-window tests and the headless demo need:
# a virtual display (Xvfb), a private D-Bus session bus, and HOME and the XDG folders in a temporary
# directory, so nothing of the user's own session (keyring, browser, settings) is touched.
#
# Usage: run_e2e.sh [--own-network] [--no-keyring-service] [--wayland] COMMAND [ARGS...]
#   --own-network         run in a private network namespace where the system allows one, so the local
#                         build's fixed loopback ports never meet a running demo or another test run
#   --no-keyring-service  a session bus that cannot start any Secret Service (a desktop without one)
#   --wayland             a Wayland desktop instead of a bare X display: weston nested in the Xvfb
#                         display (wayland_session.sh); the app runs as a native Wayland client
# TAVLO_GUI_SCREEN sets the virtual screen (default 1280x800x24).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bus_config=()
desktop=()
original=("$@")
while [ $# -gt 0 ]; do
  case "$1" in
    --own-network)
      shift
      if [ -z "${TAVLO_E2E_IN_NETNS:-}" ] && unshare --net true 2>/dev/null; then
        exec env TAVLO_E2E_IN_NETNS=1 unshare --net -- sh -c 'ip link set lo up 2>/dev/null || ifconfig lo up 2>/dev/null; exec "$0" "$@"' "$0" "${original[@]}"
      fi ;;
    --no-keyring-service) shift; bus_config=(--config-file="$here/session-without-services.conf") ;;
    --wayland) shift; desktop=("$here/wayland_session.sh") ;;
    *) break ;;
  esac
done

scratch="$(mktemp -d "${TMPDIR:-/tmp}/tavlo-e2e.XXXXXX")"
# A web process that is still winding down may write one more cache file while the folder goes: try
# again once, and never let the clean-up decide the result.
trap 'rm -rf "$scratch" 2>/dev/null || { sleep 1; rm -rf "$scratch" 2>/dev/null; } || true' EXIT
export TAVLO_E2E_SESSION="$scratch"  # desktop.py refuses to register its opener anywhere else
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CACHE_HOME="$scratch/cache" \
       XDG_CONFIG_HOME="$scratch/config" XDG_STATE_HOME="$scratch/state" XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_CONFIG_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS DISPLAY WAYLAND_DISPLAY
export GDK_BACKEND=x11 NO_AT_BRIDGE=1 GTK_USE_PORTAL=0
status=0
xvfb-run -a -s "-screen 0 ${TAVLO_GUI_SCREEN:-1280x800x24}" dbus-run-session "${bus_config[@]}" -- "${desktop[@]}" "$@" || status=$?
exit $status
