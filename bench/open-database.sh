#!/usr/bin/env bash
# Opening a database in the browser: the time until its identifier list is on screen (an 80x25 tmux pane
# polled every 10 ms) and the browser's peak resident memory once the list shows (/usr/bin/time %M), a
# few runs each, medians printed. Several programs may be given to compare them on the same database.
# Run it from the directory the database's file names are relative to: opening checks every source's
# time stamp.
# Usage: bench/open-database.sh DATABASE RUNS BREVANT...
#   e.g. (cd /var/tmp/brevant-corpus/linux-source-6.1 &&
#         ~/brevant/bench/open-database.sh kernel.brv 5 /tmp/brevant-before ~/brevant/build/brevant)
set -euo pipefail

database=$(realpath "${1:?usage: bench/open-database.sh DATABASE RUNS BREVANT...}")
runs=${2:?runs}
shift 2
[ $# -gt 0 ] || { echo "usage: bench/open-database.sh DATABASE RUNS BREVANT..." >&2; exit 2; }

work=$(mktemp -d)
socket=brevant-open-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8 TERM=xterm-256color

screen() { tmux -L "$socket" capture-pane -p -t open; }
# The identifier pane's first row (the third screen row) shows a name, not "<empty>" or a dialog.
listShown() { screen | sed -n 3p | grep -q '^║ [A-Za-z_$]'; }
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One run: prints "seconds-to-list peak-KiB".
openOnce() {
    local program=$1 start now
    rm -f "$work/rss"
    tmux -L "$socket" -f /dev/null new-session -d -s open -x 80 -y 25 'sleep 600'
    tmux -L "$socket" set-option -g status off
    start=$(date +%s.%N)
    tmux -L "$socket" respawn-pane -k -t open \
        "/usr/bin/time -f %M -o $work/rss $(printf %q "$program") -x $(printf %q "$database")"
    for _ in $(seq 6000); do
        listShown && break
        sleep 0.01
    done
    now=$(date +%s.%N)
    listShown || { echo "the list did not show within a minute" >&2; screen >&2; exit 1; }
    tmux -L "$socket" send-keys -t open M-x
    for _ in $(seq 600); do
        [ -s "$work/rss" ] && break
        sleep 0.1
    done
    tmux -L "$socket" kill-server 2>/dev/null || true
    echo "$(awk -v a="$start" -v b="$now" 'BEGIN { printf "%.3f", b - a }') $(cat "$work/rss")"
}

cat "$database" > /dev/null # from the page cache, as a second opening would be
printf '%-40s %14s %14s   %s\n' program median-seconds median-peak-MiB "runs (seconds/MiB)"
for program in "$@"; do
    program=$(realpath "$program")
    : > "$work/results"
    for _ in $(seq "$runs"); do openOnce "$program" >> "$work/results"; done
    seconds=$(cut -d' ' -f1 "$work/results" | median)
    peak=$(cut -d' ' -f2 "$work/results" | median)
    all=$(awk '{ printf "%s%s/%d", (NR > 1 ? " " : ""), $1, $2 / 1024 }' "$work/results")
    printf '%-40s %14s %14d   %s\n' "$program" "$seconds" "$(awk -v k="$peak" 'BEGIN { printf "%d", k / 1024 }')" "$all"
done
