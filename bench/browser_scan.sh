#!/usr/bin/env bash
# The browser's scan against `brevant --save` on the same list of sources, and the time from Esc during a
# kernel scan (early, halfway, near the end) to the window with the partial list on screen. The browser runs in an 80x25 tmux pane; its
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
# The window's list is on screen: the identifier pane's first row (screen row 3) holds a name, not
# "<empty>", and no scan dialog stands over the desktop.
listShown() {
    local shot first
    shot=$(screen)
    first=$(sed -n 3p <<< "$shot" | cut -c4-20)
    [[ $shot != *"Number of Lines"* && $first =~ [^[:space:]] && $first != *"<empty>"* ]]
}
# Starts the browser in a fresh 80x25 pane, in the tree, on a list; its process id goes to $work/pid.
browse() {
    tmux -L "$socket" kill-server 2>/dev/null || true
    rm -f "$work/pid"
    tmux -L "$socket" -f /dev/null new-session -d -s bench -x 80 -y 25 \
        "cd $(printf '%q' "$tree"); $(printf '%q' "$brevant") --files-from $(printf '%q' "$1") & echo \$! > $work/pid; wait; sleep 600"
    tmux -L "$socket" set-option -g status off
}
# Processor seconds (user and system) the browser has used so far.
browserCpu() { awk -v t="$(getconf CLK_TCK)" '{ printf "%.2f\n", ($14 + $15) / t }' "/proc/$(cat "$work/pid")/stat"; }
quit() {
    tmux -L "$socket" send-keys -t bench M-x
    sleep 1
    tmux -L "$socket" kill-server 2>/dev/null || true
}

# Every tool finds the tree in the page cache.
(cd "$tree" && xargs cat < "$kernel" > /dev/null)

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# Wall seconds are the figures the targets speak of; processor seconds show the work apart from what
# other programs on the machine take. Each figure is the best of the runs.
printf '%-28s %6s %8s %8s %6s %9s %9s\n' list files "save s" "browse s" ratio "save cpu" "browse cpu"
for list in "$slice" "$kernel"; do
    save=$(for _ in $(seq "$runs"); do
        (cd "$tree" && /usr/bin/time -f '%e %U %S' -o "$work/t" "$brevant" --save "$work/db.brv" --files-from "$list" 2> /dev/null)
        cat "$work/t"
    done | awk '{ printf "%s %.2f\n", $1, $2 + $3 }' | sort -n)
    shown=$(for _ in $(seq "$runs"); do
        start=$(now)
        browse "$list"
        until listShown; do sleep 0.02; done
        echo "$(elapsed "$start" "$(now)") $(browserCpu)"
        quit
    done | sort -n)
    saveWall=$(head -1 <<< "$save" | cut -d' ' -f1)
    saveCpu=$(cut -d' ' -f2 <<< "$save" | sort -n | head -1)
    shownWall=$(head -1 <<< "$shown" | cut -d' ' -f1)
    shownCpu=$(cut -d' ' -f2 <<< "$shown" | sort -n | head -1)
    printf '%-28s %6d %8s %8s %6s %9s %9s\n' "$(basename "$list")" "$(wc -l < "$list")" "$saveWall" "$shownWall" \
        "$(ratio "$shownWall" "$saveWall")" "$saveCpu" "$shownCpu"
done

echo
echo "Esc during a scan of the whole kernel, at parts of the time the whole scan took above ($shownWall s):"
for part in 0.25 0.5 0.9; do
    browse "$kernel"
    until screen | grep -qF "Number of Lines"; do sleep 0.02; done
    sleep "$(awk -v p="$part" -v t="$shownWall" 'BEGIN { print p * t }')"
    start=$(now)
    cpuBefore=$(browserCpu)
    tmux -L "$socket" send-keys -t bench Escape
    for _ in $(seq 3000); do
        screen | grep -qF "Scan cancelled" && listShown && break
        sleep 0.01
    done
    latency=$(elapsed "$start" "$(now)")
    cpu=$(awk -v a="$cpuBefore" -v b="$(browserCpu)" 'BEGIN { printf "%.2f", b - a }')
    scanned=$(screen | grep -oE '[0-9]+ of' | head -1 || true)
    if [[ -n $scanned ]]; then
        echo "  at $part: window with the partial list and the message on screen after $latency s," \
            "$cpu processor s ($scanned $(wc -l < "$kernel") files scanned)"
    else
        echo "  at $part: the scan had ended before Esc"
    fi
    tmux -L "$socket" send-keys -t bench Enter
    quit
done
