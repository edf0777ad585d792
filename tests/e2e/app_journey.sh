#!/usr/bin/env bash
# The browser in a real terminal: sources from the command line, save through the dialog, quit; then the
# saved database reopened with -x and left with Exit Out Ref while standard output goes to a file.
set -euo pipefail
brevant=$(realpath "${1:?usage: app_journey.sh PATH-TO-BREVANT}")
examples=$(realpath "$(dirname "$0")/../../examples")

session=app
# shellcheck source=lib/terminal.sh
source "$(dirname "$0")/lib/terminal.sh"

cp "$examples"/*.c "$examples"/*.h "$work/"

# Journey 0: no arguments shows About over an empty desktop; Alt-X ends with 0 and the screen given back.
start "$brevant"
waitFor "Version 1.0"
keys Enter
for _ in $(seq 50); do screen | grep -qF "Version 1.0" || break; sleep 0.1; done
screen | grep -qF "Version 1.0" && fail "About did not close"
screen | grep -qF "Xref Data Base" && fail "a window appeared without arguments"
keys M-x
waitExit 0
[[ $(tmux -L "$socket" display-message -p -t app '#{alternate_on}') == 0 ]] || fail "the terminal was not restored"
stop

# Without a terminal to take, the browser says so and ends.
if setsid -w "$brevant" main.c < /dev/null > "$work/out" 2> "$work/err"; then fail "ran without a terminal"; fi
grep -q "brevant: " "$work/err" || fail "no message without a terminal"

# Journey 1: scan the sources named on the command line, browse, save as shop.brv, quit.
start "$brevant main.c inventory.c report.c"
waitFor "Xref Data Base"
waitFor "NAME_LENGTH"
keys Down Down
waitFor "main.c : 14"
waitFor "#define LINE_LENGTH 128"
keys F2
waitFor "Save As"
keys -l "$work/shop.brv"
keys Enter
waitFor "Xref Data Base"
keys M-x
waitExit 0
[[ -s $work/shop.brv ]] || fail "the database was not saved"
stop

# Journey 2: reopen the database, type to find `main`, Exit Out Ref with standard output in a file.
start "$brevant -x shop.brv > $work/listing.txt"
waitFor "NAME_LENGTH"
keys -l "main"
keys M-f
waitFor "Exit Out Ref"
keys t
waitExit 0
grep -qx "File main.c:" "$work/listing.txt" || fail "listing lacks the file line: $(cat "$work/listing.txt")"
grep -qE "^[0-9]+      main$" "$work/listing.txt" || fail "listing lacks a reference line: $(cat "$work/listing.txt")"
[[ $(grep -c '^File ' "$work/listing.txt") == $(grep -cE '^[0-9]+      main$' "$work/listing.txt") ]] ||
    fail "every reference needs its own File line"
if grep -q $'\e' "$work/listing.txt"; then fail "terminal control bytes reached standard output"; fi
echo "app journey passed"
