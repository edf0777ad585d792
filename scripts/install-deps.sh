#!/usr/bin/env bash
# Installs with apt-get only the Debian packages that are missing.
# Usage: install-deps.sh [bench | fuzz]   ("bench" adds the tools the benchmark compares with, "fuzz"
# clang with its libFuzzer runtime)
set -euo pipefail

packages=(g++ cmake make libgtest-dev libncurses-dev tmux libbenchmark-dev man-db groff-base mandoc bsdextrautils)
if [ "${1:-}" = bench ]; then
    packages+=(time hyperfine cscope global universal-ctags linux-source xz-utils python3)
elif [ "${1:-}" = fuzz ]; then
    packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo=sudo
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
