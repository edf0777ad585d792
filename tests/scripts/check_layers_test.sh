#!/usr/bin/env bash
# The layer check passes a tree whose includes look down and fails one with an include planted upward.
# Usage: check_layers_test.sh CHECK-LAYERS-SCRIPT
set -euo pipefail
check=${1:?usage: check_layers_test.sh CHECK-LAYERS-SCRIPT}
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

mkdir -p "$tree"/{os,scan,xref,tv,app}
echo '#include <cstdint>' > "$tree/os/status.cpp"
echo '#include "os/file_status.h"' > "$tree/scan/reader.cpp"
printf '#include <vector>\n#include "scan/scan_record.h"\n#include "xref/model.h"\n' > "$tree/xref/model.cpp"
echo '#include "os/source_names.h"' > "$tree/tv/filedialog.cpp"
echo '#include "xref/model.h"' > "$tree/app/app.cpp"
bash "$check" "$tree" || { echo "FAIL: a tree that only looks down was refused"; exit 1; }

fails() { # FILE INCLUDE: plants the include, expects the check to name it, then takes it out again
    cp "$tree/$1" "$tree/$1.kept"
    echo "#include \"$2\"" >> "$tree/$1"
    if output=$(bash "$check" "$tree" 2>&1); then
        echo "FAIL: $1 including $2 was let through"
        exit 1
    fi
    grep -qF "$2" <<< "$output" || { echo "FAIL: the message does not name $2: $output"; exit 1; }
    mv "$tree/$1.kept" "$tree/$1"
}
fails xref/model.cpp app/xref_app.h
fails xref/model.cpp tv/collections.h
fails scan/reader.cpp xref/model.h
fails tv/filedialog.cpp browser/browser_window.h
fails os/status.cpp scan/scan_record.h
echo PASS
