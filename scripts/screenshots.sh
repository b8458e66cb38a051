#!/usr/bin/env bash
# Pictures of the real program, saved into docs/screenshots/: the main window with a translation
# shown, once per direction, a translation that the service leaves unanswered (the button then
# cancels), the print preview of the result, both pages of the options dialog and the About box. Each picture starts a copy of the built program under Xvfb with a settings
# file beside it that points its proxy at a loopback stand-in service, and drives it with xdotool.
# Names given as arguments (e.g. translating-cancel.png) take only those pictures.
set -euo pipefail
wanted=" $* "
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
python3 scripts/standin_translation.py "$work/stall-port" --stall &
stalling=$!
trap 'kill $service $stalling 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/port" ] && [ -s "$work/stall-port" ] && break; sleep 0.1; done
port=$(cat "$work/port")
cp "$build/zarnovel" "$build/zarnovel-window" "$build/English.ini" "$work/"
mkdir -p docs/screenshots

# shoot <direction> <picture> <steps>: starts the program, runs the steps (a bash snippet that
# sees $window, the main window, and must set $shot, the window to take), saves the picture.
shoot() {
    [ "$wanted" = "  " ] || [[ "$wanted" == *" $2 "* ]] || return 0
    printf '[General]\nDirection=%s\n[Connection]\nNoProxy=0\nAddress=127.0.0.1\nPort=%s\n%s\n' \
        "$1" "$port" 'UserName=reader' > "$work/Zarnovel.ini"
    # A plain stored password is read as it stands; the picture of the dialog shows it masked.
    echo 'Password=secret' >> "$work/Zarnovel.ini"
    xvfb-run -a -s '-screen 0 1024x768x24' bash -c '
        set -euo pipefail
        "$0/zarnovel" & program=$!
        window=$(xdotool search --sync --onlyvisible --name "^Zarnovel$" | head -1)
        sleep 1
        xdotool windowfocus --sync "$window"
        eval "$2"
        sleep 1.5
        import -window "$shot" "$1"
        kill $program' "$work" "$PWD/docs/screenshots/$2" "$3"
    echo "saved docs/screenshots/$2"
}

# translate <text>: types the source text and presses "Translate".
translate='xdotool type --delay 60 "$text"; xdotool mousemove --window "$window" 430 501 click 1; sleep 1.5'
# help_item <key>: opens the help menu below "Help" and picks an item with the keyboard.
help_item='xdotool mousemove --window "$window" 57 501 click 1; sleep 0.5; xdotool key "$key" Return'

# The main window in both directions, each pane holding text of both scripts.
text="Hello, world. The Arabic word مرحبا means hello." \
    shoot 0 main-en-ar.png "$translate; shot=\$window"
text="مرحبا بالعالم. هذا مترجم صغير (Zarnovel) بين الإنجليزية والعربية." \
    shoot 1 main-ar-en.png "$translate; shot=\$window"
text="Hello, world. This is a small translator between English and Arabic." port=$(cat "$work/stall-port") \
    shoot 0 translating-cancel.png "$translate; shot=\$window"
text="Hello, world. This is a small translator between English and Arabic." \
    shoot 0 print-preview.png "$translate; xdotool mousemove --window \$window 503 402 click 1
        shot=\$(xdotool search --sync --onlyvisible --name 'Print Preview' | head -1)"
key=Down shoot 0 options-general.png "$help_item
        shot=\$(xdotool search --sync --onlyvisible --name '^Options$' | head -1)"
key=Down shoot 0 options-connection.png "$help_item
        shot=\$(xdotool search --sync --onlyvisible --name '^Options$' | head -1)
        xdotool mousemove --window \$shot 115 26 click 1"
key=Up shoot 0 about.png "$help_item
        shot=\$(xdotool search --sync --onlyvisible --name '^About$' | head -1)"
