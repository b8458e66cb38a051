#!/usr/bin/env bash
# A picture of the print preview of the result pane, saved as docs/screenshots/print-preview.png.
# Starts a copy of the built program under Xvfb, its proxy pointed at the loopback stand-in
# service, translates a typed text and presses the print button beside the result pane.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
if [ ! -x "$build/zarnovel" ]; then
    [ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$build" -j2 --target zarnovel
fi
for tool in xvfb-run xdotool import python3; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/deps.sh" >&2; exit 1; }
done

work=$(mktemp -d)
python3 scripts/standin_translation.py "$work/port" &
service=$!
trap 'kill $service 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/port" ] && break; sleep 0.1; done
printf '[General]\nDirection=0\n[Connection]\nNoProxy=0\nAddress=127.0.0.1\nPort=%s\n' "$(cat "$work/port")" \
    > "$work/Zarnovel.ini"
cp "$build/zarnovel" "$work/"
mkdir -p docs/screenshots

xvfb-run -a -s '-screen 0 1024x768x24' bash -c '
    set -euo pipefail
    "$0/zarnovel" & program=$!
    window=$(xdotool search --sync --onlyvisible --name "^Zarnovel$" | head -1)
    sleep 1
    xdotool windowfocus --sync "$window"
    xdotool type --delay 60 "Hello, world. This is a small translator between English and Arabic."
    xdotool mousemove --window "$window" 430 501 click 1
    sleep 1.5
    xdotool mousemove --window "$window" 503 402 click 1
    preview=$(xdotool search --sync --onlyvisible --name "Print Preview" | head -1)
    sleep 1.5
    import -window "$preview" "$1"
    kill $program' "$work" "$PWD/docs/screenshots/print-preview.png"
echo "saved docs/screenshots/print-preview.png"
