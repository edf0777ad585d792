#!/usr/bin/env bash
# Esc during a scan in a real terminal: a few hundred generated files, the scan held still while Esc is
# typed (so that it surely comes during the scan), then the files done so far in the window, one message
# with the counts, and a save of what was scanned that holds exactly those files.
set -euo pipefail
brevant=$(realpath "${1:?usage: scan_cancel.sh PATH-TO-BREVANT}")

session=cancel
# shellcheck source=lib/terminal.sh
source "$(dirname "$0")/lib/terminal.sh"

files=300
mkdir "$work/gen"
awk -v dir="$work/gen" -v files="$files" 'BEGIN {
    for (f = 0; f < files; f++) {
        name = sprintf("%s/gen%03d.c", dir, f)
        for (l = 0; l < 2000; l++)
            printf "int f%d_v%d = alpha_%d + beta(%d); /* note %d */\n", f, l % 97, l % 31, l, l > name
        close(name)
    }
}'
(cd "$work" && ls gen/*.c) > "$work/list.txt"

# The program runs in the background of the pane's shell (still on its terminal), so its id is known. It
# is held still and let go in steps of a few milliseconds until the dialog is seen: Esc then comes near the
# start of the scan, however fast the build is.
start "$(printf '%q' "$brevant") --files-from list.txt & echo \$! > $(printf '%q' "$work/pid"); wait \$!"
for _ in $(seq 500); do
    [[ -s $work/pid ]] && break
    sleep 0.01
done
pid=$(cat "$work/pid")
kill -STOP "$pid"
for _ in $(seq 500); do
    sleep 0.02
    screen | grep -qF "Number of Lines" && break
    kill -CONT "$pid"
    sleep 0.005
    kill -STOP "$pid"
done
screen | grep -qF "Number of Lines" || fail "the scan dialog did not come up"
keys Escape
kill -CONT "$pid"

waitFor "Scan cancelled"
message=$(screen | grep -oE "[0-9]+ of $files files" | head -1)
[[ -n $message ]] || fail "no count of the files scanned"
scanned=${message%% of*}
((scanned > 0 && scanned < files)) || fail "$scanned of $files files scanned: the scan was not stopped during it"
screen | grep -qF "Number of Lines" && fail "the scan dialog is still up"
screen | grep -qF "alpha_0" || fail "the window does not list what was scanned"

# The message goes; the window keeps the files done, and a save holds exactly those.
keys Enter
waitFor "Scan cancelled" gone
keys F2
waitFor "Save As"
keys -l "$work/part.brv"
keys Enter
waitFor "Save As" gone
keys M-x
waitExit 0
"$brevant" -x "$work/part.brv" --refs alpha_0 > "$work/refs.txt"
held=$(grep '^File ' "$work/refs.txt" | sort -u | wc -l)
[[ $held == "$scanned" ]] || fail "the saved database holds $held files, the message said $scanned"
[[ $(grep '^File ' "$work/refs.txt" | sort -u | tail -1) == "File gen/gen$(printf %03d $((scanned - 1))).c:" ]] ||
    fail "the files kept are not the first $scanned of the list"
echo "scan cancel journey passed ($scanned of $files files scanned)"
