#!/usr/bin/env bash
# Installs a built app into a user prefix the self-updater can update:
#
#     PREFIX/versions/<version>/tavlo      one folder per version
#     PREFIX/current -> versions/<version> switched by an atomic rename
#
# and registers PREFIX/current/tavlo with the desktop (scripts/install-desktop-entry.sh). Rerunning
# it replaces that version's folder; other versions stay. User level only.
# Usage: scripts/install.sh [PREFIX] [BUILD_DIR]   (defaults: ~/.local/opt/tavlo, build/local)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
prefix="${1:-$HOME/.local/opt/tavlo}"
build="${2:-$here/build/local}"
executable="$build/native/platform/linux/tavlo"

if [ ! -x "$executable" ]; then
  echo "install: $executable is not an executable; build first (scripts/build.sh)" >&2
  exit 1
fi
version="$(sed -n 's/^TAVLO_VERSION:STRING=//p' "$build/CMakeCache.txt")"
if ! [[ "$version" =~ ^[0-9]+\.[0-9]+\.[0-9]+([-+][0-9A-Za-z.+-]*)?$ ]]; then
  echo "install: cannot read the build's version from $build/CMakeCache.txt" >&2
  exit 1
fi

mkdir -p "$prefix/versions"
prefix="$(cd "$prefix" && pwd)"
# One install at a time per prefix: the app's updater takes the same lock (and removes what a killed
# install left, which must never be this script's folder in use).
exec 9>"$prefix/versions/.install.lock"
flock -n 9 || { echo "install: another install into $prefix is in progress" >&2; exit 1; }
stage="$(mktemp -d "$prefix/versions/.staging-XXXXXX")"
trap 'rm -rf "$stage"' EXIT
install -m 755 "$executable" "$stage/tavlo"
chmod 755 "$stage"

target="$prefix/versions/$version"
aside=""
if [ -e "$target" ]; then
  aside="$prefix/versions/.replaced-$$"
  mv -T "$target" "$aside"
fi
mv -T "$stage" "$target"
ln -s "versions/$version" "$prefix/.current-$$"
mv -T "$prefix/.current-$$" "$prefix/current"   # rename(2): the switch is atomic
[ -n "$aside" ] && rm -rf "$aside"

"$here/scripts/install-desktop-entry.sh" "$prefix/current/tavlo" >/dev/null ||
  echo "install: could not register the desktop entry; tavlo: links will not reach the app" >&2
echo "install: Tavlo $version in $prefix (start $prefix/current/tavlo)"
