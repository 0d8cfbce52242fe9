#!/usr/bin/env bash
# Installs everything the build and the tests need on a Debian 12 machine. Safe to rerun.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

APT_PACKAGES=(
  # native build
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev
  libgtk-3-dev libwebkit2gtk-4.1-dev libsecret-1-dev libcurl4-openssl-dev libssl-dev
  nlohmann-json3-dev libsodium-dev libbrotli-dev libidn2-dev libcpp-httplib-dev libgtest-dev libgmock-dev
  openssl
  # running the app and the GUI tests headless
  xvfb xauth dbus dbus-x11 gnome-keyring bubblewrap xdg-dbus-proxy python3-dbusmock
  desktop-file-utils xdg-utils libglib2.0-bin
  # the page's browser tests
  chromium nodejs npm
  # note capture in WebKitGTK itself (WebKitWebDriver drives the engine's MiniBrowser)
  webkit2gtk-driver
)

missing=()
for p in "${APT_PACKAGES[@]}"; do
  # NodeSource's nodejs package bundles npm and conflicts with Debian's: an npm on PATH is enough.
  [ "$p" = npm ] && command -v npm >/dev/null && continue
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

node_major=$(node -p 'process.versions.node.split(".")[0]' 2>/dev/null || echo 0)
if [ "$node_major" -lt 20 ]; then
  echo "setup: the page needs Node.js 20 or newer (found ${node_major}); install it, then rerun" >&2
  exit 1
fi

if [ -f "$here/page/package-lock.json" ]; then
  stamp="$here/page/node_modules/.tavlo-lock-stamp"
  if [ ! -f "$stamp" ] || ! cmp -s "$here/page/package-lock.json" "$stamp"; then
    (cd "$here/page" && npm ci --no-audit --no-fund --loglevel=error)
    cp "$here/page/package-lock.json" "$stamp"
  fi
fi
