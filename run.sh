#!/usr/bin/env bash
# Installs what is missing, builds, and starts Zarnovel. Without a display it runs under
# xvfb-run, saves a screenshot of the window and says where.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
scripts/build.sh --target zarnovel

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec build/zarnovel "$@"
fi

shot="$PWD/build/zarnovel-screenshot.png"
xvfb-run -a -s '-screen 0 1024x768x24' bash -c '
    build/zarnovel & pid=$!
    window=$(timeout 20 xdotool search --sync --onlyvisible --name "^Zarnovel$" | head -n 1)
    sleep 1
    import -window "${window:-root}" "$0"
    kill $pid' "$shot"
echo "No display: ran Zarnovel under Xvfb; screenshot saved to $shot"
