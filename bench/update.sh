#!/usr/bin/env bash
# Times brevant --update on the Linux kernel tree beside gtags -i and a full --save: one .c file touched,
# 1,000 files touched, nothing changed, and one .c file edited (a line put in at its top and taken away
# again, so that its references move and the database is written whole); each figure the median of RUNS
# runs (default 3), taken in turn with the tool it is compared with. Checks that every update wrote the
# bytes --save writes.
# Usage: bench/update.sh BUILD-DIR   (the corpus of bench/run.sh in $BREVANT_CORPUS; the sources are
# touched in a private copy under $UPDATE_BENCH, default /var/tmp/update-bench)
set -euo pipefail

build=$(realpath "${1:?usage: bench/update.sh BUILD-DIR}")
brevant=$build/brevant
corpus=${BREVANT_CORPUS:-/var/tmp/brevant-corpus}
bench=${UPDATE_BENCH:-/var/tmp/update-bench}
runs=${RUNS:-3}
list=$corpus/kernel-files.txt
tree=$bench/linux
[ -f "$corpus/READY" ] || { echo "no corpus in $corpus: run bench/run.sh first" >&2; exit 1; }

# The touches must not reach the tree that others use: a copy of the listed sources, stamps kept.
if [ ! -d "$tree" ]; then
    mkdir -p "$tree"
    (cd "$corpus"/linux-source-* && tar -cf - -T "$list") | tar -C "$tree" -xf -
fi
cd "$tree"
database=$bench/kernel.brv
# "wall cpu" seconds of one run (cpu: user and system time of all its threads).
seconds() {
    /usr/bin/time -f '%e %U %S' -o "$bench/time.txt" "$@" > /dev/null 2>&1 || true
    awk '{ printf "%s %.2f\n", $1, $2 + $3 }' "$bench/time.txt"
}
# The median of column $1 (1 wall, 2 cpu).
median() { awk -v c="$1" '{ print $c }' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
same() {
    "$brevant" --save "$bench/saved.brv" --files-from "$list"
    cmp -s "$database" "$bench/saved.brv" || { echo "FAIL: --update and --save differ" >&2; exit 1; }
}
# Stamps an hour old: no stamp in the second a database is written, which would count as changed.
age() { touch -d '1 hour ago' "$@"; }

one=./kernel/sched/core.c
thousand=$(grep '\.c$' "$list" | awk 'NR % 25 == 0 && ++n <= 1000')
age $one $thousand
"$brevant" --save "$database" --files-from "$list"
mkdir -p "$bench/gtags"
[ -s "$bench/gtags/GTAGS" ] || gtags -f "$list" "$bench/gtags"
gtags -i -f "$list" "$bench/gtags"

: > "$bench/one.txt"
: > "$bench/gtags.txt"
for _ in $(seq "$runs"); do
    touch $one
    seconds gtags -i -f "$list" "$bench/gtags" >> "$bench/gtags.txt"
    touch $one
    seconds "$brevant" --update "$database" --files-from "$list" >> "$bench/one.txt"
done
same

# Each tool runs once after each edit, so both find the lines moved since their own last run.
cp $one "$bench/one.c"
: > "$bench/edited.txt"
: > "$bench/gtags-edited.txt"
for i in $(seq "$runs"); do
    if [ $((i % 2)) -eq 1 ]; then { echo "/* edited */"; cat "$bench/one.c"; } > $one; else cp "$bench/one.c" $one; fi
    seconds gtags -i -f "$list" "$bench/gtags" >> "$bench/gtags-edited.txt"
    seconds "$brevant" --update "$database" --files-from "$list" >> "$bench/edited.txt"
done
same
cp "$bench/one.c" $one
gtags -i -f "$list" "$bench/gtags"

age $one
"$brevant" --update "$database" --files-from "$list" > /dev/null
: > "$bench/none.txt"
for _ in $(seq "$runs"); do
    seconds "$brevant" --update "$database" --files-from "$list" >> "$bench/none.txt"
done
same

: > "$bench/many.txt"
: > "$bench/save.txt"
for _ in $(seq "$runs"); do
    # shellcheck disable=SC2086
    touch $thousand
    seconds "$brevant" --update "$database" --files-from "$list" >> "$bench/many.txt"
    seconds "$brevant" --save "$bench/saved.brv" --files-from "$list" >> "$bench/save.txt"
done
same

echo "Corpus: $(wc -l < "$list") files; database $(($(stat -c %s "$database") / 1048576)) MiB; median of $runs runs"
echo "load average before the report: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
printf '%-22s %-6s %16s %20s %7s %9s\n' case "" "brevant --update" "compared with" ratio target
row() { # CASE COLUMN OURS THEIRS THEIR-NAME TARGET
    local ours theirs
    ours=$(median "$2" < "$bench/$3.txt")
    if [ -n "$4" ]; then
        theirs=$(median "$2" < "$bench/$4.txt")
        printf '%-22s %-6s %15ss %13s %5ss %7s %9s\n' "$1" "$([ "$2" = 1 ] && echo wall || echo cpu)" \
            "$ours" "$5" "$theirs" "$(ratio "$ours" "$theirs")" "$6"
    else
        printf '%-22s %-6s %15ss %20s %7s %9s\n' "$1" "$([ "$2" = 1 ] && echo wall || echo cpu)" "$ours" "" "" "$6"
    fi
}
for column in 1 2; do
    row "one .c file touched" $column one gtags "gtags -i" "<= 0.33"
    row "1,000 files touched" $column many save "--save" "<= 0.50"
    row "nothing changed" $column none "" "" "< 1 s"
    row "one .c file edited" $column edited gtags-edited "gtags -i" ""
done
echo "Every update wrote the bytes of --save."
