#!/usr/bin/env bash
# The steps of test_one_window.sh, run inside Xvfb and the session bus it made.
set -euo pipefail
zarnovel=${1:?}
fail() { echo "FAIL: $*" >&2; exit 1; }
windows() { xdotool search --onlyvisible --name '^Zarnovel$' 2>/dev/null | wc -l; }
# wait_for_windows <count>: that many windows are shown within 10 s.
wait_for_windows() {
    for _ in $(seq 100); do [ "$(windows)" -eq "$1" ] && return 0; sleep 0.1; done
    fail "$(windows) windows shown, not $1${2:+: $2}"
}
call() {
    gdbus call --session --dest example.zarnovel.Zarnovel --object-path /example/zarnovel/Zarnovel \
        --method "example.zarnovel.Zarnovel.$1" "${@:2}"
}
# wait_for_clipboard <text>: the clipboard holds text that contains it within 20 s.
wait_for_clipboard() {
    for _ in $(seq 200); do
        xclip -o -selection clipboard 2>/dev/null | grep -qF "$1" && return 0
        sleep 0.1
    done
    fail "the clipboard does not hold '$1' but '$(xclip -o -selection clipboard 2>/dev/null || true)'"
}
clear_clipboard() { printf '' | xclip -selection clipboard; }
English="مرحبا بالعالم"

"$zarnovel" & first=$!
timeout 30 xdotool search --sync --onlyvisible --name '^Zarnovel$' >/dev/null || fail "no window"
# The first frame is drawn without any image format plugin (Qt reads the style's picture itself)
# and without Qt Network, which only a cookie of an answer needs.
sleep 0.5
for library in /imageformats/ libtiff libwebp libQt6Network libgssapi_krb5 libproxy; do
    ! grep -q "$library" /proc/$first/maps || fail "the first window has mapped $library"
done
timeout 20 "$zarnovel" || fail "the second start did not end with 0"
[ "$(windows)" -eq 1 ] || fail "$(windows) windows after the second start"
kill -0 $first || fail "the first window is gone"

call Show >/dev/null || fail "Show"
clear_clipboard
call Translate hello >/dev/null || fail "Translate"
wait_for_clipboard "$English"
if error=$(call Translate '' 2>&1); then fail "an empty text was taken"; fi
grep -q 'no text to translate' <<< "$error" || fail "the refusal reads: $error"

clear_clipboard
printf 'hello' | xclip -selection primary
timeout 20 "$zarnovel" --selection || fail "--selection with a window running"
wait_for_clipboard "$English"
[ "$(windows)" -eq 1 ] || fail "$(windows) windows after --selection"
# The selection's translation is shown in the popup at the pointer, which holds the keyboard:
# Escape closes it (the shortcut below would otherwise close it instead of translating).
xdotool key Escape

# The global shortcut Ctrl+Alt+E, pressed while the window is hidden, translates the selection.
clear_clipboard
printf 'hello' | xclip -selection primary
xdotool search --onlyvisible --name '^Zarnovel$' windowunmap --sync
[ "$(windows)" -eq 0 ] || fail "the window is still shown"
xdotool key ctrl+alt+e
wait_for_clipboard "$English"
xdotool key Escape

kill $first
wait $first || true

# No window runs: --read-screen starts one, which shows only once the area is picked or cancelled.
"$zarnovel" --read-screen & third=$!
sleep 3
[ "$(windows)" -eq 0 ] || fail "the window was shown over the screen to be read"
kill -0 $third || fail "--read-screen without a window ended"
xdotool key Escape
wait_for_windows 1 "no window after the area was cancelled"
kill $third
wait $third || true

# No window runs: --selection starts one, which translates the selection.
clear_clipboard
printf 'hello' | xclip -selection primary
"$zarnovel" --selection & second=$!
wait_for_clipboard "$English"
xdotool key Escape

# Read text from screen, asked of the running window: it steps aside while the screen is frozen
# for an area to be picked, and Escape there brings it back unchanged.
wait_for_windows 1
timeout 20 "$zarnovel" --read-screen || fail "--read-screen with a window running"
wait_for_windows 0 "the window did not step aside for the area to be picked"
sleep 1.5
xdotool key Escape
wait_for_windows 1 "the window did not come back after the area was cancelled"
kill $second
wait $second || true

# No session bus: each start opens a window of its own.
env -u DBUS_SESSION_BUS_ADDRESS "$zarnovel" & a=$!
env -u DBUS_SESSION_BUS_ADDRESS "$zarnovel" & b=$!
for _ in $(seq 200); do [ "$(windows)" -ge 2 ] && break; sleep 0.1; done
[ "$(windows)" -eq 2 ] || fail "$(windows) windows without a bus, not 2"
kill $a $b
