#!/usr/bin/env bash
# One window per session, as a user meets it: under Xvfb with a session bus of its own, the
# program is started, started again (the first window is raised, the second start ends), called
# over the bus with gdbus, and asked to translate the primary selection that xclip sets, with a
# window running and without one, and by the global shortcut while the window is hidden; and
# asked to read text from the screen, with a window running and without one. Translations come from the loopback stand-in service and reach
# the clipboard through automatic copy, where xclip reads them. Without a session bus, every
# start opens its own window, as before.
set -euo pipefail
build=${1:?usage: test_one_window.sh <build folder>}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
for tool in xvfb-run xdotool xclip gdbus dbus-run-session python3; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/deps.sh" >&2; exit 1; }
done

work=$(mktemp -d)
standin=
cleanup() {
    [ -z "$standin" ] || kill "$standin" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
python3 "$source_dir/scripts/standin_translation.py" "$work/port" &
standin=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
[ -s "$work/port" ] || { echo "FAIL: the stand-in service did not start" >&2; exit 1; }

# A portable copy, so that the settings beside it point at the stand-in.
program="$work/program"
mkdir -p "$program" "$work/home"
chmod 700 "$work/home"
cp "$build/zarnovel" "$build/zarnovel-cli" "$build/zarnovel-window" "$build/English.ini" "$build/Arabic.ini" "$program/"
# The modules beside it, for Read text from screen.
mkdir -p "$program/lib"
cp -r "$build/lib/zarnovel" "$program/lib/"
printf '[General]\nDirection=0\nAutoCopy=1\n[Service]\nWebAddress=http://translate.google.com\n[Connection]\nNoProxy=0\nAddress=127.0.0.1\nPort=%s\n' \
    "$(cat "$work/port")" > "$program/Zarnovel.ini"

export HOME="$work/home" XDG_RUNTIME_DIR="$work/home" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb
dbus-run-session -- xvfb-run -a -s '-screen 0 1024x768x24' bash "$source_dir/tests/install/one_window_steps.sh" \
    "$program/zarnovel"
echo "one window: a second start raises the first, the bus methods, the selection and its shortcut, --read-screen work, no bus as before"
