#!/usr/bin/env bash
# Benchmarks Brevant against cscope and GNU GLOBAL on the Linux kernel tree of Debian's linux-source:
# build time, peak memory and database size, then the time of one reference query, with ratios ours
# over theirs; and how --defs agrees with ctags.
# Usage: bench/run.sh BUILD-DIR   (corpora go to $BREVANT_CORPUS, default /var/tmp/brevant-corpus)
set -euo pipefail

build=$(realpath "${1:?usage: bench/run.sh BUILD-DIR}")
here=$(dirname "$(realpath "$0")")
brevant=$build/brevant
corpus=${BREVANT_CORPUS:-/var/tmp/brevant-corpus}
work=$corpus/work
mkdir -p "$corpus" "$work"

# --- Corpora -------------------------------------------------------------------------------------
tarball=$(ls /usr/src/linux-source-*.tar.xz | sort -V | tail -1)
tree=$corpus/$(basename "$tarball" .tar.xz)
if [ ! -d "$tree" ]; then
    echo "Unpacking $tarball"
    tar -xJf "$tarball" -C "$corpus"
fi
cd "$tree"
list=$corpus/kernel-files.txt
[ -s "$list" ] || find . -type f \( -name '*.c' -o -name '*.h' \) | LC_ALL=C sort > "$list"

# One source of 300,000+ lines, and slices of about 2 and 4 million lines, for the linearity checks.
big=$corpus/big.c
if [ ! -s "$big" ]; then
    # head ends the pipe early on purpose.
    grep '\.c$' "$list" | while read -r f; do cat "$f"; done | head -n 320000 > "$big" || true
fi
slice() { # LINES OUT
    [ -s "$2" ] && return
    local total=0
    while read -r f; do
        echo "$f"
        total=$((total + $(wc -l < "$f")))
        [ "$total" -ge "$1" ] && break
    done < "$list" > "$2"
}
slice 2000000 "$corpus/slice2m.txt"
slice 4000000 "$corpus/slice4m.txt"

echo "Corpus: $(wc -l < "$list") files, $(xargs cat < "$list" | wc -l) lines"

