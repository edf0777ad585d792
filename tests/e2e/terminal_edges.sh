#!/usr/bin/env bash
# The browser at the edges of what a terminal offers: a terminal type that cannot move the cursor, characters
# the terminal shows two columns wide, a terminal resized down to one cell and back, and VGA mode on a
# terminal taller than 25 rows.
set -euo pipefail
brevant=$(printf '%q' "$(realpath "${1:?usage: terminal_edges.sh PATH-TO-BREVANT}")")

session=edges
# shellcheck source=lib/terminal.sh
source "$(dirname "$0")/lib/terminal.sh"

# U+2329 and U+232A (wide angle brackets) and two CJK characters, all two columns wide on the terminal.
printf 'int alpha; /* \xe2\x8c\xa9a\xe2\x8c\xaa \xe4\xb8\xad\xe6\x96\x87 */\nint beta;\n' > "$work/wide.c"

# TERM=dumb once started the browser and drew every row on the last line; it is refused like an unknown type.
start "TERM=dumb $brevant wide.c 2> $work/err"
waitExit 2
grep -qF "brevant: cannot use the terminal: its type (TERM) cannot move the cursor" "$work/err" ||
    fail "no refusal for TERM=dumb: $(cat "$work/err")"
stop

# A wide character shows as one replacement cell, so what follows it stays in its column up to the frame
# (the angle brackets were once sent as they are and shifted the rest of the row).
start "$brevant wide.c"
waitFor "int alpha;"
line=$(screen | grep -F "int alpha;")
before_comment_end=${line%%\*/*}
[[ $(printf '%s' "$before_comment_end" | wc -L) == 22 ]] || fail "text after wide characters left its column"
[[ $line == *"▲║" ]] || fail "the right frame left its column"

# A zoomed window fills the desktop again after the terminal shrank to 70x20 and to one cell; the banner and
# the memory figure come back (both were once gone for good, and the window stayed at 80x18).
resize 70 20
resize 1 1
resize 80 25
waitFor "Brevant Cross Reference"
[[ $(screen | sed -n 24p) == "╚"* ]] || fail "the zoomed window does not fill the desktop again"
screen | sed -n 25p | grep -qE "Alt-F3 Close +[0-9]+$" || fail "the memory figure did not come back"
keys M-x
waitExit 0
stop

# VGA mode on a 40-row terminal goes back to 25 rows; the rows below are cleared (a frozen second status line
# with an old memory figure once stayed at the bottom).
start "$brevant wide.c" 80 40
waitFor "int beta;"
screen | sed -n 40p | grep -qF "Alt-X Exit" || fail "a 40-row terminal does not start with 40 rows"
keys M-Space
waitFor "VGA mode"
keys v
waitFor "VGA mode" gone
screen | sed -n 25p | grep -qF "Alt-X Exit" || fail "VGA mode did not go back to 25 rows"
[[ -z $(screen | sed -n '26,40p' | tr -d ' \n') ]] || fail "rows below the 25th kept old cells"
keys M-x
waitExit 0
echo "terminal edges passed"
