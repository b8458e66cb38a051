#!/usr/bin/env bash
# The installed program as a normal user runs it: installs into a temporary DESTDIR, checks the
# menu entry and the AppStream metadata with their validators, then starts the installed program
# under Xvfb as `nobody` (who cannot write the install folder), with HOME in a temporary folder,
# clicks the other translation direction and checks that the settings file lands in that user's
# configuration folder and that no error box ("Unable to write to ...") came up; the same as root,
# who may write the install folder but must not get its settings there.
# With a second argument, the program already installed under that root folder (/ for the
# Debian package) is checked instead.
set -euo pipefail
build=${1:?usage: test_installed_program.sh <build folder> [installed root]}
for tool in desktop-file-validate appstreamcli xvfb-run xdotool setpriv; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/deps.sh" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
root=${2:-$work/root}
[ -n "${2:-}" ] || DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null

fail() { echo "FAIL: $*" >&2; exit 1; }
share="$root/usr/share"
[ -x "$root/usr/bin/zarnovel" ] || fail "no program in usr/bin"
[ -x "$root/usr/bin/zarnovel-window" ] || fail "no window program in usr/bin"
[ -x "$root/usr/bin/zarnovel-cli" ] || fail "no command-line program in usr/bin"
for language in English Arabic; do
    [ -f "$share/zarnovel/$language.ini" ] || fail "no $language language file in usr/share/zarnovel"
    [ ! -e "$root/usr/bin/$language.ini" ] || fail "a language file in usr/bin"
done
[ -f "$root/usr/lib/zarnovel/print.so" ] || fail "no print module in usr/lib/zarnovel"
[ -f "$root/usr/lib/zarnovel/clicommands.so" ] || fail "no command-line module in usr/lib/zarnovel"
[ -f "$root/usr/lib/zarnovel/clihistory.so" ] || fail "no history module of the command line in usr/lib/zarnovel"
for size in 16 24 32 48 64 128; do
    [ -f "$share/icons/hicolor/${size}x${size}/apps/zarnovel.png" ] || fail "no ${size}x${size} icon"
done
desktop-file-validate "$share/applications/example.zarnovel.Zarnovel.desktop"
appstreamcli validate --no-net "$share/metainfo/example.zarnovel.Zarnovel.metainfo.xml"

home="$work/home"
mkdir -p "$home"
chown nobody:nogroup "$home"

# click_other_direction <program> <windows file> [root]: starts the program as nobody (or, with
# "root", as root with the home folder $roothome) under Xvfb, clicks "Translate Arabic to English"
# and lists the program's windows shown afterwards (an error box has the program's title too).
click_other_direction() {
    local as=(setpriv --reuid=nobody --regid=nogroup --clear-groups) user_home=$home
    [ "${3:-}" != root ] || { as=(); user_home=$roothome; }
    "${as[@]}" \
        env -i HOME="$user_home" PATH=/usr/bin:/bin LANG=C.UTF-8 TMPDIR="$user_home" XDG_RUNTIME_DIR="$user_home" \
        xvfb-run -a -s '-screen 0 1024x768x24' bash -c '
            set -euo pipefail
            "$0" & program=$!
            window=$(timeout 30 xdotool search --sync --onlyvisible --name "^Zarnovel$" | head -1)
            sleep 1
            xdotool windowfocus --sync "$window"
            xdotool mousemove --window "$window" 300 462 click 1
            sleep 2
            xdotool search --onlyvisible --name "^Zarnovel$" > "$1" || true
            kill $program' "$1" "$2"
    local windows
    windows=$(wc -l < "$2")
    [ "$windows" -eq 1 ] || fail "$windows windows of the program after the click (an error box?)"
}

# The installed command line finds its module in ../lib/zarnovel: an empty text is refused by
# the module's own check (status 2), not as a missing module (127).
status=0
told=$(env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 "$root/usr/bin/zarnovel" -t 2>&1 </dev/null) || status=$?
[ "$status" -eq 2 ] && [ "$told" = "zarnovel: no text to translate." ] ||
    fail "the installed command line without text ended with $status: $told"

# Installed: the settings go to the user's configuration folder.
click_other_direction "$root/usr/bin/zarnovel" "$home/windows"
settings="$home/.config/Zarnovel/Zarnovel.ini"
[ -f "$settings" ] || fail "no settings file in $settings"
grep -q '^Direction=1' "$settings" || fail "the click was not stored: $(cat "$settings")"
[ ! -e "$root/usr/bin/Zarnovel.ini" ] || fail "a settings file beside the installed program"

# Root may write the install folder, yet its settings are its own too: nothing lands beside the
# program, where every user would read them.
roothome="$work/roothome"
mkdir -p "$roothome"
chmod 700 "$roothome"
click_other_direction "$root/usr/bin/zarnovel" "$roothome/windows" root
grep -q '^Direction=1' "$roothome/.config/Zarnovel/Zarnovel.ini" || fail "root's click was not stored in its home"
[ ! -e "$root/usr/bin/Zarnovel.ini" ] || fail "root's run put a settings file beside the installed program"

# A portable copy in a folder that nobody may not write, with a settings file beside it that
# nobody may write: the settings stay beside the program, written in place. It has no modules
# folder: the window starts without them all.
portable="$work/portable"
mkdir -p "$portable"
cp "$root/usr/bin/zarnovel" "$root/usr/bin/zarnovel-cli" "$root/usr/bin/zarnovel-window" "$root/usr/share/zarnovel/English.ini" "$root/usr/share/zarnovel/Arabic.ini" "$portable/"
printf '[General]\r\nDirection=0\r\nAutoCopy=1\r\n' > "$portable/Zarnovel.ini"
chmod 755 "$portable"
chmod 666 "$portable/Zarnovel.ini"
rm -f "$settings"
click_other_direction "$portable/zarnovel" "$home/windows"
[ "$(cat "$portable/Zarnovel.ini")" = "$(printf '[General]\r\nDirection=1\r\nAutoCopy=1\r')" ] ||
    fail "the portable settings file reads: $(cat -A "$portable/Zarnovel.ini")"
[ ! -e "$settings" ] || fail "a portable copy wrote into the configuration folder"
# Without the modules folder the portable copy's command line tells which file it lacks.
status=0
told=$(env -i HOME="$home" PATH=/usr/bin:/bin LANG=C.UTF-8 "$portable/zarnovel" -t hi 2>&1 </dev/null) || status=$?
[ "$status" -eq 127 ] && [[ "$told" == *"$portable/lib/zarnovel/clicommands.so is missing (Debian package zarnovel)." ]] ||
    fail "the portable command line without its module ended with $status: $told"
"$portable/zarnovel" --version | grep -qx 'zarnovel 2.3.0' || fail "the portable copy's --version"
echo "installed program: settings in ~/.config/Zarnovel (root's too), portable copy keeps its own, no error box"
