# Shared by the end-to-end scripts: the program in an 80x25 tmux pane of a private server, the screen read
# back, keys and mouse reports sent. The sourcing script sets `session` first; `work` and `socket` are made here.
# shellcheck shell=bash

work=$(mktemp -d)
socket=brevant-$session-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8 TERM=xterm-256color

screen() { tmux -L "$socket" capture-pane -p -t "$session"; }

fail() {
    echo "FAIL: $*" >&2
    echo "--- screen ---" >&2
    screen >&2 || true
    exit 1
}

# Runs a command line in the pane (80x25, or COLS ROWS) from $work; a wrapper keeps the exit code in $work/rc
# and the pane open.
start() {
    printf '#!/usr/bin/env bash\ncd %q\n%s\necho $? > %q/rc\nsleep 600\n' "$work" "$1" "$work" > "$work/run.sh"
    rm -f "$work/rc"
    tmux -L "$socket" -f /dev/null new-session -d -s "$session" -x "${2:-80}" -y "${3:-25}" 'sleep 600'
    tmux -L "$socket" set-option -g status off
    tmux -L "$socket" respawn-pane -k -t "$session" "bash $work/run.sh"
}

# Ends the server and waits until its socket is gone, so that a following start does not reach it dying.
stop() {
    tmux -L "$socket" kill-server 2>/dev/null || true
    for _ in $(seq 100); do
        [[ -e ${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$socket ]] || return 0
        sleep 0.05
    done
}

# Gives the pane a new size, as a user resizing the terminal window does.
resize() { tmux -L "$socket" resize-window -t "$session" -x "$1" -y "$2"; sleep 0.5; }

# Waits up to 10 s for the screen to show (or, with "gone", to stop showing) a text.
waitFor() {
    for _ in $(seq 100); do
        if [[ ${2:-} == gone ]]; then screen | grep -qF -- "$1" || return 0
        else screen | grep -qF -- "$1" && return 0; fi
        sleep 0.1
    done
    fail "waiting for the screen ${2:+to lose}${2:-to show}: $1"
}

# Waits up to 10 s for the program to end and checks its exit code.
waitExit() {
    for _ in $(seq 100); do
        [[ -s $work/rc ]] && break
        sleep 0.1
    done
    [[ -s $work/rc ]] || fail "the program did not end"
    [[ $(cat "$work/rc") == "$1" ]] || fail "exit code $(cat "$work/rc"), expected $1"
}

keys() { tmux -L "$socket" send-keys -t "$session" "$@"; sleep 0.3; }

# A press and release of a mouse button (0 left, 2 right) at a 1-based cell, as SGR mouse reports.
click() {
    local report
    for end in M m; do
        report=$(printf '\033[<%d;%d;%d%s' "$1" "$2" "$3" "$end" | od -An -tx1 | tr -s ' \n' ' ')
        # shellcheck disable=SC2086
        tmux -L "$socket" send-keys -t "$session" -H $report
    done
    sleep 0.3
}
