#!/usr/bin/env bash
# Makes a throw-away minisign key pair (no password) for the local flavour's updates: the build
# compiles in updater.pub, and the stand-in's release host serves packages signed with updater.key.
set -euo pipefail
out="$1"
mkdir -p "$out"
rm -f "$out/updater.pub" "$out/updater.key"
minisign -G -W -p "$out/updater.pub" -s "$out/updater.key" >/dev/null
chmod 600 "$out/updater.key"
# The comment line in the usual form ("...public key: <ID>"), so the file is the 114 bytes the
# updater's setting describes; the comment is not part of what is verified.
# minisign prints the key id without its leading zeros; the usual form has all 16 digits.
id=$(head -n1 "$out/updater.pub" | awk '{print $NF}')
id=$(printf '%16s' "$id" | tr ' ' 0)
key=$(sed -n 2p "$out/updater.pub")
printf 'untrusted comment: minisign public key: %s\n%s\n' "$id" "$key" > "$out/updater.pub"