# --- Timing helpers ------------------------------------------------------------------------------
# Runs a command once under /usr/bin/time; prints "seconds peak-KiB". The tree is read once beforehand,
# so every tool finds it in the page cache.
xargs cat < "$list" > /dev/null
measure() {
    /usr/bin/time -f '%e %M' -o "$work/time.txt" "$@" > /dev/null 2>&1 || true
    cat "$work/time.txt"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
size() { du -cb "$@" | tail -1 | cut -f1; }

# --- Build ---------------------------------------------------------------------------------------
echo
echo "== Build and save the whole tree =="
# cscope and gtags would only bring an existing index up to date.
rm -rf "$work"/cscope*.out* "$work/gtags"
read -r t_ours m_ours < <(measure "$brevant" --save "$work/kernel.brv" --files-from "$list")
read -r t_cs m_cs < <(cd "$tree" && measure cscope -b -k -i "$list" -f "$work/cscope.out")
read -r t_csq m_csq < <(cd "$tree" && measure cscope -b -q -k -i "$list" -f "$work/cscopeq.out")
mkdir -p "$work/gtags"
read -r t_gt m_gt < <(cd "$tree" && measure gtags -f "$list" "$work/gtags")

s_ours=$(size "$work/kernel.brv")
s_cs=$(size "$work/cscope.out")
s_csq=$(size "$work"/cscopeq.out*)
s_gt=$(size "$work"/gtags/G*)
printf '%-22s %9s %12s %14s\n' tool seconds peak-MiB database-MiB
printf '%-22s %9s %12d %14d\n' "brevant --save" "$t_ours" $((m_ours / 1024)) $((s_ours / 1048576))
printf '%-22s %9s %12d %14d\n' "cscope -b -k" "$t_cs" $((m_cs / 1024)) $((s_cs / 1048576))
printf '%-22s %9s %12d %14d\n' "cscope -b -q -k" "$t_csq" $((m_csq / 1024)) $((s_csq / 1048576))
printf '%-22s %9s %12d %14d\n' "gtags" "$t_gt" $((m_gt / 1024)) $((s_gt / 1048576))
echo "ratios, ours over theirs: time vs cscope -b -k $(ratio "$t_ours" "$t_cs"), vs cscope -q $(ratio "$t_ours" "$t_csq"), vs gtags $(ratio "$t_ours" "$t_gt");"
echo "  size vs cscope.out $(ratio "$s_ours" "$s_cs"), vs cscope -q index $(ratio "$s_ours" "$s_csq"), vs GLOBAL $(ratio "$s_ours" "$s_gt")"

# --- Queries -------------------------------------------------------------------------------------
echo
echo "== One reference query on the saved tree =="
export GTAGSROOT=$tree GTAGSDBPATH=$work/gtags
for name in list_head kobject_put tsi721_bdma_maint_free; do
    hyperfine -N --warmup 3 --min-runs 10 --export-csv "$work/q.csv" \
        "$brevant -x $work/kernel.brv --refs $name" \
        "cscope -d -L -0 $name -f $work/cscopeq.out" \
        "global -rx $name" > /dev/null
    read -r q_ours q_cs q_gt < <(awk -F, 'NR > 1 { printf "%s ", $2 } END { print "" }' "$work/q.csv")
    hits=$("$brevant" -x "$work/kernel.brv" --refs "$name" | grep -vc '^File ' || true)
    printf '%-24s %6d refs: ours %.4f s, cscope -q %.4f s (ratio %s), global %.4f s (ratio %s)\n' "$name" "$hits" \
        "$q_ours" "$q_cs" "$(ratio "$q_ours" "$q_cs")" "$q_gt" "$(ratio "$q_ours" "$q_gt")"
done

# --- Opening ------------------------------------------------------------------------------------
echo
echo "== Opening the saved tree in the browser (list on screen, peak memory) =="
(cd "$tree" && bash "$here/open-database.sh" "$work/kernel.brv" 3 "$brevant")
echo "against the save above: $t_ours s"

# --- Linearity -----------------------------------------------------------------------------------
echo
echo "== Linearity =="
read -r t2 _ < <(measure "$brevant" --save "$work/slice2m.brv" --files-from "$corpus/slice2m.txt")
read -r t4 _ < <(measure "$brevant" --save "$work/slice4m.brv" --files-from "$corpus/slice4m.txt")
echo "2M-line slice $t2 s, 4M-line slice $t4 s: doubling ratio $(ratio "$t4" "$t2")"
head -n 160000 "$big" > "$work/half.c"
read -r tb _ < <(measure "$brevant" --save "$work/big.brv" "$big")
read -r th _ < <(measure "$brevant" --save "$work/half.brv" "$work/half.c")
echo "one file of $(wc -l < "$big") lines $tb s, half of it $th s: doubling ratio $(ratio "$tb" "$th")"

# --- Definitions ---------------------------------------------------------------------------------
# 300 names drawn from ctags's definitions in kernel/, include/ and lib/: --defs against ctags.
definitionSlice=$corpus/slice-kernel-include-lib.txt
[ -s "$definitionSlice" ] || grep -E '^\./(kernel|include|lib)/' "$list" > "$definitionSlice"
echo
echo "== Definitions against universal-ctags (kernel/, include/, lib/) =="
python3 "$here/definitions_accuracy.py" "$brevant" --corpus "$corpus"

# --- Hot loops -----------------------------------------------------------------------------------
if [ -x "$build/brevant_bench" ]; then
    echo
    echo "== Hot loops =="
    # The name filter's keystrokes need the kernel database: bench/names.sh runs them below.
    "$build/brevant_bench" --benchmark_min_time=0.2 --benchmark_filter='-BM_FoldNames|BM_Keystroke'

    # --- Names by any part -----------------------------------------------------------------------
    echo
    bash "$here/names.sh" "$build" "$work/kernel.brv"
fi
