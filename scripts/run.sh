#!/usr/bin/env bash
# Builds velmorant.scr and runs it under Wine: "scripts/run.sh /s" for the saver (the default),
# "scripts/run.sh /c" for the setup dialog. Settings persist between runs in build/wine-prefix.
set -euo pipefail
velmorant_root=$(cd "$(dirname "$0")/.." && pwd)
cd "$velmorant_root"

bash scripts/bootstrap.sh
cmake --preset mingw-i686 >/dev/null
cmake --build --preset mingw-i686 --target velmorant

export VELMORANT_KEEP_PREFIX=1
source scripts/wine-session.sh
trap velmorant_end_session EXIT
args=("${@:-/s}")
if [[ " ${args[*]} " == *"/s"* ]]; then
    # The saver parks the pointer at the screen's corner while it loads; under Wine that move
    # reaches the X pointer only once the window has the focus, so the pointer is put there first,
    # as it would be on Windows (otherwise the first picture's park counts as a jump and ends it).
    xdotool mousemove 0 0 2>/dev/null || true
fi
wine build/mingw-i686/src/velmorant.scr "${args[@]}"
