#!/usr/bin/env bash
# Builds the local flavour and runs the app against the loopback stand-in of the service.
# The app is build/local/native/platform/linux/tavlo. Safe to rerun.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/build.sh" local
build="$here/build/local"
app="$build/native/platform/linux/tavlo"

standin="$build/standin/tavlo-standin"
standin_pid=""
if [ -x "$standin" ]; then
  "$standin" --cert "$build/standin-ca/server.pem" --key "$build/standin-ca/server.key" &
  standin_pid=$!
  trap '[ -n "$standin_pid" ] && kill "$standin_pid" 2>/dev/null; wait 2>/dev/null || true' EXIT
fi

# The browser hands the sign-in redirect (tavlo://auth/callback?...) to whatever the desktop has
# registered for the scheme; point it at this build, for this user only. A second start with the URL
# reaches the running app, which completes the sign-in.
apps="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$apps"
cat > "$apps/ai.tavlo.desktop.local.desktop" <<ENTRY
[Desktop Entry]
Type=Application
Name=Tavlo (local build)
Exec=$app %u
NoDisplay=true
MimeType=x-scheme-handler/tavlo;
ENTRY
xdg-mime default ai.tavlo.desktop.local.desktop x-scheme-handler/tavlo 2>/dev/null || true
echo "run: press \"Sign in with browser\"; the stand-in signs you in at once as its sample user (Ada Lovelace)."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display; running the app on a virtual one (xvfb-run). Close it with Ctrl-C."
  xvfb-run -a -s "-screen 0 1280x800x24" "$app"
else
  "$app"
fi
