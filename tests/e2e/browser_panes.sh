#!/usr/bin/env bash
# The panes of a database window in a real terminal: typed search, remembering and deleting a position,
# the help text, a right click on a word in the viewer that finds and remembers it, and F7 to its
# definition.
set -euo pipefail
brevant=$(realpath "${1:?usage: browser_panes.sh PATH-TO-BREVANT}")
examples=$(realpath "$(dirname "$0")/../../examples")

session=panes
# shellcheck source=lib/terminal.sh
source "$(dirname "$0")/lib/terminal.sh"

cp "$examples"/*.c "$examples"/*.h "$work/"
start "$(printf '%q' "$brevant") main.c inventory.c report.c"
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
click 2 $((${#prefix} + 3)) "$row"
waitFor "inventory_init : main.c : 45"

# F7 goes to its definition: the reference pane focuses it and the viewer shows inventory.c.
keys F7
waitFor "void inventory_init(inventory_t *inv)"

keys M-x
waitExit 0
echo "browser panes journey passed"
