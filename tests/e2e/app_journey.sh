#!/usr/bin/env bash
# The browser in a real terminal: sources from the command line, save through the dialog, quit; then the
# saved database reopened with -x and left with Exit Out Ref while standard output goes to a file.
set -euo pipefail
brevant=$(realpath "${1:?usage: app_journey.sh PATH-TO-BREVANT}")
examples=$(realpath "$(dirname "$0")/../../examples")

work=$(mktemp -d)
socket=brevant-app-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8 TERM=xterm-256color

fail() {
    echo "FAIL: $*" >&2
    echo "--- screen ---" >&2
    tmux -L "$socket" capture-pane -p -t app >&2 || true
    exit 1
}

# Runs the program in an 80x25 pane; the wrapper keeps the exit code and the pane after the end.
start() {
    printf '#!/usr/bin/env bash\ncd %q\n%s\necho $? > %q/rc\nsleep 600\n' "$work" "$1" "$work" > "$work/run.sh"
    rm -f "$work/rc"
    tmux -L "$socket" -f /dev/null new-session -d -s app -x 80 -y 25 'sleep 600'
    tmux -L "$socket" set-option -g status off
    tmux -L "$socket" respawn-pane -k -t app "bash $work/run.sh"
}

stop() { tmux -L "$socket" kill-server 2>/dev/null || true; }

screen() { tmux -L "$socket" capture-pane -p -t app; }

# Waits up to 10 s for the screen to show a text.
waitFor() {
    for _ in $(seq 100); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "the screen never showed: $1"
}

waitExit() {
    for _ in $(seq 100); do
        [[ -s $work/rc ]] && return 0
        sleep 0.1
    done
    fail "the program did not end"
}

keys() { tmux -L "$socket" send-keys -t app "$@"; sleep 0.3; }

cp "$examples"/*.c "$examples"/*.h "$work/"

# Journey 0: no arguments shows About over an empty desktop; Alt-X ends with 0 and the screen given back.
start "$brevant"
waitFor "Version 1.0"
keys Enter
for _ in $(seq 50); do screen | grep -qF "Version 1.0" || break; sleep 0.1; done
screen | grep -qF "Version 1.0" && fail "About did not close"
screen | grep -qF "Xref Data Base" && fail "a window appeared without arguments"
keys M-x
waitExit
[[ $(cat "$work/rc") == 0 ]] || fail "exit code $(cat "$work/rc") after Alt-X"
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
waitExit
[[ $(cat "$work/rc") == 0 ]] || fail "exit code $(cat "$work/rc") after Alt-X"
[[ -s $work/shop.brv ]] || fail "the database was not saved"
stop

# Journey 2: reopen the database, type to find `main`, Exit Out Ref with standard output in a file.
start "$brevant -x shop.brv > $work/listing.txt"
waitFor "NAME_LENGTH"
keys -l "main"
keys M-f
waitFor "Exit Out Ref"
keys t
waitExit
[[ $(cat "$work/rc") == 0 ]] || fail "exit code $(cat "$work/rc") after Exit Out Ref"
grep -qx "File main.c:" "$work/listing.txt" || fail "listing lacks the file line: $(cat "$work/listing.txt")"
grep -qE "^[0-9]+      main$" "$work/listing.txt" || fail "listing lacks a reference line: $(cat "$work/listing.txt")"
[[ $(grep -c '^File ' "$work/listing.txt") == $(grep -cE '^[0-9]+      main$' "$work/listing.txt") ]] ||
    fail "every reference needs its own File line"
if grep -q $'\e' "$work/listing.txt"; then fail "terminal control bytes reached standard output"; fi
echo "app journey passed"
