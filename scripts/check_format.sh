#!/usr/bin/env bash
# Fails with the list of files that clang-format would change; `cmake --build build --target
# format` reformats them.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files -co --exclude-standard 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' \
                         'bench/*.cpp' 'bench/*.h')
unformatted=()
for f in "${files[@]}"; do
    [ -f "$f" ] || continue
    clang-format --dry-run --Werror "$f" > /dev/null 2>&1 || unformatted+=("$f")
done
if [ ${#unformatted[@]} -gt 0 ]; then
    echo "These files need clang-format:" >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    exit 1
fi
