#!/usr/bin/env bash
# The steps of test_panes_after_kill.sh, run inside Xvfb.
set -euo pipefail
program=${1:?}
panes=${2:?}
fail() { echo "FAIL: $*" >&2; exit 1; }
window() { timeout 30 xdotool search --sync --onlyvisible --name '^Zarnovel$' | head -n 1; }
typed="kept through a kill"

"$program/zarnovel" & pid=$!
id=$(window) || fail "no window"
xdotool mousemove --window "$id" 100 100 click 1
sleep 0.5
xdotool key --window "$id" ctrl+d
xdotool type --delay 20 "$typed"
sleep 2
kill -9 "$pid"
wait "$pid" 2>/dev/null || true

[ -f "$panes" ] || fail "no pane file at $panes"
stored=$(sqlite3 "$panes" 'SELECT source || "|" || direction FROM panes')
[ "$stored" = "$typed|1" ] || fail "the pane file holds '$stored'"

# The settings say English to Arabic again; the panes had Arabic to English.
sed -i 's/^Direction=.*/Direction=0/' "$program/Zarnovel.ini"
printf '' | xclip -selection clipboard
"$program/zarnovel" & pid=$!
id=$(window) || fail "no window at the second start"
xdotool mousemove --window "$id" 100 100 click 1
sleep 0.5
xdotool key --window "$id" ctrl+a ctrl+c
for _ in $(seq 100); do
    shown=$(xclip -o -selection clipboard 2>/dev/null || true)
    [ "$shown" = "$typed" ] && break
    sleep 0.1
done
[ "$shown" = "$typed" ] || fail "the source pane shows '$shown'"
grep -q '^Direction=1' "$program/Zarnovel.ini" || fail "the direction did not come back: $(cat "$program/Zarnovel.ini")"
kill "$pid"
wait "$pid" 2>/dev/null || true
