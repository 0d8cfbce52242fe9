#!/usr/bin/env bash
# Manual acceptance check of the self-update (too slow for ctest: it needs a second build). Run
#     scripts/build.sh && scripts/publish-standin-release.sh 0.1.14
#     tests/gui/run_probe.sh tests/gui/update/update_demo.sh [OUT_DIR]
# It installs build/local (0.1.13) into a prefix under the throw-away HOME, starts the stand-in with
# the published release and the installed app signed in (a token put into the session's keyring),
# presses "Update & Restart" on the card and takes screenshots before and after (OUT_DIR, default
# /tmp/tavlo-update-demo). Afterwards `current` names 0.1.14, the same process runs the new
# executable, and its own check at start finds nothing newer. Needs openbox, xdotool, imagemagick,
# libsecret-tools and curl besides what scripts/setup.sh installs.
set -uo pipefail
repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
build="$repo/build/local"
out="${1:-/tmp/tavlo-update-demo}"
mkdir -p "$out"
prefix="$HOME/tavlo-prefix"

"$repo/scripts/install.sh" "$prefix" "$build"
"$build/standin/tavlo-standin" --cert "$build/standin-ca/server.pem" --key "$build/standin-ca/server.key" \
  --release "$build/standin-release" > "$out/standin.log" 2>&1 &
standin=$!
echo -n pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null
sleep 1
printf '{"access_token":"demo-access","refresh_token":"demo-refresh","expires_at":%s}' $(( $(date +%s) + 86400 )) |
  secret-tool store --label="Tavlo sign-in" xdg:schema ai.tavlo.desktop.Tokens service ai.tavlo.desktop account oauth-tokens
openbox >/dev/null 2>&1 &
wm=$!
"$prefix/current/tavlo" > "$out/app.log" 2>&1 &
app=$!
sleep 12
import -window root "$out/1-offered.png"
xdotool mousemove 1165 751 click 1   # "Update & Restart" on the card at the bottom right
sleep 25
import -window root "$out/2-restarted.png"
echo "current -> $(readlink "$prefix/current"); process $app runs $(readlink "/proc/$app/exe")"
curl -s --cacert "$build/standin-ca/ca.pem" "https://127.0.0.1:47814/__standin/requests" |
  python3 -c "import json,sys; [print(r['role'], r['method'], r['path']) for r in json.load(sys.stdin) if r['role']=='release']"
kill "$app" "$wm" "$standin" 2>/dev/null
wait
