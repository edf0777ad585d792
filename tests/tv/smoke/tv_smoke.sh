#!/bin/bash
# Drives the demo on the ncurses driver in tmux: frame glyphs, a key, a mouse click, and the terminal
# given back at the end. Argument: the demo binary.
set -u
demo=$(realpath "$1")
work=$(mktemp -d)
server=tvsmoke$$
tm() { tmux -u -L "$server" -f /dev/null "$@"; }
cleanup() { tm kill-server 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*"; echo "--- screen:"; tm capture-pane -p -t smoke 2>/dev/null; exit 1; }
screen() { tm capture-pane -p -t smoke; }
waitFor() {
    for _ in $(seq 100); do
        screen | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "did not see '$1'"
}

export LANG=C.UTF-8 LC_ALL=C.UTF-8
tm new-session -d -s smoke -x 80 -y 25 "sleep 600" || fail "no tmux"
tm set -g status off
tm set -g default-terminal xterm-256color
tm respawn-pane -k -t smoke "cd '$work' && '$demo' > out.txt; echo \$? > rc.txt; sleep 600"

waitFor "Smoke"
screen | grep -qF "╔═[■]" || fail "no double frame with close box"
screen | grep -qF "░░░" || fail "no desktop pattern"
screen | grep -qF "Ready" || fail "no static text"

tm send-keys -t smoke k
waitFor "Key k"

# The button's face is on screen row 9 (1-based), columns 8..18: an SGR press and release at column 12.
tm send-keys -t smoke -H 1b 5b 3c 30 3b 31 32 3b 39 4d
tm send-keys -t smoke -H 1b 5b 3c 30 3b 31 32 3b 39 6d
waitFor "Clicked"

tm send-keys -t smoke M-x
for _ in $(seq 100); do
    [ -s "$work/rc.txt" ] && break
    sleep 0.1
done
[ -s "$work/rc.txt" ] || fail "the demo did not end"
[ "$(cat "$work/rc.txt")" = 0 ] || fail "exit code $(cat "$work/rc.txt")"
[ "$(tm display -p -t smoke '#{alternate_on}')" = 0 ] || fail "still on the alternate screen"
[ "$(tm display -p -t smoke '#{mouse_sgr_flag}')" = 0 ] || fail "mouse reporting left on"
grep -qx "demo done" "$work/out.txt" || fail "standard output: $(cat "$work/out.txt")"

# Ended by SIGTERM, the program still gives the terminal back.
rm -f "$work/rc.txt"
tm respawn-pane -k -t smoke "cd '$work' && { '$demo' > out.txt & echo \$! > pid.txt; wait \$!; echo \$? > rc.txt; }; sleep 600"
waitFor "Smoke"
[ "$(tm display -p -t smoke '#{alternate_on}')" = 1 ] || fail "the demo is not on the alternate screen"
kill -TERM "$(cat "$work/pid.txt")"
for _ in $(seq 100); do
    [ -s "$work/rc.txt" ] && break
    sleep 0.1
done
[ "$(cat "$work/rc.txt" 2>/dev/null)" = 143 ] || fail "exit code after SIGTERM: $(cat "$work/rc.txt" 2>/dev/null)"
[ "$(tm display -p -t smoke '#{alternate_on}')" = 0 ] || fail "still on the alternate screen after SIGTERM"
[ "$(tm display -p -t smoke '#{mouse_sgr_flag}')" = 0 ] || fail "mouse reporting left on after SIGTERM"
echo "tv smoke passed"
