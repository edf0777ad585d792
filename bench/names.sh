#!/usr/bin/env bash
# Names by any part on the kernel database: the time of each keystroke of the identifier filter (and of
# folding the names once, on the first "/"), then `brevant -x DB --names PATTERN` from start to exit.
# Usage: bench/names.sh BUILD-DIR [DATABASE]
# BUILD-DIR needs brevant and brevant_bench (make bench builds both). DATABASE defaults to the one
# bench/run.sh saves, $BREVANT_CORPUS/work/kernel.brv, and is saved from the corpus when missing.
set -euo pipefail

build=$(realpath "${1:?usage: bench/names.sh BUILD-DIR [DATABASE]}")
corpus=${BREVANT_CORPUS:-/var/tmp/brevant-corpus}
db=${2:-$corpus/work/kernel.brv}

if [ ! -s "$db" ]; then
    tree=$(find "$corpus" -maxdepth 1 -type d -name 'linux-source-*' | sort -V | tail -1)
    [ -n "$tree" ] && [ -s "$corpus/kernel-files.txt" ] || {
        echo "no kernel tree in $corpus: bench/run.sh unpacks it" >&2
        exit 1
    }
    mkdir -p "$(dirname "$db")"
    (cd "$tree" && "$build/brevant" --save "$db" --files-from "$corpus/kernel-files.txt")
fi

echo "== Identifier filter on $db: $("$build/brevant" -x "$db" --names '*' | wc -l) names, load $(cut -d' ' -f1-3 /proc/loadavg) =="
echo "(time: wall clock of one keystroke; cpu_ms: CPU time of all its threads)"
BREVANT_NAMES_DB=$db "$build/brevant_bench" --benchmark_filter='BM_FoldNames|BM_Keystroke'

echo
echo "== brevant -x DB --names PATTERN =="
csv=$(mktemp)
trap 'rm -f "$csv"' EXIT
for pattern in vpid 'task_*lock' '*_init' s; do
    hyperfine -N --warmup 1 --runs 5 --export-csv "$csv" "$build/brevant -x $db --names $pattern" > /dev/null
    matches=$("$build/brevant" -x "$db" --names "$pattern" | wc -l || true)
    awk -F, -v p="$pattern" -v n="$matches" 'NR == 2 { printf "%-12s %8d names: %.3f s (min %.3f s)\n", p, n, $2, $7 }' "$csv"
done
