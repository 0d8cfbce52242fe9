#!/usr/bin/env bash
# Builds the local flavour once more as a newer VERSION and publishes it on the stand-in's release
# host: build/local/standin-release holds the release (scripts/package-release.sh) signed with
# build/local's update key. scripts/run.sh hands that folder to the stand-in, so an installed
# build/local (scripts/install.sh) is offered the update.
# Usage: scripts/publish-standin-release.sh VERSION [NOTES]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
version="${1:?usage: publish-standin-release.sh VERSION [NOTES]}"
notes="${2:-A newer build from scripts/publish-standin-release.sh.}"
base="$here/build/local"
next="$here/build/local-release"

for needed in "$base/standin-ca/ca.pem" "$base/updater-key/updater.key"; do
  [ -f "$needed" ] || { echo "publish: $needed is missing; build the local flavour first (scripts/build.sh)" >&2; exit 1; }
done
# The same certificate authority and update key as build/local, so the new version trusts the
# same stand-in and accepts later releases signed like this one.
mkdir -p "$next"
rm -rf "$next/standin-ca" "$next/updater-key"
cp -r "$base/standin-ca" "$base/updater-key" "$next/"
cmake -S "$here" -B "$next" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVLO_SERVICE=local \
  -DTAVLO_VERSION="$version" -DTAVLO_BUILD_TESTS=OFF >/dev/null
cmake --build "$next" --target tavlo --parallel 4 >/dev/null

"$here/scripts/package-release.sh" "$next/native/platform/linux/tavlo" "$version" "$base/updater-key/updater.key" \
  "$base/standin-release" "$notes"
echo "publish: Tavlo $version is on the stand-in's release host at the next scripts/run.sh (or tavlo-standin --release $base/standin-release)"
