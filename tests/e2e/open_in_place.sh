#!/usr/bin/env bash
# A wide database opened in a real terminal: its list shows at once, and a damaged record met later by a
# typed search is told in an error box, after which the program goes on.
set -euo pipefail
brevant=$(realpath "${1:?usage: open_in_place.sh PATH-TO-BREVANT}")

session=inplace
# shellcheck source=lib/terminal.sh
source "$(dirname "$0")/lib/terminal.sh"

# 70,000 identifiers: more than the compact layout holds.
seq -f 'int v%05g;' 0 69999 > "$work/wide.c"
(cd "$work" && "$brevant" --save wide.brv wide.c)
[[ $(head -c 35 "$work/wide.brv") == "C XReference Data File Version 2.0 " ]] || fail "not the wide layout"
# The signature of v60000's token record, one byte before its name, becomes an x.
at=$(grep -boa 'v60000' "$work/wide.brv" | head -1 | cut -d: -f1)
printf x | dd of="$work/wide.brv" bs=1 seek=$((at - 1)) conv=notrunc status=none

start "$(printf '%q' "$brevant") -x wide.brv"
waitFor "v00000"
keys v 6 0 0 0
waitFor "Fail Token Signature!"
keys Enter
waitFor "Fail Token Signature!" gone
# The list now ends before the damaged record; the names before it are all there.
keys Down
keys v 5 9 9 9 9
waitFor "v59999"
keys Down
screen | sed -n 3,10p | grep -q "^║ v6000" && fail "the list goes on past the damaged record"

keys M-x
waitExit 0
echo "open in place journey passed"
