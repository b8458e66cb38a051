#!/usr/bin/env bash
# The manual page renders without a warning from man or groff, and names exactly the options that
# `zarnovel-cli --help` prints: an option added to the program and not to the page, or left in
# the page after the program dropped it, fails.
set -euo pipefail
build=${1:?usage: test_man_page.sh <build folder>}
page="$(dirname "$0")/../../resources/zarnovel.1"
for tool in man groff; do
    command -v "$tool" >/dev/null || { echo "missing $tool: run scripts/deps.sh" >&2; exit 1; }
done
fail() { echo "FAIL: $*" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
MANWIDTH=80 man --warnings -l "$page" > "$work/man.txt" 2> "$work/man.err" || fail "man -l failed: $(cat "$work/man.err")"
[ ! -s "$work/man.err" ] || fail "man --warnings: $(cat "$work/man.err")"
groff -ww -man -Tutf8 -z "$page" 2> "$work/groff.err" || fail "groff failed: $(cat "$work/groff.err")"
[ ! -s "$work/groff.err" ] || fail "groff -ww: $(cat "$work/groff.err")"
grep -q '^EXIT STATUS' "$work/man.txt" || fail "the page has no EXIT STATUS section"
grep -q '^FILES' "$work/man.txt" || fail "the page has no FILES section"

# The options that head an entry (a line not indented further) in --help and in the rendered
# OPTIONS section.
options() { grep -oE '^ {2,7}-[^ ]+(, -[^ ]+)*' | grep -oE -- '-[-a-z?-]+' | sort -u; }
"$build/zarnovel-cli" --help | options > "$work/help.opts"
sed -n '/^OPTIONS/,/^[A-Z]/p' "$work/man.txt" | options > "$work/page.opts"
[ -s "$work/help.opts" ] || fail "no option found in --help"
if ! diff "$work/help.opts" "$work/page.opts" > "$work/diff"; then
    fail "the manual page's options differ from --help's (< --help, > page): $(cat "$work/diff")"
fi
echo "manual page: renders without warnings, names the $(wc -l < "$work/help.opts") options of --help"
