#!/usr/bin/env bash
# Configures (once) and builds with two jobs: into build/, or into the folder in ZN_BUILD_DIR
# with the extra CMake options in ZN_CMAKE_ARGS.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${ZN_BUILD_DIR:-build}
read -r -a extra <<< "${ZN_CMAKE_ARGS:-}"
[ -f "$dir/CMakeCache.txt" ] || cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${extra[@]}"
cmake --build "$dir" -j2 "$@"
