#!/usr/bin/env bash
# Runs a command inside a private D-Bus session whose Secret Service (gnome-keyring) is already
# unlocked, with HOME and the XDG folders in a throw-away directory, so tests never touch the user's
# own keyring. A locked keyring cannot be unlocked without a display, hence the unlock up front.
# Usage: tests/run-with-session-bus.sh COMMAND [ARGS...]
set -euo pipefail
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" XDG_CONFIG_HOME="$scratch/config" \
       XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/runtime"
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# Inside the session: start the keyring unlocked, wait until it owns the Secret Service name (a call
# before that would D-Bus-activate a second, locked keyring), run the command, then stop the keyring
# we started (it would outlive the session otherwise).
inner='
echo -n tavlo-test | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
keyring=$!
for _ in $(seq 200); do
  if dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
       org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; then
    break
  fi
  sleep 0.05
done
status=0
"$@" || status=$?
kill "$keyring" 2>/dev/null || true
wait "$keyring" 2>/dev/null || true
exit $status
'
status=0
dbus-run-session -- bash -c "$inner" bash "$@" || status=$?
exit $status
