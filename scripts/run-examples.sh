#!/usr/bin/env bash
# Starts the browser on the bundled example sources.
set -euo pipefail
brevant=${1:?usage: run-examples.sh PATH-TO-BREVANT}
cd "$(dirname "$0")/.."
exec "$brevant" examples/*.c examples/*.h
