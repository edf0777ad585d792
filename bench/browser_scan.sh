#!/usr/bin/env bash
# The browser's scan against `brevant --save` on the same list of sources, and the time from Esc during a
# kernel scan to the window with the partial list on screen. The browser runs in an 80x25 tmux pane; its
# time is from its start to the first screen that shows the window's list with the scan dialog gone.
# Usage: bench/browser_scan.sh BUILD-DIR [RUNS]   (corpus in $BREVANT_CORPUS, default /var/tmp/brevant-corpus)
set -euo pipefail

brevant=$(realpath "${1:?usage: bench/browser_scan.sh BUILD-DIR [RUNS]}")/brevant
runs=${2:-2}
corpus=${BREVANT_CORPUS:-/var/tmp/brevant-corpus}
[[ -e $corpus/READY ]] || { echo "no corpus at $corpus (bench/run.sh unpacks it)" >&2; exit 2; }
tree=$(ls -d "$corpus"/linux-source-* | sort -V | tail -1)
kernel=$corpus/kernel-files.txt
slice=$corpus/slice-kernel-include-lib.txt
[[ -s $slice ]] || grep -E '^\./(kernel|include|lib)/' "$kernel" > "$slice"

work=$(mktemp -d)
socket=brevant-bench-$$
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
export LC_ALL=C.UTF-8 TERM=xterm-256color

now() { date +%s.%N; }
elapsed() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f\n", b - a }'; }
screen() { tmux -L "$socket" capture-pane -p -t bench; }
# The window's list is on screen: the identifier pane's first row (screen row 3) holds a name and no scan
# dialog stands over the desktop.
listShown() {
    local shot
    shot=$(screen)
    [[ $shot != *"Number of Lines"* ]] && [[ $(sed -n 3p <<< "$shot" | cut -c4-20) =~ [^[:space:]] ]]
}
# Starts the browser in a fresh 80x25 pane, in the tree, on a list.
browse() {
    tmux -L "$socket" kill-server 2>/dev/null || true
    tmux -L "$socket" -f /dev/null new-session -d -s bench -x 80 -y 25 \
        "cd $(printf '%q' "$tree") && $(printf '%q' "$brevant") --files-from $(printf '%q' "$1"); sleep 600"
    tmux -L "$socket" set-option -g status off
}
quit() {
    tmux -L "$socket" send-keys -t bench M-x
    sleep 1
    tmux -L "$socket" kill-server 2>/dev/null || true
}

# Every tool finds the tree in the page cache.
(cd "$tree" && xargs cat < "$kernel" > /dev/null)

best() { sort -n | head -1; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

printf '%-28s %7s %12s %12s %7s\n' list files "--save s" "browser s" ratio
for list in "$slice" "$kernel"; do
    save=$(for _ in $(seq "$runs"); do
        (cd "$tree" && /usr/bin/time -f %e -o "$work/t" "$brevant" --save "$work/db.brv" --files-from "$list" 2> /dev/null)
        cat "$work/t"
    done | best)
    shown=$(for _ in $(seq "$runs"); do
        start=$(now)
        browse "$list"
        until listShown; do sleep 0.02; done
        elapsed "$start" "$(now)"
        quit
    done | best)
    printf '%-28s %7d %12s %12s %7s\n' "$(basename "$list")" "$(wc -l < "$list")" "$save" "$shown" "$(ratio "$shown" "$save")"
done

echo
echo "Esc during a scan of the whole kernel, 2 s into it:"
browse "$kernel"
until screen | grep -qF "Number of Lines"; do sleep 0.02; done
sleep 2
start=$(now)
tmux -L "$socket" send-keys -t bench Escape
until screen | grep -qF "Scan cancelled" && listShown; do sleep 0.01; done
latency=$(elapsed "$start" "$(now)")
scanned=$(screen | grep -oE '[0-9]+ of' | head -1)
echo "window with the partial list and the message on screen after $latency s ($scanned $(wc -l < "$kernel") files scanned)"
tmux -L "$socket" send-keys -t bench Enter
quit
