#!/usr/bin/env bash
# Installs the Debian packages that Zarnovel needs and that are missing; quick when all are there.
set -euo pipefail

packages=(cmake g++ make pkg-config qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libgl-dev libboost-dev
          libsodium-dev libbenchmark-dev tinyproxy xvfb xauth x11-apps imagemagick
          fonts-dejavu-core fonts-noto-core fonts-wine curl libcurl4-openssl-dev libssl-dev xdotool clang-format
          desktop-file-utils appstream dpkg-dev util-linux iproute2 lintian man-db groff-base
          at-spi2-core python3-pyatspi
          dictd dict-freedict-eng-ara dict-freedict-ara-eng
          dbus libdbus-1-dev libglib2.0-bin xclip
          libqt6svg6 libxcb1-dev qt6-gtk-platformtheme openbox sqlite3 libsqlite3-dev
          # spelling (the module and its dictionaries) and the Latin transliteration
          libhunspell-dev hunspell hunspell-en-us hunspell-en-gb hunspell-ar libicu-dev
          )

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "${missing[@]}"
