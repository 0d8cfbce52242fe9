#!/usr/bin/env bash
# Makes a throw-away minisign key pair (no password) for the local flavour's updates: the build
# compiles in updater.pub, and the stand-in's release host signs its packages with updater.key.
set -euo pipefail
out="$1"
mkdir -p "$out"
rm -f "$out/updater.pub" "$out/updater.key"
minisign -G -W -p "$out/updater.pub" -s "$out/updater.key" >/dev/null
chmod 600 "$out/updater.key"
