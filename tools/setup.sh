#!/usr/bin/env bash
# Installs every Debian package that building and testing the client needs, and only those missing.
# Works as root; otherwise uses sudo.
set -euo pipefail

packages=(
  # toolchain
  cmake ninja-build g++ pkg-config clang-14 libclang-rt-14-dev clang-format
  # libraries
  libre2-dev zlib1g-dev libicu-dev nlohmann-json3-dev libasio-dev libbrotli-dev
  libfreetype-dev libsecret-1-dev libglib2.0-dev libgtk-3-dev libwebkit2gtk-4.1-dev
  libcurl4-openssl-dev libsodium-dev libarchive-dev
  # release tooling
  minisign
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev libtelnet-dev
  dbus gnome-keyring xvfb xauth webkit2gtk-driver x11-utils xdotool
  # the page benchmark's terminal beside the window
  tintin++ xterm
  fonts-wine fonts-dejavu-core fonts-liberation xfonts-base python3 python3-fonttools
  # the page
  nodejs npm
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
# Node.js may come from outside Debian; a working node and npm are enough.
if command -v node >/dev/null && command -v npm >/dev/null; then
  filtered=()
  for p in "${missing[@]}"; do [[ $p == nodejs || $p == npm ]] || filtered+=("$p"); done
  missing=("${filtered[@]}")
fi

if ((${#missing[@]} == 0)); then
  exit 0
fi

sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi
echo "installing: ${missing[*]}"
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
