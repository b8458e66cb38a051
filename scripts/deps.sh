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
          # global shortcuts: the X11 key grab; GNOME's custom shortcuts in a private dconf store for the tests
          libxcb-keysyms1-dev libxcb-xkb-dev dconf-service dconf-gsettings-backend gnome-settings-daemon-common
          # Listen: the engine, its voices, the sound output; the tests play into a private sound server
          libespeak-ng-dev espeak-ng-data espeak-ng libpulse-dev pulseaudio
          # text in pictures: the engine, its Arabic and English models, the program the benchmark compares with
          libtesseract-dev libleptonica-dev tesseract-ocr-ara tesseract-ocr-eng tesseract-ocr
          # WebP and TIFF pictures for the recognition
          qt6-image-formats-plugins
          # the interface font's Arabic letters, found through fontconfig by name
          libfontconfig-dev
          # Qt's own texts (standard buttons, context menus, file dialogs) in Arabic
          qt6-translations-l10n
          trayer # an XEmbed tray host for the tray icon's test
          weston qt6-wayland # a real Wayland compositor for the clipboard's test, and Qt's client of it
          wl-clipboard # wl-copy: another program setting the clipboard under weston
          # spelling (the module and its dictionaries) and the Latin transliteration
          libhunspell-dev hunspell hunspell-en-us hunspell-en-gb hunspell-ar libicu-dev
          x11-xserver-utils # xrandr: the screen overlay's test splits Xvfb's screen into two monitors
          x11-utils # xwininfo: the screenshots tell a dialog from the menu that opened it
          libxcb-xtest0-dev # XTest: the key-press benchmark presses the global shortcut as a keyboard would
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
