#!/usr/bin/env bash
# The Debian package from the built programs (cpack into a temporary folder): it carries its
# papers (the machine-readable copyright file, changelog.Debian.gz, the manual page), recommends
# qt6-wayland and what only the modules need, and lintian finds no error in it; its warnings are
# printed.
set -euo pipefail
build=$(cd "${1:?usage: test_package.sh <build folder>}" && pwd)
for tool in cpack lintian dpkg-deb; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/deps.sh" >&2; exit 1; }
done
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || fail "cpack: $(cat "$work/cpack.log")"
deb=$(ls "$work"/zarnovel_*.deb)

dpkg-deb -c "$deb" | awk '{ print $6 }' > "$work/contents"
for paper in usr/share/doc/zarnovel/copyright usr/share/doc/zarnovel/changelog.Debian.gz \
             usr/share/man/man1/zarnovel.1.gz; do
    grep -qx "./$paper" "$work/contents" || fail "no $paper in the package"
done
mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"
head -n 1 "$work/root/usr/share/doc/zarnovel/copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in the machine-readable format"
zcat "$work/root/usr/share/doc/zarnovel/changelog.Debian.gz" | head -n 1 |
    grep -q "^zarnovel ($(dpkg-deb -f "$deb" Version)) " || fail "the changelog does not name the package's version"
dpkg-deb -f "$deb" Recommends | tr ',' '\n' | grep -qx ' *qt6-wayland' || fail "qt6-wayland is not recommended"
# The print preview is a module: its library is recommended, not needed to start.
grep -qx './usr/lib/zarnovel/print.so' "$work/contents" || fail "no print module in usr/lib/zarnovel"
dpkg-deb -f "$deb" Recommends | grep -q 'libqt6printsupport6' || fail "libqt6printsupport6 is not recommended"
# The spelling module's library and the dictionaries it checks with.
for package in libhunspell-1.7-0 hunspell-en-us hunspell-ar; do
    dpkg-deb -f "$deb" Recommends | tr ',' '\n' | grep -q "^ *$package" || fail "$package is not recommended"
done
! dpkg-deb -f "$deb" Depends | grep -q 'libqt6printsupport6' || fail "the package depends on libqt6printsupport6"
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "the package does not depend on libqt6widgets6"
# Both interface languages are shipped.
for language in English Arabic; do
    grep -qx "./usr/share/zarnovel/$language.ini" "$work/contents" || fail "no $language.ini in usr/share/zarnovel"
done
# The command line's translation and lookup are a module too; the window links what it needs.
grep -qx './usr/lib/zarnovel/clicommands.so' "$work/contents" || fail "no command-line module in usr/lib/zarnovel"
grep -qx './usr/lib/zarnovel/clihistory.so' "$work/contents" || fail "no history module of the command line in usr/lib/zarnovel"
dpkg-deb -f "$deb" Depends | grep -q libssl3 || fail "the package does not depend on libssl3"
# Qt Network reads the cookies alone, in a module of its own: recommended, not depended on.
dpkg-deb -f "$deb" Recommends | grep -q libqt6network6 || fail "the package does not recommend libqt6network6"
! dpkg-deb -f "$deb" Depends | grep -q libqt6network6 || fail "the package depends on libqt6network6"

lintian --fail-on error --display-info "$deb" > "$work/lintian" 2>&1 || fail "lintian: $(cat "$work/lintian")"
grep -v '^running with root privileges' "$work/lintian" || true
echo "package $(basename "$deb"): carries its papers, recommends qt6-wayland, no lintian error"
