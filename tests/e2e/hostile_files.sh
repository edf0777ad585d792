#!/usr/bin/env bash
# Hostile files in a real terminal: a source name that now leads to a FIFO or a device, Exit Out Ref onto
# standard output that cannot be written, and Save As onto a file that is not the window's database.
set -euo pipefail
brevant=$(realpath "${1:?usage: hostile_files.sh PATH-TO-BREVANT}")
examples=$(realpath "$(dirname "$0")/../../examples")

session=hostile
# shellcheck source=lib/terminal.sh
source "$(dirname "$0")/lib/terminal.sh"

cp "$examples"/main.c "$work/"
cp "$examples"/main.c "$work/gone.c"
"$brevant" --save "$work/app.brv" "$work/main.c" "$work/gone.c"

# Before, the viewer blocked in open on a FIFO and read /dev/zero forever: the window never came back.
for replacement in fifo zero; do
    rm -f "$work/gone.c"
    # Dated before the database, so that no "newer" warning stands in the way of the check.
    if [[ $replacement == fifo ]]; then mkfifo "$work/gone.c" && touch -d 2000-01-01 "$work/gone.c"
    else ln -s /dev/zero "$work/gone.c"; fi
    start "$(printf '%q' "$brevant") -x app.brv"
    waitFor "NAME_LENGTH"
    # The second reference of main lies in the replaced file: the viewer shows it empty.
    keys -l main
    keys Tab
    keys Down
    waitFor "gone.c : "
    # The screen still answers.
    keys M-f
    waitFor "Exit Out Ref"
    # One Escape closes the menu, the next leaves the menu bar.
    keys Escape
    keys Escape
    keys M-x
    waitExit 0
    stop
done

# Before, Exit Out Ref onto a full disk or a closed standard output ended with 2 and no word why.
for output in ">/dev/full" ">&-"; do
    start "$(printf '%q' "$brevant") -x app.brv $output 2> $work/err"
    waitFor "NAME_LENGTH"
    keys M-f
    waitFor "Exit Out Ref"
    keys t
    waitExit 2
    grep -qx "brevant: Unable to write to standard output: .*" "$work/err" ||
        fail "no message for Exit Out Ref $output: $(cat "$work/err")"
    stop
done

# Before, Save As onto an existing file replaced it without a question. No keeps it and asks for another
# name (Escape ends there); Yes replaces it.
start "$(printf '%q' "$brevant") main.c"
waitFor "NAME_LENGTH"
cp "$work/main.c" "$work/kept.c"
for answer in n y; do
    keys M-f
    waitFor "Save as"
    keys a
    waitFor "Save As"
    keys -l "$work/kept.c"
    keys Enter
    waitFor "Overwrite"
    keys $answer
    if [[ $answer == n ]]; then
        waitFor "Save As"
        keys Escape
        waitFor "Save As" gone
        cmp -s "$work/main.c" "$work/kept.c" || fail "No changed the file"
    fi
done
waitFor "Overwrite" gone
keys M-x
waitExit 0
head -c 35 "$work/kept.c" | grep -q "^C XReference Data File" || fail "Yes did not save the database"
echo "hostile files passed"
