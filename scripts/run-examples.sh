#!/usr/bin/env bash
# Builds a database of the bundled example sources and lists the references of `main`.
set -euo pipefail
brevant=${1:?usage: run-examples.sh PATH-TO-BREVANT}
cd "$(dirname "$0")/.."
db=$(mktemp --suffix=.brv)
trap 'rm -f "$db"' EXIT
"$brevant" --save "$db" examples/*.c examples/*.h
"$brevant" -x "$db" --refs main
