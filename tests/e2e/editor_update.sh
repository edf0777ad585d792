#!/usr/bin/env bash
# Alt-E hands the terminal to the editor at the focused reference; back in the browser the edited source
# is warned of as newer, and Update (F9) rescans it.
set -euo pipefail
brevant=$(realpath "${1:?usage: editor_update.sh PATH-TO-BREVANT}")
examples=$(realpath "$(dirname "$0")/../../examples")

session=editor
# shellcheck source=lib/terminal.sh
source "$(dirname "$0")/lib/terminal.sh"

cp "$examples"/*.c "$examples"/*.h "$work/"
# Written well before the scan: a stamp of the second of the scan would be rescanned anyway.
touch -d '2 hours ago' "$work"/*.c "$work"/*.h
# The editor records its arguments and the terminal it was given, and adds a line to the file.
cat > "$work/editor.sh" <<'SCRIPT'
#!/bin/sh
printf '%s\n' "$@" > "$(dirname "$0")/editor.args"
[ -t 0 ] && [ -t 1 ] && echo terminal >> "$(dirname "$0")/editor.args"
echo 'int added_by_editor;' >> "$2"
SCRIPT
chmod +x "$work/editor.sh"
start "VISUAL= EDITOR='$work/editor.sh' $(printf '%q' "$brevant") main.c inventory.c report.c"
waitFor "NAME_LENGTH"

# LINE_LENGTH's second reference, then Alt-E.
keys L
keys Tab
keys Down
waitFor "main.c : 43"
keys M-e
waitFor 'The disk file "main.c" is newer.'
[[ $(cat "$work/editor.args") == $'+43\nmain.c\nterminal' ]] || fail "editor arguments: $(cat "$work/editor.args")"
# The window is whole again behind the box.
screen | grep -qF "LINE_LENGTH" || fail "the window was not painted again"
keys Enter
waitFor "is newer" gone

keys F9
waitFor "1 rescanned, 0 added"
keys Enter
waitFor "1 rescanned" gone
# Home ends the typed search that began with L; the name the editor added is there.
keys BTab
keys Home
keys a d d
waitFor "added_by_editor"

keys M-x
waitExit 0
echo "editor and update journey passed"
