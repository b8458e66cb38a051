#!/usr/bin/env bash
# Builds the Debian package into build/ (or $BUILD_DIR): the three programs and the papers only,
# with every core ($ZN_JOBS to say otherwise), then cpack. Prints the package's path on standard
# output; the build's own lines go to standard error.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >&2
cmake --build "$build" -j"${ZN_JOBS:-$(nproc)}" --target zarnovel >&2
rm -f "$build"/zarnovel_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
(cd "$build" && ls "$PWD"/zarnovel_*.deb)
