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

# The browser hands the sign-in redirect (tavlo://auth/callback?...) to the scheme's registered
# handler: make that this build, so the redirect reaches the running app.
"$here/scripts/install-desktop-entry.sh" "$app" >/dev/null || echo "run: could not register tavlo: links; sign-in cannot return to the app"
echo "run: press \"Sign in with browser\"; the stand-in signs you in at once as its sample user (Ada Lovelace)."
echo "run: billing works against the stand-in with the card on file; paying with a new card or saving one needs the hosted payment provider (Stripe), which the stand-in cannot play."

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display; running the app on a virtual one (xvfb-run). Close it with Ctrl-C."
  xvfb-run -a -s "-screen 0 1280x800x24" "$app"
else
  "$app"
fi
