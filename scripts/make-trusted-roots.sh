#!/usr/bin/env bash
# Rebuilds native/manifest/trusted_roots.pem, the root certificates the hosted build trusts, from
# Debian's ca-certificates (Mozilla's public web PKI roots). Review the diff before committing it.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
src=/usr/share/ca-certificates/mozilla
out="$here/native/manifest/trusted_roots.pem"
[ -d "$src" ] || { echo "make-trusted-roots: $src is missing (apt-get install ca-certificates)" >&2; exit 1; }
version="$(dpkg-query -W -f='${Version}' ca-certificates 2>/dev/null || echo unknown)"
{
  echo "# Public root certificates of the web PKI, from Debian ca-certificates $version."
  echo "# Made by scripts/make-trusted-roots.sh; do not edit by hand."
  find "$src" -name '*.crt' -print0 | LC_ALL=C sort -z | while IFS= read -r -d '' crt; do
    echo
    echo "# $(basename "$crt" .crt)"
    openssl x509 -in "$crt" -outform PEM
  done
} > "$out.tmp"
mv "$out.tmp" "$out"
echo "make-trusted-roots: $(grep -c 'BEGIN CERTIFICATE' "$out") roots in $out"
