#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang, seeds them from the test fixtures and runs each one for the
# given number of seconds, one after another. The corpus of each harness stays in BUILD/fuzz/corpus and
# grows from run to run; inputs that fail land in BUILD/fuzz/artifacts. Prints executions, coverage and
# findings per harness; exits 1 when a harness found a failing input.
# Usage: tests/fuzz/run.sh BUILD SECONDS [HARNESS...]   (all four when none is named)
set -euo pipefail
build=${1:?usage: run.sh BUILD SECONDS [HARNESS...]}
seconds=${2:?usage: run.sh BUILD SECONDS [HARNESS...]}
shift 2
root=$(cd "$(dirname "$0")/../.." && pwd)
all=(database_compact_fuzz database_wide_fuzz scanner_fuzz key_decoder_fuzz)
harnesses=("${@:-${all[@]}}")

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DBREVANT_TESTS=OFF -DBREVANT_FUZZ=ON > /dev/null
cmake --build "$build" -j "$(nproc)" --target brevant "${harnesses[@]}"

fuzz=$(cd "$build" && pwd)/fuzz
rm -rf "$fuzz/seeds"
for h in "${all[@]}"; do mkdir -p "$fuzz/seeds/$h" "$fuzz/corpus/$h" "$fuzz/artifacts/$h" "$fuzz/logs"; done
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fixtures=$(find "$root/tests/fixtures" -type f 2>/dev/null || true)

# Sources: the examples and every source among the fixtures.
cp "$root"/examples/*.c "$root"/examples/*.h "$fuzz/seeds/scanner_fuzz/"
for f in $fixtures; do
    case $f in *.c | *.h | *.cc | *.cpp | *.hpp) cp "$f" "$fuzz/seeds/scanner_fuzz/$(basename "$f")" ;; esac
done

# Databases, without the 54-byte prologue the harness puts back: the examples saved in the compact layout,
# and again in the wide one (a time stamp beyond 32 bits selects it); every database among the fixtures.
compact_header='C XReference Data File Version 1.0 '
wide_header='C XReference Data File Version 2.0 '
seedDatabase() {
    local header
    header=$(head -c 35 "$1")
    if [[ $header == "$compact_header" ]]; then
        tail -c +55 "$1" > "$fuzz/seeds/database_compact_fuzz/$2"
    elif [[ $header == "$wide_header" ]]; then
        tail -c +55 "$1" > "$fuzz/seeds/database_wide_fuzz/$2"
    fi
}
cp "$root"/examples/*.c "$root"/examples/*.h "$scratch/"
(cd "$scratch" && "$fuzz/../brevant" --save compact.brv ./*.c ./*.h)
touch -d @5000000000 "$scratch/main.c"
(cd "$scratch" && "$fuzz/../brevant" --save wide.brv ./*.c ./*.h)
seedDatabase "$scratch/compact.brv" examples
seedDatabase "$scratch/wide.brv" examples
[[ -s $fuzz/seeds/database_compact_fuzz/examples && -s $fuzz/seeds/database_wide_fuzz/examples ]] ||
    { echo "could not make the database seeds" >&2; exit 2; }
for f in $fixtures; do seedDatabase "$f" "$(basename "$f")"; done

# Terminal input: each entry of the dictionary alone, and all of them in a row.
while IFS= read -r entry; do
    [[ $entry == *'"'* ]] || continue
    name=${entry%%=*}
    value=${entry#*\"}
    printf '%b' "${value%\"}" > "$fuzz/seeds/key_decoder_fuzz/$name"
    printf '%b' "${value%\"}" >> "$fuzz/seeds/key_decoder_fuzz/all"
done < "$root/tests/fuzz/key_decoder.dict"

found=0
summary="$fuzz/summary.txt"
printf '%-22s %12s %10s %8s %8s %8s %s\n' harness executions exec/s cov ft corpus findings > "$summary"
for h in "${harnesses[@]}"; do
    options=(-max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048
             -malloc_limit_mb=512 -artifact_prefix="$fuzz/artifacts/$h/")
    [[ $h == key_decoder_fuzz ]] && options+=(-dict="$root/tests/fuzz/key_decoder.dict")
    echo "fuzzing $h for $seconds s"
    status=0
    "$build/$h" "${options[@]}" "$fuzz/corpus/$h" "$fuzz/seeds/$h" > "$fuzz/logs/$h.log" 2>&1 || status=$?
    last=$(grep -E '^#[0-9]+' "$fuzz/logs/$h.log" | tail -1)
    statusField() { sed -nE "s/.* $1: ([0-9]+).*/\1/p" <<< "$last"; }
    finalStat() { sed -nE "s/^stat::$1: *([0-9]+).*/\1/p" "$fuzz/logs/$h.log"; }
    findings=$(find "$fuzz/artifacts/$h" -type f | wc -l)
    [[ $status -ne 0 || $findings -ne 0 ]] && found=1
    printf '%-22s %12s %10s %8s %8s %8s %s\n' "$h" "$(finalStat number_of_executed_units)" \
        "$(finalStat average_exec_per_sec)" "$(statusField cov)" "$(statusField ft)" "$(ls "$fuzz/corpus/$h" | wc -l)" \
        "$findings$([[ $status -ne 0 ]] && echo " (exit $status, see $fuzz/logs/$h.log)")" >> "$summary"
done
cat "$summary"
exit $found
