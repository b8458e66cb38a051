#!/usr/bin/env bash
# Fails when a file includes a subsystem folder that its target does not link, or when a library
# of the Qt Core part brings Qt Gui or Widgets. The allowed folders and the Qt libraries come from
# the link lines: CMake writes them to build/layering.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
layering=${1:-build/layering.txt}
status=0
while read -r folder allowed; do
    if [ "$folder" = qt ]; then
        read -r library qt <<< "$allowed"
        for widgetLibrary in Qt6::Gui Qt6::Widgets Qt6::PrintSupport; do
            if [[ " $qt " == *" $widgetLibrary "* ]]; then
                echo "$library is below the windows but links $widgetLibrary" >&2
                status=1
            fi
        done
        continue
    fi
    [ -d "$folder" ] || continue
    while IFS=: read -r file included; do
        if [[ " $allowed " != *" $included "* ]]; then
            echo "$file includes $included/, which $folder does not link" >&2
            status=1
        fi
    done < <(grep -rEo '^#include "[a-z]+/' "$folder" --include='*.cpp' --include='*.h' \
                 | sed -E 's|:#include "([a-z]+)/$|:\1|')
done < "$layering"
[ $status -eq 0 ] || echo "Layering check failed: link the folder in CMakeLists.txt or move the code." >&2
exit $status
