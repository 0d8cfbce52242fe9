#!/usr/bin/env bash
# Runs the app against the loopback stand-in of the service. Safe to rerun.
#
# With a display: builds the local flavour (build/local), starts the stand-in and the app; "Sign in
# with browser" opens the stand-in's sign-in page in your own browser over http://127.0.0.1 (no
# certificate warning), which signs you in as the sample user and hands you back to the app. With
# --installed [PREFIX] it runs the copy that scripts/install.sh put into PREFIX (default
# ~/.local/opt/tavlo), which can update itself from the stand-in's release host.
#
# Without a display: builds the test flavour (build/demo, WebDriver automation allowed) and runs the
# headless demo in a throw-away desktop session (virtual display, private session bus, unlocked
# throw-away keyring, throw-away HOME): it signs in through the stand-in, walks the main screens,
# saves a screenshot of each into build/demo/tour/ and keeps running until Ctrl-C.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  "$here/scripts/build.sh" demo
  echo "run: no display; running the headless demo on a virtual one. Stop it with Ctrl-C."
  exec "$here/tests/e2e/run_e2e.sh" --own-network /usr/bin/python3 "$here/tests/e2e/demo.py" \
       --build "$here/build/demo" --shots "$here/build/demo/tour" --stay
fi

"$here/scripts/build.sh" local
build="$here/build/local"
app="$build/native/platform/linux/tavlo"
if [ "${1:-}" = "--installed" ]; then
  app="${2:-$HOME/.local/opt/tavlo}/current/tavlo"
fi

standin="$build/standin/tavlo-standin"
standin_pid=""
if [ -x "$standin" ]; then
  release=()
  # A release made by scripts/publish-standin-release.sh is offered to installed builds.
  [ -d "$build/standin-release" ] && release=(--release "$build/standin-release")
  "$standin" --cert "$build/standin-ca/server.pem" --key "$build/standin-ca/server.key" "${release[@]}" &
  standin_pid=$!
  trap '[ -n "$standin_pid" ] && kill "$standin_pid" 2>/dev/null; wait 2>/dev/null || true' EXIT
fi

# The browser hands the sign-in redirect (tavlo://auth/callback?...) to the scheme's registered
# handler: make that this build, so the redirect reaches the running app.
"$here/scripts/install-desktop-entry.sh" "$app" >/dev/null || echo "run: could not register tavlo: links; sign-in cannot return to the app"
echo "run: press \"Sign in with browser\": your browser opens the stand-in's sign-in page (http://127.0.0.1:47815),"
echo "run: which signs you in at once as its sample user (Ada Lovelace); allow it to open the tavlo: link."
echo "run: billing works against the stand-in with the card on file; paying with a new card or saving one needs the hosted payment provider (Stripe), which the stand-in cannot play."
"$app"
