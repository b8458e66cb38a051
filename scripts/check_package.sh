#!/usr/bin/env bash
# Builds the Debian package, installs it with apt-get, checks the installed program as a normal
# user (tests/install/test_installed_program.sh), then removes the package and checks that none
# of its files stay behind. Changes the system's packages: run it by hand, as root or with sudo.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
deb=$(BUILD_DIR=$build scripts/build_package.sh)
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb"
files=$(dpkg -L zarnovel | while read -r f; do [ -f "$f" ] && echo "$f"; done)
"${sudo_cmd[@]}" bash tests/install/test_installed_program.sh "$build" /
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q zarnovel
left=$(for f in $files; do [ -e "$f" ] && echo "$f"; done || true)
[ -z "$left" ] || { echo "FAIL: left behind after removal: $left" >&2; exit 1; }
echo "package $deb: installs, runs for a normal user, removes cleanly"
