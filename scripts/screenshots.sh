#!/usr/bin/env bash
# Pictures of the real program, saved into docs/screenshots/: the main window with a translation
# shown, once per direction, a translation that the service leaves unanswered (the button then
# cancels), the print preview of the result, the pages of the options dialog (Shortcuts among them) and the About box;
# then the history window; then the window resized, maximised by a window manager, at a scale of 200 % and on a dark
# desktop (GTK's Adwaita dark through Qt's GTK platform theme), with its dialogs. Each picture
# starts a copy of the built program under Xvfb (without backing store, so that what shows after
# a resize was painted again) with a settings file beside it that points its proxy at a loopback
# stand-in service, and drives it with xdotool. The offline dictionary's pictures ask a dictd of
# their own on loopback with Debian's FreeDict databases. Names given as arguments (e.g.
# translating-cancel.png) take only those pictures.
set -euo pipefail
wanted=" $* "
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
if [ ! -x "$build/zarnovel" ]; then
    [ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$build" -j2 --target zarnovel
fi
for tool in xvfb-run xdotool xwininfo import convert display python3 openbox /usr/sbin/dictd; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/deps.sh" >&2; exit 1; }
done

work=$(mktemp -d)
python3 scripts/standin_translation.py "$work/port" &
service=$!
python3 scripts/standin_translation.py "$work/stall-port" --stall &
stalling=$!
dictionary_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
for database in eng-ara ara-eng; do
    printf 'database fd-%s { data "/usr/share/dictd/freedict-%s.dict.dz" index "/usr/share/dictd/freedict-%s.index" }\n' \
        "$database" "$database" "$database"
done > "$work/dictd.conf"
# Run as root, dictd would change to a user that cannot read the folder; nobody can, once opened.
chmod 755 "$work"
as_nobody=()
[ "$(id -u)" != 0 ] || as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
"${as_nobody[@]}" /usr/sbin/dictd --config "$work/dictd.conf" --port "$dictionary_port" --listen-to 127.0.0.1 \
    --debug nodetach --locale C.UTF-8 --pid-file /dev/null >/dev/null 2>&1 &
dictionary=$!
trap 'kill $service $stalling $dictionary 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -s "$work/port" ] && [ -s "$work/stall-port" ] && break; sleep 0.1; done
port=$(cat "$work/port")
cp "$build/zarnovel" "$build/zarnovel-cli" "$build/zarnovel-window" "$build/English.ini" "$build/Arabic.ini" "$work/"
# The modules beside the programs, as the build and an install have them.
cp -r "$build/lib" "$work/"
mkdir -p docs/screenshots

# shoot <direction> <picture> <steps>: starts the program, runs the steps (a bash snippet that
# sees $window, the main window, and must set $shot, the window to take), saves the picture.
# These variables change the desktop: screen (Xvfb's screen), scale (Qt's scale factor), theme
# (a GTK theme), wm (set: openbox manages the windows) and place (lines of the [Window] section).
shoot() {
    [ "$wanted" = "  " ] || [[ "$wanted" == *" $2 "* ]] || return 0
    printf '[General]\nDirection=%s\nDisplayLanguage=%s\n[Service]\nWebAddress=http://translate.google.com\n%s[Connection]\nNoProxy=0\nAddress=127.0.0.1\nPort=%s\n%s\n' \
        "$1" "${language:-English}" "${services:-}" "$port" 'UserName=reader' > "$work/Zarnovel.ini"
    # A plain stored password is read as it stands; the picture of the dialog shows it masked.
    echo 'Password=secret' >> "$work/Zarnovel.ini"
    [ -z "${place:-}" ] || printf '[Window]\n%s\n' "$place" >> "$work/Zarnovel.ini"
    printf '[Dictionary]\nServers=dict://127.0.0.1:%s\n' "$dictionary_port" >> "$work/Zarnovel.ini"
    # Each picture starts without a history or panes of an earlier one, unless $history fills it.
    rm -rf "$work/data"
    [ -z "${history:-}" ] || fill_history
    local desktop=(QT_SCALE_FACTOR="${scale:-1}" XDG_DATA_HOME="$work/data")
    [ -z "${sound:-}" ] || desktop+=(PULSE_SERVER="unix:$work/pulse/native")
    [ -z "${theme:-}" ] || desktop+=(QT_QPA_PLATFORMTHEME=gtk3 GTK_THEME="$theme")
    [ -z "${crop:-}" ] || desktop+=(crop="$crop")
    [ -z "${notice:-}" ] || desktop+=(notice="$notice")
    xvfb-run -a -s "-screen 0 ${screen:-1024x768x24} -bs" env "${desktop[@]}" bash -c '
        set -euo pipefail
        [ -z "$3" ] || { openbox & sleep 1; }
        [ -z "$4" ] || { trayer --edge top --align right --width 10 & sleep 1; }
        [ -z "${notice:-}" ] || { display -title notice -geometry +470+140 "$notice" & sleep 1; }
        "$0/zarnovel" & program=$!
        window=$(xdotool search --sync --onlyvisible --name "^Zarnovel$" | head -1)
        sleep 1
        xdotool windowfocus --sync "$window"
        eval "$2"
        sleep 1.5
        import -window "$shot" ${crop:+-crop "$crop"} "$1"
        kill $program' "$work" "$PWD/docs/screenshots/$2" "$3" "${wm:-}" "${tray:-}"
    echo "saved docs/screenshots/$2"
}

# fill_history: a history of translations both ways, as the window would have stored them (the
# words table holds what the search reads).
fill_history() {
    mkdir -p "$work/data/Zarnovel"
    python3 - "$work/data/Zarnovel/history.sqlite" <<'PY'
import sqlite3, sys, time
db = sqlite3.connect(sys.argv[1])
db.executescript("""
CREATE TABLE entries (id INTEGER PRIMARY KEY AUTOINCREMENT, source TEXT NOT NULL, result TEXT NOT NULL,
                      direction INTEGER NOT NULL, service TEXT NOT NULL, time INTEGER NOT NULL);
CREATE VIRTUAL TABLE words USING fts5(source, result, tokenize = 'unicode61 remove_diacritics 2');
""")
entries = [
    ("Good morning", "صباح الخير", 0),
    ("أين محطة القطار؟", "Where is the train station?", 1),
    ("The weather is fine today.", "الطقس جميل اليوم.", 0),
    ("شكرا جزيلا على مساعدتك", "Thank you very much for your help", 1),
    ("Hello, world. The Arabic word مرحبا means hello.", "مرحبا بالعالم. كلمة مرحبا تعني hello.", 0),
]
now = int(time.time() * 1000)
for n, (source, result, direction) in enumerate(entries):
    rowid = db.execute("INSERT INTO entries (source, result, direction, service, time) VALUES (?, ?, ?, '', ?)",
                       (source, result, direction, now - (len(entries) - n) * 3600 * 1000)).lastrowid
    db.execute("INSERT INTO words (rowid, source, result) VALUES (?, ?, ?)", (rowid, source, result))
db.commit()
PY
}

# translate <text>: types the source text and presses "Translate".
translate='xdotool type --delay 60 "$text"; xdotool mousemove --window "$window" 430 501 click 1; sleep 1.5'
# keyed <text>: types the source text and translates with Ctrl+Return, wherever the button is.
keyed='xdotool type --delay 60 "$text"; xdotool key ctrl+Return; sleep 1.5'
# dialog: the window the program opened last beside the main one, whatever its title's language.
# The menu it was opened from belongs to the program too and may still be shown: menus and tips
# are override-redirect windows, which no dialog is.
dialog='for _ in $(seq 50); do shot=
            for candidate in $(xdotool search --onlyvisible --pid $program | grep -vx "$window"); do
                xwininfo -id "$candidate" | grep -q "Override Redirect State: no" && shot=$candidate
            done
            [ -n "$shot" ] && break; sleep 0.1; done'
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
# Spelling: misspelled words of both languages underlined, the menu of one of them; the vowel
# marks of a result shown and hidden by the toggle beside it, with the Latin letters under it.
text=$'The bok and الكتاب في المدرسة كتتاب\nWe recieve it.' \
    shoot 0 spelling-menu.png "xdotool type --delay 60 \"\$text\"; sleep 1.5
        xdotool mousemove --window \$window 50 73 click 3; sleep 0.5; shot=root"
text="A very nice book, my friend." services=$'[Writing]\nLatinLetters=1\n' \
    shoot 0 vowel-marks-shown.png "$translate; shot=\$window"
text="A very nice book, my friend." services=$'[Writing]\nLatinLetters=1\n' \
    shoot 0 vowel-marks-hidden.png "$translate; xdotool mousemove --window \$window 503 446 click 1; shot=\$window"
key=Down shoot 0 options-general.png "$help_item
        shot=\$(xdotool search --sync --onlyvisible --name '^Options$' | head -1)"
key=Down shoot 0 options-connection.png "$help_item
        shot=\$(xdotool search --sync --onlyvisible --name '^Options$' | head -1)
        xdotool mousemove --window \$shot 115 26 click 1"
# The services page with LibreTranslate first; a plain key from the file shows masked.
services=$'Order=libretranslate,web\nLibreTranslateAddress=http://localhost:5000\nLibreTranslateKey=demo-key\nLingvaAddress=https://lingva.example.org\n' \
    key=Down shoot 0 options-services.png "$help_item
        shot=\$(xdotool search --sync --onlyvisible --name '^Options$' | head -1)
        xdotool mousemove --window \$shot 185 26 click 1"
# The Shortcuts page, four tabs on (Ctrl+Tab), with the key that the program grabbed at its start.
key=Down shoot 0 options-shortcuts.png "$help_item
        shot=\$(xdotool search --sync --onlyvisible --name '^Options$' | head -1)
        xdotool key --window \$shot --delay 150 ctrl+Tab ctrl+Tab ctrl+Tab ctrl+Tab"
# Lingva first, whose answer (the stand-in's) holds no translation: the web service translates.
text="Hello, world. The Arabic word مرحبا means hello." \
    services=$'Order=lingva,web\nLingvaAddress=http://lingva.example.org\n' \
    shoot 0 main-next-service.png "$translate; shot=\$window"
key=Up shoot 0 about.png "$help_item
        shot=\$(xdotool search --sync --onlyvisible --name '^About$' | head -1)"

# Listen: the source read aloud into a sound server of the pictures' own, its second sentence
# marked; then the Speech page of the options.
mkdir -p "$work/pulse"
HOME="$work/pulse" PULSE_RUNTIME_PATH="$work/pulse" pulseaudio --daemonize=no -n --exit-idle-time=-1 \
    --disable-shm=yes --use-pid-file=no --load=module-null-sink \
    --load="module-native-protocol-unix auth-anonymous=1 socket=$work/pulse/native" >/dev/null 2>&1 &
sound_server=$!
trap 'kill $service $stalling $dictionary $sound_server 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 50); do [ -S "$work/pulse/native" ] && break; sleep 0.1; done
text="Hello, world. This is a small translator between English and Arabic. It reads both panes aloud." \
    sound=1 shoot 0 listen.png "$translate; xdotool key ctrl+shift+l; sleep 1.2; shot=\$window"
key=Down shoot 0 options-speech.png "$help_item
        shot=\$(xdotool search --sync --onlyvisible --name '^Options$' | head -1)
        xdotool key ctrl+Tab ctrl+Tab ctrl+Tab ctrl+Tab"

# The popup at the pointer over the window, for a selection that xclip holds (zarnovel --selection,
# as a shortcut runs it), both ways; and the tray's menu in an XEmbed tray (trayer), whose icon stands
# in the screen's top right corner.
popup='printf "%s" "$text" | xclip -selection primary; xdotool mousemove 300 200; "$0/zarnovel" --selection & sleep 3
        shot=root'
text="Hello, world. The Arabic word مرحبا means hello." crop=404x264+302+206 shoot 0 popup-en-ar.png "$popup"
text="مرحبا بالعالم" crop=404x264+302+206 shoot 0 popup-ar-en.png "$popup"
tray=1 crop=300x230+724+0 shoot 0 tray-menu.png "xdotool mousemove 1012 13 click 3; sleep 1; shot=root"

# Text on the screen: a notice in Arabic in another window (ImageMagick's display), over which
# "Read text from screen" lets an area be dragged: half-way, the overlay with its rectangle; at the
# end, the window back with the notice read into the source pane and translated.
convert -background '#fbf8ef' -fill '#202020' -define pango:align=right \
    pango:'<span font="Noto Naskh Arabic 26">يرجى إبقاء هذا الباب مغلقا
طوال الليل والنهار</span>' -gravity center -extent 460x170 -depth 8 "$work/notice.png"
read_screen='xdotool mousemove --window "$window" 300 501 click 1; sleep 1.5
    eval "$(xdotool search --onlyvisible --name "^notice$" getwindowgeometry --shell)"
    xdotool mousemove $((X + 10)) $((Y + 12)) mousedown 1 mousemove $((X + 200)) $((Y + 70)) sleep 0.3 \
        mousemove $((X + 260)) $((Y + 95))'
notice="$work/notice.png" wm=1 shoot 1 screen-area-picked.png "$read_screen; shot=root"
notice="$work/notice.png" wm=1 shoot 1 screen-area-read.png "$read_screen
    xdotool mousemove \$((X + 445)) \$((Y + 150)) mouseup 1; sleep 4; shot=\$window"

# The history window with entries both ways, and a search for an Arabic word as it is typed.
history=1 shoot 0 history.png "xdotool key ctrl+h
        shot=\$(xdotool search --sync --onlyvisible --name '^History$' | head -1)"
history=1 shoot 0 history-search.png "xdotool key ctrl+h
        shot=\$(xdotool search --sync --onlyvisible --name '^History$' | head -1)
        sleep 0.5; xdotool type --delay 80 'مرحب'"

# The window made larger by the user, at 100 %; maximised by the window manager; at 200 %.
text="Hello, world. The Arabic word مرحبا means hello." \
    shoot 0 main-resized.png "xdotool windowsize --sync \$window 760 640; sleep 1; $keyed; shot=\$window"
text="Hello, world. The Arabic word مرحبا means hello." screen=1280x800x24 wm=1 place=Maximized=1 \
    shoot 0 main-maximised.png "$keyed; shot=\$window"
text="مرحبا بالعالم. هذا مترجم صغير (Zarnovel) بين الإنجليزية والعربية." screen=1280x1200x24 scale=2 \
    shoot 1 main-200.png "$keyed; shot=\$window"
# A dark desktop: the window, its dialogs and the error box.
text="Hello, world. The Arabic word مرحبا means hello." theme=Adwaita:dark \
    shoot 0 main-dark.png "$keyed; shot=\$window"
key=Down theme=Adwaita:dark shoot 0 options-dark.png "$help_item
        shot=\$(xdotool search --sync --onlyvisible --name '^Options$' | head -1)
        xdotool mousemove --window \$shot 115 26 click 1"
key=Up theme=Adwaita:dark shoot 0 about-dark.png "$help_item
        shot=\$(xdotool search --sync --onlyvisible --name '^About$' | head -1)"
port=80a theme=Adwaita:dark wm=1 shoot 0 error-dark.png "sleep 1; shot=\$(xdotool getactivewindow)"

# The offline dictionary's entries for a word, beside its translation, in both directions. xdotool
# loses the first letter it types on a new keyboard layout: the Arabic word gets a blank before
# it, which the translation trims.
text="book" shoot 0 dictionary-en-ar.png "$translate; shot=\$window"
text=" كتاب" shoot 1 dictionary-ar-en.png "$translate; shot=\$window"

# In Arabic, read from the right, at 100 % and at 200 %: the main window, each page of the options
# (Ctrl+Tab turns the pages), the history and the About box. The help button stands on the right.
arabic_help='xdotool mousemove --window "$window" $(((528 - 57) * QT_SCALE_FACTOR)) $((501 * QT_SCALE_FACTOR)) click 1
    sleep 0.5; xdotool key "$key" Return'
for size in 100 200; do
    suffix=$([ $size = 100 ] && echo "" || echo "-200")
    shown=$([ $size = 100 ] && echo 1024x768x24 || echo 1600x1280x24)
    scale=$((size / 100)) screen=$shown language=Arabic
    text="Hello, world. The Arabic word مرحبا means hello." \
        shoot 0 arabic-main$suffix.png "$keyed; shot=\$window"
    # Each page by its place among the tabs.
    for named in general:0 connection:1 services:2 dictionary:3 shortcuts:4 pictures:5 desktop:6 spelling:7 \
        speech:8 history:9; do
        name=${named%:*} page=${named#*:}
        turns=$(printf 'ctrl+Tab %.0s' $(seq $page))
        key=Down shoot 0 arabic-options-$name$suffix.png "$arabic_help; $dialog
            sleep 0.5; [ $page = 0 ] || xdotool key --window \$shot $turns"
    done
    history=1 shoot 0 arabic-history$suffix.png "xdotool key ctrl+h; $dialog"
    key=Up shoot 0 arabic-about$suffix.png "$arabic_help; $dialog"
    unset scale screen language
done
