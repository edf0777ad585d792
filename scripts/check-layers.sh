#!/usr/bin/env bash
# Fails when a file under src/ includes a header of a folder above its own layer.
# Usage: check-layers.sh SRC-DIR
set -euo pipefail
src=${1:?usage: check-layers.sh SRC-DIR}

# The folders each folder may include from (its own included); src/main.cpp stands at the top.
declare -A allowed=(
    [os]="os"
    [scan]="scan os"
    [xref]="xref scan os"
    [tv]="tv os"
    [cli]="cli xref scan os"
    [viewer]="viewer tv xref scan os"
    [browser]="browser viewer tv xref scan os"
    [app]="app browser viewer tv xref scan os"
    [.]="app cli"
)

status=0
while IFS= read -r file; do
    folder=$(dirname "${file#"$src"/}")
    if [ -z "${allowed[$folder]+set}" ]; then
        echo "$file: folder '$folder' has no place among the layers" >&2
        status=1
        continue
    fi
    while IFS=: read -r line target; do
        included=${target%%/*}
        if [[ " ${allowed[$folder]} " != *" $included "* ]]; then
            echo "$file:$line: '$folder' may not include \"$target\"" >&2
            status=1
        fi
    done < <(grep -n '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*/' "$file" |
             sed 's/^\([0-9]*\):[^"]*"\([^"]*\)".*/\1:\2/')
done < <(find "$src" -name '*.cpp' -o -name '*.h' | sort)
exit $status
