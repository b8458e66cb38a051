#!/usr/bin/env bash
# The steps of test_accessibility.sh, run inside Xvfb and the session bus it made: starts the
# accessibility bus and the program, then walks the tree of the main window, the options dialog,
# the About box and the history window in turn.
set -euo pipefail
program=${1:?} walker=${2:?} report=${3:?}
fail() { echo "FAIL: $*" >&2; exit 1; }
/usr/libexec/at-spi-bus-launcher --launch-immediately & bus=$!
trap 'kill $bus 2>/dev/null || true' EXIT
for _ in $(seq 100); do
    gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method org.a11y.Bus.GetAddress \
        >/dev/null 2>&1 && break
    sleep 0.1
done
"$program/zarnovel" & zarnovel=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Zarnovel$' | head -1) || fail "no window"
xdotool windowfocus --sync "$window"
sleep 1

# walk <what>: the problems of the windows open now, each line prefixed with what was open.
walk() {
    local out
    out=$(timeout 60 /usr/bin/python3 "$walker" zarnovel) || fail "no accessibility tree while $1 was open"
    [ -z "$out" ] || sed "s|^|$1: |" <<< "$out" >> "$report"
}
# open <keys> <title>: opens a window from the main window by its keys and waits for it.
open() {
    xdotool windowfocus --sync "$window"
    xdotool key --delay 200 $1
    timeout 20 xdotool search --sync --onlyvisible --name "^$2" >/dev/null ||
        fail "no window '$2' after $1; shown: $(xdotool search --onlyvisible --name . getwindowname %@ 2>&1 | tr '\n' ',')"
    sleep 1
}
# close <title> <keys>: the keys in that window (without a window manager a new window has no
# focus); the options dialog has no Cancel, so its OK closes it.
close() {
    local shown
    shown=$(xdotool search --onlyvisible --name "^$1" | head -1)
    xdotool windowfocus --sync "$shown" key $2
    for _ in $(seq 50); do
        xdotool search --onlyvisible --name "^$1" >/dev/null || return 0
        sleep 0.1
    done
    fail "window '$1' still open after $2"
}
walk "the main window"
open "alt+h o" Options
walk "the options dialog"
close Options alt+o
open "alt+h a" About
walk "the About box"
close About Escape
open "ctrl+h" History
walk "the history window"
close History Escape
kill $zarnovel
