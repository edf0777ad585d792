#!/usr/bin/env bash
# The panes of a database window in a real terminal: typed search, remembering and deleting a position,
# the help text, and a right click on a word in the viewer that finds and remembers it.
set -euo pipefail
brevant=$(realpath "${1:?usage: browser_panes.sh PATH-TO-BREVANT}")
examples=$(realpath "$(dirname "$0")/../../examples")

work=$(mktemp -d)
socket=brevant-panes-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8 TERM=xterm-256color

screen() { tmux -L "$socket" capture-pane -p -t panes; }

fail() {
    echo "FAIL: $*" >&2
    echo "--- screen ---" >&2
    screen >&2 || true
    exit 1
}

# Waits up to 10 s for the screen to show (or, with "gone", to stop showing) a text.
waitFor() {
    for _ in $(seq 100); do
        if [[ ${2:-} == gone ]]; then screen | grep -qF -- "$1" || return 0
        else screen | grep -qF -- "$1" && return 0; fi
        sleep 0.1
    done
    fail "waiting for the screen ${2:+to lose}${2:-to show}: $1"
}

keys() { tmux -L "$socket" send-keys -t panes "$@"; sleep 0.3; }

# A right-button press and release at a 1-based cell, as an SGR mouse report.
rightClick() {
    local report
    for end in M m; do
        report=$(printf '\033[<2;%d;%d%s' "$1" "$2" "$end" | od -An -tx1 | tr -s ' \n' ' ')
        # shellcheck disable=SC2086
        tmux -L "$socket" send-keys -t panes -H $report
    done
    sleep 0.3
}

cp "$examples"/*.c "$examples"/*.h "$work/"
printf '#!/usr/bin/env bash\ncd %q\n%q main.c inventory.c report.c\necho $? > %q/rc\nsleep 600\n' \
    "$work" "$brevant" "$work" > "$work/run.sh"
tmux -L "$socket" -f /dev/null new-session -d -s panes -x 80 -y 25 'sleep 600'
tmux -L "$socket" set-option -g status off
tmux -L "$socket" respawn-pane -k -t panes "bash $work/run.sh"
waitFor "NAME_LENGTH"

# A capital L finds the first name that begins with it; Enter remembers its first reference.
keys L
keys Enter
waitFor "LINE_LENGTH : main.c : 14"

# Del in the history pane forgets it again.
keys Tab Tab
keys DC
waitFor "LINE_LENGTH : main.c : 14" gone

keys F1
waitFor "Query for the word under the cursor"

# Back to the reference pane; its second reference brings main.c back into the viewer.
keys BTab
keys Down
waitFor "inventory_init(&inv);"

# A right click on that word finds the identifier and remembers its first reference.
row=$(screen | grep -nF "inventory_init(&inv);" | head -1 | cut -d: -f1)
text=$(screen | sed -n "${row}p")
prefix=${text%%inventory_init(&inv);*}
rightClick $((${#prefix} + 3)) "$row"
waitFor "inventory_init : main.c : 45"

keys M-x
for _ in $(seq 100); do [[ -s $work/rc ]] && break; sleep 0.1; done
[[ -s $work/rc ]] || fail "the program did not end"
[[ $(cat "$work/rc") == 0 ]] || fail "exit code $(cat "$work/rc") after Alt-X"
echo "browser panes journey passed"
