#!/usr/bin/env bash
# The desktop entry and its install step, in a throw-away HOME: after installing (twice, it must be
# idempotent) the desktop starts the registered executable for a tavlo: URL with that URL's exact text
# as its argument, also when the executable's path has spaces and shell characters in it.
# Usage: desktop_entry_test.sh PATH/TO/scripts/install-desktop-entry.sh
set -euo pipefail
install="$1"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/tavlo-entry.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/.local/share" XDG_CONFIG_HOME="$scratch/home/.config"
export XDG_DATA_DIRS="$XDG_DATA_HOME:/usr/share"
mkdir -p "$HOME" "$XDG_CONFIG_HOME"

# A stand-in for the app that records its arguments.
folder="$scratch/odd \$dir \"q\""
mkdir -p "$folder"
app="$folder/tavlo app"
cat > "$app" <<'APP'
#!/bin/sh
printf '%s\n' "$@" > "$(dirname "$0")/arguments"
APP
chmod +x "$app"

"$install" "$app" >/dev/null
"$install" "$app" >/dev/null
entries="$(ls "$XDG_DATA_HOME/applications" | grep -c '\.desktop$')"
[ "$entries" = 1 ] || { echo "FAIL  expected one desktop entry, found $entries"; exit 1; }
handler="$(xdg-mime query default x-scheme-handler/tavlo)"
[ "$handler" = "ai.tavlo.desktop.desktop" ] || { echo "FAIL  tavlo: handler is '$handler'"; exit 1; }
echo "PASS  the entry is installed once and handles tavlo: URLs"

# Wayland docks and switchers take the icon the entry names from the icon theme.
icon_name="$(sed -n 's/^Icon=//p' "$XDG_DATA_HOME/applications/ai.tavlo.desktop.desktop")"
[ "$icon_name" = "ai.tavlo.desktop" ] || { echo "FAIL  the entry names icon '$icon_name'"; exit 1; }
found="$(/usr/bin/python3 - "$icon_name" <<'PY'
import sys
import gi
gi.require_version("Gtk", "3.0")
from gi.repository import Gtk
theme = Gtk.IconTheme()  # not tied to a display: reads the XDG folders of this session
for size in (32, 64, 256):
    info = theme.lookup_icon(sys.argv[1], size, 0)
    print(size, info.get_filename() if info else None, info.load_icon().get_width() if info else 0)
PY
)"
case "$found" in
  *None*) echo "FAIL  the icon theme has no icon '$icon_name': $found"; exit 1 ;;
esac
echo "$found" | grep -q "^256 $XDG_DATA_HOME/icons/hicolor/256x256/apps/ai.tavlo.desktop.png 256$" ||
  { echo "FAIL  the 256 px icon is not the installed one: $found"; exit 1; }
echo "PASS  the entry's icon is in the user's icon theme"

url='tavlo://auth/callback?code=a%20b&state=x#f'
dbus-run-session -- gio open "$url"
for _ in $(seq 200); do
  [ -s "$folder/arguments" ] && break
  sleep 0.05
done
got="$(cat "$folder/arguments" 2>/dev/null || true)"
[ "$got" = "$url" ] || { echo "FAIL  the app was started with '$got'"; exit 1; }
echo "PASS  the desktop starts the app with the URL's exact text"
