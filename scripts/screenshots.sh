#!/usr/bin/env bash
# Pictures of the real main window with a translation shown, once per direction, saved into
# docs/screenshots/. Each run starts a copy of the built program under Xvfb with a settings file
# beside it that points its proxy at a loopback stand-in service, types the source text with
# xdotool and presses "Translate".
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
port=$(cat "$work/port")
cp "$build/zarnovel" "$work/"
mkdir -p docs/screenshots

# shoot <direction> <source text> <picture>
shoot() {
    printf '[General]\nDirection=%s\n[Connection]\nNoProxy=0\nAddress=127.0.0.1\nPort=%s\n' "$1" "$port" \
        > "$work/Zarnovel.ini"
    xvfb-run -a -s '-screen 0 800x700x24' bash -c '
        set -euo pipefail
        "$0/zarnovel" & program=$!
        window=$(xdotool search --sync --onlyvisible --name "^Zarnovel$" | head -1)
        sleep 1
        xdotool windowfocus --sync "$window"
        xdotool type --delay 80 "$1"
        xdotool mousemove --window "$window" 430 501 click 1
        sleep 1.5
        import -window "$window" "$2"
        kill $program' "$work" "$2" "$PWD/docs/screenshots/$3"
    echo "saved docs/screenshots/$3"
}

shoot 0 "Hello, world. This is a small translator between English and Arabic." main-en-ar.png
shoot 1 "مرحبا بالعالم. هذا مترجم صغير بين الإنجليزية والعربية." main-ar-en.png
