#!/usr/bin/env bash
# Registers the application with the user's desktop: installs its desktop entry (named after the
# application identifier, so the desktop links its windows and notifications to it) and makes it the
# handler of tavlo: URLs, so the browser's sign-in redirect reaches the running app, and puts the
# application's icon into the user's icon theme (hicolor), where docks and switchers look for the
# entry's Icon= (Wayland takes no icon from the window). User level only (no root); running it again
# replaces the entry, the icons and the registration.
# Usage: scripts/install-desktop-entry.sh [PATH/TO/tavlo]   (default: build/local's executable)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
entry_id="ai.tavlo.desktop.desktop"
executable="${1:-$here/build/local/native/platform/linux/tavlo}"

if [ ! -x "$executable" ]; then
  echo "install-desktop-entry: $executable is not an executable; build the app first or pass its path" >&2
  exit 1
fi
executable="$(cd "$(dirname "$executable")" && pwd)/$(basename "$executable")"

case "$executable" in
  *$'\n'*) echo "install-desktop-entry: the path contains a line break" >&2; exit 1 ;;
esac
# Exec= quoting of the desktop entry format: the path in double quotes with ", `, $ and \ escaped by
# a backslash, and every backslash then doubled once more by the format's string escaping.
exec_path="$(printf '%s' "$executable" | sed -e 's/\\/\\\\\\\\/g' -e 's/["`$]/\\\\&/g')"
try_path="$(printf '%s' "$executable" | sed -e 's/\\/\\\\/g')"

applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$applications"
target="$applications/$entry_id"
while IFS= read -r line; do
  case "$line" in
    Exec=*) printf 'Exec="%s" %%u\n' "$exec_path" ;;
    TryExec=*) printf 'TryExec=%s\n' "$try_path" ;;
    *) printf '%s\n' "$line" ;;
  esac
done < "$here/packaging/linux/$entry_id" > "$target.tmp"
mv "$target.tmp" "$target"

icons="${XDG_DATA_HOME:-$HOME/.local/share}/icons/hicolor"
for icon in "$here"/packaging/linux/icons/hicolor/*/apps/ai.tavlo.desktop.png; do
  size_folder="$(basename "$(dirname "$(dirname "$icon")")")"
  mkdir -p "$icons/$size_folder/apps"
  install -m 644 "$icon" "$icons/$size_folder/apps/ai.tavlo.desktop.png"
done
# A cache left by an earlier tool would hide the new icons; without one the theme reads the folders.
if [ -f "$icons/icon-theme.cache" ] && command -v gtk-update-icon-cache >/dev/null; then
  gtk-update-icon-cache -q -f -t "$icons" || true
fi

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$target"
fi
xdg-mime default "$entry_id" x-scheme-handler/tavlo
if command -v update-desktop-database >/dev/null; then
  update-desktop-database -q "$applications"
fi
echo "install-desktop-entry: $target handles tavlo: URLs"
