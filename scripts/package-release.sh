#!/usr/bin/env bash
# Packages an executable as a release of the self-updater into OUT_DIR: "package.tar.gz" (the
# executable, named tavlo, in a gzip'd tar), its minisign signature "package.tar.gz.minisig" made
# with KEY (a minisign secret key without password), "version" and "notes". The stand-in's release
# host serves such a folder (tavlo-standin --release OUT_DIR, or POST /__standin/release).
# Usage: scripts/package-release.sh EXECUTABLE VERSION KEY OUT_DIR [NOTES]
set -euo pipefail
executable="${1:?usage: package-release.sh EXECUTABLE VERSION KEY OUT_DIR [NOTES]}"
version="${2:?version missing}"
key="${3:?key missing}"
out="${4:?output folder missing}"
notes="${5:-A newer build of Tavlo.}"

[ -x "$executable" ] || { echo "package: $executable is not an executable" >&2; exit 1; }
[ -f "$key" ] || { echo "package: the signing key $key is missing" >&2; exit 1; }
rm -rf "$out"
mkdir -p "$out"
stage="$(mktemp -d)"
trap 'rm -rf "$stage"' EXIT
install -m 755 "$executable" "$stage/tavlo"
tar -czf "$out/package.tar.gz" -C "$stage" tavlo
minisign -S -s "$key" -m "$out/package.tar.gz" -t "tavlo $version linux-x86_64" >/dev/null
printf '%s\n' "$version" > "$out/version"
printf '%s\n' "$notes" > "$out/notes"
