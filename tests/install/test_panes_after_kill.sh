#!/usr/bin/env bash
# The panes come back after kill -9: under Xvfb the real program is started, text is typed into
# the source pane and the direction turned with Ctrl+D, and the program is killed with SIGKILL
# two seconds later. The pane file must hold what was typed, and the next start must show it
# (read back through the clipboard) with the direction it had, whatever the settings say.
set -euo pipefail
build=${1:?usage: test_panes_after_kill.sh <build folder>}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
for tool in xvfb-run xdotool xclip sqlite3; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/deps.sh" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
program="$work/program"
mkdir -p "$program" "$work/home"
chmod 700 "$work/home"
cp "$build/zarnovel" "$build/zarnovel-cli" "$build/zarnovel-window" "$build/English.ini" "$build/Arabic.ini" "$program/"
# The services and the dictionary at a loopback port that nothing listens on: nothing leaves the
# machine.
printf '[General]\nDirection=0\n[Service]\nWebAddress=http://127.0.0.1:9\n[Dictionary]\nServers=dict://127.0.0.1:9\n' \
    > "$program/Zarnovel.ini"

export HOME="$work/home" XDG_RUNTIME_DIR="$work/home" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb
unset DBUS_SESSION_BUS_ADDRESS XDG_DATA_HOME
xvfb-run -a -s '-screen 0 1024x768x24' bash "$source_dir/tests/install/panes_after_kill_steps.sh" \
    "$program" "$HOME/.local/share/Zarnovel/panes.sqlite"
echo "panes after kill -9: the typed text and its direction came back"
