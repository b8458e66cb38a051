#!/usr/bin/env bash
# Every control by screen reader: under Xvfb, with a session bus and the accessibility bus of
# at-spi2-core, the real program is started with its services, proxy and dictionary at loopback
# addresses where nothing answers, and its accessibility tree is walked with pyatspi in the main
# window, the options dialog, the About box and the history window. Each focusable object must
# have a role and a name; the test lists every one that has not.
set -euo pipefail
build=${1:?usage: test_accessibility.sh <build folder>}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
for tool in xvfb-run xdotool dbus-run-session gdbus /usr/libexec/at-spi-bus-launcher; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/deps.sh" >&2; exit 1; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "missing python3-pyatspi: run scripts/deps.sh" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
program="$work/program"
mkdir -p "$program" "$work/home"
chmod 700 "$work/home"
cp "$build/zarnovel" "$build/zarnovel-cli" "$build/zarnovel-window" "$build/English.ini" "$build/Arabic.ini" "$program/"
# Port 9 on loopback: nothing listens, nothing leaves the machine.
cat > "$program/Zarnovel.ini" <<'INI'
[General]
Direction=0
[Connection]
NoProxy=0
Address=127.0.0.1
Port=9
[Service]
WebAddress=http://127.0.0.1:9
LibreTranslateAddress=http://127.0.0.1:9
LingvaAddress=http://127.0.0.1:9
[Dictionary]
Servers=dict://127.0.0.1:9
INI

export HOME="$work/home" XDG_RUNTIME_DIR="$work/home" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0
unset DBUS_SESSION_BUS_ADDRESS XDG_DATA_HOME AT_SPI_BUS_ADDRESS
report="$work/report"
: > "$report"
xvfb-run -a -s '-screen 0 1024x768x24' dbus-run-session -- \
    bash "$source_dir/tests/install/accessibility_steps.sh" "$program" \
    "$source_dir/tests/install/accessibility_walk.py" "$report"
if [ -s "$report" ]; then
    echo "FAIL: focusable objects without a role or a name:" >&2
    cat "$report" >&2
    exit 1
fi
echo "accessibility: every focusable object of the four windows has a role and a name"
