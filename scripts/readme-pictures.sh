#!/usr/bin/env bash
# Takes the README's pictures of the setup dialog and the saver from the real program under Wine
# (into docs/, or the folder given). Runs on one fresh test desktop, so no setting of run.sh is touched.
set -euo pipefail
velmorant_root=$(cd "$(dirname "$0")/.." && pwd)
cd "$velmorant_root"

bash scripts/bootstrap.sh
cmake --preset mingw-i686 >/dev/null
cmake --build --preset mingw-i686 --target velmorant

export VELMORANT_DESKTOPS=1
source scripts/wine-session.sh
trap velmorant_end_session EXIT
python3 scripts/readme-pictures.py "${1:-$velmorant_root/docs}"
